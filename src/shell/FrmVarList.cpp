/*
 * Fills a stay-on-top dialog with the live state of one problem and lets a variable's value be
 * replaced by hand. SetProblem keeps the problem, and the refresh methods rebuild the pages from
 * its objects when the window is shown or the problem changes while it is visible. For the inputs
 * page, RefreshInputs takes the first matching entry of InputSections for each placed answer
 * control and lets it write through a shared TInputsWriter. The grid and the array list hold
 * object names rather than pointers, so selecting, overriding and opening look the object up again
 * by name. Window state is saved on hiding and read back in the constructor.
 */
#include "shell/FrmVarList.h"

#include "answers/QVKAccountingTable.h"
#include "answers/QVKFillIn.h"
#include "answers/QVKInputField.h"
#include "answers/QVKInputObject.h"
#include "answers/QVKMultChoice.h"
#include "answers/controls/QVKAccountingGrid.h"
#include "expr/QVKAnswerRules.h"
#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "graphs/QVKNumberLineCursor.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKXYCursor.h"
#include "platform/settings/KVSettings.h"
#include "problem/QVKArray.h"
#include "problem/QVKMessage.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"
#include "problem/QVKVariable.h"
#include "shell/FrmArrayView.h"
#include "shell/KVStringGrid.h"
#include "utils/Exceptions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

// SaveState and RestoreState both use this key, so a change here makes the window forget what was
// stored.
const QString TFrmVarList::SettingsKey = QStringLiteral("Software\\Corvane\\Pagewise\\TFrmVarList");
const QString TFrmVarList::NoInputsText = QStringLiteral("There are no inputs currently active.");

namespace {

// The values are the grid's column indexes, and ColCount, being last, is their number. The first
// four also index WidthNames, so reordering them would attach stored widths to the wrong columns.
enum { colName, colValues, colCommon, colConstraints, colGroup, ColCount };

// The names the first four column widths are kept under.
const char *const WidthNames[4] = {"namewidth", "valuewidth", "commonwidth", "constwidth"};

// The earned points are printed with up to six significant digits and no trailing zeros: 2.5 gives
// "Earned: 2.5" and 3.0 gives "Earned: 3".
QString PointsText(TQVKNamedObject &Object)
{
    return QStringLiteral("Points: %1 Earned: %2").arg(Object.GetPoints()).arg(Object.EarnedPoints, 0, 'g', 6);
}

// Writes the "Current Inputs" box: a bold title line, underlined headings
// and plain lines, one paragraph each.
class TInputsWriter
{
public:
    // The writer has its own cursor on the box's document, placed at the end, so it appends
    // without moving the cursor the box itself shows.
    explicit TInputsWriter(QTextEdit &Box) : m_Cursor(Box.document()) { m_Cursor.movePosition(QTextCursor::End); }
    // True until the first paragraph is written. An empty line counts as written too, because
    // Empty also goes through Line.
    bool IsEmpty() const { return m_First; }
    void Title(const QString &Text) { Line(Text, true, false); }
    void Heading(const QString &Text) { Line(Text, false, true); }
    void Text(const QString &Text) { Line(Text, false, false); }
    void Empty() { Line(QString(), false, false); }
    // The placed control of the section being written (not owned).
    TQVKControlInfo *Info = nullptr;

private:
    // Each call starts a new paragraph except the first, since an empty document already has one
    // block. Inserting a block there as well would leave a blank line at the top.
    void Line(const QString &Text, bool Bold, bool Underline)
    {
        if (!m_First)
            m_Cursor.insertBlock();
        m_First = false;
        // The format is built afresh for each line, so bold or underline from a title or heading
        // does not run on into the text after it.
        QTextCharFormat f;
        f.setFontWeight(Bold ? QFont::Bold : QFont::Normal);
        f.setFontUnderline(Underline);
        m_Cursor.setCharFormat(f);
        // A text of several lines stays several paragraphs.
        QString t = Text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        m_Cursor.insertText(t, f);
    }
    QTextCursor m_Cursor;
    bool m_First = true;
};

// Returns the message's steps as one comma text, the form in which every message line of the
// inputs page names them.
QString StepsOf(const TQVKMessage &Message)
{
    QString steps;
    Message.GetStepsCommaText(steps);
    return steps;
}

// "Conditional Messages" with one line per conditional wrong message and the
// default message's steps, for every kind that keeps wrong messages.
template <class T>
void WriteConditionalMessages(TInputsWriter &W, T &Object)
{
    // The heading is written even when the object has no wrong messages. A caller that wants no
    // empty section must check first, as WriteSDGrapher does.
    W.Heading(QStringLiteral("Conditional Messages"));
    for (int i = 0; i < Object.GetMsgWrongCount(); ++i) {
        const TQVKMessage *m = Object.GetMsgWrong(i);
        W.Text(m->Condition.Text() + QStringLiteral(": ") + StepsOf(*m));
    }
    // The default message may be null, and one without steps would give a bare "Default: ", so
    // both cases are left out.
    if (const TQVKMessage *def = Object.GetDefMsgWrong(); def && def->GetStepCount() > 0)
        W.Text(QStringLiteral("Default: ") + StepsOf(*def));
}

// The unchecked cast relies on InputSections having tested the object with IsKind first. The other
// writers that cast have the same precondition, so none may be called with an object of another
// kind.
void WriteInputField(TInputsWriter &W, TQVKNamedObject &Object)
{
    auto &field = static_cast<TQVKInputField &>(Object);
    W.Title(QStringLiteral("Input Field: %1").arg(field.Name()));
    W.Empty();
    W.Heading(QStringLiteral("Answer Rule"));
    // The rule number indexes a table, so one past its end gives an empty line instead of a read
    // outside the table.
    W.Text(field.Rule < QVKAnswerRuleCount ? QString::fromLatin1(QVKAnswerRules[field.Rule].Name) : QString());
    W.Empty();
    W.Heading(QStringLiteral("Solutions"));
    QString solutions;
    // Working out the solutions can throw. The error text then stands in their place and the rest
    // of the section is still written.
    try {
        // This passes true where the grid passes the state of the Expand box, so the box does not
        // affect this page.
        field.GetSolutionsText(true, solutions);
    } catch (const Exception &e) {
        solutions = e.Message;
    }
    W.Text(solutions);
    W.Empty();
    WriteConditionalMessages(W, field);
    W.Empty();
    W.Empty();
}

// Uses the base class's property text, so no cast is needed. Unlike most other kinds this section
// has no conditional messages.
void WriteMultChoice(TInputsWriter &W, TQVKNamedObject &Object)
{
    W.Title(QStringLiteral("Multiple Choice: %1").arg(Object.Name()));
    W.Empty();
    W.Heading(QStringLiteral("Correct Choice"));
    QString text;
    try {
        Object.GetPropertyText(QString(), text);
    } catch (const Exception &e) {
        text = e.Message;
    }
    W.Text(text);
    W.Empty();
    W.Empty();
}

void WriteFillIn(TInputsWriter &W, TQVKNamedObject &Object)
{
    auto &blank = static_cast<TQVKFillIn &>(Object);
    W.Title(QStringLiteral("Fill-in the Blank: %1").arg(blank.Name()));
    W.Empty();
    W.Heading(QStringLiteral("Solutions"));
    QString text;
    try {
        // The value is computed first and then turned into text. Both steps are inside the try, so
        // a failure of either shows as the answer's text.
        TQVKValue v;
        blank.GetCorrectValue(v);
        text = v.ToText();
    } catch (const Exception &e) {
        text = e.Message;
    }
    W.Text(text);
    W.Empty();
    WriteConditionalMessages(W, blank);
    W.Empty();
    W.Empty();
}

// Goes column by column and lists the input cells that have an answer. Columns and rows are
// counted from 0 inside and from 1 in the text, so cell (0, 2) appears under "Column 1" as "Row 3:
// ...".
void WriteAccountingTable(TInputsWriter &W, TQVKNamedObject &Object)
{
    auto &table = static_cast<TQVKAccountingTable &>(Object);
    // The cell under the grid's cursor is marked, so that an author can find
    // the answer of the cell the student is in.
    TQVKAccountingCell *current = nullptr;
    // Info is the placed control RefreshInputs set just before this call. With no control, a
    // control of another class or no current cell, current stays null and no cell is marked.
    if (auto *grid = W.Info ? dynamic_cast<TQVKAccountingGrid *>(W.Info->Control.data()) : nullptr;
        grid && grid->HasCurrentCell())
        current = grid->GetCellAt(grid->Col(), grid->Row());
    W.Title(QStringLiteral("Accounting Table: %1").arg(table.Name()));
    W.Empty();
    W.Heading(QStringLiteral("Solutions"));
    for (int c = 0; c < table.GetColCount(); ++c) {
        // The column title is held back until the column has a line to show, so columns without
        // answers leave no empty title.
        bool columnNamed = false;
        for (int r = 0; r < table.GetRowCount(); ++r) {
            TQVKAccountingCell *cell = table.GetCell(c, r);
            if (!cell || !cell->IsInputCell())
                continue;
            QString text;
            if (cell->CellType == actInputField) {
                // The try is around one cell, so an answer that cannot be converted spoils its own
                // line and the loop goes on with the next cell.
                try {
                    cell->GetCorrectText(text);
                } catch (const Exception &) {
                    text = QStringLiteral("Error converting correct answer to a number.");
                }
            } else {
                cell->GetListItemText(text);
            }
            // Skipped before the title and the marker are written, so a cell with an empty answer
            // leaves no trace, even if it is the current one.
            if (text.isEmpty())
                continue;
            if (!columnNamed) {
                W.Title(QStringLiteral("Column %1").arg(c + 1));
                columnNamed = true;
            }
            // The marker is a paragraph of its own above the cell's line. Comparing pointers works
            // because the grid and the table are expected to hand out the same cell objects.
            if (cell == current)
                W.Text(QStringLiteral("***"));
            // The answer is put in last, so a "%1" inside it is kept as text and not taken for a
            // placeholder.
            QString line = QStringLiteral("Row %1: %2").arg(r + 1).arg(text);
            if (!cell->Group.isEmpty())
                line += QStringLiteral(" (Group: %1)").arg(cell->Group);
            // Each linked cell is named by its column, counted from 1. Links to columns 0 and 2
            // give " [Linked to: col-1 ,col-3 ]", with the space of each entry before the comma.
            if (cell->GetLinkCount() > 0) {
                line += QStringLiteral(" [Linked to: ");
                for (int i = 0; i < cell->GetLinkCount(); ++i) {
                    if (i > 0)
                        line += QLatin1Char(',');
                    line += QStringLiteral("col-%1 ").arg(cell->GetLink(i)->GetColIndex() + 1);
                }
                line += QLatin1Char(']');
            }
            W.Text(line);
        }
    }
}

// Lists what must be drawn, then the validation rules with the steps each one leads to, and last
// the conditional messages if there are any.
void WriteSDGrapher(TInputsWriter &W, TQVKNamedObject &Object)
{
    auto &grapher = static_cast<TQVKSDGrapher &>(Object);
    W.Title(QStringLiteral("SD Grapher: %1").arg(grapher.Name()));
    W.Empty();
    W.Heading(QStringLiteral("Objects Required to be Drawn"));
    for (int i = 0; i < grapher.GetRequiredObjectCount(); ++i) {
        // The type indexes a table of names. A type of 13 or more takes entry 0, which keeps the
        // read inside the table.
        const TQVKSDObject *o = grapher.GetRequiredObject(i);
        QString line = o->Name + QStringLiteral(": ")
                       + QLatin1String(SDObjectTypeNames[o->ObjectType < 13 ? o->ObjectType : 0]);
        if (o->RequireLabel)
            line += QStringLiteral(" - labeled ") + o->Label;
        W.Text(line);
    }
    W.Empty();
    W.Heading(QStringLiteral("Validation Rules"));
    for (int i = 0; i < grapher.GetRuleCount(); ++i) {
        // The message is dereferenced without a check, so every rule must have one.
        const TQVKMessage &m = *grapher.GetRule(i)->Message;
        QString line = m.Condition.Text();
        if (m.GetStepCount() > 0)
            line += QStringLiteral(": ") + StepsOf(m);
        W.Text(line);
    }
    const TQVKMessage *def = grapher.GetDefMsgWrong();
    // Here the conditional part is left out altogether when there are no wrong messages and no
    // default message with steps, so no lone heading appears.
    if (grapher.GetMsgWrongCount() > 0 || (def && def->GetStepCount() > 0)) {
        W.Empty();
        WriteConditionalMessages(W, grapher);
        W.Empty();
        W.Empty();
    }
}

// A cursor answer: its correct points (and solutions) as values.
void WriteCursor(TInputsWriter &W, TQVKInputObject &Cursor, const QString &Title)
{
    // Title carries the placeholder for the name. This lets the two cursor kinds share this
    // function and differ in their title alone.
    W.Title(Title.arg(Cursor.Name()));
    W.Empty();
    W.Heading(QStringLiteral("Solutions"));
    QString solutions;
    try {
        Cursor.GetSolutionValuesText(solutions);
    } catch (const Exception &e) {
        solutions = e.Message;
    }
    W.Text(solutions);
    W.Empty();
    WriteConditionalMessages(W, Cursor);
    W.Empty();
    W.Empty();
}

void WriteXYCursor(TInputsWriter &W, TQVKNamedObject &Object)
{
    WriteCursor(W, static_cast<TQVKInputObject &>(Object), QStringLiteral("XY-Cursor: %1"));
}

void WriteNumberLineCursor(TInputsWriter &W, TQVKNamedObject &Object)
{
    WriteCursor(W, static_cast<TQVKInputObject &>(Object), QStringLiteral("NumberLine Cursor: %1"));
}

// Being a plain function per type, it can be stored as a pointer in InputSections. A null object
// matches nothing.
template <class T>
bool IsKind(TQVKNamedObject *Object)
{
    return dynamic_cast<T *>(Object) != nullptr;
}

// The "Current Inputs" section of each answer kind, first match wins.
struct TInputSection
{
    // Write may be called only with an object for which Matches has returned true, because the
    // writers cast without checking.
    bool (*Matches)(TQVKNamedObject *Object);
    void (*Write)(TInputsWriter &W, TQVKNamedObject &Object);
};
// Order matters if one kind derives from another: the derived kind must stand first, or the base's
// entry takes it. A new answer kind needs an entry here, otherwise RefreshInputs passes over it
// silently.
const TInputSection InputSections[] = {
    {IsKind<TQVKInputField>, WriteInputField},
    {IsKind<TQVKMultChoice>, WriteMultChoice},
    {IsKind<TQVKFillIn>, WriteFillIn},
    {IsKind<TQVKAccountingTable>, WriteAccountingTable},
    {IsKind<TQVKSDGrapher>, WriteSDGrapher},
    {IsKind<TQVKXYCursor>, WriteXYCursor},
    {IsKind<TQVKNumberLineCursor>, WriteNumberLineCursor},
};

// Throws the variable's own error when Text is not a value of its type, so
// that a bad override changes nothing.
void CheckValueText(TQVKProblem &Problem, TQVKVariable &Variable, const QString &Text)
{
    // Only an exception carries the outcome; the parsed or evaluated values are dropped. Numbers
    // are parsed by the problem, and text and math values are accepted as they are.
    switch (Variable.VarType) {
    case vkInt:
    case vkReal:
        (void)Problem.ParseNumber(Text);
        break;
    // The text is evaluated against the problem as well as parsed, so an expression that reads
    // well but cannot be evaluated is also refused.
    case vkSymbolic: {
        TQVKExpression e(&Problem, Text);
        TQVKValue v;
        e.Evaluate(v);
        break;
    }
    case vkText:
    case vkMath:
        break;
    }
}

} // namespace

TFrmVarList::TFrmVarList(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FrmVarList"));
    setWindowTitle(QStringLiteral("Current Variable Values"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(342, 391);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_Pages = new QTabWidget(this);
    m_Pages->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(m_Pages);

    // Variables
    auto *vars = new QWidget(m_Pages);
    auto *varsLayout = new QVBoxLayout(vars);
    varsLayout->setContentsMargins(3, 5, 3, 3);
    varsLayout->setSpacing(4);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(7);
    m_Name = new QLabel(vars);
    m_Name->setObjectName(QStringLiteral("lblName"));
    m_Name->setFixedWidth(65);
    m_Name->setAccessibleName(QStringLiteral("Selected object"));
    bar->addWidget(m_Name);
    m_Edit = new QLineEdit(vars);
    m_Edit->setObjectName(QStringLiteral("edtValue"));
    m_Edit->setAccessibleName(QStringLiteral("Value"));
    // Brings the edit box's key events to eventFilter, which uses Up and Down to move through the
    // grid.
    m_Edit->installEventFilter(this);
    bar->addWidget(m_Edit, 1);
    m_Override = new QPushButton(QStringLiteral("Override"), vars);
    m_Override->setObjectName(QStringLiteral("btnOverride"));
    m_Override->setFixedSize(57, 22);
    // As an auto-default button of a dialog it would also be clicked by Enter in the edit box, and
    // the override would run twice, since returnPressed already starts it.
    m_Override->setAutoDefault(false);
    bar->addWidget(m_Override);
    varsLayout->addLayout(bar);
    m_Grid = new TKVStringGrid(vars);
    m_Grid->setObjectName(QStringLiteral("grdVariables"));
    m_Grid->setAccessibleName(QStringLiteral("Variables"));
    m_Grid->setColumnCount(ColCount);
    m_Grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Values"), QStringLiteral("Common"),
                                       QStringLiteral("Constraints"), QStringLiteral("Group")});
    m_Grid->setColumnWidth(colName, 75);
    m_Grid->setColumnWidth(colValues, 100);
    m_Grid->setColumnWidth(colCommon, 50);
    m_Grid->setColumnWidth(colConstraints, 150);
    varsLayout->addWidget(m_Grid, 1);
    m_Expand = new QCheckBox(QStringLiteral("Expand Input Variable Values"), vars);
    m_Expand->setObjectName(QStringLiteral("chbExpand"));
    varsLayout->addWidget(m_Expand);
    m_Pages->addTab(vars, QStringLiteral("Variables"));

    // Builds a read-only, unwrapped text page and adds it as a tab. Tabs appear in the order of
    // these calls, so moving a call moves its page.
    auto textPage = [this](const char *Name, const QString &Caption) {
        auto *box = new QTextEdit(m_Pages);
        box->setObjectName(QString::fromLatin1(Name));
        box->setAccessibleName(Caption);
        box->setReadOnly(true);
        box->setLineWrapMode(QTextEdit::NoWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->document()->setDocumentMargin(5);
        m_Pages->addTab(box, Caption);
        return box;
    };
    m_Inputs = textPage("memInputs", QStringLiteral("Current Inputs"));
    m_Meta = textPage("memMeta", QStringLiteral("Meta Data"));

    m_Arrays = new QTreeWidget(m_Pages);
    m_Arrays->setObjectName(QStringLiteral("lvArrays"));
    m_Arrays->setAccessibleName(QStringLiteral("Arrays"));
    m_Arrays->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Values")});
    m_Arrays->setRootIsDecorated(false);
    m_Arrays->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting stays on, so rows added later are placed by name and a row's position says nothing
    // about the problem's own order.
    m_Arrays->setSortingEnabled(true);
    m_Arrays->sortByColumn(0, Qt::AscendingOrder);
    m_Pages->addTab(m_Arrays, QStringLiteral("Arrays"));
    m_Pages->setCurrentIndex(0);

    // This also fires while RefreshVariables rebuilds the rows, so ShowSelectedRow must cope with
    // a grid that is empty or partly filled.
    QObject::connect(m_Grid, &QTableWidget::currentCellChanged, this, [this] { ShowSelectedRow(); });
    QObject::connect(m_Override, &QPushButton::clicked, this, [this] { Override(); });
    // Enter follows the button's state: on a row that is not a variable the button is disabled and
    // Enter does nothing.
    QObject::connect(m_Edit, &QLineEdit::returnPressed, this, [this] {
        if (m_Override->isEnabled())
            Override();
    });
    QObject::connect(m_Expand, &QCheckBox::toggled, this, [this] {
        if (Problem)
            RefreshVariables();
    });
    QObject::connect(m_Arrays, &QTreeWidget::itemDoubleClicked, this, [this] { ShowSelectedArray(); });

    // Must come after the widgets are built, as it sets the check box and the column widths, and
    // before the centring below, which needs the final size.
    RestoreState();
    // Centred on the screen unless a stored position says otherwise.
    QString left;
    // Half the window's size is taken off the middle of the usable screen area. On a free 1920 by
    // 1080 screen the default 342 by 391 window goes to 959 - 170 = 789 and 539 - 195 = 344.
    if (!ReadSettingsValue(TSettingsScope::User, SettingsKey, QStringLiteral("Left"), left))
        if (const QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
}

TFrmVarList::~TFrmVarList() = default;

// The pointer is kept, not owned, and null is allowed: the pages are then emptied. A hidden window
// is not refreshed here, because showEvent does that when it appears.
void TFrmVarList::SetProblem(TQVKProblem *AProblem)
{
    Problem = AProblem;
    if (isVisible())
        RefreshAll();
}

void TFrmVarList::RefreshAll()
{
    RefreshVariables();
    RefreshArrays();
    RefreshInputs();
}

void TFrmVarList::RefreshVariables()
{
    // Emptying the grid loses the current row, so its number is kept first. It is the position
    // that is restored, not the object, so the selection can land on another name if the rows have
    // changed.
    const int selected = m_Grid->currentRow();
    m_Grid->setRowCount(0);
    if (!Problem) {
        ShowSelectedRow();
        return;
    }
    // The rows come in three blocks: variables, then input fields, then accounting tables. One
    // list of base pointers lets a single loop fill them.
    QList<QPair<QString, TQVKNamedObject *>> objects;
    {
        QList<QPair<QString, TQVKVariable *>> variables;
        Problem->GetObjectsOfClass(variables);
        for (const auto &v : variables)
            objects.append({v.first, v.second});
        QList<QPair<QString, TQVKInputField *>> fields;
        Problem->GetObjectsOfClass(fields);
        for (const auto &f : fields)
            objects.append({f.first, f.second});
        QList<QPair<QString, TQVKAccountingTable *>> tables;
        Problem->GetObjectsOfClass(tables);
        for (const auto &t : tables)
            objects.append({t.first, t.second});
    }
    m_Grid->setRowCount(int(objects.size()));
    for (int r = 0; r < int(objects.size()); ++r) {
        TQVKNamedObject *object = objects[r].second;
        QString values, constraints, group;
        // The try is inside the loop, so one object that cannot be evaluated leaves the other rows
        // intact.
        try {
            if (auto *variable = dynamic_cast<TQVKVariable *>(object)) {
                TQVKValue v;
                variable->GetValue(v);
                values = v.ToText();
                constraints = variable->GetConstraintText();
                group = variable->GroupId;
            } else if (auto *field = dynamic_cast<TQVKInputField *>(object)) {
                field->GetSolutionsText(m_Expand->isChecked(), values);
                constraints = PointsText(*object);
            } else {
                constraints = PointsText(*object);
            }
        } catch (const Exception &e) {
            // The row says why; its other cells stay empty.
            values = e.Message;
            constraints.clear();
            group.clear();
        }
        // This cell is also the key by which ShowSelectedRow and Override find the object, so it
        // must hold the plain name without decoration.
        m_Grid->SetCell(r, colName, object->Name());
        m_Grid->SetCell(r, colValues, values);
        m_Grid->SetCell(r, colCommon, object->Common ? QStringLiteral("yes") : QString());
        m_Grid->SetCell(r, colConstraints, constraints);
        m_Grid->SetCell(r, colGroup, group);
    }
    m_Grid->AutoSizeRows();
    // With row 4 selected before and 3 rows now, the clamp gives 2; with none selected, -1 becomes
    // 0. The check is needed because an empty grid would give an upper bound of -1, below the
    // lower one, which std::clamp does not allow.
    if (m_Grid->rowCount() > 0)
        m_Grid->setCurrentCell(std::clamp(selected, 0, m_Grid->rowCount() - 1), 0);
    // The grid signals only a change of the current cell. The direct call brings the label, edit
    // box and button up to date when there was none, or when the grid is left empty.
    ShowSelectedRow();
}

void TFrmVarList::RefreshArrays()
{
    m_Arrays->clear();
    if (!Problem)
        return;
    QList<QPair<QString, TQVKArray *>> arrays;
    Problem->GetObjectsOfClass(arrays);
    for (const auto &a : arrays) {
        QString text;
        try {
            a.second->GetPropertyText(QString(), text);
        } catch (const Exception &e) {
            text = e.Message;
        }
        // The first column is the name ShowSelectedArray later looks up. The tree owns the item
        // and deletes it on the next clear.
        m_Arrays->addTopLevelItem(new QTreeWidgetItem(QStringList{a.first, text}));
    }
}

void TFrmVarList::RefreshInputs()
{
    m_Inputs->clear();
    m_Meta->clear();
    if (!Problem) {
        m_Inputs->setPlainText(NoInputsText);
        return;
    }
    TInputsWriter w(*m_Inputs);
    // Goes through the placed controls rather than the objects, as only the control says whether
    // it is the one that takes the object's answer.
    for (const auto &info : Problem->ObjectManager->ControlInfos) {
        TQVKNamedObject *object = info->Object;
        if (!object || !object->IsAnswerControl(info.get()))
            continue;
        for (const TInputSection &section : InputSections)
            if (section.Matches(object)) {
                // Has to be set before Write: WriteAccountingTable reads the grid's current cell
                // through it.
                w.Info = info.get();
                section.Write(w, *object);
                break;
            }
    }
    // The cast also covers a null current step; in both cases the step's part is left out.
    if (auto *step = dynamic_cast<TQVKStep *>(Problem->CurrentStep)) {
        w.Title(QStringLiteral("Current Step: %1").arg(step->Name));
        if (step->GetWrongMessageCount() > 0) {
            w.Heading(QStringLiteral("Step Conditional Messages"));
            w.Empty();
            for (int i = 0; i < step->GetWrongMessageCount(); ++i) {
                const TQVKMessage *m = step->GetWrongMessage(i);
                w.Text(m->Condition.Text() + QStringLiteral(": ") + StepsOf(*m));
            }
        }
    }
    // The current step's title counts as content, so the "no inputs" line appears only when
    // neither an answer control nor a step has written anything.
    if (w.IsEmpty())
        w.Text(NoInputsText);

    // A copy, so the lines added below for display do not end up in the problem's own data.
    QStringList meta = Problem->MetaData;
    meta << QString() << QStringLiteral("SourceId=") + Problem->SourceId;
    if (!Problem->ExerciseId.isEmpty())
        meta << QStringLiteral("ExerciseId=") + Problem->ExerciseId;
    m_Meta->setPlainText(meta.join(QLatin1Char('\n')));
}

// Brings the bar above the grid in line with the current row. Any text typed in the edit box and
// not yet applied is replaced by the row's value.
void TFrmVarList::ShowSelectedRow()
{
    const int row = m_Grid->currentRow();
    TQVKNamedObject *object = nullptr;
    if (row >= 0) {
        m_Edit->setText(m_Grid->Cell(row, colValues));
        if (Problem)
            object = Problem->FindObject(m_Grid->Cell(row, colName));
    } else {
        m_Edit->clear();
    }
    m_Name->setText(object ? object->Name() : QString());
    m_Name->setToolTip(m_Name->text());
    // Input fields and tables are shown but cannot be changed: the cast fails for them, and for
    // null, which disables the button and makes the edit box read-only.
    const bool variable = dynamic_cast<TQVKVariable *>(object) != nullptr;
    m_Override->setEnabled(variable);
    m_Edit->setReadOnly(!variable);
}

// Checks the typed text, sets it, tells the owner and then reads everything back. The guards at
// the top make a call without a selected variable do nothing.
void TFrmVarList::Override()
{
    const int row = m_Grid->currentRow();
    if (row < 0 || !Problem)
        return;
    auto *variable = dynamic_cast<TQVKVariable *>(Problem->FindObject(m_Grid->Cell(row, colName)));
    if (!variable)
        return;
    const QString text = m_Edit->text();
    try {
        CheckValueText(*Problem, *variable, text);
    } catch (const Exception &e) {
        // The error goes into the row's value cell while the edit box keeps the typed text for
        // correction. The variable has not been touched, and the next refresh shows its value
        // again.
        m_Grid->SetCell(row, colValues, e.Message);
        m_Grid->AutoSizeRows();
        return;
    }
    // The order counts: the handler must find the new value in place, and the grid is refilled
    // last so that it also shows whatever the handler changed.
    variable->SetValueText(text);
    if (OnOverride)
        OnOverride();
    RefreshVariables();
}

void TFrmVarList::ShowSelectedArray()
{
    const QTreeWidgetItem *item = m_Arrays->currentItem();
    if (!item || !Problem)
        return;
    auto *array = dynamic_cast<TQVKArray *>(Problem->FindObject(item->text(0)));
    if (!array)
        return;
    auto *view = new TfrmArrayView(this);
    // A new view is made for every double click. Without this each closed one would stay in memory
    // until this dialog is destroyed.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->ShowArray(*array);
    view->show();
}

void TFrmVarList::SaveState() const
{
    const QRect g = geometry();
    const std::pair<const char *, int> place[] = {
        {"Left", g.left()}, {"Top", g.top()}, {"Width", g.width()}, {"Height", g.height()}};
    for (const auto &[name, value] : place)
        WriteSettingsValue(TSettingsScope::User, SettingsKey, QString::fromLatin1(name), QString::number(value));
    WriteSettingsValue(TSettingsScope::User, SettingsKey, QStringLiteral("chbExpand.Checked"),
                       m_Expand->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Only the first four widths are kept, matching the four entries of WidthNames; the group
    // column has no stored width.
    for (int c = 0; c < 4; ++c)
        WriteSettingsValue(TSettingsScope::User, SettingsKey, QString::fromLatin1(WidthNames[c]),
                           QString::number(m_Grid->columnWidth(c)));
}

void TFrmVarList::RestoreState()
{
    // A stored value that is not a number keeps what is there.
    auto number = [](const char *Name, int &Value) {
        QString text;
        if (!ReadSettingsValue(TSettingsScope::User, SettingsKey, QString::fromLatin1(Name), text))
            return false;
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (ok)
            Value = n;
        return ok;
    };
    QRect g = geometry();
    int left = g.left(), top = g.top(), width = g.width(), height = g.height();
    // Both are read, whether or not the first is there.
    const bool hasLeft = number("Left", left);
    const bool hasTop = number("Top", top);
    const bool placed = hasLeft && hasTop;
    number("Width", width);
    number("Height", height);
    // A stored width or height of zero or less is ignored, so that the window cannot come up
    // without a visible area.
    if (width > 0 && height > 0)
        resize(width, height);
    if (placed)
        move(left, top);
    int expand = m_Expand->isChecked() ? 1 : 0;
    if (number("chbExpand.Checked", expand)) {
        // Blocks the toggled signal, as setting the box here is no user action and the grid is
        // filled when the window is shown.
        const QSignalBlocker block(m_Expand);
        m_Expand->setChecked(expand != 0);
    }
    for (int c = 0; c < 4; ++c) {
        int w = m_Grid->columnWidth(c);
        // Zero or negative widths are passed over, since such a column would be invisible in the
        // grid.
        if (number(WidthNames[c], w) && w > 0)
            m_Grid->setColumnWidth(c, w);
    }
}

// Everything is read again at each showing, because changes made while the window was hidden did
// not reach it.
void TFrmVarList::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    RefreshAll();
}

void TFrmVarList::hideEvent(QHideEvent *Event)
{
    // Closing, Escape and the panel's end all hide the window first.
    SaveState();
    QDialog::hideEvent(Event);
}

bool TFrmVarList::eventFilter(QObject *Watched, QEvent *Event)
{
    // Up and Down in the edit box walk the grid and leave the focus there.
    if (Watched == m_Edit && Event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        const int row = m_Grid->currentRow();
        // Changing the current cell runs ShowSelectedRow, so the edit box already holds the new
        // row's value when the focus returns to it. On the first row the key is passed on
        // unhandled.
        if (key == Qt::Key_Up && row > 0) {
            m_Grid->setCurrentCell(row - 1, 0);
            m_Edit->setFocus();
            return true;
        }
        // With no current row, -1 + 1 = 0 selects the first row if there is one. On the last row,
        // or in an empty grid, nothing moves.
        if (key == Qt::Key_Down && row + 1 < m_Grid->rowCount()) {
            m_Grid->setCurrentCell(row + 1, 0);
            m_Edit->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
