#include "PngFile.h"

#include <QFile>
#include <QImage>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// One file being written: chunks go straight to the file, and the first
// failed write is remembered so that the caller can say why.
class TPngWriter
{
public:
    explicit TPngWriter(QFile &File) : m_File(File) {}

    bool Ok() const { return m_Ok; }

    void Write(const void *Data, size_t Length)
    {
        if (m_Ok && m_File.write(static_cast<const char *>(Data), qint64(Length)) != qint64(Length))
            m_Ok = false;
    }

    // A chunk: its length, its type, its data and the CRC of type and data.
    void Chunk(const char (&Type)[5], const unsigned char *Data, size_t Length)
    {
        unsigned char head[8];
        PutBig(head, std::uint32_t(Length));
        for (int i = 0; i < 4; ++i)
            head[4 + i] = static_cast<unsigned char>(Type[i]);
        uLong crc = crc32(0L, head + 4, 4);
        if (Length)
            crc = crc32(crc, Data, uInt(Length));
        unsigned char tail[4];
        PutBig(tail, std::uint32_t(crc));
        Write(head, sizeof head);
        if (Length)
            Write(Data, Length);
        Write(tail, sizeof tail);
    }

    static void PutBig(unsigned char *To, std::uint32_t Value)
    {
        To[0] = static_cast<unsigned char>(Value >> 24);
        To[1] = static_cast<unsigned char>(Value >> 16);
        To[2] = static_cast<unsigned char>(Value >> 8);
        To[3] = static_cast<unsigned char>(Value);
    }

private:
    QFile &m_File;
    bool m_Ok = true;
};

// An RGB32 row as the RGB bytes of the file, in one pass.
void ToRgb(const QRgb *From, int Width, unsigned char *To)
{
    for (int x = 0; x < Width; ++x) {
        const QRgb pixel = From[x];
        To[3 * x] = static_cast<unsigned char>(qRed(pixel));
        To[3 * x + 1] = static_cast<unsigned char>(qGreen(pixel));
        To[3 * x + 2] = static_cast<unsigned char>(qBlue(pixel));
    }
}

// The image data: every row after its filter byte (0, none), deflated as
// one zlib stream and written in IDAT chunks of at most 64 KB.
bool WriteImageData(TPngWriter &Out, const QImage &Image, bool Alpha)
{
    z_stream zs{};
    if (deflateInit(&zs, 1) != Z_OK)
        return false;
    const size_t rowBytes = size_t(Image.width()) * (Alpha ? 4 : 3);
    std::vector<unsigned char> row(rowBytes + 1, 0);
    std::vector<unsigned char> chunk(64 * 1024);
    bool ok = true;
    auto drain = [&](int Flush) {
        do {
            zs.next_out = chunk.data();
            zs.avail_out = uInt(chunk.size());
            const int rc = deflate(&zs, Flush);
            if (rc == Z_STREAM_ERROR) {
                ok = false;
                return;
            }
            const size_t made = chunk.size() - zs.avail_out;
            if (made)
                Out.Chunk("IDAT", chunk.data(), made);
        } while (zs.avail_out == 0 && Out.Ok());
    };
    for (int y = 0; y < Image.height() && ok && Out.Ok(); ++y) {
        if (Alpha)
            std::copy_n(Image.constScanLine(y), rowBytes, row.begin() + 1);
        else
            ToRgb(reinterpret_cast<const QRgb *>(Image.constScanLine(y)), Image.width(), row.data() + 1);
        zs.next_in = row.data();
        zs.avail_in = uInt(row.size());
        drain(Z_NO_FLUSH);
    }
    if (ok && Out.Ok())
        drain(Z_FINISH);
    deflateEnd(&zs);
    return ok;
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

    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Error = file.errorString();
        return false;
    }
    TPngWriter out(file);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.Write(signature, sizeof signature);
    std::array<unsigned char, 13> header{};
    TPngWriter::PutBig(header.data(), std::uint32_t(image.width()));
    TPngWriter::PutBig(header.data() + 4, std::uint32_t(image.height()));
    header[8] = 8;               // bits a sample
    header[9] = alpha ? 6 : 2;   // RGBA or RGB
    // Compression, filter method and interlace stay 0.
    out.Chunk("IHDR", header.data(), header.size());
    const bool encoded = WriteImageData(out, image, alpha);
    out.Chunk("IEND", nullptr, 0);
    if (!encoded || !out.Ok() || !file.flush()) {
        Error = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the PNG encoder failed");
        // What was written stays, as with any other program's broken write:
        // the name may be a device or another program's file, not ours to
        // remove.
        return false;
    }
    return true;
}
