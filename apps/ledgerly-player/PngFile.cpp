#include "PngFile.h"

#include <QFile>
#include <QImage>

#include <png.h>

#include <csetjmp>
#include <vector>

namespace {

void WriteData(png_structp Png, png_bytep Data, png_size_t Length)
{
    auto *file = static_cast<QFile *>(png_get_io_ptr(Png));
    if (file->write(reinterpret_cast<const char *>(Data), qint64(Length)) != qint64(Length))
        png_error(Png, "write failed");
}

void Flush(png_structp) {}

// The caller says why a write failed; libpng's own words go nowhere.
[[noreturn]] void Fail(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }
void Warn(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back into Encode, whose frame holds
// no object with a destructor; everything it needs is made by the caller.
bool Encode(png_structp Png, png_infop Info, QFile &File, const QImage &Image, bool Alpha, bool FromRgb32,
            const png_bytep *Rows)
{
    if (setjmp(png_jmpbuf(Png)))
        return false;
    png_set_write_fn(Png, &File, WriteData, Flush);
    png_set_compression_level(Png, 1);
    png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(Png, Info, png_uint_32(Image.width()), png_uint_32(Image.height()), 8,
                 Alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(Png, Info);
    if (FromRgb32) {
        // 0xffRRGGBB words are B, G, R, 0xff in memory: swap to RGB and
        // drop the fourth byte while writing instead of converting first.
        png_set_bgr(Png);
        png_set_filler(Png, 0, PNG_FILLER_AFTER);
    }
    png_write_image(Png, const_cast<png_bytepp>(Rows));
    png_write_end(Png, Info);
    return true;
}

} // namespace

bool WritePngFile(const QImage &Image, const QString &FileName, QString &Error)
{
    if (Image.isNull()) {
        Error = QStringLiteral("there is no picture to write");
        return false;
    }
    // An opaque 32-bit picture (what a widget is drawn into) is written as
    // it is; any other opaque one as RGB, one with alpha as straight (not
    // premultiplied) RGBA.
    const bool alpha = Image.hasAlphaChannel();
    const bool rgb32 = Image.format() == QImage::Format_RGB32 && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const QImage image = rgb32 ? Image : Image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    std::vector<png_bytep> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[size_t(y)] = const_cast<png_bytep>(image.constScanLine(y));

    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Error = file.errorString();
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && Encode(png, info, file, image, alpha, rgb32, rows.data());
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!written || !file.flush()) {
        Error = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the PNG encoder failed");
        // What was written stays, as with any other program's broken write:
        // the name may be a device or another program's file, not ours to
        // remove.
        return false;
    }
    return true;
}
