/*
 * Paints a table with fixed and scrolling cells and edits one cell at a time in a single line edit
 * that is moved over it. Size setters end in Layout, which brings the current cell, the scroll
 * position and the editor back into agreement. Keys and clicks lead to FocusCell, which moves
 * FCurrent; UpdateEdit then brings the editor there and notes its cell in FInplaceCol and
 * FInplaceRow. What is typed or picked goes back through SetEditText to the owner's handler. The
 * list editor adds a button and a drop-down list, which reports its choice through CloseUp.
 */
#include "answers/controls/KVGrid.h"

#include "platform/ui/FixedSurface.h"
#include "platform/ui/ReaderFocus.h"
#include "platform/ui/ReaderText.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QChar>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Keys without a Qt::Key of their own that the grid passes round as key
// codes, so that a typed Esc and Enter look alike to every handler.
constexpr QChar CharEnter = QChar(u'\r');
constexpr QChar CharEscape = QChar(u'\x1b');

// Qt has separate codes for the main Enter key and the one on the number pad; both count as Enter
// here.
bool IsEnter(int Key) { return Key == Qt::Key_Return || Key == Qt::Key_Enter; }

} // namespace

// ---------------------------------------------------------------------------
// TKVCustomGrid

TKVCustomGrid::TKVCustomGrid(QWidget *Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background with this set, so paintEvent has to fill every pixel
    // itself: the frame band and the whole client area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The cells are painted in the grid's own colours; its editors and its
    // drop-down list must not take the desktop's.
    setPalette(FixedSurfacePalette(Color));
    Layout();
}

TKVCustomGrid::~TKVCustomGrid() = default;

// At least one column stays free to scroll: with 3 fixed columns, a count of 3 brings the fixed
// ones down to 2. Widths set for columns beyond a smaller count are kept and apply again when the
// count grows back.
void TKVCustomGrid::SetColCount(int Value)
{
    FColCount = std::max(0, Value);
    FFixedCols = std::min(FFixedCols, std::max(0, FColCount - 1));
    Layout();
}

void TKVCustomGrid::SetRowCount(int Value)
{
    FRowCount = std::max(0, Value);
    FFixedRows = std::min(FFixedRows, std::max(0, FRowCount - 1));
    Layout();
}

// The limit comes from the present column count, so the count has to be set first. The current
// cell and the scroll position both go back to the first scrolling column.
void TKVCustomGrid::SetFixedCols(int Value)
{
    FFixedCols = std::clamp(Value, 0, std::max(0, FColCount - 1));
    FCurrent.X = FTopLeft.X = FFixedCols;
    Layout();
}

void TKVCustomGrid::SetFixedRows(int Value)
{
    FFixedRows = std::clamp(Value, 0, std::max(0, FRowCount - 1));
    FCurrent.Y = FTopLeft.Y = FFixedRows;
    Layout();
}

// Drops all widths set for single columns, so the default must be set before them.
void TKVCustomGrid::SetDefaultColWidth(int Value)
{
    FDefaultColWidth = std::max(0, Value);
    FColWidths.clear();
    Layout();
}

void TKVCustomGrid::SetDefaultRowHeight(int Value)
{
    FDefaultRowHeight = std::max(0, Value);
    FRowHeights.clear();
    Layout();
}

int TKVCustomGrid::ColWidths(int ACol) const
{
    if (ACol < 0 || ACol >= FColCount)
        return 0;
    // The list of widths stays empty until a single width is set, and may be shorter than the grid
    // after columns were added; what it doesn't cover has the default width.
    return size_t(ACol) < FColWidths.size() ? FColWidths[size_t(ACol)] : FDefaultColWidth;
}

void TKVCustomGrid::SetColWidths(int ACol, int Value)
{
    if (ACol < 0 || ACol >= FColCount)
        return;
    // The first width set fills the list for the whole grid, so that the columns before this one
    // have an entry as well.
    if (FColWidths.size() < size_t(FColCount))
        FColWidths.resize(size_t(FColCount), FDefaultColWidth);
    FColWidths[size_t(ACol)] = std::max(0, Value);
    Layout();
}

int TKVCustomGrid::RowHeights(int ARow) const
{
    if (ARow < 0 || ARow >= FRowCount)
        return 0;
    return size_t(ARow) < FRowHeights.size() ? FRowHeights[size_t(ARow)] : FDefaultRowHeight;
}

void TKVCustomGrid::SetRowHeights(int ARow, int Value)
{
    if (ARow < 0 || ARow >= FRowCount)
        return;
    if (FRowHeights.size() < size_t(FRowCount))
        FRowHeights.resize(size_t(FRowCount), FDefaultRowHeight);
    FRowHeights[size_t(ARow)] = std::max(0, Value);
    Layout();
}

void TKVCustomGrid::SetGridLineWidth(int Value)
{
    FGridLineWidth = std::max(0, Value);
    Layout();
}

bool TKVCustomGrid::TabStops(int ACol) const
{
    if (ACol < 0 || ACol >= FColCount)
        return false;
    // A column is a tab stop until it is told otherwise, which includes columns added after the
    // list was filled.
    return size_t(ACol) < FTabStops.size() ? bool(FTabStops[size_t(ACol)]) : true;
}

void TKVCustomGrid::SetTabStops(int ACol, bool Value)
{
    if (ACol < 0 || ACol >= FColCount)
        return;
    if (FTabStops.size() < size_t(FColCount))
        FTabStops.resize(size_t(FColCount), true);
    FTabStops[size_t(ACol)] = Value;
}

void TKVCustomGrid::SetOptions(TGridOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    // The editor is opened here only when the grid already has the focus, so changing options
    // doesn't show an editor in a grid the user isn't in.
    if (FOptions.testFlag(goAlwaysShowEditor) && FOptions.testFlag(goEditing) && HasFocusInside())
        ShowEditor();
    else if (!FOptions.testFlag(goEditing))
        HideEditor(false);
    update();
}

// Keeps the counts, the current cell and the view consistent after any
// change of the layout, and grows the grid when it sizes itself.
void TKVCustomGrid::Layout()
{
    // Inside a batch the counts may already have changed while the current cell and scroll
    // position have not; EndLayoutBatch brings them into line.
    if (FLayoutBatch > 0)
        return;
    // The order matters: scrolling needs a current cell that exists, and the editor is placed last
    // because both scrolling and resizing can move the cell under it.
    ClampCurrent();
    ScrollInView();
    AdjustSize();
    if (FInplaceEdit && FInplaceEdit->isVisible())
        PlaceEditor();
    update();
}

void TKVCustomGrid::EndLayoutBatch()
{
    // Batches may be nested, and only the outermost end runs Layout. An end without a matching
    // begin does nothing.
    if (FLayoutBatch > 0 && --FLayoutBatch == 0)
        Layout();
}

void TKVCustomGrid::AdjustSize()
{
    int w = width(), h = height();
    if (AutoSize && CanAutoSize(w, h) && QSize(w, h) != size())
        resize(w, h);
}

void TKVCustomGrid::ClampCurrent()
{
    // std::clamp is undefined when its upper bound lies below the lower one, which happens in an
    // empty grid: with 0 columns the bounds are 0 and -1, and the result is 0. The current cell
    // can therefore be (0, 0) without such a cell existing, so code that uses it must check the
    // counts.
    auto clampTo = [](int v, int lo, int hi) { return hi < lo ? lo : std::clamp(v, lo, hi); };
    FCurrent.X = clampTo(FCurrent.X, FFixedCols, FColCount - 1);
    FCurrent.Y = clampTo(FCurrent.Y, FFixedRows, FRowCount - 1);
    FAnchor = FCurrent;
    FTopLeft.X = clampTo(FTopLeft.X, FFixedCols, FColCount - 1);
    FTopLeft.Y = clampTo(FTopLeft.Y, FFixedRows, FRowCount - 1);
}

// Gives a position inside the frame, or -1 for a column that is scrolled away. With columns 50
// wide, lines of 1, one fixed column and column 3 first in view, column 3 starts at 51, column 4
// at 102, and column 1 gives -1.
int TKVCustomGrid::ColLeft(int ACol) const
{
    if (ACol < 0 || ACol >= FColCount)
        return -1;
    int x = 0;
    if (ACol < FFixedCols) {
        for (int c = 0; c < ACol; ++c)
            x += ColWidths(c) + FGridLineWidth;
        return x;
    }
    if (ACol < FTopLeft.X)
        return -1;
    for (int c = 0; c < FFixedCols; ++c)
        x += ColWidths(c) + FGridLineWidth;
    for (int c = FTopLeft.X; c < ACol; ++c)
        x += ColWidths(c) + FGridLineWidth;
    return x;
}

// The same rule for rows: fixed rows keep their place, the others follow them starting from
// FTopLeft.Y, and a row scrolled off the top gives -1.
int TKVCustomGrid::RowTop(int ARow) const
{
    if (ARow < 0 || ARow >= FRowCount)
        return -1;
    int y = 0;
    if (ARow < FFixedRows) {
        for (int r = 0; r < ARow; ++r)
            y += RowHeights(r) + FGridLineWidth;
        return y;
    }
    if (ARow < FTopLeft.Y)
        return -1;
    for (int r = 0; r < FFixedRows; ++r)
        y += RowHeights(r) + FGridLineWidth;
    for (int r = FTopLeft.Y; r < ARow; ++r)
        y += RowHeights(r) + FGridLineWidth;
    return y;
}

// The column whose cell or grid line lies under client X, or -1.
int TKVCustomGrid::ColumnAt(int X) const
{
    if (X < 0 || X >= ClientWidth())
        return -1;
    for (int c = 0; c < FColCount; ++c) {
        int left = ColLeft(c);
        if (left >= 0 && X >= left && X < left + ColWidths(c) + FGridLineWidth)
            return c;
    }
    return -1;
}

int TKVCustomGrid::RowAt(int Y) const
{
    if (Y < 0 || Y >= ClientHeight())
        return -1;
    for (int r = 0; r < FRowCount; ++r) {
        int top = RowTop(r);
        if (top >= 0 && Y >= top && Y < top + RowHeights(r) + FGridLineWidth)
            return r;
    }
    return -1;
}

int TKVCustomGrid::GetColSpan(int ACol, int ARow) const
{
    (void)ACol, (void)ARow;
    return 1;
}

// Loops step along a row by this number, so an override that returns 0 or less is raised to 1;
// otherwise they would never end.
int TKVCustomGrid::ColSpan(int ACol, int ARow) const { return std::max(1, GetColSpan(ACol, ARow)); }

// Spans are known only from their first column, so the row is walked from column 0. With spans of
// 1, 3 and 1, column 2 gives 1, since the second span covers columns 1 to 3.
int TKVCustomGrid::SpanStart(int ACol, int ARow) const
{
    for (int c = 0; c < FColCount;) {
        int n = ColSpan(c, ARow);
        if (ACol < c + n)
            return c;
        c += n;
    }
    return ACol;
}

// The span's width counts the grid lines inside it, so that every cell to
// its right stays at its own column's position and clicks land where the
// cells are painted.
QRect TKVCustomGrid::CellRect(int ACol, int ARow) const
{
    int left = ColLeft(ACol), top = RowTop(ARow);
    if (left < 0 || top < 0)
        return {};
    // A span that reaches past the last column is cut there. Three columns of 50 with lines of 1
    // make 50 + 1 + 50 + 1 + 50 = 152, without the line after the last one.
    int last = std::min(FColCount - 1, ACol + ColSpan(ACol, ARow) - 1);
    int width = 0;
    for (int c = ACol; c <= last; ++c)
        width += ColWidths(c) + (c < last ? FGridLineWidth : 0);
    return QRect(left, top, width, RowHeights(ARow));
}

TGridCoord TKVCustomGrid::MouseCoord(int X, int Y) const
{
    int c = ColumnAt(X), r = RowAt(Y);
    if (c < 0 || r < 0)
        return {-1, -1};
    // A click on a covered column counts as one on the cell that covers it. A point off the cells
    // gives -1 for both parts, which is below any fixed count, so mousePressEvent turns it away
    // with the same test as fixed cells.
    return {SpanStart(c, r), r};
}

void TKVCustomGrid::MouseToCell(int X, int Y, int &ACol, int &ARow) const
{
    TGridCoord p = MouseCoord(X, Y);
    ACol = p.X;
    ARow = p.Y;
}

void TKVCustomGrid::InvalidateCell(int ACol, int ARow)
{
    QRect r = CellRect(ACol, ARow);
    // Takes in the grid lines right of and below the cell, and shifts by the frame because update
    // works in widget coordinates while CellRect starts inside the frame. A cell scrolled out of
    // view has an empty rectangle and is skipped.
    if (!r.isEmpty())
        update(r.adjusted(0, 0, FGridLineWidth, FGridLineWidth).translated(FBorderWidth, FBorderWidth));
}

QString TKVCustomGrid::CellName(int ACol, int ARow)
{
    QString letters;
    // Letters have no zero, hence the n - 1 in each step. Column 27 starts with n = 28: 27 % 26 =
    // 1 gives B, then n = 1 gives A, so row 2 of that column is "AB3".
    for (int n = ACol + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(ARow + 1);
}

// Counts only scrolling rows that fit whole; the line below the last one need not fit. Rows of 20
// with lines of 1 in a height of 62 and no fixed rows end at 20, 41 and 62, which makes 3. KeyDown
// uses the count as the length of a page.
int TKVCustomGrid::VisibleRowCount() const
{
    int y = RowTop(FTopLeft.Y), n = 0;
    if (y < 0)
        return 0;
    for (int r = FTopLeft.Y; r < FRowCount; ++r) {
        y += RowHeights(r);
        if (y > ClientHeight())
            break;
        y += FGridLineWidth;
        ++n;
    }
    return n;
}

int TKVCustomGrid::VisibleColCount() const
{
    int x = ColLeft(FTopLeft.X), n = 0;
    if (x < 0)
        return 0;
    for (int c = FTopLeft.X; c < FColCount; ++c) {
        x += ColWidths(c);
        if (x > ClientWidth())
            break;
        x += FGridLineWidth;
        ++n;
    }
    return n;
}

// Scrolls the least that brings the current cell (its whole span) into view.
void TKVCustomGrid::ScrollInView()
{
    TGridCoord old = FTopLeft;
    if (FCurrent.Y < FTopLeft.Y)
        FTopLeft.Y = FCurrent.Y;
    // Each step hides one more row at the top until the current one fits. It stops at the current
    // row at the latest, so a row taller than the view is shown from its top instead of looping
    // on.
    while (FTopLeft.Y < FCurrent.Y) {
        int top = RowTop(FCurrent.Y);
        if (top >= 0 && top + RowHeights(FCurrent.Y) <= ClientHeight())
            break;
        ++FTopLeft.Y;
    }
    if (FCurrent.X < FTopLeft.X)
        FTopLeft.X = FCurrent.X;
    while (FTopLeft.X < FCurrent.X) {
        QRect r = CellRect(FCurrent.X, FCurrent.Y);
        // QRect::right is the last pixel inside, hence the strict comparison: a cell from 100 with
        // a width of 50 ends at 149 and just fits a client width of 150.
        if (!r.isEmpty() && r.right() < ClientWidth())
            break;
        ++FTopLeft.X;
    }
    // The whole grid is repainted and the owner told only when the position really changed, since
    // Layout and every resize come through here.
    if (!(old == FTopLeft)) {
        update();
        if (OnTopLeftChanged)
            OnTopLeftChanged();
    }
}

TGridRect TKVCustomGrid::Selection() const
{
    return {std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y), std::max(FAnchor.X, FCurrent.X),
            std::max(FAnchor.Y, FCurrent.Y)};
}

void TKVCustomGrid::SetSelection(const TGridRect &Value)
{
    // The old cell is marked for repainting before anything moves, and the new one after
    // scrolling, because a cell's rectangle depends on the scroll position. Unlike FocusCell, this
    // doesn't ask OnSelectCell.
    InvalidateCell(FCurrent.X, FCurrent.Y);
    FCurrent = {Value.Right, Value.Bottom};
    ClampCurrent();
    FAnchor = FCurrent; // range selection is left out: the selection is one cell
    ScrollInView();
    InvalidateCell(FCurrent.X, FCurrent.Y);
    if (FEditorMode)
        UpdateEdit();
}

bool TKVCustomGrid::SelectCell(int ACol, int ARow)
{
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(ACol, ARow, can);
    return can;
}

// Returns true only when the current cell has moved. A target outside the scrolling cells, the
// cell that is already current and a move refused by OnSelectCell all give false, and callers rely
// on that to tell whether the editor has arrived somewhere new.
bool TKVCustomGrid::FocusCell(int ACol, int ARow)
{
    if (ACol < FFixedCols || ACol >= FColCount || ARow < FFixedRows || ARow >= FRowCount)
        return false;
    if (TGridCoord{ACol, ARow} == FCurrent)
        return false;
    if (!SelectCell(ACol, ARow))
        return false;
    InvalidateCell(FCurrent.X, FCurrent.Y);
    FCurrent = FAnchor = {ACol, ARow};
    ScrollInView();
    InvalidateCell(FCurrent.X, FCurrent.Y);
    // Where the editor always shows, it follows the current cell as long as the grid is being
    // edited or has the focus. In other grids each move ends editing, and the next cell has to be
    // opened again.
    if (FOptions.testFlag(goAlwaysShowEditor) && FOptions.testFlag(goEditing) && (FEditorMode || HasFocusInside()))
        ShowEditor();
    else
        HideEditor(false);
    return true;
}

bool TKVCustomGrid::FindNextEditableCell(bool Backward, int &ACol, int &ARow)
{
    (void)Backward, (void)ACol, (void)ARow;
    return false;
}

QString TKVCustomGrid::GetEditText(int ACol, int ARow)
{
    QString value;
    if (OnGetEditText)
        OnGetEditText(ACol, ARow, value);
    return value;
}

void TKVCustomGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    if (OnSetEditText)
        OnSetEditText(ACol, ARow, Value);
}

void TKVCustomGrid::GetCellBorders(int ACol, int ARow, TCellBorders &R) const
{
    (void)ACol, (void)ARow;
    R = TCellBorders{};
}

void TKVCustomGrid::DeleteColumn(int ACol)
{
    if (ACol < 0 || ACol >= FColCount)
        return;
    // The entries after the column move down by one, so that each remaining column keeps its own
    // width and tab stop.
    if (size_t(ACol) < FColWidths.size())
        FColWidths.erase(FColWidths.begin() + ACol);
    if (size_t(ACol) < FTabStops.size())
        FTabStops.erase(FTabStops.begin() + ACol);
    HideEditor(false);
    // The same index now means another cell. Without this, UpdateEdit would find the editor
    // already there and leave the deleted cell's text in it.
    FInplaceCol = FInplaceRow = -1;
    SetColCount(FColCount - 1);
}

void TKVCustomGrid::DeleteRow(int ARow)
{
    if (ARow < 0 || ARow >= FRowCount)
        return;
    if (size_t(ARow) < FRowHeights.size())
        FRowHeights.erase(FRowHeights.begin() + ARow);
    HideEditor(false);
    // As in DeleteColumn, forces the editor to fetch its text anew.
    FInplaceCol = FInplaceRow = -1;
    SetRowCount(FRowCount - 1);
}

// ---- the editor

TKVInplaceEdit *TKVCustomGrid::CreateEditor() { return new TKVInplaceEditList(this); }

bool TKVCustomGrid::CanEditShow() const
{
    // The range tests are needed even though the current cell is clamped, because an empty grid
    // keeps a current cell that doesn't exist.
    return FOptions.testFlag(goEditing) && !FOptions.testFlag(goRowSelect) && FEditorMode &&
           FCurrent.X >= FFixedCols && FCurrent.Y >= FFixedRows && FCurrent.X < FColCount && FCurrent.Y < FRowCount;
}

void TKVCustomGrid::SetEditorMode(bool Value)
{
    if (Value)
        ShowEditor();
    else
        HideEditor(false);
}

void TKVCustomGrid::ShowEditor()
{
    // The mode is set before UpdateEdit, whose CanEditShow test requires it. It records the wish
    // to edit and stays on even when no editor can be shown for the cell.
    FEditorMode = true;
    UpdateEdit();
}

void TKVCustomGrid::HideEditor(bool Force)
{
    FEditorMode = false;
    if (FInplaceEdit && (Force || FInplaceEdit->isVisible()))
        HideEditWindow();
}

void TKVCustomGrid::HideEditWindow()
{
    // Asked before hiding, because Qt takes the focus away from a widget as it hides it.
    bool hadFocus = FInplaceEdit->hasFocus();
    FInplaceEdit->hide();
    if (hadFocus) {
        // The focus coming back from the editor must not show it again.
        FTakingFocusBack = true;
        setFocus(Qt::OtherFocusReason);
        FTakingFocusBack = false;
    }
}

bool TKVCustomGrid::HasFocusInside() const
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

// Shows the editor on the current cell when the grid allows it, moving it
// there and taking the cell's text when it was last on another cell.
void TKVCustomGrid::UpdateEdit()
{
    if (!CanEditShow()) {
        if (FInplaceEdit && FInplaceEdit->isVisible())
            HideEditWindow();
        return;
    }
    if (!FInplaceEdit)
        FInplaceEdit = CreateEditor();
    // Noted before the editor may be hidden below, since hiding it would drop the focus and the
    // moved editor would not get it back.
    bool focusHere = HasFocusInside();
    // The editor that keeps the keys while it moves to another cell: hidden
    // in between, it would hand them to the next widget of the window (a
    // button, its own list) and a screen reader would hear each.
    const bool movesWithFocus = FInplaceEdit->hasFocus() && FInplaceEdit->isVisible();
    bool moved = false;
    // On its old cell the editor keeps its text, so a repeated call never overwrites what is being
    // typed. On a new cell, the editor's position is recorded before UpdateContents, as pick list
    // entries are looked up by it.
    if (FInplaceCol != FCurrent.X || FInplaceRow != FCurrent.Y) {
        if (FInplaceEdit->isVisible() && !movesWithFocus)
            FInplaceEdit->hide();
        FInplaceCol = FCurrent.X;
        FInplaceRow = FCurrent.Y;
        FInplaceEdit->UpdateContents();
        moved = true;
    }
    // Moved before it is shown, so that it never appears for a moment on the previous cell.
    PlaceEditor();
    FInplaceEdit->show();
    if (focusHere)
        FInplaceEdit->setFocus(Qt::OtherFocusReason);
    if (moved && movesWithFocus) {
        // The reader hears the focus arrive on the new cell once, as on an
        // object of its own: the same editor again would be said nothing.
        SayFocusAnew(FInplaceEdit);
        EditorMovedWithFocus();
    }
}

void TKVCustomGrid::PlaceEditor()
{
    QRect r = CellRect(FInplaceCol, FInplaceRow);
    TCellBorders b;
    GetCellBorders(FInplaceCol, FInplaceRow, b);
    // The editor stays inside the cell's own borders so as not to cover them. A cell scrolled out
    // of view has an empty rectangle, and the editor then shrinks to nothing, since the sizes are
    // kept from going below 0.
    r = QRect(r.left() + b.Left, r.top() + b.Top, std::max(0, r.width() - b.Left - b.Right),
              std::max(0, r.height() - b.Top - b.Bottom));
    FInplaceEdit->setGeometry(r.translated(FBorderWidth, FBorderWidth));
}

// ---- the frame

void TKVCustomGrid::SetFrame(int Width, const QColor &Color)
{
    Width = std::max(0, Width);
    if (Width == FBorderWidth && Color == FBorderColor)
        return;
    FBorderWidth = Width;
    FBorderColor = Color;
    Layout();
}

// ---- painting

void TKVCustomGrid::paintEvent(QPaintEvent *Event)
{
    QPainter p(this);
    if (FBorderWidth > 0) {
        // The frame is filled through a region with the client area cut out, so cells aren't
        // painted over with the frame colour first.
        QRegion band(rect());
        band -= QRect(FBorderWidth, FBorderWidth, ClientWidth(), ClientHeight());
        p.setClipRegion(band);
        p.fillRect(rect(), FBorderColor);
        p.setClipping(false);
    }
    // From here on the painter's origin is the inner corner of the frame, which matches the
    // coordinates of ColLeft, RowTop and CellRect; the dirty area is shifted the same way.
    p.translate(FBorderWidth, FBorderWidth);
    QRect client(0, 0, ClientWidth(), ClientHeight());
    p.setClipRect(client);
    PaintGrid(p, Event->rect().translated(-FBorderWidth, -FBorderWidth).intersected(client));
}

void TKVCustomGrid::PaintGrid(QPainter &Painter, const QRect &Dirty)
{
    const QRect client(0, 0, ClientWidth(), ClientHeight());
    Painter.fillRect(Dirty.intersected(client), Color);
    const bool focused = HasFocusInside();
    const TGridRect sel = Selection();
    auto paintRow = [&](int r) {
        int top = RowTop(r);
        if (top < 0 || top >= client.height())
            return;
        auto paintFrom = [&](int c, int end) {
            while (c < end && c < FColCount) {
                QRect cell = CellRect(c, r);
                int n = ColSpan(c, r);
                if (cell.isEmpty() && cell.width() == 0 && ColLeft(c) < 0)
                    break;
                if (cell.left() >= client.width())
                    break;
                const bool fixed = c < FFixedCols || r < FFixedRows;
                TGridDrawState state;
                if (fixed)
                    state |= gdFixed;
                else {
                    if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom)
                        state |= gdSelected;
                    if (TGridCoord{c, r} == FCurrent && focused)
                        state |= gdFocused;
                    if (FOptions.testFlag(goRowSelect) && r == FCurrent.Y)
                        state |= gdSelected;
                }
                QRect lines = cell.adjusted(0, 0, FGridLineWidth, FGridLineWidth);
                // Tested with the grid lines included, as the dirty area may touch only a line.
                if (lines.intersects(Dirty)) {
                    if (DefaultDrawing) {
                        QColor fill = fixed ? FixedColor : Color;
                        // A selected cell is highlighted unless it also has the focus, where
                        // goDrawFocusSelected has to allow it. With an editor that always shows
                        // there is no highlight, since the editor itself marks the place.
                        if (state.testFlag(gdSelected) && (!state.testFlag(gdFocused) || FOptions.testFlag(goDrawFocusSelected)) &&
                            !FOptions.testFlag(goAlwaysShowEditor))
                            fill = HighlightColor;
                        Painter.fillRect(cell, fill);
                    }
                    Painter.save();
                    Painter.setClipRect(cell.intersected(client));
                    // The canvas is set only for the length of DrawCell, so a drawing handler must
                    // not keep it. Save and restore undo whatever the handler did to the pen, font
                    // or clipping.
                    FCanvas = &Painter;
                    DrawCell(c, r, cell, state);
                    FCanvas = nullptr;
                    Painter.restore();
                    // The dotted frame stands for the focus only while no editor is visible.
                    if (DefaultDrawing && state.testFlag(gdFocused) && !(FInplaceEdit && FInplaceEdit->isVisible())) {
                        QPen pen(Qt::black, 1, Qt::DotLine);
                        Painter.setPen(pen);
                        Painter.setBrush(Qt::NoBrush);
                        Painter.drawRect(cell.adjusted(0, 0, -1, -1));
                    }
                    if (FGridLineWidth > 0) {
                        const bool vert = FOptions.testFlag(fixed ? goFixedVertLine : goVertLine);
                        const bool horz = FOptions.testFlag(fixed ? goFixedHorzLine : goHorzLine);
                        const QColor line = fixed ? FixedLineColor : GridLineColor;
                        if (vert)
                            Painter.fillRect(QRect(cell.right() + 1, cell.top(), FGridLineWidth, cell.height() + FGridLineWidth), line);
                        if (horz)
                            Painter.fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width() + FGridLineWidth, FGridLineWidth), line);
                    }
                }
                // Steps over the whole span, so that covered columns are never painted on top of
                // the cell that covers them.
                c += n;
            }
        };
        paintFrom(0, FFixedCols);
        // Painting starts at the span that holds the first visible column, if that span's start is
        // in view. When column 4 is first but its span began at column 2, ColLeft(2) is -1 and the
        // row is painted from column 4.
        int first = SpanStart(FTopLeft.X, r);
        if (first < FFixedCols || ColLeft(first) < 0)
            first = FTopLeft.X;
        paintFrom(first, FColCount);
    };
    for (int r = 0; r < FFixedRows; ++r)
        paintRow(r);
    for (int r = FTopLeft.Y; r < FRowCount; ++r) {
        int top = RowTop(r);
        if (top < 0 || top >= client.height())
            break;
        paintRow(r);
    }
}

// ---- keys

bool TKVCustomGrid::event(QEvent *Event)
{
    // Tab belongs to the grid when it walks its cells with it; otherwise the
    // window moves the focus on as usual.
    if (Event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(Event);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::AltModifier)) {
            if (FOptions.testFlag(goTabs))
                keyPressEvent(k);
            else
                MoveFocusOut(k->key() == Qt::Key_Tab && !k->modifiers().testFlag(Qt::ShiftModifier));
            // Handled in either case: passed on to QWidget::event, the key would move the focus a
            // second time.
            return true;
        }
    }
    return QWidget::event(Event);
}

void TKVCustomGrid::keyPressEvent(QKeyEvent *Event)
{
    int key = Event->key();
    Qt::KeyboardModifiers shift = Event->modifiers();
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift |= Qt::ShiftModifier;
    }
    // A key goes through two stages. KeyDown sets it to 0 when it has used it up; what is left
    // goes to KeyPress as a character, which is made null when used up. Only a character that
    // passes both can open the editor, and keys nobody takes are ignored so that the parent gets
    // them.
    KeyDown(key, shift);
    if (key == 0) {
        Event->accept();
        return;
    }
    QChar ch = IsEnter(key) ? CharEnter : key == Qt::Key_Escape ? CharEscape : Event->text().isEmpty() ? QChar() : Event->text().at(0);
    if (ch.isNull()) {
        Event->ignore();
        return;
    }
    KeyPress(ch);
    if (ch.isNull()) {
        Event->accept();
        return;
    }
    // A character typed on the grid starts editing with it.
    if (ch.isPrint() && FOptions.testFlag(goEditing) && !FOptions.testFlag(goRowSelect)) {
        ShowEditor();
        // The character has been through KeyPress already: it replaces the
        // cell's text directly rather than being typed into the editor again.
        if (FInplaceEdit && FInplaceEdit->isVisible() && CanEditModify()) {
            FInplaceEdit->setText(QString(ch));
            FInplaceEdit->setModified(true);
            // QLineEdit doesn't send textEdited for setText, so the new text is handed to the
            // owner here.
            SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->text());
        }
        Event->accept();
        return;
    }
    Event->ignore();
}

// Goes round the scrolling cells in reading order and wraps at both ends. With 3 columns and 2
// rows, none fixed, the step forward from (2, 1) leads to (0, 0), and the step back from (0, 0) to
// (2, 1).
TGridCoord TKVCustomGrid::NextTabStop(bool Backward) const
{
    TGridCoord p = FCurrent;
    const int cells = (FColCount - FFixedCols) * (FRowCount - FFixedRows);
    // Bounded by the number of cells, so a grid whose columns are all taken out of the tab order
    // returns the current cell instead of searching for ever.
    for (int i = 0; i < cells; ++i) {
        if (!Backward) {
            p.X += ColSpan(p.X, p.Y);
            if (p.X >= FColCount) {
                p.X = FFixedCols;
                p.Y = p.Y + 1 >= FRowCount ? FFixedRows : p.Y + 1;
            }
        } else {
            --p.X;
            if (p.X < FFixedCols) {
                p.X = FColCount - 1;
                p.Y = p.Y - 1 < FFixedRows ? FRowCount - 1 : p.Y - 1;
            }
        }
        // Going back by one column may land inside a span, which is then entered at its first
        // column, though never at a fixed one.
        p.X = std::max(FFixedCols, SpanStart(p.X, p.Y));
        if (TabStops(p.X))
            return p;
    }
    return FCurrent;
}

void TKVCustomGrid::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // The owner sees each key first and may change it or set it to 0 to keep the grid from acting
    // on it.
    if (OnKeyDown)
        OnKeyDown(Key, Shift);
    if (Key == 0)
        return;
    if (Key == Qt::Key_Backtab) {
        Key = Qt::Key_Tab;
        Shift |= Qt::ShiftModifier;
    }
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    const bool alt = Shift.testFlag(Qt::AltModifier);
    const bool back = Shift.testFlag(Qt::ShiftModifier);
    // Ctrl+Tab leaves the grid whatever its Tab does, so a keyboard user
    // always reaches the controls after it.
    if (Key == Qt::Key_Tab && ctrl && !alt) {
        MoveFocusOut(!back);
        Key = 0;
        return;
    }
    TGridCoord target = FCurrent;
    // At least one row, so that the page keys still move when not even one row fits whole.
    const int page = std::max(1, VisibleRowCount());
    bool moveKey = true;
    switch (Key) {
    case Qt::Key_Up: --target.Y; break;
    case Qt::Key_Down: ++target.Y; break;
    case Qt::Key_PageUp: target.Y -= page; break;
    case Qt::Key_PageDown: target.Y += page; break;
    case Qt::Key_Left:
        // The arrows follow what is seen: in a right-to-left layout the next column lies to the
        // left. Moving to the next column skips the whole span, and moving back is corrected to
        // the span's start further down.
        if (FOptions.testFlag(goRowSelect))
            moveKey = false;
        else if (layoutDirection() == Qt::RightToLeft)
            target.X += ColSpan(FCurrent.X, FCurrent.Y);
        else
            --target.X;
        break;
    case Qt::Key_Right:
        if (FOptions.testFlag(goRowSelect))
            moveKey = false;
        else if (layoutDirection() == Qt::RightToLeft)
            --target.X;
        else
            target.X += ColSpan(FCurrent.X, FCurrent.Y);
        break;
    case Qt::Key_Home:
        target.X = FFixedCols;
        if (ctrl)
            target.Y = FFixedRows;
        break;
    case Qt::Key_End:
        target.X = FColCount - 1;
        if (ctrl)
            target.Y = FRowCount - 1;
        break;
    case Qt::Key_Tab:
        if (!FOptions.testFlag(goTabs) || alt) {
            moveKey = false;
            break;
        }
        {
            int c = target.X, r = target.Y;
            // A derived grid may name the next cell itself; the base version returns false, and
            // the tab stops decide.
            if (FindNextEditableCell(back, c, r))
                target = {c, r};
            else
                target = NextTabStop(back);
        }
        break;
    case Qt::Key_F2:
        ShowEditor();
        Key = 0;
        return;
    default: moveKey = false;
    }
    if (!moveKey)
        return;
    // A movement key counts as used even when there is nowhere to go, so Up in the first row isn't
    // passed on to whatever surrounds the grid.
    Key = 0;
    // Limited to the grid first, then mapped to its span's first column, so a
    // move never lands on a column that a span covers and is never painted.
    target.X = std::clamp(target.X, FFixedCols, std::max(FFixedCols, FColCount - 1));
    target.Y = std::clamp(target.Y, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    target.X = std::max(FFixedCols, SpanStart(target.X, target.Y));
    // The click is passed to the editor only after a real move, and only when the editor has
    // followed to the new cell; a refused move or a hidden editor gives none.
    if (FocusCell(target.X, target.Y) && FInplaceEdit && FInplaceCol == FCurrent.X && FInplaceRow == FCurrent.Y &&
        FInplaceCol >= 0 && FInplaceRow >= 0)
        EditorCellClick();
}

void TKVCustomGrid::KeyPress(QChar &Key)
{
    if (OnKeyPress)
        OnKeyPress(Key);
    if (Key.isNull())
        return;
    // Enter opens and closes the editor. Where the editor always shows there is nothing to toggle,
    // so the Enter stays unused and EditKey selects the text with it instead.
    if (Key == CharEnter && FOptions.testFlag(goEditing) && !FOptions.testFlag(goAlwaysShowEditor)) {
        SetEditorMode(!FEditorMode);
        Key = QChar();
    }
}

// The next or previous control of the window that takes the focus by Tab,
// passing over the grid's own editor and list.
void TKVCustomGrid::MoveFocusOut(bool Next)
{
    QWidget *w = this;
    // The focus chain is a ring, so coming back to the grid means nothing else takes the focus.
    // The bound ends the search should the ring never lead back.
    for (int guard = 0; guard < 10000; ++guard) {
        w = Next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            return;
        if (isAncestorOf(w) || w->window() != window())
            continue;
        // Widgets with a focus proxy are passed over, because setting the focus on them would send
        // it to another widget, possibly one outside the tab order.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            w->setFocus(Next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// ---- mouse, wheel, focus

void TKVCustomGrid::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(Event);
        return;
    }
    if (!HasFocusInside())
        setFocus(Qt::MouseFocusReason);
    QPoint p = Event->position().toPoint() - QPoint(FBorderWidth, FBorderWidth);
    TGridCoord hit = MouseCoord(p.x(), p.y());
    if (hit.X < FFixedCols || hit.Y < FFixedRows)
        return;
    if (FOptions.testFlag(goEditing)) {
        // A click on the current cell opens the editor, and one on another cell only moves there,
        // where FocusCell decides whether an editor shows.
        if (hit == FCurrent)
            ShowEditor();
        else
            FocusCell(hit.X, hit.Y);
        if (OnClick)
            OnClick();
        // Checked afresh after OnClick, which may have moved the cell. If OnSelectCell refused the
        // move, FCurrent isn't the clicked cell and the editor gets no click.
        if (FInplaceEdit && FInplaceCol == hit.X && FInplaceRow == hit.Y && FCurrent == hit)
            EditorCellClick();
        return;
    }
    FocusCell(hit.X, hit.Y);
    if (OnClick)
        OnClick();
}

void TKVCustomGrid::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // Without a handler, the second press of a double click acts like a first, so quick clicks
    // aren't lost.
    if (OnDblClick)
        OnDblClick();
    else
        mousePressEvent(Event);
}

// The wheel never moves the current cell: the owner's handlers see it, and
// when none takes it the page round the grid scrolls.
void TKVCustomGrid::wheelEvent(QWheelEvent *Event)
{
    bool handled = false;
    const int dy = Event->angleDelta().y();
    const QPoint at = Event->position().toPoint() - QPoint(FBorderWidth, FBorderWidth);
    if (dy < 0 && OnMouseWheelDown)
        OnMouseWheelDown(Event->modifiers(), at, handled);
    else if (dy > 0 && OnMouseWheelUp)
        OnMouseWheelUp(Event->modifiers(), at, handled);
    Event->setAccepted(handled);
}

void TKVCustomGrid::focusInEvent(QFocusEvent *Event)
{
    QWidget::focusInEvent(Event);
    if (FOptions.testFlag(goAlwaysShowEditor) && FOptions.testFlag(goEditing) && !FTakingFocusBack)
        ShowEditor();
    // The focus frame and the highlight depend on whether the grid has the focus, so the current
    // cell is repainted both here and when the focus leaves.
    InvalidateCell(FCurrent.X, FCurrent.Y);
}

void TKVCustomGrid::focusOutEvent(QFocusEvent *Event)
{
    QWidget::focusOutEvent(Event);
    InvalidateCell(FCurrent.X, FCurrent.Y);
}

void TKVCustomGrid::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // A smaller grid may have pushed the current cell out of view, and the editor has to follow
    // any scrolling this causes.
    ScrollInView();
    if (FInplaceEdit && FInplaceEdit->isVisible())
        PlaceEditor();
}

// ---------------------------------------------------------------------------
// TKVCustomDrawGrid

void TKVCustomDrawGrid::DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(ACol, ARow, ARect, AState);
}

// ---------------------------------------------------------------------------
// TKVInplaceEdit

namespace {

// A cell whose entry is picked from its list (its editor takes no typing)
// as a screen reader meets it: a combo box showing its choice, not
// read-only text.
//
// Its entry is its text as well as its value: a reader says a combo box's
// entry from its text, and without one heard the cell as "Account, row 3
// combo box" with no account.
class TPickListCellAccessible : public TLineEditReaderFace
{
public:
    explicit TPickListCellAccessible(TKVInplaceEditList *Edit) : TLineEditReaderFace(Edit, QAccessible::ComboBox) {}

    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        // Picked, never typed.
        if (Type == QAccessible::EditableTextInterface)
            return nullptr;
        return TLineEditReaderFace::interface_cast(Type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = TLineEditReaderFace::state();
        // The line edit underneath is read-only, which would be reported as text that can't be
        // changed; the cell does change, through its list. Expanded and collapsed are always each
        // other's opposite.
        s.editable = false;
        s.readOnly = false;
        s.expandable = true;
        s.expanded = Edit()->ListVisible();
        s.collapsed = !s.expanded;
        return s;
    }

private:
    TKVInplaceEditList *Edit() const { return static_cast<TKVInplaceEditList *>(widget()); }
};

QAccessibleInterface *InplaceEditAccessibleFactory(const QString &, QObject *Object)
{
    // Returning null lets Qt ask the other installed factories. Only a list editor that takes no
    // typing gets the combo box face; one that can also be typed in is met as a text field.
    auto *edit = dynamic_cast<TKVInplaceEdit *>(Object);
    if (!edit)
        return nullptr;
    if (auto *list = dynamic_cast<TKVInplaceEditList *>(edit); list && list->isReadOnly())
        return new TPickListCellAccessible(list);
    return new TLineEditReaderFace(edit);
}

} // namespace

TKVInplaceEdit::TKVInplaceEdit(TKVCustomGrid *AGrid) : QLineEdit(AGrid), FGrid(AGrid)
{
    // Installed after Qt's faces and every line edit's, so asked first.
    static const bool installed = [] {
        InstallLineEditReaderFace();
        QAccessible::installFactory(InplaceEditAccessibleFactory);
        return true;
    }();
    (void)installed;
    setFrame(false);
    hide();
    // textEdited comes only from the user's own edits, not from setText. Loading a cell's text is
    // therefore not written back, while code that sets a new value must call SetEditText itself.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &Text) {
        if (FGrid->FInplaceCol >= 0 && FGrid->FInplaceRow >= 0)
            FGrid->SetEditText(FGrid->FInplaceCol, FGrid->FInplaceRow, Text);
    });
}

void TKVInplaceEdit::BoundsChanged() { setTextMargins(0, 0, 0, 0); }

void TKVInplaceEdit::UpdateContents()
{
    // Reads the grid's current cell, so it must run after FCurrent has moved.
    setText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
    setAccessibleName(FGrid->EditorName(FGrid->Col(), FGrid->Row()));
    setReadOnly(!FGrid->CanEditModify());
}

void TKVInplaceEdit::resizeEvent(QResizeEvent *Event)
{
    QLineEdit::resizeEvent(Event);
    // The text margins leave room for the button in the list editor and are set again with each
    // new size.
    BoundsChanged();
}

bool TKVInplaceEdit::event(QEvent *Event)
{
    // A cell whose entry is picked from a list reads as a choice, one that
    // is typed as text: a reader meets the face that fits the cell.
    if (Event->type() == QEvent::ReadOnlyChange)
        RenewReaderFace(this);
    // Tab and Shift+Tab would move the focus before reaching the key handler.
    if (Event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(Event);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::AltModifier)) {
            // Without tab walking the grid lets Tab leave it; from the editor
            // too, or Shift+Tab would only reach the grid and come back.
            if (FGrid->Options().testFlag(goTabs) || k->modifiers().testFlag(Qt::ControlModifier))
                keyPressEvent(k);
            else
                FGrid->MoveFocusOut(k->key() == Qt::Key_Tab && !k->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QLineEdit::event(Event);
}

// Whether a key leaves the editor for the grid: the vertical moves always,
// the horizontal ones only at the text's edges (or with Ctrl) while the
// editor always shows, so that the arrows move inside the text first.
bool TKVInplaceEdit::ShouldGoToGrid(int Key, Qt::KeyboardModifiers Shift) const
{
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    switch (Key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return !Shift.testFlag(Qt::AltModifier);
    case Qt::Key_Delete: return ctrl;
    default: break;
    }
    if (!FGrid->Options().testFlag(goAlwaysShowEditor))
        return false;
    const int len = int(text().size());
    // Without a selection both ends are the cursor. In "120" with the cursor after the 0, Right
    // leaves the cell and Left moves within the text. With the whole text selected either arrow
    // leaves at once, so a freshly selected cell can be crossed with the arrows.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    const bool allSelected = hasSelectedText() && start == 0 && end == len;
    switch (Key) {
    case Qt::Key_Left:
    case Qt::Key_Home:
        return ctrl || (start == 0 && (end == 0 || allSelected));
    case Qt::Key_Right:
    case Qt::Key_End:
        return ctrl || ((start == 0 || start == end) && end == len);
    default: return false;
    }
}

void TKVInplaceEdit::SendToGrid(int Key, Qt::KeyboardModifiers Shift)
{
    FGrid->KeyDown(Key, Shift);
}

void TKVInplaceEdit::keyPressEvent(QKeyEvent *Event)
{
    const int key = Event->key();
    const Qt::KeyboardModifiers shift = Event->modifiers();
    if (ShouldGoToGrid(key, shift)) {
        // The grid's handlers may delete the editor during the call, so it is checked before Esc
        // is sent on as a character.
        QPointer<TKVInplaceEdit> self(this);
        SendToGrid(key, shift);
        // Esc is also a typed character, which the owner may act on.
        if (key == Qt::Key_Escape && self) {
            QChar ch = CharEscape;
            FGrid->KeyPress(ch);
        }
        Event->accept();
        return;
    }
    // Keys the editor keeps are shown to the owner's key event as well.
    if (FGrid->OnKeyDown) {
        // The owner gets a copy of the key: setting it to 0 stops the key, but a change to another
        // key has no effect, since the original event goes on to EditKey.
        int k = key;
        FGrid->OnKeyDown(k, shift);
        if (k == 0) {
            Event->accept();
            return;
        }
    }
    EditKey(Event);
}

void TKVInplaceEdit::EditKey(QKeyEvent *Event)
{
    const int key = Event->key();
    const bool typed = !Event->text().isEmpty() && Event->text().at(0).isPrint();
    if (IsEnter(key) || typed) {
        QChar ch = IsEnter(key) ? CharEnter : Event->text().at(0);
        QPointer<TKVInplaceEdit> self(this);
        FGrid->KeyPress(ch);
        // KeyPress may have deleted or hidden the editor, as when Enter closes it. The event is
        // then finished, and the character must not be typed into a cell that is no longer being
        // edited.
        if (!self || ch.isNull() || !isVisible()) {
            Event->accept();
            return;
        }
        if (ch == CharEnter) {
            // An Enter that nobody used switches between the whole text selected and nothing
            // selected.
            if (hasSelectedText() && selectedText().size() == text().size())
                deselect();
            else
                selectAll();
            Event->accept();
            return;
        }
    }
    const bool modifies = typed || key == Qt::Key_Delete || key == Qt::Key_Backspace ||
                          Event->matches(QKeySequence::Cut) || Event->matches(QKeySequence::Paste);
    // In a cell that can't be changed, keys that would alter the text are swallowed, while cursor
    // movement and copying still reach the line edit.
    if (modifies && !FGrid->CanEditModify()) {
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------
// TPopupListbox

TPopupListbox::TPopupListbox(TKVInplaceEditList *Editor)
    : QListWidget(Editor), FEditor(Editor)
{
    MakeDropDownOf(this, Editor);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setAccessibleName(QStringLiteral("Choices"));
    // Counts milliseconds from the first call instead of reading the time of day, so setting the
    // system clock doesn't disturb the search pause.
    NowMs = [] {
        static QElapsedTimer since;
        if (!since.isValid())
            since.start();
        return since.elapsed();
    };
}

int TPopupListbox::ItemHeight() const { return std::max(MinItemHeight, fontMetrics().height()); }

void TPopupListbox::keyPressEvent(QKeyEvent *Event)
{
    const int key = Event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Tab goes to the grid, not to the list, so it walks on to another cell even while the
        // list is open.
        int k = Qt::Key_Tab;
        Qt::KeyboardModifiers shift = Event->modifiers();
        if (key == Qt::Key_Backtab)
            shift |= Qt::ShiftModifier;
        FEditor->Grid()->KeyDown(k, shift);
        Event->accept();
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Escape) {
        FSearchText.clear();
        Event->accept();
        return;
    }
    const QString t = Event->text();
    if (!t.isEmpty() && t.at(0).isPrint() && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const qint64 now = NowMs();
        // Letters typed in quick succession search together: "c" then "a" looks for entries
        // starting with "ca". After a longer pause the "a" starts a new search. Without a match
        // the highlight stays where it is.
        if (now - FSearchTime > SearchRestartMs)
            FSearchText.clear();
        FSearchTime = now;
        if (FSearchText.size() < MaxSearchLength)
            FSearchText += t.at(0);
        for (int i = 0; i < count(); ++i)
            if (item(i)->text().startsWith(FSearchText, Qt::CaseInsensitive)) {
                setCurrentRow(i);
                break;
            }
        Event->accept();
        return;
    }
    QListWidget::keyPressEvent(Event);
}

void TPopupListbox::HighlightQuietly(int Row)
{
    // The flag goes back to its former value on leaving, so only this one change of row is kept
    // from screen readers.
    const QScopedValueRollback<bool> quiet(FQuiet, true);
    setCurrentRow(Row);
}

void TPopupListbox::currentChanged(const QModelIndex &Current, const QModelIndex &Previous)
{
    // The list view announces its current row as the focus; when the list
    // opens on the entry the cell shows, the focus is the cell's, which a
    // reader has just heard, and a second focus on the list would take the
    // reader away from it.
    if (FQuiet)
        QAbstractItemView::currentChanged(Current, Previous);
    else
        QListWidget::currentChanged(Current, Previous);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent *Event)
{
    QListWidget::mouseReleaseEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    QListWidgetItem *under = itemAt(Event->position().toPoint());
    if (under)
        setCurrentItem(under);
    // Releasing outside the list closes it without taking an entry.
    FEditor->CloseUp(rect().contains(Event->position().toPoint()));
}

// ---------------------------------------------------------------------------
// TKVInplaceEditList

TKVInplaceEditList::TKVInplaceEditList(TKVCustomGrid *AGrid)
    : TKVInplaceEdit(AGrid), FButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
    setMouseTracking(true);
}

TKVInplaceEditList::~TKVInplaceEditList() = default;

TPopupListbox *TKVInplaceEditList::PickList()
{
    if (!FPickList) {
        FPickList = new TPopupListbox(this);
        FPickList->hide();
    }
    return FPickList;
}

void TKVInplaceEditList::UpdateContents()
{
    // Closed without taking the entry: the grid already names the new cell as the editor's, so the
    // old cell's highlighted choice would be written into the new one.
    CloseList(false);
    FPickListLoaded = false;
    if (FPickList)
        FPickList->clear();
    FEditStyle = Grid()->GetEditStyle(Grid()->Col(), Grid()->Row());
    if (FEditStyle == esPickList)
        PickList();
    TKVInplaceEdit::UpdateContents();
    // Called even when the size stays the same, because a change of style adds or removes the
    // button and with it the margin.
    BoundsChanged();
    update();
}

void TKVInplaceEditList::BoundsChanged()
{
    if (FEditStyle == esSimple) {
        // A plain cell has no button, so its text may use the full width; the other styles keep
        // the text clear of the button on whichever side the layout puts it.
        setTextMargins(0, 0, 0, 0);
        return;
    }
    if (layoutDirection() == Qt::RightToLeft)
        setTextMargins(FButtonWidth, 0, 0, 0);
    else
        setTextMargins(0, 0, FButtonWidth, 0);
}

QRect TKVInplaceEditList::ButtonRect() const
{
    if (FEditStyle == esSimple)
        return {};
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(0, 0, FButtonWidth, height());
    return QRect(width() - FButtonWidth, 0, FButtonWidth, height());
}

bool TKVInplaceEditList::OverButton(const QPoint &P) const { return ButtonRect().contains(P); }

void TKVInplaceEditList::LoadPickList()
{
    if (FPickListLoaded)
        return;
    QStringList items;
    if (OnGetPickListItems)
        OnGetPickListItems(Grid()->InplaceCol(), Grid()->InplaceRow(), items);
    PickList()->clear();
    PickList()->addItems(items);
    for (int i = 0; i < PickList()->count(); ++i)
        NameBlankEntry(PickList()->item(i));
    // An empty answer doesn't count as loaded, so the owner is asked again the next time. Entries
    // that did arrive are kept until the editor moves to another cell.
    FPickListLoaded = !items.isEmpty();
}

void TKVInplaceEditList::DropDown()
{
    if (FListVisible || FEditStyle != esPickList)
        return;
    TPopupListbox *list = PickList();
    LoadPickList();
    list->setFont(font());
    // A window of its own, so it inherits nothing: it takes the grid's
    // colours and the editor's base.
    QPalette pal = FixedSurfacePalette(Grid()->palette().color(QPalette::Window));
    pal.setColor(QPalette::Base, palette().color(QPalette::Base));
    list->setPalette(pal);
    const int itemHeight = list->ItemHeight();
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSizeHint(QSize(0, itemHeight));
    const int n = list->count();
    // The list is as long as its entries up to the limit: with DropDownRows at 8, 20 entries show
    // 8 rows and 5 entries show 5. A limit of 0 or less shows them all.
    const int rows = DropDownRows > 0 && n >= DropDownRows ? DropDownRows : n;
    const int frame = 2 * list->frameWidth();
    // Never narrower than the cell, and wider when an entry needs it, as the list has no
    // horizontal scroll bar.
    int w = width();
    for (int i = 0; i < n; ++i)
        w = std::max(w, list->fontMetrics().horizontalAdvance(list->item(i)->text()) + 8 + frame);
    list->resize(w, itemHeight * rows + 4);
    // The highlight starts on the entry the cell shows, the blank one when
    // it shows nothing, so that counting arrow presses always starts from
    // what the student sees.
    list->HighlightQuietly(-1);
    const QString shown = text().trimmed();
    for (int i = 0; i < n; ++i)
        if (list->item(i)->text().trimmed() == shown) {
            list->HighlightQuietly(i);
            break;
        }
    QPoint below = mapToGlobal(QPoint(0, height()));
    QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    // QRect::bottom is the last pixel inside, hence the + 1. On a screen whose last row is 1079, a
    // list 100 high that would start at 1000 ends at 1100, past 1080, and is put above the cell
    // instead.
    if (below.y() + list->height() > screen.bottom() + 1)
        below = mapToGlobal(QPoint(0, -list->height()));
    list->move(below);
    list->show();
    FListVisible = true;
    update();
}

void TKVInplaceEditList::OpenList()
{
    if (FListVisible)
        return;
    DropDown();
    // DropDown sets the highlight silently, so the opened list is announced here, and only when it
    // really opened for a cell with the focus while a screen reader is listening.
    if (!FListVisible || !hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleEvent event(FPickList, QAccessible::Focus);
    event.setChild(FPickList->currentRow());
    QAccessible::updateAccessibility(&event);
}

void TKVInplaceEditList::CloseUp(bool Accept)
{
    if (!FListVisible)
        return;
    // The closing meant for the user's own actions: it also announces the cell again, as the focus
    // returns to it. Moving or hiding the editor uses CloseList alone, which says nothing about
    // the cell.
    CloseList(Accept);
    SayFocusAnew(this);
}

void TKVInplaceEditList::CloseList(bool Accept)
{
    if (!FListVisible)
        return;
    FPressed = false;
    QString value;
    bool hasValue = false;
    if (FPickList && FPickList->currentItem()) {
        // Copied before the list is hidden and the owner's handler runs, which may change the
        // entries.
        value = FPickList->currentItem()->text();
        hasValue = true;
    }
    if (FPickList)
        FPickList->hide();
    // Cleared before TakeValue, so a handler that leads back here finds the list closed and
    // returns at once.
    FListVisible = false;
    update();
    // The owner reads the taken item's index from the list.
    if (Accept && hasValue && value != text())
        TakeValue(value);
    if (FPickList)
        ForgetReaderCurrent(FPickList);
}

void TKVInplaceEditList::TakeValue(const QString &Value)
{
    setText(Value);
    setModified(true);
    selectAll();
    // setText sends no textEdited, so the choice is written to the owner here.
    if (Grid()->InplaceCol() >= 0 && Grid()->InplaceRow() >= 0)
        Grid()->SetEditText(Grid()->InplaceCol(), Grid()->InplaceRow(), Value);
}

// Returns true when the key is used up. Enter and Alt+Up or Alt+Down take the highlighted entry as
// they close the list, while Esc closes it without taking anything.
bool TKVInplaceEditList::DoDropDownKeys(int Key, Qt::KeyboardModifiers Shift)
{
    const bool alt = Shift.testFlag(Qt::AltModifier);
    if ((IsEnter(Key) || Key == Qt::Key_Escape) && FListVisible && !alt) {
        CloseUp(IsEnter(Key));
        return true;
    }
    if ((Key == Qt::Key_Up || Key == Qt::Key_Down) && alt) {
        if (FListVisible)
            CloseUp(true);
        else
            OpenList();
        return true;
    }
    if (IsEnter(Key) && Shift.testFlag(Qt::ControlModifier) && FEditStyle == esEllipsis) {
        DoEditButtonClick();
        return true; // consumed whole, so the Enter is not typed as well
    }
    return false;
}

void TKVInplaceEditList::DoEditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick();
}

void TKVInplaceEditList::keyPressEvent(QKeyEvent *Event)
{
    if (FEditStyle != esSimple) {
        // These keys are tried before the grid gets any: with the list open Esc only closes it,
        // and a second Esc goes on to the grid.
        if (DoDropDownKeys(Event->key(), Event->modifiers())) {
            Event->accept();
            return;
        }
        if (FListVisible && FPickList) {
            // The open list takes the key even where it has nowhere to go
            // (Down at its last entry): passed on, the key would move the
            // grid to another cell under the list.
            QApplication::sendEvent(FPickList, Event);
            Event->accept();
            return;
        }
    }
    TKVInplaceEdit::keyPressEvent(Event);
}

void TKVInplaceEditList::paintEvent(QPaintEvent *Event)
{
    TKVInplaceEdit::paintEvent(Event);
    if (FEditStyle == esSimple)
        return;
    QPainter p(this);
    const QRect b = ButtonRect();
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = b;
    opt.state |= FPressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, &p, this);
    if (FEditStyle == esEllipsis) {
        // The dots grow with the button: at a width of 17 each is 17 / 8 = 2 pixels wide and they
        // start 4 apart, the middle one at the button's centre.
        const int side = std::max(1, FButtonWidth / 8);
        const int y = b.center().y() - side / 2;
        const int gap = side * 2;
        const int x0 = b.center().x() - side / 2 - gap;
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRect(x0 + i * gap + (FPressed ? 1 : 0), y + (FPressed ? 1 : 0), side, side),
                       palette().color(QPalette::ButtonText));
    } else {
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = b.adjusted(3, 3, -3, -3).translated(FPressed ? 1 : 0, FPressed ? 1 : 0);
        // Painting never asks the owner for entries. Until they are loaded, the arrow is greyed
        // only when there is no handler to supply them.
        const bool empty = FPickListLoaded ? FPickList->count() == 0 : !OnGetPickListItems;
        if (empty)
            arrow.state &= ~QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    }
}

void TKVInplaceEditList::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && OverButton(Event->position().toPoint())) {
        if (FListVisible)
            CloseUp(false);
        else if (FEditStyle == esPickList)
            OpenList();
        // Set after the list was opened or closed, because closing it clears this flag.
        FPressed = true;
        update();
        Event->accept();
        return;
    }
    TKVInplaceEdit::mousePressEvent(Event);
}

// The press that dropped the list keeps the mouse: dragging over the list
// marks the item under the pointer, and releasing there takes it.
QListWidgetItem *TKVInplaceEditList::TrackedItem(const QPointF &Global) const
{
    if (!FListVisible || !FPickList)
        return nullptr;
    // itemAt expects positions inside the viewport, which excludes the list's frame.
    QWidget *items = FPickList->viewport();
    return FPickList->itemAt(items->mapFromGlobal(Global.toPoint()));
}

void TKVInplaceEditList::mouseMoveEvent(QMouseEvent *Event)
{
    if (FListVisible && (Event->buttons() & Qt::LeftButton)) {
        if (QListWidgetItem *under = TrackedItem(Event->globalPosition()))
            FPickList->setCurrentItem(under);
    }
    if (FPressed && !FListVisible) {
        bool over = OverButton(Event->position().toPoint());
        // Leaving the button with the mouse held lifts it for good: coming back doesn't press it
        // again, and the release then triggers nothing.
        if (over != FPressed) {
            FPressed = over;
            update();
        }
    }
    if (OverButton(Event->position().toPoint()))
        setCursor(Qt::ArrowCursor);
    else
        setCursor(Qt::IBeamCursor);
    TKVInplaceEdit::mouseMoveEvent(Event);
}

void TKVInplaceEditList::mouseReleaseEvent(QMouseEvent *Event)
{
    // Kept before it is cleared, because the ellipsis button acts only when both press and release
    // were on it.
    const bool wasPressed = FPressed;
    FPressed = false;
    update();
    if (Event->button() == Qt::LeftButton && FListVisible) {
        const QPoint inList = FPickList->mapFromGlobal(Event->globalPosition().toPoint());
        // A release outside the list leaves it open, so a simple click on the button opens the
        // list and lets the user choose with a second click.
        if (FPickList->rect().contains(inList)) {
            if (QListWidgetItem *under = TrackedItem(Event->globalPosition()))
                FPickList->setCurrentItem(under);
            CloseUp(true);
            return;
        }
    }
    if (Event->button() == Qt::LeftButton && wasPressed && FEditStyle == esEllipsis &&
        OverButton(Event->position().toPoint())) {
        DoEditButtonClick();
        return;
    }
    TKVInplaceEdit::mouseReleaseEvent(Event);
}

void TKVInplaceEditList::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // The presses themselves already worked the button, so a double click there does nothing more.
    if (OverButton(Event->position().toPoint()))
        return;
    if (Grid()->OnDblClick) {
        Grid()->OnDblClick();
        return;
    }
    if (FEditStyle == esPickList) {
        LoadPickList();
        TPopupListbox *list = PickList();
        if (list->count() == 0)
            return;
        int at = -1;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text()) {
                at = i;
                break;
            }
        // Steps to the next entry without opening the list and wraps at the end: with 3 entries,
        // position 2 leads to (2 + 1) % 3 = 0. A text that isn't in the list has position -1 and
        // leads to the first entry.
        const int next = (at + 1) % list->count();
        list->setCurrentRow(next);
        TakeValue(list->item(next)->text());
        ForgetReaderCurrent(list);
        return;
    }
    if (FEditStyle == esEllipsis) {
        DoEditButtonClick();
        return;
    }
    TKVInplaceEdit::mouseDoubleClickEvent(Event);
}

void TKVInplaceEditList::focusOutEvent(QFocusEvent *Event)
{
    // Losing the focus drops the highlighted entry; only an explicit choice changes the cell.
    CloseUp(false);
    TKVInplaceEdit::focusOutEvent(Event);
}

void TKVInplaceEditList::hideEvent(QHideEvent *Event)
{
    // The silent closing is used because a hidden editor has no cell to announce.
    CloseList(false);
    TKVInplaceEdit::hideEvent(Event);
}
