/*
 * Reads window and screen rectangles from Qt's platform layer, beneath the scaling that QWindow
 * and QScreen apply, and answers an empty QRect when the object is null or has no platform handle.
 * ResizeByHand goes the other way and feeds a new native size into Qt's event path.
 */
#include "support/accessibility/DevicePixels.h"

#include <QScreen>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

QRect DeviceClient(const QWindow *Window)
{
    const QPlatformWindow *native = Window ? Window->handle() : nullptr;
    return native ? native->geometry() : QRect();
}

QRect DeviceFrame(const QWindow *Window)
{
    const QPlatformWindow *native = Window ? Window->handle() : nullptr;
    return native ? native->geometry().marginsAdded(native->frameMargins()) : QRect();
}

QRect DeviceAvailableArea(const QScreen *Screen)
{
    return Screen && Screen->handle() ? Screen->handle()->availableGeometry() : QRect();
}

QRect DeviceGeometry(const QScreen *Screen)
{
    return Screen && Screen->handle() ? Screen->handle()->geometry() : QRect();
}

void ResizeByHand(QWindow *Window, const QSize &Size)
{
    if (!Window || !Window->handle())
        return;
    const QRect native = Window->handle()->geometry();
    const qreal ratio = Window->devicePixelRatio();
    // At ratio 1.5 a Size of 101x50 becomes 151.5x75, which toSize rounds to 152x75. Synchronous
    // delivery handles the event before this call returns.
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
        Window, QRect(native.topLeft(), (QSizeF(Size) * ratio).toSize()));
}
