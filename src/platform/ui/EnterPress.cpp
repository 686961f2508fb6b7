#include "platform/ui/EnterPress.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

namespace {

bool IsPlainEnter(const QKeyEvent &Key)
{
    return (Key.key() == Qt::Key_Return || Key.key() == Qt::Key_Enter) &&
           (Key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Holds back the repeats of the Enter that pressed a button, wherever the
// keys went meanwhile, until a press that is no repeat: the first Enter of
// a new stroke goes where it would have gone. Watches the whole program
// only while such a key may still be down.
class THeldEnter : public QObject
{
public:
    static THeldEnter &Instance()
    {
        static QPointer<THeldEnter> held;
        if (!held)
            held = new THeldEnter(QCoreApplication::instance());
        return *held;
    }
    // A press of the held key (a synthetic event, with no time stamp, is
    // told by its mark alone).
    bool IsRepeat(const QKeyEvent &Key) const
    {
        return Key.isAutoRepeat() || (m_Armed && Key.timestamp() != 0 && Key.timestamp() == m_Released);
    }
    void Arm()
    {
        m_Released = 0;
        if (!std::exchange(m_Armed, true))
            QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(Event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (Event->type() == QEvent::KeyRelease) {
            m_Released = key->timestamp();
            return true;
        }
        if (IsRepeat(*key))
            return true;
        m_Armed = false;
        QCoreApplication::instance()->removeEventFilter(this);
        return false;
    }

private:
    using QObject::QObject;
    bool m_Armed = false;
    quint64 m_Released = 0;
};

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
        if (Watched != m_Button || (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease))
            return false;
        auto *key = static_cast<QKeyEvent *>(Event);
        if (!IsPlainEnter(*key) || (m_Pressable && !m_Pressable()))
            return false;
        key->accept();
        // The release of a key pressed elsewhere (Enter that closed a popup
        // and gave the keys back) presses nothing either.
        if (Event->type() == QEvent::KeyPress && !THeldEnter::Instance().IsRepeat(*key)) {
            THeldEnter::Instance().Arm();
            m_Button->click();
        }
        return true;
    }

private:
    QAbstractButton *m_Button;
    std::function<bool()> m_Pressable;
};

} // namespace

void PressOnEnter(QAbstractButton *Button, std::function<bool()> Pressable)
{
    new TEnterPress(Button, std::move(Pressable));
}
