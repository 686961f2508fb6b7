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
#include <QImage>

#include <memory>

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

    // Items First to Last of the document painted selected.
    void SetSelection(int First, int Last);
    void Deselect() { SetSelection(-1, -1); }

    // Jump numbers are FirstJumpNo plus the link's place among the links.
    int FirstJumpNo = 0;
    // The link of a jump number, with its container and index there.
    TRVItem *GetJumpItem(int JumpNo, TRVItemContainer **Container = nullptr, int *ItemNo = nullptr) const;

    // The document's text for a reader: text items as they are, a hosted
    // label by its text, any other hosted control by its accessible name, a
    // line feed between paragraphs and at line breaks.
    QString PlainText() const;

    // The whole document at the view's width, hosted controls included.
    QImage RenderToImage() const;
    // Paints the part Clip (document coordinates) with the document's
    // (0, 0) at Offset.
    void PaintDocument(QPainter &Painter, QPoint Offset, const QRect &Clip, bool PaintControls) const;

signals:
    void Jump(int JumpNo);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;

private:
    class TViewDocument;
    const TRVStyle &ActiveStyle() const;
    QPoint ContentOrigin() const;
    int ViewportWidth() const;
    void PlaceControls();
    void UpdateScrollRange();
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
};
