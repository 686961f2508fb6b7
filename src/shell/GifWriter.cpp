/*
 * Turns an image into the bytes of a one-frame GIF, built in memory. WriteGif reduces the colours,
 * writes header, palette and image descriptor, then cuts the code stream from Compress into
 * length-prefixed blocks. Compress does the LZW step and passes each code with its current width
 * to TBitPacker, which joins them into bytes.
 */
#include "shell/GifWriter.h"

#include <unordered_map>
#include <vector>

namespace {

// Packs variable-width codes least significant bit first, as GIF wants.
class TBitPacker
{
public:
    void Put(int Code, int Bits)
    {
        // Fewer than 8 bits stay behind between calls, so a code of up to 12 bits fits. Codes 4, 1
        // and 5 at 3 bits each give the byte 0x4C and leave one bit waiting.
        m_Acc |= quint32(Code) << m_Count;
        m_Count += Bits;
        while (m_Count >= 8) {
            Bytes.append(char(m_Acc & 0xFF));
            m_Acc >>= 8;
            m_Count -= 8;
        }
    }
    void Flush()
    {
        if (m_Count > 0)
            Bytes.append(char(m_Acc & 0xFF));
        m_Acc = 0;
        m_Count = 0;
    }
    QByteArray Bytes;

private:
    quint32 m_Acc = 0;
    int m_Count = 0;
};

void PutWord(QByteArray &Out, int Value)
{
    Out.append(char(Value & 0xFF));
    Out.append(char((Value >> 8) & 0xFF));
}

QByteArray Compress(const QImage &Indexed, int MinCodeSize)
{
    const int clear = 1 << MinCodeSize;
    const int end = clear + 1;
    TBitPacker out;
    std::unordered_map<quint32, int> table;
    // With a code size of 2, pixels are codes 0 to 3, clear is 4, end is 5 and the first table
    // entry is 6.
    int next = end + 1;
    int width = MinCodeSize + 1;
    out.Put(clear, width);
    int prefix = -1;
    for (int y = 0; y < Indexed.height(); ++y) {
        const uchar *row = Indexed.constScanLine(y);
        for (int x = 0; x < Indexed.width(); ++x) {
            const int pixel = row[x];
            if (prefix < 0) {
                prefix = pixel;
                continue;
            }
            // A prefix is below 4096 and a pixel below 256, so each pair has its own key.
            const quint32 key = (quint32(prefix) << 8) | quint32(pixel);
            const auto found = table.find(key);
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            out.Put(prefix, width);
            if (next < 4096) {
                table.emplace(key, next);
                // The decoder widens its codes one entry later than the
                // encoder adds it.
                if (next == (1 << width) && width < 12)
                    ++width;
                ++next;
            } else {
                // The 12-bit codes are used up; the clear code, still at the old width, makes the
                // decoder start over too.
                out.Put(clear, width);
                table.clear();
                next = end + 1;
                width = MinCodeSize + 1;
            }
            prefix = pixel;
        }
    }
    if (prefix >= 0)
        out.Put(prefix, width);
    out.Put(end, width);
    out.Flush();
    return out.Bytes;
}

} // namespace

QByteArray WriteGif(const QImage &Image)
{
    if (Image.isNull())
        return QByteArray();
    const QImage indexed = Image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QList<QRgb> colours = indexed.colorTable();
    int bits = 1;
    while ((1 << bits) < colours.size() && bits < 8)
        ++bits;
    // The header can state only powers of two: 5 colours give 3 bits and a palette padded with
    // black to 8.
    colours.resize(1 << bits, qRgb(0, 0, 0));
    const int minCodeSize = std::max(2, bits);

    QByteArray gif("GIF89a");
    PutWord(gif, indexed.width());
    PutWord(gif, indexed.height());
    gif.append(char(0x80 | ((bits - 1) << 4) | (bits - 1))); // global colour table
    gif.append(char(0));                                      // background
    gif.append(char(0));                                      // aspect
    for (QRgb c : colours) {
        gif.append(char(qRed(c)));
        gif.append(char(qGreen(c)));
        gif.append(char(qBlue(c)));
    }
    gif.append(',');
    PutWord(gif, 0);
    PutWord(gif, 0);
    PutWord(gif, indexed.width());
    PutWord(gif, indexed.height());
    gif.append(char(0));
    gif.append(char(minCodeSize));
    const QByteArray data = Compress(indexed, minCodeSize);
    // A block's length is one byte, so 600 bytes go out as 255, 255 and 90.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - i);
        gif.append(char(n));
        gif.append(data.constData() + i, n);
    }
    gif.append(char(0));
    gif.append(';');
    return gif;
}
