// The player window's menus and the Alt key. The answer lists take Alt+Up
// and Alt+Down; with a screen reader running, a key reaches the program
// late, replayed from the reader's bus, so an Alt press can arrive again
// after the arrow it went with, just before the Alt goes up. No such order
// may take the keys from the answer and open File (whose Quit a Return
// would choose). The menus stay reachable by their letters and by F10.
#include "PlayerMenus.h"
#include "support/KeyScript.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

struct TKey
{
    QEvent::Type Type;
    int Code;
    Qt::KeyboardModifiers Modifiers;
};

TKey Down(int Code, Qt::KeyboardModifiers Modifiers = Qt::AltModifier) { return {QEvent::KeyPress, Code, Modifiers}; }
TKey Up(int Code, Qt::KeyboardModifiers Modifiers = Qt::AltModifier) { return {QEvent::KeyRelease, Code, Modifiers}; }

// Each event goes where a person's key would go: an open menu, else the
// widget with the keyboard. A press sent this way is first offered to the
// shortcuts, as a replayed press is.
void Send(const TKey &K)
{
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    QKeyEvent event(K.Type, K.Code, K.Modifiers);
    QApplication::sendEvent(target, &event);
    Settle();
}

class PlayerMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Window = std::make_unique<QMainWindow>();
        Answer = new QLineEdit(Window.get());
        Answer->setAccessibleName(QStringLiteral("Answer"));
        Window->setCentralWidget(Answer);
        // The player asks for its bar before it adds the menus.
        Window->menuBar();
        Menus = AddPlayerMenus(*Window);
        Window->resize(600, 400);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        Answer->setFocus();
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), Answer);
    }
    void TearDown() override
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        Window.reset();
        Settle();
    }
    QMenu *MenuOf(QAction *Item) const { return qobject_cast<QMenu *>(Item->parent()); }

    std::unique_ptr<QMainWindow> Window;
    QLineEdit *Answer = nullptr;
    TPlayerMenus Menus;
};

TEST_F(PlayerMenus, NoOrderOfAltKeysTakesTheKeysFromTheAnswer)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const std::vector<std::pair<const char *, std::vector<TKey>>> cases = {
        {"a lone Alt", {Down(Qt::Key_Alt), Up(Qt::Key_Alt, none)}},
        {"Alt+Down", {Down(Qt::Key_Alt), Down(Qt::Key_Down), Up(Qt::Key_Down), Up(Qt::Key_Alt, none)}},
        // The reader's bus gave the Alt press back after the arrow.
        {"Alt+Down, its Alt press replayed after the arrow",
         {Down(Qt::Key_Alt), Down(Qt::Key_Down), Up(Qt::Key_Down), Down(Qt::Key_Alt), Up(Qt::Key_Alt, none)}},
        {"Alt+Up, its Alt press replayed after the arrow's release",
         {Down(Qt::Key_Alt), Down(Qt::Key_Up), Down(Qt::Key_Alt), Up(Qt::Key_Up), Down(Qt::Key_Alt),
          Up(Qt::Key_Alt, none)}},
    };
    for (const auto &[name, keys] : cases) {
        SCOPED_TRACE(name);
        // Each chord is looked at: a second lone Alt would shut what the
        // first opened.
        for (int chord = 1; chord <= 20; ++chord) {
            for (const TKey &k : keys)
                Send(k);
            if (Window->menuBar()->activeAction() || QApplication::activePopupWidget() ||
                QApplication::focusWidget() != Answer) {
                ADD_FAILURE() << "the menu bar took the keys at chord " << chord;
                Send(Down(Qt::Key_Escape, Qt::NoModifier));
                Send(Down(Qt::Key_Escape, Qt::NoModifier));
                Answer->setFocus();
                break;
            }
        }
        // A Return now is the answer's, never Quit's.
        Send(Down(Qt::Key_Return, none));
        Send(Up(Qt::Key_Return, none));
        EXPECT_TRUE(Window->isVisible());
    }
}

TEST_F(PlayerMenus, TheMenusOpenByTheirLettersAndByF10)
{
    struct Case
    {
        const char *Name;
        std::vector<TKey> Keys;
        QAction *Item;
    };
    const Case cases[] = {
        {"Alt+F", {Down(Qt::Key_Alt), Down(Qt::Key_F), Up(Qt::Key_F), Up(Qt::Key_Alt, Qt::NoModifier)}, Menus.Quit},
        {"Alt+V", {Down(Qt::Key_Alt), Down(Qt::Key_V), Up(Qt::Key_V), Up(Qt::Key_Alt, Qt::NoModifier)}, Menus.Log},
        {"F10", {Down(Qt::Key_F10, Qt::NoModifier), Up(Qt::Key_F10, Qt::NoModifier)}, Menus.Quit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const TKey &k : c.Keys)
            Send(k);
        EXPECT_EQ(QApplication::activePopupWidget(), MenuOf(c.Item));
        // Escape shuts it, and the bar gives the keys back.
        Send(Down(Qt::Key_Escape, Qt::NoModifier));
        Send(Down(Qt::Key_Escape, Qt::NoModifier));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), Answer);
    }
}

} // namespace
