#pragma once
// Where a window and a screen lie in the device's own pixels, as the window
// system places them: at a fractional display scale the logical geometry
// Qt reports is rounded, and a frame that lies within the screen in logical
// pixels can still reach a pixel below it.

#include <QRect>
#include <QString>

#include <string>

class QScreen;
class QSize;
class QWindow;

// Window's client area in device pixels.
QRect DeviceClient(const QWindow *Window);
// Window's frame, title bar included, in device pixels.
QRect DeviceFrame(const QWindow *Window);
// Screen's available area in device pixels.
QRect DeviceAvailableArea(const QScreen *Screen);
// Screen's whole area in device pixels.
QRect DeviceGeometry(const QScreen *Screen);

// Window's client area made Size (logical pixels) where it stands, as the
// window system reports a frame the student has dragged: the window hears
// of it as a size it did not set itself.
void ResizeByHand(QWindow *Window, const QSize &Size);

// R as "(x,y wxh)", for a failure message.
inline std::string RectText(const QRect &R)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height()).toStdString();
}
