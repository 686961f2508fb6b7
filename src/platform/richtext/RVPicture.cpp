/*
 * Turns stored picture bytes into a class name, the bytes and a decoded image, and back into BMP
 * bytes. A picture file is first matched to a class by its content and then goes through the same
 * loading as stored data with a known class. Metafiles are checked by header alone and get a null
 * image; the other classes are decoded by Qt under a fixed format name. The size and scan count
 * can be read without decoding pixels, and loading refuses a JPEG with too many scans before it
 * decodes.
 */
#include "platform/richtext/RVPicture.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// Null also for TMetafile, which has no Qt format name here, so callers test for that class
// separately.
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
    // The size test must come before the reads at 40 to 43, since the first guard only ensures 18
    // bytes.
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
        // The order matters: qstrcmp needs a non-null format, and scans are counted before the
        // costly decode. 100 scans pass, 101 fail.
        if (!format || (qstrcmp(format, "JPEG") == 0 && JpegScanCount(Bytes) > MaxJpegScans)
            || !image.loadFromData(Bytes, format))
            return false;
    }
    // Members change only after every check has passed, so a failed load keeps the old picture.
    // The transparency fields are not touched.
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
    // Lower case on both sides makes "jpeg" match "JPEG"; unrecognised bytes give an empty format,
    // which matches no class.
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

int TRVPicture::JpegScanCount(const QByteArray &Data)
{
    const auto *d = reinterpret_cast<const uchar *>(Data.constData());
    const qsizetype n = Data.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return 0;
    int scans = 0;
    qsizetype i = 2;
    while (i + 1 < n) {
        if (d[i] != 0xFF) { // not at a marker: the rest is not read as one
            ++i;
            continue;
        }
        const uchar marker = d[i + 1];
        if (marker == 0xFF) { // fill byte before a marker
            ++i;
            continue;
        }
        i += 2;
        if (marker == 0xD9) // end of image
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) // markers without a segment
            continue;
        if (i + 1 >= n)
            break;
        // The length counts its own two bytes, so 00 0C moves 12 on from the length field, just
        // past the segment. A length past the end simply ends the loop.
        i += (qsizetype(d[i]) << 8) | d[i + 1];
        if (marker != 0xDA)
            continue;
        ++scans;
        // The scan's coded data runs to the next marker: a 0xFF in it is
        // followed by a zero byte, or is a restart marker.
        while (i + 1 < n && !(d[i] == 0xFF && d[i + 1] != 0x00 && !(d[i + 1] >= 0xD0 && d[i + 1] <= 0xD7)))
            ++i;
    }
    return scans;
}

// A null image gives empty Data, so IsEmpty() is then true.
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
    // The new image's index: 0 for the first one added.
    return int(Images.size() - 1);
}
