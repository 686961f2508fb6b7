#include "graphs/QVKEditPropTables.h"

#include <array>

namespace {

constexpr TQVKPropInfo BaseRows[] = {
    {"HasPoint", 2},
    {"IsRightOf", 1},
    {"IsLeftOf", 1},
    {"IsAbove", 1},
    {"IsBelow", 1},
    {"YMinEndPt", 0},
    {"YMaxEndPt", 0},
    {"XMinEndPt", 0},
    {"XMaxEndPt", 0},
    {"YMinPt", 0},
    {"YMaxPt", 0},
    {"XMinPt", 0},
    {"XMaxPt", 0},
    {"YMinEndPt.x", 0},
    {"YMaxEndPt.x", 0},
    {"XMinEndPt.x", 0},
    {"XMaxEndPt.x", 0},
    {"YMinPt.x", 0},
    {"YMaxPt.x", 0},
    {"XMinPt.x", 0},
    {"XMaxPt.x", 0},
    {"YMinEndPt.y", 0},
    {"YMaxEndPt.y", 0},
    {"XMinEndPt.y", 0},
    {"XMaxEndPt.y", 0},
    {"YMinPt.y", 0},
    {"YMaxPt.y", 0},
    {"XMinPt.y", 0},
    {"XMaxPt.y", 0},
    {"PassesThrough", 1},
    {"X", 1},
    {"Y", 1},
    {"FofX", 1},
    {"FofY", 1},
    {"Intersects", 1},
    {"MidPt", 0},
    {"MidPt.x", 0},
    {"MidPt.y", 0},
    {"IntPt", 0},
    {"IntPt.x", 0},
    {"IntPt.y", 0},
    {"XIntercept", 0},
    {"YIntercept", 0},
    {"HasVertices", -1},
    {"HasNegativeXIntercept", 0},
    {"HasNegativeYIntercept", 0},
    {"HasPositiveXIntercept", 0},
    {"HasPositiveYIntercept", 0},
    {"IsTangentTo", 1},
    {"IsDashed", 0},
    {"IsSolid", 0},
    {"HasNoInflections", 0},
    {"SlopeIncreasingDecreasing", 0},
    {"SlopeDecreasingIncreasing", 0},
};
static_assert(std::size(BaseRows) == 54);

constexpr TQVKPropInfo LineRows[] = {
    {"HasYIntercept", 1}, {"Slope", 0},          {"HasSlope", 1},         {"IsHorizontal", 0}, {"IsVertical", 0},
    {"HasNegativeSlope", 0}, {"HasPositiveSlope", 0}, {"HasZeroSlope", 0}, {"HasInfSlope", 0}, {"IsParallelTo", 1},
    {"IsLinear", 0},      {"IsLine", 2},         {"IsConcave", 0},        {"IsConvex", 0},
};

constexpr TQVKPropInfo Arrow1Rows[] = {{"IsUp", 0}, {"IsDown", 0}, {"IsLeft", 0}, {"IsRight", 0}};

constexpr TQVKPropInfo CircleRows[] = {
    {"HasCenter", 1}, {"HasRadius", 1}, {"CenterX", 0},        {"CenterY", 0},
    {"Radius", 0},    {"Contains", 1},  {"DoesNotContain", 1}, {"IsCircle", 1},
};

// HasSlope is evaluated on a curve3 too, but a rule may not ask it.
constexpr TQVKPropInfo Curve3Rows[] = {
    {"X", 1},           {"Y", 1},          {"HasNegativeSlope", 0},  {"HasPositiveSlope", 0}, {"HasZeroSlope", 0},
    {"HasInfSlope", 0}, {"IsParallelTo", 1}, {"IsHorizontal", 0},    {"IsVertical", 0},       {"IsInvertedUShaped", 0},
    {"IsUShaped", 0},   {"IsConcave", 0},  {"IsConvex", 0},          {"IsLinear", 0},
};

constexpr TQVKPropInfo Curve4Rows[] = {
    {"HasNegativeSlope", 0}, {"HasPositiveSlope", 0}, {"HasZeroSlope", 0},      {"HasInfSlope", 0},
    {"IsParallelTo", 1},     {"HasSlope", 1},         {"IsHorizontal", 0},      {"IsVertical", 0},
    {"IsLinear", 0},         {"IsConcave", 0},        {"IsConvex", 0},          {"IsInvertedUShaped", 0},
    {"IsUShaped", 0},
};

constexpr TQVKPropInfo PointRows[] = {{"X", 0}, {"Y", 0}, {"HasX", 1}, {"HasY", 1}, {"Intersects", 1}};

// IsHorizontal and IsVertical come twice (the first row decides), and
// HasNegativeSlope is accepted here though the parabola does not answer it.
constexpr TQVKPropInfo ParabolaRows[] = {
    {"IsUp", 0},          {"IsDown", 0},           {"IsLeft", 0},           {"IsRight", 0},
    {"HasVertex", 2},     {"VertexX", 0},          {"VertexY", 0},          {"IsParabola", 3},
    {"IsVertical", 0},    {"IsHorizontal", 0},     {"HasYIntercept", 1},    {"Slope", 0},
    {"HasSlope", 1},      {"IsHorizontal", 0},     {"IsVertical", 0},       {"HasNegativeSlope", 0},
    {"HasPositiveSlope", 0}, {"HasZeroSlope", 0},  {"HasInfSlope", 0},      {"IsParallelTo", 1},
    {"IsLinear", 0},      {"IsLine", 2},           {"IsConcave", 0},        {"IsConvex", 0},
};

} // namespace

const TQVKPropTable BasePropTable{BaseRows};
const TQVKPropTable LinePropTable{LineRows};
const TQVKPropTable Arrow1PropTable{Arrow1Rows};
const TQVKPropTable CirclePropTable{CircleRows};
const TQVKPropTable Curve3PropTable{Curve3Rows};
const TQVKPropTable Curve4PropTable{Curve4Rows};
const TQVKPropTable PointPropTable{PointRows};
const TQVKPropTable ParabolaPropTable{ParabolaRows};

const TQVKPropInfo *FindPropInfo(TQVKPropTable Table, const QString &Name)
{
    for (const TQVKPropInfo &row : Table)
        if (Name.compare(QLatin1String(row.Name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}
