// The properties every edit object answers, and the geometric tests behind
// them. Tolerance tests work in scaled units, where 1 is the whole width or
// height of the graph.

#include "graphs/QVKEditPropHelpers.h"
#include "graphs/QVKEditPropTables.h"
#include "graphs/QVKXYGraphEditKinds.h"

#include "graphkit/GraphPlotRoutines.h"
#include "utils/KVGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace EditProps;

namespace {

// The region test's grid: scaled units times 1000, clamped to the graph.
struct TGridPt
{
    // Converted points stay within -1000 to 1000, while TestSide closes its regions at 2000 either
    // way, so a closing corner always lies outside any point tested.
    int X, Y;
};

int ToGrid(double Scaled)
{
    // NaN and infinity raise here, because clamping cannot mend a NaN and turning one into an int
    // is undefined. One such sample therefore ends the whole side test with an exception. For
    // finite input, 0.25 becomes 250 and 1.7 becomes 1700, then 1000.
    if (!std::isfinite(Scaled))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    // Clamping first keeps the rounding in range; it changes nothing else.
    return int(std::clamp(std::nearbyint(std::clamp(Scaled * 1000, -2000.0, 2000.0)), -1000.0, 1000.0));
}

// Even-odd rule. A point on an edge counts by the half-open crossing rule
// (inside on the edges met from below or from the left, roughly); the
// checks never depend on it beyond the grid's resolution.
bool InsidePolygon(const std::vector<TGridPt> &Poly, TGridPt P)
{
    // Each edge that a ray running right from P crosses flips the answer, so an odd number of
    // crossings means inside.
    bool inside = false;
    const std::size_t n = Poly.size();
    // j trails i and starts at the last corner, so the edge from last back to first is tested
    // without repeating the first point. With no corners n - 1 wraps around, but the loop body
    // never runs.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const TGridPt &a = Poly[i], &b = Poly[j];
        // An edge counts only when its ends lie on different sides of P.Y. That skips level edges,
        // so the division below never meets a zero height. For the edge (0,0) to (100,200) and P
        // (20,100), x is 50, and 20 < 50 flips the state.
        if ((a.Y > P.Y) != (b.Y > P.Y)) {
            const double x = a.X + double(P.Y - a.Y) * (b.X - a.X) / double(b.Y - a.Y);
            if (P.X < x)
                inside = !inside;
        }
    }
    return inside;
}

// Relies on the numbering: 0 and 1 are right and left, 2 and 3 above and below, so flipping the
// lowest bit gives the reverse. Renumbering the directions would break this.
int Opposite(int Direction) { return Direction ^ 1; }

bool ComparePoints(int Direction, const TKVGraphPt &Own, double X, double Y)
{
    // Plain graph coordinates are compared, with no scaling or tolerance. Equal coordinates are on
    // neither side, so both a direction and its opposite answer false.
    switch (Direction) {
    case 0: return Own.X > X;
    case 1: return Own.X < X;
    case 2: return Own.Y > Y;
    case 3: return Own.Y < Y;
    }
    return false;
}

// Direction in degrees in [0, 360); 90 for a step that does not move in x.
double SegmentAngle(double DY, double DX)
{
    // A step straight up, one straight down and one of no length all give 90, so callers cannot
    // tell them apart.
    if (std::fabs(DX) <= 1e-12)
        return 90;
    double a = std::atan2(DY, DX) * 180 / std::numbers::pi;
    if (!std::isfinite(a))
        return 90;
    // atan2 answers from -180 to 180. A step with DY -1 and DX 1 gives -45, which becomes 315.
    if (a < 0)
        a += 360;
    return a;
}

// False whenever the difference is NaN, so a missing coordinate never equals anything, not even
// another missing one.
bool SameValue(double A, double B, double Epsilon) { return std::fabs(A - B) <= Epsilon; }

// Increasing marks a point where the slope grows with x, Decreasing one where it shrinks.
// FirstThen passes over values that are neither of the two it was asked about.
enum class TBend { None, Increasing, Decreasing };

} // namespace

// ------------------------------------------------------------------ errors

void TQVKXYGraphEditObject::RaiseInvalidProperty(const QString &PropName) const
{
    // Both texts go in with one arg call, so a percent sign in the object's name is not taken for
    // the second placeholder.
    throw Exception(QStringLiteral("@%1.%2 is not a valid property").arg(Name, PropName));
}

void TQVKXYGraphEditObject::RaiseTooFewArguments(const QString &PropName, int N) const
{
    throw Exception(QStringLiteral("@%1.%2 needs at least %3 argument.").arg(Name, PropName).arg(N));
}

// ------------------------------------------------------------------ comparisons

bool TQVKXYGraphEditObject::XEquals(const TQVKValue &A, const TQVKValue &B) const
{
    // Comparing after scaling makes the tolerance a share of the graph's width, so the same
    // visible gap passes or fails whatever units the axis carries.
    return SameValue(ScaleX(PairX(A).ToReal()), ScaleX(PairX(B).ToReal()), PointTolerance);
}

bool TQVKXYGraphEditObject::YEquals(const TQVKValue &A, const TQVKValue &B) const
{
    return SameValue(ScaleY(PairY(A).ToReal()), ScaleY(PairY(B).ToReal()), PointTolerance);
}

bool TQVKXYGraphEditObject::PointEquals(const TQVKValue &A, const TQVKValue &B) const
{
    // The pair tests come first so that no coordinate is asked of a value that has none. X and y
    // are checked separately, which accepts a square around the point; PointsMatch accepts a
    // circle. Points a full tolerance apart in both x and y pass here, but at about 1.41
    // tolerances they fail there.
    return A.IsOrderedPair() && B.IsOrderedPair() && XEquals(A, B) && YEquals(A, B);
}

bool TQVKXYGraphEditObject::PointOnSegment(const TQVKValue &P, const TQVKValue &A, const TQVKValue &B) const
{
    // A value that is not a pair answers false instead of reaching PointOf.
    if (!P.IsOrderedPair() || !A.IsOrderedPair() || !B.IsOrderedPair())
        return false;
    const TKVGraphPt p = Scaled(PointOf(P));
    return DistanceToSegment(Scaled(PointOf(A)), Scaled(PointOf(B)), false, p.X, p.Y) <= PointTolerance;
}

bool TQVKXYGraphEditObject::PointsMatch(const TKVGraphPt &P, const TKVGraphPt &Q) const
{
    // Straight-line distance in scaled units, used to match vertices.
    return std::hypot(ScaleX(P.X) - ScaleX(Q.X), ScaleY(P.Y) - ScaleY(Q.Y)) <= PointTolerance;
}

bool TQVKXYGraphEditObject::HasPoint(double X, double Y)
{
    // Only the defining points are looked at. A point lying on the line between two of them is
    // found by PassesThrough, not here.
    for (const TKVGraphPt &p : GetNumericPoints())
        if (SameValue(ScaleX(p.X), ScaleX(X), PointTolerance) && SameValue(ScaleY(p.Y), ScaleY(Y), PointTolerance))
            return true;
    return false;
}

// ------------------------------------------------------------------ the base table

namespace {

// A point a point property found, compared with one argument (by the
// suffix's coordinate) or tested against the segment between two.
void ComparePoint(const TQVKPropCall &C)
{
    // When the property found no point, the result stays empty instead of turning into false, even
    // if there was something to compare with.
    if (!C.Result.IsOrderedPair())
        return;
    // With no arguments the pair is left in Result and GetProperty later reduces it to the
    // coordinate asked for. With one, the Boolean replaces the pair, so that later step no longer
    // applies. Two arguments ignore the suffix and test the whole point.
    const QString suffix = C.Suffix();
    if (C.Count() == 1) {
        if (suffix.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)
            C.Boolean(C.O.XEquals(C.Result, C.Arg(0)));
        else if (suffix.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0)
            C.Boolean(C.O.YEquals(C.Result, C.Arg(0)));
        else if (suffix.isEmpty())
            C.Boolean(C.O.PointEquals(C.Result, C.Arg(0)));
    } else if (C.Count() == 2)
        C.Boolean(C.O.PointOnSegment(C.Result, C.Arg(0), C.Arg(1)));
}

// The direction is a template argument because a table row holds a plain function without state;
// each row gets its own instance.
template <int Direction>
void Side(const TQVKPropCall &C)
{
    C.Need(1);
    C.Boolean(C.O.TestSide(Direction, C.Arg(0)));
}

// The first or the last defining point, by the coordinate asked: the lesser
// end takes the first point only when the last is strictly greater; the
// greater end the last unless it is less.
template <bool ByY, bool Least>
void EndPoint(const TQVKPropCall &C)
{
    const TKVGraphPtArray pts = C.O.GetNumericPoints();
    // front and back need at least one point. Without any, Result stays empty and ComparePoint
    // returns at once.
    if (!pts.empty()) {
        const TKVGraphPt &first = pts.front(), &last = pts.back();
        const double f = ByY ? first.Y : first.X, l = ByY ? last.Y : last.X;
        // On a tie both forms pick the last point: with ends (0,5) and (4,5), YMinEndPt and
        // YMaxEndPt both give (4,5).
        const TKVGraphPt &p = Least ? (l > f ? first : last) : (l >= f ? last : first);
        C.Result = Pair(p.X, p.Y);
    }
    ComparePoint(C);
}

// The defining point with the least (greatest) coordinate, the first of
// equals.
template <bool ByY, bool Least>
void ExtremePoint(const TQVKPropCall &C)
{
    // The array must stay in a local, since best points into it until the result is built.
    const TKVGraphPtArray pts = C.O.GetNumericPoints();
    const TKVGraphPt *best = nullptr;
    for (const TKVGraphPt &p : pts) {
        // The 0 is only a filler for the first round, where !best decides before b is compared.
        const double v = ByY ? p.Y : p.X, b = best ? (ByY ? best->Y : best->X) : 0;
        if (!best || (Least ? v < b : v > b))
            best = &p;
    }
    if (best)
        C.Result = Pair(best->X, best->Y);
    ComparePoint(C);
}

template <bool OfX, bool Negative>
void InterceptSign(const TQVKPropCall &C)
{
    // NaN stands for no intercept and answers false. An intercept of exactly 0 is neither negative
    // nor positive.
    const double v = OfX ? C.O.GetXIntercept() : C.O.GetYIntercept();
    C.Boolean(!std::isnan(v) && (Negative ? v < 0 : v > 0));
}

template <bool OfX>
void Intercept(const TQVKPropCall &C)
{
    const double v = OfX ? C.O.GetXIntercept() : C.O.GetYIntercept();
    // Without an intercept the result stays empty, whereas the sign properties answer false.
    if (!std::isnan(v))
        C.Real(v);
}

void PassesThroughRow(const TQVKPropCall &C)
{
    // One pair or two separate numbers are accepted; anything else, a single value that is not a
    // pair included, raises. The row asks for only one argument because a pair is enough.
    if (C.Count() == 1 && C.Arg(0).IsOrderedPair())
        C.Boolean(C.O.PassesThrough(PairX(C.Arg(0)).ToReal(), PairY(C.Arg(0)).ToReal()));
    else if (C.Count() == 2)
        C.Boolean(C.O.PassesThrough(C.Arg(0).ToReal(), C.Arg(1).ToReal()));
    else
        C.O.RaiseTooFewArguments(C.PropName, 2);
}

void HasVerticesRow(const TQVKPropCall &C)
{
    const TKVGraphPtArray vertices = C.O.GetVertices();
    // Starting from Count() > 0 makes a call without arguments false instead of trivially true.
    bool all = C.Count() > 0;
    for (int i = 0; i < C.Count() && all; ++i) {
        if (!C.Arg(i).IsOrderedPair()) {
            all = false;
            break;
        }
        const TKVGraphPt p = PointOf(C.Arg(i));
        // Each argument needs some vertex within tolerance, in any order. Vertices nobody named do
        // not matter, and two equal arguments may match the same vertex.
        all = std::any_of(vertices.begin(), vertices.end(), [&](const TKVGraphPt &V) { return C.O.PointsMatch(p, V); });
    }
    C.Boolean(all);
}

// A dotted name is a row of its own for reading; the part before the dot
// answers it.
constexpr TQVKPropInfo BaseRows[] = {
    {"HasPoint", 2,
     [](const TQVKPropCall &C) {
         C.Need(2);
         C.Boolean(C.O.HasPoint(C.Arg(0).ToReal(), C.Arg(1).ToReal()));
     }},
    {"IsRightOf", 1, Side<0>},
    {"IsLeftOf", 1, Side<1>},
    {"IsAbove", 1, Side<2>},
    {"IsBelow", 1, Side<3>},
    {"YMinEndPt", 0, EndPoint<true, true>},
    {"YMaxEndPt", 0, EndPoint<true, false>},
    {"XMinEndPt", 0, EndPoint<false, true>},
    {"XMaxEndPt", 0, EndPoint<false, false>},
    {"YMinPt", 0, ExtremePoint<true, true>},
    {"YMaxPt", 0, ExtremePoint<true, false>},
    {"XMinPt", 0, ExtremePoint<false, true>},
    {"XMaxPt", 0, ExtremePoint<false, false>},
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
    {"PassesThrough", 1, PassesThroughRow},
    {"X", 1,
     [](const TQVKPropCall &C) {
         // The argument supplies a y and the answer is the x found for it; the Y row works the
         // other way round.
         C.Need(1);
         C.Real(C.O.XOfY(PairY(C.Arg(0)).ToReal()));
     }},
    {"Y", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         C.Real(C.O.YOfX(PairX(C.Arg(0)).ToReal()));
     }},
    {"FofX", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         // The answer is the whole point, where the Y row gives only its second coordinate.
         const double x = PairX(C.Arg(0)).ToReal();
         C.Result = Pair(x, C.O.YOfX(x));
     }},
    {"FofY", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         const double y = PairY(C.Arg(0)).ToReal();
         C.Result = Pair(C.O.XOfY(y), y);
     }},
    {"Intersects", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         // The whole argument list is handed on, because Intersects chooses its test by how many
         // arguments there are and of what kind.
         C.Boolean(C.O.Intersects(C.Args));
     }},
    {"MidPt", 0,
     [](const TQVKPropCall &C) {
         // GetMidPoint has to fill Result first, since ComparePoint reads the pair from there and
         // may overwrite it with a Boolean.
         C.O.GetMidPoint(C.Result);
         ComparePoint(C);
     }},
    {"MidPt.x", 0},
    {"MidPt.y", 0},
    {"IntPt", 0,
     [](const TQVKPropCall &C) {
         C.Need(1);
         C.O.IntersectionPoint(C.Args, C.Result);
     }},
    {"IntPt.x", 0},
    {"IntPt.y", 0},
    {"XIntercept", 0, Intercept<true>},
    {"YIntercept", 0, Intercept<false>},
    {"HasVertices", -1, HasVerticesRow},
    {"HasNegativeXIntercept", 0, InterceptSign<true, true>},
    {"HasNegativeYIntercept", 0, InterceptSign<false, true>},
    {"HasPositiveXIntercept", 0, InterceptSign<true, false>},
    {"HasPositiveYIntercept", 0, InterceptSign<false, false>},
    {"IsTangentTo", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         C.Boolean(C.O.IsTangentTo(C.Args));
     }},
    {"IsDashed", 0, [](const TQVKPropCall &C) { C.Boolean(C.O.LineStyle == 1); }},
    {"IsSolid", 0, [](const TQVKPropCall &C) { C.Boolean(C.O.LineStyle != 1); }},
    {"HasNoInflections", 0, [](const TQVKPropCall &C) { C.Boolean(C.O.HasNoInflections()); }},
    {"SlopeIncreasingDecreasing", 0, [](const TQVKPropCall &C) { C.Boolean(C.O.SlopeIncreasingDecreasing()); }},
    {"SlopeDecreasingIncreasing", 0, [](const TQVKPropCall &C) { C.Boolean(C.O.SlopeDecreasingIncreasing()); }},
};
// Adding or dropping a row stops the build until this number is changed with it.
static_assert(std::size(BaseRows) == 54);

// CheckProperty walks only the listed tables, so these names fail its check; the chain still
// carries them to FindPropBody for evaluation.
constexpr TQVKPropInfo BaseUnlistedRows[] = {
    {"IsConcave", 0, [](const TQVKPropCall &C) { C.Boolean(C.O.IsConcave()); }},
    {"IsConvex", 0, [](const TQVKPropCall &C) { C.Boolean(C.O.IsConvex()); }},
};

} // namespace

const TQVKPropTable BasePropTable{BaseRows};
const TQVKPropTable BaseUnlistedPropTable{BaseUnlistedRows};

const TQVKPropChain &TQVKXYGraphEditObject::PropertyChain() const
{
    // The function returns a reference, so the chain must outlive the call. It is built once, on
    // the first call, and shared by every object that uses it.
    static const TQVKPropTable listed[] = {BasePropTable};
    static const TQVKPropTable unlisted[] = {BaseUnlistedPropTable};
    static const TQVKPropChain chain{listed, unlisted, false};
    return chain;
}

// ------------------------------------------------------------------ reading and evaluation

void TQVKXYGraphEditObject::CheckProperty(const QString &PropName, int ArgCount)
{
    // The first table with a matching row decides and later ones are not consulted. Nothing is
    // evaluated, and only a lower limit on the arguments is checked.
    for (TQVKPropTable table : PropertyChain().Listed)
        if (const TQVKPropInfo *row = FindPropInfo(table, PropName)) {
            // A MinArgs of -1, as HasVertices has, can never fail here.
            if (ArgCount < row->MinArgs)
                RaiseTooFewArguments(PropName, row->MinArgs);
            return;
        }
    RaiseInvalidProperty(PropName);
}

void TQVKXYGraphEditObject::GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result)
{
    // Clearing first means a body that finds no answer leaves an empty value, not the caller's old
    // one. Args and Result must be different objects, or this line would wipe the arguments.
    Result = TQVKValue();
    const QString name = PropertyPart(PropName);
    // A reference without a property stands for the object itself and yields its name with the
    // leading @.
    if (name.isEmpty()) {
        Result = TQVKValue::FromString(QLatin1Char('@') + Name);
        return;
    }
    const TQVKPropChain &chain = PropertyChain();
    const TQVKPropInfo *row = FindPropBody(chain, name);
    if (!row) {
        // Only a chain that refuses unknown names raises; otherwise the result stays empty.
        if (chain.RefusesUnknown)
            RaiseInvalidProperty(PropName);
        return;
    }
    // The call carries Result by reference, so whatever the body stores is seen by the suffix step
    // below. For YMinPt.y on the points (1,4) and (2,-3), the body leaves (2,-3) and the suffix
    // step turns it into -3.
    const TQVKPropCall call{*this, PropName, Args, Result};
    row->Body(call);
    // A pair answers with one coordinate when the name asks for it.
    if (Result.IsOrderedPair()) {
        const QString suffix = call.Suffix();
        if (suffix.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)
            Result = PairX(Result);
        else if (suffix.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0)
            Result = PairY(Result);
    }
}

// ------------------------------------------------------------------ side test

bool TQVKXYGraphEditObject::TestSide(int Direction, const TQVKValue &Arg)
{
    TKVGraphPtArray own = GetSamplePoints();
    const auto grid = [this](const TKVGraphPt &P) { return TGridPt{ToGrid(ScaleX(P.X)), ToGrid(ScaleY(P.Y))}; };

    if (IsObjectReference(Arg)) {
        TQVKXYGraphEditObject *other = FindObject(Arg.ToText());
        // A missing object raises here, unlike in Intersects and IsTangentTo, where it simply
        // answers false.
        if (!other)
            throw Exception(QStringLiteral("Object <%1> not found.").arg(Arg.ToText().mid(1)));
        TKVGraphPtArray others = other->GetSamplePoints();
        // Two single points form no region, so their coordinates are compared directly.
        if (own.size() == 1 && others.size() == 1)
            return ComparePoints(Direction, own[0], others[0].X, others[0].Y);
        const auto infiniteLine = [](TQVKXYGraphEditObject *O) {
            auto *line = dynamic_cast<TQVKXYGraphEditLine *>(O);
            return line && line->IsInfinite;
        };
        bool infinite = infiniteLine(other) || dynamic_cast<TQVKXYGraphEditParabola *>(other);
        if (others.size() == 1) {
            // The region is built on this object and the single point tested.
            std::swap(own, others);
            // After the swap the region comes from this object, so its own kind decides whether
            // the span test below can be waived. The direction flips too: this being right of a
            // point is the same as the point being left of this.
            infinite = infiniteLine(this);
            Direction = Opposite(Direction);
        }
        // Also catches an object without samples that was just swapped in; front and back below
        // need at least one point.
        if (others.empty())
            return false;
        std::vector<TGridPt> poly;
        poly.reserve(others.size() + 2);
        // The limits start crossed over so that the first point sets both. They cover only the
        // other object's points, not the far corners added later.
        int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
        for (const TKVGraphPt &p : others) {
            const TGridPt g = grid(p);
            minX = std::min(minX, g.X), maxX = std::max(maxX, g.X);
            minY = std::min(minY, g.Y), maxY = std::max(maxY, g.Y);
            poly.push_back(g);
        }
        // Closed far out on the side away from the one asked.
        const TGridPt first = poly.front(), last = poly.back();
        // For direction 0 the region covers everything left of the other object. If that is an
        // upright line at x 500 with y from 0 to 1000, a point at (300,400) falls inside and
        // refutes "right of", while (700,400) stays outside.
        switch (Direction) {
        case 0: poly.push_back({-2000, last.Y}), poly.push_back({-2000, first.Y}); break;
        case 1: poly.push_back({2000, last.Y}), poly.push_back({2000, first.Y}); break;
        case 2: poly.push_back({last.X, -2000}), poly.push_back({first.X, -2000}); break;
        default: poly.push_back({last.X, 2000}), poly.push_back({first.X, 2000}); break;
        }
        bool covered = false;
        for (const TKVGraphPt &p : own) {
            const TGridPt g = grid(p);
            // A single sample on the wrong side settles the answer for the whole object.
            if (InsidePolygon(poly, g))
                return false;
            // Being outside the region is not enough: at least one sample must lie level with the
            // other object. If that spans y 200 to 600 and every sample here is at y 800, the
            // answer to "right of" is false. A single point against an endless line is excused,
            // since the line goes on past its samples.
            if ((own.size() == 1 && infinite) || (Direction <= 1 ? g.Y >= minY && g.Y <= maxY : g.X >= minX && g.X <= maxX))
                covered = true;
        }
        return covered;
    }

    if (Arg.IsOrderedPair()) {
        const double px = PairX(Arg).ToReal(), py = PairY(Arg).ToReal();
        if (own.size() == 1)
            return ComparePoints(Direction, own[0], px, py);
        if (own.empty())
            return false;
        std::vector<TGridPt> poly;
        poly.reserve(own.size() + 4);
        for (const TKVGraphPt &p : own)
            poly.push_back(grid(p));
        const TGridPt first = poly.front(), last = poly.back();
        if (Direction <= 1) {
            const int a = last.Y > first.Y ? 2000 : -2000, d = -a;
            const int far = Direction == 0 ? 2000 : -2000;
            poly.insert(poly.end(), {{last.X, a}, {far, a}, {far, d}, {first.X, d}});
        } else {
            const int a = last.X > first.X ? 2000 : -2000, d = -a;
            const int far = Direction == 2 ? 2000 : -2000;
            poly.insert(poly.end(), {{a, last.Y}, {a, far}, {d, far}, {d, first.Y}});
        }
        return InsidePolygon(poly, TGridPt{ToGrid(ScaleX(px)), ToGrid(ScaleY(py))});
    }
    return false;
}

// ------------------------------------------------------------------ paths

bool TQVKXYGraphEditObject::PassesThrough(double X, double Y)
{
    const TKVGraphPt p = Scaled(MakeGraphPt(X, Y));
    const TKVGraphPtArray path = GetPathPoints();
    // One point makes no segment, so the loop below would never run; plain distance is used
    // instead. An empty path falls through to false.
    if (path.size() == 1) {
        const TKVGraphPt q = Scaled(path[0]);
        return std::hypot(p.X - q.X, p.Y - q.Y) <= PointTolerance;
    }
    for (std::size_t i = 1; i < path.size(); ++i)
        if (DistanceToSegment(Scaled(path[i - 1]), Scaled(path[i]), false, p.X, p.Y) <= PointTolerance)
            return true;
    return false;
}

namespace {

// The box a segment's crossings can lie in: its own, widened by the
// tolerance the crossing test grants past each end (a fraction of the
// segment's length) and a margin for rounding. Empty (Valid false) for a
// segment with a coordinate that is not finite, which never crosses.
struct TSegmentBox
{
    double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
    bool Valid = false;
};

TSegmentBox SegmentBox(const TKVGraphPt &A, const TKVGraphPt &B)
{
    TSegmentBox r;
    // Returning with Valid still false keeps the segment out of the strips, where an infinite or
    // NaN bound would spoil the range.
    if (!std::isfinite(A.X) || !std::isfinite(A.Y) || !std::isfinite(B.X) || !std::isfinite(B.Y))
        return r;
    const double dx = std::fabs(B.X - A.X), dy = std::fabs(B.Y - A.Y);
    // The second term does not depend on the length, so an upright segment with dx 0 still gets a
    // box of some width. These are plain graph coordinates, which is why the rounding margin grows
    // with their size.
    const double mx = dx * (PointTolerance + 1e-7) + 1e-9 * (1 + std::fabs(A.X) + std::fabs(B.X));
    const double my = dy * (PointTolerance + 1e-7) + 1e-9 * (1 + std::fabs(A.Y) + std::fabs(B.Y));
    r.X0 = std::min(A.X, B.X) - mx;
    r.X1 = std::max(A.X, B.X) + mx;
    r.Y0 = std::min(A.Y, B.Y) - my;
    r.Y1 = std::max(A.Y, B.Y) + my;
    r.Valid = true;
    return r;
}

// The first crossing of two paths, own segments outer: the crossing of the
// first own segment that crosses any, with the first other segment it
// crosses. Testing every pair costs the product of the lengths; instead
// the other path's segments are filed in strips by x, and each own segment
// is tested only against the segments of the strips it spans whose boxes
// meet its own. Plots run along x, so a strip holds a few segments and the
// search stays linear in the points; a path that doubles back over one
// strip many times costs what the pairwise test did.
bool FirstCrossing(const TKVGraphPtArray &Own, const TKVGraphPtArray &Other, TKVGraphPt &At)
{
    const std::size_t n = Own.size(), m = Other.size();
    if (n < 2 || m < 2)
        return false;
    // This double loop sets the order of results that the strip search below must reproduce. It is
    // also the fallback whenever strips would not help.
    const auto pairwise = [&] {
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = 1; j < m; ++j)
                if (IntersectSegments(Own[i - 1], Own[i], Other[j - 1], Other[j], At, PointTolerance))
                    return true;
        return false;
    };
    // For short paths, building the strips would cost more than it saves. Two paths of 17 points
    // make 16 * 16 = 256 pairs and stay here; 17 against 18 points make 272 and go on.
    if ((n - 1) * (m - 1) <= 256)
        return pairwise();

    std::vector<TSegmentBox> boxes(m - 1);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (std::size_t j = 1; j < m; ++j) {
        boxes[j - 1] = SegmentBox(Other[j - 1], Other[j]);
        if (boxes[j - 1].Valid) {
            lo = std::min(lo, boxes[j - 1].X0);
            hi = std::max(hi, boxes[j - 1].X1);
        }
    }
    // With no valid box lo is still plus infinity and hi minus infinity, so the test fails.
    if (!(lo <= hi))
        return false; // no other segment can cross anything
    const std::size_t strips = m - 1;
    const double width = (hi - lo) / double(strips);
    // A zero width would be divided by in stripOf, and an infinite one would make the strip
    // numbers meaningless.
    if (!(width > 0) || !std::isfinite(width))
        return pairwise();
    const auto stripOf = [&](double X) {
        // With lo 0 and width 0.1, an X of 3.25 falls in strip 32. X equal to hi would give one
        // strip too many, and an own segment may reach past either end; the clamp puts both in the
        // outermost strips.
        const double k = std::floor((X - lo) / width);
        return std::size_t(std::clamp(k, 0.0, double(strips - 1)));
    };
    // Segments by strip, in path order within each (counting sort).
    std::vector<std::size_t> start(strips + 1, 0);
    std::size_t entries = 0;
    for (const TSegmentBox &b : boxes)
        if (b.Valid) {
            // Counts go one place to the right so that the running sum turns start[k] into the
            // first index of strip k. Counts of 2, 0 and 3 become 0, 2, 2, 5, and strip 2 occupies
            // places 2 to 4.
            for (std::size_t k = stripOf(b.X0), e = stripOf(b.X1); k <= e; ++k)
                ++start[k + 1];
            entries += stripOf(b.X1) - stripOf(b.X0) + 1;
            // Bounds the memory and the filing work at about 16 entries per strip on average.
            if (entries > 16 * strips)
                return pairwise(); // long segments across many strips: no gain
        }
    for (std::size_t k = 0; k < strips; ++k)
        start[k + 1] += start[k];
    // at is a separate write position for each strip; start must stay unchanged because the search
    // reads its ranges from it.
    std::vector<std::size_t> filed(entries), at(start.begin(), start.end() - 1);
    for (std::size_t j = 0; j < boxes.size(); ++j)
        if (boxes[j].Valid)
            for (std::size_t k = stripOf(boxes[j].X0), e = stripOf(boxes[j].X1); k <= e; ++k)
                filed[at[k]++] = j;

    for (std::size_t i = 1; i < n; ++i) {
        const TSegmentBox own = SegmentBox(Own[i - 1], Own[i]);
        // Boxes already include the tolerance, so an own segment wholly beyond lo or hi cannot
        // cross anything.
        if (!own.Valid || own.X1 < lo || own.X0 > hi)
            continue;
        // boxes.size() means no hit yet, since it is one more than the last valid index.
        std::size_t best = boxes.size();
        TKVGraphPt bestAt;
        for (std::size_t k = stripOf(own.X0), e = stripOf(own.X1); k <= e; ++k)
            for (std::size_t f = start[k]; f < start[k + 1]; ++f) {
                const std::size_t j = filed[f];
                const TSegmentBox &b = boxes[j];
                // Strips are visited by x, not in path order, so the first hit need not be the
                // lowest segment and the search goes on. Skipping j >= best leaves only segments
                // that could improve it, and also avoids retesting a hit filed in several strips.
                if (j >= best || b.X1 < own.X0 || b.X0 > own.X1 || b.Y1 < own.Y0 || b.Y0 > own.Y1)
                    continue;
                TKVGraphPt hit;
                if (IntersectSegments(Own[i - 1], Own[i], Other[j], Other[j + 1], hit, PointTolerance)) {
                    best = j;
                    bestAt = hit;
                }
            }
        // Stopping at the first own segment with a hit keeps the same order as the pairwise loop.
        if (best < boxes.size()) {
            At = bestAt;
            return true;
        }
    }
    return false;
}

} // namespace

bool TQVKXYGraphEditObject::Intersects(const TQVKValue &Args)
{
    const int n = ArgCount(Args);
    if (n == 1) {
        const TQVKValue &a = Args.Item(0);
        if (a.IsOrderedPair())
            return PassesThrough(PairX(a).ToReal(), PairY(a).ToReal());
        if (IsObjectReference(a)) {
            TQVKXYGraphEditObject *other = FindObject(a.ToText());
            TKVGraphPt at;
            return other && FirstCrossing(GetPathPoints(), other->GetPathPoints(), at);
        }
        return false;
    }
    if (n == 2) {
        const TQVKValue &a = Args.Item(0), &b = Args.Item(1);
        if (a.IsOrderedPair() && b.IsOrderedPair()) {
            // An object with fewer than two points cannot cross a line.
            if (GetPointCount() < 2)
                return false;
            double x0, x1, y0, y1;
            GetAxisRanges(x0, x1, y0, y1);
            const TKVGraphPt pa = PointOf(a), pb = PointOf(b);
            TKVGraphPt la, lb, at;
            // The two points stand for a whole line, so it is carried to the axis limits first and
            // then treated as a path of one segment.
            ExtendLineToRect(la, lb, x0, x1, y0, y1, pa.X, pa.Y, pb.X, pb.Y);
            return FirstCrossing(GetPathPoints(), {la, lb}, at);
        }
        if (IsObjectReference(a) && b.IsOrderedPair()) {
            TQVKXYGraphEditObject *other = FindObject(a.ToText());
            if (!other)
                return false;
            const double x = PairX(b).ToReal(), y = PairY(b).ToReal();
            // With an object and a point, the question is whether both objects go through that
            // point; no crossing is computed.
            const bool theirs = other->PassesThrough(x, y);
            const bool ours = PassesThrough(x, y);
            return theirs && ours;
        }
    }
    return false;
}

void TQVKXYGraphEditObject::IntersectionPoint(const TQVKValue &Args, TQVKValue &Result)
{
    // Without a single object reference, or without a crossing, Result is left as it came. Several
    // crossings give the first one along this object's path, so asking from the other object may
    // name a different point.
    if (ArgCount(Args) != 1 || !IsObjectReference(Args.Item(0)))
        return;
    TQVKXYGraphEditObject *other = FindObject(Args.Item(0).ToText());
    TKVGraphPt at;
    if (other && FirstCrossing(GetPathPoints(), other->GetPathPoints(), at))
        Result = Pair(at.X, at.Y);
}

bool TQVKXYGraphEditObject::IsTangentTo(const TQVKValue &Args)
{
    if (ArgCount(Args) != 1 || !IsObjectReference(Args.Item(0)))
        return false;
    TQVKXYGraphEditObject *other = FindObject(Args.Item(0).ToText());
    if (!other)
        return false;
    // Circles and parabolas answer with their own geometry.
    if (dynamic_cast<TQVKXYGraphEditCircle *>(other) || dynamic_cast<TQVKXYGraphEditParabola *>(other))
        return other->IsTangentTo(TQVKValue::FromArray({TQVKValue::FromString(QLatin1Char('@') + Name)}));
    // Both paths are scaled before comparing, because the angle and distance limits are meant for
    // what is seen on the graph.
    TKVGraphPtArray own = GetPathPoints(), theirs = other->GetPathPoints();
    for (TKVGraphPt &p : own)
        p = Scaled(p);
    for (TKVGraphPt &p : theirs)
        p = Scaled(p);
    for (std::size_t i = 1; i < own.size(); ++i)
        for (std::size_t j = 1; j < theirs.size(); ++j) {
            const TKVGraphPt &a = own[i - 1], &b = own[i], &c = theirs[j - 1], &d = theirs[j];
            // Written as a negated test so that a NaN angle skips the pair instead of passing.
            if (!(LineAngle(a, b, c, d) <= AngleTolerance))
                continue;
            // Two segments that do not cross are closest at one of their four ends, so testing the
            // ends is enough to find them touching.
            if (DistanceToSegment(c, d, false, a.X, a.Y) <= PointTolerance ||
                DistanceToSegment(c, d, false, b.X, b.Y) <= PointTolerance ||
                DistanceToSegment(a, b, false, c.X, c.Y) <= PointTolerance ||
                DistanceToSegment(a, b, false, d.X, d.Y) <= PointTolerance)
                return true;
        }
    return false;
}

// ------------------------------------------------------------------ slopes

bool TQVKXYGraphEditObject::TestSlope(int Kind, double Slope)
{
    const TKVGraphPtArray path = GetPathPoints();
    const double h = AngleTolerance / 2;
    // A reference segment of the wanted slope, scaled like the path, because unequal axis scales
    // change the angle. Only kind 4 uses it.
    const TKVGraphPt r0 = MakeGraphPt(ScaleX(0), ScaleY(0)), r1 = MakeGraphPt(ScaleX(1), ScaleY(Slope));
    for (std::size_t i = 1; i < path.size(); ++i) {
        const TKVGraphPt a = Scaled(path[i - 1]), b = Scaled(path[i]);
        // A segment that cannot be placed has no slope of any kind.
        if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y))
            return false;
        bool passes = false;
        if (Kind == 4)
            passes = LineAngle(a, b, r0, r1) <= AngleTolerance;
        else {
            // The angle depends on the direction of travel: a rising segment gives 45 from left to
            // right and 225 from right to left. Each kind therefore accepts two opposite ranges.
            const double angle = SegmentAngle(b.Y - a.Y, b.X - a.X);
            switch (Kind) {
            case 0:
                // Level is tested at 360 as well, since a step falling by a hair gives an angle
                // just below 360, not one near 0.
                passes = SameValue(angle, 0, AngleTolerance) || SameValue(angle, 180, AngleTolerance) ||
                         SameValue(angle, 360, AngleTolerance);
                break;
            // Kind 1 is rising and kind 2 falling. The ranges stop h short of level and upright,
            // so a nearly flat segment counts as neither.
            case 1: passes = (h < angle && angle < 90 - h) || (180 + h < angle && angle < 270 - h); break;
            case 2: passes = (90 + h < angle && angle < 180 - h) || (270 + h < angle && angle < 360 - h); break;
            case 3: passes = SameValue(angle, 90, AngleTolerance) || SameValue(angle, 270, AngleTolerance); break;
            default: passes = false;
            }
        }
        // Every segment has to pass. A path without segments never gets here and answers true.
        if (!passes)
            return false;
    }
    return true;
}

namespace {

// The bends of the sampled path, scaled: the change of slope per unit x at
// each inner point when it exceeds the tolerance. A step without x raises.
std::vector<TBend> Bends(TQVKXYGraphEditObject &O)
{
    TKVGraphPtArray pts = O.GetSamplePoints();
    for (TKVGraphPt &p : pts)
        p = O.Scaled(p);
    std::vector<TBend> bends;
    // Writing j + 1 < size avoids an unsigned underflow on an empty array; fewer than three points
    // give no bends.
    for (std::size_t j = 1; j + 1 < pts.size(); ++j) {
        const double s1 = Divide(pts[j].Y - pts[j - 1].Y, pts[j].X - pts[j - 1].X);
        const double s2 = Divide(pts[j + 1].Y - pts[j].Y, pts[j + 1].X - pts[j].X);
        // Dividing by the x step makes the sign independent of the direction of travel. For (0,0),
        // (1,1), (2,4) the slopes are 1 and 3 and c is 2; in reverse they are 3 and 1, the step is
        // -1, and c is again 2.
        const double c = Divide(s2 - s1, pts[j + 1].X - pts[j].X);
        // Small changes are dropped, so straight runs and sampling noise leave no entry between
        // real bends.
        if (std::fabs(c) > SlopeChangeTolerance)
            bends.push_back(c > 0 ? TBend::Increasing : TBend::Decreasing);
    }
    return bends;
}

bool FirstThen(const std::vector<TBend> &Bends, TBend First, TBend Then)
{
    // Accepts one or more First followed by one or more Then. Increasing, Increasing, Decreasing
    // passes; a further Increasing after that fails, as does a list that starts with Then or lacks
    // either kind.
    bool firstSeen = false, thenSeen = false;
    for (TBend b : Bends) {
        if (b == First) {
            if (thenSeen)
                return false;
            firstSeen = true;
        } else if (b == Then) {
            if (!firstSeen)
                return false;
            thenSeen = true;
        }
    }
    return firstSeen && thenSeen;
}

} // namespace

bool TQVKXYGraphEditObject::HasNoInflections()
{
    const std::vector<TBend> bends = Bends(*this);
    const bool up = std::find(bends.begin(), bends.end(), TBend::Increasing) != bends.end();
    const bool down = std::find(bends.begin(), bends.end(), TBend::Decreasing) != bends.end();
    // Only both kinds together make an inflection, so a straight path without bends also answers
    // true.
    return !(up && down);
}

bool TQVKXYGraphEditObject::SlopeIncreasingDecreasing()
{
    // The order is that of the samples. An S-shaped curve that steepens and then levels off passes
    // when sampled from left to right, but the same points in reverse give Decreasing first and
    // fail.
    return FirstThen(Bends(*this), TBend::Increasing, TBend::Decreasing);
}

bool TQVKXYGraphEditObject::SlopeDecreasingIncreasing()
{
    // The mirror case: a cubic such as x^3, sampled from left to right through 0, bends down first
    // and then up.
    return FirstThen(Bends(*this), TBend::Decreasing, TBend::Increasing);
}
