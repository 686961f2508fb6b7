// The line codec that stores figure pictures as text: Base64 and UU lines
// both ways, the byte count rule that keeps blanks counted, the line
// lengths of a stream, a random round trip, and the errors of bad input.

#include "figures/LineCodec.h"

#include "utils/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

QByteArray Bytes(const char *Text) { return QByteArray(Text); }

TEST(LineCodec, EncodesAndDecodesLinesInEveryMode)
{
    struct Case
    {
        int Mode;
        QByteArray Data;
        const char *Line;
    } cases[] = {
        {1, Bytes("abc"), "YWJj"},
        {1, Bytes("ab"), "YWI="},
        {2, Bytes("a"), "YQ=="},
        {1, QByteArray(), ""},
        {1, QByteArray("\xFF\xFE\x00", 3), "//4A"},
        // UU: the length character 32 + n, then the data in whole groups
        // of three; a zero value is the back quote.
        {0, Bytes("abc"), "#86)C"},
        {0, QByteArray("\x00\x00\x00", 3), "#````"},
        {0, Bytes("Cat"), "#0V%T"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeLine(c.Mode, c.Data, int(c.Data.size())), QLatin1String(c.Line)) << c.Mode << " " << c.Line;
        EXPECT_EQ(DecodeLine(c.Mode, QLatin1String(c.Line)), c.Data) << c.Mode << " " << c.Line;
    }
}

TEST(LineCodec, UUTakesWholeGroupsAndReadsBlanksAsZero)
{
    // One byte is encoded with the two bytes after it in the buffer, as a
    // group of three; the length character still says one.
    const QByteArray buffer("abc", 3);
    EXPECT_EQ(EncodeLine(0, buffer, 1), QStringLiteral("!86)C"));
    EXPECT_EQ(DecodeLine(0, QStringLiteral("!86)C")), QByteArray("a"));
    // Past the buffer the group is filled with zero bytes.
    EXPECT_EQ(EncodeLine(0, QByteArray("a"), 1), QStringLiteral("!80``"));
    // A blank reads as the back quote does: zero.
    EXPECT_EQ(DecodeLine(0, QStringLiteral("#    ")), QByteArray(3, '\0'));
    EXPECT_EQ(DecodeLine(0, QStringLiteral("`")), QByteArray());
    // A first character outside blank..M and the back quote: no data.
    for (const char *line : {"N86)C", "a86)C", ""})
        EXPECT_EQ(DecodeLine(0, QLatin1String(line)), QByteArray()) << line;
    // 45 bytes make the UU line of 61 characters starting with "M".
    const QByteArray full(45, 'x');
    const QString uu = EncodeLine(0, full, 45);
    EXPECT_EQ(uu.size(), 61);
    EXPECT_EQ(uu.at(0), QLatin1Char('M'));
    EXPECT_EQ(DecodeLine(0, uu), full);
}

TEST(LineCodec, Base64CountsBlanksButSkipsThem)
{
    // "YW Jj" has its last data character at position 5: 15 / 4 = 3 bytes
    // are promised, and the data after skipping the blank fill all three.
    EXPECT_EQ(DecodeLine(1, QStringLiteral("YW Jj")), Bytes("abc"));
    // "YW  I=" promises 5 * 3 / 4 = 3 bytes but holds only "ab": the line
    // ends in a zero byte.
    EXPECT_EQ(DecodeLine(1, QStringLiteral("YW  I=")), QByteArray("ab\0", 3));
    // "=" ends the data even when more follows; trailing blanks count too.
    EXPECT_EQ(DecodeLine(1, QStringLiteral("YQ==YWJj")), QByteArray("a\0\0\0\0\0", 6));
    EXPECT_EQ(DecodeLine(1, QStringLiteral("YWJj    ")), QByteArray("abc\0\0\0", 6));
    // A line of blanks or of padding only holds nothing.
    EXPECT_EQ(DecodeLine(1, QStringLiteral("    ")), QByteArray(3, '\0'));
    EXPECT_EQ(DecodeLine(1, QStringLiteral("====")), QByteArray());
}

TEST(LineCodec, StreamsBecomeLinesOf45Bytes)
{
    QByteArray data;
    for (int i = 0; i < 100; ++i)
        data += char(i * 7);
    QStringList lines;
    StreamToLines(data, lines);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 60);
    EXPECT_EQ(lines[1].size(), 60);
    EXPECT_EQ(lines[2].size(), 16);
    EXPECT_TRUE(lines[2].endsWith(QLatin1String("=="))) << lines[2].toStdString();
    EXPECT_FALSE(lines[1].contains(QLatin1Char('=')));
    QByteArray back;
    LinesToStream(lines, back);
    EXPECT_EQ(back, data);

    // Both append to what is there.
    StreamToLines(QByteArray("abc"), lines);
    EXPECT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.last(), QStringLiteral("YWJj"));
    LinesToStream({QStringLiteral("YWI=")}, back);
    EXPECT_EQ(back.size(), 102);
    EXPECT_TRUE(back.endsWith("ab"));

    // Nothing gives no lines, and an empty line no bytes.
    QStringList none;
    StreamToLines(QByteArray(), none);
    EXPECT_TRUE(none.isEmpty());
    QByteArray empty;
    LinesToStream({QString(), QString()}, empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(LineCodec, RandomBytesRoundTrip)
{
    std::mt19937 random(20261212);
    for (int size : {0, 1, 2, 3, 44, 45, 46, 89, 90, 91, 1000, 4099}) {
        QByteArray data(size, '\0');
        for (char &b : data)
            b = char(random() & 0xFF);
        QStringList lines;
        StreamToLines(data, lines);
        EXPECT_EQ(lines.size(), (size + 44) / 45) << size;
        for (const QString &line : lines)
            for (QChar c : line)
                ASSERT_TRUE(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('/')
                            || c == QLatin1Char('='))
                    << size;
        QByteArray back;
        LinesToStream(lines, back);
        EXPECT_EQ(back, data) << size;
    }
    // UU lines of every length up to 45 round-trip too.
    for (int n = 1; n <= 45; ++n) {
        QByteArray data(n, '\0');
        for (char &b : data)
            b = char(random() & 0xFF);
        EXPECT_EQ(DecodeLine(0, EncodeLine(0, data, n)), data) << n;
    }
}

TEST(LineCodec, BadInputRaises)
{
    const QByteArray abc("abc");
    for (int mode : {-1, 3, 100}) {
        EXPECT_THROW(EncodeLine(mode, abc, 3), ERangeError) << mode;
        EXPECT_THROW(DecodeLine(mode, QStringLiteral("YWJj")), ERangeError) << mode;
    }
    // Characters outside 32..126, wherever they stand before the data end.
    for (const QString &line :
         {QStringLiteral("YW\tJj"), QStringLiteral("\rYWJj"), QStringLiteral("YW\u00e9J"), QStringLiteral("YW\x7fJ")})
        EXPECT_THROW(DecodeLine(1, line), ERangeError) << line.toStdString();
    EXPECT_THROW(DecodeLine(0, QStringLiteral("#86\n)C")), ERangeError);
    // Lines beyond 255 characters overflow, both ways; 189 bytes (252
    // characters) still fit.
    const QByteArray big(190, 'x');
    EXPECT_THROW(EncodeLine(1, big, 190), EIntOverflow);
    EXPECT_EQ(EncodeLine(1, big, 189).size(), 252);
    EXPECT_THROW(EncodeLine(0, big, 190), EIntOverflow);
    EXPECT_THROW(DecodeLine(1, QString(256, QLatin1Char('A'))), EIntOverflow);
    EXPECT_EQ(DecodeLine(1, QString(255, QLatin1Char('A'))).size(), 191);
    // A size outside the buffer is refused, not read past.
    EXPECT_THROW(EncodeLine(1, abc, 4), ERangeError);
    EXPECT_THROW(EncodeLine(1, abc, -1), ERangeError);
    // The messages are ours and say what is wrong.
    try {
        DecodeLine(1, QStringLiteral("YW\tJj"));
        FAIL();
    } catch (const ERangeError &e) {
        EXPECT_TRUE(e.Message.contains(QLatin1String("9"))) << e.what();
    }
}

TEST(LineCodec, FindNthCharFromBothEnds)
{
    struct Case
    {
        const char *Text;
        int N, Position;
    } cases[] = {
        {"==ab=c==", 1, 3},  {"==ab=c==", 0, 3},  {"==ab=c==", 2, 4},  {"==ab=c==", 3, 6},
        {"==ab=c==", 4, 0},  {"==ab=c==", -1, 6}, {"==ab=c==", -2, 4}, {"==ab=c==", -3, 3},
        {"==ab=c==", -4, 0}, {"====", 1, 0},      {"====", -1, 0},     {"", 0, 0},
        {"abc", -1, 3},      {"abc", 3, 3},       {"abc", INT_MIN, 0}, {"abc", INT_MAX, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindNthChar(QLatin1Char('='), QLatin1String(c.Text), c.N), c.Position) << c.Text << " " << c.N;
}

} // namespace
