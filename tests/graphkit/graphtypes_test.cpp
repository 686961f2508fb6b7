/*
 * Checks IntersectSegments with a table of segment pairs, plus one test of where the crossing is
 * reported. Each row gives the ends of A and B, a tolerance, and either the expected point or a
 * miss; one loop runs them all. Together they fix that touching counts as a hit, that parallel,
 * degenerate and non-finite input is a miss, and that a miss leaves the output point untouched.
 */
#include "graphkit/KVGraphTypes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct SegmentCase
{
    const char *what;
    TKVGraphPt a1, a2, b1, b2;
    double tolerance;
    bool hit;
    TKVGraphPt expected; // only read when hit
};

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The tolerance does not rescue near-parallel input: sides of 1e-7 and 1e-6 give a determinant of
// 1e-13, a miss even at tolerance 1. A hit just past the end of A is not pulled back to it: (1.05,
// 0) is expected, not (1, 0). The diagonals y = x / 2 and y = 4 - x meet at x = 8/3.
const SegmentCase cases[] = {
    {"plain crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, 0, true, {1, 0}},
    {"touching at the end of B", {0, 0}, {2, 0}, {1, 0}, {1, 1}, 0, true, {1, 0}},
    {"touching at the end of A", {0, 0}, {1, 1}, {1, 0}, {1, 2}, 0, true, {1, 1}},
    {"short of B without tolerance", {0, 0}, {2, 0}, {1, 0.05}, {1, 1.05}, 0, false, {}},
    {"short of B within tolerance", {0, 0}, {2, 0}, {1, 0.05}, {1, 1.05}, 0.1, true, {1, 0}},
    {"short of A within tolerance", {0, 0}, {1, 0}, {1.05, -1}, {1.05, 1}, 0.1, true, {1.05, 0}},
    {"beyond the tolerance", {0, 0}, {1, 0}, {1.2, -1}, {1.2, 1}, 0.1, false, {}},
    {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, 0.5, false, {}},
    {"collinear and overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 0.5, false, {}},
    {"determinant below the parallel threshold", {0, 0}, {1e-7, 0}, {0, 0}, {0, 1e-6}, 1, false, {}},
    {"degenerate segment", {1, 1}, {1, 1}, {0, 0}, {2, 2}, 1, false, {}},
    {"NaN coordinate", {0, 0}, {nan, 0}, {1, -1}, {1, 1}, 1, false, {}},
    {"infinite coordinate", {0, 0}, {inf, 0}, {1, -1}, {1, 1}, 1, false, {}},
    {"two diagonals", {0, 0}, {4, 2}, {0, 4}, {4, 0}, 0, true, {8.0 / 3, 4.0 / 3}},
};

TEST(IntersectSegments, Cases)
{
    for (const SegmentCase &c : cases) {
        SCOPED_TRACE(c.what);
        // No row expects -99, so a write on a miss would show.
        TKVGraphPt r = MakeGraphPt(-99, -99);
        const bool hit = IntersectSegments(c.a1, c.a2, c.b1, c.b2, r, c.tolerance);
        EXPECT_EQ(hit, c.hit);
        if (c.hit) {
            EXPECT_NEAR(r.X, c.expected.X, 1e-12);
            EXPECT_NEAR(r.Y, c.expected.Y, 1e-12);
        } else {
            // A miss leaves the caller's point alone.
            EXPECT_EQ(r.X, -99);
            EXPECT_EQ(r.Y, -99);
        }
    }
}

TEST(IntersectSegments, CrossingIsReportedOnSegmentA)
{
    // With tolerance the two stretched segments need not meet in one point of
    // both; the answer is the point on A (here on A's own line y = 0).
    TKVGraphPt r;
    ASSERT_TRUE(IntersectSegments(MakeGraphPt(0, 0), MakeGraphPt(1, 0), MakeGraphPt(0.5, 0.01),
                                  MakeGraphPt(0.5, 1), r, 0.02));
    EXPECT_DOUBLE_EQ(r.X, 0.5);
    EXPECT_DOUBLE_EQ(r.Y, 0.0);
}

} // namespace
