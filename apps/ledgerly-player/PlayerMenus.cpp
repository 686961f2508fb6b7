#include "PlayerMenus.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// Sits on the window ahead of the menu bar, which arms its lone-Alt
// navigation on the override event of an Alt key that reaches the window.
// That event alone is kept from it: the chords and the menus' letters are
// untouched.
class TNoLoneAltMenu : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() != QEvent::ShortcutOverride)
            return false;
        const int key = static_cast<QKeyEvent *>(Event)->key();
        return key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr;
    }
};

} // namespace

TPlayerMenus AddPlayerMenus(QMainWindow &Window)
{
    QMenuBar *bar = Window.menuBar();
    // Made after the menu bar, so that it sees the window's events first.
    Window.installEventFilter(new TNoLoneAltMenu(&Window));
    TPlayerMenus menus;
    QMenu *fileMenu = bar->addMenu(QStringLiteral("&File"));
    menus.Quit = fileMenu->addAction(QStringLiteral("&Quit"));
    menus.Quit->setShortcut(QKeySequence::Quit);
    QObject::connect(menus.Quit, &QAction::triggered, &Window, &QWidget::close);
    QMenu *viewMenu = bar->addMenu(QStringLiteral("&View"));
    menus.Log = viewMenu->addAction(QStringLiteral("Preview &Log"));
    menus.Log->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // F10 opens File, the one key that reaches the bar without knowing its
    // letters, now that a lone Alt does not.
    auto *open = new QAction(&Window);
    open->setShortcut(QKeySequence(Qt::Key_F10));
    Window.addAction(open);
    QObject::connect(open, &QAction::triggered, bar, [bar, fileMenu] { bar->setActiveAction(fileMenu->menuAction()); });
    return menus;
}
