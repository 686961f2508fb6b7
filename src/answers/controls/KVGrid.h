#pragma once
// The grid control the accounting grid is built on: cells in columns and
// rows with fixed heading columns and rows, a current cell moved by keys and
// clicks, owner-drawn cells, and an in-place editor that follows the current
// cell. On top of a plain draw grid it has cells that span several columns,
// per-cell insets of the editor, hooks into the editing flow
// (EditorCellClick, FindNextEditableCell) and a coloured frame of settable
// width round the client area.
//
// Written on a bare QWidget rather than Qt's item views: the owner paints
// every cell itself (DrawCell, once per visible cell or span, row by row)
// and decides every move (SelectCell, asked first and able to refuse), which
// item views only allow by fighting their delegates and selection models.
//
// Left out because nothing in the player uses them: sizing and moving of
// columns and rows with the mouse (the goRowSizing, goColSizing, goRowMoving
// and goColMoving options are accepted and do nothing), range selection
// (goRangeSelect: the selection is always the current cell), scroll bars
// (the grid scrolls itself to keep the current cell in view) and edit masks.
//
// Coordinates: "client" coordinates have their origin at the inner corner
// of the frame, so a grid with BorderWidth 4 has its client point (0, 0) at
// widget point (4, 4). CellRect, MouseCoord and the editor's placement use
// client coordinates; ClientToWidget converts.
//
// Keyboard beyond the plain draw grid: Ctrl+Tab and Ctrl+Shift+Tab always
// leave the grid for the next and previous control of the window, so that
// a grid whose Tab wraps round its cells never traps a keyboard user.

#include <QFlags>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

// A cell: X is the column, Y the row.
struct TGridCoord
{
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord &) const = default;
};

// A block of cells, both corners included.
struct TGridRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect &) const = default;
};

// How far the editor stands inside its cell on each side, in pixels.
struct TCellBorders
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

enum TEditStyle { esSimple = 0, esEllipsis = 1, esPickList = 2 };

class TKVInplaceEdit;

class TKVCustomGrid : public QWidget
{
public:
    explicit TKVCustomGrid(QWidget *Parent = nullptr);
    ~TKVCustomGrid() override;

    // Layout. Widths and heights are in pixels; a column or row without its
    // own size has the default.
    int ColCount() const { return FColCount; }
    void SetColCount(int Value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int Value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int Value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int Value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int Value);
    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int Value);
    int RowHeights(int ARow) const;
    void SetRowHeights(int ARow, int Value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);
    bool TabStops(int ACol) const;
    void SetTabStops(int ACol, bool Value);

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Value);

    QColor Color = QColor(255, 255, 255);
    QColor FixedColor = QColor(240, 240, 240);
    QColor GridLineColor = QColor(192, 192, 192);
    QColor FixedLineColor = QColor(128, 128, 128);
    QColor HighlightColor = QColor(0, 120, 215);
    // With DefaultDrawing off the grid leaves every cell's pixels to DrawCell.
    bool DefaultDrawing = true;
    // With AutoSize on, every change of the layout asks CanAutoSize for the
    // grid's new size.
    bool AutoSize = false;

    // The current cell, and the block of cells selected (always the current
    // cell, range selection being left out). Writing the selection sets the
    // anchor to its top left and the current cell to its bottom right
    // without asking SelectCell, as a program's move.
    int Col() const { return FCurrent.X; }
    void SetCol(int Value) { FocusCell(Value, FCurrent.Y); }
    int Row() const { return FCurrent.Y; }
    void SetRow(int Value) { FocusCell(FCurrent.X, Value); }
    TGridRect Selection() const;
    void SetSelection(const TGridRect &Value);
    int TopRow() const { return FTopLeft.Y; }
    int LeftCol() const { return FTopLeft.X; }
    // Rows and columns wholly visible below and right of the fixed ones.
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // The editor: EditorMode on shows it on the current cell when the grid
    // allows it, off hides it. InplaceCol and InplaceRow are the cell it
    // was last placed on, -1 before that.
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool Value);
    TKVInplaceEdit *InplaceEditor() const { return FInplaceEdit; }
    int InplaceCol() const { return FInplaceCol; }
    int InplaceRow() const { return FInplaceRow; }
    virtual void ShowEditor();
    // Editor mode off and the editor hidden, the focus given back to the grid
    // when the editor had it. With Force the editor is hidden even when it
    // is not visible yet (so a pending show cannot bring it back).
    void HideEditor(bool Force);

    // Geometry in client coordinates. CellRect covers the cell's whole span
    // (only columns that exist); a cell out of view gives an empty rectangle.
    QRect CellRect(int ACol, int ARow) const;
    void GetCellRect(int ACol, int ARow, QRect &R) const { R = CellRect(ACol, ARow); }
    // The cell under a client point, mapped to the first column of the span
    // covering it; both -1 when the point lies outside every cell.
    TGridCoord MouseCoord(int X, int Y) const;
    void MouseToCell(int X, int Y, int &ACol, int &ARow) const;
    // The first column of the span that covers ACol on ARow (ACol itself
    // when no span covers it, or when it lies past the last column).
    int SpanStart(int ACol, int ARow) const;
    // GetColSpan, at least 1.
    int ColSpan(int ACol, int ARow) const;
    void InvalidateCell(int ACol, int ARow);
    QPoint ClientToWidget(const QPoint &P) const { return P + QPoint(FBorderWidth, FBorderWidth); }
    int ClientWidth() const { return qMax(0, width() - 2 * FBorderWidth); }
    int ClientHeight() const { return qMax(0, height() - 2 * FBorderWidth); }
    // The name of a cell for a screen reader: the column as letters and the
    // row counted from 1 ("B3" is column 1 of row 2).
    static QString CellName(int ACol, int ARow);

    // Paints the grid on Painter with the client origin at (0, 0), as the
    // window would be painted: for printing and pictures.
    void PaintGrid(QPainter &Painter, const QRect &Dirty);
    // The painter DrawCell draws on; valid only while a cell is drawn.
    QPainter *Canvas() const { return FCanvas; }

    virtual void DeleteColumn(int ACol);
    virtual void DeleteRow(int ARow);

    // Events. Each is optional; the grid works without them.
    std::function<void(int ACol, int ARow, const QRect &ARect, TGridDrawState AState)> OnDrawCell;
    std::function<void(int ACol, int ARow, bool &CanSelect)> OnSelectCell;
    std::function<void(int ACol, int ARow, QString &Value)> OnGetEditText;
    std::function<void(int ACol, int ARow, const QString &Value)> OnSetEditText;
    std::function<void(int &Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    std::function<void(QChar &Key)> OnKeyPress;
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(Qt::KeyboardModifiers Shift, const QPoint &MousePos, bool &Handled)> OnMouseWheelDown;
    std::function<void(Qt::KeyboardModifiers Shift, const QPoint &MousePos, bool &Handled)> OnMouseWheelUp;
    std::function<void()> OnTopLeftChanged;

protected:
    // The hooks of the editing flow, in the order a derived grid meets them.
    virtual TKVInplaceEdit *CreateEditor();
    virtual bool CanEditShow() const;
    virtual bool CanEditModify() const { return true; }
    virtual void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState) = 0;
    virtual bool SelectCell(int ACol, int ARow);
    virtual int GetColSpan(int ACol, int ARow) const;
    virtual void GetCellBorders(int ACol, int ARow, TCellBorders &R) const;
    virtual void EditorCellClick() {}
    // The cell Tab goes to next (Backward: Shift+Tab); false lets the grid
    // walk its tab-stop columns itself.
    virtual bool FindNextEditableCell(bool Backward, int &ACol, int &ARow);
    virtual QString GetEditText(int ACol, int ARow);
    // What a screen reader calls the editor on a cell: CellName unless the
    // grid knows its cells' headings.
    virtual QString EditorName(int ACol, int ARow) const { return CellName(ACol, ARow); }
    // The editor went to another cell keeping the keys: no focus event
    // tells its owner, as a hidden editor's new focus would have.
    virtual void EditorMovedWithFocus() {}
    virtual void SetEditText(int ACol, int ARow, const QString &Value);
    virtual TEditStyle GetEditStyle(int ACol, int ARow) { (void)ACol, (void)ARow; return esSimple; }
    virtual bool CanAutoSize(int &NewWidth, int &NewHeight) { (void)NewWidth, (void)NewHeight; return false; }
    // The grid's key handling; Key set to 0 means the key was used. The
    // editor and its pick list hand the keys they do not use to it.
    virtual void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    // Every typed character passes here first (Enter and Esc as '\r' and
    // '\x1b'); a character set to 0 is dropped.
    virtual void KeyPress(QChar &Key);

    // Moves the current cell to (ACol, ARow) when SelectCell agrees; true
    // when it moved. The editor follows.
    bool FocusCell(int ACol, int ARow);
    void SetFrame(int Width, const QColor &Color);
    int FrameWidth() const { return FBorderWidth; }
    QColor FrameColor() const { return FBorderColor; }
    void AdjustSize();
    // Between these, changes of counts and sizes do not lay the grid out
    // each; the last EndLayoutBatch lays it out once (a rebuild of many
    // rows would otherwise lay out the whole grid once per row).
    void BeginLayoutBatch() { ++FLayoutBatch; }
    void EndLayoutBatch();

    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    friend class TKVInplaceEdit;
    friend class TKVInplaceEditList;
    friend class TPopupListbox;

    // Left edge of a visible column or top of a visible row in client
    // coordinates; -1 when scrolled out of view.
    int ColLeft(int ACol) const;
    int RowTop(int ARow) const;
    int ColumnAt(int X) const;
    int RowAt(int Y) const;
    void ClampCurrent();
    void ScrollInView();
    void UpdateEdit();
    void PlaceEditor();
    void HideEditWindow();
    void MoveFocusOut(bool Next);
    bool HasFocusInside() const;
    void Layout();
    // The column Tab walks to from ACol on ARow when no owner names one.
    TGridCoord NextTabStop(bool Backward) const;

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    std::vector<bool> FTabStops;
    TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    bool FEditorMode = false;
    TKVInplaceEdit *FInplaceEdit = nullptr; // a child of the grid
    int FInplaceCol = -1;
    int FInplaceRow = -1;
    int FBorderWidth = 0;
    QColor FBorderColor = QColor(0, 0, 0);
    QPainter *FCanvas = nullptr;
    bool FTakingFocusBack = false;
    int FLayoutBatch = 0;
};

// The grid with the draw-grid events and the coloured frame round the client
// area: BorderWidth pixels of BorderColor, the client area shrinking by
// BorderWidth on every side.
class TKVCustomDrawGrid : public TKVCustomGrid
{
public:
    explicit TKVCustomDrawGrid(QWidget *Parent = nullptr) : TKVCustomGrid(Parent) {}

    int BorderWidth() const { return FrameWidth(); }
    void SetBorderWidth(int Value) { SetFrame(Value, FrameColor()); }
    QColor BorderColor() const { return FrameColor(); }
    void SetBorderColor(const QColor &Value) { SetFrame(FrameWidth(), Value); }

protected:
    // Fires OnDrawCell.
    void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;
};

class TKVDrawGrid : public TKVCustomDrawGrid
{
public:
    explicit TKVDrawGrid(QWidget *Parent = nullptr) : TKVCustomDrawGrid(Parent) {}
};

// The in-place editor: a line edit over the current cell that hands the keys
// it does not use to its grid. Its accessible name is its cell's name.
class TKVInplaceEdit : public QLineEdit
{
public:
    explicit TKVInplaceEdit(TKVCustomGrid *AGrid);

    TKVCustomGrid *Grid() const { return FGrid; }
    // Re-lays the text area after the editor moved or changed size.
    virtual void BoundsChanged();
    // Takes the text of the grid's current cell.
    virtual void UpdateContents();

protected:
    bool event(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    // Hands a key to the grid's key handling.
    void SendToGrid(int Key, Qt::KeyboardModifiers Shift);
    // The editor's own handling of a key the grid did not take.
    void EditKey(QKeyEvent *Event);

private:
    TKVCustomGrid *FGrid;
    bool ShouldGoToGrid(int Key, Qt::KeyboardModifiers Shift) const;
};

class TKVInplaceEditList;

// The drop-down list of a pick-list editor: a top-level list shown without
// taking the activation, so the focus stays in the editor, which hands it
// the keys. Typing the first letters of an item selects it.
class TPopupListbox : public QListWidget
{
public:
    explicit TPopupListbox(TKVInplaceEditList *Editor);

    // The least height of an item; a taller font makes the items taller so
    // that no text is cut.
    static constexpr int MinItemHeight = 11;
    // A key typed later than this after the previous one starts a new search.
    static constexpr qint64 SearchRestartMs = 2000;
    static constexpr int MaxSearchLength = 32;
    int ItemHeight() const;
    QString SearchText() const { return FSearchText; }
    // The time in milliseconds incremental search measures by; tests
    // replace it with a clock they move themselves.
    std::function<qint64()> NowMs;
    // Highlights a row without telling a screen reader the focus moved: the
    // highlight the list opens on is set while the keys stay in the cell.
    void HighlightQuietly(int Row);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override;

private:
    TKVInplaceEditList *FEditor;
    QString FSearchText;
    qint64 FSearchTime = 0;
    bool FQuiet = false;
};

// The editor with a button: a plain one, one with an ellipsis button the
// owner answers (OnEditButtonClick), or one with a pick list whose items the
// owner gives (OnGetPickListItems).
class TKVInplaceEditList : public TKVInplaceEdit
{
public:
    explicit TKVInplaceEditList(TKVCustomGrid *AGrid);
    ~TKVInplaceEditList() override;

    int ButtonWidth() const { return FButtonWidth; }
    TEditStyle EditStyle() const { return FEditStyle; }
    // Rows the dropped list shows; 0 shows every item.
    int DropDownRows = 0;
    bool ListVisible() const { return FListVisible; }
    // The list, made when first needed.
    TPopupListbox *PickList();
    bool PickListLoaded() const { return FPickListLoaded; }

    void DropDown();
    // DropDown for the student's own key or click: a listening reader
    // follows the keys into the list and hears the entry highlighted there.
    // The list that drops as a move reaches the cell stays quiet, so that
    // the reader hears the cell it reached.
    void OpenList();
    // Hides the list; with Accept the selected item becomes the cell's text.
    // The keys are back in the cell, which a reader hears again with the
    // entry it now shows.
    void CloseUp(bool Accept);
    void UpdateContents() override;
    void BoundsChanged() override;

    std::function<void(int ACol, int ARow, QStringList &Items)> OnGetPickListItems;
    std::function<void()> OnEditButtonClick;

protected:
    // The keys of the drop-down flow; true when the key was used.
    virtual bool DoDropDownKeys(int Key, Qt::KeyboardModifiers Shift);
    virtual void DoEditButtonClick();

    void keyPressEvent(QKeyEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    friend class TPopupListbox;
    QRect ButtonRect() const;
    QListWidgetItem *TrackedItem(const QPointF &Global) const;
    bool OverButton(const QPoint &P) const;
    void LoadPickList();
    void TakeValue(const QString &Value);
    // CloseUp without a word to a reader: the editor is leaving the cell.
    void CloseList(bool Accept);

    int FButtonWidth;
    TEditStyle FEditStyle = esSimple;
    TPopupListbox *FPickList = nullptr; // a top-level window owned by the editor
    bool FListVisible = false;
    bool FPressed = false;
    bool FPickListLoaded = false;
};
