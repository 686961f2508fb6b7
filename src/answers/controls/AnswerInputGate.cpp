#include "answers/controls/AnswerInputGate.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>

void TAnswerInputGate::Install(QObject *Control)
{
    if (!Control)
        return;
    // Once: a control kept on the page may be locked again when its
    // problem is shown anew.
    for (QObject *child : Control->children())
        if (dynamic_cast<TAnswerInputGate *>(child))
            return;
    new TAnswerInputGate(Control);
}

TAnswerInputGate::TAnswerInputGate(QObject *Control) : QObject(Control) { Watch(Control); }

void TAnswerInputGate::Watch(QObject *Object)
{
    if (Object == this)
        return;
    Object->installEventFilter(this);
    // Without the focus no editor is a target for typing, pasting, the
    // calculator or the symbol palette. Objects that are no widgets have no
    // such property and are left as they are.
    if (Object->isWidgetType())
        Object->setProperty("focusPolicy", QVariant::fromValue(Qt::NoFocus));
    for (QObject *child : Object->children())
        Watch(child);
}

bool TAnswerInputGate::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ChildAdded:
        // A part made later (an in-place editor, a popup list) is kept off
        // as well.
        if (QObject *child = static_cast<QChildEvent *>(Event)->child())
            Watch(child);
        return false;
    case QEvent::ChildPolished:
        // Its constructor may have set its own focus policy after it was
        // added: taken off once more, the part alone (its own parts were
        // watched as they were added).
        if (QObject *child = static_cast<QChildEvent *>(Event)->child(); child && child->isWidgetType())
            static_cast<QWidget *>(child)->setFocusPolicy(Qt::NoFocus);
        return false;
    case QEvent::Wheel:
        // The page scrolls as over its text. A filter that takes an event
        // ends it where it is, so the wheel is handed to the page the
        // control stands in: the view port round it (a formula's box stands
        // in the formula, which stands in the page), else its parent.
        if (auto *control = qobject_cast<QWidget *>(parent()); control && control->parentWidget()) {
            QWidget *page = control->parentWidget();
            for (QWidget *w = page; w; w = w->parentWidget())
                if (auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget()); area && area->viewport() == w) {
                    page = w;
                    break;
                }
            const auto *wheel = static_cast<QWheelEvent *>(Event);
            QWheelEvent moved(page->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                              wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                              wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(page, &moved);
        }
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
        Event->ignore(); // ended here: the control never takes the keys
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        Event->ignore();
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        return true;
    default:
        return QObject::eventFilter(Watched, Event);
    }
}
