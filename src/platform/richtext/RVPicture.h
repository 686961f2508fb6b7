#pragma once
// Pictures of the rich-text model. A picture keeps the bytes it was stored
// as together with its class name ("TBitmap", "TJPEGImage", ...), so that
// it is written back exactly as it was read; the decoded image is what a view
// paints. Image lists hold the equally sized images of bullets, hot spots and
// picture list markers.

#include "platform/richtext/RVColor.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

class TRVPicture
{
public:
    // The classes a stored picture may name.
    static bool IsCreatableClass(const QString &ClassName);
    // A picture of the named class built from its stored bytes; false when the
    // class is unknown or the bytes are not in that class's format (the
    // picture is then left unchanged).
    bool LoadFromData(const QString &ClassName, const QByteArray &Data);
    // A picture of the class whose format Data is in (a picture file as it
    // is stored on disk); false when it is in none of their formats.
    bool LoadFromFileData(const QByteArray &Data);
    // The class whose format Data (a picture file's bytes) is in; empty when
    // it is in none of theirs.
    static QString ClassOfFileData(const QByteArray &Data);
    // The size Data of the named class decodes to, read from its header
    // before any pixel is: empty for a metafile (kept as bytes, never
    // decoded), invalid when the header does not read.
    static QSize DecodedSize(const QString &ClassName, const QByteArray &Data);
    // The scans a JPEG's bytes hold, counted from its markers before any
    // pixel is decoded: each scan of a progressive JPEG passes over every
    // pixel again, so a picture of few bytes repeating one scan costs what
    // its header does not say. 0 for bytes that are not a JPEG.
    static int JpegScanCount(const QByteArray &Data);
    // The most scans a JPEG is decoded with. Encoders write about ten
    // (libjpeg's progressive scripts 6 for grey and 10 for colour); a
    // script that splits every component's coefficients into many bands
    // and bits stays well within. A picture of the largest size the budget
    // allows decodes in under 3 s of processor time at this many.
    static constexpr int MaxJpegScans = 100;
    // A bitmap picture holding Image, stored as BMP bytes.
    static TRVPicture FromImage(const QImage &Image);

    bool IsEmpty() const { return ClassName.isEmpty() || Data.isEmpty(); }
    bool IsBitmap() const { return ClassName == QLatin1String("TBitmap"); }

    QString ClassName;
    QByteArray Data;
    QImage Image;
    // Transparency of bitmaps.
    bool Transparent = false;
    bool TransparentModeFixed = false;
    TColor TransparentColor = 0;

    bool operator==(const TRVPicture &Other) const
    {
        return ClassName == Other.ClassName && Data == Other.Data && Transparent == Other.Transparent
               && TransparentModeFixed == Other.TransparentModeFixed && TransparentColor == Other.TransparentColor;
    }
};

// BMP bytes of an image (the stored form of bitmaps).
QByteArray RVImageToBmp(const QImage &Image);
// The image of BMP bytes; a null image when they are not a bitmap.
QImage RVBmpToImage(const QByteArray &Data);

class TRVImageList
{
public:
    TRVImageList(int Width, int Height) : Width(Width), Height(Height) {}
    int Width;
    int Height;
    // The colour drawn as transparent (00BBGGRR), taken from an image's
    // top-left pixel when the list is built from stored bitmaps.
    TColor TransparentColor = rvcolors::clNone;
    QList<QImage> Images;

    int Count() const { return int(Images.size()); }
    int Add(const QImage &Image);
};
