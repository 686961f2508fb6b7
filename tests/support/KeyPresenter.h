#pragma once
// The scripted presenter for key scripts through the real panel: modeless
// popups are shown for real (the scripted presenter only records them), so
// that the keyboard can find them, and a modal dialog can be answered by a
// key pressed on whatever it focused, as a person at the keyboard would.

#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWindow>

// Shows Dialog, checks that it took the keyboard, presses KeyCode on what
// it focused and answers the result the key gave; the key must close it.
// A dialog still open afterwards is ended with 2, so that nothing waits.
inline int AnswerByKey(QObject *Object, int KeyCode)
{
    auto *dialog = qobject_cast<QDialog *>(Object);
    if (!dialog)
        return 0;
    const std::string title = dialog->windowTitle().toStdString();
    dialog->show();
    Settle();
    EXPECT_EQ(QApplication::activeWindow(), dialog) << title;
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(dialog->isAncestorOf(focus))
        << title << ": the keys are on "
        << (focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') + focus->accessibleName()
                  : QStringLiteral("(none)"))
               .toStdString();
    // A popup may free itself as soon as it closes.
    int result = -1;
    QObject::connect(dialog, &QDialog::finished, [&result](int Result) { result = Result; });
    QPointer<QDialog> alive(dialog);
    Key(KeyCode);
    EXPECT_TRUE(!alive || !alive->isVisible()) << "the key did not close " << title;
    EXPECT_NE(result, -1) << "the key did not close " << title;
    if (alive && alive->isVisible())
        alive->done(2);
    return result;
}

// Shows Dialog and closes it as the window system does when the title
// bar's close button is clicked (or Alt+F4 pressed), and answers the result
// the dialog gave itself for it; the close must end it.
inline int AnswerByClose(QObject *Object)
{
    auto *dialog = qobject_cast<QDialog *>(Object);
    if (!dialog)
        return 0;
    const std::string title = dialog->windowTitle().toStdString();
    dialog->show();
    Settle();
    int result = -1;
    QObject::connect(dialog, &QDialog::finished, [&result](int Result) { result = Result; });
    QPointer<QDialog> alive(dialog);
    EXPECT_TRUE(dialog->windowHandle() && dialog->windowHandle()->close()) << "the window refused to close: " << title;
    Settle();
    EXPECT_NE(result, -1) << "the close did not end " << title;
    if (alive && alive->isVisible())
        alive->done(2);
    return result;
}

class TKeyPresenter : public TScriptedPresenter
{
public:
    void ShowModeless(QObject *Dialog, const QString &Kind, const QString &Text) override
    {
        TScriptedPresenter::ShowModeless(Dialog, Kind, Text);
        IMessagePresenter::ShowModeless(Dialog, Kind, Text);
        Settle();
    }
    // The next modal dialog of Kind is answered by KeyCode (AnswerByKey).
    void ExpectKey(const QString &Kind, int KeyCode) { Expect(Kind, ByKey(KeyCode)); }
    // The next modal dialog of Kind is closed by its window's close
    // (AnswerByClose).
    void ExpectClose(const QString &Kind) { Expect(Kind, [](QObject *Dialog) { return AnswerByClose(Dialog); }); }
    // Every modal dialog of Kind is answered by KeyCode.
    void AnswerKey(const QString &Kind, int KeyCode) { Answer(Kind, ByKey(KeyCode)); }

    static TAction ByKey(int KeyCode)
    {
        return [KeyCode](QObject *Dialog) { return AnswerByKey(Dialog, KeyCode); };
    }
};
