/*
 * Converts bytes to printable lines and back, six bits to a character. EncodeLine and DecodeLine
 * handle one line in a given mode, and both check the mode and the line length before converting.
 * StreamToLines and LinesToStream run whole streams through them in mode 1, each line standing on
 * its own. The decoder's tables are built once and shared.
 */
#include "figures/LineCodec.h"

#include "utils/Exceptions.h"

#include <algorithm>
#include <array>

namespace {

const char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void CheckMode(int Mode)
{
    if (Mode < 0 || Mode > 2)
        throw ERangeError(QStringLiteral("Line codec mode %1 is not 0, 1 or 2").arg(Mode));
}

[[noreturn]] void LineTooLong(qsizetype Length)
{
    throw EIntOverflow(
        QStringLiteral("Encoded line of %1 characters is longer than %2").arg(Length).arg(CodecMaxLineLength));
}

// V must be within 0..63; the callers mask or shift each value down to six bits.
QChar EncodeValue(int Mode, int V)
{
    if (Mode == 0)
        return QLatin1Char(V == 0 ? '`' : char(32 + V));
    return QLatin1Char(Base64Alphabet[V]);
}

// The value of a character in a mode's alphabet; -1 for a character the
// decoder skips, -2 for Base64's "=" that ends the data.
struct TDecodeTables
{
    // Entries up to 127 are enough, because DecodeLine refuses codes above 126 before it looks one
    // up.
    std::array<int, 128> UU{};
    std::array<int, 128> Base64{};
    TDecodeTables()
    {
        UU.fill(-1);
        Base64.fill(-1);
        for (int c = 32; c < 96; ++c)
            UU[c] = c - 32;
        // Both the blank (from the loop above) and the back quote stand for 0.
        UU['`'] = 0;
        for (int v = 0; v < 64; ++v)
            Base64[static_cast<unsigned char>(Base64Alphabet[v])] = v;
        Base64['='] = -2;
    }
};

const TDecodeTables &Tables()
{
    static const TDecodeTables tables;
    return tables;
}

} // namespace

QString EncodeLine(int Mode, QByteArrayView Buffer, int Size)
{
    CheckMode(Mode);
    if (Size < 0 || Size > Buffer.size())
        throw ERangeError(
            QStringLiteral("Line codec size %1 outside the buffer of %2 bytes").arg(Size).arg(Buffer.size()));
    int count = Size;
    // Four bytes become a count of 6, giving eight data characters after the length character,
    // which still tells the true size.
    if (Mode == 0)
        count = (Size + 2) / 3 * 3;
    // The longest input that fits is 189 bytes in each mode: 252 characters in Base64, 253 in mode
    // 0. One byte more passes the limit.
    const qsizetype length = (Mode == 0 ? 1 : 0) + qsizetype(count + 2) / 3 * 4;
    if (count > CodecMaxLineLength || length > CodecMaxLineLength)
        LineTooLong(length);
    auto byte = [&](int I) { return I < Buffer.size() ? int(static_cast<unsigned char>(Buffer[I])) : 0; };
    QString out;
    out.reserve(length);
    if (Mode == 0)
        out += QLatin1Char(Size == 0 ? ' ' : char((Size - 1) % 64 + 33));
    for (int i = 0; i < count; i += 3) {
        const int left = count - i;
        const int b0 = byte(i), b1 = left > 1 ? byte(i + 1) : 0, b2 = left > 2 ? byte(i + 2) : 0;
        out += EncodeValue(Mode, b0 >> 2);
        out += EncodeValue(Mode, ((b0 & 3) << 4) | (b1 >> 4));
        // A last group of one byte gives two characters and one of two bytes gives three; the
        // padding follows below. The single byte 65 becomes "QQ==".
        if (left > 1)
            out += EncodeValue(Mode, ((b1 & 15) << 2) | (b2 >> 6));
        if (left > 2)
            out += EncodeValue(Mode, b2 & 63);
    }
    if (Mode != 0)
        while (out.size() % 4 != 0)
            out += QLatin1Char('=');
    return out;
}

QByteArray DecodeLine(int Mode, const QString &Line)
{
    CheckMode(Mode);
    if (Line.size() > CodecMaxLineLength)
        LineTooLong(Line.size());
    int count = 0, start = 0;
    const std::array<int, 128> *table = nullptr;
    if (Mode == 0) {
        if (Line.isEmpty())
            return {};
        const char16_t first = Line.at(0).unicode();
        if (!((first >= u' ' && first <= u'M') || first == u'`'))
            return {};
        count = (first - 32) % 64;
        start = 1;
        table = &Tables().UU;
    } else {
        // For "QQ==" the last character that is not "=" is at position 2, and 2 * 3 / 4 gives one
        // byte. An empty line gives 0.
        count = FindNthChar(QLatin1Char('='), Line, -1) * 3 / 4;
        table = &Tables().Base64;
    }
    QByteArray out(count, '\0');
    int filled = 0, bits = 0;
    unsigned acc = 0;
    // Stops once count bytes are filled, so characters after that point are neither decoded nor
    // checked.
    for (qsizetype i = start; i < Line.size() && filled < count; ++i) {
        const char16_t c = Line.at(i).unicode();
        if (c < 32 || c > 126)
            throw ERangeError(QStringLiteral("Character code %1 at position %2 is not allowed in an encoded line")
                                  .arg(int(c))
                                  .arg(i + 1));
        const int v = (*table)[c];
        if (v == -2)
            break;
        if (v < 0)
            continue;
        // Fewer than 8 bits are ever left over, so at most 13 are pending and the 24-bit mask
        // drops only used ones. Over four characters the pending bits run 6, 4, 2, 0.
        acc = ((acc << 6) | unsigned(v)) & 0xFFFFFFu;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[filled++] = char((acc >> bits) & 0xFF);
        }
    }
    return out;
}

void StreamToLines(const QByteArray &Stream, QStringList &Lines)
{
    // Since 45 is a multiple of three, only the last line can carry padding. An empty stream adds
    // no line.
    for (qsizetype at = 0; at < Stream.size(); at += CodecLineBytes) {
        const QByteArrayView chunk =
            QByteArrayView(Stream).sliced(at, std::min<qsizetype>(CodecLineBytes, Stream.size() - at));
        Lines.append(EncodeLine(1, chunk, int(chunk.size())));
    }
}

void LinesToStream(const QStringList &Lines, QByteArray &Stream)
{
    for (const QString &line : Lines)
        Stream += DecodeLine(1, line);
}

int FindNthChar(QChar Ch, const QString &Text, int N)
{
    const qsizetype n = Text.size();
    if (N >= 0) {
        int left = N == 0 ? 1 : N;
        for (qsizetype i = 0; i < n; ++i)
            if (Text.at(i) != Ch && --left == 0)
                return int(i + 1);
    } else {
        // Widened before the sign change, because the negative of the smallest int does not fit an
        // int.
        long long left = -(long long)N;
        for (qsizetype i = n - 1; i >= 0; --i)
            if (Text.at(i) != Ch && --left == 0)
                return int(i + 1);
    }
    return 0;
}
