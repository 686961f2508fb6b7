#pragma once
// Loading and saving rich-text XML in tests, through the component.

#include "richtextxml/RichViewXML.h"

#include <QBuffer>
#include <QImage>

namespace richtext_test {

inline void Load(TRVDocument &Doc, const QByteArray &Text, TRichViewXML *Component = nullptr)
{
    TRichViewXML local;
    TRichViewXML &c = Component ? *Component : local;
    c.RichView = &Doc;
    QByteArray bytes = Text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    c.LoadFromStream(buffer);
}

inline QByteArray Save(TRVDocument &Doc, TRichViewXML *Component = nullptr)
{
    TRichViewXML local;
    TRichViewXML &c = Component ? *Component : local;
    c.RichView = &Doc;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    c.SaveToStream(buffer);
    return bytes;
}

// Saved with the settings the problem document uses for its rich text.
inline QByteArray SaveLikeProblem(TRVDocument &Doc)
{
    TRichViewXML c;
    c.SaveBackground = false;
    c.SaveStyles = false;
    c.UseStyleNames = true;
    return Save(Doc, &c);
}

inline QByteArray Doc(const QByteArray &Items) { return "<rvxml><document>" + Items + "</document></rvxml>"; }

inline QImage SmallImage(QRgb Color, int W = 2, int H = 2)
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Color);
    return image;
}

inline QString Hex(const QByteArray &Data) { return QString::fromLatin1(Data.toHex().toUpper()); }

// "<?xml ...?>", the root and document lines around Body when written with
// the problem document's settings.
inline QByteArray ProblemText(const QByteArray &Body, const char *StringTags = "0")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<rvxml>\r\n<document stringtags=\"") + StringTags
           + "\">\r\n" + Body + "</document>\r\n</rvxml>\r\n";
}

} // namespace richtext_test
