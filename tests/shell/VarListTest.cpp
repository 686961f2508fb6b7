// The diagnostic windows of the panel: the variable list opened from the
// popup menu (its rows, the bar above the grid and Override, the current
// inputs and meta data, the array view, the widths kept in the user's
// settings) and the preferences dialog.
#include "answers/controls/QVKAccountingGrid.h"
#include "equation/EqLabelWidget.h"
#include "platform/settings/KVSettings.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/DlgPWPrefs.h"
#include "shell/FrmArrayView.h"
#include "shell/FrmVarList.h"
#include "shell/KVStringGrid.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/Printers.h"
#include "support/ScriptedPresenter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A problem of Objects with one step showing Body (none when Body is null).
QByteArray Doc(const QString &Objects, const QString &Body = QString(), const QString &Meta = QString())
{
    const QString step = Body.isNull()
                             ? QString()
                             : QStringLiteral("<step name=\"ask\"><rvxml><document>%1</document></rvxml></step>"
                                              "<step name=\"hint\"><rvxml><document><text>Hint.</text></document></rvxml></step>"
                                              "<step name=\"more\"><rvxml><document><text>More.</text></document></rvxml></step>")
                                   .arg(Body);
    const QString controller = Body.isNull() ? QStringLiteral("<controller/>")
                                             : QStringLiteral("<controller><display step=\"ask\"/></controller>");
    return QStringLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\">%1<objects>%2</objects>"
                          "<windows><window name=\"w\">%3</window></windows><layout type=\"full\"><frame window=\"w\"/>"
                          "</layout>%4</qvk>")
        .arg(Meta, Objects, step, controller)
        .toUtf8();
}

const QString VarA = QStringLiteral(
    "<var name=\"a\" type=\"int\"><constraint><limits><limit type=\"ge\">3</limit><limit type=\"le\">9</limit>"
    "</limits></constraint></var>");
const QString FieldX = QStringLiteral(
    "<field name=\"x\" rule=\"numeric\" points=\"4\"><solution><expr>~a*2</expr></solution>"
    "<msgwrong><expr>~x &lt; 0</expr><display step=\"hint\"/><display step=\"more\"/></msgwrong>"
    "<defmsgwrong><display step=\"more\"/></defmsgwrong></field>");
const QString ShowA = QStringLiteral("<text>a is </text><control br=\"0\">a</control>");
const QString AskX = QStringLiteral("<text>x: </text><control br=\"0\">x</control>");

QString ShownValue(TQVKProblem &Problem, const char *Name)
{
    for (const auto &info : Problem.ObjectManager->ControlInfos)
        if (info->Object && info->Object->Name() == QLatin1String(Name))
            if (auto *label = dynamic_cast<TKVEqLabel *>(info->Control.data()))
                return label->GetText();
    return QStringLiteral("<not shown>");
}

void Key(QWidget *W, int KeyCode, QEvent::Type Type = QEvent::KeyPress)
{
    QKeyEvent e(Type, KeyCode, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

class VarListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(SettingsDir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, SettingsDir.path());
        SavedDtd = TQVKProblem::DtdFolder;
        TQVKProblem::DtdFolder = QStringLiteral("/nonexistent-ledgerly-dtd-folder");
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->SetEnableDiag(true);
        Panel->OnAfterDisplay = [this] { ++Displays; };
    }
    void TearDown() override
    {
        Panel.reset();
        TQVKProblem::DtdFolder = SavedDtd;
    }
    void Load(const QByteArray &Bytes)
    {
        const QString path = Dir.filePath(QStringLiteral("p%1.qvk").arg(++Files));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        f.close();
        Panel->LoadFile(path, false, false);
        ASSERT_TRUE(Panel->Problem());
    }
    // The popup menu's entry, as the author picks it.
    void Pick(const char *Entry)
    {
        auto *menu = Panel->Form()->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
        ASSERT_TRUE(menu);
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String(Entry)) {
                ASSERT_TRUE(a->isVisible() && a->isEnabled()) << Entry;
                a->trigger();
                return;
            }
        FAIL() << "no entry " << Entry;
    }
    TFrmVarList &List()
    {
        if (!Panel->VarList())
            Pick("Show Variables");
        EXPECT_TRUE(Panel->VarList());
        return *Panel->VarList();
    }
    QString Cell(int Row, int Col) { return List().Grid()->Cell(Row, Col); }
    QString Value(const char *Name)
    {
        TQVKValue v;
        Panel->Problem()->GetObjectValue(QString::fromLatin1(Name), false, v);
        return v.ToText();
    }

    QTemporaryDir Dir;
    QTemporaryDir SettingsDir;
    QString SavedDtd;
    int Files = 0;
    int Displays = 0;
    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

TEST_F(VarListTest, AProblemWithoutObjectsLeavesOnlyTheHeaderRow)
{
    Load(Doc(QString()));
    TFrmVarList &list = List();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Current Variable Values"));
    EXPECT_EQ(list.Grid()->rowCount(), 0);
    ASSERT_EQ(list.Grid()->columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << list.Grid()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"Name", "Values", "Common", "Constraints", "Group"}));
    EXPECT_FALSE(list.OverrideButton()->isEnabled());
    EXPECT_EQ(list.InputsBox()->toPlainText(), QStringLiteral("There are no inputs currently active."));
    EXPECT_EQ(list.ArrayList()->topLevelItemCount(), 0);
}

TEST_F(VarListTest, RowsOfVariablesFieldsAndTheBarAboveTheGrid)
{
    Load(Doc(VarA + FieldX, ShowA + AskX,
             QStringLiteral("<meta name=\"title\" value=\"Doubling\"/>")));
    TFrmVarList &list = List();
    ASSERT_EQ(list.Grid()->rowCount(), 2);
    const QString a = Value("a");
    EXPECT_EQ(Cell(0, 0), QStringLiteral("a"));
    EXPECT_EQ(Cell(0, 1), a);
    EXPECT_FALSE(Cell(0, 3).isEmpty()) << "the constraint's summary";
    EXPECT_EQ(Cell(1, 0), QStringLiteral("x"));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("Points: 4 Earned: 0"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("~a*2"));
    // Expanded, the field's solution names the value.
    list.ExpandBox()->setChecked(true);
    EXPECT_EQ(Cell(1, 1), a + QStringLiteral("*2"));

    // The first row is selected: a variable can be overridden.
    EXPECT_EQ(list.Grid()->currentRow(), 0);
    EXPECT_EQ(list.NameLabel()->text(), QStringLiteral("a"));
    EXPECT_EQ(list.ValueEdit()->text(), a);
    EXPECT_TRUE(list.OverrideButton()->isEnabled());
    EXPECT_FALSE(list.ValueEdit()->isReadOnly());

    // Down in the edit box: the field's row, which cannot be overridden,
    // and Enter there does nothing.
    list.ValueEdit()->setFocus();
    Key(list.ValueEdit(), Qt::Key_Down, QEvent::KeyRelease);
    EXPECT_EQ(list.Grid()->currentRow(), 1);
    EXPECT_EQ(list.NameLabel()->text(), QStringLiteral("x"));
    EXPECT_FALSE(list.OverrideButton()->isEnabled());
    EXPECT_TRUE(list.ValueEdit()->isReadOnly());
    const int displays = Displays;
    Key(list.ValueEdit(), Qt::Key_Return);
    EXPECT_EQ(Displays, displays);
    EXPECT_EQ(Value("a"), a);
    // Not past the last row, and back up.
    Key(list.ValueEdit(), Qt::Key_Down, QEvent::KeyRelease);
    EXPECT_EQ(list.Grid()->currentRow(), 1);
    Key(list.ValueEdit(), Qt::Key_Up, QEvent::KeyRelease);
    Key(list.ValueEdit(), Qt::Key_Up, QEvent::KeyRelease);
    EXPECT_EQ(list.Grid()->currentRow(), 0);

    // Meta data and the source.
    EXPECT_EQ(list.MetaBox()->toPlainText(), QStringLiteral("title=Doubling\n\nSourceId="));
}

TEST_F(VarListTest, OverrideShowsTheProblemWithTheNewValue)
{
    Load(Doc(VarA, ShowA));
    TFrmVarList &list = List();
    const QString before = Value("a");
    ASSERT_EQ(ShownValue(*Panel->Problem(), "a"), before);

    // Text that is not a number: the variable's error in its row, and the
    // problem as it was.
    list.ValueEdit()->setText(QStringLiteral("abc"));
    Key(list.ValueEdit(), Qt::Key_Return);
    EXPECT_EQ(Value("a"), before);
    EXPECT_EQ(ShownValue(*Panel->Problem(), "a"), before);
    EXPECT_NE(Cell(0, 1), before);
    EXPECT_NE(Cell(0, 1), QStringLiteral("abc"));
    EXPECT_TRUE(Cell(0, 1).contains(QStringLiteral("abc"))) << Cell(0, 1).toStdString();

    const int displays = Displays;
    list.ValueEdit()->setText(QStringLiteral("42"));
    Key(list.ValueEdit(), Qt::Key_Return);
    EXPECT_EQ(Value("a"), QStringLiteral("42"));
    EXPECT_EQ(ShownValue(*Panel->Problem(), "a"), QStringLiteral("42"));
    EXPECT_GT(Displays, displays) << "the problem is shown again";
    EXPECT_EQ(Cell(0, 1), QStringLiteral("42"));

    // A new problem replaces the old one in the list.
    Load(Doc(QString()));
    EXPECT_EQ(list.Grid()->rowCount(), 0);
}

// Show Answer leaves the page done, its step's controls no longer the
// current ones. Override still builds the page again: every text shows
// the new value, and the problem starts again at its first step.
TEST_F(VarListTest, OverrideAfterShowAnswerBuildsThePageAgain)
{
    Load(Doc(VarA + FieldX, ShowA + AskX));
    TFrmVarList &list = List();
    const QString before = Value("a");
    Panel->ForceAnswer();
    ASSERT_EQ(Panel->Problem()->State, qvkComplete);
    const auto shown = [this] {
        QStringList texts;
        for (QWidget *w : Panel->Form()->findChildren<QWidget *>())
            if (auto *label = dynamic_cast<TKVEqLabel *>(w); label && label->isVisible())
                texts << label->GetText();
        return texts;
    };
    ASSERT_TRUE(shown().contains(before));

    const int displays = Displays;
    const QString other = before == QLatin1String("42") ? QStringLiteral("41") : QStringLiteral("42");
    list.Grid()->setCurrentCell(0, 0);
    list.ValueEdit()->setText(other);
    Key(list.ValueEdit(), Qt::Key_Return);
    EXPECT_EQ(Value("a"), other);
    EXPECT_TRUE(shown().contains(other)) << shown().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(shown().contains(before)) << "the page still shows the old value";
    EXPECT_GT(Displays, displays);
    EXPECT_EQ(Panel->Problem()->State, qvkWaitingInput) << "the page did not start again";
}

TEST_F(VarListTest, CurrentInputsListTheFieldsSection)
{
    Load(Doc(VarA + FieldX, AskX));
    TFrmVarList &list = List();
    const QString solution = Value("a") + QStringLiteral("*2");
    EXPECT_EQ(list.InputsBox()->toPlainText(),
              QStringLiteral("Input Field: x\n\nAnswer Rule\nAny Numeric\n\nSolutions\n%1\n\nConditional Messages\n"
                             "~x < 0: hint,more\nDefault: more\n\n\nCurrent Step: ask")
                  .arg(solution));
    // The title is bold, the headings underlined.
    QTextCursor c(list.InputsBox()->document()->findBlockByNumber(0));
    c.movePosition(QTextCursor::EndOfBlock);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    QTextCursor h(list.InputsBox()->document()->findBlockByNumber(2));
    h.movePosition(QTextCursor::EndOfBlock);
    EXPECT_TRUE(h.charFormat().fontUnderline());
}

// The accounting table's solutions carry "***" on the line before the cell
// under the grid's cursor, and only there; the mark follows the cursor.
TEST_F(VarListTest, CurrentInputsMarkTheCellUnderTheGridsCursor)
{
    QFile example(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/journal-entries.qvk"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    Load(example.readAll());
    TQVKAccountingGrid *grid = nullptr;
    for (const auto &info : Panel->Problem()->ObjectManager->ControlInfos)
        if (auto *g = dynamic_cast<TQVKAccountingGrid *>(info->Control.data()); g && !g->OutputMode && !g->ResponseMode)
            grid = g;
    ASSERT_TRUE(grid);
    TFrmVarList &list = List();
    // No cell chosen yet: no mark.
    if (!grid->HasCurrentCell()) {
        EXPECT_FALSE(list.InputsBox()->toPlainText().contains(QStringLiteral("***")));
    }

    QApplication::setActiveWindow(Panel->Form());
    grid->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Every input cell in turn under the cursor: a cell with a correct text
    // is listed with the mark before it; one without (the empty side of an
    // entry) is not listed, so nothing is marked.
    TQVKAccountingTable &table = *grid->Table;
    int marked = 0, unmarked = 0;
    for (int r = 0; r < table.GetRowCount(); ++r)
        for (int c = 0; c < table.GetColCount(); ++c) {
            TQVKAccountingCell *cell = table.GetCell(c, r);
            if (!cell || !cell->IsInputCell())
                continue;
            SCOPED_TRACE(TKVCustomGrid::CellName(c, r).toStdString());
            grid->ShowCellEditor(c, r);
            QApplication::processEvents();
            ASSERT_EQ(grid->GetCellAt(grid->Col(), grid->Row()), cell);
            QString correct;
            if (cell->CellType == actInputField)
                cell->GetCorrectText(correct);
            else
                cell->GetListItemText(correct);
            list.RefreshAll();
            const QStringList lines = list.InputsBox()->toPlainText().split(QLatin1Char('\n'));
            const qsizetype mark = lines.indexOf(QStringLiteral("***"));
            if (correct.isEmpty()) {
                ++unmarked;
                EXPECT_EQ(mark, -1);
                continue;
            }
            ++marked;
            EXPECT_EQ(lines.count(QStringLiteral("***")), 1) << lines.join('\n').toStdString();
            ASSERT_GE(mark, 0);
            ASSERT_LT(mark + 1, lines.size());
            EXPECT_TRUE(lines[mark + 1].startsWith(QStringLiteral("Row %1: %2").arg(r + 1).arg(correct)))
                << lines[mark + 1].toStdString();
        }
    EXPECT_GT(marked, 0);
    EXPECT_GT(unmarked, 0);
}

TEST_F(VarListTest, CurrentInputsListTheGraphDrawingAnswer)
{
    QFile example(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/break-even-graph.qvk"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    Load(example.readAll());
    const QString text = List().InputsBox()->toPlainText();
    // Each required object with its kind and label, each rule with the
    // steps of its feedback; no messages of its own, so no such heading.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "SD Grapher: draw\n\nObjects Required to be Drawn\nrevenue: line - labeled Total revenue\n"
        "cost: line - labeled Total cost\nbe: point\n\nValidation Rules\n"
        "@revenue.PassesThrough(0,0): fb_rev_origin\n@revenue.HasSlope(~price): fb_rev_slope\n"
        "@cost.HasYIntercept(~fixed): fb_cost_fixed\n@cost.HasSlope(~vc): fb_cost_slope\n"
        "@be.HasPoint(~bex, ~bey): fb_be\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Conditional Messages")));
}

TEST_F(VarListTest, CurrentInputsListTheXYCursorsPoints)
{
    QFile example(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/plot-break-even.qvk"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    Load(example.readAll());
    // The correct point evaluated, then the default message's step.
    EXPECT_EQ(List().InputsBox()->toPlainText(),
              QStringLiteral("XY-Cursor: be\n\nSolutions\n(%1,%2)\n\nConditional Messages\nDefault: fb_be\n\n\n"
                             "Current Step: ask")
                  .arg(Value("bex"), Value("bey")));
}

TEST_F(VarListTest, CurrentInputsListTheNumberLineCursor)
{
    Load(Doc(QStringLiteral("<numberline name=\"line\"><axis min=\"0\" max=\"4\" tickspacing=\"1\"/></numberline>"
                            "<nlcursor name=\"mark\" graph=\"line\" format=\"#.#\"><points><pt x=\"3/2\"/>"
                            "<pt x=\"2\" y=\"1\"/></points><msgwrong><expr>~mark &lt; 1</expr>"
                            "<display step=\"hint\"/></msgwrong></nlcursor>"),
             QStringLiteral("<control>line</control><text>Mark: </text><control br=\"0\">mark</control>")));
    EXPECT_EQ(List().InputsBox()->toPlainText(),
              QStringLiteral("NumberLine Cursor: mark\n\nSolutions\n(1.5,0.0)\n(2.0,1.0)\n\nConditional Messages\n"
                             "~mark < 1: hint\n\n\nCurrent Step: ask"));
}

TEST_F(VarListTest, TheArrayViewListsIndicesSortedAsText)
{
    QString data;
    for (int i = 1; i <= 12; ++i)
        data += QStringLiteral("<data expr=\"%1\"/>").arg(i * 10);
    Load(Doc(QStringLiteral("<array name=\"tens\">%1</array>").arg(data), QStringLiteral("<text>x</text>")));
    TFrmVarList &list = List();
    ASSERT_EQ(list.ArrayList()->topLevelItemCount(), 1);
    QTreeWidgetItem *row = list.ArrayList()->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("tens"));
    EXPECT_TRUE(row->text(1).startsWith(QStringLiteral("10,20,30"))) << row->text(1).toStdString();
    list.ArrayList()->setCurrentItem(row);
    emit list.ArrayList()->itemDoubleClicked(row, 0);
    auto *view = list.findChild<TfrmArrayView *>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("tens"));
    QStringList order;
    for (int i = 0; i < view->List()->topLevelItemCount(); ++i)
        order << view->List()->topLevelItem(i)->text(0);
    EXPECT_EQ(order, (QStringList{"1", "10", "11", "12", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(view->List()->topLevelItem(1)->text(1), QStringLiteral("100"));
}

TEST_F(VarListTest, ColumnWidthsAreKeptInTheUsersSettings)
{
    Load(Doc(VarA, ShowA));
    {
        TFrmVarList &list = List();
        EXPECT_EQ(list.Grid()->columnWidth(0), 75);
        list.Grid()->setColumnWidth(0, 90);
        list.Grid()->setColumnWidth(3, 120);
        list.ExpandBox()->setChecked(true);
        list.close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Panel->VarList()) << "closing frees the window";
    QString stored;
    ASSERT_TRUE(ReadSettingsValue(TSettingsScope::User, TFrmVarList::SettingsKey, QStringLiteral("namewidth"), stored));
    EXPECT_EQ(stored, QStringLiteral("90"));

    // A width that is not a number keeps the column's own.
    ASSERT_TRUE(WriteSettingsValue(TSettingsScope::User, TFrmVarList::SettingsKey, QStringLiteral("valuewidth"),
                                   QStringLiteral("wide")));
    TFrmVarList &again = List();
    EXPECT_EQ(again.Grid()->columnWidth(0), 90);
    EXPECT_EQ(again.Grid()->columnWidth(1), 100);
    EXPECT_EQ(again.Grid()->columnWidth(2), 50);
    EXPECT_EQ(again.Grid()->columnWidth(3), 120);
    EXPECT_TRUE(again.ExpandBox()->isChecked());
}

// The window by keys: Tab from the edit box to Override, a wider window
// widens the edit box with Override staying at the right edge, Escape
// closes and frees it and the menu opens a new one.
TEST_F(VarListTest, KeysAndResizeOnTheWindow)
{
    Load(Doc(VarA, ShowA));
    TFrmVarList &list = List();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &list);
    list.ValueEdit()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list.ValueEdit());
    Key(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list.OverrideButton());

    list.resize(342, 391);
    QCoreApplication::processEvents();
    const int editWidth = list.ValueEdit()->width();
    const int rightGap = list.width() - list.OverrideButton()->geometry().right();
    list.resize(542, 391);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.ValueEdit()->width(), editWidth + 200);
    EXPECT_EQ(list.width() - list.OverrideButton()->geometry().right(), rightGap);

    QPointer<TFrmVarList> watch = &list;
    Key(&list, Qt::Key_Escape);
    EXPECT_FALSE(watch->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watch);
    EXPECT_FALSE(Panel->VarList());
    EXPECT_TRUE(List().isVisible());
}

TEST_F(VarListTest, RowsGrowToTheirWrappedText)
{
    TKVStringGrid grid;
    grid.setColumnCount(2);
    grid.setColumnWidth(0, 60);
    grid.setRowCount(2);
    grid.SetCell(0, 0, QStringLiteral("short"));
    grid.SetCell(1, 0, QStringLiteral("a long text that cannot fit on one line of sixty pixels"));
    grid.AutoSizeRows();
    EXPECT_EQ(grid.rowHeight(0), TKVStringGrid::DefaultRowHeight);
    const int tall = grid.rowHeight(1);
    EXPECT_GT(tall, 2 * TKVStringGrid::DefaultRowHeight);
    // Wider, the rows follow by themselves.
    grid.setColumnWidth(0, 600);
    EXPECT_LT(grid.rowHeight(1), tall);
}

// A cell is painted inside the grid line that ends its column, a pixel
// narrower than the column: a "Constraints" text that just fills the
// column needs two lines there, and its row grows to show both instead of
// cutting the text short. The column keeps the width it was given.
TEST_F(VarListTest, AConstraintsTextThatJustFillsItsColumnWrapsAndItsRowGrows)
{
    Load(Doc(VarA + FieldX, ShowA + AskX));
    TKVStringGrid *grid = List().Grid();
    int row = -1;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->Cell(r, 0) == QLatin1String("x"))
            row = r;
    ASSERT_GE(row, 0);
    const QString text = grid->Cell(row, 3);
    ASSERT_EQ(text, QStringLiteral("Points: 4 Earned: 0"));
    QTextLayout layout(text, grid->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    const int width = int(std::ceil(line.naturalTextWidth())) + 4;
    grid->setColumnWidth(3, width);
    EXPECT_GE(grid->rowHeight(row), 2 * grid->CellTextHeight(QStringLiteral("x"), width) + 4)
        << "the text is cut short on one line";
    EXPECT_EQ(grid->columnWidth(3), width);
}

TEST_F(VarListTest, PreferencesRestoreDefaultsAndOkWritesIntoTheProblem)
{
    Load(Doc(VarA, ShowA));
    Panel->Problem()->ShowInactiveBorder = false;
    Panel->Problem()->InActiveBorderColor = RGBColor(0, 0, 128);
    Presenter.Expect(QStringLiteral("Preferences"), [](QObject *Dialog) {
        auto *prefs = dynamic_cast<TdlgPWPrefs *>(Dialog);
        EXPECT_TRUE(prefs);
        if (!prefs)
            return 0;
        EXPECT_FALSE(prefs->BordersBox()->isChecked());
        EXPECT_EQ(prefs->Colour(), QColor(0, 0, 128));
        prefs->DefaultsButton()->click();
        EXPECT_EQ(prefs->FontBox()->currentText(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(prefs->SizeBox()->currentText(), QStringLiteral("11"));
        EXPECT_TRUE(prefs->BordersBox()->isChecked());
        EXPECT_EQ(prefs->Colour(), QColor(192, 192, 192));
        prefs->SetColour(QColor(128, 0, 0));
        prefs->OkButton()->click();
        return prefs->result();
    });
    const int displays = Displays;
    Pick("Preferences");
    ASSERT_TRUE(Panel->Problem());
    EXPECT_TRUE(Panel->Problem()->ShowInactiveBorder);
    EXPECT_EQ(Panel->Problem()->InActiveBorderColor, RGBColor(128, 0, 0));
    EXPECT_EQ(Panel->RVStyle1.TextStyles[0].FontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(Panel->RVStyle1.TextStyles[0].Size, 11);
    EXPECT_GT(Displays, displays) << "reloaded";
    EXPECT_TRUE(QDir(SettingsDir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << "nothing stored";

    // Escape cancels and changes nothing; without a problem the border
    // settings are off.
    Presenter.Expect(QStringLiteral("Preferences"), [](QObject *Dialog) {
        auto *prefs = dynamic_cast<TdlgPWPrefs *>(Dialog);
        prefs->BordersBox()->setChecked(false);
        Key(prefs, Qt::Key_Escape);
        return prefs->result();
    });
    Pick("Preferences");
    EXPECT_TRUE(Panel->Problem()->ShowInactiveBorder);
    TdlgPWPrefs bare(*Panel, nullptr);
    Panel->SetProblem(nullptr);
    bare.Load();
    EXPECT_FALSE(bare.BordersBox()->isEnabled());
    EXPECT_FALSE(bare.ColourBox()->isEnabled());
}

// A picture to look at: the list of a problem with a variable and a field.
TEST_F(VarListTest, RenderedVariableList)
{
    Load(Doc(VarA + FieldX + QStringLiteral("<var name=\"note\" type=\"text\" common=\"1\">"
                                             "<initvalues><value>A long text that wraps over several lines of "
                                             "the values column</value></initvalues></var>"),
             ShowA + AskX));
    TFrmVarList &list = List();
    list.resize(520, 300);
    ASSERT_GE(list.Grid()->rowCount(), 3);
    list.grab().save(QStringLiteral(LEDGERLY_BUILD_DIR "/variable-list.png"));
    list.Pages()->setCurrentIndex(1);
    list.grab().save(QStringLiteral(LEDGERLY_BUILD_DIR "/variable-list-inputs.png"));
}

} // namespace
