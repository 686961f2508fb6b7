#include "platform/ui/EnterPress.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

#include <utility>

namespace {

bool IsPlainEnter(const QKeyEvent &Key)
{
    return (Key.key() == Qt::Key_Return || Key.key() == Qt::Key_Enter) &&
           (Key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Sits on the button's own events, ahead of its class's handlers, so that
// every kind of push button answers Enter the same way.
class TEnterPress : public QObject
{
public:
    TEnterPress(QAbstractButton *Button, std::function<bool()> Pressable)
        : QObject(Button), m_Button(Button), m_Pressable(std::move(Pressable))
    {
        Button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched != m_Button)
            return false;
        switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto *key = static_cast<QKeyEvent *>(Event);
            if (!IsPlainEnter(*key) || (!m_Down && m_Pressable && !m_Pressable()))
                return false;
            key->accept();
            if (key->isAutoRepeat())
                return true;
            if (Event->type() == QEvent::KeyPress) {
                m_Down = true;
                m_Button->setDown(true);
            } else if (std::exchange(m_Down, false)) {
                m_Button->setDown(false);
                m_Button->click();
            }
            return true;
        }
        // The key went up elsewhere: the press is dropped, as Space's is.
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::EnabledChange:
            if (std::exchange(m_Down, false))
                m_Button->setDown(false);
            return false;
        default:
            return false;
        }
    }

private:
    QAbstractButton *m_Button;
    std::function<bool()> m_Pressable;
    bool m_Down = false;
};

} // namespace

void PressOnEnter(QAbstractButton *Button, std::function<bool()> Pressable)
{
    new TEnterPress(Button, std::move(Pressable));
}
