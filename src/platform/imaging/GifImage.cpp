/*
 * Encodes an image as a one-frame GIF in memory, then puts the bytes on disk. The encoder's output
 * goes through a callback into a byte array, so SaveGifFile opens its target only after WriteGif
 * has returned a complete file. An empty array signals failure between the two.
 */
#include "platform/imaging/GifImage.h"

#include <QSaveFile>

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace {

// giflib treats a returned count other than Length as a write error; UserData is the array given
// to EGifOpen.
int AppendBytes(GifFileType *File, const GifByteType *Data, int Length)
{
    static_cast<QByteArray *>(File->UserData)->append(reinterpret_cast<const char *>(Data), Length);
    return Length;
}

struct TGifCloser
{
    void operator()(GifFileType *File) const
    {
        int error = 0;
        EGifCloseFile(File, &error);
    }
};

struct TMapFreer
{
    void operator()(ColorMapObject *Map) const { GifFreeMapObject(Map); }
};

constexpr int MaxGifSide = 65535;

} // namespace

QByteArray WriteGif(const QImage &Image)
{
    if (Image.isNull() || Image.width() > MaxGifSide || Image.height() > MaxGifSide)
        return QByteArray();
    // Exact for an image of up to 256 colours: no dithering, the table is
    // the image's own colours.
    const QImage indexed = Image.convertToFormat(QImage::Format_RGB32)
                               .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QList<QRgb> colours = indexed.colorTable();
    // giflib takes only whole powers of two, at least two entries.
    int bits = 1;
    // Five colours, for example, stop at bits = 3, a table of eight entries.
    while ((1 << bits) < colours.size() && bits < 8)
        ++bits;
    std::unique_ptr<ColorMapObject, TMapFreer> map(GifMakeMapObject(1 << bits, nullptr));
    if (!map)
        return QByteArray();
    for (int i = 0; i < map->ColorCount; ++i) {
        // Entries past the image's own colours are black padding.
        const QRgb c = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }

    // Declared before gif so that it is destroyed after it: closing on an early return still
    // appends here.
    QByteArray out;
    int error = 0;
    std::unique_ptr<GifFileType, TGifCloser> gif(EGifOpen(&out, AppendBytes, &error));
    if (!gif)
        return QByteArray();
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), indexed.width(), indexed.height(), bits, 0, map.get()) == GIF_ERROR
        || EGifPutImageDesc(gif.get(), 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_ERROR)
        return QByteArray();
    std::vector<GifPixelType> line(size_t(indexed.width()));
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *row = indexed.constScanLine(y);
        // EGifPutLine takes a writable buffer and may mask pixels in place, so it gets a copy,
        // without the row's alignment padding.
        line.assign(row, row + indexed.width());
        if (EGifPutLine(gif.get(), line.data(), indexed.width()) == GIF_ERROR)
            return QByteArray();
    }
    // Closing writes the trailer; a failure there leaves a truncated file.
    GifFileType *raw = gif.release();
    // EGifCloseFile frees the handle, so gif had to give it up first or TGifCloser would close it
    // again.
    if (EGifCloseFile(raw, &error) == GIF_ERROR)
        return QByteArray();
    return out;
}

bool SaveGifFile(const QImage &Image, const QString &FileName)
{
    const QByteArray bytes = WriteGif(Image);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
