#include "problem/AnswerInputGate.h"

#include <QChildEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QVariant>

void TAnswerInputGate::Install(QObject *Control)
{
    if (Control)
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
    case QEvent::ChildPolished:
        // A part made later (an in-place editor, a popup list) is kept off
        // as well; once more when it is polished, since its constructor may
        // have set its own focus policy after it was added.
        if (QObject *child = static_cast<QChildEvent *>(Event)->child())
            Watch(child);
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
        Event->ignore(); // on to the page and the panel
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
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
