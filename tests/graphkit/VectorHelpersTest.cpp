/*
 * Checks the drawing helpers in two ways: the Bézier builders by exact point lists, the drawing
 * calls by the pixels they leave on a white bitmap. Builders produce a fixed-point path,
 * flattening turns such a path into line pieces, and the draw calls put shapes on a Bitmap32 in a
 * numbered style. The paths share the 3n + 1 form: curve end points at indices 0, 3, 6 and so on,
 * with two control points between them. Each test makes its own bitmaps and points, so the order
 * of the tests does not matter, and no check reads the pictures written by writePng.
 */
#include "DrawTestSupport.h"

#include "graphkit/VectorHelpers.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// One pixel in fixed point is 65536 units, so 10 * F appears as 655360 in the expected lists.
constexpr Fixed F = FixedOne;
constexpr double pi = std::numbers::pi;

// ------------------------------------------------------------ flattening

TEST(FlattenBezierPath, PathsNotOfTheThreeNPlusOneFormDrawNothing)
{
    const Bitmap32 b = canvas();
    TArrayOfFixedPoint out;
    // A single point also fits 3n + 1, with n = 0, but holds no segment, so 1 belongs among the
    // rejected lengths; 4 and 7, the usable lengths in this range, are left out.
    for (int n : {0, 1, 2, 3, 5, 6, 8}) {
        TArrayOfFixedPoint path;
        for (int i = 0; i < n; ++i)
            path.push_back(fp(10 + 5 * i, 10 + 3 * i));
        EXPECT_FALSE(FlattenBezierPath(b, path, out)) << n << " points";
        EXPECT_TRUE(out.empty());
        Bitmap32 d = canvas();
        DrawBezierPath(d, path, Black, 0, false, pfAlternate);
        EXPECT_EQ(countNot(d, White), 0) << n << " points";
    }
}

TEST(FlattenBezierPath, StraightSegmentIsKeptAsOneLine)
{
    const Bitmap32 b = canvas();
    TArrayOfFixedPoint out;
    // Each control point sits on an end point, so the control polygon is no longer than the chord.
    // There is nothing to subdivide, although the line is far longer than the 2-pixel pieces
    // expected of a real curve.
    const TArrayOfFixedPoint path = {fp(10, 10), fp(10, 10), fp(90, 50), fp(90, 50)};
    ASSERT_TRUE(FlattenBezierPath(b, path, out));
    EXPECT_EQ(out, (TArrayOfFixedPoint{fp(10, 10), fp(90, 50)}));
}

TEST(FlattenBezierPath, PiecesAreWithinTheTolerance)
{
    const Bitmap32 b = canvas(200, 200);
    TArrayOfFixedPoint out;
    const TArrayOfFixedPoint path = {fp(10, 190), fp(10, 10), fp(190, 10), fp(190, 190)};
    ASSERT_TRUE(FlattenBezierPath(b, path, out));
    EXPECT_EQ(out.front(), path.front());
    EXPECT_EQ(out.back(), path.back());
    // Every piece's control polygon, and so its chord, is within 2 pixels
    // (Manhattan); the pieces are not much shorter than that.
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_LE(std::abs(out[i].X - out[i - 1].X) + std::abs(out[i].Y - out[i - 1].Y), 2 * F) << i;
    // The curve runs 180 pixels across, 135 up and 135 down, 450 in Manhattan length. At no more
    // than 2 per piece that takes about 225 pieces; 600 points would mean pieces of only 0.75
    // pixel on average.
    EXPECT_GT(out.size(), 150u);
    EXPECT_LT(out.size(), 600u);
}

TEST(FlattenBezierPath, PathWhollyBeyondOneSideIsRejected)
{
    const Bitmap32 b = canvas(100, 100);
    TArrayOfFixedPoint out;
    struct Case
    {
        const char *what;
        TFixedRect rect;
        bool drawn;
    };
    // The last case is a circle of radius 70 about (50, 50). The bitmap's corners are about 70.7
    // from that centre, so the outline only just cuts them, yet the path must not be rejected,
    // since its points lie on all four sides.
    const Case cases[] = {
        {"right", frect(120, 10, 180, 60), false},
        {"below", frect(10, 120, 60, 180), false},
        {"left", frect(-80, 10, -20, 60), false},
        {"above", frect(10, -80, 60, -20), false},
        // Beyond two sides at once (right and below) counts as one side
        // for the points tested right first, so it is rejected too.
        {"right and below", frect(120, 120, 180, 180), false},
        {"across the right border", frect(70, 20, 150, 80), true},
        {"around the middle", frect(-20, -20, 120, 120), true},
    };
    for (const Case &c : cases) {
        TArrayOfFixedPoint path;
        MakeRectEllipseBeziers(c.rect, path);
        EXPECT_EQ(FlattenBezierPath(b, path, out), c.drawn) << c.what;
        Bitmap32 d = canvas();
        DrawEllipse(d, c.rect, Black, 3);
        EXPECT_EQ(countNot(d, White) > 0, c.drawn) << c.what;
    }
}

TEST(FlattenBezierPath, OffBitmapSegmentsAreNotSubdivided)
{
    const Bitmap32 b = canvas(100, 100);
    TArrayOfFixedPoint path, out;
    // The right half of this ellipse (points 3 to 9) lies right of x = 100.
    MakeRectEllipseBeziers(frect(70, 20, 150, 80), path);
    ASSERT_TRUE(FlattenBezierPath(b, path, out));
    // A segment's end point reaches the output unchanged, so the top of the ellipse can be found
    // by exact comparison. Each quarter off the bitmap must then add just its own end point,
    // path[6] and then path[9].
    const auto top = std::find(out.begin(), out.end(), path[3]);
    ASSERT_NE(top, out.end());
    ASSERT_LT(top + 2, out.end());
    EXPECT_EQ(*(top + 1), path[6]);
    EXPECT_EQ(*(top + 2), path[9]);
    // The visible half is subdivided.
    EXPECT_GT(top - out.begin(), 3);
}

TEST(DrawBezierPolyPath, CurveAboveTheBitmapIsLeftOutAndTheOtherDrawn)
{
    Bitmap32 b = canvas();
    const TArrayOfArrayOfFixedPoint paths = {
        {fp(10, -50), fp(30, -90), fp(60, -90), fp(90, -50)},
        {fp(10, 80), fp(30, 20), fp(60, 20), fp(90, 80)},
        {fp(10, 10), fp(20, 20)}, // malformed: left out
    };
    DrawBezierPolyPath(b, paths, Black, 0, false, pfAlternate);
    EXPECT_EQ(b.pixel(10, 80), Black);
    EXPECT_EQ(b.pixel(90, 80), Black);
    // The middle curve peaks at t = 1/2 with y = (80 + 3 * 20 + 3 * 20 + 80) / 8 = 35, so it stays
    // out of rows 0 to 29. Ink there would come from the malformed path, whose points lie at (10,
    // 10) and (20, 20).
    EXPECT_EQ(inkIn(b, 0, 0, 100, 30), 0);
    EXPECT_GT(inkIn(b, 0, 30, 100, 50), 0);
}

// ------------------------------------------------------------ draw styles

TEST(DrawFixedPoly, StyleTwoDrawsAsStyleZero)
{
    const TArrayOfFixedPoint tri = {fp(10.3, 80.6), fp(50.5, 10.2), fp(90.7, 70.4)};
    for (bool closed : {false, true}) {
        Bitmap32 a = canvas(), b = canvas();
        DrawFixedPoly(a, tri, Black, 0, closed, pfAlternate);
        DrawFixedPoly(b, tri, Black, 2, closed, pfAlternate);
        EXPECT_TRUE(samePixels(a, b));
        // Two blank bitmaps would compare equal too, so this makes sure that something was drawn.
        EXPECT_GT(countNot(a, White), 0);
    }
}

TEST(DrawFixedPoly, OutlinesHonourClosedAndStyleFifteenAlwaysClosesItsEdge)
{
    const TArrayOfFixedPoint tri = {fp(10.3, 80.6), fp(50.5, 10.2), fp(90.7, 70.4)};
    for (int style : {0, 1, 3}) {
        Bitmap32 open = canvas(), closed = canvas();
        DrawFixedPoly(open, tri, Black, style, false, pfAlternate);
        DrawFixedPoly(closed, tri, Black, style, true, pfAlternate);
        EXPECT_FALSE(samePixels(open, closed)) << "style " << style;
        // The closing edge runs from (90.7, 70.4) back to (10.3, 80.6).
        EXPECT_EQ(inkIn(open, 40, 74, 60, 80), 0) << "style " << style;
        // The closing edge is at y = 76.8 for x = 40 and at y = 74.3 for x = 60, so it crosses
        // this box, while the other two edges are far above it at those columns.
        EXPECT_GT(inkIn(closed, 40, 74, 60, 80), 0) << "style " << style;
    }
    // For style 15 the closed flag must make no difference. Style 4 fills the same triangle
    // without the edge, so comparing with it shows that the edge was really drawn.
    Bitmap32 open = canvas(), closed = canvas(), plain = canvas();
    DrawFixedPoly(open, tri, Red, 15, false, pfAlternate);
    DrawFixedPoly(closed, tri, Red, 15, true, pfAlternate);
    DrawFixedPoly(plain, tri, Red, 4, false, pfAlternate);
    EXPECT_TRUE(samePixels(open, closed));
    EXPECT_FALSE(samePixels(open, plain)); // the antialiased edge
    EXPECT_EQ(open.pixel(50, 50), Red);
    writePng(open, "draw_styles");
}

TEST(DrawFixedPoly, StyleFifteenLeavesNoSeamBetweenFillAndEdge)
{
    // Slanted edges both ways; on every row the ink is one unbroken run.
    const TArrayOfFixedPoint shapes[] = {
        {fp(10, 90), fp(50, 10), fp(90, 90)},
        {fp(50, 50), fp(80, 20), fp(80, 90), fp(20, 90)},
        {fp(20, 20), fp(80, 20), fp(20, 80)},
        {fp(20, 20), fp(80, 20), fp(80, 80)},
    };
    for (const TArrayOfFixedPoint &shape : shapes) {
        Bitmap32 b = canvas();
        DrawFixedPoly(b, shape, Blue, 15, true, pfAlternate);
        // Each shape meets a row in a single span, so a white pixel between the first and last
        // inked ones is a seam. The box given to inkIn excludes its right and bottom limits, hence
        // last + 1 and y + 1.
        for (int y = 0; y < 100; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < 100; ++x)
                if (b.pixel(x, y) != White) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            if (first >= 0) {
                EXPECT_EQ(inkIn(b, first, y, last + 1, y + 1), last - first + 1) << "row " << y;
            }
        }
    }
}

TEST(DrawFixedPoly, FillsHonourTheFillModeAndAntialiasOnOddStyles)
{
    // Two overlapping squares as one contour-pair: the overlap is a hole
    // under pfAlternate and filled under pfWinding.
    const TArrayOfArrayOfFixedPoint squares = {
        {fp(10, 10), fp(60, 10), fp(60, 60), fp(10, 60)},
        {fp(40, 40), fp(90, 40), fp(90, 90), fp(40, 90)},
    };
    // Both squares run the same way round, so (50, 50) has a winding number of 2, which is filled,
    // but an even crossing count, which is a hole. With one square reversed the winding would
    // cancel to 0 and both modes would leave the hole.
    Bitmap32 alt = canvas(), wind = canvas();
    DrawFixedPolyPoly(alt, squares, Blue, 4, true, pfAlternate);
    DrawFixedPolyPoly(wind, squares, Blue, 4, true, pfWinding);
    EXPECT_EQ(alt.pixel(50, 50), White);
    EXPECT_EQ(wind.pixel(50, 50), Blue);
    EXPECT_EQ(alt.pixel(20, 20), Blue);

    // A half-pixel edge is partly covered with an antialiased style (5, 7,
    // 13) and all or nothing with a plain one (4, 6).
    const TArrayOfFixedPoint half = {fp(10, 10.5), fp(50, 10.5), fp(50, 30), fp(10, 30)};
    // Row 10 spans y = 10 to 11 and the shape begins at 10.5, so black covers half of the row and
    // blends with white to about 0x80 per channel.
    for (int style : {5, 7, 13}) {
        Bitmap32 b = canvas();
        DrawFixedPoly(b, half, Black, style, true, pfAlternate);
        EXPECT_COLOR_NEAR(b.pixel(30, 10), 0xFF808080u, 20) << "style " << style;
    }
    for (int style : {4, 6}) {
        Bitmap32 b = canvas();
        DrawFixedPoly(b, half, Black, style, true, pfAlternate);
        // The edge passes through the middle of the row, so a plain style may round it either way.
        // Both results are accepted; a grey is not.
        const Color32 p = b.pixel(30, 10);
        EXPECT_TRUE(p == White || p == Black) << "style " << style;
    }
}

TEST(DrawThickPolygon, StrokeIsABandOfThePenWidthOverTheBrush)
{
    Bitmap32 b = canvas();
    TG32Pen pen;
    pen.Color = Red;
    // A 4-pixel band about the edge y = 20 reaches from 18 to 22, which is rows 18 to 21. Rows 17
    // and 22 are therefore the first ones outside it, white on the outer side and brush-coloured
    // on the inner.
    pen.Width = 4 * F;
    TG32Brush brush = DefaultG32Brush;
    brush.Color = Blue;
    const TArrayOfFixedPoint square = {fp(20, 20), fp(80, 20), fp(80, 80), fp(20, 80)};
    DrawThickPolygon(b, square, true, pen, brush, false, pfAlternate);
    EXPECT_EQ(b.pixel(50, 50), Blue);       // brush inside
    EXPECT_EQ(b.pixel(50, 18), Red);        // band: 2 pixels each side
    EXPECT_EQ(b.pixel(50, 21), Red);
    EXPECT_EQ(b.pixel(50, 17), White);
    EXPECT_EQ(b.pixel(50, 22), Blue);
    EXPECT_EQ(b.pixel(18, 18), Red);        // mitred corner

    Bitmap32 clear = canvas();
    // Clear overrides the brush colour: Color is still Blue, but the interior must stay as it was.
    brush.Clear = true;
    DrawThickPolygon(clear, square, false, pen, brush, true, pfAlternate);
    EXPECT_EQ(clear.pixel(50, 50), White);
    EXPECT_EQ(clear.pixel(50, 20), Red);
    EXPECT_EQ(clear.pixel(20, 50), White); // open: no closing side
    writePng(b, "thick_polygon");
}

// ------------------------------------------------------------ ellipses

TEST(Ellipses, RectEllipsePointsFollowTheFormula)
{
    TArrayOfFixedPoint p;
    // Odd sizes, so that the halves and truncations show.
    MakeRectEllipseBeziers({10 * F, 20 * F, 71 * F + 3, 51 * F}, p);
    // The path starts at the left and goes over the top, the right and the bottom back to the
    // left, 13 points in all. The width is 3997699 units, so the centre is at 655360 + 1998849 =
    // 2654209, the odd half unit being dropped. Control points lie about 0.5523 of the half-axis
    // from the axis, the usual constant for a quarter circle as a Bézier.
    EXPECT_EQ(p, pts({{655360, 2326528},
                      {655360, 1765513},
                      {1550275, 1310720},
                      {2654209, 1310720},
                      {3758143, 1310720},
                      {4653059, 1765513},
                      {4653059, 2326528},
                      {4653059, 2887543},
                      {3758143, 3342336},
                      {2654209, 3342336},
                      {1550275, 3342336},
                      {655360, 2887543},
                      {655360, 2326528}}));
}

TEST(Ellipses, CentredEllipsePointsFollowTheFormula)
{
    TArrayOfFixedPoint p = {fp(1, 1)}; // replaced
    // A negative height halves and truncates toward zero.
    MakeEllipseBeziers({50 * F, 40 * F}, 20 * F + 1, -(10 * F + 1), p);
    // The sizes are full width and height: (20 * F + 1) / 2 truncates to 10 * F, so x runs from 40
    // to 60 pixels. The height becomes -5 * F, which puts point 3 at 45 pixels, below the centre,
    // where a positive height would put it above. Rounding down instead of toward zero would shift
    // it by one unit.
    EXPECT_EQ(p, pts({{2621440, 2621440},
                      {2621440, 2802412},
                      {2914855, 2949120},
                      {3276800, 2949120},
                      {3638745, 2949120},
                      {3932160, 2802412},
                      {3932160, 2621440},
                      {3932160, 2440468},
                      {3638745, 2293760},
                      {3276800, 2293760},
                      {2914855, 2293760},
                      {2621440, 2440468},
                      {2621440, 2621440}}));
}

TEST(Ellipses, RotationTurnsCounterClockwiseOnTheScreen)
{
    TArrayOfFixedPoint p = {{10 * F, 0}, {0, 10 * F}, {3 * F + 5, -7}};
    // A quarter turn maps (x, y) to (y, -x). In double arithmetic cos(pi / 2) is about 6e-17
    // rather than 0, so the third x comes to -7 plus about 1.2e-11; truncating that would give -6,
    // so the result has to be rounded.
    RotateFixedPoints(p, {0, 0}, pi / 2);
    // (10, 0) turns to straight above the centre and (0, 10), below the
    // centre, to its right.
    EXPECT_EQ(p, pts({{0, -10 * F}, {10 * F, 0}, {-7, -(3 * F + 5)}}));
    // The centre of rotation is a fixed point at whatever angle, and must come back without drift
    // of even one unit.
    TArrayOfFixedPoint q = {{5 * F, 5 * F}};
    RotateFixedPoints(q, {5 * F, 5 * F}, 1.234);
    EXPECT_EQ(q, pts({{5 * F, 5 * F}}));
}

TEST(Ellipses, FarOffCoordinatesAreClampedNotWrapped)
{
    TArrayOfFixedPoint p;
    const Fixed big = std::numeric_limits<Fixed>::max() - 10;
    // Left plus right is nearly twice the largest Fixed, so the centre cannot be computed as a
    // plain sum in that type. A wrapped value would be negative and fail the check below.
    MakeRectEllipseBeziers({big - 5 * F, 0, big, 10 * F}, p);
    for (const TFixedPoint &q : p)
        EXPECT_GT(q.X, big - 6 * F);
    MakeEllipseBeziers({big, 0}, std::numeric_limits<Fixed>::max(), 10 * F, p);
    // Point 6 is the rightmost one. Its true place, big plus half the maximum, does not fit in
    // Fixed, so it must stop exactly at the limit.
    EXPECT_EQ(p[6].X, std::numeric_limits<Fixed>::max());
    Bitmap32 b = canvas();
    // These two calls have no expected pixels; they need only return. The first has a width of 2 *
    // big, which is itself too large for Fixed.
    DrawEllipse(b, {-big, -big, big, big}, Black, 3); // around everything
    DrawRotatedEllipse(b, {big, big}, big, big, 0.7, Black, 3);
}

TEST(Ellipses, DrawnShapes)
{
    Bitmap32 b = canvas(200, 120);
    DrawEllipse(b, frect(10, 10, 70, 50), Black, 3);
    DrawEllipse(b, frect(80, 10, 120, 50), Blue, 5);
    TG32Pen pen;
    pen.Color = Red;
    pen.Width = 3 * F;
    TG32Brush brush = DefaultG32Brush;
    brush.Color = 0xFFFFE080u;
    DrawThickEllipse(b, frect(130, 10, 190, 60), pen, brush, true);
    // The half-axes are 25 and 10 pixels, so the right end turns to (40 + 25 * cos 30°, 90 - 25 *
    // sin 30°), about (61.7, 77.5). Turning the wrong way would put it near (61.7, 102.5), inside
    // the box checked last.
    DrawRotatedEllipse(b, fp(40, 90), 50 * F, 20 * F, pi / 6, Green, 3);
    DrawRoundRect(b, frect(90, 70, 180, 110), 10 * F, Black, 3);
    writePng(b, "ellipses");

    EXPECT_EQ(b.pixel(100, 30), Blue);                  // filled
    EXPECT_EQ(b.pixel(160, 35), 0xFFFFE080u);          // brush
    EXPECT_EQ(b.pixel(160, 10), Red);                   // band on the top
    EXPECT_EQ(b.pixel(40, 30), White);                  // outline only
    EXPECT_GT(inkIn(b, 8, 28, 12, 32), 0);              // left end of the first
    // The rotated ellipse reaches up-right of its centre.
    EXPECT_GT(inkIn(b, 55, 70, 68, 82), 0);
    EXPECT_EQ(inkIn(b, 55, 98, 68, 110), 0);
}

// ---------------------------------------------------------------- arcs

TEST(Arcs, QuarterArcPointsFollowTheFormula)
{
    TArrayOfFixedPoint p;
    AppendArcBeziers({50 * F, 50 * F}, 30 * F, 20 * F, 0, pi / 2, p);
    // Angle 0 is at the right, (80, 50) in pixels, and pi / 2 at the top, (50, 30): angles grow
    // counter-clockwise although y grows downward.
    EXPECT_EQ(p, pts({{5242880, 3276800}, {5242880, 2552909}, {4362636, 1966080}, {3276800, 1966080}}));
    // A clockwise sweep, onto a path that already ends at the arc's start:
    // three points are added after it.
    TArrayOfFixedPoint q = {{1, 2}, {5002198, 2648407}};
    // The two angles are start and end, not start and sweep: from 0.5 to -1.0 is 1.5 radians, just
    // under a quarter turn, so one segment is enough. The leading (1, 2) shows that earlier points
    // are kept, and the start point must not be doubled.
    AppendArcBeziers({50 * F, 50 * F}, 30 * F, 20 * F, 0.5, -1.0, q);
    EXPECT_EQ(q, pts({{1, 2}, {5002198, 2648407}, {5496902, 3252107}, {5207365, 4008052}, {4339078, 4379733}}));
}

TEST(Arcs, FullTurnIsSplitIntoQuarters)
{
    const auto full = pts({{5242880, 3276800},
                           {5242880, 2552909},
                           {4362636, 1966080},
                           {3276800, 1966080},
                           {2190964, 1966080},
                           {1310720, 2552909},
                           {1310720, 3276800},
                           {1310720, 4000691},
                           {2190964, 4587520},
                           {3276800, 4587520},
                           {4362636, 4587520},
                           {5242880, 4000691},
                           {5242880, 3276800}});
    TArrayOfFixedPoint p;
    AppendArcBeziers({50 * F, 50 * F}, 30 * F, 20 * F, 0, 2 * pi, p);
    EXPECT_EQ(p, full);
    // A sweep beyond a full turn is cut to one turn: no runaway splitting.
    TArrayOfFixedPoint big;
    AppendArcBeziers({50 * F, 50 * F}, 30 * F, 20 * F, 0, 1e300, big);
    EXPECT_EQ(big, full);
    TArrayOfFixedPoint back;
    AppendArcBeziers({50 * F, 50 * F}, 30 * F, 20 * F, 0, -2 * pi, back);
    // Four segments give 1 + 4 * 3 points. A rounding error in the sweep must not add a fifth
    // segment, which would make 16.
    EXPECT_EQ(back.size(), 13u);
    EXPECT_EQ(back[3], full[9]); // clockwise: down the screen first
    // A π sweep is split once.
    TArrayOfFixedPoint halfTurn;
    AppendArcBeziers({50 * F, 50 * F}, 30 * F, 20 * F, 0, pi, halfTurn);
    EXPECT_EQ(halfTurn.size(), 7u);
}

TEST(Arcs, NothingForTinyOrUndefinedSweeps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *what;
        double start, end;
        Fixed rx, ry;
    };
    // On a radius of 30 pixels, 1e-6 radians is about 2 fixed-point units, so the arc is dropped
    // although it is not zero. NaN makes ordinary comparisons false and so slips past a plain "too
    // small" test. Infinite angles give nothing, unlike the finite 1e300 above, which is cut to a
    // full turn.
    const Case cases[] = {
        {"sweep 0", 1.0, 1.0, 30 * F, 20 * F},
        {"far shorter than a pixel", 0, 1e-6, 30 * F, 20 * F},
        {"no radius", 0, pi, 0, 0},
        {"not a number", 0, nan, 30 * F, 20 * F},
        {"infinite end", 0, inf, 30 * F, 20 * F},
        {"infinite start", -inf, 1, 30 * F, 20 * F},
    };
    for (const Case &c : cases) {
        TArrayOfFixedPoint p;
        AppendArcBeziers({50 * F, 50 * F}, c.rx, c.ry, c.start, c.end, p);
        EXPECT_TRUE(p.empty()) << c.what;
        Bitmap32 b = canvas();
        // An empty arc must blank the whole pie, with no dot or line left at its centre.
        DrawPie(b, fp(50, 50), c.rx, c.start, c.end, Black, 5);
        DrawArc(b, fp(50, 50), c.rx, c.ry, c.start, c.end, Black, 3);
        EXPECT_EQ(countNot(b, White), 0) << c.what;
    }
}

TEST(Arcs, PiesAndArcsDraw)
{
    Bitmap32 b = canvas(160, 100);
    // The sector runs from 45° through 180° to 270°. (30, 50) lies at 180°, inside it, and (55,
    // 55) at 315°, in the gap.
    DrawPie(b, fp(40, 50), 35 * F, pi / 4, 3 * pi / 2, Blue, 15);
    DrawEllipticPie(b, fp(110, 50), 40 * F, 25 * F, -pi / 4, pi / 4, Red, 5);
    DrawArc(b, fp(110, 50), 45 * F, 45 * F, pi / 3, pi, Black, 3);
    writePng(b, "arcs");
    EXPECT_EQ(b.pixel(30, 50), Blue);  // inside the big sector
    EXPECT_EQ(b.pixel(55, 55), White); // the cut-out quarter
    EXPECT_EQ(b.pixel(130, 50), Red);
    EXPECT_EQ(b.pixel(110, 70), White);
    EXPECT_GT(inkIn(b, 62, 45, 68, 55), 0); // the arc's left end
}

// ------------------------------------------------------- rounded rectangle

TEST(RoundRect, PointsFollowTheFormula)
{
    TArrayOfFixedPoint p;
    MakeRoundRectBeziers({10 * F, 10 * F, 90 * F, 60 * F}, 12 * F + 7, p);
    // The last argument is the corner radius, 786439 units: the top edge ends at 5898240 - 786439
    // = 5111801. Four corners and three straight sides make 7 segments, or 22 points. The top side
    // is not in the path; it is the line from the last point back to the first, so drawing has to
    // close it.
    EXPECT_EQ(p, pts({{5111801, 655360}, {5546139, 655360}, {5898240, 1007461}, {5898240, 1441799},
                      {5898240, 1441799}, {5898240, 3145721}, {5898240, 3145721}, {5898240, 3580059},
                      {5546139, 3932160}, {5111801, 3932160}, {5111801, 3932160}, {1441799, 3932160},
                      {1441799, 3932160}, {1007461, 3932160}, {655360, 3580059}, {655360, 3145721},
                      {655360, 3145721}, {655360, 1441799}, {655360, 1441799}, {655360, 1007461},
                      {1007461, 655360}, {1441799, 655360}}));
}

// -------------------------------------------------------- smooth curves

TEST(BuildSmoothCurve, PointCountsAndRoundingTiesToEven)
{
    const TArrayOfFixedPoint three = pts({{0, 0}, {4, 12}, {20, 4}});
    // Starting with a point in r makes the empty result prove that old contents are cleared, even
    // when the input is too short. Two points are too few for a closed curve as well.
    TArrayOfFixedPoint r = {fp(1, 1)};
    BuildSmoothCurve(TArrayOfFixedPoint{fp(0, 0), fp(5, 5)}, false, r, 0);
    EXPECT_TRUE(r.empty());
    BuildSmoothCurve(TArrayOfFixedPoint{fp(0, 0), fp(5, 5)}, true, r, 0);
    EXPECT_TRUE(r.empty());

    // Tension 0.25 gives d = 1/8, so offsets of 2.5, 0.5, -0.5 and -1.5
    // units fall on ties.
    BuildSmoothCurve(three, false, r, 0.25);
    // At P1 the offset is (P2 - P0) / 8 = (2.5, 0.5). Its x values 4 - 2.5 = 1.5 and 4 + 2.5 = 6.5
    // go to the even 2 and 6. An open curve has no neighbour beyond its ends, so there the control
    // points coincide with the end points.
    EXPECT_EQ(r, pts({{0, 0}, {0, 0}, {2, 12}, {4, 12}, {6, 12}, {20, 4}, {20, 4}}));
    BuildSmoothCurve(three, true, r, 0.25);
    // Closing takes neighbours round the ring: P0 gets (P1 - P2) / 8 = (-2, 1), which gives
    // control points (-2, 1) and (2, -1).
    EXPECT_EQ(r, pts({{0, 0}, {-2, 1}, {2, 12}, {4, 12}, {6, 12}, {20, 6}, {20, 4}, {20, 2}, {2, -1}, {0, 0}}));
    EXPECT_EQ(r.front(), r.back());

    const TArrayOfFixedPoint five = {fp(0, 0), fp(10, 20), fp(30, 25), fp(50, 5), fp(60, 30)};
    BuildSmoothCurve(five, false, r, 0);
    // Five points make 4 segments when open, 3 * 4 + 1 = 13 points, and 5 when closed, 3 * 5 + 1 =
    // 16.
    EXPECT_EQ(r.size(), 13u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r[std::size_t(3 * i)], five[std::size_t(i)]);
    BuildSmoothCurve(five, true, r, 0);
    EXPECT_EQ(r.size(), 16u);
    EXPECT_EQ(r[15], five[0]);
    // A tangent at P1 runs parallel to P2 - P0 (Catmull-Rom).
    EXPECT_EQ(r[4].X - r[3].X, Fixed(std::nearbyint((30 - 0) * F / 6.0)));
}

TEST(DrawSmoothCurves, CurvesPassThroughTheirPoints)
{
    Bitmap32 b = canvas(160, 100);
    const TArrayOfArrayOfFixedPoint curves = {
        {fp(10, 80), fp(40, 20), fp(70, 70), fp(100, 30), fp(150, 60)},
        {fp(20, 20), fp(30, 10)}, // too few points: nothing
    };
    DrawSmoothCurves(b, curves, Black, 0, false, 3);
    TArrayOfArrayOfFixedPoint closed = {{fp(110, 80), fp(130, 70), fp(150, 90)}};
    DrawSmoothCurves(b, closed, Blue, 0, true, 5);
    writePng(b, "smooth_curves");
    for (const TFixedPoint &p : curves[0]) {
        const int x = int(fixedToReal(p.X)), y = int(fixedToReal(p.Y));
        // A thin line may land on a pixel beside the exact point, so a 3 by 3 block is searched.
        EXPECT_GT(inkIn(b, x - 1, y - 1, x + 2, y + 2), 0) << x << "," << y;
    }
    EXPECT_EQ(inkIn(b, 18, 5, 32, 18), 0);
    EXPECT_EQ(b.pixel(130, 80), Blue);
}

// ----------------------------------------------------------------- text

TEST(DrawTextOutline, GlyphsKeepTheirYUpOrientationUnderTheMatrix)
{
    const FakeRasterFont font(8, 10, 3);
    // Upright: a y flip in the matrix.
    Bitmap32 up = canvas();
    TFloatMatrix flip = IdentityFloatMatrix;
    // Glyph outlines have y growing upward and the bitmap has it growing downward, so negating y
    // stands the text upright.
    flip[1][1] = -1;
    DrawTextOutline(up, font, 10 * F, 50 * F, QStringLiteral("A B"), Black, 4, flip);
    // The sample columns fit characters 8 pixels apart from x = 10: the space covers 18 to 26 and
    // the third character starts at 26.
    EXPECT_EQ(up.pixel(12, 45), Black);  // first box, above the baseline
    EXPECT_EQ(up.pixel(12, 55), White);
    EXPECT_EQ(up.pixel(21, 45), White);  // the space
    EXPECT_EQ(up.pixel(28, 45), Black);  // third character
    // Identity: the glyph hangs below the baseline.
    Bitmap32 down = canvas();
    DrawTextOutline(down, font, 10 * F, 50 * F, QStringLiteral("A"), Black, 4, IdentityFloatMatrix);
    EXPECT_EQ(down.pixel(12, 55), Black);
    EXPECT_EQ(down.pixel(12, 45), White);
    // A quarter turn: the baseline runs up the screen.
    Bitmap32 turned = canvas();
    // The matrix sends (x, y) to (-y, -x): advancing along the text moves up the screen, and glyph
    // tops point left. That is why the ink is expected at x = 45 and not at 55, with the second
    // character 8 rows higher.
    const TFloatMatrix rot{{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    DrawTextOutline(turned, font, 50 * F, 90 * F, QStringLiteral("AB"), Black, 4, rot);
    EXPECT_EQ(turned.pixel(45, 86), Black);
    EXPECT_EQ(turned.pixel(45, 78), Black);
    EXPECT_EQ(turned.pixel(55, 86), White);
}

TEST(DrawTextOutline, RealFontDrawsTurnedText)
{
    const QtRasterFont font(QFont(QStringLiteral("Liberation Sans"), 14));
    // Without a usable font the ink counts below would mean nothing, so stop here.
    ASSERT_TRUE(font.isValid());
    Bitmap32 b = canvas(200, 160);
    TFloatMatrix flip = IdentityFloatMatrix;
    flip[1][1] = -1;
    DrawTextOutline(b, font, 10 * F, 30 * F, QStringLiteral("Price 12"), Black, 5, flip);
    const double a = pi / 2;
    // With a = pi / 2 this is the quarter turn of the previous test, except that the cosine
    // entries are tiny floats rather than exact zeros.
    const TFloatMatrix up{{{float(std::cos(a)), float(-std::sin(a)), 0},
                           {float(-std::sin(a)), float(-std::cos(a)), 0},
                           {0, 0, 1}}};
    DrawTextOutline(b, font, 40 * F, 150 * F, QStringLiteral("Quantity"), Blue, 15, up);
    writePng(b, "text_outline");
    EXPECT_GT(inkIn(b, 10, 15, 100, 31), 30);
    EXPECT_GT(inkIn(b, 25, 80, 41, 150), 30); // up the screen from (40, 150)
    // Descenders, as on the y in "Quantity", reach a little to the right of the turned baseline at
    // x = 40, so the empty area begins at 45.
    EXPECT_EQ(inkIn(b, 45, 40, 200, 160), 0);
}

} // namespace
