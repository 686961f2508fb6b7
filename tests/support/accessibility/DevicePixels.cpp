#include "support/accessibility/DevicePixels.h"

#include <QScreen>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

QRect DeviceFrame(const QWindow *Window)
{
    const QPlatformWindow *native = Window ? Window->handle() : nullptr;
    return native ? native->geometry().marginsAdded(native->frameMargins()) : QRect();
}

QRect DeviceAvailableArea(const QScreen *Screen)
{
    return Screen && Screen->handle() ? Screen->handle()->availableGeometry() : QRect();
}
