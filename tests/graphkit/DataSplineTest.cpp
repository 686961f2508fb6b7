// The data spline: the natural spline's values, lines through two points,
// sorting (order independence, near-equal x ordered by y), the series that
// cannot be evaluated, descending series, repeated x, and the interval
// search against a fresh spline for every x.

#include "graphkit/KVDataSpline.h"
#include "utils/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TKVDataSpline splineOf(const std::vector<TKVGraphPt> &Points, bool Sort = true)
{
    TKVDataSpline s;
    for (const TKVGraphPt &p : Points)
        s.AddPoint(p);
    if (Sort)
        s.SortPoints();
    return s;
}

} // namespace

TEST(DataSpline, ValuesOfTheNaturalSplineAndOfLines)
{
    struct Case
    {
        const char *name;
        std::vector<TKVGraphPt> points;
        double x, y;
    };
    const Case cases[] = {
        {"hump, between the points", {{0, 0}, {1, 1}, {2, 0}}, 0.5, 0.6875},
        {"hump, symmetric side", {{0, 0}, {1, 1}, {2, 0}}, 1.5, 0.6875},
        {"hump, on the middle point", {{0, 0}, {1, 1}, {2, 0}}, 1, 1},
        {"hump, the last point", {{0, 0}, {1, 1}, {2, 0}}, 2, 0},
        {"two points, inside", {{0, 1}, {2, 5}}, 1, 3},
        {"two points, before the first", {{0, 1}, {2, 5}}, -1, -1},
        {"two points, after the last", {{0, 1}, {2, 5}}, 4, 9},
        // Descending x counts as in order and uses the descending search.
        {"descending, first interval", {{2, 0}, {1, 1}, {0, 0}}, 1.5, 0.6875},
        {"descending, second interval", {{2, 0}, {1, 1}, {0, 0}}, 0.5, 0.6875},
        // A repeated x gives the steep pieces: slope 1e10 from x = 0.
        {"repeated x", {{0, 0}, {0, 1}, {1, 0}}, 0.5, 5e9},
    };
    for (const Case &c : cases) {
        TKVDataSpline s = splineOf(c.points, false);
        EXPECT_NEAR(s.YOfX(c.x), c.y, 1e-9 * std::max(1.0, std::fabs(c.y))) << c.name;
    }
}

TEST(DataSpline, NaturalEndsHaveNoCurvature)
{
    TKVDataSpline s = splineOf({{0, 0}, {1, 1}, {2, 0}});
    s.YOfX(0.5);
    const TKVSplineCoefArray &k = s.Coefficients();
    ASSERT_EQ(k.size(), 3u);
    EXPECT_DOUBLE_EQ(k[0][2], 0);                       // y'' at x = 0
    EXPECT_NEAR(2 * k[1][2] + 6 * k[1][3] * 1, 0, 1e-12); // y'' at x = 2
}

TEST(DataSpline, SortingMakesTheOrderOfAddingIrrelevant)
{
    const std::vector<TKVGraphPt> base = {{-1, 2}, {0, 0}, {1, 1}, {2.5, -1}, {3, 2}, {4, 0.5}};
    TKVDataSpline ref = splineOf(base);
    std::vector<TKVGraphPt> shuffled = {base[3], base[0], base[5], base[2], base[4], base[1]};
    TKVDataSpline other = splineOf(shuffled);
    std::vector<TKVGraphPt> reversed(base.rbegin(), base.rend());
    TKVDataSpline third = splineOf(reversed);
    for (double x = -1.5; x <= 4.5; x += 0.125) {
        EXPECT_DOUBLE_EQ(other.YOfX(x), ref.YOfX(x)) << x;
        EXPECT_DOUBLE_EQ(third.YOfX(x), ref.YOfX(x)) << x;
    }
    // x values within 1e-8 of each other are ordered by y.
    TKVDataSpline near = splineOf({{2, 0}, {1, 5}, {1 + 1e-9, 2}, {0, 0}});
    EXPECT_DOUBLE_EQ(near.GetPoint(1).Y, 2);
    EXPECT_DOUBLE_EQ(near.GetPoint(2).Y, 5);
}

TEST(DataSpline, UnsortedAscendingDataGivesNaNEverywhere)
{
    TKVDataSpline s = splineOf({{0, 0}, {2, 1}, {1, 3}}, false);
    for (double x : {-1.0, 0.0, 0.5, 1.0, 2.0, 3.0})
        EXPECT_TRUE(std::isnan(s.YOfX(x))) << x;
    // Two points are never sorted (nor need to be); one point cannot be
    // evaluated.
    TKVDataSpline one = splineOf({{1, 1}});
    EXPECT_THROW(one.YOfX(1), ERangeError);
    TKVDataSpline none;
    EXPECT_THROW(none.YOfX(0), ERangeError);
    EXPECT_THROW(none.GetPoint(0), ERangeError);
}

TEST(DataSpline, IntervalSearchAgreesWithAFreshSearchInAnyOrder)
{
    std::vector<TKVGraphPt> pts;
    for (int i = 0; i < 40; ++i)
        pts.push_back({i * 0.5, std::sin(i * 0.7)});
    TKVDataSpline walker = splineOf(pts);
    std::vector<double> xs;
    for (double x = -0.3; x < 20.2; x += 0.07)
        xs.push_back(x);
    // Left to right, right to left and jumping: each answer must be the one
    // a spline that never searched before gives.
    std::vector<double> order = xs;
    order.insert(order.end(), xs.rbegin(), xs.rend());
    for (std::size_t i = 0; i < xs.size(); i += 7)
        order.push_back(xs[(i * 13) % xs.size()]);
    for (double x : order) {
        TKVDataSpline fresh = splineOf(pts);
        EXPECT_DOUBLE_EQ(walker.YOfX(x), fresh.YOfX(x)) << x;
    }
}

TEST(DataSpline, AddingAPointRecomputes)
{
    TKVDataSpline s = splineOf({{0, 0}, {1, 1}});
    EXPECT_DOUBLE_EQ(s.YOfX(0.5), 0.5);
    s.AddPoint({2, 0});
    EXPECT_NEAR(s.YOfX(0.5), 0.6875, 1e-12);
    // Growing past the first block keeps every point.
    for (int i = 3; i < 30; ++i)
        s.AddPoint({double(i), double(i % 3)});
    EXPECT_EQ(s.Count(), 30);
    EXPECT_DOUBLE_EQ(s.GetPoint(29).Y, 2);
}
