#pragma once
// The window system's request to close a window (its title bar's close
// button, the window manager's key for it) reaches the window as a close
// event only while no modal window blocks it: Qt drops it otherwise, and
// the person who asked sees nothing happen. A window whose close has
// something to do even then (end a printout, wait for a request) hears of
// the request here, blocked or not.
//
// On X11 the request is the window manager's WM_DELETE_WINDOW message,
// read before Qt drops it; elsewhere nothing is heard.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TCloseAskedWatch
{
public:
    // Asked runs each time the window system asks Window (a top-level
    // widget) to close while a modal window blocks it, as its close event
    // would run.
    TCloseAskedWatch(QWidget *Window, std::function<void()> Asked);
    ~TCloseAskedWatch();
    TCloseAskedWatch(const TCloseAskedWatch &) = delete;
    TCloseAskedWatch &operator=(const TCloseAskedWatch &) = delete;

    QWidget *Window() const { return m_Window.data(); }

    class TFilter;

private:
    QPointer<QWidget> m_Window;
    std::unique_ptr<TFilter> m_Filter;
};
