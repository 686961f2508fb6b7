// The points each edit kind gives the checks (sample, vertex and path
// points), its own x of y and y of x, and its midpoint. Without a graph the
// axis ranges are 0..10, so the point tolerance is 0.001 axis units.

#include "expr/QVKOrderedPairData.h"
#include "expr/QVKValue.h"
#include "graphs/QVKXYGraphEditKinds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Plays the part of a graph with fixed axis ranges, so a test can move the clipping rectangle and
// the point tolerance away from the default 0..10. The objects receive it as a plain pointer, so
// each test declares it before the objects that use it.
struct Ranges : IQVKEditObjectOwner
{
    double XMin, XMax, YMin, YMax;
    Ranges(double X0, double X1, double Y0, double Y1) : XMin(X0), XMax(X1), YMin(Y0), YMax(Y1) {}
    double EvaluatePointText(const QString &Text) override { return Text.toDouble(); }
    TQVKXYGraphEditObject *FindRuleObject(const QString &) override { return nullptr; }
    // Answers true whatever the ranges are, so an object with this owner takes them from here
    // instead of falling back to 0..10.
    bool GetAxisRanges(double &X0, double &X1, double &Y0, double &Y1) override
    {
        X0 = XMin, X1 = XMax, Y0 = YMin, Y1 = YMax;
        return true;
    }
    IQVKProblemHost *Problem() override { return nullptr; }
};

// Builds an edit object of kind T from numeric points. The list order is kept and matters, because
// the kinds read points by position: a parabola takes its vertex first, a circle its centre. A
// null owner means no graph.
template <class T> std::unique_ptr<T> with(std::initializer_list<TKVGraphPt> Pts, IQVKEditObjectOwner *Owner = nullptr)
{
    auto o = std::make_unique<T>(Owner);
    for (const TKVGraphPt &p : Pts)
        o->AddPoint()->SetPoint(p);
    return o;
}

TKVGraphPt P(double X, double Y) { return MakeGraphPt(X, Y); }

void expectPoints(const TKVGraphPtArray &Got, std::initializer_list<TKVGraphPt> Want)
{
    // A fatal assertion leaves only this helper, and the calling test goes on. It has to come
    // before the loop, which indexes Got by the length of Want and would run past the end of a
    // shorter array.
    ASSERT_EQ(Got.size(), Want.size());
    std::size_t i = 0;
    for (const TKVGraphPt &w : Want) {
        EXPECT_NEAR(Got[i].X, w.X, 1e-9) << "point " << i;
        EXPECT_NEAR(Got[i].Y, w.Y, 1e-9) << "point " << i;
        ++i;
    }
}

} // namespace

TEST(EditKinds, TypeWordsDrawnKindsAndKindBits)
{
    EXPECT_EQ(TQVKXYGraphEditLine().TypeWord, QStringLiteral("line"));
    EXPECT_TRUE(TQVKXYGraphEditLine().IsInfinite);
    EXPECT_FALSE(TQVKXYGraphEditArrow1().IsInfinite);
    EXPECT_FALSE(TQVKXYGraphEditArrow2().IsInfinite);
    EXPECT_EQ(TQVKXYGraphEditCurve4().TypeWord, QStringLiteral("Curve4"));
    EXPECT_EQ(TQVKXYGraphEditPolyline().TypeWord, QStringLiteral("polyline"));
    EXPECT_EQ(TQVKXYGraphEditPolyline().CreateGraphObject(nullptr), nullptr);
    // An arrow is a line, a region a point.
    TQVKXYGraphEditArrow2 arrow;
    TQVKXYGraphEditRegion region;
    // The pointer is first cast up to the common base, so the dynamic_cast tests the object's
    // run-time class, as code that holds only base pointers would.
    EXPECT_TRUE(dynamic_cast<TQVKXYGraphEditLine *>(static_cast<TQVKXYGraphEditObject *>(&arrow)));
    EXPECT_TRUE(dynamic_cast<TQVKXYGraphEditPoint *>(static_cast<TQVKXYGraphEditObject *>(&region)));
    TQVKXYGraphEditParabola parabola;
    // The drawn kind follows ParabolaType at the time of the call: 2 at first, 3 once the type is
    // 1. It is not fixed at construction.
    EXPECT_EQ(parabola.DrawnKind(), 2);
    parabola.ParabolaType = 1;
    EXPECT_EQ(parabola.DrawnKind(), 3);
    EXPECT_EQ(KindBit(0), 0x1);
    // Kind n has bit n of the mask: 1 shifted left by 9 is 0x200, and by 13 is 0x2000.
    EXPECT_EQ(KindBit(9), 0x200);
    EXPECT_EQ(KindBit(12), 0x1000);
    EXPECT_EQ(KindBit(13), 0x2000);
}

TEST(EditKinds, PathAndVertexPoints)
{
    // A line clips to the axis rectangle, ends ordered by x.
    expectPoints(with<TQVKXYGraphEditLine>({P(2, 2), P(1, 1)})->GetPathPoints(), {P(0, 0), P(10, 10)});
    Ranges wide(-10, 10, -10, 10);
    // The line y = x again, now with a graph: the ends move out to the corners of -10..10, so the
    // clipping uses the owner's ranges.
    expectPoints(with<TQVKXYGraphEditLine>({P(1, 1), P(2, 2)}, &wide)->GetPathPoints(), {P(-10, -10), P(10, 10)});
    // Arrows are segments: their defining points.
    expectPoints(with<TQVKXYGraphEditArrow1>({P(2, 2), P(1, 1)})->GetPathPoints(), {P(2, 2), P(1, 1)});
    // Triangle and polygon: the corners, not closed.
    expectPoints(with<TQVKXYGraphEditTriangle>({P(0, 0), P(4, 0), P(0, 3)})->GetPathPoints(),
                 {P(0, 0), P(4, 0), P(0, 3)});
    expectPoints(with<TQVKXYGraphEditPolygon>({P(0, 0), P(4, 0), P(4, 4), P(0, 4)})->GetSamplePoints(),
                 {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
    // Rectangle: the diagonal as path; the vertices turn through (x0, y1).
    auto rect = with<TQVKXYGraphEditRectangle>({P(1, 2), P(5, 7)});
    expectPoints(rect->GetPathPoints(), {P(1, 2), P(5, 7)});
    // From (1, 2) the turn keeps x and goes to (1, 7), then to the opposite corner (5, 7), then to
    // (5, 2). Only two of the four are defining points.
    expectPoints(rect->GetVertices(), {P(1, 2), P(1, 7), P(5, 7), P(5, 2)});
    // Circle: centre to its circle point.
    auto circle = with<TQVKXYGraphEditCircle>({P(1, 1), P(4, 5)});
    expectPoints(circle->GetPathPoints(), {P(1, 1), P(4, 5)});
    // The point lies 3 across and 4 up from the centre, and sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(circle->Radius(), 5);
}

TEST(EditKinds, LineSamplesRunBetweenThePathEnds)
{
    const TKVGraphPtArray s = with<TQVKXYGraphEditLine>({P(1, 5), P(2, 5)})->GetSamplePoints();
    ASSERT_EQ(s.size(), 100u);
    EXPECT_DOUBLE_EQ(s.front().X, 0);
    EXPECT_DOUBLE_EQ(s.back().X, 10);
    // The index is integer arithmetic and comes to 33. A hundred samples leave 99 equal steps over
    // 0..10, so sample 33 is at 33 * 10 / 99, about 3.333.
    EXPECT_NEAR(s[99 / 3 * 1].X, 33 * 10.0 / 99, 1e-12);
    const TKVGraphPtArray a = with<TQVKXYGraphEditArrow2>({P(1, 5), P(2, 5)})->GetSamplePoints();
    EXPECT_DOUBLE_EQ(a.front().X, 1);
    EXPECT_DOUBLE_EQ(a.back().X, 2);
}

TEST(EditKinds, SegmentsAreNaNBeyondTheirEndsLinesNever)
{
    // (0, 0) to (2, 4); tolerance 0.001 in x and in y on 0..10.
    const struct
    {
        // True asks for y at x = Arg, false for x at y = Arg.
        bool ByX;
        double Arg;
        // The expected answers of the endless line and of the arrow through the same two points.
        // NAN under Segment means that the arrow must give no value there.
        double Line, Segment;
        const char *Rule;
    } cases[] = {
        {true, 1, 2, 2, "inside"},
        {true, 2.0009, 4.0018, 4.0018, "beyond the head within the tolerance"},
        {true, 2.0011, 4.0022, NAN, "beyond the tolerance"},
        {true, -0.0011, -0.0022, NAN, "beyond the tail"},
        {true, 5, 10, NAN, "far out"},
        {false, 2, 1, 1, "x of y inside"},
        {false, 4.0009, 2.00045, 2.00045, "x of y within the tolerance"},
        {false, 4.0011, 2.00055, NAN, "x of y beyond"},
    };
    auto line = with<TQVKXYGraphEditLine>({P(0, 0), P(2, 4)});
    auto arrow = with<TQVKXYGraphEditArrow1>({P(0, 0), P(2, 4)});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rule);
        // Both objects lie on y = 2x, so within the tolerance they must agree. At x = 2.0009 the
        // arrow gives 4.0018, which continues the slope and is not held at the head's 4.
        const double l = c.ByX ? line->YOfX(c.Arg) : line->XOfY(c.Arg);
        const double s = c.ByX ? arrow->YOfX(c.Arg) : arrow->XOfY(c.Arg);
        EXPECT_NEAR(l, c.Line, 1e-12);
        // NaN compares unequal to everything, itself included, so EXPECT_NEAR could never pass for
        // these rows.
        if (std::isnan(c.Segment))
            EXPECT_TRUE(std::isnan(s)) << s;
        else
            EXPECT_NEAR(s, c.Segment, 1e-12);
    }
    // The tolerance follows the graph's range: 0.0001 of 0..100 is 0.01.
    Ranges big(0, 100, 0, 100);
    // The argument is 0.009 past the head: inside the 0.01 of this graph, but far outside the
    // 0.001 that holds on 0..10.
    EXPECT_FALSE(std::isnan(with<TQVKXYGraphEditArrow1>({P(0, 0), P(2, 4)}, &big)->YOfX(2.009)));
}

TEST(EditKinds, Midpoints)
{
    // Turns the midpoint into "x,y" text so that a case fits on one line. A value that is not an
    // ordered pair becomes "none", which is how an object without a midpoint shows up.
    const auto mid = [](TQVKXYGraphEditObject &O) {
        TQVKValue v, x, y;
        O.GetMidPoint(v);
        if (!VarIsOrderedPair(v))
            return std::string("none");
        VarOrderedPairItem1(v, x);
        VarOrderedPairItem2(v, y);
        return (x.ToText() + QLatin1Char(',') + y.ToText()).toStdString();
    };
    // A line's midpoint is of its defining points, not of the clipped ends.
    EXPECT_EQ(mid(*with<TQVKXYGraphEditLine>({P(1, 1), P(2, 3)})), "1.5,2");
    // Neither result is the centre of the figure. The triangle gives its second corner, and the
    // polygon the middle between its second and third corners, (4, 0) and (4, 4).
    EXPECT_EQ(mid(*with<TQVKXYGraphEditTriangle>({P(0, 0), P(4, 0), P(0, 3)})), "4,0");
    EXPECT_EQ(mid(*with<TQVKXYGraphEditPolygon>({P(0, 0), P(4, 0), P(4, 4), P(0, 4)})), "4,2");
    EXPECT_EQ(mid(*with<TQVKXYGraphEditPoint>({P(7, 8)})), "7,8");
    // An object without points must leave a value that is no pair, not fail on a missing first
    // point.
    EXPECT_EQ(mid(*with<TQVKXYGraphEditPoint>({})), "none");
}

TEST(EditKinds, ParabolaSamplesAndItsDefiningPoints)
{
    // Vertex (5, 1), through (7, 5): y = (x - 5)^2 + 1.
    auto up = with<TQVKXYGraphEditParabola>({P(5, 1), P(7, 5)});
    const TKVGraphPtArray s = up->GetSamplePoints();
    ASSERT_EQ(s.size(), 100u);
    for (const TKVGraphPt &p : s)
        EXPECT_NEAR(p.Y, (p.X - 5) * (p.X - 5) + 1, 1e-9);
    // At a defining point's y the result is that point's x, though the
    // parabola has another x there.
    EXPECT_DOUBLE_EQ(up->XOfY(5), 7);
    // At the vertex both branches meet, so 5 is the only x.
    EXPECT_DOUBLE_EQ(up->XOfY(1), 5);
    EXPECT_DOUBLE_EQ(up->YOfX(7), 5);
    // The exact value is (6 - 5)^2 + 1 = 2. No defining point lies at x = 6, and the wide 0.01
    // allows an approximate answer there.
    EXPECT_NEAR(up->YOfX(6), 2, 0.01);

    // Read as left-right the same points open to the right.
    auto side = with<TQVKXYGraphEditParabola>({P(1, 5), P(5, 7)});
    // Set after the points and before sampling. The vertex is now (1, 5), and (5, 7) fits because
    // (7 - 5)^2 + 1 = 5.
    side->ParabolaType = 1;
    for (const TKVGraphPt &p : side->GetSamplePoints())
        EXPECT_NEAR(p.X, (p.Y - 5) * (p.Y - 5) + 1, 1e-9);
}

TEST(EditKinds, Curve3PassesThroughItsEnds)
{
    // Here y spans ten times the range of x, so an end that is right only when both axes have the
    // same scale would show.
    Ranges tall(0, 10, 0, 100);
    // The casts give both entries one type, without which the braced list has no element type to
    // deduce.
    for (IQVKEditObjectOwner *owner : {static_cast<IQVKEditObjectOwner *>(nullptr), static_cast<IQVKEditObjectOwner *>(&tall)}) {
        auto c = with<TQVKXYGraphEditCurve3>({P(1, 10), P(4, 80), P(9, 20)}, owner);
        const TKVGraphPtArray s = c->GetSamplePoints();
        ASSERT_EQ(s.size(), 100u);
        EXPECT_NEAR(s.front().X, 1, 1e-9);
        EXPECT_NEAR(s.front().Y, 10, 1e-9);
        EXPECT_NEAR(s.back().X, 9, 1e-9);
        EXPECT_NEAR(s.back().Y, 20, 1e-9);
    }
}

TEST(EditKinds, Curve4DrawnRightToLeftSamplesFromItsSmallestX)
{
    // One list with inner points and one with just the two ends. Both run from (8, 1) to (1, 5),
    // against the direction in which the samples must come out.
    for (auto pts : {std::initializer_list<TKVGraphPt>{P(8, 1), P(6, 4), P(3, 2), P(1, 5)},
                     std::initializer_list<TKVGraphPt>{P(8, 1), P(1, 5)}}) {
        const TKVGraphPtArray s = with<TQVKXYGraphEditCurve4>(pts)->GetSamplePoints();
        ASSERT_EQ(s.size(), 100u);
        EXPECT_DOUBLE_EQ(s.front().X, 1);
        EXPECT_DOUBLE_EQ(s.back().X, 8);
        // The first sample belongs to the last defining point. Checking y as well shows that each
        // end kept its own y when the order was turned.
        EXPECT_NEAR(s.front().Y, 5, 1e-9);
        EXPECT_NEAR(s.back().Y, 1, 1e-9);
        // Starts at 1 because each sample is compared with the one before it. The comparison is
        // strict, so two samples at the same x fail too.
        for (std::size_t i = 1; i < s.size(); ++i)
            EXPECT_LT(s[i - 1].X, s[i].X);
    }
}
