// The player's answer to the help button: a window of the keys a student
// plays with, which takes the keyboard, closes by Escape, Enter or Space,
// and gives the keys back to the widget that had them; a screen reader
// hears its table where the keys are.
#include "PlayingHelp.h"
#include "support/KeyPresenter.h"

#include <QAccessible>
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
    // A focused button is pressed by Enter or Space, not only clicked.
    EXPECT_TRUE(text.contains(QLatin1String("Enter, Space\tpress the button Tab has reached")));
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

// A reader says the dialog and the widget that has the keys, and nothing
// that only stands beside them: the table of keys is said by that widget,
// every row in the table's order, each key with what it does.
TEST(PlayingHelp, WidgetWithTheKeysSaysTheTableRowByRow)
{
    std::unique_ptr<QDialog> dialog(MakePlayingHelp(nullptr));
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    Settle();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && dialog->isAncestorOf(focus));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(focus);
    ASSERT_TRUE(face);
    const QString said = face->text(QAccessible::Name) + QLatin1Char(' ') + face->text(QAccessible::Description);
    qsizetype from = 0;
    for (const QString &row : PlayingHelpText().split(QLatin1Char('\n'))) {
        const QString keys = row.section(QLatin1Char('\t'), 0, 0);
        const QString what = row.section(QLatin1Char('\t'), 1);
        const qsizetype at = said.indexOf(keys + QStringLiteral(": ") + what, from);
        EXPECT_GE(at, 0) << "not said in order: " << row.toStdString() << "\nsaid: " << said.toStdString();
        if (at >= 0)
            from = at + 1;
    }
}
