#pragma once
// The widget that shows a rich-text document: it owns the document (items,
// view settings; the style sheet is the caller's, often shared by several
// views), lays it out to its width with the margins of the document's view
// settings, paints it through TRVRenderer, hosts the widgets of control
// items as its children on their line's baseline, scrolls vertically and
// reports clicks on links as jump numbers.
//
// Item indices are the document's: appending keeps every earlier item's
// index, and removing items from an index to the end leaves those before it
// alone, so callers may keep the index at which content they added starts.
// Format lays out only paragraphs that changed (see TRVLayout).

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVLayout.h"
#include "platform/richtext/RVRenderer.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QImage>

#include <memory>
#include <vector>

class TRVView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TRVView(QWidget *Parent = nullptr);
    ~TRVView() override;

    // The document shown. Its Format() (which loading calls) formats the view.
    TRVDocument &Document() { return *FDocument; }
    const TRVDocument &Document() const { return *FDocument; }
    // The style sheet the items refer to; not owned. A view without one uses
    // a default sheet of its own.
    void SetStyle(TRVStyle *Style);
    TRVStyle *Style() const;

    // Lays out what changed since the last layout, places the hosted
    // controls, sets the scroll range and repaints. Call after every change
    // of the items (loading calls it).
    void Format();
    // Format after items were added at the end (or changed from FirstChanged
    // on) with the items before FirstChanged left as they were: only the
    // paragraphs from FirstChanged's on are looked at (TRVLayout::FormatFrom).
    void FormatFrom(int FirstChanged);
    // Lays out everything again: for changes inside items that a layout
    // cannot see (a picture's pixels painted over in place).
    void Reformat();
    // Paragraphs laid out anew by the last Format.
    int LastFormatted() const { return FLastFormatted; }
    const TRVLayout &Layout() const { return FLayout; }

    int ItemCount() const { return FDocument->Items.Count(); }
    void Clear();
    // Removes Count items from From on (to the end when Count is negative)
    // and formats.
    void DeleteItems(int From, int Count = -1);

    // The height of the whole document with its top and bottom margins.
    int DocumentHeight() const;
    // The width text is laid out to.
    int TextWidth() const;
    // An item's box in document coordinates (margins included, not
    // scrolled); empty when the item is not laid out.
    QRect GetItemRect(int ItemNo) const;

    // Vertical scrolling, in pixels from the top; steps of VSmallStep.
    int VScrollPos() const;
    void SetVScrollPos(int Pos);
    void ScrollToItem(int ItemNo);
    void SetVSmallStep(int Step);
    // The view may scroll down to Pos even past the document's end, so that
    // a last part shorter than the view can stand at its top with blank
    // space below; 0, the default and what Clear restores, keeps the range
    // to the document.
    void SetVScrollReach(int Pos);

    // Sideways scrolling: a view that allows it takes a horizontal range,
    // and its bar as needed, only when a box (a hosted control, picture,
    // symbol or table) reaches past its right edge; text still wraps at the
    // view's width. Off by default. Shift with the wheel scrolls sideways.
    void SetWideScroll(bool Value);
    bool WideScroll() const { return FWideScroll; }
    // A view that is only printed from keeps its controls placed but hidden:
    // Qt prepares a visible widget for rendering by walking every widget of
    // its window, a hidden one by walking only the widgets shown, so with
    // thousands of controls each printed control would walk all the others.
    void SetControlsHidden(bool Value);
    bool ControlsHidden() const { return FControlsHidden; }
    // The width the content needs: the text width's margins round the
    // widest box, at least the viewport's.
    int ScrollWidth() const;
    int HScrollPos() const;
    void SetHScrollPos(int Pos);
    // Scrolls as little as it takes to bring Rect (viewport coordinates)
    // into the viewport, both ways; a rectangle larger than the viewport
    // shows its top left.
    void EnsureVisible(const QRect &Rect);
    // EnsureVisible for a widget inside the viewport (a hosted control or
    // a widget within one).
    void EnsureWidgetVisible(const QWidget *Widget);

    // Items First to Last of the document painted selected.
    void SetSelection(int First, int Last);
    void Deselect() { SetSelection(-1, -1); }

    // Jump numbers are FirstJumpNo plus the link's place among the links.
    int FirstJumpNo = 0;
    // The link of a jump number, with its container and index there.
    TRVItem *GetJumpItem(int JumpNo, TRVItemContainer **Container = nullptr, int *ItemNo = nullptr) const;

    // The document's text for a reader: text items as they are, a hosted
    // label by its text, any other hosted control by its accessible name
    // (left out where the text before it ends with that name), a line feed
    // between paragraphs and at line breaks.
    QString PlainText() const;

    // The whole document at the view's width, hosted controls included.
    QImage RenderToImage() const;
    // Paints the part Clip (document coordinates) with the document's
    // (0, 0) at Offset.
    void PaintDocument(QPainter &Painter, QPoint Offset, const QRect &Clip, bool PaintControls) const;

    // ---- editing ---------------------------------------------------------------
    // A view is read-only until an editor makes it editable: then it shows a
    // blinking caret, takes the keys and the input method and tells its
    // owner of every change (Changed). Positions are places between the
    // characters of the document's text as LinearText gives it: one
    // character per text character, per paragraph or line break and per
    // item that is not text (a hosted control or a symbol is one position).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // The document as positions see it: "\n" between paragraphs, U+2028 at
    // line breaks, U+FFFC for every item that is not text.
    QString LinearText() const;
    int LinearLength() const;
    int CaretPos() const { return FCaret; }
    // Moves the caret (kept within the text); the selection runs from the
    // anchor to the caret, and without KeepAnchor there is none.
    void SetCaretPos(int Pos, bool KeepAnchor = false);
    int SelectionStart() const { return qMin(FAnchor, FCaret); }
    int SelectionEnd() const { return qMax(FAnchor, FCaret); }
    bool HasSelection() const { return FAnchor != FCaret; }
    void SelectAll();
    QString SelectedText() const;
    // Replaces the selection by Text in the text style at the caret ("\n"
    // starts a paragraph); undoable. Works also while read-only, for callers.
    void InsertText(const QString &Text);
    // Replaces the selection by Item (a hosted control, a symbol) and puts
    // the caret after it; undoable. Works also while read-only, for callers.
    void InsertItem(std::unique_ptr<TRVItem> Item);
    // Removes the selection, or the character before (Backspace) or after
    // the caret; undoable.
    void DeleteSelection();
    void DeleteBackward();
    void DeleteForward();
    void CutToClipboard();
    void CopyToClipboard() const;
    void PasteFromClipboard();
    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    void Undo();
    void Redo();
    void ClearUndo();
    // The caret's box in viewport coordinates (a line's height, 1 pixel
    // wide); empty when the caret's line is not laid out.
    QRect CaretRect() const;
    // The position nearest a point of the viewport.
    int PositionAt(const QPoint &ViewportPos) const;
    // Whether the caret is drawn at this moment (it blinks while focused).
    bool CaretShown() const { return !FReadOnly && FCaretOn && hasFocus(); }
    // The text style typing uses at Pos: that of the text the caret stands
    // in or after, else of the paragraph's first text, else 0.
    int StyleAt(int Pos) const;
    // The caret and the text round it for an input method.
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

signals:
    void Jump(int JumpNo);
    // The items changed by editing (not by the owner's own loading).
    void Changed();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void wheelEvent(QWheelEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    bool viewportEvent(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void inputMethodEvent(QInputMethodEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void timerEvent(QTimerEvent *Event) override;

private:
    // One undoable edit: the positions from Pos held Removed before and
    // hold Inserted after. Whichever side is not in the document keeps its
    // items that are not text, so that undoing the removal of a hosted
    // control brings the same control back.
    struct TEditStep
    {
        int Pos = 0;
        QString Removed;
        std::vector<int> RemovedStyles;
        std::vector<std::unique_ptr<TRVItem>> RemovedItems;
        QString Inserted;
        std::vector<int> InsertedStyles;
        std::vector<std::unique_ptr<TRVItem>> InsertedItems;
        int CaretBefore = 0;
        int AnchorBefore = 0;
        bool Typing = false;
    };
    struct TItemPos
    {
        int Item = -1;
        int Offset = 0;
    };
    TItemPos Locate(int Pos) const;
    int LinearOf(int ItemNo, int Offset) const;
    // Takes the positions From to To out of the document: their text, the
    // text style (or, for a break, paragraph style) of each character, and
    // the items that are not text, in order.
    QString TakeRange(int From, int To, std::vector<int> &Styles, std::vector<std::unique_ptr<TRVItem>> &Items);
    // Puts Text back at At, a style per character, U+FFFC taking the next of
    // Items.
    void PutText(int At, const QString &Text, const std::vector<int> &Styles,
                 std::vector<std::unique_ptr<TRVItem>> &Items);
    void RemoveItemAt(int ItemNo, std::unique_ptr<TRVItem> *Taken);
    int SplitForInsert(int Pos, bool &StartsPara);
    void InsertItemAt(int Index, std::unique_ptr<TRVItem> Item, bool StartsPara);
    void Replace(int From, int To, const QString &Text, bool Typing);
    void ApplyStep(TEditStep &Step, bool Forward);
    void EditDone();
    void RestartBlink();
    void EnsureCaretVisible();
    int MoveByLine(int Pos, int Lines) const;
    // The edge of the character (grapheme cluster) at Pos: the one after it
    // (Direction > 0), before it (< 0), or Pos itself when it stands between
    // two characters, else the start of the one it stands in (0).
    int CharacterEdge(int Pos, int Direction) const;
    int WordLeft(int Pos) const;
    int WordRight(int Pos) const;
    int LineEdge(int Pos, bool End) const;
    void PaintSelection(QPainter &Painter, const QPoint &Origin, const QRect &Clip) const;
    QRect CaretRectInLayout(int Pos) const;

    bool FReadOnly = true;
    int FCaret = 0;
    int FAnchor = 0;
    int FDesiredX = -1;
    bool FCaretOn = true;
    bool FDragging = false;
    QBasicTimer FBlink;
    std::vector<std::unique_ptr<TEditStep>> FUndo;
    std::vector<std::unique_ptr<TEditStep>> FRedo;

    class TViewDocument;
    const TRVStyle &ActiveStyle() const;
    QPoint ContentOrigin() const;
    int ViewportWidth() const;
    void PlaceControls();
    void UpdateScrollRange();
    void DoFormat(int KeepBefore);
    const TRVItem *HotItemAt(const QPoint &ViewportPos) const;

    std::unique_ptr<TRVDocument> FDocument;
    std::unique_ptr<TRVStyle> FOwnStyle;
    TRVLayout FLayout;
    int FLastFormatted = 0;
    int FLaidOutWidth = -1;
    int FFirstSelected = -1, FLastSelected = -1;
    const TRVItem *FPressed = nullptr;
    const TRVItem *FHover = nullptr;
    bool FFormatting = false;
    bool FFormatAgain = false;
    bool FWideScroll = false;
    int FVScrollReach = 0;
    bool FControlsHidden = false;
};
