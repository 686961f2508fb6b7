#pragma once
// Key scripts through the real panel: a key goes where a person's key would
// go, and the event loop's pending work runs after it without waiting on any
// clock. The test programs with an application object of widgets use these.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// Runs the event loop's pending work: activation, posted deletions and
// queued calls.
inline void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Shows Form as the player opens its first window, at its size, active,
// with the opening's pending work done.
inline void ShowAsThePlayerOpens(QWidget &Form)
{
    Form.resize(882, 522);
    Form.show();
    Form.activateWindow();
    Settle();
}

// What a person's key press does: it goes to the open popup menu or list,
// else to the widget with the keyboard focus of the active window.
inline void Key(int KeyCode, Qt::KeyboardModifiers Modifiers = Qt::NoModifier, const QString &Text = QString())
{
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_TRUE(target) << "no widget has the keyboard";
    QKeyEvent override(QEvent::ShortcutOverride, KeyCode, Modifiers, Text);
    QApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, KeyCode, Modifiers, Text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, KeyCode, Modifiers, Text);
    QApplication::sendEvent(target, &release);
    Settle();
}

// Presses Tab until Target has the keyboard; false when a whole round of
// the tab chain did not reach it.
inline bool TabTo(const QWidget *Target)
{
    for (int i = 0; i < 60; ++i) {
        if (QApplication::focusWidget() == Target)
            return true;
        QWidget *before = QApplication::focusWidget();
        if (!before)
            return false;
        Key(Qt::Key_Tab);
    }
    return QApplication::focusWidget() == Target;
}

// Types Text a character at a time (digits and letters as their keys).
inline void Type(const QString &Text)
{
    for (QChar c : Text)
        Key(c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
}

// Types Text as a person's keyboard sends text: one key event per
// character, a character beyond the basic plane (an emoji) as one event
// holding its two UTF-16 halves, with no key code, to the widget with the
// keyboard.
inline void TypeText(const QString &Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const qsizetype n = Text.at(i).isHighSurrogate() && i + 1 < Text.size() ? 2 : 1;
        const QString c = Text.mid(i, n);
        i += n - 1;
        QWidget *target = QApplication::focusWidget();
        ASSERT_TRUE(target) << "no widget has the keyboard";
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, c);
        QApplication::sendEvent(target, &release);
    }
    Settle();
}
