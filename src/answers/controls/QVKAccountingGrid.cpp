/*
 * Draws an accounting table as a grid of cells, lets the student type amounts or pick entries in
 * place, and saves the shown table as CSV. The grid does not own its table: SetTable stores the
 * pointer and Rebuild derives column widths, row heights and colours from it, while painting,
 * editing and hints reach the cells through GetCellAt. An in-place editor lies over the current
 * cell; its text comes from GetEditText and goes back through SetEditText, which stores the answer
 * and tells the problem's host. FHasCurrent records that an input cell has really been chosen,
 * since the grid has a column and row before that. The free functions at the end create the
 * control empty and small first, and give it its table in a later update.
 */
#include "answers/controls/QVKAccountingGrid.h"

#include "platform/paint/QtPaint.h"
#include "problem/IQVKProblemHost.h"
#include "utils/Exceptions.h"
#include "utils/HostHooks.h"
#include "utils/KVStrUtils.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr char16_t EnDash = u'\u2013';
// Stands for a cell whose display failed. PaintCellUnguarded compares the text with it, so that an
// error is not given the spacing of an amount.
const QString ErrorText = QStringLiteral("!!ERROR");

// The lowest byte of a TColor is red and the third is blue: 0x0000FF gives pure red, 0xFF0000 pure
// blue.
QColor ToQColor(TColor C) { return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); }

// The number of one-pixel lines of a border side, never more than the grid
// can show, whatever the author wrote.
int Lines(std::int32_t W)
{
    // Widened before the sign is dropped, because the most negative 32-bit value has no positive
    // counterpart in 32 bits. A width of -3 counts as 3 lines, so layout gives negative and
    // positive widths the same room.
    return int(std::min<long long>(std::llabs(static_cast<long long>(W)), TQVKAccountingGrid::MaxGridExtent));
}

// Amounts are stored with a hyphen and shown with an en dash. These two convert every occurrence
// on the way to the screen and back, so an en dash typed into an answer is stored as a hyphen as
// well.
QString ToEnDash(QString S) { return S.replace(QLatin1Char('-'), QChar(EnDash)); }
QString FromEnDash(QString S) { return S.replace(QChar(EnDash), QLatin1Char('-')); }

// Whether the shown amount is negative, and whether it is shown in
// parentheses.
void AmountSign(const QString &Text, bool &Negative, bool &Parens)
{
    // "(500)" sets both flags, "-500" sets Negative alone, and "500" sets neither. An opening
    // parenthesis without the closing one counts for nothing.
    const QString t = Text.trimmed();
    Parens = t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'));
    Negative = Parens || t.startsWith(QLatin1Char('-')) || t.startsWith(QChar(EnDash));
}

// Each side's lines of Cell inside (L, T) - (R, B), R and B one past the
// last pixel; see PaintCellUnguarded.
void PaintCellBorder(TKVEqCanvas &Canvas, const TQVKAccountingCell &Cell, int L, int T, int R, int B)
{
    // A border without a colour draws nothing, yet its widths still push the text and the input
    // box inwards, because those measure the sides with Lines.
    const TQVKCellBorder &bd = Cell.Border;
    if (Cell.BorderColor != clNone && !bd.IsZero()) {
        const QColor lineColor = ToQColor(Cell.BorderColor);
        Canvas.Pen = {lineColor, 1};
        // A positive width is a band of that many one-pixel lines, filled
        // at once (the same pixels) so that no paint loops by an author's
        // number; a negative width draws its outermost and innermost line.
        const int hRoom = B - T, wRoom = R - L;
        auto side = [&](std::int32_t W, int Room, auto Band, auto Draw) {
            const int n = Lines(W);
            if (W == 0)
                return;
            if (W > 0) {
                Canvas.Brush = {lineColor, TKVEqBrushStyle::Solid};
                Canvas.FillRect(Band(std::min(n, Room)));
                return;
            }
            Draw(0);
            // A width of -1 has its outermost and innermost line in one, so nothing more is drawn.
            // An inner line that would fall outside the cell is skipped.
            if (n - 1 > 0 && n - 1 < Room)
                Draw(n - 1);
        };
        side(bd.Top, hRoom, [&](int k) { return QRect(L, T, R - L, k); },
             [&](int i) { Canvas.MoveTo(L, T + i); Canvas.LineTo(R, T + i); });
        side(bd.Bottom, hRoom, [&](int k) { return QRect(L, B - k, R - L, k); },
             [&](int i) { Canvas.MoveTo(L, B - 1 - i); Canvas.LineTo(R, B - 1 - i); });
        side(bd.Left, wRoom, [&](int k) { return QRect(L, T, k, B - T); },
             [&](int i) { Canvas.MoveTo(L + i, T); Canvas.LineTo(L + i, B); });
        side(bd.Right, wRoom, [&](int k) { return QRect(R - k, T, k, B - T); },
             [&](int i) { Canvas.MoveTo(R - 1 - i, T); Canvas.LineTo(R - 1 - i, B); });
    }
}

} // namespace

const QColor TQVKAccountingGrid::WrongMarkColor = QColor(191, 35, 36);

// ---------------------------------------------------------------------------
// TQVKAccountingInPlaceEdit

TQVKAccountingInPlaceEdit::TQVKAccountingInPlaceEdit(TQVKAccountingGrid *AGrid)
    : TKVInplaceEditList(AGrid), FOwner(AGrid)
{
    // The grid's menu serves the editor too.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The frame is painted by hand in FrameColor; the text keeps one pixel
    // clear of it.
    setFrame(false);
    setContentsMargins(1, 1, 1, 1);
    // Fills the drop-down list from the cell. When the cell has no blank entry of its own, one is
    // put in front and every row is one ahead of the cell's choice number; SetEditText takes that
    // one off again, so both must decide about the blank in the same way.
    OnGetPickListItems = [this](int ACol, int ARow, QStringList &Items) {
        TQVKAccountingCell *cell = FOwner->GetCellAt(ACol, ARow);
        if (!cell || (cell->CellType != actLookup && cell->CellType != actInputList))
            return;
        const QStringList *list = cell->GetPickList();
        bool ownBlank = false;
        if (list)
            for (const QString &item : *list) {
                QString s;
                if (cell->GetTable())
                    cell->GetTable()->ExpandText(item, s);
                else
                    s = item;
                Items << s;
                // The entry is tested as written, before expansion, because SetEditText tests the
                // same unexpanded entries when it turns a row back into a choice.
                ownBlank = ownBlank || item.trimmed().isEmpty();
            }
        // The student can always go back to having chosen nothing.
        if (!ownBlank)
            Items.prepend(QString());
    };
}

// 1 aligns right, 2 centres and any other value aligns left. GetEditStyle passes 1 for typed
// amounts and 0 for lists.
void TQVKAccountingInPlaceEdit::SetTextAlign(std::uint8_t Value)
{
    if (Value == FTextAlign)
        return;
    FTextAlign = Value;
    setAlignment(Value == 1 ? Qt::AlignRight | Qt::AlignVCenter
                 : Value == 2 ? Qt::AlignHCenter | Qt::AlignVCenter
                              : Qt::AlignLeft | Qt::AlignVCenter);
}

// An open list is left alone, so a second click or move that arrives here does not disturb it.
void TQVKAccountingInPlaceEdit::DropDownIfList()
{
    if (EditStyle() == esPickList && !ListVisible())
        DropDown();
}

// Returns true when the key has been used up here. Enter closes an open list with CloseUp(true)
// and Escape with CloseUp(false); with Alt held, neither is taken. Up and Down are taken while the
// list is closed and left to the caller once it is open.
bool TQVKAccountingInPlaceEdit::DoDropDownKeys(int Key, Qt::KeyboardModifiers Shift)
{
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    if ((enter || Key == Qt::Key_Escape) && ListVisible() && !Shift.testFlag(Qt::AltModifier)) {
        CloseUp(enter);
        return true;
    }
    if ((Key == Qt::Key_Up || Key == Qt::Key_Down) && !ListVisible()) {
        // The key only opens the list; it does not also move in it.
        OpenList();
        return true;
    }
    return false;
}

void TQVKAccountingInPlaceEdit::keyPressEvent(QKeyEvent *Event)
{
    // A typed hyphen goes in as an en dash, to match what ToEnDash shows for a stored amount. Ctrl
    // and Alt combinations pass unchanged, so a shortcut on that key still arrives as itself.
    if (Event->text() == QLatin1String("-") && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QKeyEvent dash(Event->type(), Event->key(), Event->modifiers(), QString(QChar(EnDash)));
        TKVInplaceEditList::keyPressEvent(&dash);
        // The base class saw the substitute event, so its verdict has to be copied to the real
        // one; Qt looks at the real event to decide whether the key travels on to the parent.
        Event->setAccepted(dash.isAccepted());
        return;
    }
    TKVInplaceEditList::keyPressEvent(Event);
}

// The frame is drawn after the base class so that it lies on top. A one-pixel pen draws a
// rectangle one pixel wider and higher than its size, hence the -1: without it the right and
// bottom edges would fall outside the widget.
void TQVKAccountingInPlaceEdit::paintEvent(QPaintEvent *Event)
{
    TKVInplaceEditList::paintEvent(Event);
    QPainter p(this);
    p.setPen(FrameColor);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// For a list cell the whole field acts as its button: a left click on the text opens the list, or
// closes it with CloseUp(false). The button itself is left to the base class, since handling it
// here too would act twice on one click. In a field 100 wide with a button of 17, the button
// starts at x = 83, or covers x below 17 in a right-to-left layout.
void TQVKAccountingInPlaceEdit::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && EditStyle() == esPickList) {
        const int bw = ButtonWidth();
        const bool overButton = layoutDirection() == Qt::RightToLeft ? Event->position().x() < bw
                                                                     : Event->position().x() >= width() - bw;
        if (!overButton) {
            if (ListVisible())
                CloseUp(false);
            else
                OpenList();
        }
    }
    TKVInplaceEditList::mousePressEvent(Event);
}

// The first press of a double click has already opened or closed the list, so the second is
// swallowed for list cells.
void TQVKAccountingInPlaceEdit::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (EditStyle() == esPickList) {
        Event->accept();
        return;
    }
    TKVInplaceEditList::mouseDoubleClickEvent(Event);
}

void TQVKAccountingInPlaceEdit::focusInEvent(QFocusEvent *Event)
{
    TKVInplaceEditList::focusInEvent(Event);
    FOwner->EditorMovedWithFocus();
}

// ---------------------------------------------------------------------------
// TQVKAccountingGrid

void TQVKAccountingGrid::EditorMovedWithFocus()
{
    // The input marker points at the cell the keys are in.
    if (Table && Table->Problem && Table->ProblemHost()->HasObjects())
        Table->ProblemHost()->UpdateInputMarker();
}

namespace {

// The words a text cell shows; nothing for an amount, an answer or a cell
// whose text cannot be worked out.
QString CellWords(TQVKAccountingCell *Cell, TQVKAcctDisplayMode Mode)
{
    if (!Cell || Cell->CellType != actText || Cell->IsNumber)
        return QString();
    try {
        return Cell->GetDisplay(Mode).FullText().trimmed();
    } catch (const std::exception &) {
        return QString();
    }
}

} // namespace

// Builds a spoken name from the words around the cell. With "Debit" above the column and "Mar. 1"
// at the start of the row it gives "Debit, Mar. 1"; without words at the start of the fourth row
// it gives "Debit, row 4". Without a table the grid's own CellName serves.
QString TQVKAccountingGrid::EditorName(int ACol, int ARow) const
{
    if (!Table)
        return CellName(ACol, ARow);
    // The heading: the words of the column's cell in the first row above
    // that takes no answers.
    QString heading;
    // Rows are tried from the top. One that holds an input cell is passed over, and so is one
    // whose cell in this column has no words, until a heading is found or the named row is
    // reached.
    for (int r = FixedRows(); r < ARow && heading.isEmpty(); ++r) {
        bool answers = false;
        for (int c = FixedCols(); c < ColCount() && !answers; ++c)
            if (const TQVKAccountingCell *cell = GetCellAt(c, r))
                answers = cell->IsInputCell();
        if (!answers)
            heading = CellWords(GetCellAt(ACol, r), DisplayMode());
    }
    // The row: the words of its first cell (a date), when that is not the
    // cell named.
    QString line = ACol > FixedCols() ? CellWords(GetCellAt(FixedCols(), ARow), DisplayMode()) : QString();
    if (line.isEmpty())
        line = QStringLiteral("row %1").arg(ARow - FixedRows() + 1);
    return heading.isEmpty() ? line : heading + QStringLiteral(", ") + line;
}

TQVKAccountingGrid::TQVKAccountingGrid(QWidget *Parent)
    : TKVDrawGrid(Parent), ContextMenu(nullptr), Measurer(QtEqMeasurer() ? QtEqMeasurer() : DefaultEqMeasurer())
{
    GridFont.Name = QStringLiteral("Arial");
    GridFont.Size = 10;
    SetDefaultRowHeight(18);
    // The grid draws no lines of its own, because each cell paints its borders itself in
    // PaintCell.
    SetGridLineWidth(0);
    SetFixedCols(0);
    SetFixedRows(0);
    // Editing is left out here. UpdateAccountingControl adds it for a table that still takes
    // answers, and CanEditShow refuses an editor until then.
    SetOptions(goFixedVertLine | goFixedHorzLine | goTabs);
    SetBorderWidth(0);
    SetBorderColor(QColor(0, 0, 0));
    DefaultDrawing = false;
    Color = CellColor;
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Accounting table"));
    setAccessibleDescription(QStringLiteral("Accounting table"));
    BuildMenu();
}

TQVKAccountingGrid::~TQVKAccountingGrid()
{
    // The editor and its list reach back into the grid while they go, and
    // an editor that had the keys hands them to the grid: the table may be
    // half gone by now (it frees its grid as it goes), so nothing reads it.
    Table = nullptr;
    // With Table null, GetCellAt returns null and NotifyAnswerChanged does nothing, so whatever
    // the closing editor calls back here finds no cell and tells no host.
    HideEditor(true);
}

void TQVKAccountingGrid::BuildMenu()
{
    ContextMenu = new QMenu(this);
    // The grid is the context of each connection, so Qt drops the connection when the grid is
    // destroyed and a command cannot run on a dead grid.
    auto add = [this](const QString &Text, const QKeySequence &Keys, auto Act) {
        QAction *a = ContextMenu->addAction(Text);
        if (!Keys.isEmpty())
            a->setShortcut(Keys);
        QObject::connect(a, &QAction::triggered, this, Act);
    };
    // Each command acts on the editor and is written back to its cell, as
    // typing would be.
    auto onEditor = [this](auto Fn) {
        // Wraps a command on the line edit so that it does nothing without an editor. The text is
        // written back when the editor is visible on a real cell and the cell may be typed in; a
        // list cell is excluded by CanEditModify, as its answer is a row number and not the text.
        return [this, Fn] {
            TQVKAccountingInPlaceEdit *e = Editor();
            if (!e)
                return;
            Fn(e);
            if (InplaceCol() >= 0 && InplaceRow() >= 0 && e->isVisible() && CanEditModify())
                SetEditText(InplaceCol(), InplaceRow(), e->text());
        };
    };
    add(QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), onEditor([](QLineEdit *e) { e->cut(); }));
    add(QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), onEditor([](QLineEdit *e) { e->copy(); }));
    add(QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), onEditor([](QLineEdit *e) { e->paste(); }));
    // Inserting an empty string replaces the selection with nothing, and so deletes it without
    // touching the clipboard. QLineEdit::insert works on a read-only field too, which is why that
    // is tested first.
    add(QStringLiteral("Delete"), QKeySequence(), onEditor([](QLineEdit *e) {
            if (!e->isReadOnly())
                e->insert(QString());
        }));
    ContextMenu->addSeparator();
    add(QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A), onEditor([](QLineEdit *e) { e->selectAll(); }));
    add(QStringLiteral("Save Table..."), QKeySequence(), [this] {
        try {
            SaveTable();
        } catch (const Exception &e) {
            // The command's caller is the event loop: the failure is shown
            // as the application shows any failure, and nothing is saved.
            if (IMessagePresenter *p = MessagePresenter())
                p->ShowMessage(e.Message);
        }
    });
    QObject::connect(ContextMenu, &QMenu::aboutToShow, this, [this] { UpdateMenuStates(); });
}

// Finds an action by its exact text. The texts must stay the same here, in BuildMenu and in
// UpdateMenuStates, which uses the result without testing for null.
QAction *TQVKAccountingGrid::MenuAction(const QString &Text) const
{
    for (QAction *a : ContextMenu->actions())
        if (a->text() == Text)
            return a;
    return nullptr;
}

void TQVKAccountingGrid::UpdateMenuStates()
{
    // Without an editor nothing counts as selected and nothing can be pasted, which leaves Select
    // All and Save Table enabled.
    TQVKAccountingInPlaceEdit *e = Editor();
    const bool selected = e && e->hasSelectedText();
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    const bool text = e && clip && clip->hasText();
    MenuAction(QStringLiteral("Cut"))->setEnabled(selected);
    MenuAction(QStringLiteral("Copy"))->setEnabled(selected);
    MenuAction(QStringLiteral("Delete"))->setEnabled(selected);
    MenuAction(QStringLiteral("Paste"))->setEnabled(text);
    MenuAction(QStringLiteral("Select All"))->setEnabled(true);
    MenuAction(QStringLiteral("Save Table..."))->setEnabled(true);
}

void TQVKAccountingGrid::contextMenuEvent(QContextMenuEvent *Event)
{
    // Not exec(): the menu runs in the window's own loop, so nothing waits
    // on it.
    ContextMenu->popup(Event->globalPos());
    // Accepted so that Qt does not pass the request on to the parent widget, which could open a
    // second menu.
    Event->accept();
}

// Null both before an editor exists and when it is of another class, so callers test the result.
TQVKAccountingInPlaceEdit *TQVKAccountingGrid::Editor() const
{
    return dynamic_cast<TQVKAccountingInPlaceEdit *>(InplaceEditor());
}

// ---- the table

void TQVKAccountingGrid::SetTable(TQVKAccountingTable *T)
{
    // Null is allowed and leaves a grid of no rows and no columns. The pointer must stay valid
    // until it is replaced or the grid goes, since painting and editing read the cells through it.
    Table = T;
    Rebuild();
}

// A cell can add bold or italic to the grid's font but cannot take them away: in a bold grid font
// every cell is bold.
TKVEqFont TQVKAccountingGrid::CellFont(const TQVKAccountingCell *Cell) const
{
    TKVEqFont f = GridFont;
    if (Cell) {
        f.Bold = f.Bold || (Cell->FontStyle & afsBold);
        f.Italic = f.Italic || (Cell->FontStyle & afsItalic);
    }
    return f;
}

// Gives 0 without a measurer, so a caller that divides by a width or multiplies with it must guard
// against 0.
int TQVKAccountingGrid::TextWidth(const TKVEqFont &Font, const QString &Text) const
{
    return Measurer ? Measurer->GetTextExtent(Font, Text).width() : 0;
}

void TQVKAccountingGrid::Rebuild()
{
    Updating = true;
    BeginLayoutBatch();
    const int cols = Table ? Table->GetColCount() : 0;
    const int rows = Table ? Table->GetRowCount() : 0;
    // The counts come first, because the widths and heights below are set by index.
    SetRowCount(rows);
    SetColCount(cols);
    // Column widths are given in widths of "m". At least 1 is used, so that the columns do not all
    // collapse when nothing can be measured.
    const int em = std::max(1, TextWidth(GridFont, QStringLiteral("m")));
    for (int c = 0; c < cols; ++c) {
        // With an "m" of 9 pixels, 5.5 gives 49.5 and becomes 50, while 4.5 gives 40.5 and becomes
        // 40.
        double w = Table->GetColumn(c)->WidthM * em;
        // Halves to even, as the column widths were always rounded; an
        // absurd width is capped rather than overflowing, and one that is
        // no number at all takes the default rather than vanishing.
        if (std::isnan(w))
            w = DefaultColumnWidthM * em;
        w = std::clamp(std::nearbyint(w), 0.0, double(MaxGridExtent));
        SetColWidths(c, int(w));
    }
    for (int r = 0; r < rows; ++r) {
        // A row is as high as its tallest cell, at least MinRowHeight and at most MaxGridExtent.
        int h = MinRowHeight;
        for (int c = 0; c < cols; ++c)
            h = std::max(h, MeasureCellHeight(c, r));
        SetRowHeights(r, std::min(h, MaxGridExtent));
    }
    if (Table) {
        CellColor = ToQColor(Table->BackColor);
        Color = CellColor;
        QPalette pal = palette();
        pal.setColor(QPalette::Window, CellColor);
        setPalette(pal);
        const int bw = std::clamp(Table->BorderWidth, 0, 100);
        SetBorderColor(ToQColor(Table->BorderColor));
        if (bw != BorderWidth())
            SetBorderWidth(bw);
    }
    EndLayoutBatch();
    // The size is adjusted once the new widths and heights are in place, because CanAutoSize adds
    // them up.
    AdjustSize();
    Updating = false;
    update();
}

// Turns grid coordinates into table coordinates by taking off the fixed columns and rows;
// ShowCellEditor goes the other way. The result may be null, for want of a table or of a cell
// there.
TQVKAccountingCell *TQVKAccountingGrid::GetCellAt(int ACol, int ARow) const
{
    if (!Table)
        return nullptr;
    return Table->FindCell(ACol - FixedCols(), ARow - FixedRows());
}

// OutputMode wins when both flags are set.
TQVKAcctDisplayMode TQVKAccountingGrid::DisplayMode() const
{
    return OutputMode ? TQVKAcctDisplayMode::Output
           : ResponseMode ? TQVKAcctDisplayMode::Response
                          : TQVKAcctDisplayMode::Interactive;
}

// A cell that cannot be worked out gives the error text instead of an exception, so that SaveCSV
// can go on with the cells after it.
void TQVKAccountingGrid::GetCellDisplayText(int ACol, int ARow, QString &S)
{
    try {
        TQVKAccountingCell *cell = GetCellAt(ACol, ARow);
        S = cell ? cell->GetDisplay(DisplayMode()).FullText() : QString();
    } catch (const std::exception &) {
        S = ErrorText;
    }
}

int TQVKAccountingGrid::MeasureCellHeight(int ACol, int ARow)
{
    try {
        TQVKAccountingCell *cell = GetCellAt(ACol, ARow);
        // A place without a cell still asks for the height of one line in the grid's font plus 4
        // pixels.
        if (!cell)
            return Measurer ? Measurer->GetTextExtent(GridFont, QStringLiteral(" ")).height() + 4 : 0;
        // The cell's own text is measured and not the student's answer, so typing does not change
        // the row height. Empty text counts as a space, which keeps the height of a line.
        const QString text = cell->Text.isEmpty() ? QStringLiteral(" ") : cell->Text;
        const int textHeight = Measurer ? Measurer->GetTextExtent(CellFont(cell), text).height() : 0;
        const int underline = cell->Underline == aulSingle ? 3 : cell->Underline == aulDouble ? 5 : 0;
        // Borders of 1 above and below and a double underline add 1 + 1 + 5 = 7 pixels to the
        // text, its padding and the two margins. The sum is made in 64 bits and then capped.
        const long long h = static_cast<long long>(Lines(cell->Border.Top)) + TextTopPad + textHeight +
                            TextBottomPad + underline + 2 * CellMargin + Lines(cell->Border.Bottom);
        return int(std::min<long long>(h, MaxGridExtent));
    } catch (const std::exception &) {
        // 0 takes the cell out of the comparison in Rebuild, so the other cells or MinRowHeight
        // decide the height.
        return 0;
    }
}

// Returns false, with both sizes untouched, while AutoSize is off. Columns of 100 and 50 inside a
// border of 1 give a width of 152. The sums are 64-bit because many columns at the greatest width
// would overflow an int.
bool TQVKAccountingGrid::CanAutoSize(int &NewWidth, int &NewHeight)
{
    if (!AutoSize)
        return false;
    long long w = 2LL * BorderWidth(), h = 2LL * BorderWidth();
    for (int c = 0; c < ColCount(); ++c)
        w += ColWidths(c);
    for (int r = 0; r < RowCount(); ++r)
        h += RowHeights(r);
    NewWidth = int(std::min<long long>(w, MaxGridExtent));
    NewHeight = int(std::min<long long>(h, MaxGridExtent));
    return true;
}

// ---- drawing

void TQVKAccountingGrid::DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    TKVDrawGrid::DrawCell(ACol, ARow, ARect, AState);
    if (!Canvas())
        return;
    TKVEqQtCanvas canvas(Canvas());
    PaintCell(canvas, ACol, ARow, ARect);
}

void TQVKAccountingGrid::PaintCell(TKVEqCanvas &Canvas, int ACol, int ARow, const QRect &Rect)
{
    TQVKAccountingCell *cell = GetCellAt(ACol, ARow);
    if (!cell)
        return;
    // Font, pen and brush are kept here and put back at the end, also after a failure, so that one
    // cell's settings do not carry over into the next cell painted.
    const TKVEqFont font = Canvas.Font;
    const TKVEqPen pen = Canvas.Pen;
    const TKVEqBrush brush = Canvas.Brush;
    try {
        PaintCellUnguarded(Canvas, cell, Rect);
    } catch (const std::exception &e) {
        // The program's own Exception carries its text in Message; other exceptions are shown by
        // what(). The message is drawn in the grid's font, because the failed painting may have
        // left another one set.
        const auto *ex = dynamic_cast<const Exception *>(&e);
        Canvas.Font = GridFont;
        Canvas.TextRect(Rect, ex ? ex->Message : QString::fromUtf8(e.what()), TKVEqCanvas::taLeft);
    }
    Canvas.Font = font;
    Canvas.Pen = pen;
    Canvas.Brush = brush;
}

// Paints in layers, each over the one before: fill, borders, input box, currency sign, text, dot
// leader, underlines, and last the wrong mark or the box's outline. It may throw halfway and
// leaves the canvas settings changed; PaintCell deals with both.
void TQVKAccountingGrid::PaintCellUnguarded(TKVEqCanvas &Canvas, TQVKAccountingCell *Cell, const QRect &Rect)
{
    IQVKProblemHost *problem = Table ? Table->ProblemHost() : nullptr;
    const bool finished = Table && Table->IsFinished();
    const bool input = Cell->IsInputCell();
    // Right and bottom as the drawing rules count them: one past the last
    // pixel.
    const int L = Rect.left(), T = Rect.top(), R = Rect.left() + Rect.width(), B = Rect.top() + Rect.height();

    // The text, and the two marks of an amount.
    QString text;
    bool currency = false, reserveParen = false;
    QString sign;
    {
        TQVKAcctDisplay d = Cell->GetDisplay(DisplayMode());
        // Kept on the cell because mouseMoveEvent shows it as the hint.
        if (!d.ErrorText.isEmpty())
            Cell->ErrorText = d.ErrorText;
        text = d.Text;
        sign = d.CurrencySign;
        currency = !sign.isEmpty();
        if (Cell->IsNumeric() && text != ErrorText && !text.trimmed().isEmpty()) {
            bool negative = false, parens = false;
            AmountSign(text, negative, parens);
            const bool templateParens = ParseNumberTemplate(Cell->GetFormat()).NegParens;
            // Room for a closing parenthesis is kept free so that digits line up in a column: a
            // right-aligned "500" ends where the digits of "(500)" end. A negative amount needs
            // that room when it is shown with a dash and its template has no parentheses.
            reserveParen = negative ? !(parens || templateParens) : Cell->Align == aalRight;
        }
    }

    // Background.
    QColor back = Cell->Fill == clNone ? CellColor : ToQColor(Cell->Fill);
    bool answered = false;
    // Once the table is finished, or in output mode, the answered colour replaces the cell's own
    // fill, and the input box and its outline are left out.
    if (input && (finished || OutputMode)) {
        back = problem ? ToQColor(problem->GetAnsweredColor()) : QColor(217, 226, 241);
        answered = true;
    }
    const bool fillBack = Cell->Fill != clNone || back.isValid();

    // Frame: the fill, then each side's lines from the outside in; a
    // negative width draws only its outermost and innermost line. Lines
    // beyond the cell are not drawn, however many the author asked for.
    if (fillBack) {
        Canvas.Brush = {back, TKVEqBrushStyle::Solid};
        Canvas.FillRect(QRect(L, T, R - L, B - T));
    }
    const TQVKCellBorder &bd = Cell->Border;
    PaintCellBorder(Canvas, *Cell, L, T, R, B);

    // The input box.
    const QRect box(QPoint(L + Lines(bd.Left) + CellMargin, T + Lines(bd.Top) + CellMargin),
                    QPoint(R - Lines(bd.Right) - CellMargin - 1, B - Lines(bd.Bottom) - CellMargin - 1));
    // Wide borders in a small cell can leave no room for the box; it is then neither filled here
    // nor outlined below.
    if (input && !answered && box.isValid()) {
        Canvas.Brush = {InputBoxColor, TKVEqBrushStyle::Solid};
        Canvas.FillRect(box);
    }

    TKVEqFont font = CellFont(Cell);
    font.Color = GridFont.Color;
    Canvas.Font = font;

    // The text rectangle.
    long long tl = L, tt = T, tr = R, tb = B;
    if (Cell->Indent > 0) {
        const bool showing = finished || OutputMode || ResponseMode || (problem && problem->InReviewMode());
        // A conditional indent stays hidden while the student is still answering and appears in
        // finished, output, response and review display. The shift is limited to the cell's width,
        // so a huge indent cannot push the coordinates out of range.
        if (!Cell->UsesConditionalIndent() || showing)
            tl += std::min<long long>(static_cast<long long>(Cell->Indent) * IndentStep, R - L);
    }
    tl += Lines(bd.Left) + TextLeftPad + CellMargin;
    tt += Lines(bd.Top) + TextTopPad + CellMargin;
    tr -= Lines(bd.Right) + TextRightPad + CellMargin;
    tb -= Lines(bd.Bottom) + CellMargin;
    // When padding and borders use up the cell, the rectangle becomes empty instead of inverted: a
    // left of 12 and a right of 10 give a last pixel of 11, which is a width of 0.
    QRect tx(QPoint(int(tl), int(tt)), QPoint(int(std::max(tl, tr)) - 1, int(std::max(tt, tb)) - 1));
    const TKVEqCanvas::TTextAlign align = Cell->Align == aalRight   ? TKVEqCanvas::taRight
                                          : Cell->Align == aalCenter ? TKVEqCanvas::taCenter
                                                                     : TKVEqCanvas::taLeft;
    if (currency) {
        Canvas.TextRect(tx, sign, TKVEqCanvas::taLeft);
        // The text starts after the sign, so that a long amount is not drawn over it.
        tx.setLeft(tx.left() + TextWidth(font, sign));
    }
    if (reserveParen)
        tx.setRight(tx.right() - TextWidth(font, QStringLiteral(")")));
    if (!text.isEmpty())
        Canvas.TextRect(tx, text, align);

    // Dot leader, right-aligned after the text.
    if (Cell->ShowEll && Cell->Align == aalLeft) {
        // Text wider than its rectangle counts as ending at the rectangle's edge, which leaves no
        // room for dots.
        const int textRight = tx.left() + std::min(TextWidth(font, text), tx.width());
        TKVEqFont bold = font;
        bold.Bold = true;
        const int pair = TextWidth(bold, QStringLiteral(". "));
        const int room = tx.left() + tx.width() - textRight;
        // Whole pairs of dot and space fill the room: with pairs of 6 pixels and a room of 40, six
        // pairs take 36 and the spare 4 stay next to the text. The test on pair also prevents a
        // division by zero when nothing can be measured.
        if (pair > 0 && room >= pair) {
            Canvas.Font = bold;
            Canvas.TextRect(tx, QStringLiteral(". ").repeated(room / pair), TKVEqCanvas::taRight);
            Canvas.Font = font;
        }
    }

    // Underlines.
    if (Cell->Underline == aulSingle || Cell->Underline == aulDouble) {
        Canvas.Pen = {font.Color, 1};
        const int x1 = L + Lines(bd.Left) + TextLeftPad;
        const int x2 = R - (Lines(bd.Right) + TextRightPad);
        const int y = B - (CellMargin - 1) - Lines(bd.Bottom) - (TextBottomPad + 3);
        Canvas.MoveTo(x1, y);
        Canvas.LineTo(x2, y);
        if (Cell->Underline == aulDouble) {
            Canvas.MoveTo(x1, y - 3);
            Canvas.LineTo(x2, y - 3);
        }
    }

    // Input cells: the wrong mark once answered, else the box's outline.
    if (input) {
        if (finished || OutputMode) {
            if (!OutputMode && !ResponseMode && !Cell->IsCellCorrect()) {
                Canvas.Pen = {WrongMarkColor, 1};
                Canvas.Brush = {WrongMarkColor, TKVEqBrushStyle::Solid};
                // A filled triangle in the top right corner with sides of 5 pixels. It is left out
                // in output and response mode, where answers are not marked.
                Canvas.Polygon({QPoint(R, T), QPoint(R - 5, T), QPoint(R, T + 5)});
            }
        } else if (box.isValid()) {
            Canvas.Pen = {problem ? ToQColor(problem->GetActiveBorderColor()) : QColor(51, 102, 204), 1};
            // The brush is cleared because the text is already painted, and a filled rectangle
            // would cover it.
            Canvas.Brush = {QColor(), TKVEqBrushStyle::Clear};
            Canvas.Rectangle(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
        }
    }
}

// ---- moving and editing

bool TQVKAccountingGrid::CurrentIsInput() const
{
    TQVKAccountingCell *cell = GetCellAt(Col(), Row());
    return cell && cell->IsInputCell();
}

// Returns true when the text has reached both the editor and the stored answer. A typed field must
// have been chosen before, so a list cell, a disabled grid or a grid without a current cell gives
// false.
bool TQVKAccountingGrid::PutIntoCurrentCell(const QString &Text)
{
    TQVKAccountingCell *cell = GetCellAt(Col(), Row());
    if (!FHasCurrent || !cell || cell->CellType != actInputField || !isEnabled() || !CanEditShow())
        return false;
    ShowEditor();
    TQVKAccountingInPlaceEdit *e = Editor();
    if (!e || !e->isVisible() || e->isReadOnly())
        return false;
    e->setText(Text);
    e->setCursorPosition(int(Text.size()));
    // QLineEdit::setText clears the modified mark, so it is set again afterwards. The answer is
    // then stored by calling SetEditText directly.
    e->setModified(true);
    SetEditText(InplaceCol(), InplaceRow(), e->text());
    return true;
}

bool TQVKAccountingGrid::CanEditShow() const { return CurrentIsInput() && Options().testFlag(goEditing); }

// The text of a list cell cannot be typed over; its answer changes through the list alone. A place
// without a cell counts as modifiable.
bool TQVKAccountingGrid::CanEditModify() const
{
    TQVKAccountingCell *cell = GetCellAt(Col(), Row());
    return !cell || cell->CellType != actInputList;
}

TKVInplaceEdit *TQVKAccountingGrid::CreateEditor()
{
    auto *e = new TQVKAccountingInPlaceEdit(this);
    e->setFont(EqQtFont(GridFont));
    // The frame colour is read from the host once, when the editor is made.
    if (Table && Table->Problem)
        e->FrameColor = ToQColor(Table->ProblemHost()->GetActiveAccountingColor());
    return e;
}

// Refuses every cell that takes no answer, so text and headings cannot become the current cell.
// This is also where a successful move sets FHasCurrent.
bool TQVKAccountingGrid::SelectCell(int ACol, int ARow)
{
    if (!TKVDrawGrid::SelectCell(ACol, ARow))
        return false;
    TQVKAccountingCell *cell = GetCellAt(ACol, ARow);
    if (!cell || !cell->IsInputCell())
        return false;
    FHasCurrent = true;
    return true;
}

int TQVKAccountingGrid::GetColSpan(int ACol, int ARow) const
{
    TQVKAccountingCell *cell = GetCellAt(ACol, ARow);
    if (!cell)
        return 1;
    // A span past the last column ends there: the grid adds spans to column
    // numbers, which an author's two billion would overflow.
    return int(std::clamp<long long>(cell->ColSpan, 0, std::max(1, ColCount() - ACol)));
}

void TQVKAccountingGrid::GetCellBorders(int ACol, int ARow, TCellBorders &R) const
{
    R = TCellBorders{};
    TQVKAccountingCell *cell = GetCellAt(ACol, ARow);
    if (!cell)
        return;
    // The same border and margin that PaintCellUnguarded uses for the input box; change both
    // together, or the editor no longer covers the box.
    const int m = cell->IsInputCell() ? CellMargin : 0;
    R.Left = Lines(cell->Border.Left) + m;
    R.Top = Lines(cell->Border.Top) + m;
    R.Right = Lines(cell->Border.Right) + m;
    R.Bottom = Lines(cell->Border.Bottom) + m;
}

void TQVKAccountingGrid::EditorCellClick()
{
    // A click or a keyboard move (Tab, an arrow) onto an account cell drops
    // its list, the highlight on the entry the cell shows; Tab in the list
    // closes it and goes on, Ctrl+Tab leaves the grid.
    if (TQVKAccountingInPlaceEdit *e = Editor())
        e->DropDownIfList();
}

bool TQVKAccountingGrid::FindNextEditableCell(bool Backward, int &ACol, int &ARow)
{
    const long long cols = ColCount(), rows = RowCount();
    const long long n = cols * rows;
    if (n <= 0)
        return false;
    // Cells are numbered row by row. The clamp keeps the start inside the table if the current
    // column or row lies outside it.
    const long long start = std::clamp<long long>(static_cast<long long>(Row()) * cols + Col(), 0, n - 1);
    for (long long i = 1; i <= n; ++i) {
        // Wraps round at both ends; the second addition of n is there because % keeps a negative
        // sign in C++. With 12 cells, going back 3 from cell 1 gives -2 and then 10.
        const long long at = ((Backward ? start - i : start + i) % n + n) % n;
        const int c = int(at % cols), r = int(at / cols);
        TQVKAccountingCell *cell = GetCellAt(c, r);
        if (!cell || !cell->IsInputCell() || SpanStart(c, r) != c)
            continue; // empty, or covered by a span to its left
        if (!(c == Col() && r == Row() && i < n)) {
            // A full round has led back to the start, so there is no other input cell to go to.
            // ACol and ARow stay as they were.
            if (at == start)
                return false;
            ACol = c;
            ARow = r;
            return true;
        }
    }
    return false;
}

// Besides giving the style, this sets up an existing editor for the cell: right-aligned and
// writable for an amount, left-aligned and read-only for a list, whose text has to come from its
// entries.
TEditStyle TQVKAccountingGrid::GetEditStyle(int ACol, int ARow)
{
    TQVKAccountingCell *cell = GetCellAt(ACol, ARow);
    TQVKAccountingInPlaceEdit *e = Editor();
    if (cell && cell->CellType == actInputField) {
        if (e) {
            e->SetTextAlign(1);
            e->setReadOnly(false);
        }
        return esSimple;
    }
    if (cell && cell->CellType == actInputList) {
        if (e) {
            e->SetTextAlign(0);
            e->setReadOnly(true);
        }
        return esPickList;
    }
    return esSimple;
}

QString TQVKAccountingGrid::GetEditText(int ACol, int ARow)
{
    QString s;
    TQVKAccountingCell *cell = GetCellAt(ACol, ARow);
    if (cell) {
        switch (cell->CellType) {
        case actInputField: s = ToEnDash(cell->Response); break;
        case actInputList: cell->GetResponseText(s); break;
        case actText: s = ToEnDash(cell->Text); break;
        default: s = cell->Text; break;
        }
    }
    // The host is told here as well, when the editor fetches its text, and not just when an answer
    // is stored.
    NotifyAnswerChanged();
    return s;
}

void TQVKAccountingGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    TQVKAccountingCell *cell = GetCellAt(ACol, ARow);
    TQVKAccountingInPlaceEdit *e = Editor();
    if (cell && cell->CellType == actInputField) {
        // The stored answer has plain hyphens, whatever dash the editor shows.
        cell->Response = FromEnDash(Value);
    } else if (cell && cell->CellType == actInputList && e && e->PickListLoaded()) {
        const int index = e->PickList()->currentRow();
        const QStringList *list = cell->GetPickList();
        bool ownBlank = false;
        if (list)
            for (const QString &item : *list)
                ownBlank = ownBlank || item.trimmed().isEmpty();
        // With a blank row added in front, row 0 gives -1 for nothing chosen and row 2 gives
        // choice 1; no current row, -1, stays -1. When the list has its own blank entry, rows and
        // choices are the same numbers. Until the list has been loaded, the choice is left alone.
        cell->Choice = ownBlank ? index : std::max(-1, index - 1);
    }
    NotifyAnswerChanged();
    InvalidateCell(ACol, ARow);
    TKVDrawGrid::SetEditText(ACol, ARow, Value);
}

void TQVKAccountingGrid::NotifyAnswerChanged()
{
    if (Table && Table->Problem && Table->ProblemHost()->HasObjects())
        Table->ProblemHost()->AnswerChanged();
}

void TQVKAccountingGrid::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // On a list cell a plain Up or Down opens the list instead of moving to another row. Setting
    // Key to 0 marks the key as used.
    if ((Key == Qt::Key_Up || Key == Qt::Key_Down) && !(Shift & (Qt::ControlModifier | Qt::AltModifier))) {
        TQVKAccountingCell *cell = GetCellAt(Col(), Row());
        if (cell && cell->CellType == actInputList && Options().testFlag(goEditing)) {
            ShowEditor();
            if (TQVKAccountingInPlaceEdit *e = Editor())
                e->OpenList();
            Key = 0;
            return;
        }
    }
    TKVDrawGrid::KeyDown(Key, Shift);
}

void TQVKAccountingGrid::KeyPress(QChar &Key)
{
    // Escape closes the editor, and the character is cleared so that nothing after this acts on
    // it.
    if (Key == QChar(0x1b)) {
        HideEditor(true);
        Key = QChar();
        return;
    }
    TKVDrawGrid::KeyPress(Key);
}

void TQVKAccountingGrid::SelectFirstInputCell()
{
    // Searches row by row and steps over whole spans, so a cell covered by a span is not
    // considered. Without an input cell the selection stays as it is.
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount();) {
            TQVKAccountingCell *cell = GetCellAt(c, r);
            if (cell && cell->IsInputCell()) {
                if (!(c == Col() && r == Row() && FHasCurrent)) {
                    if (!FocusCell(c, r)) {
                        // Already the grid's cell, but never chosen: it
                        // becomes the current cell now.
                        FHasCurrent = c == Col() && r == Row();
                    }
                }
                return;
            }
            c += ColSpan(c, r);
        }
}

void TQVKAccountingGrid::focusInEvent(QFocusEvent *Event)
{
    // Entering the grid from another control starts at its first input
    // cell; the focus coming back from the grid's own editor keeps the cell.
    const Qt::FocusReason why = Event->reason();
    if (!FHasCurrent || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason)
        SelectFirstInputCell();
    TKVDrawGrid::focusInEvent(Event);
}

QObject *TQVKAccountingGrid::ReadyCellForKeys()
{
    // As focusInEvent readies the grid for keys that come from elsewhere.
    if (!FHasCurrent)
        SelectFirstInputCell();
    if (Options().testFlag(goAlwaysShowEditor) && Options().testFlag(goEditing))
        ShowEditor();
    TKVInplaceEdit *e = InplaceEditor();
    // Null tells the caller that no editor is showing that could take the keys.
    return e && e->isVisible() ? e : nullptr;
}

// ---- the check's side

bool TQVKAccountingGrid::IsEditingWithText() const
{
    TKVInplaceEdit *e = InplaceEditor();
    return e && e->isVisible() && !e->text().isEmpty();
}

void TQVKAccountingGrid::HideCellEditor() { HideEditor(false); }

void TQVKAccountingGrid::ShowCellEditor(int ACol, int ARow)
{
    // The caller counts in table columns and rows, without the grid's fixed ones.
    const int c = ACol + FixedCols(), r = ARow + FixedRows();
    if (!(c == Col() && r == Row()))
        FocusCell(c, r);
    // When the grid already stood on this cell no move took place, so the cell is marked as chosen
    // here.
    FHasCurrent = FHasCurrent || (c == Col() && r == Row());
    ShowEditor();
    if (TKVInplaceEdit *e = InplaceEditor(); e && e->isVisible())
        e->setFocus(Qt::OtherFocusReason);
}

// ---- hints

void TQVKAccountingGrid::mouseMoveEvent(QMouseEvent *Event)
{
    TKVDrawGrid::mouseMoveEvent(Event);
    if (!ShowHint)
        return;
    // Cell positions are counted from inside the border, mouse positions from the widget's corner.
    const QPoint p = Event->position().toPoint() - QPoint(BorderWidth(), BorderWidth());
    const TGridCoord at = MouseCoord(p.x(), p.y());
    QString hint;
    TQVKAccountingCell *cell = at.X >= 0 ? GetCellAt(at.X, at.Y) : nullptr;
    if (EditorMode() && InplaceEditor() && InplaceEditor()->isVisible()) {
        hint.clear();
    } else if (!cell) {
        hint.clear();
    } else if (OutputMode) {
        hint = cell->ErrorText;
    } else if (Table && Table->IsFinished() && cell->IsInputCell() && !cell->IsCellCorrect()) {
        QString s;
        cell->GetResponseText(s);
        if (cell->CellType == actInputField)
            s = ToEnDash(s);
        // In a finished table a wrong cell shows what the student gave, for example "You answered:
        // " followed by the amount with an en dash, or by "nothing" for an empty answer.
        hint = QStringLiteral("You answered: ") + (s.isEmpty() ? QStringLiteral("nothing") : s);
    } else {
        hint = cell->ErrorText;
    }
    // A tip still open belongs to the cell the mouse has just left, so it is closed before the new
    // text is set.
    if (at.X != HintCol || at.Y != HintRow)
        QToolTip::hideText();
    HintCol = at.X;
    HintRow = at.Y;
    setToolTip(hint);
}

// ---- CSV

void TQVKAccountingGrid::SaveCSV(const QString &FileName)
{
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding.
    QByteArray out("\xEF\xBB\xBF");
    for (int r = 0; r < RowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < ColCount(); ++c) {
            QString s;
            // A cell covered by a span to its left gives an empty field, which keeps the later
            // fields in their own columns.
            if (SpanStart(c, r) == c)
                GetCellDisplayText(c, r, s);
            // A comma would split the field, so the text is put in quotes and its own quotes are
            // doubled: 5" pipe, steel becomes "5"" pipe, steel".
            if (s.contains(QLatin1Char(',')))
                s = QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            fields << s;
        }
        out += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    // The file is opened after the whole text has been built, so an existing file is not emptied
    // before there is something to replace it with.
    QFile f(FileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, f.errorString()));
    // A short write or a failed flush, as on a full disk, ends in an exception, so the message
    // that the file has been saved is not shown for it.
    if (f.write(out) != out.size() || !f.flush())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, f.errorString()));
    f.close();
    if (IMessagePresenter *p = MessagePresenter())
        p->ShowMessage(QStringLiteral("File ") + FileName + QStringLiteral(" has been saved."));
}

// Cancelling ends quietly. A failure to write passes through to the menu command, which shows it.
void TQVKAccountingGrid::SaveTable()
{
    QFileDialog dlg(this, QStringLiteral("Save Table"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(QStringLiteral("CSV files (*.csv)"));
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    if (RunModalDialog(&dlg, QStringLiteral("Save Table"), QString()) != QDialog::Accepted)
        return;
    const QStringList files = dlg.selectedFiles();
    if (!files.isEmpty())
        SaveCSV(files.first());
}

// ---------------------------------------------------------------------------
// The table's side of its controls

QObject *CreateAccountingControl(TQVKAccountingTable &Table, QObject *, const QString &, const QString &PropertyName)
{
    IQVKProblemHost *Problem = Table.ProblemHost();
    const QString name = PropertyName.toLower();
    // An empty name asks for the control the student answers in, "output" and "response" for the
    // two display modes, in any letter case. For another name a label takes the grid's place.
    if (!name.isEmpty() && name != QLatin1String("output") && name != QLatin1String("response")) {
        auto *label = new QLabel(QStringLiteral("Cannot be printed"));
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
        label->adjustSize();
        return label;
    }
    auto *grid = new TQVKAccountingGrid();
    grid->OutputMode = name == QLatin1String("output");
    grid->ResponseMode = name == QLatin1String("response");
    // The grid stays at one pixel until UpdateAccountingControl gives it a table and lets it size
    // itself.
    grid->AutoSize = false;
    grid->resize(1, 1);
    if (Problem)
        grid->GridFont = Problem->FirstStyleFont();
    grid->GridFont.Color = QColor(0, 0, 0);
    // Points are added for the answering control alone; otherwise a table that is also shown as
    // output or response would be counted again.
    if (name.isEmpty() && Table.HasInputCells() && Problem)
        Problem->AddAnswerPoints(Table.GetPoints());
    return grid;
}

void UpdateAccountingControl(TQVKAccountingTable &Table, QObject *, QObject *Control, int &)
{
    // The label made for an unknown property name fails this cast and is left as it is.
    auto *grid = dynamic_cast<TQVKAccountingGrid *>(Control);
    if (!grid)
        return;
    // Must come before SetTable, whose rebuild adjusts the size; with AutoSize off, CanAutoSize
    // would refuse it.
    grid->AutoSize = true;
    grid->SetTable(&Table);
    if (!Table.IsFinished() && !grid->OutputMode && !grid->ResponseMode && Table.HasInputCells())
        grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
}

void TQVKAccountingGrid::RefreshCells() { update(); }

void TQVKAccountingGrid::LockAnswers()
{
    // Takes away the two options that UpdateAccountingControl added, so CanEditShow refuses a new
    // editor before the present one is hidden.
    SetOptions(Options() & ~TGridOptions(goEditing | goAlwaysShowEditor));
    setToolTip(QStringLiteral("Answered"));
    // From now on mouse moves set the hint of the cell under the pointer, which replaces the
    // general "Answered".
    ShowHint = true;
    HideEditor(true);
    update();
}

bool TQVKAccountingGrid::CurrentCellMiddle(int &Y) const
{
    if (!HasCurrentCell())
        return false;
    const QRect r = CellRect(Col(), Row());
    if (r.isEmpty())
        return false;
    // QRect::bottom() is the last pixel, hence the + 1: a cell from 20 to 37 has its middle at 29.
    // The result is converted from the grid's client area to the widget.
    Y = ClientToWidget(QPoint(0, (r.top() + r.bottom() + 1) / 2)).y();
    return true;
}

QObject *AccountingFocusControl(TQVKControlInfo *Info)
{
    // While the student types, the focus is in the cell's editor and not in the grid, so the
    // editor is returned then. AccountingFocusOffset accepts either of them.
    QObject *control = Info ? Info->Control.data() : nullptr;
    if (auto *grid = dynamic_cast<TQVKAccountingGrid *>(control))
        if (TKVInplaceEdit *e = grid->InplaceEditor(); e && e->hasFocus())
            return e;
    return control;
}

bool AccountingFocusOffset(QObject *Control, int &Y)
{
    if (auto *grid = dynamic_cast<TQVKAccountingGrid *>(Control)) {
        if (!grid->HasCurrentCell())
            return false;
        QRect r;
        grid->GetCellRect(grid->Col(), grid->Row(), r);
        // Y is measured within the control passed in: for the grid it is the middle of the current
        // cell, for the editor half its own height. On false, Y is left unchanged.
        Y = (r.top() + r.top() + r.height()) / 2;
        return true;
    }
    if (auto *edit = dynamic_cast<TQVKAccountingInPlaceEdit *>(Control)) {
        Y = edit->height() / 2;
        return true;
    }
    return false;
}
