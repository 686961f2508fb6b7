// The player's answer to the help button: a window of the keys a student
// plays with, which takes the keyboard, closes by Escape, Enter or Space,
// and gives the keys back to the widget that had them.
#include "PlayingHelp.h"
#include "support/KeyPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

TEST(PlayingHelp, ListsThePlayingKeys)
{
    const QString text = PlayingHelpText();
    for (const char *key : {"Enter", "Tab, Shift+Tab", "Escape", "Ctrl+Tab", "Alt+Down", "Arrow keys", "Ctrl+L"})
        EXPECT_TRUE(text.contains(QLatin1String(key))) << key;
}

TEST(PlayingHelp, TakesTheKeysClosesByKeyAndGivesThemBack)
{
    for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Space)}) {
        SCOPED_TRACE(key);
        auto window = std::make_unique<QWidget>();
        auto *answer = new QLineEdit(window.get());
        window->show();
        QApplication::setActiveWindow(window.get());
        answer->setFocus();
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), answer);

        {
            TKeyPresenter presenter;
            presenter.ExpectKey(QStringLiteral("How to play"), key);
            ShowPlayingHelp(window.get());
            EXPECT_EQ(presenter.Texts(QStringLiteral("How to play")).value(0), PlayingHelpText());
        }
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), answer) << "the keys did not come back";
    }
}
