#include "platform/richtext/RVPicture.h"

#include <QBuffer>
#include <QImageReader>

namespace {

const char *FormatOfClass(const QString &ClassName)
{
    if (ClassName == QLatin1String("TBitmap"))
        return "BMP";
    if (ClassName == QLatin1String("TIcon"))
        return "ICO";
    if (ClassName == QLatin1String("TJPEGImage"))
        return "JPEG";
    if (ClassName == QLatin1String("TGIFImage"))
        return "GIF";
    return nullptr;
}

// Windows metafiles are kept as bytes; they are recognised by their headers
// (an enhanced metafile record, a placeable or a plain metafile header).
bool LooksLikeMetafile(const QByteArray &Data)
{
    if (Data.size() < 18)
        return false;
    const auto u8 = [&](int i) { return uint8_t(Data[i]); };
    if (u8(0) == 0xD7 && u8(1) == 0xCD && u8(2) == 0xC6 && u8(3) == 0x9A)
        return true;
    if (u8(0) == 1 && u8(1) == 0 && u8(2) == 0 && u8(3) == 0 && Data.size() >= 44 && u8(40) == 0x20
        && u8(41) == 0x45 && u8(42) == 0x4D && u8(43) == 0x46)
        return true;
    return (u8(0) == 1 || u8(0) == 2) && u8(1) == 0 && u8(2) == 9 && u8(3) == 0;
}

} // namespace

bool TRVPicture::IsCreatableClass(const QString &ClassName)
{
    return FormatOfClass(ClassName) != nullptr || ClassName == QLatin1String("TMetafile");
}

bool TRVPicture::LoadFromData(const QString &Class, const QByteArray &Bytes)
{
    QImage image;
    if (Class == QLatin1String("TMetafile")) {
        if (!LooksLikeMetafile(Bytes))
            return false;
    } else {
        const char *format = FormatOfClass(Class);
        if (!format || !image.loadFromData(Bytes, format))
            return false;
    }
    ClassName = Class;
    Data = Bytes;
    Image = image;
    return true;
}

bool TRVPicture::LoadFromFileData(const QByteArray &Bytes)
{
    const QString cls = ClassOfFileData(Bytes);
    return !cls.isEmpty() && LoadFromData(cls, Bytes);
}

QString TRVPicture::ClassOfFileData(const QByteArray &Bytes)
{
    if (LooksLikeMetafile(Bytes))
        return QStringLiteral("TMetafile");
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    for (const char *cls : {"TBitmap", "TJPEGImage", "TGIFImage", "TIcon"})
        if (format == QByteArray(FormatOfClass(QLatin1String(cls))).toLower())
            return QLatin1String(cls);
    return {};
}

QSize TRVPicture::DecodedSize(const QString &Class, const QByteArray &Bytes)
{
    if (Class == QLatin1String("TMetafile"))
        return QSize(0, 0);
    const char *format = FormatOfClass(Class);
    if (!format)
        return {};
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, format).size();
}

TRVPicture TRVPicture::FromImage(const QImage &Img)
{
    TRVPicture p;
    p.ClassName = QStringLiteral("TBitmap");
    p.Data = RVImageToBmp(Img);
    p.Image = Img;
    return p;
}

QByteArray RVImageToBmp(const QImage &Image)
{
    QByteArray bytes;
    if (Image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Image.save(&buffer, "BMP");
    return bytes;
}

QImage RVBmpToImage(const QByteArray &Data)
{
    QImage image;
    if (Data.isEmpty() || !image.loadFromData(Data, "BMP"))
        return {};
    return image;
}

int TRVImageList::Add(const QImage &Image)
{
    Images.append(Image);
    return int(Images.size() - 1);
}
