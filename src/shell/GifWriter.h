#pragma once
// A GIF (89a) file of an image, which Qt reads but does not write: the
// image reduced to at most 256 colours, LZW-compressed, one frame.

#include <QByteArray>
#include <QImage>

// Empty for a null image.
QByteArray WriteGif(const QImage &Image);
