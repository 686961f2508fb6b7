#include "platform/richtext/RVView.h"

#include "platform/richtext/RVAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>

class TRVView::TViewDocument : public TRVDocument
{
public:
    TViewDocument(TRVView &View, TRVStyle *Style) : TRVDocument(Style), FView(View) {}
    void Format() override
    {
        TRVDocument::Format();
        FView.Format();
    }
    void FormatFrom(int FirstChanged) override
    {
        TRVDocument::Format();
        FView.FormatFrom(FirstChanged);
    }

private:
    TRVView &FView;
};

TRVView::TRVView(QWidget *Parent) : QAbstractScrollArea(Parent)
{
    // Before anything below can ask for the view's accessible interface:
    // Qt keeps the first one made for an object.
    InstallRVAccessibleFactory();
    FOwnStyle = std::make_unique<TRVStyle>();
    FDocument = std::make_unique<TViewDocument>(*this, FOwnStyle.get());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(FDocument->VSmallStep);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // No name of its own: a reader reads its text, and the frame around it
    // names the window.
}

namespace {

// A control's name where it stands, unless the text just before it already
// says it: a field named by its label ("Cost:" before it, named "Cost") is
// said once.
QString NameOnce(const QString &Before, const QString &Name)
{
    QStringView said = QStringView(Before).trimmed();
    while (said.endsWith(QLatin1Char(':')) || said.endsWith(QLatin1Char('=')))
        said.chop(1);
    return !Name.isEmpty() && said.trimmed().endsWith(Name) ? QString() : Name;
}

// What a control of the text says where it stands: its name (once), then
// the choice a blank shows; a panel without a name of its own (round a
// link or an icon) says what the first named thing in it says.
QString ControlText(const QString &Before, QWidget *Widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(Widget);
    for (int i = 0; face && face->text(QAccessible::Name).isEmpty() && i < face->childCount(); ++i)
        if (QAccessibleInterface *child = face->child(i); child && !child->text(QAccessible::Name).isEmpty()) {
            face = child;
            break;
        }
    if (!face)
        return NameOnce(Before, Widget->accessibleName());
    QString said = NameOnce(Before, face->text(QAccessible::Name));
    if (face->role() == QAccessible::ComboBox) {
        const QString choice = face->text(QAccessible::Value).trimmed();
        if (!choice.isEmpty())
            said += (said.isEmpty() ? QString() : QStringLiteral(" ")) + choice;
    }
    return said;
}

} // namespace

QString TRVView::PlainText() const
{
    QString text;
    const TRVItemContainer &items = FDocument->Items;
    for (int i = 0; i < items.Count(); ++i) {
        const TRVItem &item = items.Item(i);
        if (i > 0 && (!item.SameAsPrev || item.BR))
            text += QLatin1Char('\n');
        if (item.IsText()) {
            text += item.ItemText;
        } else if (const auto *control = dynamic_cast<const TQVKRVControlItemInfo *>(&item)) {
            // A label shows a value to be read as it stands (its name is
            // only what it is, "Value"); other controls by what they say.
            if (auto *label = qobject_cast<QLabel *>(control->Control()); label && !label->text().isEmpty())
                text += label->text();
            else if (auto *widget = qobject_cast<QWidget *>(control->Control()))
                text += ControlText(text, widget);
        }
    }
    return text;
}

TRVView::~TRVView()
{
    // The items own their controls; they go with the document, while the
    // viewport they are children of still exists.
    FLayout.Clear();
    FDocument.reset();
}

void TRVView::SetStyle(TRVStyle *Style)
{
    FDocument->Style = Style ? Style : FOwnStyle.get();
}

TRVStyle *TRVView::Style() const { return FDocument->Style; }

const TRVStyle &TRVView::ActiveStyle() const { return FDocument->Style ? *FDocument->Style : *FOwnStyle; }

int TRVView::ViewportWidth() const
{
    // A view not shown yet has not placed its viewport: its size follows
    // from the view's own (without a scroll bar).
    if (!isVisible() || testAttribute(Qt::WA_PendingResizeEvent))
        return maximumViewportSize().width();
    return viewport()->width();
}

int TRVView::TextWidth() const
{
    int w = ViewportWidth() - FDocument->LeftMargin - FDocument->RightMargin;
    if (FDocument->MaxTextWidth > 0)
        w = qMin(w, FDocument->MaxTextWidth);
    if (FDocument->MinTextWidth > 0)
        w = qMax(w, FDocument->MinTextWidth);
    return qMax(1, w);
}

void TRVView::Format() { DoFormat(0); }

void TRVView::FormatFrom(int FirstChanged) { DoFormat(qMax(0, FirstChanged)); }

void TRVView::DoFormat(int KeepBefore)
{
    // Placing controls and setting the scroll range may show or hide the
    // scroll bar, which changes the width and asks for another layout: that
    // one runs when this one is done.
    if (FFormatting) {
        FFormatAgain = true;
        return;
    }
    FFormatting = true;
    int rounds = 0;
    do {
        FFormatAgain = false;
        // The hover and pressed links may have been among removed items.
        FPressed = nullptr;
        FHover = nullptr;
        // A second round (the scroll bar came or went) looks at everything.
        FLastFormatted = KeepBefore > 0 && rounds == 0
                             ? FLayout.FormatFrom(FDocument->Items, ActiveStyle(), TextWidth(), KeepBefore)
                             : FLayout.Format(FDocument->Items, ActiveStyle(), TextWidth());
        FLaidOutWidth = TextWidth();
        UpdateScrollRange();
        PlaceControls();
    } while (FFormatAgain && ++rounds < 3);
    FFormatting = false;
    if (!FReadOnly) {
        const int len = LinearLength();
        FCaret = qMin(FCaret, len);
        FAnchor = qMin(FAnchor, len);
    }
    viewport()->update();
}

void TRVView::Reformat()
{
    FLayout.Clear();
    Format();
}

void TRVView::Clear()
{
    FDocument->Items.Clear();
    FVScrollReach = 0;
    FFirstSelected = FLastSelected = -1;
    FCaret = FAnchor = 0;
    // The steps refer to positions of the text that is gone.
    ClearUndo();
    Format();
}

void TRVView::DeleteItems(int From, int Count)
{
    TRVItemContainer &items = FDocument->Items;
    From = qBound(0, From, items.Count());
    const int end = Count < 0 ? items.Count() : qMin(items.Count(), From + Count);
    items.Delete(From, end - From);
    if (FFirstSelected >= items.Count())
        FFirstSelected = FLastSelected = -1;
    Format();
}

int TRVView::DocumentHeight() const
{
    return FDocument->TopMargin + FLayout.Height() + FDocument->BottomMargin;
}

QRect TRVView::GetItemRect(int ItemNo) const
{
    const QRect r = FLayout.ItemRect(ItemNo);
    return r.isNull() ? r : r.translated(FDocument->LeftMargin, FDocument->TopMargin);
}

int TRVView::VScrollPos() const { return verticalScrollBar()->value(); }

void TRVView::SetVScrollPos(int Pos) { verticalScrollBar()->setValue(Pos); }

void TRVView::ScrollToItem(int ItemNo)
{
    const QRect r = GetItemRect(ItemNo);
    if (!r.isNull())
        SetVScrollPos(r.top());
}

void TRVView::SetWideScroll(bool Value)
{
    if (FWideScroll == Value)
        return;
    FWideScroll = Value;
    UpdateScrollRange();
    viewport()->update();
}

int TRVView::ScrollWidth() const
{
    const int boxes = FLayout.BoxWidth() > 0 ? FDocument->LeftMargin + FLayout.BoxWidth() + FDocument->RightMargin : 0;
    return qMax(ViewportWidth(), boxes);
}

int TRVView::HScrollPos() const { return horizontalScrollBar()->value(); }

void TRVView::SetHScrollPos(int Pos) { horizontalScrollBar()->setValue(Pos); }

void TRVView::EnsureVisible(const QRect &Rect)
{
    if (Rect.isEmpty())
        return;
    const QRect port = viewport()->rect();
    // Right or bottom first, then left or top: a rectangle larger than the
    // viewport ends with its top left shown.
    int dx = 0, dy = 0;
    if (Rect.right() > port.right())
        dx = Rect.right() - port.right();
    if (Rect.left() - dx < port.left())
        dx = Rect.left() - port.left();
    if (Rect.bottom() > port.bottom())
        dy = Rect.bottom() - port.bottom();
    if (Rect.top() - dy < port.top())
        dy = Rect.top() - port.top();
    if (dx)
        SetHScrollPos(HScrollPos() + dx);
    if (dy)
        SetVScrollPos(VScrollPos() + dy);
}

void TRVView::EnsureWidgetVisible(const QWidget *Widget)
{
    if (!Widget || !viewport()->isAncestorOf(Widget))
        return;
    EnsureVisible(QRect(Widget->mapTo(viewport(), QPoint(0, 0)), Widget->size()));
}

void TRVView::wheelEvent(QWheelEvent *Event)
{
    // Shift turns the wheel sideways, as across the desktop; a wheel that
    // turns sideways itself reaches the horizontal bar through the base.
    if (FWideScroll && (Event->modifiers() & Qt::ShiftModifier) && Event->angleDelta().x() == 0
        && horizontalScrollBar()->maximum() > 0) {
        QScrollBar *side = horizontalScrollBar();
        const int lines = QApplication::wheelScrollLines() * Event->angleDelta().y() / 120;
        const int step = !Event->pixelDelta().isNull() ? Event->pixelDelta().y() : lines * side->singleStep();
        side->setValue(side->value() - step);
        Event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(Event);
}

void TRVView::SetVScrollReach(int Pos)
{
    FVScrollReach = qMax(0, Pos);
    UpdateScrollRange();
}

void TRVView::SetVSmallStep(int Step)
{
    FDocument->VSmallStep = qMax(1, Step);
    verticalScrollBar()->setSingleStep(FDocument->VSmallStep);
}

void TRVView::SetSelection(int First, int Last)
{
    FFirstSelected = First;
    FLastSelected = Last < First ? First : Last;
    viewport()->update();
}

TRVItem *TRVView::GetJumpItem(int JumpNo, TRVItemContainer **Container, int *ItemNo) const
{
    const int index = JumpNo - FirstJumpNo;
    const auto &jumps = FLayout.Jumps();
    if (index < 0 || index >= int(jumps.size()))
        return nullptr;
    if (Container)
        *Container = jumps[size_t(index)].Container;
    if (ItemNo)
        *ItemNo = jumps[size_t(index)].ItemNo;
    return jumps[size_t(index)].Item;
}

QPoint TRVView::ContentOrigin() const
{
    return QPoint(FDocument->LeftMargin - HScrollPos(), FDocument->TopMargin - VScrollPos());
}

void TRVView::UpdateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    // Setting the policy lays the scroll area's parts out again even when it
    // does not change, and this runs at every layout and resize.
    const Qt::ScrollBarPolicy policy = FDocument->VScrollVisible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    bar->setSingleStep(qMax(1, FDocument->VSmallStep));
    bar->setPageStep(qMax(1, viewport()->height()));
    bar->setRange(0, qMax(FVScrollReach, DocumentHeight() - viewport()->height()));
    // Sideways only as far as a box reaches past the viewport.
    QScrollBar *side = horizontalScrollBar();
    const int width = ViewportWidth();
    const int range = FWideScroll ? qMax(0, ScrollWidth() - width) : 0;
    const Qt::ScrollBarPolicy sidePolicy = range > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != sidePolicy)
        setHorizontalScrollBarPolicy(sidePolicy);
    side->setSingleStep(20);
    side->setPageStep(qMax(1, width));
    side->setRange(0, range);
}

void TRVView::SetControlsHidden(bool Value)
{
    if (FControlsHidden == Value)
        return;
    FControlsHidden = Value;
    PlaceControls();
}

void TRVView::PlaceControls()
{
    // Collected first: moving and showing widgets sends events that may
    // reach this view, and the layout must not be walked meanwhile.
    struct TPlace
    {
        TQVKRVControlItemInfo *Item;
        QPoint At;
    };
    std::vector<TPlace> places;
    const QPoint origin = ContentOrigin();
    FLayout.ForEachControlPiece([&](const TRVPlacedPiece &p) {
        if (p.Item->StyleNo != rvsQVKControl)
            return true;
        auto &item = static_cast<TQVKRVControlItemInfo &>(*p.Item);
        const int s = qMax(0, item.Spacing);
        places.push_back(TPlace{&item, origin + p.Rect.topLeft() + QPoint(s, s)});
        return true;
    });
    for (const TPlace &place : places) {
        auto *widget = qobject_cast<QWidget *>(place.Item->Control());
        if (!widget)
            continue;
        if (widget->parentWidget() != viewport()) {
            widget->setParent(viewport());
            // The font and colours of its text style stay with it.
            place.Item->ApplyTextStyle();
        }
        widget->move(place.At);
        if (FControlsHidden)
            widget->hide();
        else if (!widget->isVisibleTo(viewport()))
            widget->show();
    }
    // In an editor Tab goes through the controls of the text in their
    // order before it leaves for the next widget.
    if (!FReadOnly) {
        QWidget *prev = this;
        for (const TPlace &place : places) {
            auto *widget = qobject_cast<QWidget *>(place.Item->Control());
            if (!widget || widget->focusPolicy() == Qt::NoFocus)
                continue;
            if (prev->nextInFocusChain() != widget)
                QWidget::setTabOrder(prev, widget);
            prev = widget;
        }
        return;
    }
    // In a read-only view Tab goes through the controls of the text in
    // their order too, from where the first of them stands in the window's
    // chain; a control that is no Tab stop itself counts by the widgets in
    // it that are (a link in its panel, the choices of a list).
    QWidget *prev = nullptr;
    for (const TPlace &place : places) {
        auto *widget = qobject_cast<QWidget *>(place.Item->Control());
        if (!widget)
            continue;
        QList<QWidget *> stops;
        if (widget->focusPolicy() != Qt::NoFocus)
            stops << widget;
        else
            for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (child->focusPolicy() != Qt::NoFocus && !child->isHidden() && !child->isWindow())
                    stops << child;
        for (QWidget *stop : std::as_const(stops)) {
            if (prev && prev->nextInFocusChain() != stop)
                QWidget::setTabOrder(prev, stop);
            prev = stop;
        }
    }
}

void TRVView::PaintDocument(QPainter &Painter, QPoint Offset, const QRect &Clip, bool PaintControls) const
{
    TRVPaintOptions options;
    options.Offset = Offset;
    options.Clip = Clip;
    options.FirstSelected = FFirstSelected;
    options.LastSelected = FLastSelected;
    options.PaintControls = PaintControls;
    options.HoverItem = FHover;
    TRVRenderer::Paint(FLayout, Painter, options);
}

QImage TRVView::RenderToImage() const
{
    QImage image(qMax(1, ViewportWidth()), qMax(1, DocumentHeight()), QImage::Format_ARGB32);
    QPainter painter(&image);
    TRVRenderer::PaintBackground(painter, *FDocument, image.rect(), QPoint());
    PaintDocument(painter, QPoint(FDocument->LeftMargin, FDocument->TopMargin), QRect(), true);
    return image;
}

void TRVView::paintEvent(QPaintEvent *Event)
{
    QPainter painter(viewport());
    const QRect dirty = Event ? Event->rect() : viewport()->rect();
    const QPoint origin = ContentOrigin();
    painter.setClipRect(dirty);
    TRVRenderer::PaintBackground(painter, *FDocument, viewport()->rect(), QPoint(-HScrollPos(), -VScrollPos()));
    painter.setClipping(false);
    PaintSelection(painter, origin, dirty.translated(-origin));
    PaintDocument(painter, origin, dirty.translated(-origin), false);
    if (CaretShown()) {
        const QRect caret = CaretRect();
        if (!caret.isNull())
            painter.fillRect(caret.adjusted(0, 0, 1, 0), palette().color(QPalette::Text));
    }
}

void TRVView::resizeEvent(QResizeEvent *Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    if (TextWidth() != FLaidOutWidth)
        Format();
    else
        UpdateScrollRange();
}

void TRVView::scrollContentsBy(int, int)
{
    if (!FFormatting)
        PlaceControls();
    viewport()->update();
}

const TRVItem *TRVView::HotItemAt(const QPoint &ViewportPos) const
{
    const TRVLayout::THit hit = FLayout.ItemAt(ViewportPos - ContentOrigin());
    if (!hit.Item || FLayout.JumpIndexOf(hit.Item) < 0)
        return nullptr;
    return hit.Item;
}

void TRVView::mousePressEvent(QMouseEvent *Event)
{
    if (!FReadOnly && Event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        SetCaretPos(PositionAt(Event->position().toPoint()), Event->modifiers() & Qt::ShiftModifier);
        FDesiredX = -1;
        FDragging = true;
        Event->accept();
        return;
    }
    FPressed = Event->button() == Qt::LeftButton ? HotItemAt(Event->position().toPoint()) : nullptr;
    QAbstractScrollArea::mousePressEvent(Event);
}

void TRVView::mouseReleaseEvent(QMouseEvent *Event)
{
    if (FDragging) {
        FDragging = false;
        Event->accept();
        return;
    }
    const TRVItem *pressed = FPressed;
    FPressed = nullptr;
    if (Event->button() == Qt::LeftButton && pressed && HotItemAt(Event->position().toPoint()) == pressed)
        emit Jump(FirstJumpNo + FLayout.JumpIndexOf(pressed));
    QAbstractScrollArea::mouseReleaseEvent(Event);
}

void TRVView::mouseMoveEvent(QMouseEvent *Event)
{
    if (FDragging && (Event->buttons() & Qt::LeftButton)) {
        SetCaretPos(PositionAt(Event->position().toPoint()), true);
        Event->accept();
        return;
    }
    const TRVItem *hot = HotItemAt(Event->position().toPoint());
    if (hot != FHover) {
        FHover = hot;
        viewport()->setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(Event);
}

bool TRVView::viewportEvent(QEvent *Event)
{
    // The mouse left the view: no link or hot spot stays drawn as under it.
    if (Event->type() == QEvent::Leave && FHover) {
        FHover = nullptr;
        viewport()->setCursor(Qt::ArrowCursor);
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(Event);
}
