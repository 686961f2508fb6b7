#pragma once
// The control that shows an accounting table in a step: a span grid that
// draws every cell itself (fills, rules, indents, dot leaders, the currency
// sign, the wrong-answer corner), lets the student type amounts into number
// cells and pick entries of drop-down cells, moves between input cells only,
// shows hover hints, and offers a context menu with the clipboard commands
// and an export of the table as CSV. The same control shows the table's
// correct answers ("output") and the student's answers ("response")
// read-only.
//
// Ownership: the grid does not own its table (the problem does); the page
// frees the grid before the problem frees the table. The grid owns its
// context menu and its in-place editor (Qt children).
//
// Drawing goes through the paint seam (TKVEqCanvas, TKVEqMeasurer) so that a
// test can record exactly what a cell paints. Author-given sizes (borders,
// indents, spans, widths) are clipped to the cell and capped at MaxGridExtent
// here, since the model keeps them as read.

#include "answers/controls/KVGrid.h"
#include "answers/QVKAccountingTable.h"
#include "platform/paint/Paint.h"

#include <QColor>
#include <QString>

class QAction;
class QMenu;
class TQVKAccountingGrid;

// The editor over the current cell: right-aligned for amounts, a read-only
// drop-down for account lists, framed by one pixel in FrameColor. A typed
// "-" shows as the en dash.
class TQVKAccountingInPlaceEdit : public TKVInplaceEditList
{
public:
    explicit TQVKAccountingInPlaceEdit(TQVKAccountingGrid *AGrid);

    QColor FrameColor = QColor(0, 0, 0);
    // 0 left, 1 right, 2 centred.
    std::uint8_t TextAlign() const { return FTextAlign; }
    void SetTextAlign(std::uint8_t Value);
    // Drops the list of a pick-list editor when it is not showing.
    void DropDownIfList();

protected:
    bool DoDropDownKeys(int Key, Qt::KeyboardModifiers Shift) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;

private:
    TQVKAccountingGrid *FOwner;
    std::uint8_t FTextAlign = 0;
};

class TQVKAccountingGrid : public TKVDrawGrid, public IQVKAccountingGrid
{
public:
    explicit TQVKAccountingGrid(QWidget *Parent = nullptr);
    ~TQVKAccountingGrid() override;

    // The largest width or height, in pixels, of a column, a row or the
    // whole grid: an author's "widthm" or border of millions would otherwise
    // ask for a window no screen or backing store can hold.
    static constexpr int MaxGridExtent = 10000;
    // The mark of a wrong input cell once the answer is locked.
    static const QColor WrongMarkColor;

    TQVKAccountingTable *Table = nullptr; // not owned
    bool Updating = false;
    const int TextLeftPad = 3;
    const int TextRightPad = 2;
    const int IndentStep = 10;
    const int MinRowHeight = 10;
    const int TextTopPad = 2;
    const int TextBottomPad = 2;
    const int CellMargin = 2;
    QColor InputBoxColor = QColor(255, 255, 255);
    QColor CellColor = QColor(255, 255, 255);
    int HintCol = -1;
    int HintRow = -1;
    QMenu *ContextMenu; // owned (a Qt child)
    bool OutputMode = false;
    bool ResponseMode = false;
    // The font cells are measured and drawn in (a cell's FontStyle adds bold
    // and italic), and what measures it; the measurer is not owned.
    TKVEqFont GridFont;
    TKVEqMeasurer *Measurer;
    // The hover hint is kept up to date only while this is on.
    bool ShowHint = true;

    void SetTable(TQVKAccountingTable *T);
    // Counts, column widths and row heights, colours and frame from Table.
    void Rebuild();
    // The table cell under a grid cell, or null.
    TQVKAccountingCell *GetCellAt(int ACol, int ARow) const;
    TQVKAcctDisplayMode DisplayMode() const;
    // What the cell shows in the grid's mode, the currency sign prefixed;
    // "!!ERROR" when it cannot be worked out.
    void GetCellDisplayText(int ACol, int ARow, QString &S);
    int MeasureCellHeight(int ACol, int ARow);
    // Writes every row as a CSV line (UTF-8 with a byte-order mark, fields
    // quoted only when they hold a comma, lines ended by CR LF) and reports
    // the file as saved. A file error raises Exception; nothing is reported.
    void SaveCSV(const QString &FileName);
    // The save dialog, then SaveCSV. Raises what SaveCSV raises.
    void SaveTable();
    // Makes the first input cell in row order the current cell.
    void SelectFirstInputCell();
    // False until a cell has been chosen: the grid starts without one.
    bool HasCurrentCell() const { return FHasCurrent; }
    TQVKAccountingInPlaceEdit *Editor() const;
    // Paints the cell (ACol, ARow) in Rect on Canvas: the whole look of a
    // cell, for the window and for tests.
    void PaintCell(TKVEqCanvas &Canvas, int ACol, int ARow, const QRect &Rect);
    // The enabled states of the context menu's commands, as when it opens.
    void UpdateMenuStates();
    QAction *MenuAction(const QString &Text) const;

    // IQVKAccountingGrid
    bool IsEditingWithText() const override;
    void HideCellEditor() override;
    void ShowCellEditor(int Col, int Row) override;
    void RefreshCells() override;
    void LockAnswers() override;
    bool CurrentCellMiddle(int &Y) const override;
    QObject *ReadyCellForKeys() override;

    // Puts Text into the editor of the current cell, opened when closed,
    // with the caret at its end, as if the student had typed it: the cell's
    // answer follows. Only an amount cell takes it (a list cell picks, it is
    // not typed into); false, and nothing changed, for any other cell, no
    // current cell, or a grid that is not for answering.
    bool PutIntoCurrentCell(const QString &Text);

    // The grid's side of the editor.
    bool CurrentIsInput() const;
    void NotifyAnswerChanged();

protected:
    bool CanEditShow() const override;
    bool CanEditModify() const override;
    TKVInplaceEdit *CreateEditor() override;
    void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    int GetColSpan(int ACol, int ARow) const override;
    void GetCellBorders(int ACol, int ARow, TCellBorders &R) const override;
    void EditorCellClick() override;
    bool FindNextEditableCell(bool Backward, int &ACol, int &ARow) override;
    TEditStyle GetEditStyle(int ACol, int ARow) override;
    QString GetEditText(int ACol, int ARow) override;
    // The column's heading and the row's date ("Debit, Mar 1"), else
    // "row N" counted from 1.
    QString EditorName(int ACol, int ARow) const override;
    void EditorMovedWithFocus() override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void KeyPress(QChar &Key) override;
    bool CanAutoSize(int &NewWidth, int &NewHeight) override;

    void mouseMoveEvent(QMouseEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    friend class TQVKAccountingInPlaceEdit;
    TKVEqFont CellFont(const TQVKAccountingCell *Cell) const;
    int TextWidth(const TKVEqFont &Font, const QString &Text) const;
    void PaintCellUnguarded(TKVEqCanvas &Canvas, TQVKAccountingCell *Cell, const QRect &Rect);
    void BuildMenu();
    bool FHasCurrent = false;
};

// The table's row of the controls kinds table: a grid for the table placed
// by its name and for "output" and "response", a label for anything else.
QObject *CreateAccountingControl(TQVKAccountingTable &Table, QObject *View, const QString &Params,
                                 const QString &PropertyName);
void UpdateAccountingControl(TQVKAccountingTable &Table, QObject *View, QObject *Control, int &Baseline);
// The placed control of Info, or the grid's editor when that has the focus.
QObject *AccountingFocusControl(TQVKControlInfo *Info);
// The height within Control that the page scrolls into view: the middle of
// the grid's current cell or of the editor; false when there is none.
bool AccountingFocusOffset(QObject *Control, int &Y);
