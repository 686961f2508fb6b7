// The viewport's mapping between world and window, and the shape painter's
// primitives checked by the pixels of small bitmaps: lines thin and thick,
// the quarter arc of each corner, stippled outlines with and without
// antialiasing, clearing, and the background grid's stages.

#include "figures/ShapePainter.h"

#include "graphkit/GraphUtils.h"
#include "support/BitmapProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Alpha is the top byte, so both are opaque; the 0x00FFFFFF that Clear() leaves is not equal to
// White.
constexpr Color32 White = 0xFFFFFFFFu;
constexpr Color32 Black = 0xFF000000u;

TViewPort Square(int Size)
{
    TViewPort v;
    v.WindowWidth = v.WindowHeight = Size;
    v.WorldWidth = v.WorldHeight = Size;
    return v;
}

TEST(ViewPort, WorldToWindow)
{
    // Window y runs down from the top, so world (0, 0) lands at (0, 100). A 200 by 100 window over
    // a 100 by 100 world has scales 2 and 1: isotropic uses 1 for both axes and puts x = 100 at
    // 100, anisotropic puts it at 200. Halves round to the even neighbour, 2.5 to 2 and 3.5 to 4.
    // A zero world width, a result beyond int and NaN all give (0, 0).
    struct Case
    {
        const char *Name;
        int WinW, WinH;
        double WorldW, WorldH;
        TViewPortMode Mode;
        double X, Y;
        QPoint Expected;
    } cases[] = {
        {"origin is the bottom-left", 100, 100, 100, 100, ISOTROPIC, 0, 0, {0, 100}},
        {"far corner is the top-right", 100, 100, 100, 100, ISOTROPIC, 100, 100, {100, 0}},
        {"isotropic takes the smaller scale", 200, 100, 100, 100, ISOTROPIC, 100, 50, {100, 50}},
        {"anisotropic keeps both", 200, 100, 100, 100, ANISOTROPIC, 100, 50, {200, 50}},
        {"ties go to even", 100, 100, 100, 100, ISOTROPIC, 2.5, 0, {2, 100}},
        {"ties go to even above", 100, 100, 100, 100, ISOTROPIC, 3.5, 0, {4, 100}},
        {"zero world width", 100, 100, 0, 100, ANISOTROPIC, 10, 10, {0, 0}},
        {"zero world width isotropic", 100, 100, 0, 100, ISOTROPIC, 10, 10, {0, 0}},
        {"beyond int", 100, 100, 100, 100, ISOTROPIC, 1e300, 0, {0, 0}},
        {"not a number", 100, 100, 100, 100, ISOTROPIC, NAN, 5, {0, 0}},
    };
    for (const Case &c : cases) {
        TViewPort v;
        v.WindowWidth = c.WinW;
        v.WindowHeight = c.WinH;
        v.WorldWidth = c.WorldW;
        v.WorldHeight = c.WorldH;
        v.Mode = c.Mode;
        // Starts at a value no row expects, so a row with (0, 0) passes only when the function
        // writes the point.
        QPoint p(-7, -7);
        v.WorldToWindow(p, c.X, c.Y);
        EXPECT_EQ(p, c.Expected) << c.Name;
    }
}

TEST(ViewPort, Sizes)
{
    TViewPort v = Square(100);
    QPoint s;
    v.WorldToWindowSize(s, 40, 20);
    EXPECT_EQ(s, QPoint(40, -20));
    double w = 0, h = 0;
    v.WindowToWorldSize(QPoint(3, 3), w, h);
    EXPECT_DOUBLE_EQ(w, 3);
    EXPECT_DOUBLE_EQ(h, -3);
    // One size out of range zeroes both, although the other, 1, would fit.
    v.WorldToWindowSize(s, 1e300, 1);
    EXPECT_EQ(s, QPoint(0, 0));
    TViewPort empty;
    empty.WindowToWorldSize(QPoint(3, 3), w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

struct Canvas
{
    explicit Canvas(int W, int H) : Bitmap(W, H)
    {
        Bitmap.clear(White);
        Painter.SetBuffer(&Bitmap);
    }
    // Painter draws through the address of Bitmap. Declared first, Bitmap is built before the
    // painter and destroyed after it.
    Bitmap32 Bitmap;
    TGR32ShapePainter Painter;
};

TEST(ShapePainter, ThinAndThickLines)
{
    for (bool aa : {false, true}) {
        Canvas c(40, 20);
        c.Painter.AntialiasShapes = aa;
        c.Painter.MoveTo(5, 5);
        c.Painter.LineTo(30, 5, 1);
        EXPECT_EQ(c.Painter.CurrentPoint(), QPoint(30, 5));
        EXPECT_EQ(c.Bitmap.pixel(15, 5), Black) << aa;
        EXPECT_EQ(c.Bitmap.pixel(15, 7), White) << aa;

        c.Painter.MoveTo(5, 12);
        c.Painter.LineTo(30, 12, 3);
        // A band: the current point stays, the band is 3 pixels high.
        EXPECT_EQ(c.Painter.CurrentPoint(), QPoint(5, 12)) << aa;
        // Rows 11 and 13 are the outer rows of the band around 12; the tolerance of 100 allows for
        // edges blended with the background.
        EXPECT_COLOR_NEAR(c.Bitmap.pixel(15, 11), Black, 100);
        EXPECT_COLOR_NEAR(c.Bitmap.pixel(15, 13), Black, 100);
        EXPECT_EQ(c.Bitmap.pixel(15, 16), White) << aa;
        writeEnlargedPng(c.Bitmap, "figures", aa ? "lines-aa" : "lines");
    }
}

TEST(ShapePainter, QuarterArcsCentreOnTheirCorner)
{
    // The centre is a corner of the box, and Start picks which: 270 gives the top left (10, 10),
    // and each further 90 degrees moves on to the bottom left, bottom right and top right.
    struct Case
    {
        double Start;
        QPoint Centre;
        QPoint From, To;
    } cases[] = {
        {270, {10, 10}, {10, 20}, {30, 10}},
        {0, {10, 20}, {30, 20}, {10, 10}},
        {90, {30, 20}, {30, 10}, {10, 20}},
        {180, {30, 10}, {10, 10}, {30, 20}},
    };
    for (const Case &k : cases) {
        QPoint centre;
        ASSERT_TRUE(TGR32ShapePainter::CornerCentre(10, 10, 30, 20, k.Start, centre));
        EXPECT_EQ(centre, k.Centre) << k.Start;
    }
    QPoint unused(1, 2);
    // 45 starts no quarter: the call returns false and leaves the output point alone.
    EXPECT_FALSE(TGR32ShapePainter::CornerCentre(10, 10, 30, 20, 45, unused));
    EXPECT_EQ(unused, QPoint(1, 2));

    Canvas c(40, 30);
    c.Painter.ArcR(QRect(QPoint(10, 10), QPoint(30, 20)), 270, 360);
    writeEnlargedPng(c.Bitmap, "figures", "arc-270");
    // It runs from (10, 20) through (10 + 20 cos 315, 10 - 10 sin 315) to
    // (30, 10); the far corner of the box and the centre stay blank.
    auto inkNear = [&](int X, int Y) {
        // Looks at the 3 by 3 pixels around the point, so a curve rounded one pixel off still
        // counts.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (c.Bitmap.pixelChecked(X + dx, Y + dy) != White)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkNear(10, 20));
    // The middle of the arc: 10 + 14.14 rounds to 24 and 10 + 7.07 to 17.
    EXPECT_TRUE(inkNear(int(std::lround(10 + 20 * std::cos(M_PI * 7 / 4))),
                        int(std::lround(10 - 10 * std::sin(M_PI * 7 / 4)))));
    EXPECT_TRUE(inkNear(30, 10));
    // The pixels probed here take in the far corner (30, 20) itself, and those of the next check
    // the centre (10, 10), so a stray line to either would show.
    EXPECT_FALSE(inkNear(29, 19));
    EXPECT_FALSE(inkNear(11, 11));
    EXPECT_FALSE(inkNear(5, 25));
}

// Counts the pixels of the top edge of a 30-pixel square outline that are
// drawn.
int TopEdgeInk(bool Antialias, TKVGRLineStyle Style)
{
    Canvas c(40, 40);
    c.Painter.AntialiasShapes = Antialias;
    SetLineStylePattern(c.Bitmap, Style, Black);
    const std::array<QPoint, 4> sq{QPoint(5, 5), QPoint(35, 5), QPoint(35, 35), QPoint(5, 35)};
    c.Painter.Polygon(sq);
    int ink = 0;
    // Columns 6 to 33, 28 in all, leave out the corners at 5 and 35, where the side edges would
    // count as ink.
    for (int x = 6; x < 34; ++x)
        ink += c.Bitmap.pixel(x, 5) != White;
    return ink;
}

TEST(ShapePainter, DashedOutlinesShowOnlyWithAntialiasing)
{
    // 28 is a full edge: without antialiasing the dash pattern is ignored and the outline is
    // solid.
    EXPECT_EQ(TopEdgeInk(false, grDashed), 28);
    EXPECT_EQ(TopEdgeInk(true, grSolid), 28);
    const int dashed = TopEdgeInk(true, grDashed);
    EXPECT_GT(dashed, 10);
    EXPECT_LT(dashed, 20);
}

TEST(ShapePainter, SolidOutlineTakesItsOwnColour)
{
    // A solid pattern left in another colour does not recolour a shape.
    Canvas c(20, 20);
    c.Painter.AntialiasShapes = true;
    SetLineStylePattern(c.Bitmap, grSolid, 0xFFFF0000u);
    c.Painter.SetForeColor(clBlue);
    const std::array<QPoint, 3> tri{QPoint(2, 2), QPoint(17, 2), QPoint(2, 17)};
    c.Painter.Polygon(tri);
    EXPECT_EQ(c.Bitmap.pixel(8, 2), 0xFF0000FFu);
}

TEST(ShapePainter, FilledShapesAndClear)
{
    Canvas c(30, 30);
    c.Painter.SetBackColor(clRed);
    c.Painter.SetForeColor(clBlack);
    const std::array<QPoint, 4> sq{QPoint(5, 5), QPoint(25, 5), QPoint(25, 25), QPoint(5, 25)};
    c.Painter.FilledPolygon(sq);
    EXPECT_EQ(c.Bitmap.pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(c.Bitmap.pixel(15, 5), Black);
    c.Painter.FilledEllipse(0, 0, 30, 30);
    EXPECT_EQ(c.Bitmap.pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(c.Bitmap.pixel(1, 1), White); // outside the ellipse
    c.Painter.Clear();
    // Clearing writes the colour with alpha 0, unlike the opaque fill of the shapes.
    EXPECT_EQ(c.Bitmap.pixel(15, 15), 0x00FFFFFFu);
    c.Painter.ClearTo(clRed);
    EXPECT_EQ(c.Bitmap.pixel(15, 15), 0x00FF0000u);
    // Alpha is clamped to 0..255: 300 becomes 255 and -4 becomes 0. The back colour read
    // afterwards is still red, so alpha is not part of it.
    c.Painter.SetForeAlpha(300);
    EXPECT_EQ(alphaOf(c.Painter.ForeColor32), 255);
    c.Painter.SetBackAlpha(-4);
    EXPECT_EQ(alphaOf(c.Painter.BackColor32), 0);
    EXPECT_EQ(c.Painter.GetBackColor(), clRed);
}

TEST(ShapePainter, GridStages)
{
    TGR32ShapePainter p;
    Bitmap32 figure(25, 21);
    p.SetBuffer(&figure);
    Bitmap32 shown(25, 21);
    // Off by default: stage 0 clears to opaque white and nothing else draws.
    for (int stage : {0, 2, 3})
        p.PaintGrid(shown, stage);
    EXPECT_EQ(shown.pixel(0, 20), White);

    p.SetGridVisible(true);
    p.PaintGrid(shown, 0);
    p.PaintGrid(shown, 2); // overlay: the under stage draws nothing
    EXPECT_EQ(shown.pixel(0, 20), White);
    p.PaintGrid(shown, 3);
    // Dots at columns 0, 10, 20 and rows 20, 10, 0, counted from the last
    // row; nothing between them.
    EXPECT_NE(shown.pixel(0, 20), White);
    EXPECT_NE(shown.pixel(10, 10), White);
    EXPECT_NE(shown.pixel(20, 0), White);
    EXPECT_EQ(shown.pixel(5, 20), White);
    // The grid colour has alpha 200 for dots and 70 for connected lines, as checked below.
    EXPECT_EQ(alphaOf(p.GridColor), 200);

    p.GridConnect = true;
    p.GridOverlay = false;
    // Stage 0 wipes the dots drawn before. With the overlay off the roles swap: stage 3 draws
    // nothing and stage 2 draws the grid.
    p.PaintGrid(shown, 0);
    p.PaintGrid(shown, 3);
    EXPECT_EQ(shown.pixel(0, 20), White);
    p.PaintGrid(shown, 2);
    // (5, 20) lies on a row line and (10, 5) on a column line, both between dots; (5, 5) is inside
    // a cell.
    EXPECT_NE(shown.pixel(5, 20), White);
    EXPECT_NE(shown.pixel(10, 5), White);
    EXPECT_EQ(shown.pixel(5, 5), White);
    EXPECT_EQ(alphaOf(p.GridColor), 70);
    writeEnlargedPng(shown, "figures", "grid-connected");

    // A step of 0 would never advance a loop over the columns; the check is that the call returns.
    p.GridSizeX = 0; // no endless loop
    p.PaintGrid(shown, 2);
}

} // namespace
