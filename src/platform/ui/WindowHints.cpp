/*
 * Corrects base sizes by two routes: an application-wide event filter catches windows as their
 * platform surface is created, and one pass at installation covers those that already exist.
 */
#include "platform/ui/WindowHints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>

namespace {

class TSizeHintsFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // As the window system makes the window, before it is first shown:
        // the hints the window manager reads as it maps it are sound.
        if (Event->type() == QEvent::PlatformSurface && Watched->isWindowType()
            && static_cast<QPlatformSurfaceEvent *>(Event)->surfaceEventType()
                   == QPlatformSurfaceEvent::SurfaceCreated)
            MakeSizeHintsSound(static_cast<QWindow *>(Watched));
        // The filter only observes, so the event still reaches the window.
        return false;
    }
};

} // namespace

void MakeSizeHintsSound(QWindow *Window)
{
    if (!Window || !Window->isTopLevel())
        return;
    const QSize base = Window->baseSize();
    // The larger value is taken per dimension: -1 by 30 becomes 0 by 30, keeping the valid half.
    if (base.width() < 0 || base.height() < 0)
        Window->setBaseSize(base.expandedTo(QSize(0, 0)));
}

void KeepSizeHintsSound()
{
    // The application object owns the filter; once both are destroyed this reads null, so a later
    // application object can get its own.
    static QPointer<QObject> filter;
    if (filter || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    filter = new TSizeHintsFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    for (QWindow *window : QGuiApplication::topLevelWindows())
        MakeSizeHintsSound(window);
}
