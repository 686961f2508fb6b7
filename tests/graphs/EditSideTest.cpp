// The side tests IsRightOf, IsLeftOf, IsAbove and IsBelow: single points
// compared directly, regions built on integer points (scaled units times
// 1000, rounded half to even, clamped to the graph) with the far edge on the
// side away from the one asked, the swap when the other object is a single
// point, and the kinds that answer for a point with their own geometry.

#include "EditPropWorld.h"

using namespace editprops;

namespace {

struct Sides : World
{
    Sides()
    {
        Add<TQVKXYGraphEditLine>("L", {P(0, 0), P(2, 4)});      // y = 2x
        Add<TQVKXYGraphEditLine>("H", {P(1, 5), P(3, 5)});      // y = 5
        Add<TQVKXYGraphEditArrow1>("A", {P(1, 1), P(3, 2)});    // grid (100,100)-(300,200)
        Add<TQVKXYGraphEditArrow2>("S", {P(5, 0), P(7, 0)});    // grid x 500..700
        Add<TQVKXYGraphEditArrow2>("Far", {P(20, 0), P(30, 20)}); // clamped to x 1000
        Add<TQVKXYGraphEditPolyline>("Flat", {P(0, 2), P(4, 2)});
        Add<TQVKXYGraphEditPoint>("Pt", {P(5, 8)});
        Add<TQVKXYGraphEditPoint>("Q", {P(1, 1)});
        Add<TQVKXYGraphEditPoint>("Qn", {P(5.00001, 0)});
        Add<TQVKXYGraphEditPoint>("Q2", {P(0.5, 1.5)});
        Add<TQVKXYGraphEditPoint>("Q3", {P(0.5, 5)});
        Add<TQVKXYGraphEditText>("Tx", {P(0.5, 5)});
        Add<TQVKXYGraphEditCircle>("C", {P(5, 5), P(5, 7)});
        Add<TQVKXYGraphEditParabola>("U", {P(5, 1), P(7, 5)});  // y = (x-5)^2 + 1
        Add<TQVKXYGraphEditPoint>("Cup", {P(5, 3)});            // inside U
    }
};

} // namespace

TEST(EditSide, SinglePointsAndPairsCompareWithoutTolerance)
{
    Sides w;
    RunRows(w, {
        {"Pt", "IsRightOf", {Ref("Q")}, T, "two single points: own x > other x"},
        {"Pt", "IsLeftOf", {Ref("Qn")}, T, "5 < 5.00001, no tolerance"},
        {"Pt", "IsAbove", {Ref("Q")}, T, ""},
        {"Pt", "IsBelow", {Ref("Q")}, F, ""},
        {"Pt", "IsRightOf", {Pt(4, 100)}, T, "one own point against a pair"},
        {"Pt", "IsRightOf", {N(4)}, F, "neither reference nor pair"},
        {"Pt", "IsRightOf", {Ref("nobody")}, Raises("Object <nobody> not found."), "an unknown name is an error of the rule"},
        {"Pt", "IsRightOf", {}, Raises("@Pt.IsRightOf needs at least 1 argument."), ""},
    });
}

TEST(EditSide, RegionsOfOtherObjects)
{
    Sides w;
    RunRows(w, {
        {"A", "IsRightOf", {Ref("L")}, T, "outside the area left of L and within its y span"},
        {"A", "IsLeftOf", {Ref("L")}, F, "inside the area right of L"},
        {"A", "IsAbove", {Ref("S")}, F, "not inside, but no own x within S's x span: nothing covered"},
        {"A", "IsLeftOf", {Ref("Far")}, T, "Far clamps to x 1000; A's y within its span"},
        {"A", "IsRightOf", {Ref("Q2")}, T, "Q2 single: swapped, asked whether Q2 is left of A"},
        {"A", "IsLeftOf", {Ref("Q2")}, F, "Q2 lies in the area left of A"},
        {"A", "IsRightOf", {Ref("Q3")}, F, "swapped; Q3's y is outside A's span and A is a segment"},
        {"L", "IsRightOf", {Ref("Tx")}, T, "a text is no point kind: swapped, and an infinite line covers"},
        {"L", "IsLeftOf", {Ref("Tx")}, F, "the text is in the area left of L"},
    });
}

TEST(EditSide, PairsAgainstAPathAskWhereThePairLies)
{
    Sides w;
    RunRows(w, {
        {"L", "IsRightOf", {Pt(8, 1)}, T, "the pair is right of the path"},
        {"L", "IsRightOf", {Pt(1, 8)}, F, ""},
        {"L", "IsAbove", {Pt(1, 8)}, T, "the pair is above the path"},
        {"L", "IsAbove", {Pt(8, 1)}, F, ""},
        {"L", "IsLeftOf", {Pt(1, 8)}, T, ""},
        {"L", "IsBelow", {Pt(8, 1)}, T, ""},
        // LOW CONFIDENCE: a pair exactly on the path lies on the region's
        // boundary, which the rules leave to the platform. Here it counts
        // in the area above and not in the area below.
        {"Flat", "IsAbove", {Pt(2, 2)}, T, "boundary, low confidence"},
        {"Flat", "IsBelow", {Pt(2, 2)}, F, "boundary, low confidence"},
    });
}

TEST(EditSide, KindsThatAnswerForAPoint)
{
    Sides w;
    RunRows(w, {
        {"L", "IsLeftOf", {Ref("Pt")}, T, "px - tol > x of y: 5 > 4"},
        {"L", "IsRightOf", {Ref("Q3")}, T, "0.5 + tol < 2.5"},
        {"L", "IsAbove", {Ref("Pt")}, T, "8 + tol < y of x = 10"},
        {"Pt", "IsRightOf", {Ref("L")}, T, "handed to L as IsLeftOf"},
        {"Pt", "IsLeftOf", {Ref("L")}, F, ""},
        {"Pt", "IsBelow", {Ref("L")}, T, "handed to L as IsAbove"},
        {"Pt", "IsAbove", {Ref("L")}, F, "handed to L as IsBelow"},
        {"Pt", "IsRightOf", {Ref("H")}, F, "a horizontal line has no x of y: False"},
        {"Pt", "IsAbove", {Ref("H")}, T, "8 - tol > 5"},
        {"C", "IsRightOf", {Ref("Q")}, T, "1 + m < 5 - 2"},
        {"C", "IsLeftOf", {Ref("Q")}, F, ""},
        {"Q", "IsLeftOf", {Ref("C")}, T, "handed to the circle"},
        {"Q", "IsAbove", {Ref("C")}, F, "1 - m > 7 is false"},
        {"U", "IsAbove", {Ref("Q")}, T, "opening up: the point outside"},
        {"Q", "IsBelow", {Ref("U")}, T, "handed to the parabola"},
        {"U", "IsBelow", {Ref("Cup")}, T, "opening up: the point inside the cup"},
        {"Cup", "IsAbove", {Ref("U")}, T, ""},
        {"U", "IsRightOf", {Ref("Q")}, T, "outside and px < x0 - tol"},
        {"U", "IsLeftOf", {Ref("Q")}, F, "px - x0 > tol is false"},
    });
    // The point's answer is the line's own answer to the opposite question.
    EXPECT_EQ(Ask(w.Get("Pt"), "IsAbove", {Ref("L")}).AsBoolean(), Ask(w.Get("L"), "IsBelow", {Ref("Pt")}).AsBoolean());
    EXPECT_EQ(Ask(w.Get("Pt"), "IsBelow", {Ref("L")}).AsBoolean(), Ask(w.Get("L"), "IsAbove", {Ref("Pt")}).AsBoolean());
}

TEST(EditSide, GridRoundsHalvesToEven)
{
    // x axis 0..400: x = 1 is 2.5 grid units and rounds to 2, x = 3 is 7.5
    // and rounds to 8. The walls sit at grid 3 and 7: a point rounded the
    // other way would land on a wall.
    Sides w;
    w.XMax = 400;
    w.Add<TQVKXYGraphEditArrow2>("Wall3", {P(1.2, 0), P(1.2, 10)});
    w.Add<TQVKXYGraphEditArrow2>("Wall7", {P(2.8, 0), P(2.8, 10)});
    w.Add<TQVKXYGraphEditPoint>("At2", {P(1, 5)});
    w.Add<TQVKXYGraphEditPoint>("At8", {P(3, 5)});
    RunRows(w, {
        {"At2", "IsLeftOf", {Ref("Wall3")}, T, "2.5 -> 2, left of 3"},
        {"At8", "IsRightOf", {Ref("Wall7")}, T, "7.5 -> 8, right of 7"},
    });
}
