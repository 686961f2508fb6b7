// The collection's panel, and the collection's operations that make it and
// fill it with the chosen object's control.

#include "answers/controls/QVKCollectionControls.h"

#include "answers/QVKCollection.h"
#include "figures/QVKEqControls.h"
#include "platform/richtext/RVItem.h"
#include "problem/IQVKProblemHost.h"

#include <QEvent>
#include <QPainter>

// The panel holds at most one widget and passes the text view's baseline, print and width requests
// on to it when it implements IRVHostedControl. UpdateCollectionControlItem drives the panel: it
// chooses the object, hosts its control, lets the object fill that control, and turns the width
// share the object asked for into the panel's alignment. Later size changes of the hosted widget
// come back through the event filter to AdjustSize.
TQVKCollectionControl::TQVKCollectionControl(QWidget *Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Collection"));
    resize(1, 1);
}

void TQVKCollectionControl::Host(TQVKNamedObject *Object, QObject *Control, bool Enabled)
{
    // The pointer is a QPointer, so a widget already destroyed elsewhere reads as null and is not
    // freed twice.
    delete m_hosted.data();
    m_hosted = nullptr;
    m_hostedObject = Object;
    auto *widget = qobject_cast<QWidget *>(Control);
    if (!widget) {
        // Ownership has passed to the panel, so a control that is no widget is freed here;
        // HostedControl() then stays null.
        delete Control;
    } else {
        m_hosted = widget;
        widget->setParent(this);
        widget->move(0, 0);
        widget->installEventFilter(this);
    }
    setEnabled(Enabled);
}

void TQVKCollectionControl::SetAlignTop(bool Value)
{
    m_alignTop = Value;
    // The stretch comes before AdjustSize, because a new width may change the hosted control's
    // height, which the panel then copies.
    if (m_alignTop && m_hosted)
        m_hosted->resize(width(), m_hosted->height());
    AdjustSize();
}

void TQVKCollectionControl::SetAutoSize(bool Value)
{
    m_autoSize = Value;
    AdjustSize();
}

void TQVKCollectionControl::AdjustSize()
{
    if (!m_autoSize || !m_hosted || m_adjusting)
        return;
    m_adjusting = true;
    // At least one pixel each way: a hosted control of 0 by 0 gives a panel of 1 by 1.
    const int h = std::max(1, m_hosted->height());
    resize(m_alignTop ? width() : std::max(1, m_hosted->width()), h);
    m_adjusting = false;
}

bool TQVKCollectionControl::GetBaselineDescent(int &Descent) const
{
    auto *hosted = dynamic_cast<IRVHostedControl *>(m_hosted.data());
    return hosted && hosted->GetBaselineDescent(Descent);
}

bool TQVKCollectionControl::CanPrint() const
{
    auto *hosted = dynamic_cast<IRVHostedControl *>(m_hosted.data());
    return hosted && hosted->CanPrint();
}

void TQVKCollectionControl::PrintTo(QPainter &Painter, const QRect &Rect)
{
    // Only the corner of Rect counts: with Rect at (10, 20) sized 300 by 50 and a hosted control
    // of 120 by 30, it prints 120 by 30 at (10, 20).
    if (auto *hosted = dynamic_cast<IRVHostedControl *>(m_hosted.data()))
        hosted->PrintTo(Painter, QRect(Rect.topLeft(), m_hosted->size()));
}

void TQVKCollectionControl::SetShareWidth(int Width)
{
    resize(std::max(1, Width), height());
    if (m_hosted && m_alignTop) {
        if (auto *hosted = dynamic_cast<IRVHostedControl *>(m_hosted.data()))
            hosted->SetShareWidth(Width);
        else
            m_hosted->resize(Width, m_hosted->height());
    }
    AdjustSize();
}

void TQVKCollectionControl::paintEvent(QPaintEvent *)
{
    // White whatever the style or the enabled state would make a panel.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255));
}

bool TQVKCollectionControl::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == m_hosted && Event->type() == QEvent::Resize)
        AdjustSize();
    return QWidget::eventFilter(Watched, Event);
}

// ---- the collection's control operations -----------------------------------

QObject *CreateCollectionControl(TQVKCollection &Collection, QObject *View, const QString &, const QString &PropertyName)
{
    auto *panel = new TQVKCollectionControl(qobject_cast<QWidget *>(View));
    panel->Collection = &Collection;
    panel->PropertyName = PropertyName;
    return panel;
}

void UpdateCollectionControlItem(TQVKCollection &Collection, QObject *View, TQVKRVControlItemInfo *Item)
{
    IQVKProblemHost *Problem = Collection.ProblemHost();
    auto *panel = Item ? dynamic_cast<TQVKCollectionControl *>(Item->Control()) : nullptr;
    if (!panel)
        return;
    QString message;
    TQVKNamedObject *chosen = Collection.ChooseObject(message);
    // A width share belongs to the control that asked for it: the object
    // shown now asks again if it wants one.
    Item->PercentWidth = 0;
    if (chosen) {
        // The same object keeps its control across updates unless that widget is gone. Only an XY
        // graph leaves the panel enabled; Qt disables the children of a disabled panel.
        if (chosen != panel->HostedObject() || !panel->HostedControl())
            panel->Host(chosen, chosen->MakeControl(View, QString(), panel->PropertyName), TQVKCollection::IsXYGraph(chosen));
        // The object fills its own control and sets the item's shift and
        // width share as if the item held that control.
        if (QWidget *hosted = panel->HostedControl()) {
            Item->TakeControl();
            Item->SetControl(hosted);
            // The destructor puts the panel back into the item even when UpdateControlItem throws.
            struct Restore
            {
                TQVKRVControlItemInfo *Item;
                TQVKCollectionControl *Panel;
                ~Restore()
                {
                    Item->TakeControl();
                    Item->SetControl(Panel);
                }
            } restore{Item, panel};
            chosen->UpdateControlItem(View, Item);
        }
        // The share was zeroed above, so it is positive only if this update set it: an essay sets
        // 100 and is stretched across the panel.
        panel->SetAlignTop(Item->PercentWidth > 0);
    } else {
        auto *label = new TQVKEqLabel;
        if (Problem) {
            label->EqDocument()->SIComma = Problem->SICommaFormatting();
            label->EqDocument()->SICommaChar = Problem->GetSICommaChar();
            label->EqDocument()->SICommaDecimal = Problem->SICommaDecimal();
            label->SetEqFont(Problem->FirstStyleFont());
        }
        label->EqDocument()->SetInterpretFunctions(false);
        label->SetTransparent(true);
        label->SetTextMode(true);
        label->SetText(QStringLiteral("!ERROR"));
        label->setToolTip(message);
        // With a null object recorded, the next successful choice differs from it and replaces the
        // label.
        panel->Host(nullptr, label, false);
        label->AutoSizeToText();
        panel->SetAlignTop(false);
    }
    panel->SetAutoSize(true);
    // Qt hides a widget when its parent changes, so it must be shown explicitly.
    if (QWidget *hosted = panel->HostedControl())
        hosted->show();
}
