#include "PaintTestSupport.h"

#include "platform/paint/RasterFont.h"

#include <QFontMetricsF>

namespace {

constexpr Color32 White = 0xFFFFFFFFu;
constexpr Color32 Black = 0xFF000000u;

TEST(RasterTextMeasure, FakeFontBoxesByLevel)
{
    const FakeRasterFont font(8, 10, 3);
    struct Case
    {
        const char *what;
        const char16_t *text;
        int level;
        QSize expected;
    };
    const Case cases[] = {
        {"level 0 is the plain size", u"abc", 0, {24, 13}},
        {"level 2 adds the partial pixel", u"abc", 2, {25, 13}},
        {"level 7 is level 4", u"abc", 7, {25, 13}},
        {"level -1 is level 0", u"abc", -1, {24, 13}},
        {"a line break starts a line", u"a\nbcd", 0, {24, 26}},
        {"carriage return and line feed", u"ab\r\ncd", 0, {16, 26}},
        {"empty text is one empty line", u"", 0, {0, 13}},
        {"empty text at level 2", u"", 2, {1, 13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(measureText(font, QStringView(c.text), c.level), c.expected);
    }
    EXPECT_EQ(measureWrappedText(font, u"aa bb cc", 0, 40), QSize(40, 26));
    EXPECT_EQ(measureWrappedText(font, u"aa bb cc", 0, 39), QSize(16, 39));
    EXPECT_EQ(measureWrappedText(font, u"abcdefgh ij", 0, 16), QSize(64, 26)); // a long word keeps its line
    EXPECT_EQ(measureWrappedText(font, u"aa  bb", 2, 16), QSize(17, 26));     // spaces at a break go
    EXPECT_EQ(measureText(font, u"aa bb cc", 0), QSize(64, 13));              // no wrapping unasked

    QRect r(5, 7, 1, 1);
    Bitmap32 unused(1, 1);
    drawText(unused, font, u"abc", 2, Black, r, TextFlag::CalcRect);
    EXPECT_EQ(r, QRect(5, 7, 25, 13));
    EXPECT_EQ(unused.pixel(0, 0), 0u);
}

TEST(RasterTextDraw, PlacementColourAndCentring)
{
    const FakeRasterFont font(8, 10, 3);
    Bitmap32 b(100, 60);
    b.clear(White);

    QRect r(10, 2, 0, 0);
    drawText(b, font, u"ab", 0, Black, r, TextFlag::Left);
    EXPECT_EQ(b.pixel(10, 2), Black);   // the glyph box starts at the top-left corner
    EXPECT_EQ(b.pixel(16, 11), Black);
    EXPECT_EQ(b.pixel(17, 5), White);   // the gap between glyph boxes
    EXPECT_EQ(b.pixel(18, 5), Black);
    EXPECT_EQ(b.pixel(12, 12), White);  // the descent is empty

    // Colour with alpha $80: red laid over at half strength.
    r = QRect(40, 2, 0, 0);
    drawText(b, font, u"a", 2, 0x80FF0000u, r, 0);
    EXPECT_COLOR_NEAR(b.pixel(43, 6), 0xFFFF7F7Fu, 1);

    // Centred in the rectangle both ways: box 16 x 13 at level 0 in 100 x 33.
    r = QRect(0, 20, 100, 33);
    drawText(b, font, u"ab", 0, Black, r, TextFlag::Center | TextFlag::VCenter);
    EXPECT_EQ(b.pixel(41, 30), White);
    EXPECT_EQ(b.pixel(42, 30), Black);
    EXPECT_EQ(b.pixel(45, 30), Black); // top row: 20 + (33 - 13) / 2
    EXPECT_EQ(b.pixel(45, 29), White);
    // Wrapped and centred, each line is centred in the block.
    Bitmap32 w(60, 40);
    w.clear(White);
    r = QRect(0, 0, 32, 40);
    drawText(w, font, u"aaa b", 0, Black, r, TextFlag::Center | TextFlag::WordBreak);
    EXPECT_EQ(w.pixel(4, 5), Black); // "aaa" starts at (32 - 24) / 2
    EXPECT_EQ(w.pixel(3, 5), White);
    EXPECT_EQ(w.pixel(12, 18), Black); // "b" centred: 4 + (24 - 8) / 2
    EXPECT_EQ(w.pixel(11, 18), White);

    Bitmap32 shown(100, 100);
    shown.clear(White);
    b.drawTo(shown, 0, 0);
    w.drawTo(shown, 0, 60);
    writePng(shown, "text_fake");
}

TEST(RasterTextDraw, FacesOfTheDocumentsResolveToTheirStandIns)
{
    const std::pair<const char *, const char *> faces[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const auto &[asked, got] : faces) {
        QFont qf(QString::fromLatin1(asked));
        qf.setPixelSize(14);
        const QtRasterFont font(qf);
        ASSERT_TRUE(font.isValid()) << asked;
        EXPECT_EQ(font.rawFont().familyName(), QString::fromLatin1(got)) << asked;
    }
}

TEST(RasterTextDraw, RealFontMeasuresWithQtAndDrawsAntialiased)
{
    QFont qf(QStringLiteral("Liberation Sans"));
    qf.setPixelSize(20);
    const QtRasterFont font(qf);
    ASSERT_TRUE(font.isValid());
    const QFontMetricsF fm(qf);
    EXPECT_NEAR(font.advance(u"Ledger 42"), fm.horizontalAdvance(QStringLiteral("Ledger 42")), 0.5);
    EXPECT_NEAR(font.ascent(), fm.ascent(), 0.5);
    EXPECT_NEAR(font.descent(), fm.descent(), 0.5);

    Bitmap32 b(220, 120);
    b.clear(White);
    QRect r(4, 4, 0, 0);
    const QSize box = measureText(font, u"Ledger 42", 2);
    drawText(b, font, u"Ledger 42", 2, Black, r, 0);
    int ink = 0, partial = 0, outside = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 220; ++x) {
            const Color32 p = b.pixel(x, y);
            if (p == White)
                continue;
            ++ink;
            partial += p != Black;
            outside += !QRect(QPoint(4, 4), box).contains(x, y);
        }
    }
    EXPECT_GT(ink, 100);
    EXPECT_GT(partial, 20); // antialiased edges
    EXPECT_EQ(outside, 0); // the descender of "g" is cut at the box

    // Outlines turned a quarter: the ink stands taller than wide.
    fillTextOutline(b, font, u"Figure", QPointF(150, 110), QTransform().rotate(-90), 0xFF0000C0u, true);
    int left = 220, right = 0, top = 120, bottom = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 120; x < 220; ++x) {
            if (b.pixel(x, y) != White) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GT(bottom - top, 2 * (right - left));
    EXPECT_LE(bottom, 110);
    EXPECT_LT(left, 150 - 10); // glyphs stand on the left of the turned baseline,
    EXPECT_LE(right, 150 + 5); // only the descender of "g" crosses it
    writePng(b, "text_real");
}

} // namespace
