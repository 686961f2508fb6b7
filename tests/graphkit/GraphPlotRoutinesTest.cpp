// The plot-coordinate routines of the drawn objects: the extended line,
// the parabola's samples and fallbacks, the curve through three points,
// distances and angles, and the expression point.

#include "graphkit/GraphPlotRoutines.h"
#include "graphkit/KVGraphExprPt.h"
#include "utils/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Stands for a coordinate that is no number, both as an argument to the angle routine and as a
// value given to the expression point.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(PlotRoutines, ExtendLineToRect)
{
    struct Case
    {
        const char *name;
        double x1, y1, x2, y2;
        TKVGraphPt p1, p2;
    };
    // The rectangle runs from -10 to 10 both ways. A slope of 2 through the origin meets y = -10
    // and 10 at x = -5 and 5, while a slope of 0.1 from (0, 1) reaches both sides at y = 0 and 2.
    // The first result is the left end whichever way the points are given, and the lower end for a
    // vertical line.
    const Case cases[] = {
        {"steep: both ends clipped to the y range", 0, 0, 1, 2, {-5, -10}, {5, 10}},
        {"the same given right to left", 1, 2, 0, 0, {-5, -10}, {5, 10}},
        {"vertical", 3, 1, 3, 4, {3, -10}, {3, 10}},
        {"horizontal", -1, 2, 4, 2, {-10, 2}, {10, 2}},
        {"shallow: no clipping", 0, 1, 10, 2, {-10, 0}, {10, 2}},
        {"falling", 0, 0, 1, -2, {-5, 10}, {5, -10}},
    };
    for (const Case &c : cases) {
        TKVGraphPt p1, p2;
        ExtendLineToRect(p1, p2, -10, 10, -10, 10, c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(p1.X, c.p1.X, 1e-12) << c.name;
        EXPECT_NEAR(p1.Y, c.p1.Y, 1e-12) << c.name;
        EXPECT_NEAR(p2.X, c.p2.X, 1e-12) << c.name;
        EXPECT_NEAR(p2.Y, c.p2.Y, 1e-12) << c.name;
    }
}

TEST(PlotRoutines, SampleParabolaFollowsTheCurveInsideTheRectangle)
{
    TKVGraphPtArray s;
    // The vertex (0, 0) and the point (1, 1) give y = x^2, which leaves the rectangle at y = 10,
    // so the samples run from x = -3.162 to 3.162.
    SampleParabola(s, false, -10, 10, -10, 10, 0, 0, 1, 1);
    ASSERT_EQ(s.size(), 100u);
    EXPECT_NEAR(s.front().X, -std::sqrt(10.0), 1e-12);
    EXPECT_NEAR(s.back().X, std::sqrt(10.0), 1e-12);
    EXPECT_NEAR(s.back().Y, 10, 1e-9);
    for (const TKVGraphPt &p : s)
        EXPECT_NEAR(p.Y, p.X * p.X, 1e-9); // p = 0.25: y = x^2
    // A hundred samples make 99 equal steps, here about 0.0639.
    EXPECT_NEAR(s[1].X - s[0].X, 2 * std::sqrt(10.0) / 99, 1e-12);

    // Left/right mirrors it; a wide parabola keeps the x range.
    SampleParabola(s, true, -10, 10, -10, 10, 0, 0, 1, 1);
    ASSERT_EQ(s.size(), 100u);
    EXPECT_NEAR(s.front().Y, -std::sqrt(10.0), 1e-12);
    EXPECT_NEAR(s.back().X, 10, 1e-9);
    // Through (10, 1) the curve is y = x^2 / 100, just 1 at the sides, so the x range is the limit
    // and not the y range.
    SampleParabola(s, false, -10, 10, -10, 10, 0, 0, 10, 1);
    ASSERT_EQ(s.size(), 100u);
    EXPECT_DOUBLE_EQ(s.front().X, -10);
    EXPECT_DOUBLE_EQ(s.back().X, 10);
}

TEST(PlotRoutines, SampleParabolaFallbacks)
{
    struct Case
    {
        const char *name;
        bool leftRight;
        double vx, vy, px, py;
        TKVGraphPt a, b;
    };
    // Where no usable parabola exists, two points replace the hundred samples. With the vertex at
    // (0, 20) and the curve y = 20 + x^2, reaching y = 10 would need x^2 = -10, so a vertical
    // piece from the vertex to the edge is returned.
    const Case cases[] = {
        {"level second point: the horizontal line", false, 0, 0, 2, 0, {-10, 0}, {10, 0}},
        {"second point straight below: a ray down", false, 1, 2, 1, -3, {1, 2}, {1, -10}},
        {"second point straight above: a ray up", false, 1, 2, 1, 5, {1, 2}, {1, 10}},
        {"vertex above the rectangle (root of a negative)", false, 0, 20, 1, 21, {0, 20}, {0, 10}},
        {"left/right, same x: the vertical line", true, 0, 0, 0, 3, {0, 10}, {0, -10}},
        {"left/right, level and to the left: a ray left", true, 2, 1, -1, 1, {2, 1}, {-10, 1}},
        {"left/right, level and to the right: a ray right", true, 2, 1, 4, 1, {2, 1}, {10, 1}},
    };
    for (const Case &c : cases) {
        TKVGraphPtArray s;
        SampleParabola(s, c.leftRight, -10, 10, -10, 10, c.vx, c.vy, c.px, c.py);
        ASSERT_EQ(s.size(), 2u) << c.name;
        EXPECT_DOUBLE_EQ(s[0].X, c.a.X) << c.name;
        EXPECT_DOUBLE_EQ(s[0].Y, c.a.Y) << c.name;
        EXPECT_DOUBLE_EQ(s[1].X, c.b.X) << c.name;
        EXPECT_DOUBLE_EQ(s[1].Y, c.b.Y) << c.name;
    }
}

TEST(PlotRoutines, CurveThroughThreePoints)
{
    double ax, bx, cx, ay, by, cy;
    // The curve is a*t^2 + b*t + c in x and in y, with t from 0 to 1. Here x = 2t and y = -4t^2 +
    // 4t, which meets the middle point (1, 1) at t = 0.5.
    CalcCurve3Coefficients({TKVGraphPt{0, 0}, TKVGraphPt{1, 1}, TKVGraphPt{2, 0}}, ax, bx, cx, ay, by, cy);
    EXPECT_NEAR(ax, 0, 1e-12);
    EXPECT_NEAR(bx, 2, 1e-12);
    EXPECT_NEAR(cx, 0, 1e-12);
    EXPECT_NEAR(ay, -4, 1e-12);
    EXPECT_NEAR(by, 4, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    // Three equal points: no division by zero, the curve stays on the point.
    CalcCurve3Coefficients({TKVGraphPt{1, 1}, TKVGraphPt{1, 1}, TKVGraphPt{1, 1}}, ax, bx, cx, ay, by, cy);
    for (double v : {ax, bx, ay, by})
        EXPECT_TRUE(std::isfinite(v));
    // The sum is the x at t = 1, the last point.
    EXPECT_DOUBLE_EQ(ax + bx + cx, 1);
}

TEST(PlotRoutines, AnglesAndDistances)
{
    const TKVGraphPt o{0, 0}, e{1, 0}, n{0, 1}, ne{1, 1};
    EXPECT_NEAR(AngleBetweenLines(o, e, o, n), 90, 1e-9);
    EXPECT_NEAR(AngleBetweenLines(o, e, n, TKVGraphPt{5, 1}), 0, 1e-6);
    // The second line is given pointing back to the origin, 135 degrees from the first by
    // direction; the result is the smaller angle, 45.
    EXPECT_NEAR(AngleBetweenLines(o, e, ne, o), 45, 1e-9);
    // A line of no length, or one with a coordinate that is no number, has no direction, and the
    // angle is then 0.
    EXPECT_EQ(AngleBetweenLines(o, o, o, n), 0);
    EXPECT_EQ(AngleBetweenLines(o, e, TKVGraphPt{NaN, 0}, n), 0);

    EXPECT_DOUBLE_EQ(DistanceToSegment(o, e, false, 0.5, 2), 2);
    // From (1, 0) to (4, 4) is a 3-4-5 triangle. Taken as an endless line, the same pair is 4
    // away, straight down to y = 0.
    EXPECT_DOUBLE_EQ(DistanceToSegment(o, e, false, 4, 4), 5); // beyond B: to B
    EXPECT_DOUBLE_EQ(DistanceToSegment(o, e, true, 4, 4), 4);  // as a line
    // Two equal ends act as a single point: (1, 1) to (4, 5) is again 5.
    EXPECT_DOUBLE_EQ(DistanceToSegment(ne, ne, false, 4, 5), 5);

    // Without a graph there are no pixels to measure in; -1 cannot be mistaken for a distance.
    EXPECT_EQ(PixelDistance(nullptr, 0, 0, 1, 1), -1);
    EXPECT_EQ(PixelDistanceToPoint(nullptr, o, 1, 1), -1);
    EXPECT_EQ(PixelDistanceToSegment(nullptr, o, e, false, 1, 1), -1);
}

TEST(GraphExprPt, TextsConversionAndAssign)
{
    TKVGraphExprPt p;
    EXPECT_EQ(p.X, QStringLiteral("0"));
    EXPECT_EQ(p.Y, QStringLiteral("0"));
    p.SetX(1.23456);
    p.SetY(-0.000123456);
    // The coordinate is kept as text with four significant digits, not four decimals, and GetX
    // reads that text back, so the digits beyond are lost.
    EXPECT_EQ(p.X, QStringLiteral("1.235"));
    EXPECT_DOUBLE_EQ(p.GetX(), 1.235);
    EXPECT_DOUBLE_EQ(p.GetY(), -0.0001235);
    p.SetX(NaN);
    EXPECT_EQ(p.X, QString());

    p.X = QStringLiteral("a+1");
    // The text is not a plain number, and with no evaluator set the conversion throws.
    EXPECT_THROW(p.GetX(), EConvertError);
    p.OnEvaluate = [](const QString &T) { return T == QStringLiteral("a+1") ? 3.0 : -1.0; };
    EXPECT_DOUBLE_EQ(p.GetPoint().X, 3);

    // Assign copies the texts only, never the evaluator.
    TKVGraphExprPt q;
    q.Assign(p);
    EXPECT_EQ(q.X, p.X);
    EXPECT_EQ(q.Y, p.Y);
    EXPECT_FALSE(q.OnEvaluate);
    // The copy holds "a+1" but has nothing to evaluate it with, so it throws as p did before its
    // evaluator was set.
    EXPECT_THROW(q.GetX(), EConvertError);
}
