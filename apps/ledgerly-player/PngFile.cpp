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

// What one encoding works on, all made by the caller: libpng reports errors
// by a long jump back into Encode, whose frame must hold no object with a
// destructor.
struct TPngJob
{
    QFile *File;
    // Opaque pictures are RGB32 here, the others straight RGBA8888.
    const QImage *Image;
    bool Alpha;
    // One row of RGB bytes, for opaque pictures.
    png_byte *Row;
};

// An RGB32 row as the RGB bytes of the file, in one pass (libpng's own
// byte swap and filler removal take two).
void ToRgb(const QRgb *From, int Width, png_byte *To)
{
    for (int x = 0; x < Width; ++x) {
        const QRgb pixel = From[x];
        To[3 * x] = png_byte(qRed(pixel));
        To[3 * x + 1] = png_byte(qGreen(pixel));
        To[3 * x + 2] = png_byte(qBlue(pixel));
    }
}

bool Encode(png_structp Png, png_infop Info, const TPngJob &Job)
{
    if (setjmp(png_jmpbuf(Png)))
        return false;
    const QImage &image = *Job.Image;
    png_set_write_fn(Png, Job.File, WriteData, Flush);
    png_set_compression_level(Png, 1);
    png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(Png, Info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 Job.Alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(Png, Info);
    for (int y = 0; y < image.height(); ++y) {
        if (Job.Alpha) {
            png_write_row(Png, image.constScanLine(y));
        } else {
            ToRgb(reinterpret_cast<const QRgb *>(image.constScanLine(y)), image.width(), Job.Row);
            png_write_row(Png, Job.Row);
        }
    }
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
    // An opaque picture (what a widget is drawn into is RGB32 already) is
    // written as RGB, one with alpha as straight (not premultiplied) RGBA.
    const bool alpha = Image.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB32;
    const QImage image = Image.format() == format ? Image : Image.convertToFormat(format);
    std::vector<png_byte> row(alpha ? 0 : size_t(image.width()) * 3);

    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Error = file.errorString();
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const TPngJob job{&file, &image, alpha, row.data()};
    const bool written = info && Encode(png, info, job);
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
