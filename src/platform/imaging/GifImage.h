#pragma once
// GIF (89a) files of images: Qt reads GIF but does not write it, so the
// writing goes through giflib. One frame, no transparency. An image of at
// most 256 colours keeps its colours exactly; one of more is reduced to
// 256 first.

#include <QByteArray>
#include <QImage>
#include <QString>

// The whole file; empty for a null image, one wider or higher than a GIF
// can state (65535 pixels), or when the encoder fails.
QByteArray WriteGif(const QImage &Image);

// Writes WriteGif's bytes to FileName, replacing it only once the whole
// file is written. False, leaving any old file alone, when there is nothing
// to write or the file cannot be written.
bool SaveGifFile(const QImage &Image, const QString &FileName);
