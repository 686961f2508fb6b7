#pragma once
// Pictures embedded in a problem's rich text, as an author's editor writes
// them.

#include "richtextxml/RVXmlRoutines.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// A grey JPEG of Size, all of one Shade (a dark one prints as ink).
inline QByteArray GreyJpeg(QSize Size, int Shade)
{
    QImage image(Size, QImage::Format_Grayscale8);
    image.fill(qRgb(Shade, Shade, Shade));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return buffer.data();
}

// The rich-text item of Jpeg embedded, shown 400 by 300.
inline QString EmbeddedJpeg(const QByteArray &Jpeg)
{
    return QStringLiteral("<image class=\"TJPEGImage\" img=\"%1\" width=\"400\" height=\"300\"/>")
        .arg(RVBinaryToHex(Jpeg));
}
