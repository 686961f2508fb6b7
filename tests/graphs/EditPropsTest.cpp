// Evaluating properties while grading: one table per kind of property, each
// expected value worked out by hand from the rules (cited per row). The
// graph is 0..10 on both axes unless a test says otherwise, so the point
// tolerance 0.0001 is 0.001 axis units.

#include "EditPropWorld.h"

#include <functional>

using namespace editprops;

namespace {

// The objects the rows refer to.
struct Drawing : World
{
    // Rows look objects up by these names, and several tests share them, so moving a point here
    // shifts expected values in more than one table. A new situation is better served by a new
    // object. Each test builds its own Drawing, so one that changes an axis range leaves the
    // others alone.
    Drawing()
    {
        Add<TQVKXYGraphEditLine>("L", {P(0, 0), P(2, 4)});       // y = 2x, clipped (0,0)-(5,10)
        Add<TQVKXYGraphEditLine>("H", {P(1, 5), P(3, 5)});       // y = 5
        Add<TQVKXYGraphEditLine>("V", {P(2, 1), P(2, 3)});       // x = 2
        // The arrow lies on y = 0.5x + 0.5, which meets L's y = 2x at x = 1/3. The tail is at x =
        // 1, so the crossing exists for the infinite lines but not for the segment.
        Add<TQVKXYGraphEditArrow1>("A", {P(1, 1), P(3, 2)});     // tail (1,1), head (3,2)
        Add<TQVKXYGraphEditArrow2>("A2", {P(1, 1), P(3, 2)});
        // Rg repeats this position so that a region and a point can be asked the same question. At
        // distance 3 from C's centre it is also the outside case for Contains, where the radius is
        // 2.
        Add<TQVKXYGraphEditPoint>("Pt", {P(5, 8)});
        Add<TQVKXYGraphEditPoint>("On", {P(1, 2)});             // on L
        Add<TQVKXYGraphEditRegion>("Rg", {P(5, 8)});
        Add<TQVKXYGraphEditCircle>("C", {P(5, 5), P(5, 7)});     // r = 2
        // The distance from C's centre is sqrt(2), about 1.41, well short of the radius 2, so the
        // containment margin plays no part in its row.
        Add<TQVKXYGraphEditPoint>("In", {P(6, 6)});             // inside C
        Add<TQVKXYGraphEditLine>("Top", {P(0, 7), P(1, 7)});     // tangent to C
        // In scaled units the line is 0.201 above the centre and the radius is 0.2. The two sides
        // of the tangent rule are then 0.040401 and 0.04, which gives the difference 0.000401
        // quoted in the row.
        Add<TQVKXYGraphEditLine>("Top2", {P(0, 7.01), P(1, 7.01)});
        // A vertical line has no slope to put into the rule used for Top, so this object exercises
        // the separate comparison of x with centre plus radius, 5 + 2 = 7.
        Add<TQVKXYGraphEditLine>("Side", {P(7, 0), P(7, 1)});    // x = 7, tangent to C
        Add<TQVKXYGraphEditParabola>("U", {P(5, 1), P(7, 5)});   // y = (x-5)^2 + 1
        // The slope of U at x = 7 is 2 * (7 - 5) = 4, and 4 * 7 - 23 = 5 puts the touching point
        // on both. The parabola's tangent tolerance is only 0.0001 squared, so these coordinates
        // have to fit exactly.
        Add<TQVKXYGraphEditLine>("Tan", {P(6, 1), P(7, 5)});     // y = 4x - 23, tangent to U at (7,5)
        Add<TQVKXYGraphEditLine>("Floor", {P(0, 1), P(1, 1)});   // y = 1, tangent at U's vertex
        Add<TQVKXYGraphEditParabola>("Flat", {P(2, 3), P(6, 3)}); // drawn as a horizontal line
        // The shape is chosen for its ties: two corners share the lowest y, and the first and last
        // corners share x = 0. The end-point rows depend on which of the two wins, so the order of
        // the corners matters.
        Add<TQVKXYGraphEditTriangle>("T", {P(0, 0), P(4, 0), P(0, 3)});
        // Only two opposite corners are given. The other two, (1,4) and (5,1), have to be derived,
        // which is what the HasVertices rows ask for, while the path itself stays the diagonal
        // through (3, 2.5).
        Add<TQVKXYGraphEditRectangle>("R", {P(1, 1), P(5, 4)});
        Add<TQVKXYGraphEditCurve3>("C3", {P(1, 1), P(3, 5), P(5, 1)});
        // The last point has the same x as the first, so the concavity test would divide by a
        // chord width of zero. C4v sets up the same case for four points.
        Add<TQVKXYGraphEditCurve3>("C3v", {P(1, 1), P(3, 5), P(1, 9)});
        Add<TQVKXYGraphEditCurve4>("C4", {P(1, 1), P(2, 4), P(4, 4), P(5, 1)});
        Add<TQVKXYGraphEditCurve4>("C4v", {P(1, 1), P(2, 4), P(4, 4), P(1, 2)});
        // The flat first segment has no height, so finding x from y = 2 divides by zero there. Up1
        // is this path with x and y exchanged and gives the matching failure for y from x.
        Add<TQVKXYGraphEditPolyline>("Flat1", {P(0, 2), P(2, 2), P(4, 4)});
        Add<TQVKXYGraphEditPolyline>("Up1", {P(2, 0), P(2, 2), P(4, 4)});
        Add<TQVKXYGraphEditPolyline>("Seg", {P(0, 0), P(2, 2)});
        // The segment slopes are 1, 2, 3, 1 and 0.5. Their changes divided by the scaled step 0.1
        // give 10, 10, -20 and -5, so the slope first increases and then decreases.
        Add<TQVKXYGraphEditPolyline>("Bend", {P(0, 0), P(1, 1), P(2, 3), P(3, 6), P(4, 7), P(5, 7.5)});
        // The middle segment is vertical, so its slope divides by zero. Unlike the concavity tests
        // on curves, the inflection test lets that error out.
        Add<TQVKXYGraphEditPolyline>("Step", {P(0, 0), P(1, 1), P(1, 2), P(2, 3)});
        Add<TQVKXYGraphEditPolygon>("G", {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
        Add<TQVKXYGraphEditText>("Tx", {P(0.5, 5)});
        Add<TQVKXYGraphEditLine>("Bottom", {P(1, 0), P(2, 0)}); // along G's first side
        Add<TQVKXYGraphEditLine>("Dot", {P(3, 3), P(3, 3)});    // both points alike
        // The circle reaches up to y = 3 and its centre-to-point path ends there too. H at y = 5
        // misses both, which makes IntPt a known name with no value to return.
        Add<TQVKXYGraphEditCircle>("Ring", {P(1, 1), P(1, 3)});
    }
};

} // namespace

// A suffix picks one coordinate out of a pair result, and the arguments then decide between
// returning it and comparing it. Without a suffix the whole pair is compared: with one pair as a
// point, with two as a segment it must lie on. The tie rows matter because each extreme has its
// own rule for which of two equal points is taken.
TEST(EditProps, PointPropertiesCompareByTheirSuffix)
{
    Drawing w;
    // Each row holds the object, the property, the arguments, the expected result and the reason.
    // Tolerance rows come in pairs around the limit: on an axis of length 10, 0.0009 scales to
    // 0.00009 and passes, while 0.0011 scales to 0.00011 and fails. For MidPt, the triangle's
    // three points give index 1, (4,0), and the square's four give the mean of (4,0) and (4,4).
    RunRows(w, {
        {"T", "YMinPt", {}, PairW(0, 0), "lowest defining point; the tie goes to the first"},
        {"T", "YMinPt.y", {}, Num(0), "no argument: the number"},
        {"T", "YMinPt.y", {N(0)}, T, "one argument: YEquals"},
        {"T", "YMinPt.y", {N(0.0009)}, T, "within 0.0001 scaled"},
        {"T", "YMinPt.y", {N(0.0011)}, F, "beyond"},
        {"T", "ymINpt.Y", {N(0)}, T, "names and suffixes ignore case"},
        {"T", "YMinPt.x", {N(4)}, F, "the first of the tie is (0,0)"},
        {"T", "YMinPt", {Pt(0, 0)}, T, "no suffix: PointEquals"},
        {"T", "YMinPt", {N(0)}, F, "PointEquals needs pairs"},
        {"T", "YMinPt", {Pt(-1, 0), Pt(8, 0)}, T, "two arguments: on the segment"},
        {"T", "YMinPt", {Pt(1, 1), Pt(8, 1)}, F, "not on it"},
        {"T", "YMinPt.z", {N(0)}, PairW(0, 0), "another suffix: no comparison, the pair stays"},
        {"T", "YMaxPt", {}, PairW(0, 3), ""},
        {"T", "XMaxPt.x", {}, Num(4), ""},
        {"T", "XMinPt", {}, PairW(0, 0), "smallest x, first of the tie"},
        {"T", "XMinEndPt", {}, PairW(0, 3), "ends (0,0),(0,3): the last unless x(last) > x(first)"},
        {"T", "XMaxEndPt", {}, PairW(0, 3), "the last when x(last) >= x(first)"},
        {"T", "YMinEndPt", {}, PairW(0, 0), "y(last) > y(first): the first"},
        {"T", "YMaxEndPt.y", {N(3)}, T, ""},
        {"T", "MidPt", {}, PairW(4, 0), "odd count: index (n-1)/2"},
        {"G", "MidPt", {}, PairW(4, 2), "even count: mean of n/2-1 and n/2"},
        {"L", "MidPt", {}, PairW(1, 2), "a line: mean of its defining points"},
        {"L", "MidPt.x", {}, Num(1), ""},
        {"L", "MidPt", {Pt(0, 0), Pt(2, 4)}, T, "on the segment"},
        {"L", "IntPt.x", {Ref("H")}, Num(2.5), "any pair result is reduced by the suffix"},
    });
    TQVKValue bare = Ask(w.Get("L"), "");
    EXPECT_EQ(bare.ToText(), QStringLiteral("@L")) << "an empty property name is the reference itself";
    // With nothing before the dot, the result is still the reference. The suffix reduces pairs,
    // and a reference is not one, so it has no effect here.
    EXPECT_EQ(Ask(w.Get("L"), ".x").ToText(), QStringLiteral("@L"));
}

// X and Y return NaN as a number when no segment covers the value, but an intercept turns that NaN
// into no value at all. An infinity is a different result: it means a segment did cover the value
// but was parallel to the axis being solved for. Code that changes one of these results must keep
// the three cases apart.
TEST(EditProps, PathsPointsAndIntercepts)
{
    Drawing w;
    // On a polyline the first segment whose range covers the value answers, even if a later one
    // would give a finite result. For Flat1, y = 2.0009 still falls in the widened range of the
    // flat first segment and gives infinity, while y = 3 is outside it and the second segment
    // gives x = 3. The widening also differs by position and kind: the lone segment Seg stops at
    // its last point, but Flat1 and the arrow A reach slightly past theirs.
    RunRows(w, {
        {"L", "HasPoint", {N(2), N(4)}, T, "a defining point"},
        {"L", "HasPoint", {N(2.0011), N(4)}, F, "0.00011 scaled off"},
        {"L", "HasPoint", {N(2)}, Raises("@L.HasPoint needs at least 2 argument."), "needs 2"},
        {"L", "Y", {N(1)}, Num(2), "y of x on the line"},
        {"L", "Y", {Pt(1, 9)}, Num(2), "a pair gives its x"},
        {"L", "X", {Pt(7, 3)}, Num(1.5), "a pair gives its y"},
        {"L", "FofX", {N(1)}, PairW(1, 2), ""},
        {"L", "FofY", {N(3)}, PairW(1.5, 3), ""},
        {"L", "Y", {}, Raises("@L.Y needs at least 1 argument."), "needs 1"},
        {"L", "XIntercept", {}, Num(0), "x of y 0"},
        {"H", "YIntercept", {}, Num(5), ""},
        {"Flat1", "XIntercept", {}, Nothing, "no segment reaches y 0: NaN gives nothing"},
        {"Flat1", "HasNegativeXIntercept", {}, F, "no intercept"},
        {"Flat1", "HasPositiveYIntercept", {}, T, "y of x 0 is 2"},
        {"Flat1", "X", {N(2)}, Num(INFINITY), "horizontal first segment: the division fails, y(1) < y(0) is false: +inf"},
        {"Flat1", "X", {N(2.0009)}, Num(INFINITY), "the first segment's range is widened by the tolerance"},
        {"Flat1", "X", {N(3)}, Num(3), "second segment"},
        {"Up1", "Y", {N(2)}, Num(INFINITY), "vertical first segment, likewise"},
        {"Seg", "X", {N(-0.0009)}, Num(-0.0009), "just beyond the first point, within 0.0001 of the range"},
        {"Seg", "X", {N(-0.0011)}, Num(NAN), "beyond the widening"},
        {"Seg", "X", {N(2.0009)}, Num(NAN), "a lone segment is widened at the first point only"},
        {"Flat1", "X", {N(4.0009)}, Num(4.0009), "a last segment is widened at its end"},
        {"A", "Y", {N(3.0009)}, Num(2.00045), "an arrow is a segment, widened by the tolerance"},
        {"A", "Y", {N(4)}, Num(NAN), "beyond its head"},
        {"L", "Y", {N(8)}, Num(16), "a line has no range test"},
        {"L", "PassesThrough", {N(1), N(2.002)}, T, "distance 0.0002/sqrt(5) scaled <= 0.0001"},
        {"L", "PassesThrough", {N(1), N(2.003)}, F, "0.0003/sqrt(5) > 0.0001"},
        {"L", "PassesThrough", {Pt(6, 12)}, T, "an infinite line, beyond the graph"},
        {"A", "PassesThrough", {Pt(5, 3)}, F, "on the arrow's line but beyond its head"},
        {"L", "PassesThrough", {N(1), N(2), N(3)}, Raises("@L.PassesThrough needs at least 2 argument."), "three arguments"},
        {"L", "PassesThrough", {N(1)}, Raises("@L.PassesThrough needs at least 2 argument."), "one that is no pair"},
        {"Pt", "PassesThrough", {N(5.0007), N(8.0007)}, T, "one path point: hypot 0.000099 scaled"},
        {"Pt", "PassesThrough", {N(5.0008), N(8.0007)}, F, "hypot 0.000106"},
        {"T", "PassesThrough", {N(2), N(0)}, T, "first side of the open chain"},
        {"T", "PassesThrough", {N(2), N(1.5)}, T, "second side (4,0)-(0,3)"},
        {"T", "PassesThrough", {N(0), N(1.5)}, F, "the closing side is not part of the path"},
        {"R", "PassesThrough", {N(3), N(2.5)}, T, "a rectangle's path is its diagonal"},
        {"R", "PassesThrough", {N(1), N(3)}, F, "its left edge is not"},
        {"R", "HasVertices", {Pt(1, 4), Pt(5, 1)}, T, "the corners not drawn count"},
        {"R", "HasVertices", {Pt(1, 4), N(5)}, F, "an argument that is no pair"},
        {"R", "HasVertices", {}, F, "no argument"},
        {"R", "HasVertices", {Pt(1.0007, 4.0007)}, T, "PointsMatch: hypot within 0.0001"},
        {"L", "IsDashed", {}, F, ""},
        {"L", "IsSolid", {}, T, ""},
        {"L", "IsConcave", {}, F, "the base answers False"},
    });
}

// Tangency is decided by the round object whichever side it is on: Top asks about C and C asks
// about L. L fails because its distance from the centre is 5 / sqrt(5), about 2.24, which is more
// than the radius 2.
TEST(EditProps, IntersectionsAndTangents)
{
    Drawing w;
    // Intersects chooses its test from the number and kind of its arguments: a reference, a pair,
    // two pairs as a line, or a reference with a pair that both objects must pass through. Other
    // combinations give False instead of an error. For Tan the parabola's rule works out in scaled
    // units as 16/40 - 2.3 + 4 * 0.5 - 0.1 = 0, where 10 is the scaled coefficient of U.
    RunRows(w, {
        {"L", "Intersects", {Ref("H")}, T, "y = 2x meets y = 5 at (2.5, 5)"},
        {"L", "IntPt", {Ref("H")}, PairW(2.5, 5), "the crossing point"},
        {"L", "Intersects", {Ref("A")}, F, "the lines cross at (1/3, 2/3), before the arrow's tail"},
        {"L", "IntPt", {Ref("A")}, Nothing, "no crossing: nothing"},
        {"L", "IntPt", {Ref("nobody")}, Nothing, "unknown name: nothing"},
        {"L", "Intersects", {Ref("nobody")}, F, "unknown name: False"},
        {"L", "Intersects", {Pt(1, 2)}, T, "a pair: passes through"},
        {"T", "Intersects", {Pt(0, 5), Pt(10, 5)}, F, "the line y = 5 misses the chain"},
        {"T", "Intersects", {Pt(0, 1), Pt(10, 1)}, T, "y = 1 crosses the side (4,0)-(0,3)"},
        {"L", "Intersects", {Ref("H"), Pt(2.5, 5)}, T, "both pass through the pair"},
        {"L", "Intersects", {Ref("H"), Pt(3, 5)}, F, "only H does"},
        {"L", "Intersects", {N(1), N(2), N(3)}, F, "anything else"},
        {"Top", "IsTangentTo", {Ref("C")}, T, "the circle answers: (c - cy + s cx)^2 = (s^2+1) R^2"},
        {"Top2", "IsTangentTo", {Ref("C")}, F, "0.000401 apart, beyond 0.0001"},
        {"Side", "IsTangentTo", {Ref("C")}, T, "vertical: x = cx + R"},
        {"C", "IsTangentTo", {Ref("L")}, F, ""},
        {"Tan", "IsTangentTo", {Ref("U")}, T, "the parabola answers: |s^2 p + c + s x0 - y0| <= 0.0001^2"},
        {"Floor", "IsTangentTo", {Ref("U")}, T, "level with the vertex"},
        {"V", "IsTangentTo", {Ref("U")}, F, "an up-down parabola has no vertical tangent"},
        {"G", "IsTangentTo", {Ref("Bottom")}, T, "a line along a polygon side"},
        {"G", "IsTangentTo", {Ref("L")}, F, ""},
        {"G", "IsTangentTo", {Ref("nobody")}, F, "unknown name"},
        {"G", "IsTangentTo", {Pt(1, 1)}, F, "no reference"},
    });
}

// Slope divides in axis units and so fails on a vertical line, while the yes-or-no slope tests
// compare angles and can still answer for it. That is why V raises for Slope but is True for
// HasInfSlope and False for HasPositiveSlope.
TEST(EditProps, SlopesAndBends)
{
    Drawing w;
    // The angle tolerance is 0.01 degrees: slope 2 is about 63.43 degrees and slope 2.1 about
    // 64.54, so they are clearly apart. The inflection rows depend on the order of the changes as
    // well as their signs. Bend shows both signs and so has an inflection, but only the
    // increasing-decreasing form holds because its first change is positive.
    RunRows(w, {
        {"L", "Slope", {}, Num(2), ""},
        {"V", "Slope", {}, Raises("Floating point division by zero"), "a vertical line has no slope: the rule fails"},
        {"L", "HasSlope", {N(2)}, T, "within 0.01 degrees"},
        {"L", "HasSlope", {N(2.1)}, F, "1.1 degrees off"},
        {"L", "HasPositiveSlope", {}, T, ""},
        {"L", "HasNegativeSlope", {}, F, ""},
        {"H", "IsHorizontal", {}, T, "angle 0"},
        {"H", "HasZeroSlope", {}, T, ""},
        {"V", "IsVertical", {}, T, "angle 90"},
        {"V", "HasInfSlope", {}, T, ""},
        {"V", "HasPositiveSlope", {}, F, ""},
        {"L", "HasYIntercept", {N(0.0009)}, T, "within 0.0001 scaled"},
        {"L", "HasYIntercept", {N(0.002)}, F, ""},
        {"V", "HasYIntercept", {N(0)}, Raises(), "y of x on a vertical line fails"},
        {"H", "X", {N(6)}, Raises(), "x of y on a horizontal line fails"},
        {"L", "IsLinear", {}, T, ""},
        {"L", "IsLine", {N(2), N(0)}, T, ""},
        {"L", "IsLine", {N(2), N(0.01)}, F, "y0 is 0.01 off, beyond 0.001"},
        {"H", "IsLine", {N(0), N(5)}, T, "a flat line skips the x test"},
        {"L", "IsParallelTo", {Pt(0, 1), Pt(1, 3)}, T, ""},
        {"L", "IsParallelTo", {Ref("A")}, F, ""},
        {"A", "IsParallelTo", {Ref("A2")}, T, "the same direction"},
        {"L", "IsParallelTo", {Pt(1, 1), Pt(1, 1)}, T, "a segment of no length makes angle 0"},
        {"L", "IsParallelTo", {Ref("Pt")}, F, "an object of one point"},
        {"L", "IsParallelTo", {}, Raises("@L.IsParallelTo needs at least 1 argument."), ""},
        {"L", "IsParallelTo", {N(1), N(2), N(3)}, Raises("@L.IsParallelTo needs at least 1 argument."), "any count but 1 or 2"},
        {"Bend", "SlopeIncreasingDecreasing", {}, T, "c = 10, 10, -20, -5 per scaled x"},
        {"Bend", "SlopeDecreasingIncreasing", {}, F, "an increase comes first"},
        {"Bend", "HasNoInflections", {}, F, "both seen"},
        {"C3", "HasNoInflections", {}, T, "only decreasing"},
        {"C3", "SlopeIncreasingDecreasing", {}, F, "a decrease before any increase"},
        {"C3", "SlopeDecreasingIncreasing", {}, F, "never increases"},
        {"Seg", "HasNoInflections", {}, T, "fewer than three points"},
        {"Seg", "SlopeIncreasingDecreasing", {}, F, "fewer than three points"},
        {"Step", "HasNoInflections", {}, Raises(), "x(j+1) = x(j): the division propagates"},
    });
    // One path point: every slope kind holds.
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_TRUE(w.Get("Pt").TestSlope(kind, 3)) << kind;
}

// L's step (2,4) scales to (0.2, 0.04) and the reference step (1,2) to (0.1, 0.02), so both have
// slope 0.2 and match. The row for 0.2 is the one that catches a reference left unscaled, because
// that would then match L.
TEST(EditProps, HasSlopeIsScaledLikeTheGraph)
{
    // On a graph ten times taller the slope 2 looks like 0.2; the reference
    // direction is scaled the same way.
    Drawing w;
    // The range changes after the constructor has placed the objects. Their points stay in axis
    // units, so L keeps its Slope of 2 while its scaled direction becomes flatter.
    w.YMax = 100;
    RunRows(w, {
        {"L", "HasSlope", {N(2)}, T, "(0,0)-(1,2) scaled alike"},
        {"L", "HasSlope", {N(0.2)}, F, ""},
        {"L", "Slope", {}, Num(2), "the slope itself is in axis units"},
    });
}

// For C3 the concavity value is the chord's rise at the middle point, 2 * 0 / 4 = 0, less that
// point's own rise of 4, which gives -4. A failed division makes both IsConcave and IsConvex
// False, so one is not the negation of the other. IsParallelTo on a curve ignores what it is given
// but still insists on an argument.
TEST(EditProps, ArrowAndCurveOwnNames)
{
    Drawing w;
    RunRows(w, {
        {"A", "IsUp", {}, T, "y0 < y1"},
        {"A", "IsDown", {}, F, ""},
        {"A", "IsRight", {}, T, "x0 < x1"},
        {"A", "IsLeft", {}, F, ""},
        {"A", "Slope", {}, Num(0.5), "an arrow1 is a line"},
        {"A2", "IsUp", {}, Raises("@A2.IsUp is not a valid property"), "arrow2 has no IsUp"},
        {"A2", "HasSlope", {N(0.5)}, T, ""},
        {"C3", "IsInvertedUShaped", {}, T, "y1 above both ends"},
        {"C3", "IsUShaped", {}, F, ""},
        {"C3", "IsConcave", {}, T, "v = 2*0/4 - 4 < 0"},
        {"C3", "IsConvex", {}, F, ""},
        {"C3v", "IsConcave", {}, F, "x2 = x0: the division fails, False"},
        {"C3v", "IsConvex", {}, F, "the same"},
        {"C3", "IsParallelTo", {Ref("L")}, T, "always True on curves"},
        {"C4", "IsParallelTo", {N(7)}, T, "whatever the argument"},
        {"C3", "IsParallelTo", {}, Raises("@C3.IsParallelTo needs at least 1 argument."), ""},
        {"C3", "HasSlope", {N(0)}, F, "evaluated although its table refuses it"},
        {"C3", "HasZeroSlope", {}, F, ""},
        {"C3", "IsLinear", {}, F, ""},
        {"C3", "X", {N(1)}, Num(1), "the base answers: the first sample is (1,1)"},
        {"C4", "IsInvertedUShaped", {}, T, "points 1 and 2 above points 0 and 3"},
        {"C4", "IsUShaped", {}, F, ""},
        {"C4", "IsConcave", {}, T, "a = 0; q1 = q2 = -3"},
        {"C4", "IsConvex", {}, F, ""},
        {"C4v", "IsConcave", {}, F, "x3 = x0: the division fails, False"},
        {"C4", "Bogus", {}, Raises("@C4.Bogus is not a valid property"), ""},
    });
}

// A point answers X and Y itself before the base sees them. That order is needed because the base
// versions solve along a path and demand an argument. Names the point does not handle, such as
// MidPt, still fall through to the base. The two-pair row holds because the line through (0,0) and
// (10,16) is y = 1.6x, which gives 8 at x = 5.
TEST(EditProps, PointOwnNames)
{
    Drawing w;
    RunRows(w, {
        {"Pt", "X", {}, Num(5), "the point's own X, before the base, without argument"},
        {"Pt", "Y", {N(99)}, Num(8), "an argument is not looked at"},
        {"Rg", "X", {}, Num(5), "a region is a point"},
        {"Pt", "HasX", {N(5.0009)}, T, ""},
        {"Pt", "HasX", {N(5.0011)}, F, ""},
        {"Pt", "HasY", {Pt(0, 8)}, T, "a pair gives its y"},
        {"Pt", "HasX", {}, Raises("@Pt.HasX needs at least 1 argument."), ""},
        {"Pt", "Intersects", {Pt(5, 8)}, T, "a pair: one of its points"},
        {"Pt", "Intersects", {Pt(0, 0), Pt(10, 16)}, T, "two pairs: on their infinite line"},
        {"Pt", "Intersects", {Pt(0, 0), Pt(1, 1)}, F, ""},
        {"On", "Intersects", {Ref("L")}, T, "the other object's PassesThrough"},
        {"Pt", "Intersects", {Ref("L")}, F, ""},
        {"Pt", "Intersects", {Ref("nobody")}, F, ""},
        {"Pt", "Intersects", {}, Raises("@Pt.Intersects needs at least 1 argument."), ""},
        {"Pt", "MidPt", {}, PairW(5, 8), "the base still answers"},
        {"Pt", "Slope", {}, Raises("@Pt.Slope is not a valid property"), ""},
    });
}

// The argument count is checked before the kinds: a single argument to IsCircle raises, while two
// arguments of the wrong kind give False. The fit is judged on the box 0.001 around (5,7). With r
// = 2.0005 some corners are inside and some outside, so it passes. With r = 2.002 even the
// farthest corner, about 2.001 away, is inside, so it fails.
TEST(EditProps, CircleOwnNames)
{
    Drawing w;
    RunRows(w, {
        {"C", "Radius", {}, Num(2), ""},
        {"C", "CenterX", {}, Num(5), ""},
        {"C", "CenterY", {}, Num(5), ""},
        {"C", "HasCenter", {N(5), N(5.0009)}, T, ""},
        {"C", "HasCenter", {N(5)}, Raises("@C.HasCenter needs at least 2 argument."), "reading let it through"},
        {"C", "IsCircle", {Pt(5, 5)}, Raises("@C.IsCircle needs at least 2 argument."), "the same"},
        {"C", "HasRadius", {N(2.0009)}, T, ""},
        {"C", "HasRadius", {N(2.0011)}, F, ""},
        {"C", "IsCircle", {Pt(5, 5), N(2)}, T, ""},
        {"C", "IsCircle", {Pt(5, 5), N(2.0005)}, T, "the tolerance box of (5,7) straddles r = 2.0005"},
        {"C", "IsCircle", {Pt(5, 5), N(2.002)}, F, "all four corners inside"},
        {"C", "IsCircle", {Pt(5, 5.002), N(2)}, F, "centre 0.002 off"},
        {"C", "IsCircle", {N(5), N(2)}, F, "no pair"},
        {"C", "PassesThrough", {N(7), N(5)}, T, "on the circle"},
        {"C", "PassesThrough", {N(5), N(6)}, F, "on the centre-to-point path, not on the circle"},
        {"C", "Intersects", {Pt(3, 5)}, T, "a pair goes through the circle's own PassesThrough"},
        {"C", "Contains", {Ref("In")}, T, ""},
        {"C", "Contains", {Ref("Pt")}, F, ""},
        {"C", "Contains", {Ref("nobody")}, F, "unknown name"},
        {"C", "Contains", {N(5)}, F, "neither reference nor pair"},
        {"C", "DoesNotContain", {Ref("Pt")}, T, ""},
        {"C", "DoesNotContain", {Pt(5, 7)}, F, "on the circle"},
        {"C", "Slope", {}, Raises("@C.Slope is not a valid property"), ""},
    });
}

// Contains and DoesNotContain are not opposites. Between r - margin and r + margin both are False,
// so a point drawn practically on the circle counts as neither inside nor outside.
TEST(EditProps, CircleContainsUpToTheShortenedRadius)
{
    // The margin is 0.005/(xmax - xmin) in axis units: 0.0005 on 0..10,
    // 0.00005 on 0..100.
    for (double width : {10.0, 100.0}) {
        // Both passes run the same rows, so the width has to be in the failure output to tell them
        // apart.
        SCOPED_TRACE(width);
        Drawing w;
        w.XMax = width;
        // These come to 1.9995 and 2.0005 for width 10, and 1.99995 and 2.00005 for width 100. The
        // rows step 1e-9 to either side of them, which is far more than double rounding at this
        // size and far less than the margin, so no row rests on exact equality.
        const double inner = 2 - 0.005 / width, outer = 2 + 0.005 / width;
        RunRows(w, {
            {"C", "Contains", {Pt(5 + inner - 1e-9, 5)}, T, "r - margin, just inside"},
            {"C", "Contains", {Pt(5 + inner + 1e-9, 5)}, F, "just beyond"},
            {"C", "DoesNotContain", {Pt(5 + outer + 1e-9, 5)}, T, "r + margin, just outside"},
            {"C", "DoesNotContain", {Pt(5 + outer - 1e-9, 5)}, F, "just within"},
        });
    }
}

// A parabola whose second point is level with its vertex is degenerate and is drawn as a line.
// Many answers turn on that state: IsVertical means opening up or down for U but being a vertical
// line for Flat, and Slope has a value only for Flat. U and Flat are therefore asked many of the
// same names.
TEST(EditProps, ParabolaOwnNames)
{
    Drawing w;
    // PassesThrough uses the equation of the curve, so it reaches beyond the defining point (7,5):
    // at x = 8 the curve gives 9 + 1 = 10. Near x = 6 the curve runs from about 1.998 to 2.002
    // across the tolerance box. The box around y = 2 meets it, and the box around y = 2.01, which
    // starts at 2.009, does not.
    RunRows(w, {
        {"U", "IsUp", {}, T, "type 0, y0 < y1"},
        {"U", "IsDown", {}, F, ""},
        {"U", "IsLeft", {}, F, "type 0 is never left or right"},
        {"U", "IsVertical", {}, T, "not degenerate: IsUp or IsDown"},
        {"U", "IsHorizontal", {}, F, ""},
        {"U", "VertexX", {}, Num(5), ""},
        {"U", "VertexY", {}, Num(1), ""},
        {"U", "HasVertex", {N(5), N(1.0009)}, T, ""},
        {"U", "HasVertex", {N(5)}, Raises("@U.HasVertex needs at least 2 argument."), ""},
        {"U", "IsParabola", {S("V"), Pt(5, 1), N(1)}, T, "y = (x-5)^2 + 1"},
        {"U", "IsParabola", {S("V"), Pt(5, 1), N(1.01)}, F, "all four corners of (7,5)'s box above the curve"},
        {"U", "IsParabola", {S("H"), Pt(5, 1), N(1)}, F, "wrong axis"},
        {"U", "IsParabola", {S("V"), Pt(5, 1)}, F, "fewer than three"},
        {"U", "IsParabola", {S("Q"), Pt(5, 1), N(1)}, Raises("IsParabola test needs \"H\" or \"V\" as first argument"), ""},
        {"U", "IsParabola", {S("V"), N(5), N(1)}, F, "no vertex pair"},
        {"U", "Slope", {}, Nothing, "not a horizontal line: nothing"},
        {"U", "HasNegativeSlope", {}, Raises("@U.HasNegativeSlope is not a valid property"), "listed but not evaluated"},
        {"U", "HasPositiveSlope", {}, F, "always False"},
        {"U", "IsLinear", {}, F, ""},
        {"U", "IsParallelTo", {Ref("L")}, F, "not degenerate"},
        {"U", "IsParallelTo", {}, Raises("@U.IsParallelTo needs at least 1 argument."), ""},
        {"U", "IsConcave", {}, F, "answered by the base"},
        {"U", "PassesThrough", {N(6), N(2)}, T, "the box meets the curve"},
        {"U", "PassesThrough", {N(6), N(2.01)}, F, "all four values below"},
        {"U", "PassesThrough", {N(8), N(10)}, T, "the whole curve, not the samples"},
        {"Flat", "IsLinear", {}, T, "second point level with the vertex: degenerate"},
        {"Flat", "HasZeroSlope", {}, T, ""},
        {"Flat", "IsHorizontal", {}, T, "degenerate: IsHorizontalLine"},
        {"Flat", "IsVertical", {}, F, "degenerate: IsVerticalLine"},
        {"Flat", "Slope", {}, Num(0), "the integer 0"},
        {"Flat", "HasSlope", {N(0)}, T, ""},
        {"Flat", "HasSlope", {N(0.0002)}, F, "not zero in single precision"},
        {"Flat", "HasYIntercept", {N(3)}, T, "type 0"},
        {"Flat", "HasInfSlope", {}, F, ""},
        {"Flat", "IsLine", {N(0), N(3)}, T, "as the line's IsLine"},
        {"Flat", "IsParallelTo", {Ref("H")}, T, "degenerate: as a line"},
        {"Flat", "IsParallelTo", {Pt(0, 0), Pt(1, 0)}, T, ""},
        {"Flat", "PassesThrough", {N(9.5), N(3)}, T, "the horizontal line y = 3"},
    });
    // The rows for Flat rest on it being degenerate, so that state is checked directly as well.
    // Casting to a reference throws if the name stops denoting a parabola, so the test cannot
    // carry on with the wrong kind.
    auto &flat = dynamic_cast<TQVKXYGraphEditParabola &>(w.Get("Flat"));
    EXPECT_TRUE(flat.IsDegenerate());
    // This pins the type of the result as well as its value: the degenerate slope is an integer
    // zero, not a floating-point one.
    EXPECT_TRUE(Ask(flat, "Slope").IsInteger());
}

// A left-right parabola drawn as a line is a ray from its vertex, not a whole line. It has a y
// intercept only if the ray crosses x = 0, which depends on the side the vertex is on and the
// direction of the second point.
TEST(EditProps, LeftRightParabolaDrawnAsALineMeetsTheYAxisOnlyTowardsIt)
{
    World w;
    // Vertex (2,3): the ray runs right, away from x = 0.
    w.Add<TQVKXYGraphEditParabola>("Away", {P(2, 3), P(6, 3)}).ParabolaType = 1;
    // The vertex is the same as for Away, but the second point at x = -1 sends the ray left across
    // x = 0. Only the direction differs between the two.
    w.Add<TQVKXYGraphEditParabola>("Towards", {P(2, 3), P(-1, 3)}).ParabolaType = 1;
    // Here the vertex is left of the axis, so the ray has to run right to cross it, the mirror
    // image of Towards.
    w.Add<TQVKXYGraphEditParabola>("FromLeft", {P(-2, 3), P(1, 3)}).ParabolaType = 1;
    RunRows(w, {
        {"Away", "HasYIntercept", {N(3)}, F, "x0 > 0 and the ray runs right"},
        {"Towards", "HasYIntercept", {N(3)}, T, "x0 > 0 and x0 > x1"},
        {"FromLeft", "HasYIntercept", {N(3)}, T, "x0 <= 0 and x0 < x1"},
        {"Towards", "HasYIntercept", {N(3.1)}, F, "b is not y0"},
        {"Away", "IsRight", {}, T, ""},
        {"Away", "IsHorizontal", {}, T, "degenerate"},
        {"Away", "PassesThrough", {N(8), N(3)}, T, "on the ray"},
        {"Away", "PassesThrough", {N(1), N(3)}, F, "behind the vertex"},
    });
}

// With no direction to work from, only x decides. The point (3,9) passes although it is 6 units
// from the dot, while (3.0011, 3) fails at the dot's own height because 0.00011 scaled is beyond
// the tolerance.
TEST(EditProps, ALineOfOnePointPassesThroughTheVerticalAtIt)
{
    Drawing w;
    RunRows(w, {
        {"Dot", "PassesThrough", {N(3), N(9)}, T, "coinciding points: the vertical line through them"},
        {"Dot", "PassesThrough", {N(3.0011), N(3)}, F, ""},
        {"Dot", "Slope", {}, Raises(), "0/0"},
    });
}

TEST(EditProps, UnknownNamesAtEvaluation)
{
    // Every kind refuses a name neither it nor the base knows, but for the
    // polygon and the polyline, which leave it to the caller; a base name
    // without a value is no refusal.
    Drawing w;
    // Three outcomes have to stay distinct: an error for an unknown name, nothing from the two
    // kinds that defer to their caller, and nothing for a known name that has no value. The last
    // row is a real value: T's first side covers y = 0 but has no height, so the intercept is
    // infinite and, not being NaN, is kept.
    RunRows(w, {
        {"L", "Bogus", {}, Raises("@L.Bogus is not a valid property"), "line"},
        {"A", "Bogus", {}, Raises("@A.Bogus is not a valid property"), "arrow1"},
        {"A2", "Bogus", {}, Raises("@A2.Bogus is not a valid property"), "arrow2"},
        {"Ring", "Bogus", {}, Raises("@Ring.Bogus is not a valid property"), "circle"},
        {"C3", "Bogus", {}, Raises("@C3.Bogus is not a valid property"), "curve3"},
        {"Pt", "Bogus", {}, Raises("@Pt.Bogus is not a valid property"), "point"},
        {"Rg", "Bogus", {}, Raises("@Rg.Bogus is not a valid property"), "region"},
        {"U", "Bogus", {}, Raises("@U.Bogus is not a valid property"), "parabola"},
        {"Tx", "Bogus", {}, Raises("@Tx.Bogus is not a valid property"), "text"},
        {"T", "Bogus", {}, Raises("@T.Bogus is not a valid property"), "triangle"},
        {"R", "Bogus", {}, Raises("@R.Bogus is not a valid property"), "rectangle"},
        {"G", "Bogus", {}, Nothing, "polygon: left to the caller"},
        {"Flat1", "Bogus", {}, Nothing, "polyline: left to the caller"},
        {"L", "Radius", {}, Raises("@L.Radius is not a valid property"), "another kind's name"},
        {"Ring", "IntPt", {Ref("H")}, Nothing, "a base name without a value is not refused"},
        {"T", "XIntercept", {}, Num(INFINITY), "the first side is flat at y 0: +inf"},
    });
}

// The expected answer comes from a plain double loop over the segments, so the test depends on
// that loop's order and not on hand-worked numbers. A faster search that finds some other valid
// crossing fails here.
TEST(EditProps, CrossingsOfLongPathsAreTheFirstPairwiseCrossing)
{
    // Long paths are searched strip by strip rather than pair by pair: the
    // answer must be the same first crossing (own segments outer, then the
    // other path's) that testing every pair gives, including paths that
    // double back, meet only at an end, or never meet.
    struct Case
    {
        const char *What;
        std::function<TKVGraphPt(int)> Own, Other;
        // The number of points in each path, so each has one segment fewer. Both functions are
        // called with indexes from 0 to Count - 1.
        int Count;
    };
    // The zig-zag appears once as the own path and once as the other, because the first crossing
    // depends on which path is outer. The case that meets at an end needs 201 points: only i = 200
    // brings the other path down to 9 - 200 * 0.02 = 5, and one point fewer would stop it at 5.02.
    // The parallel plots keep a constant gap of 3, so they cover the result with no crossing.
    const std::vector<Case> cases = {
        {"a wave across a slanted line, many crossings",
         [](int i) { return P(i * 0.05, 5 + 3 * std::sin(i * 0.3)); }, [](int i) { return P(i * 0.05, 3 + i * 0.02); },
         200},
        {"parallel plots that never meet", [](int i) { return P(i * 0.05, 2 + std::sin(i * 0.1)); },
         [](int i) { return P(i * 0.05, 5 + std::sin(i * 0.1)); }, 200},
        {"a zig-zag that doubles back over the other path",
         [](int i) { return P((i % 2 ? 9.0 : 1.0) - i * 0.01, 1 + i * 0.04); },
         [](int i) { return P(i * 0.05, 9 - i * 0.03); }, 200},
        {"the other path doubles back", [](int i) { return P(i * 0.05, 9 - i * 0.03); },
         [](int i) { return P((i % 2 ? 9.0 : 1.0) - i * 0.01, 1 + i * 0.04); }, 200},
        {"paths that meet only where the other ends", [](int i) { return P(i * 0.05, 5.0); },
         [](int i) { return P(4.0, 9 - i * 0.02); }, 201},
        {"the other path far to the right", [](int i) { return P(i * 0.01, i * 0.01); },
         [](int i) { return P(50 + i * 0.01, i * 0.01); }, 100},
    };
    for (const Case &c : cases) {
        World w;
        auto &own = w.Add<TQVKXYGraphEditPolyline>("F", {});
        auto &other = w.Add<TQVKXYGraphEditPolyline>("G", {});
        for (int i = 0; i < c.Count; ++i) {
            // Both paths are filled in one pass by pairing each object with its own function. The
            // two pairs must have the same type for the braced list to compile.
            for (auto [o, f] : {std::pair{&own, &c.Own}, std::pair{&other, &c.Other}}) {
                TKVGraphExprPt *pt = static_cast<TQVKXYGraphEditObject *>(o)->AddPoint();
                const TKVGraphPt p = (*f)(i);
                // The points are stored as text. Seventeen significant digits are enough to
                // recover a double exactly, and a shorter form could shift a point enough to
                // change a case where the paths only just touch.
                pt->X = QString::number(p.X, 'g', 17);
                pt->Y = QString::number(p.Y, 'g', 17);
            }
        }
        // The comparison loop reads the paths back from the objects and does not call the
        // functions again, so it starts from the same points as the objects hold.
        const TKVGraphPtArray a = own.GetPathPoints(), b = other.GetPathPoints();
        bool found = false;
        TKVGraphPt first{};
        // The own path is the outer loop and the other path the inner one, which defines what
        // first means here. Testing found in both conditions stops the search at once, before a
        // later crossing can overwrite the point. Starting at 1 also means a path of fewer than
        // two points has no segments to test.
        for (std::size_t i = 1; i < a.size() && !found; ++i)
            for (std::size_t j = 1; j < b.size() && !found; ++j)
                found = IntersectSegments(a[i - 1], a[i], b[j - 1], b[j], first, PointTolerance);
        SCOPED_TRACE(c.What);
        Check(own, "Intersects", {Ref("G")}, found ? T : F);
        // Intersects and IntPt are both checked, so the yes-or-no answer and the position must
        // agree with the same search. The point is read only if a crossing was found; otherwise
        // IntPt must give nothing, not a default point.
        Check(own, "IntPt", {Ref("G")}, found ? PairW(first.X, first.Y) : Nothing);
    }
}
