#include "PaintTestSupport.h"

#include "platform/paint/Bitmap32.h"
#include "platform/paint/BitmapLayers.h"
#include "platform/paint/Polygon32.h"

#include <QPainter>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr Color32 White = 0xFFFFFFFFu;
constexpr Color32 Black = 0xFF000000u;
constexpr Color32 Red = 0xFFFF0000u;
constexpr Color32 Clear = 0x00FFFFFFu;

// A row of the bitmap as text: '#' for Ink, '.' for anything else.
std::string rowText(const Bitmap32 &B, int Y, int X1, int X2, Color32 Ink = Black)
{
    std::string s;
    for (int x = X1; x < X2; ++x)
        s += B.pixel(x, Y) == Ink ? '#' : '.';
    return s;
}

int countPixels(const Bitmap32 &B, Color32 C)
{
    int n = 0;
    for (int y = 0; y < B.height(); ++y)
        for (int x = 0; x < B.width(); ++x)
            n += B.pixel(x, y) == C;
    return n;
}

// --------------------------------------------------------------- lines

struct LineCase
{
    const char *what;
    int x1, y1, x2, y2;
};

const LineCase lineCases[] = {
    {"horizontal", 2, 2, 12, 2},  {"vertical", 2, 2, 2, 12},   {"diagonal", 2, 2, 12, 12},
    {"steep", 3, 2, 6, 14},       {"backwards", 12, 5, 2, 5},  {"up and left", 13, 13, 4, 9},
};

TEST(Bitmap32Lines, EndPixelFollowsTheLastPixelRule)
{
    Bitmap32 shown(16 * 6, 16 * 4);
    shown.clear(White);
    int column = 0;
    for (const LineCase &c : lineCases) {
        const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
        for (const bool antialiased : {false, true}) {
            for (const bool drawLast : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (antialiased ? " antialiased" : " plain")
                             + (drawLast ? " with" : " without") + " the last pixel");
                Bitmap32 b(16, 16);
                b.clear(White);
                if (antialiased)
                    b.lineAA(c.x1, c.y1, c.x2, c.y2, Black, drawLast);
                else
                    b.line(c.x1, c.y1, c.x2, c.y2, Black, drawLast);
                EXPECT_EQ(b.pixel(c.x1, c.y1), Black);
                EXPECT_EQ(b.pixel(c.x2, c.y2), drawLast ? Black : White);
                // Plain lines, and antialiased ones along a row, a column or
                // a diagonal, are crisp between whole pixels.
                const bool crisp = !antialiased || c.x1 == c.x2 || c.y1 == c.y2
                                   || std::abs(c.x2 - c.x1) == std::abs(c.y2 - c.y1);
                if (crisp) {
                    EXPECT_EQ(countPixels(b, Black), steps + drawLast);
                }
                b.drawTo(shown, column % 6 * 16, column / 6 * 16);
                ++column;
            }
        }
    }
    writePng(shown, "lines");
}

TEST(Bitmap32Lines, LineOfNoLengthAndPenMoves)
{
    Bitmap32 b(10, 10);
    b.clear(White);
    b.line(4, 4, 4, 4, Black, false);
    EXPECT_EQ(countPixels(b, Black), 0);
    b.line(4, 4, 4, 4, Black, true);
    EXPECT_EQ(countPixels(b, Black), 1);

    // A pen path draws each corner once and leaves its end pixel out.
    b.clear(White);
    b.setPenColor(Black);
    b.moveTo(1, 1);
    b.lineTo(8, 1);
    b.lineTo(8, 8);
    EXPECT_EQ(b.penPos(), QPointF(8, 8));
    EXPECT_EQ(b.pixel(8, 1), Black);
    EXPECT_EQ(b.pixel(8, 7), Black);
    EXPECT_EQ(b.pixel(8, 8), White);
    EXPECT_EQ(countPixels(b, Black), 14);

    // Lines reaching outside are clipped, not wrapped; a line from far
    // away walks only its steps inside and hits the same pixels.
    b.clear(White);
    b.line(-5, 3, 20, 3, Black, true);
    EXPECT_EQ(rowText(b, 3, 0, 10), "##########");
    EXPECT_EQ(rowText(b, 2, 0, 10), "..........");
    EXPECT_EQ(rowText(b, 4, 0, 10), "..........");
    b.clear(White);
    b.line(-1e12, 5, 1e12, 5, Black, true);
    b.lineAA(4, -1e12, 4, 1e12, Black, true);
    EXPECT_EQ(rowText(b, 5, 0, 10), "##########");
    EXPECT_EQ(countPixels(b, Black), 19);
    Bitmap32 whole(40, 40);
    whole.clear(White);
    whole.line(-20, -7, 35, 30, Black, true);
    Bitmap32 big(100, 100);
    big.clear(White);
    big.line(0, 0, 55, 37, Black, true); // the same line, 20 right and 7 down
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 35; ++x)
            ASSERT_EQ(whole.pixel(x, y), big.pixel(x + 20, y + 7)) << x << "," << y;
}

TEST(Bitmap32Lines, OpenPolylineDrawsItsLastPointAndClosedOneComesBack)
{
    const QPointF pts[] = {{1, 1}, {6, 1}, {6, 6}};
    Bitmap32 b(8, 8);
    b.clear(White);
    b.polyline(pts, Black, false, Bitmap32::LineKind::Plain);
    EXPECT_EQ(b.pixel(6, 6), Black);
    EXPECT_EQ(countPixels(b, Black), 11);
    b.clear(White);
    b.polyline(pts, Black, true, Bitmap32::LineKind::Plain);
    EXPECT_EQ(b.pixel(6, 6), Black);
    EXPECT_EQ(b.pixel(3, 3), Black); // on the closing diagonal
    EXPECT_EQ(countPixels(b, Black), 15);

    // Antialiased with corners on whole pixels: crisp along rows and
    // columns; at sub-pixel positions the same path spreads its ink.
    const QPointF off[] = {{1.4, 1.4}, {6.4, 1.4}, {6.4, 6.4}};
    b.clear(White);
    b.polyline(off, Black, false, Bitmap32::LineKind::Antialiased);
    EXPECT_EQ(countPixels(b, Black), 11);
    b.clear(White);
    b.polyline(off, Black, false, Bitmap32::LineKind::SubPixel);
    EXPECT_EQ(countPixels(b, Black), 0);
    EXPECT_COLOR_NEAR(b.pixel(3, 1), 0xFF666666u, 2); // 60 % of the ink
    EXPECT_COLOR_NEAR(b.pixel(3, 2), 0xFF999999u, 2);
}

TEST(Bitmap32Stipple, CounterCarriesOnFromLineToLine)
{
    Bitmap32 b(12, 6);
    b.clear(White);
    b.setStipple({Black, Black, Clear, Clear});
    b.lineStippled(0, 0, 6, 0, false); // six steps: counter ends at 6
    b.lineStippled(0, 2, 7, 2, true);  // starts two into the pattern
    EXPECT_EQ(rowText(b, 0, 0, 10), "##..##....");
    EXPECT_EQ(rowText(b, 2, 0, 10), "..##..##..");
    EXPECT_DOUBLE_EQ(b.stippleCounter(), 14 % 4 + 0.0);

    // Resetting starts the pattern over; the step stretches it.
    b.resetStipple();
    b.lineStippled(0, 4, 9, 4, true);
    EXPECT_EQ(rowText(b, 4, 0, 10), "##..##..##");
    b.resetStipple();
    b.setStippleStep(0.5);
    b.lineStippled(0, 5, 9, 5, true);
    EXPECT_EQ(rowText(b, 5, 0, 10), "####....##");

    // The pen's stippled lines follow the same counter across the corner.
    Bitmap32 p(12, 12);
    p.clear(White);
    p.setStipple({Black, Black, Black, Clear, Clear});
    p.moveTo(0, 0);
    p.lineToStippled(7, 0);
    p.lineToStippled(7, 7);
    EXPECT_EQ(rowText(p, 0, 0, 8), "###..###");
    std::string column;
    for (int y = 0; y < 8; ++y)
        column += p.pixel(7, y) == Black ? '#' : '.';
    EXPECT_EQ(column, "#..###..");

    // Steps outside the bitmap move the counter on as well.
    Bitmap32 c(10, 1);
    c.clear(White);
    c.setStipple({Black, Black, Clear, Clear});
    c.lineStippled(-4, 0, 9, 0, true);
    EXPECT_EQ(rowText(c, 0, 0, 10), "##..##..##");
    c.clear(White);
    c.resetStipple();
    c.lineAAStippled(-6, 0, 9, 0, true);
    EXPECT_EQ(rowText(c, 0, 0, 10), "..##..##..");

    // Antialiased stippled lines step the same counter.
    Bitmap32 a(12, 3);
    a.clear(White);
    a.setStipple({Black, Black, Clear, Clear});
    a.lineAAStippled(0, 1, 5, 1, false);
    a.lineAAStippled(5, 1, 10, 1, true);
    EXPECT_EQ(rowText(a, 1, 0, 11), "##..##..##.");

    Bitmap32 shown(12, 20);
    shown.clear(White);
    b.drawTo(shown, 0, 0);
    p.drawTo(shown, 0, 7);
    writePng(shown, "stipple");
}

// ---------------------------------------------------------------- fills

std::vector<QPointF> star(double Cx, double Cy, double R)
{
    std::vector<QPointF> pts;
    for (int i = 0; i < 5; ++i) {
        const double a = -std::numbers::pi / 2 + (i * 2 % 5) * 2 * std::numbers::pi / 5;
        pts.emplace_back(Cx + R * std::cos(a), Cy + R * std::sin(a));
    }
    return pts;
}

TEST(Bitmap32Fill, EvenOddLeavesTheStarsCentreAndNonZeroFillsIt)
{
    Bitmap32 shown(200, 100);
    shown.clear(White);
    const auto pts = star(50, 50, 40);
    int panel = 0;
    for (const bool antialiased : {false, true}) {
        for (const auto rule : {Bitmap32::FillRule::EvenOdd, Bitmap32::FillRule::NonZero}) {
            Bitmap32 b(100, 100);
            b.clear(White);
            b.fillPolygon(pts, Black, rule, antialiased);
            const bool evenOdd = rule == Bitmap32::FillRule::EvenOdd;
            EXPECT_EQ(b.pixel(50, 50), evenOdd ? White : Black);
            EXPECT_EQ(b.pixel(50, 20), Black);  // the top point
            EXPECT_EQ(b.pixel(5, 5), White);    // outside
            EXPECT_EQ(b.pixel(50, 80), White);  // between the two lower points
            Bitmap32 half(50, 50);
            b.drawTo(half, QRect(0, 0, 50, 50), b.rect(), Bitmap32::Resample::Linear);
            half.drawTo(shown, panel * 50, 0);
            b.drawTo(shown, QRect(panel * 50, 50, 50, 50), QRect(25, 25, 50, 50));
            ++panel;
        }
    }
    writePng(shown, "star");
}

TEST(Bitmap32Fill, ThousandsOfCrossingPiecesFillTheirUnion)
{
    // Slanted strips that cross one another all the way down, as the band
    // of a dense zig-zag is made: the crossings change order on every row.
    // Filled as one polygon they cover the pixels they cover one by one.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(0, 200), y(0, 150);
    Polygon32 all;
    Bitmap32 together(200, 150), oneByOne(200, 150);
    together.clear(White);
    oneByOne.clear(White);
    for (int i = 0; i < 3000; ++i) {
        const QPointF a(x(rng), 0), b(x(rng), 150);
        const QPointF piece[] = {a, b, b + QPointF(1.5, 0), a + QPointF(1.5, 0)};
        all.addContour(piece);
        oneByOne.fillPolygon(piece, Black, Bitmap32::FillRule::NonZero, false);
    }
    together.fillPolygon(all, Black, Bitmap32::FillRule::NonZero, false);
    EXPECT_EQ(countPixels(together, Black), countPixels(oneByOne, Black));
    EXPECT_TRUE(std::equal(together.bits(), together.bits() + 200 * 150, oneByOne.bits()));
}

TEST(Bitmap32Fill, PlainFillTakesPixelsWhoseCentresAreInside)
{
    Bitmap32 b(30, 30);
    b.clear(White);
    const QPointF square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    b.fillPolygon(square, Black, Bitmap32::FillRule::NonZero, false);
    EXPECT_EQ(countPixels(b, Black), 100);
    EXPECT_EQ(b.pixel(10, 10), Black);
    EXPECT_EQ(b.pixel(19, 19), Black);
    EXPECT_EQ(b.pixel(20, 20), White);
    // The same square antialiased covers the same whole pixels.
    b.clear(White);
    b.fillPolygon(square, Black, Bitmap32::FillRule::NonZero, true);
    EXPECT_EQ(countPixels(b, Black), 100);
    EXPECT_EQ(countPixels(b, White), 800);

    // Two contours in one fill: a square with a hole under even-odd; the
    // hole turned the other way is a hole under non-zero too.
    Polygon32 ring;
    ring.addContour(std::vector<QPointF>{{2, 2}, {28, 2}, {28, 28}, {2, 28}});
    ring.addContour(std::vector<QPointF>{{10, 10}, {10, 20}, {20, 20}, {20, 10}});
    for (const auto rule : {Bitmap32::FillRule::EvenOdd, Bitmap32::FillRule::NonZero}) {
        b.clear(White);
        b.fillPolygon(ring, Black, rule, true);
        EXPECT_EQ(b.pixel(15, 15), White);
        EXPECT_EQ(b.pixel(5, 15), Black);
    }
    // Degenerate and far-off shapes draw nothing and do not crash.
    b.clear(White);
    const QPointF line[] = {{1, 1}, {20, 20}};
    b.fillPolygon(line, Black, Bitmap32::FillRule::NonZero, true);
    const QPointF away[] = {{-1e7, -1e7}, {-1e7 + 5, -1e7}, {-1e7, -1e7 + 5}};
    b.fillPolygon(away, Black, Bitmap32::FillRule::NonZero, true);
    const QPointF huge[] = {{-1e7, -1e7}, {1e7, -1e7}, {1e7, 1e7}, {-1e7, 1e7}};
    b.fillPolygon(huge, 0x80000000u, Bitmap32::FillRule::NonZero, true);
    EXPECT_COLOR_NEAR(b.pixel(0, 0), 0xFF7F7F7Fu, 1);
    EXPECT_COLOR_NEAR(b.pixel(29, 29), 0xFF7F7F7Fu, 1);
}

TEST(Bitmap32Fill, AntialiasedEdgeLiesBetweenItsTwoColours)
{
    Bitmap32 b(40, 40);
    b.clear(White);
    // A vertical edge half way through column 10.
    const QPointF half[] = {{0, 0}, {10.5, 0}, {10.5, 10}, {0, 10}};
    b.fillPolygon(half, Black, Bitmap32::FillRule::NonZero, true);
    EXPECT_EQ(b.pixel(9, 5), Black);
    EXPECT_EQ(b.pixel(11, 5), White);
    EXPECT_COLOR_NEAR(b.pixel(10, 5), 0xFF808080u, 2);

    // A slanted edge in red over blue: every edge pixel is a mix of the
    // two, and the mix moves monotonically across the edge.
    const QPointF tri[] = {{0, 12}, {40, 12}, {0, 40}};
    b.fillRect(0, 12, 40, 40, 0xFF0000FFu);
    b.fillPolygon(tri, Red, Bitmap32::FillRule::NonZero, true);
    for (int y = 14; y < 38; y += 3) {
        int lastRed = 256;
        for (int x = 0; x < 40; ++x) {
            const Color32 p = b.pixel(x, y);
            EXPECT_EQ(alphaOf(p), 255);
            EXPECT_EQ(greenOf(p), 0);
            EXPECT_EQ(redOf(p) + blueOf(p), 255) << x << "," << y;
            EXPECT_LE(redOf(p), lastRed);
            lastRed = redOf(p);
        }
    }
    // An antialiased line half way between two rows shares its ink.
    b.clear(White);
    b.lineAA(2, 20.5, 30, 20.5, Black, true);
    EXPECT_COLOR_NEAR(b.pixel(15, 20), 0xFF808080u, 1);
    EXPECT_COLOR_NEAR(b.pixel(15, 21), 0xFF808080u, 1);
    EXPECT_EQ(b.pixel(15, 19), White);
    b.lineAA(2, 30.25, 30, 30.25, Black, true);
    EXPECT_COLOR_NEAR(b.pixel(15, 30), 0xFF404040u, 1);
    EXPECT_COLOR_NEAR(b.pixel(15, 31), 0xFFBFBFBFu, 1);
    b.fillPolygon(tri, Red, Bitmap32::FillRule::NonZero, true);
    writePng(b, "antialias");
}

TEST(Bitmap32Fill, KeptCoverageGivesTheSamePixelsAsAFreshFill)
{
    // Every antialiased fill is laid twice over a busy background (the
    // second time from the kept coverage, in another colour or with another
    // clip, or moved by a fraction of a pixel) and must give exactly what
    // fills that keep nothing give.
    std::vector<QPointF> star;
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 ? 7 : 17, a = k * std::numbers::pi / 5;
        star.push_back({20.3 + r * std::cos(a), 21.7 + r * std::sin(a)});
    }
    const std::vector<QPointF> slanted = {{2.2, 3.1}, {37.9, 9.4}, {30.5, 36.6}, {4.4, 28.25}};
    std::vector<QPointF> moved = slanted;
    for (QPointF &p : moved)
        p += QPointF(0.125, 0);
    const QRect clip(5, 6, 20, 25);
    struct Step
    {
        const std::vector<QPointF> *points;
        Color32 color;
        Bitmap32::FillRule rule;
        const QRect *clip;
    } steps[] = {
        {&star, Black, Bitmap32::FillRule::NonZero, nullptr},
        {&star, 0x80FF0000u, Bitmap32::FillRule::NonZero, nullptr},
        {&star, 0xC00000FFu, Bitmap32::FillRule::EvenOdd, nullptr},
        {&slanted, 0xFF00FF00u, Bitmap32::FillRule::NonZero, nullptr},
        {&slanted, 0x40000000u, Bitmap32::FillRule::NonZero, &clip},
        {&moved, 0x90FF00FFu, Bitmap32::FillRule::NonZero, nullptr},
        {&slanted, Red, Bitmap32::FillRule::NonZero, nullptr},
    };
    auto paint = [&](bool Kept) {
        Bitmap32::setFillCoverageKept(Kept);
        Bitmap32 b(40, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                b.setPixel(x, y, color32(x * 6, y * 6, (x * y) & 0xFF, 128 + (x + y) % 128));
        for (int pass = 0; pass < 2; ++pass)
            for (const Step &s : steps)
                b.fillPolygon(*s.points, s.color, s.rule, true, s.clip);
        return b;
    };
    const Bitmap32 fresh = paint(false);
    const Bitmap32 kept = paint(true);
    const Bitmap32 again = paint(true); // every fill found kept from the start
    Bitmap32::setFillCoverageKept(true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(kept.pixel(x, y), fresh.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(again.pixel(x, y), fresh.pixel(x, y)) << x << "," << y;
        }
}

// ---------------------------------------------------------------- blend

TEST(Bitmap32Blend, HalfRedOverWhiteAndOverTransparent)
{
    struct Case
    {
        const char *what;
        Color32 dst, src, expected;
        int tolerance;
    };
    const Case cases[] = {
        {"half red over white", White, 0x80FF0000u, 0xFFFF7F7Fu, 1},
        {"half red over transparent white keeps its colour", Clear, 0x80FF0000u, 0x80FF0000u, 0},
        {"half red over half black", 0x80000000u, 0x80FF0000u, 0xC0AA0000u, 1},
        {"opaque replaces", 0x12345678u, 0xFF00FF00u, 0xFF00FF00u, 0},
        {"transparent leaves alone", 0x12345678u, 0x00FF00FFu, 0x12345678u, 0},
    };
    Bitmap32 shown(int(std::size(cases)) * 10, 10);
    shown.clear(White);
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_COLOR_NEAR(blendColor32(c.dst, c.src, alphaOf(c.src)), c.expected, c.tolerance);
        Bitmap32 b(10, 10);
        b.clear(c.dst);
        b.fillRect(0, 0, 10, 10, c.src);
        EXPECT_COLOR_NEAR(b.pixel(5, 5), c.expected, c.tolerance);
        b.setDrawMode(Bitmap32::DrawMode::Blend);
        b.drawTo(shown, i++ * 10, 0);
    }
    // Replace writes the colour as it is, alpha and all.
    Bitmap32 b(4, 4);
    b.clear(White);
    b.fillRect(0, 0, 2, 2, 0x00010101u, Bitmap32::Combine::Replace);
    EXPECT_EQ(b.pixel(1, 1), 0x00010101u);
    EXPECT_EQ(b.pixel(2, 2), White);
    writePng(shown, "blend");
}

// --------------------------------------------------------------- copies

TEST(Bitmap32Copy, OpaqueBlendedAndStretched)
{
    Bitmap32 src(2, 2);
    src.setPixel(0, 0, 0x00123456u); // colour behind alpha 0 survives
    src.setPixel(1, 0, Red);
    src.setPixel(0, 1, 0xFF00FF00u);
    src.setPixel(1, 1, 0x800000FFu);

    Bitmap32 dst(6, 6);
    dst.clear(White);
    src.drawTo(dst, 1, 1);
    EXPECT_EQ(dst.pixel(1, 1), 0x00123456u);
    EXPECT_EQ(dst.pixel(2, 2), 0x800000FFu);
    EXPECT_EQ(dst.pixel(0, 0), White);

    // Clipped at the target's edge.
    src.drawTo(dst, -1, 5);
    EXPECT_EQ(dst.pixel(0, 5), Red);

    // Blended with a master alpha: the alpha-0 pixel leaves white alone.
    dst.clear(White);
    src.setDrawMode(Bitmap32::DrawMode::Blend);
    src.setMasterAlpha(128);
    src.drawTo(dst, 0, 0);
    EXPECT_EQ(dst.pixel(0, 0), White);
    EXPECT_COLOR_NEAR(dst.pixel(1, 0), 0xFFFF7F7Fu, 1);
    EXPECT_COLOR_NEAR(dst.pixel(1, 1), 0xFFBFBFFFu, 1);

    // Nearest: every source pixel becomes a 3 x 3 block.
    src.setDrawMode(Bitmap32::DrawMode::Opaque);
    dst.clear(White);
    src.drawTo(dst, QRect(0, 0, 6, 6), src.rect(), Bitmap32::Resample::Nearest);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst.pixel(x, y), src.pixel(x / 3, y / 3)) << x << "," << y;

    // Linear: black to white goes through greys; a transparent neighbour
    // thins the alpha but lends no colour.
    Bitmap32 bw(2, 1);
    bw.setPixel(0, 0, Black);
    bw.setPixel(1, 0, White);
    Bitmap32 wide(4, 1);
    bw.drawTo(wide, QRect(0, 0, 4, 1), bw.rect(), Bitmap32::Resample::Linear);
    EXPECT_EQ(wide.pixel(0, 0), Black);
    EXPECT_COLOR_NEAR(wide.pixel(1, 0), 0xFF404040u, 1);
    EXPECT_COLOR_NEAR(wide.pixel(2, 0), 0xFFBFBFBFu, 1);
    EXPECT_EQ(wide.pixel(3, 0), White);
    Bitmap32 rg(2, 1);
    rg.setPixel(0, 0, Red);
    rg.setPixel(1, 0, 0x0000FF00u);
    rg.drawTo(wide, QRect(0, 0, 4, 1), rg.rect(), Bitmap32::Resample::Linear);
    EXPECT_EQ(wide.pixel(1, 0) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_NEAR(alphaOf(wide.pixel(1, 0)), 191, 1);

    Bitmap32 shown(30, 30);
    shown.clear(White);
    src.drawTo(shown, QRect(0, 0, 15, 15), src.rect(), Bitmap32::Resample::Nearest);
    src.drawTo(shown, QRect(15, 0, 15, 15), src.rect(), Bitmap32::Resample::Linear);
    bw.drawTo(shown, QRect(0, 15, 30, 15), bw.rect(), Bitmap32::Resample::Linear);
    writePng(shown, "copies");
}

// --------------------------------------------------------------- layers

TEST(Bitmap32Layers, TransparentLayerComposesInvisibly)
{
    Bitmap32 picture(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, color32(x * 6, y * 6, 128));
    Bitmap32 buffer = picture;

    BitmapLayerStack layers;
    BitmapLayer &full = layers.add(QRect(0, 0, 40, 40));
    EXPECT_EQ(full.bitmap.pixel(3, 3), Clear);
    layers.composeOver(buffer);
    EXPECT_TRUE(buffer.toImage() == picture.toImage());

    // Drawn into, the layer shows where it has ink and only there; a layer
    // placed elsewhere shows at its location.
    const QPointF dot[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    full.bitmap.fillPolygon(dot, Red, Bitmap32::FillRule::NonZero, true);
    BitmapLayer &moved = layers.add(QRect(25, 25, 10, 10));
    moved.bitmap.fillRect(0, 0, 2, 2, Black);
    BitmapLayer &hidden = layers.add(QRect(0, 0, 40, 40));
    hidden.bitmap.clear(Black);
    hidden.visible = false;
    buffer = picture;
    layers.composeOver(buffer);
    EXPECT_EQ(buffer.pixel(15, 15), Red);
    EXPECT_EQ(buffer.pixel(5, 5), picture.pixel(5, 5));
    EXPECT_EQ(buffer.pixel(25, 25), Black);
    EXPECT_EQ(buffer.pixel(26, 26), Black);
    EXPECT_EQ(buffer.pixel(27, 27), picture.pixel(27, 27));

    // Master alpha of a layer's bitmap fades it.
    full.bitmap.setMasterAlpha(128);
    layers.remove(&moved);
    EXPECT_EQ(layers.count(), 2);
    buffer = picture;
    layers.composeOver(buffer);
    EXPECT_COLOR_NEAR(buffer.pixel(15, 15), blendColor32(picture.pixel(15, 15), Red, 128), 1);
    writePng(buffer, "layers");
}

// ----------------------------------------------------------- flood fill

TEST(Bitmap32Flood, StopsAtAColourOneOffInOneChannel)
{
    constexpr Color32 Background = 0x00010101u;
    constexpr Color32 Fill = 0x00FF8000u; // alpha 0, told apart from ink
    Bitmap32 b(30, 20);
    b.clear(Background);
    for (int y = 0; y < 20; ++y)
        b.setPixel(15, y, 0x00010100u); // blue one lower
    b.floodFill(5, 5, Background, Fill);
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(b.pixel(0, y), Fill);
        EXPECT_EQ(b.pixel(14, y), Fill);
        EXPECT_EQ(b.pixel(15, y), 0x00010100u);
        EXPECT_EQ(b.pixel(16, y), Background);
    }
    // Four-connected: a diagonal gap does not leak.
    Bitmap32 d(5, 5);
    d.clear(Background);
    for (int i = 0; i < 5; ++i)
        d.setPixel(i, 4 - i, 0xFFFEFEFEu);
    d.floodFill(0, 0, Background, Fill);
    EXPECT_EQ(d.pixel(3, 0), Fill);
    EXPECT_EQ(d.pixel(4, 4), Background);
    EXPECT_EQ(d.pixel(1, 4), Background);

    // A seed that is not the surface, outside, or a fill equal to the
    // surface changes nothing.
    const QImage before = b.toImage();
    b.floodFill(15, 3, Background, Black);
    b.floodFill(-1, 3, Background, Black);
    b.floodFill(40, 3, Background, Black);
    b.floodFill(20, 3, Background, Background);
    EXPECT_TRUE(b.toImage() == before);

    // Mazes of random walls: the span fill reaches exactly the pixels a
    // pixel-by-pixel search reaches (U-turns, leaks round span ends).
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        Bitmap32 m(23 + round % 7, 17 + round % 5);
        std::bernoulli_distribution wall(0.25 + (round % 4) * 0.1);
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                m.setPixel(x, y, wall(rng) ? Black : Background);
        const int sx = int(rng() % unsigned(m.width())), sy = int(rng() % unsigned(m.height()));
        std::vector<char> reached(std::size_t(m.width() * m.height()), 0);
        if (m.pixel(sx, sy) == Background) {
            std::vector<std::pair<int, int>> todo{{sx, sy}};
            reached[std::size_t(sy * m.width() + sx)] = 1;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; ++k) {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= m.width() || ny[k] >= m.height())
                        continue;
                    char &r = reached[std::size_t(ny[k] * m.width() + nx[k])];
                    if (!r && m.pixel(nx[k], ny[k]) == Background) {
                        r = 1;
                        todo.emplace_back(nx[k], ny[k]);
                    }
                }
            }
        }
        const Bitmap32 walls = m;
        m.floodFill(sx, sy, Background, Fill);
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                ASSERT_EQ(m.pixel(x, y), reached[std::size_t(y * m.width() + x)] ? Fill : walls.pixel(x, y))
                    << "round " << round << " at " << x << "," << y;
    }

    // The region pass of a graph: a frame of boundary ink around a plot,
    // a curve across it, and one fill on either side.
    Bitmap32 mask(60, 40);
    mask.clear(Background);
    mask.setPenColor(0xFFFEFEFEu);
    mask.moveTo(4, 4);
    mask.lineTo(55, 4);
    mask.lineTo(55, 35);
    mask.lineTo(4, 35);
    mask.lineTo(4, 4);
    mask.lineAA(4, 30, 55, 8, 0xFFFEFEFEu, true);
    mask.floodFill(10, 10, Background, 0x0000A000u);
    mask.floodFill(50, 30, Background, 0x000000C0u);
    EXPECT_EQ(mask.pixel(10, 10), 0x0000A000u);
    EXPECT_EQ(mask.pixel(50, 30), 0x000000C0u);
    EXPECT_EQ(mask.pixel(1, 1), Background); // outside the frame
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            mask.setPixel(x, y, mask.pixel(x, y) | 0xFF000000u);
    Bitmap32 shown(60, 60);
    shown.clear(White);
    mask.drawTo(shown, 0, 0);
    b.drawTo(shown, 0, 40);
    writePng(shown, "flood");
}

// ------------------------------------------------------- thick strokes

TEST(Polygon32Grow, GrownOutlineHasTheRightWidth)
{
    Polygon32 path;
    path.setClosed(false);
    path.add(10, 20);
    path.add(60, 20);
    path.add(60, 20); // a repeated point makes no edge
    path.add(60, 60);
    Polygon32 outline, band;
    path.outline(outline);
    EXPECT_FALSE(outline.closed());
    outline.grow(6, band);

    Bitmap32 b(80, 80);
    b.clear(White);
    b.fillPolygon(band, Black, Bitmap32::FillRule::NonZero, false);
    std::string column, row;
    for (int y = 14; y < 26; ++y)
        column += b.pixel(30, y) == Black ? '#' : '.';
    for (int x = 54; x < 66; ++x)
        row += b.pixel(x, 40) == Black ? '#' : '.';
    EXPECT_EQ(column, "...######...");
    EXPECT_EQ(row, "...######...");
    EXPECT_EQ(b.pixel(62, 18), Black);  // the mitred outer corner
    EXPECT_EQ(b.pixel(9, 20), White);   // the open ends are cut square
    EXPECT_EQ(b.pixel(60, 63), White);

    // Antialiased, the band's ink across it still adds up to its width,
    // also at a slant.
    b.clear(White);
    b.fillPolygon(band, Black, Bitmap32::FillRule::NonZero, true);
    int ink = 0;
    for (int y = 10; y < 30; ++y)
        ink += 255 - blueOf(b.pixel(30, y));
    EXPECT_NEAR(ink / 255.0, 6.0, 0.05);

    Polygon32 slant, slantBand;
    slant.setClosed(false);
    slant.add(0, 0);
    slant.add(80, 40);
    slant.grow(4, slantBand);
    Bitmap32 s(80, 80);
    s.clear(White);
    s.fillPolygon(slantBand, Black, Bitmap32::FillRule::NonZero, true);
    ink = 0;
    for (int y = 0; y < 80; ++y)
        ink += 255 - blueOf(s.pixel(40, y));
    // Vertically a band of width w at slope 1/2 is w / cos(atan(1/2)) high.
    EXPECT_NEAR(ink / 255.0, 4.0 * std::hypot(1.0, 0.5), 0.05);

    // A closed square: the band runs round it, the inside stays empty.
    Polygon32 square, squareBand;
    square.addContour(std::vector<QPointF>{{20, 20}, {60, 20}, {60, 60}, {20, 60}});
    square.grow(4, squareBand);
    Bitmap32 q(80, 80);
    q.clear(White);
    q.fillPolygon(squareBand, Black, Bitmap32::FillRule::NonZero, false);
    column.clear();
    for (int y = 16; y < 24; ++y)
        column += q.pixel(40, y) == Black ? '#' : '.';
    EXPECT_EQ(column, "..####..");
    EXPECT_EQ(q.pixel(40, 40), White);
    EXPECT_EQ(q.pixel(18, 18), Black);
    EXPECT_EQ(q.pixel(61, 61), Black);

    // Nothing to grow: no width, or one point.
    Polygon32 none;
    square.grow(0, none);
    EXPECT_TRUE(none.isEmpty());
    Polygon32 dot;
    dot.add(5, 5);
    dot.grow(3, none);
    EXPECT_TRUE(none.isEmpty());

    Bitmap32 shown(240, 80);
    shown.clear(White);
    b.drawTo(shown, 0, 0);
    s.drawTo(shown, 80, 0);
    q.drawTo(shown, 160, 0);
    writePng(shown, "grow");
}

// ------------------------------------------------------------- QImage

TEST(Bitmap32Image, SharesItsPixelsWithQtAndSavesUnchanged)
{
    Bitmap32 b(20, 10);
    b.clear(0xFF204060u);
    b.fillRect(0, 0, 5, 5, 0x80FF8000u, Bitmap32::Combine::Replace);
    b.setPixel(19, 9, 0x00010101u);
    {
        QImage img = b.image();
        EXPECT_EQ(img.format(), QImage::Format_ARGB32);
        EXPECT_EQ(img.constBits(), reinterpret_cast<const uchar *>(b.bits()));
        EXPECT_EQ(img.pixel(2, 2), 0x80FF8000u);
        QPainter p(&img);
        p.fillRect(10, 0, 5, 5, QColor(0, 0, 255));
    }
    EXPECT_EQ(b.pixel(12, 2), 0xFF0000FFu);

    // Saved as PNG and read back, every pixel is what it was, colour
    // behind alpha 0 included.
    const QString path = paintPngPath("saved");
    ASSERT_TRUE(b.toImage().save(path, "PNG"));
    const Bitmap32 back = Bitmap32::fromImage(QImage(path));
    ASSERT_EQ(back.width(), 20);
    EXPECT_TRUE(back.toImage() == b.toImage());
    EXPECT_EQ(back.pixel(19, 9), 0x00010101u);

    // A window shows it by drawing the image: opaque pixels come out as
    // they are.
    QImage window(20, 10, QImage::Format_RGB32);
    window.fill(Qt::white);
    {
        QPainter p(&window);
        p.drawImage(0, 0, b.image());
    }
    EXPECT_EQ(window.pixel(10, 8), 0xFF204060u);
    EXPECT_COLOR_NEAR(Color32(window.pixel(2, 2)), blendColor32(White, 0x80FF8000u, 0x80), 1);
}

} // namespace
