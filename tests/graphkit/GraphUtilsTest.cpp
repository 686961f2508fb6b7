/*
 * Checks the drawing helpers down to single pixels: stipple patterns, symbols, text boxes, styled
 * and thinned polylines, arrow heads, region markers and the distance behind hit tests. Most tests
 * paint on a fresh white canvas and then probe chosen pixels, count the ones that are not white,
 * or compare with a second picture made another way. Geometry goes in as fixed-point numbers,
 * written as a pixel count times F or built from reals by fp. Text sizes are mostly worked out
 * from a fake font with round metrics, and the dense lines come from a repeatable noise generator,
 * so the expected numbers hold on every run.
 */
#include "DrawTestSupport.h"

#include "graphkit/GraphUtils.h"
#include "utils/Exceptions.h"

#include <climits>
#include <cmath>

namespace {

// One pixel in fixed point: 50 * F is pixel 50, and F / 4 is a quarter of a pixel.
constexpr Fixed F = FixedOne;

// ---------------------------------------------------------- vocabulary

TEST(GraphWords, NameTablesFollowTheOrdinals)
{
    // The enumerators index the tables directly, so reordering either the enum or its table gives
    // a style the wrong name.
    EXPECT_EQ(LineStyleNames[grSolid], QLatin1String("Solid"));
    EXPECT_EQ(LineStyleNames[grDashed], QLatin1String("Dashed"));
    EXPECT_EQ(LineStyleNames[grDotted], QLatin1String("Dotted"));
    EXPECT_EQ(LineStyleNames[grDashDot], QLatin1String("Dashdot"));
    const char *shapes[] = {"None", "Circle", "Square", "Diamond", "Cross", "Plus", "Triangle"};
    // The same i indexes the local list, so this also requires grNone to be 0 and the shapes to
    // follow without gaps up to grTriangle.
    for (int i = grNone; i <= grTriangle; ++i)
        EXPECT_EQ(ShapeNames[i], QLatin1String(shapes[i]));
    EXPECT_EQ(VAlignmentNames[taTop], QLatin1String("Top"));
    EXPECT_EQ(VAlignmentNames[taBottom], QLatin1String("Bottom"));
    EXPECT_EQ(VAlignmentNames[taMiddle], QLatin1String("Middle"));
    EXPECT_EQ(HAlignmentNames[taLeftJustify], QLatin1String("Left"));
    EXPECT_EQ(HAlignmentNames[taRightJustify], QLatin1String("Right"));
    EXPECT_EQ(HAlignmentNames[taCenter], QLatin1String("Center"));
}

TEST(SetLineStylePattern, OnePixelPerCharacter)
{
    // T is white with alpha zero: the gaps of a pattern are transparent entries, not white paint,
    // so whatever lies under a dashed line stays visible.
    constexpr Color32 T = 0x00FFFFFFu, C = Red;
    Bitmap32 b = canvas();
    // A counter left over from an earlier line must not shift the new pattern; starting from 5
    // makes the reset to 0 below visible.
    b.setStippleCounter(5);
    SetLineStylePattern(b, grDotted, Red);
    EXPECT_EQ(b.stipple(), (std::vector<Color32>{C, C, T, T}));
    EXPECT_EQ(b.stippleCounter(), 0);
    SetLineStylePattern(b, grSolid, Red);
    // Solid is a pattern of a single entry that repeats for each pixel.
    EXPECT_EQ(b.stipple(), (std::vector<Color32>{C}));
    SetLineStylePattern(b, grDashed, Red);
    EXPECT_EQ(b.stipple(), (std::vector<Color32>{C, C, C, C, C, C, T, T, T, T, T, T}));
    SetLineStylePattern(b, grDashDot, Red);
    EXPECT_EQ(b.stipple(), (std::vector<Color32>{C, C, C, C, C, C, T, T, T, T, C, C, T, T, T, T}));
}

// ------------------------------------------------------------- symbols

TEST(DrawGraphSymbol, ShapesAroundTheirCentre)
{
    struct Probe
    {
        int x, y;
        Color32 expected;
    };
    struct Case
    {
        TKVGRShape shape;
        bool filled;
        std::vector<Probe> probes;
    };
    // The centre is (50, 50) and the size 5 is a half extent, so the square's left edge falls on x
    // = 45 and x = 57 is outside. The diamond leaves (46, 46) white because 4 + 4 is more than 5,
    // and the circle leaves (45, 45) white because that corner is about 7.1 away. The cross stops
    // short of (55, 55).
    const Case cases[] = {
        {grNone, true, {{50, 50, White}}},
        {grSquare, true, {{50, 50, Red}, {45, 50, Black}, {47, 53, Red}, {57, 50, White}}},
        {grSquare, false, {{50, 50, White}, {45, 50, Black}, {50, 45, Black}}},
        {grDiamond, true, {{50, 47, Red}, {46, 46, White}, {54, 54, White}}},
        {grTriangle, true, {{50, 53, Red}, {46, 47, White}, {50, 55, Black}}},
        {grCircle, true, {{50, 50, Red}, {45, 45, White}}},
        {grCross, false, {{46, 46, Black}, {50, 50, Black}, {54, 54, Black}, {55, 55, White},
                          {46, 54, Black}, {54, 46, Black}, {45, 45, White}, {50, 46, White}}},
    };
    // Eight slots of 40 pixels fill the width of 320: seven for the cases and the last for the
    // plus below. Another case needs a wider sheet.
    Bitmap32 sheet = canvas(320, 40);
    int slot = 0;
    for (const Case &c : cases) {
        Bitmap32 b = canvas();
        // Red is passed for unfilled shapes too; their white centres show that the fill colour is
        // then ignored.
        DrawGraphSymbol(b, c.shape, 50 * F, 50 * F, Black, Red, c.filled, 5);
        for (const Probe &p : c.probes)
            EXPECT_EQ(b.pixel(p.x, p.y), p.expected) << ShapeNames[c.shape].data() << " filled " << c.filled
                                                       << " at " << p.x << "," << p.y;
        if (c.shape == grNone) {
            EXPECT_EQ(countNot(b, White), 0);
        }
        // Copies the 40 x 40 window from (30, 30), which has the symbol in its middle.
        b.drawTo(sheet, QRect(slot * 40, 0, 40, 40), QRect(30, 30, 40, 40));
        ++slot;
    }
    // The plus lies on half pixels: two rows and two columns at half strength.
    Bitmap32 plus = canvas();
    DrawGraphSymbol(plus, grPlus, 50 * F, 50 * F, Black, Red, false, 5);
    // A stroke one pixel wide centred on 50 covers half of pixel 49 and half of pixel 50; half
    // black over white is 0x80 grey.
    EXPECT_COLOR_NEAR(plus.pixel(46, 49), 0xFF808080u, 2);
    EXPECT_COLOR_NEAR(plus.pixel(46, 50), 0xFF808080u, 2);
    EXPECT_COLOR_NEAR(plus.pixel(49, 46), 0xFF808080u, 2);
    EXPECT_COLOR_NEAR(plus.pixel(50, 46), 0xFF808080u, 2);
    EXPECT_EQ(plus.pixel(55, 49), White); // last pixel not drawn
    EXPECT_EQ(plus.pixel(46, 46), White);
    plus.drawTo(sheet, QRect(slot * 40, 0, 40, 40), QRect(30, 30, 40, 40));
    writePng(sheet, "symbols");
}

TEST(DrawGraphSymbol, CircleFilledInItsLineColourIsOnlyTheFill)
{
    Bitmap32 same = canvas(), fillOnly = canvas(), other = canvas();
    // With equal line and fill colours the result must be the bare ellipse, 50 - 8 = 42 to 50 + 8
    // = 58. A second pass for the outline would deepen the antialiased edge.
    DrawGraphSymbol(same, grCircle, 50 * F, 50 * F, Blue, Blue, true, 8);
    DrawEllipse(fillOnly, {42 * F, 42 * F, 58 * F, 58 * F}, Blue, 15);
    DrawGraphSymbol(other, grCircle, 50 * F, 50 * F, Black, Blue, true, 8);
    EXPECT_TRUE(samePixels(same, fillOnly));
    // The control: with a black outline the comparison does see a difference.
    EXPECT_FALSE(samePixels(other, fillOnly));
}

TEST(DrawGraphSymbol, SizesBeyondThirtyTwoBitsRaise)
{
    Bitmap32 b = canvas();
    // In 16.16 fixed point 40000 pixels come to 2621440000, above INT_MAX, so converting the size
    // overflows.
    EXPECT_THROW(DrawGraphSymbol(b, grSquare, 50 * F, 50 * F, Black, Red, true, 40000), EIntOverflow);
    // Here the size is harmless but the centre is already next to INT_MAX, so adding one pixel to
    // it overflows.
    EXPECT_THROW(DrawGraphSymbol(b, grCross, INT_MAX - 5, 50 * F, Black, Red, true, 1), EIntOverflow);
    // The range check has to come before the first stroke: after a throw the bitmap is untouched.
    EXPECT_EQ(countNot(b, White), 0);
}

// ----------------------------------------------------------------- text

TEST(MeasureAntialiasedText, TheBoxOfEachLevel)
{
    const QtRasterFont font(QFont(QStringLiteral("Liberation Sans"), 11));
    ASSERT_TRUE(font.isValid());
    const QString text = QStringLiteral("Total cost 1,250.75");
    const double adv = font.advance(text);
    const double lineHeight = font.ascent() + font.descent();
    for (int level = -1; level <= 7; ++level) {
        // Levels outside 0 to 4 are clamped, and each level doubles the scale the text is measured
        // at: level 2 measures at four times the size.
        const int l = std::clamp(level, 0, 4), k = 1 << l;
        // The small subtraction keeps rounding noise in the product from pushing a whole number up
        // to the next one.
        const int w = int(std::ceil(adv * k - 1e-9)), h = int(std::ceil(lineHeight * k - 1e-9));
        // Above level 0 the box is shifted back down and gets one spare column, but no spare row.
        const QPoint expected = l == 0 ? QPoint(w, h) : QPoint((w >> l) + 1, h >> l);
        QPoint size;
        MeasureAntialiasedText(font, text, level, size);
        EXPECT_EQ(size, expected) << "level " << level;
    }
    // Level 7 is level 4, level -1 is level 0.
    QPoint a, b;
    MeasureAntialiasedText(font, text, 7, a);
    MeasureAntialiasedText(font, text, 4, b);
    EXPECT_EQ(a, b);

    const FakeRasterFont fake(8, 10, 3);
    QPoint size;
    MeasureAntialiasedText(fake, QStringLiteral("abc"), 0, size);
    // The fake font advances 8 per character and is 10 + 3 high, so three characters give 24 x 13.
    EXPECT_EQ(size, QPoint(24, 13));
    MeasureAntialiasedText(fake, QStringLiteral("abc"), 2, size);
    EXPECT_EQ(size, QPoint(25, 13)); // (96 shr 2) + 1
    MeasureWrappedText(fake, QStringLiteral("aa bb cc"), 0, 40, size);
    // "aa bb" takes 5 * 8 = 40 and just fits the limit; "cc" wraps, making two lines of 13.
    EXPECT_EQ(size, QPoint(40, 26));
    MeasureWrappedText(fake, QStringLiteral("aa bb cc"), 2, 40, size);
    // The spare column is added after wrapping, so the box may be one pixel wider than the limit
    // of 40.
    EXPECT_EQ(size, QPoint(41, 26));
}

TEST(DrawAntialiasedText, MeasuringKeepsTheTopLeftCornerAndDrawsNothing)
{
    const FakeRasterFont fake(8, 10, 3);
    Bitmap32 b = canvas();
    // Starts with no size, so the width and height found afterwards can only come from the
    // measuring.
    QRect r(5, 7, 0, 0);
    DrawAntialiasedText(b, fake, QStringLiteral("abc"), 2, Black, r, DT_CALCRECT);
    EXPECT_EQ(r, QRect(5, 7, 25, 13));
    EXPECT_EQ(countNot(b, White), 0);
}

TEST(DrawAntialiasedText, ColourAlphaIsTheMasterAlpha)
{
    const FakeRasterFont fake(8, 10, 3);
    // The levels take in both clamped ends, -1 and 7, as well as the unscaled level 0 and a scaled
    // one.
    for (int level : {-1, 0, 2, 7}) {
        Bitmap32 b = canvas();
        QRect r(10, 10, 80, 30);
        DrawAntialiasedText(b, fake, QStringLiteral("A"), level, 0x80FF0000u, r, 0);
        // Red at alpha 0x80 over white keeps red at FF and leaves 255 - 128 = 127, or 7F, of green
        // and blue.
        EXPECT_COLOR_NEAR(b.pixel(12, 15), 0xFFFF7F7Fu, 2) << "level " << level;
        EXPECT_EQ(b.pixel(12, 8), White);
    }
}

TEST(DrawAntialiasedText, CentreFlagsPlaceTheBox)
{
    const FakeRasterFont fake(8, 10, 3);
    Bitmap32 b = canvas();
    QRect r(0, 0, 100, 50);
    // Box 24 x 13: left (100 - 24) / 2 = 38, top (50 - 13) / 2 = 18.
    DrawAntialiasedText(b, fake, QStringLiteral("abc"), 0, Black, r, DT_CENTER | DT_VCENTER);
    // The box covers x 38 to 61 and y 18 to 30. The black probes lie inside it, and the white ones
    // are the first pixels beyond its left, top and right sides.
    EXPECT_EQ(b.pixel(38, 20), Black);
    EXPECT_EQ(b.pixel(37, 20), White);
    EXPECT_EQ(b.pixel(38, 17), White);
    EXPECT_EQ(b.pixel(60, 27), Black);
    EXPECT_EQ(b.pixel(62, 20), White);

    Bitmap32 real = canvas(220, 60);
    const QtRasterFont font(QFont(QStringLiteral("Liberation Sans"), 12));
    QRect all(0, 0, 220, 30);
    DrawAntialiasedText(real, font, QStringLiteral("Next step"), 2, Black, all, DT_CENTER | DT_VCENTER);
    // The lower half of the sheet, 80 wide, holds the wrapped text; the centred line above keeps
    // to the upper 30 rows.
    QRect wrapped(10, 30, 80, 30);
    DrawAntialiasedText(real, font, QStringLiteral("Check the answer"), 0, Blue, wrapped, DT_WORDBREAK);
    writePng(real, "antialiased_text");
    EXPECT_GT(inkIn(real, 70, 5, 150, 25), 20);
    EXPECT_EQ(inkIn(real, 0, 0, 50, 30), 0);
}

TEST(NormalizeRect, SwapsInvertedEdges)
{
    QRect r;
    // setCoords stores the edges as given, so this rectangle really is inverted: left 10 with
    // right 2, top 20 with bottom 5.
    r.setCoords(10, 20, 2, 5);
    NormalizeRect(r);
    int l, t, rr, b;
    r.getCoords(&l, &t, &rr, &b);
    EXPECT_EQ(QRect(QPoint(l, t), QPoint(rr, b)), QRect(QPoint(2, 5), QPoint(10, 20)));
}

// ---------------------------------------------------------------- lines

TEST(LineToIfMoved, SkipsMovesWithinAPixel)
{
    Bitmap32 b = canvas();
    // LineToIfMoved takes no colour; the ink comes from the stipple set here.
    b.setStipple({Red});
    MoveToFixed(b, 10 * F + F / 4, 10 * F + F / 4);
    // From 10.25 to 10.75 is half a pixel each way, too little to draw.
    LineToIfMoved(b, 10 * F + 3 * F / 4, 10 * F + 3 * F / 4);
    EXPECT_EQ(countNot(b, White), 0);
    // The pen stays at the last drawn point, so a run of tiny steps adds up until it is worth a
    // line instead of getting lost.
    EXPECT_EQ(b.penPos(), QPointF(10.25, 10.25));
    LineToIfMoved(b, 30 * F, 10 * F);
    EXPECT_GT(countNot(b, White), 0);
    EXPECT_EQ(b.penPos(), QPointF(30, 10));
}

TEST(DrawStyledPolyline, StipplePatternsAlongAPolyline)
{
    struct Case
    {
        TKVGRLineStyle style;
        const char *pattern; // from x = 10 on
    };
    // Each string runs past the end of its pattern, or for the dots through three rounds, so the
    // repeat is checked as well.
    const Case cases[] = {
        {grDashed, "111111000000111111"},
        {grDotted, "110011001100"},
        {grDashDot, "11111100001100001111"},
    };
    Bitmap32 sheet = canvas(100, 40);
    int row = 5;
    for (const Case &c : cases) {
        Bitmap32 b = canvas();
        // Three points on purpose: a line of two points is a lone segment and is drawn in three
        // copies, as the next test shows.
        const TArrayOfFixedPoint line = {{10 * F, 20 * F}, {50 * F, 20 * F}, {90 * F, 20 * F}};
        DrawStyledPolyline(b, line, Red, c.style, 1);
        for (int i = 0; c.pattern[i]; ++i)
            EXPECT_EQ(b.pixel(10 + i, 20), c.pattern[i] == '1' ? Red : White)
                << LineStyleNames[c.style].data() << " at " << 10 + i;
        // Afterwards the stipple is solid in the line colour.
        EXPECT_EQ(b.stipple(), (std::vector<Color32>{Red}));
        b.drawTo(sheet, QRect(0, row, 100, 1), QRect(0, 20, 100, 1));
        row += 5;
    }
    writePng(sheet, "styled_lines");
}

TEST(DrawStyledPolyline, LoneSegmentIsTrebledAcrossItsWidth)
{
    Bitmap32 b = canvas();
    const TArrayOfFixedPoint seg = {{10 * F, 20 * F}, {90 * F, 20 * F}};
    // Width 4 puts the copies at 20 - 2, 20 and 20 + 2, with white rows between. Along x the dash
    // covers 10 to 15, the gap 16 to 21 and the next dash 22 to 27, which is why 12, 18 and 22 are
    // probed.
    DrawStyledPolyline(b, seg, Blue, grDashed, 4);
    for (int y : {18, 20, 22}) {
        EXPECT_EQ(b.pixel(12, y), Blue) << y;
        EXPECT_EQ(b.pixel(18, y), White) << y; // each copy starts its stipple anew
        EXPECT_EQ(b.pixel(22, y), Blue) << y;
    }
    EXPECT_EQ(b.pixel(12, 19), White);
    EXPECT_EQ(b.pixel(12, 21), White);
    // A segment of no length has no direction: the copies coincide.
    Bitmap32 dot = canvas();
    const TArrayOfFixedPoint none = {{40 * F, 40 * F}, {40 * F, 40 * F}};
    DrawStyledPolyline(dot, none, Blue, grDotted, 6);
    // Despite the width of 6, three copies without an offset land on one pixel.
    EXPECT_EQ(countNot(dot, White), 1);
}

TEST(DrawStyledPolyline, SolidLinesThinAndThick)
{
    const TArrayOfFixedPoint line = {{10 * F, 40 * F}, {50 * F, 40 * F}, {90 * F, 40 * F}};
    Bitmap32 thin = canvas();
    // A different pen colour shows that the line uses the colour it is given and not what the
    // bitmap was left with.
    thin.setPenColor(Blue); // not the line's colour
    DrawStyledPolyline(thin, line, Red, grSolid, 0);
    for (int x : {10, 30, 50, 70, 90})
        EXPECT_EQ(thin.pixel(x, 40), Red) << x;
    // Both end points are inked: x = 10 to 90 is 81 pixels, and the shared point at 50 adds none.
    EXPECT_EQ(countNot(thin, White), 81);

    Bitmap32 thick = canvas();
    DrawStyledPolyline(thick, line, Red, grSolid, 3);
    EXPECT_EQ(thick.pixel(30, 39), Red);
    EXPECT_EQ(thick.pixel(30, 40), Red);
    EXPECT_EQ(thick.pixel(30, 43), White);
    EXPECT_EQ(thick.pixel(5, 40), White); // square ends at the end points

    // A single point makes no segment, so both entry points must leave the canvas white.
    Bitmap32 one = canvas();
    DrawStyledPolyline(one, TArrayOfFixedPoint{{10 * F, 40 * F}}, Red, grDashed, 0);
    DrawStippledPolyline(one, TArrayOfFixedPoint{{10 * F, 40 * F}}, Red, grDashed, 0);
    EXPECT_EQ(countNot(one, White), 0);
}

// A sine over Columns pixels with noise of +-Noise pixels, N points; the
// noise is a fixed hash so that every run sees the same line.
TArrayOfFixedPoint noisySine(std::size_t N, double Columns, double Noise, double Top = 100)
{
    TArrayOfFixedPoint pts;
    pts.reserve(N);
    std::uint32_t h = 12345;
    for (std::size_t i = 0; i < N; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // platform.
        h = h * 1664525u + 1013904223u;
        // The upper 24 bits give a fraction from 0 to just under 1, stretched to the range from
        // -Noise to just under +Noise.
        const double noise = (double(h >> 8) / double(1u << 24) * 2 - 1) * Noise;
        // i / N stays below 1, so x starts at 10 and ends just short of 10 + Columns. Top is the
        // middle line of the sine, not its upper edge.
        const double x = 10 + Columns * double(i) / double(N);
        pts.push_back(fp(x, Top + 40 * std::sin(x / 30) + noise));
    }
    return pts;
}

TEST(ThinPolyline, KeepsEntryExitAndExtremesOfEachColumnInOrder)
{
    const auto P = [](double X, double Y) { return fp(X, Y); };
    struct Case
    {
        const char *name;
        TArrayOfFixedPoint in, out;
    };
    // A column is a run of consecutive points with the same whole part of x. In "minimum before
    // maximum" seven points shrink to the entry 5, the lowest 0, the highest 9 and the exit 7, in
    // input order. A point with two roles appears once, so five points can shrink to two. Left of
    // zero the whole part is rounded down: -0.1 and 0.1 are in different columns.
    const Case cases[] = {
        {"empty", {}, {}},
        {"one point per column is kept", {P(1, 1), P(2, 5), P(3, 2)}, {P(1, 1), P(2, 5), P(3, 2)}},
        {"four in a column are kept whole",
         {P(1.1, 1), P(1.2, 9), P(1.3, 0), P(1.4, 3)},
         {P(1.1, 1), P(1.2, 9), P(1.3, 0), P(1.4, 3)}},
        {"minimum before maximum",
         {P(1.0, 5), P(1.1, 2), P(1.2, 0), P(1.3, 4), P(1.4, 9), P(1.5, 6), P(1.9, 7)},
         {P(1.0, 5), P(1.2, 0), P(1.4, 9), P(1.9, 7)}},
        {"maximum before minimum, then the next column",
         {P(1.0, 5), P(1.1, 9), P(1.2, 4), P(1.3, 0), P(1.4, 6), P(2.0, 3)},
         {P(1.0, 5), P(1.1, 9), P(1.3, 0), P(1.4, 6), P(2.0, 3)}},
        {"the entry is the minimum and the exit the maximum",
         {P(3.0, 0), P(3.2, 4), P(3.4, 2), P(3.6, 3), P(3.8, 9)},
         {P(3.0, 0), P(3.8, 9)}},
        {"left of zero a column still spans one pixel",
         {P(-0.9, 1), P(-0.7, 8), P(-0.5, 3), P(-0.3, 0), P(-0.1, 2), P(0.1, 2)},
         {P(-0.9, 1), P(-0.7, 8), P(-0.3, 0), P(-0.1, 2), P(0.1, 2)}},
        {"a column left and entered again is two runs",
         {P(1.1, 0), P(1.2, 1), P(2.5, 1), P(1.3, 2), P(1.4, 3)},
         {P(1.1, 0), P(1.2, 1), P(2.5, 1), P(1.3, 2), P(1.4, 3)}},
    };
    // Shared by all the cases, so ThinPolyline has to replace what the previous case left in it.
    TArrayOfFixedPoint out;
    for (const Case &c : cases) {
        ThinPolyline(c.in, out);
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(DrawStyledPolyline, ThinnedBandCoversTheSamePixelsAsTheWholeLine)
{
    // Points divided by columns gives the density: 3, 10, 50 and 20 per pixel column.
    struct Case
    {
        std::size_t points;
        double columns, noise;
        float width;
    };
    // From a few points per column (kept whole) to hundreds.
    const Case cases[] = {{900, 300, 0.5, 1.2f}, {3000, 300, 6, 1.2f}, {5000, 100, 15, 1.2f}, {4000, 200, 3, 3.0f}};
    for (const Case &c : cases) {
        const TArrayOfFixedPoint pts = noisySine(c.points, c.columns, c.noise);
        Bitmap32 whole = canvas(320, 200), thinned = canvas(320, 200);
        TG32Pen pen;
        pen.Color = Blue;
        pen.Width = realToFixed(c.width);
        TG32Brush brush = DefaultG32Brush;
        brush.Clear = true;
        // The reference takes the points straight to the thick line routine, so none is dropped.
        DrawThickPolygon(whole, pts, false, pen, brush, true, pfAlternate);
        DrawStyledPolyline(thinned, pts, Blue, grSolid, c.width);
        // The joins at the kept extremes turn at other angles than before,
        // so their mitred tips and the antialiased edge pixels may change;
        // but no ink lies farther from the other picture's ink than a tip
        // reaches, and for a thin pen a pixel wholly covered in one is inked in
        // the other.
        const int reach = int(std::ceil(c.width));
        // Looks for ink in a square around the pixel, clamped to the canvas of 320 x 200. A width
        // of 1.2 gives a reach of 2 and so a square of 5 x 5.
        const auto inkNear = [reach](const Bitmap32 &B, int X, int Y) {
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if (B.pixel(std::clamp(X + dx, 0, 319), std::clamp(Y + dy, 0, 199)) != White)
                        return true;
            return false;
        };
        int differ = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const Color32 a = whole.pixel(x, y), b = thinned.pixel(x, y);
                differ += a != b;
                if (c.width < 2) { // a wide pen's tips cover whole pixels
                    EXPECT_FALSE(a == Blue && b == White) << c.points << " points, at " << x << "," << y;
                    EXPECT_FALSE(b == Blue && a == White) << c.points << " points, at " << x << "," << y;
                }
                if (a != White) {
                    EXPECT_TRUE(inkNear(thinned, x, y)) << c.points << " points, at " << x << "," << y;
                }
                if (b != White) {
                    EXPECT_TRUE(inkNear(whole, x, y)) << c.points << " points, at " << x << "," << y;
                }
            }
        // Only the first case passes, with 900 <= 3 * 300; columns that sparse are kept whole, so
        // the pictures must be identical.
        if (double(c.points) <= 3 * c.columns) {
            EXPECT_EQ(differ, 0) << c.points << " points: a few per column are not thinned";
        }
    }
}

TEST(DrawStyledPolyline, ALineRunOverItselfIsPaintedOnce)
{
    // Data that repeats: a sawtooth of 97 steps, point for point the same
    // every time round; its band is the one of a single round.
    TArrayOfFixedPoint once, often;
    // Steps of 3 pixels put each point in a column of its own, so thinning by column cannot
    // shorten this line; the repeats have to be recognised as such.
    for (int i = 0; i < 97; ++i)
        once.push_back(fp(10 + 3 * i, 150 - 1.3 * i));
    // 3000 rounds of 97 points make 291000.
    for (int round = 0; round < 3000; ++round)
        often.insert(often.end(), once.begin(), once.end());
    once.insert(once.end(), once.begin(), once.end()); // the jump back is part of it
    Bitmap32 a = canvas(320, 200), b = canvas(320, 200);
    DrawStyledPolyline(a, once, Blue, grSolid, 1.2f);
    DrawStyledPolyline(b, often, Blue, grSolid, 1.2f);
    // Painting a segment again would strengthen its antialiased edge, so equal pixels mean each
    // stretch was inked once.
    EXPECT_TRUE(samePixels(a, b));
    // Keeps two blank canvases from passing as equal.
    EXPECT_GT(countNot(b, White), 300);
}

TEST(DrawStyledPolyline, AMillionPointsPaint)
{
    // Over 3300 points fall in each pixel column. The sine and its noise stay between y = 40 and y
    // = 160, inside the canvas.
    const TArrayOfFixedPoint pts = noisySine(1000000, 300, 20);
    Bitmap32 b = canvas(320, 200);
    DrawStyledPolyline(b, pts, Blue, grSolid, 1.2f);
    // The band fills the noise from top to bottom in the middle column, and
    // the line still ends where its points end.
    EXPECT_EQ(b.pixel(160, 100 + int(40 * std::sin(160.0 / 30))), Blue);
    // The points run from x = 10 to just under 310 and the pen adds about 0.6 on either side, so
    // ink is expected close to both ends and none further out.
    EXPECT_GT(inkIn(b, 8, 0, 12, 200), 0);
    EXPECT_EQ(inkIn(b, 0, 0, 8, 200), 0);
    EXPECT_GT(inkIn(b, 308, 0, 311, 200), 0);
    EXPECT_EQ(inkIn(b, 312, 0, 320, 200), 0);
    writePng(b, "million");
}

TEST(DrawStyledEllipse, OnlySolidEllipsesOfAWidthAreThick)
{
    const TFixedRect r = {20 * F, 20 * F, 80 * F, 70 * F};
    Bitmap32 thin = canvas();
    DrawEllipse(thin, r, Black, 3);
    // A dashed ellipse of width 3 must equal the plain one, so neither its pattern nor its width
    // has an effect.
    for (auto [style, width] : {std::pair{grDashed, 3.0f}, std::pair{grSolid, 0.0f}, std::pair{grDotted, 0.0f}}) {
        Bitmap32 b = canvas();
        DrawStyledEllipse(b, r, Black, style, width);
        EXPECT_TRUE(samePixels(b, thin)) << LineStyleNames[style].data() << " " << width;
    }
    Bitmap32 thick = canvas();
    DrawStyledEllipse(thick, r, Black, grSolid, 4);
    // The upper edge is at y = 20, and a width of 4 spreads the stroke about 2 to either side.
    EXPECT_EQ(thick.pixel(50, 21), Black);
    EXPECT_EQ(thick.pixel(50, 45), White);
    EXPECT_GT(countNot(thick, White), countNot(thin, White) * 2);
}

// ----------------------------------------------------------- arrow heads

TEST(DrawArrowHead, FilledTriangleBehindTheTip)
{
    Bitmap32 b = canvas();
    // The first point only gives the direction; the second is the tip. The base lies 12 behind it
    // at x = 38 and reaches a third of that length, 4, to each side. At x = 42 the half width is
    // about 2.7, so (42, 45) is outside.
    DrawArrowHead(b, {10 * F, 50 * F}, {50 * F, 50 * F}, Red, 12); // (50,50) (38,46) (38,54)
    EXPECT_EQ(b.pixel(42, 50), Red);
    EXPECT_EQ(b.pixel(42, 45), White);
    EXPECT_EQ(b.pixel(51, 50), White);
    EXPECT_EQ(b.pixel(36, 50), White);
    DrawArrowHead(b, {80 * F, 90 * F}, {80 * F, 60 * F}, Blue, 12); // (80,60) (76,72) (84,72)
    EXPECT_EQ(b.pixel(80, 69), Blue);
    EXPECT_EQ(b.pixel(80, 58), White);
    EXPECT_EQ(b.pixel(80, 74), White);
    DrawArrowHead(b, {10 * F, 10 * F}, {30 * F, 30 * F}, Green, 14); // diagonal
    // About 7 behind the tip along the diagonal, halfway down the length of 14.
    EXPECT_EQ(b.pixel(25, 25), Green);
    EXPECT_EQ(b.pixel(31, 31), White);
    writePng(b, "arrow_heads");

    Bitmap32 zero = canvas();
    // Equal points give no direction, so nothing is drawn.
    DrawArrowHead(zero, {30 * F, 30 * F}, {30 * F, 30 * F}, Red, 12);
    EXPECT_EQ(countNot(zero, White), 0);
}

// ---------------------------------------------------------- region marker

TEST(DrawRegionMarker, TileFlagAndPole)
{
    Bitmap32 b = canvas(60, 40);
    // The flag before the last colour only decides whether the tile is filled. The pole stands 2
    // right of the given point.
    DrawRegionMarker(b, 15, 20, Black, true, Green);
    DrawRegionMarker(b, 40, 20, Black, false, Green);
    writePng(b, "region_marker");
    EXPECT_EQ(b.pixel(15, 20), Green);  // the tile, filled
    EXPECT_EQ(b.pixel(17, 15), Black);  // the pole
    EXPECT_EQ(b.pixel(17, 11), Black);
    EXPECT_EQ(b.pixel(23, 23), Black);  // the flag, filled in the line colour
    EXPECT_EQ(b.pixel(15, 8), White);   // above the pole
    EXPECT_EQ(b.pixel(40, 20), White);  // an unfilled tile
    EXPECT_GT(inkIn(b, 44, 18, 47, 22), 0); // its right corner
    // The same spot as (23, 23) on the first marker, 8 right and 3 down: the flag is filled even
    // where the tile is not.
    EXPECT_EQ(b.pixel(48, 23), Black);

    // Near the bitmap's edge the marker is clipped; beyond 32 bits it raises.
    Bitmap32 edge = canvas(10, 10);
    // The pole rises at least 9 above the given point, so here it would start at y = -7, outside
    // the bitmap.
    DrawRegionMarker(edge, 0, 2, Black, true, Green);
    EXPECT_THROW(DrawRegionMarker(edge, INT_MAX - 3, 0, Black, true, Green), EIntOverflow);
    // 40000 fits an int but not 16.16 fixed point, whereas the case above is already at the limit
    // of a plain int.
    EXPECT_THROW(DrawRegionMarker(edge, 40000, 0, Black, true, Green), EIntOverflow);
}

// ------------------------------------------------------------ hit tests

TEST(PointToSegmentDistance, Cases)
{
    struct Case
    {
        const char *what;
        int x, y;
        // When set, the ends no longer bound the distance: it is measured to the endless line
        // through both points.
        bool asLine;
        double x1, y1, x2, y2, expected;
    };
    // Seen from (0, 0), the segment (1, 1) to (2, 1) has its foot at x = 0, before the first end,
    // so the distance is that to (1, 1), the root of 2; as a line it is 1. Ends that coincide give
    // the distance to that point either way, 5 for (3, 4), and a length of 0.0005 must not upset
    // the result.
    const Case cases[] = {
        {"point segment", 0, 0, false, 3, 4, 3, 4, 5},
        {"point segment as a line", 0, 0, true, 3, 4, 3, 4, 5},
        {"perpendicular foot inside", 0, 0, false, 2, -1, 2, 1, 2},
        {"beyond the first end", 0, 0, false, 1, 1, 2, 1, std::sqrt(2.0)},
        {"beyond the first end, as a line", 0, 0, true, 1, 1, 2, 1, 1},
        {"beyond the second end", 5, 0, false, 1, 1, 2, 1, std::sqrt(10.0)},
        {"on the segment", 3, 3, false, 0, 0, 6, 6, 0},
        {"nearly a point", 0, 0, false, 3, 4, 3.0005, 4, 5},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(PointToSegmentDistance(c.x, c.y, c.asLine, c.x1, c.y1, c.x2, c.y2), c.expected, 1e-12) << c.what;
}

} // namespace
