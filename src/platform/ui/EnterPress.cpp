#include "platform/ui/EnterPress.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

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
    // The press that armed it pressed nothing: its key goes on as a fresh
    // one would.
    void Disarm()
    {
        if (std::exchange(m_Armed, false))
            QCoreApplication::instance()->removeEventFilter(this);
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
        Disarm();
        return false;
    }

private:
    using QObject::QObject;
    bool m_Armed = false;
    quint64 m_Released = 0;
};

// Sits on the face's own events, ahead of its class's handlers, so that
// every kind of push button, link or command answers Enter the same way.
class TEnterPress : public QObject
{
public:
    TEnterPress(QWidget *Face, std::function<bool()> Pressable, std::function<bool()> Press)
        : QObject(Face), m_Face(Face), m_Pressable(std::move(Pressable)), m_Press(std::move(Press))
    {
        Face->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched != m_Face || (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease))
            return false;
        auto *key = static_cast<QKeyEvent *>(Event);
        if (!IsPlainEnter(*key) || (m_Pressable && !m_Pressable()))
            return false;
        // The release of a key pressed elsewhere (Enter that closed a popup
        // and gave the keys back) presses nothing either.
        if (Event->type() == QEvent::KeyPress && !THeldEnter::Instance().IsRepeat(*key)) {
            // Armed before the press, whose window may run a loop of its
            // own while the key is still held.
            THeldEnter::Instance().Arm();
            if (!m_Press()) {
                THeldEnter::Instance().Disarm();
                return false;
            }
        }
        key->accept();
        return true;
    }

private:
    QWidget *m_Face;
    std::function<bool()> m_Pressable;
    std::function<bool()> m_Press;
};

} // namespace

void PressOnEnter(QAbstractButton *Button, std::function<bool()> Pressable)
{
    new TEnterPress(Button, std::move(Pressable), [Button] {
        Button->click();
        return true;
    });
}

void PressFaceOnEnter(QWidget *Face, std::function<bool()> Press)
{
    new TEnterPress(Face, {}, std::move(Press));
}
