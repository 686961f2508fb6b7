#pragma once
// The player window's menu bar: File (Quit) and View (Preview Log).
//
// The menus are reached by their letters (Alt+F, Alt+V) and by F10, never
// by Alt pressed and let go on its own. The answer lists take Alt+Up and
// Alt+Down, and with a screen reader running the key events reach the
// program late, replayed in an order of the reader's bus: the program then
// sees an Alt go up with nothing between its press and its release, and the
// menu bar would take the keys from the list and put them on File, whose
// Quit a following Return chooses.

class QAction;
class QMainWindow;

struct TPlayerMenus
{
    QAction *Quit = nullptr;
    QAction *Log = nullptr;
};

// Adds the menus to Window's menu bar. Quit closes Window; what the log
// shows is the caller's.
TPlayerMenus AddPlayerMenus(QMainWindow &Window);
