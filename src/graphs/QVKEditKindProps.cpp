// The properties some kinds answer besides the base ones, and the kinds' own
// versions of the side, passes-through and tangency tests. Each kind
// searches its own table, then its parent's, then the base table (see
// QVKEditPropTables.h); a name that none answers is refused, but for the
// polygon and the polyline, which leave it to the caller.

#include "graphs/QVKEditPropHelpers.h"
#include "graphs/QVKEditPropTables.h"
#include "graphs/QVKXYGraphEditKinds.h"

#include "graphkit/GraphPlotRoutines.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace EditProps;

namespace {

// Both ends of the tolerance count as equal, and a NaN on either side gives false because the
// comparison fails.
bool SameValue(double A, double B, double Epsilon) { return std::fabs(A - B) <= Epsilon; }

// Equal as single-precision values are: within 1e-4, relative for large
// values.
bool SameSingle(double A, double B)
{
    // The tolerance grows with the smaller magnitude but has a floor of 1e-4. For 2000 and 2000.1
    // it is 0.2, so they are equal; for 0 and 0.001 the floor applies and they differ.
    const float a = float(A), b = float(B);
    const float e = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-4f, 1e-4f);
    return std::fabs(a - b) <= e;
}

// The point is dereferenced without a check, so the caller must know that Index exists. The tests
// that take another object look at its GetPointCount before coming here.
TKVGraphPt Pt(const TQVKXYGraphEditObject &O, int Index) { return O.GetPoint(Index)->GetPoint(); }

// Line-like geometry on two points A, B, shared by the line and the
// parabola drawn as a line.
bool ParallelToObject(TQVKXYGraphEditObject &Self, const TKVGraphPt &A, const TKVGraphPt &B, const TQVKValue &Ref)
{
    TQVKXYGraphEditObject *other = Self.FindObject(Ref.ToText());
    if (!other)
        return false;
    // At least two points are needed to give the other object a direction. With more, each of its
    // segments must be parallel to AB, so a bent path fails as soon as one segment turns away.
    const TKVGraphPtArray pts = other->GetNumericPoints();
    if (pts.size() < 2)
        return false;
    // Angles are taken between scaled points, so the tolerance applies to scaled directions and
    // not to slopes in graph units. The negated <= also rejects an angle that comes out as NaN.
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (!(LineAngle(Self.Scaled(A), Self.Scaled(B), Self.Scaled(pts[i - 1]), Self.Scaled(pts[i])) <=
              AngleTolerance))
            return false;
    return true;
}

bool ParallelToPoints(TQVKXYGraphEditObject &Self, const TKVGraphPt &A, const TKVGraphPt &B, const TQVKValue &PA,
                      const TQVKValue &PB)
{
    // Both arguments must be pairs before PointOf reads them; anything else answers false instead
    // of raising.
    if (!PA.IsOrderedPair() || !PB.IsOrderedPair())
        return false;
    return LineAngle(Self.Scaled(A), Self.Scaled(B), Self.Scaled(PointOf(PA)), Self.Scaled(PointOf(PB))) <=
           AngleTolerance;
}

bool OnLine(TQVKXYGraphEditObject &Self, const TKVGraphPt &A, const TKVGraphPt &B, double M, double Bias)
{
    // Dividing by the scaled length of one unit turns the tolerance back into graph units, because
    // the comparisons below are made on unscaled coordinates. The x tolerance is a tenth of its
    // converted value.
    const double ty = PointTolerance / Self.ScaleDY(1), tx = PointTolerance / Self.ScaleDX(1) / 10;
    if (!SameValue(A.Y, M * A.X + Bias, ty) || !SameValue(B.Y, M * B.X + Bias, ty))
        return false;
    // The x test solves the line for x, so it divides by M and is left out for a slope of
    // practically zero. With M = 2 and Bias = 1, the point (3, 7) passes both: 2 * 3 + 1 = 7 and
    // (7 - 1) / 2 = 3. On a shallow line this second test is the strict one, since a small error
    // in y becomes a large one in x.
    if (std::fabs(M) > 1e-12)
        return SameValue(A.X, (A.Y - Bias) / M, tx) && SameValue(B.X, (B.Y - Bias) / M, tx);
    return true;
}

} // namespace

// ------------------------------------------------------------------ line

double TQVKXYGraphEditLine::Slope()
{
    // There is no catch here, so an EMathError from the division, as for a vertical line, goes on
    // to the caller.
    const TKVGraphPt a = Pt(*this, 0), b = Pt(*this, 1);
    return Divide(b.Y - a.Y, b.X - a.X);
}

bool TQVKXYGraphEditLine::IsParallelToObject(const TQVKValue &Ref)
{
    return ParallelToObject(*this, Pt(*this, 0), Pt(*this, 1), Ref);
}

bool TQVKXYGraphEditLine::IsParallelToPoints(const TQVKValue &A, const TQVKValue &B)
{
    return ParallelToPoints(*this, Pt(*this, 0), Pt(*this, 1), A, B);
}

// M is the slope and B the y intercept. Both defining points must lie on the line, so the order in
// which they were drawn does not matter.
bool TQVKXYGraphEditLine::IsLine(double M, double B) { return OnLine(*this, Pt(*this, 0), Pt(*this, 1), M, B); }

bool TQVKXYGraphEditLine::TestSide(int Direction, const TQVKValue &Arg)
{
    // Only an infinite line tested against a point object is handled here. A dynamic_cast of null
    // gives null, so the one test below also covers a finite line, an argument that is no
    // reference and a name that is not found; all of these go to the base test.
    TQVKXYGraphEditObject *other = IsInfinite && IsObjectReference(Arg) ? FindObject(Arg.ToText()) : nullptr;
    if (!dynamic_cast<TQVKXYGraphEditPoint *>(other) || other->GetPointCount() < 1)
        return TQVKXYGraphEditObject::TestSide(Direction, Arg);
    const TKVGraphPt p = Pt(*other, 0);
    // Direction says where the argument lies as seen from this object: 0 at smaller x, 1 at larger
    // x, 2 at smaller y, 3 at larger y. For the line y = 2x + 1 and the point (0, 4), YOfX(0) is
    // 1, so direction 3 holds once the margin is taken off 4. A point within the margin is on
    // neither side.
    try {
        switch (Direction) {
        case 0: return p.X + ScaleDX(PointTolerance) < XOfY(p.Y);
        case 1: return p.X - ScaleDX(PointTolerance) > XOfY(p.Y);
        case 2: return p.Y + ScaleDY(PointTolerance) < YOfX(p.X);
        case 3: return p.Y - ScaleDY(PointTolerance) > YOfX(p.X);
        }
    } catch (const EMathError &) {
        // A horizontal line has no x for a y (nor a vertical one a y).
    }
    return false;
}

bool TQVKXYGraphEditLine::PassesThrough(double X, double Y)
{
    TKVGraphPt a = Scaled(Pt(*this, 0)), b = Scaled(Pt(*this, 1));
    // Two points that coincide in scaled units give no direction. The line is then taken as the
    // vertical through them, stretched over the y range of the axes.
    if (PlotSameValue(a.X, b.X) && PlotSameValue(a.Y, b.Y)) {
        double x0, x1, y0, y1;
        GetAxisRanges(x0, x1, y0, y1);
        a.Y = ScaleY(y0);
        b.Y = ScaleY(y1);
    }
    // IsInfinite decides whether the distance is measured to the whole line or only to the stretch
    // between the two points.
    return DistanceToSegment(a, b, IsInfinite, ScaleX(X), ScaleY(Y)) <= PointTolerance;
}

// ------------------------------------------------------------------ circle

bool TQVKXYGraphEditCircle::HasRadius(double R) { return SameValue(ScaleX(Radius()), ScaleX(R), PointTolerance); }

namespace {

// Every point of the named object (or the pair) on the asked side of the
// distance Limit from Centre.
bool AllWithin(TQVKXYGraphEditObject &Self, const TKVGraphPt &Centre, const TQVKValue &Arg, double Limit, bool Inside)
{
    // Distances are compared in graph units, and a point exactly at the limit passes on either
    // side.
    const auto ok = [&](const TKVGraphPt &P) {
        const double d = std::hypot(P.X - Centre.X, P.Y - Centre.Y);
        return Inside ? d <= Limit : d >= Limit;
    };
    if (TQVKXYGraphEditObject::IsObjectReference(Arg)) {
        TQVKXYGraphEditObject *other = Self.FindObject(Arg.ToText());
        if (!other)
            return false;
        // One sample point on the wrong side settles the answer. An object that yields no sample
        // points passes, whichever side is asked.
        for (const TKVGraphPt &p : other->GetSamplePoints())
            if (!ok(p))
                return false;
        return true;
    }
    return Arg.IsOrderedPair() && ok(PointOf(Arg));
}

// The curve G = 0 runs through the tolerance box around a drawn point: the
// first corner exactly on it settles it, else the corners are not all on
// the side of the first. A corner that cannot be computed: false.
bool BoxMeetsCurve(const TKVGraphPt &P, double TX, double TY, const std::function<double(double, double)> &G)
{
    // G is signed: zero on the curve, with opposite signs on its two sides. Take a circle of
    // radius 5 about the origin, the point (3, 4) and tolerances of 0.1. The corner (2.9, 3.9)
    // gives about -0.14 and (3.1, 4.1) about +0.14, so the curve runs through the box. For (3, 5)
    // all four corners are positive and the answer is false.
    const double g0 = G(P.X - TX, P.Y - TY);
    if (std::isnan(g0))
        return false;
    if (PlotSameValue(g0, 0))
        return true;
    const double g[] = {g0, G(P.X + TX, P.Y - TY), G(P.X - TX, P.Y + TY), G(P.X + TX, P.Y + TY)};
    if (g0 > 0)
        return !std::all_of(std::begin(g), std::end(g), [](double V) { return V > 0; });
    return !std::all_of(std::begin(g), std::end(g), [](double V) { return V < 0; });
}

} // namespace

// The limit is the radius less a small margin, so a point on the circle itself is not contained.
// An object counts only when all its sample points are inside.
bool TQVKXYGraphEditCircle::Contains(const TQVKValue &Arg)
{
    return AllWithin(*this, Pt(*this, 0), Arg, Radius() - ScaleDX(0.005), true);
}

// This is not the negation of Contains. The margin is now added to the radius, and an object that
// straddles the circle fails both tests, as does a name that is not found.
bool TQVKXYGraphEditCircle::DoesNotContain(const TQVKValue &Arg)
{
    return AllWithin(*this, Pt(*this, 0), Arg, Radius() + ScaleDX(0.005), false);
}

bool TQVKXYGraphEditCircle::IsCircle(const TQVKValue &Centre, double R)
{
    if (!Centre.IsOrderedPair())
        return false;
    // Point 0 is the centre and point 1 a point on the rim. The drawn centre must match the asked
    // one first.
    const TKVGraphPt h = PointOf(Centre), o = Pt(*this, 0), p = Pt(*this, 1);
    const double tx = PointTolerance / ScaleDX(1), ty = PointTolerance / ScaleDY(1);
    if (!SameValue(o.X, h.X, tx) || !SameValue(o.Y, h.Y, ty))
        return false;
    // The curve is the asked circle, about the asked centre, and the drawn rim point is what must
    // lie near it. The radius is thus judged with the same box as a point and not by comparing two
    // lengths.
    return BoxMeetsCurve(p, tx, ty, [&](double X, double Y) { return std::hypot(X - h.X, Y - h.Y) - R; });
}

bool TQVKXYGraphEditCircle::TestSide(int Direction, const TQVKValue &Arg)
{
    TQVKXYGraphEditObject *other = IsObjectReference(Arg) ? FindObject(Arg.ToText()) : nullptr;
    // Only an object of exactly one point is handled here; the base test takes the others.
    if (!other || other->GetPointCount() != 1)
        return TQVKXYGraphEditObject::TestSide(Direction, Arg);
    const TKVGraphPt p = Pt(*other, 0), o = Pt(*this, 0);
    const double r = Radius(), m = ScaleDX(0.0001), my = ScaleDY(0.0001);
    // The point is compared with the circle's outermost x or y and not with the arc at its own
    // height. For centre (2, 0) and radius 3, direction 1 asks for x beyond 5 and direction 0 for
    // x below -1, whatever the point's y is.
    switch (Direction) {
    case 0: return p.X + m < o.X - r;
    case 1: return p.X - m > o.X + r;
    case 2: return p.Y + my < o.Y - r;
    case 3: return p.Y - my > o.Y + r;
    }
    return false;
}

bool TQVKXYGraphEditCircle::PassesThrough(double X, double Y)
{
    const TKVGraphPt o = Pt(*this, 0);
    // The distance from the centre to (X, Y) is tested as if it were an asked radius, so this test
    // and HasRadius share one tolerance.
    return HasRadius(std::hypot(X - o.X, Y - o.Y));
}

bool TQVKXYGraphEditCircle::IsTangentTo(const TQVKValue &Args)
{
    if (ArgCount(Args) != 1 || !IsObjectReference(Args.Item(0)))
        return false;
    TQVKXYGraphEditObject *other = FindObject(Args.Item(0).ToText());
    if (!other)
        return false;
    // Everything from here on is in scaled units, the radius included, so it must be measured
    // again from the scaled points and not taken from Radius().
    const TKVGraphPt c = Scaled(Pt(*this, 0)), q = Scaled(Pt(*this, 1));
    const double r = std::hypot(q.X - c.X, q.Y - c.Y);
    const TKVGraphPtArray path = other->GetPathPoints();
    // Each piece of the other object's path is tested as the straight line through its two ends,
    // and one tangent piece is enough. A path of fewer than two points answers false.
    for (std::size_t j = 1; j < path.size(); ++j) {
        const TKVGraphPt a = Scaled(path[j - 1]), b = Scaled(path[j]);
        const double dx = b.X - a.X;
        bool tangent;
        if (std::fabs(dx) > 1e-12) {
            const double s = (b.Y - a.Y) / dx, icpt = a.Y - s * a.X;
            // A line y = s * x + icpt lies at distance |k| / sqrt(s * s + 1) from the centre.
            // Tangency means that this equals r, and squaring both sides avoids the root. With the
            // centre at the origin, r = 5 and the line y = 5, s is 0 and k is 5, so 25 is compared
            // with 25. A vertical piece has no s and is compared with the circle's two extreme x
            // values instead.
            const double k = icpt - c.Y + s * c.X;
            tangent = SameValue(k * k, (s * s + 1) * r * r, PointTolerance);
        } else
            tangent = SameValue(a.X, c.X + r, PointTolerance) || SameValue(a.X, c.X - r, PointTolerance);
        if (tangent)
            return true;
    }
    return false;
}

// ------------------------------------------------------------------ curves

namespace {

// The middle point's height below the chord of the ends (curve3), or the
// two inner points' (curve4); Sign -1 asks concave, 1 convex. Too few
// points or a vertical chord: false.
bool ChordTest(const TQVKXYGraphEditObject &O, bool Curve4, int Sign)
{
    try {
        const TKVGraphPtArray p = O.GetNumericPoints();
        // The comparison is strict both ways, so points lying exactly on the chord make the curve
        // neither concave nor convex.
        const auto sided = [Sign](double V) { return Sign < 0 ? V < 0 : V > 0; };
        if (!Curve4) {
            if (p.size() < 3)
                return false;
            // This is the chord's height at the middle point less the middle point's own height,
            // both taken from point 0. For (0, 0), (1, 2), (2, 0) it is 0 - 2 = -2, which is
            // concave.
            const double v = Divide((p[1].X - p[0].X) * (p[2].Y - p[0].Y), p[2].X - p[0].X) - (p[1].Y - p[0].Y);
            return sided(v);
        }
        if (p.size() < 4)
            return false;
        // The slope of the chord from the first to the last point. Both inner points must lie on
        // the asked side of it, so an S-shaped curve with one on each side is neither concave nor
        // convex.
        const double a = Divide(p[3].Y - p[0].Y, p[3].X - p[0].X);
        return sided(a * (p[1].X - p[0].X) - (p[1].Y - p[0].Y)) && sided(a * (p[2].X - p[0].X) - (p[2].Y - p[0].Y));
    } catch (const EMathError &) {
        return false;
    }
}

} // namespace

bool TQVKXYGraphEditCurve3::IsConcave() { return ChordTest(*this, false, -1); }
bool TQVKXYGraphEditCurve3::IsConvex() { return ChordTest(*this, false, 1); }
bool TQVKXYGraphEditCurve4::IsConcave() { return ChordTest(*this, true, -1); }
bool TQVKXYGraphEditCurve4::IsConvex() { return ChordTest(*this, true, 1); }

// ------------------------------------------------------------------ point

bool TQVKXYGraphEditPoint::TestSide(int Direction, const TQVKValue &Arg)
{
    TQVKXYGraphEditObject *other = IsObjectReference(Arg) ? FindObject(Arg.ToText()) : nullptr;
    auto *line = dynamic_cast<TQVKXYGraphEditLine *>(other);
    // These kinds know how to place a point against their own shape, so the question is turned
    // round and put to them. Flipping the lowest bit swaps 0 with 1 and 2 with 3: a circle at
    // smaller x than this point (0) is a point at larger x than the circle (1). The point passes
    // itself as a reference by name, which the other object looks up again.
    if ((line && line->IsInfinite) || dynamic_cast<TQVKXYGraphEditParabola *>(other) ||
        dynamic_cast<TQVKXYGraphEditCircle *>(other))
        return other->TestSide(Direction ^ 1, TQVKValue::FromString(QLatin1Char('@') + Name));
    return TQVKXYGraphEditObject::TestSide(Direction, Arg);
}

// ------------------------------------------------------------------ parabola

bool TQVKXYGraphEditParabola::IsHorizontalLine()
{
    // Point 0 is the vertex. The x values must differ exactly while the y values need only agree
    // within the tolerance, so two coinciding points are not a horizontal line. ParabolaType plays
    // no part.
    const TKVGraphPt v = Pt(*this, 0), p = Pt(*this, 1);
    return p.X != v.X && SameValue(p.Y, v.Y, PointTolerance / ScaleDY(1));
}

bool TQVKXYGraphEditParabola::IsVerticalLine()
{
    const TKVGraphPt v = Pt(*this, 0), p = Pt(*this, 1);
    return SameValue(p.X, v.X, PointTolerance / ScaleDX(1)) && p.Y != v.Y;
}

// Type 0 opens along y and type 1 along x, and the second point shows which way. The comparisons
// are strict, so when both points are level along the axis none of these four tests holds.
bool TQVKXYGraphEditParabola::IsUp() { return ParabolaType == 0 && Pt(*this, 0).Y < Pt(*this, 1).Y; }
bool TQVKXYGraphEditParabola::IsDown() { return ParabolaType == 0 && Pt(*this, 0).Y > Pt(*this, 1).Y; }
bool TQVKXYGraphEditParabola::IsLeft() { return ParabolaType == 1 && Pt(*this, 0).X > Pt(*this, 1).X; }
bool TQVKXYGraphEditParabola::IsRight() { return ParabolaType == 1 && Pt(*this, 0).X < Pt(*this, 1).X; }

bool TQVKXYGraphEditParabola::IsParabola(const TQVKValue &Args)
{
    if (ArgCount(Args) < 3)
        return false;
    const QString axis = Args.Item(0).ToText();
    const bool vertical = axis.compare(QLatin1String("V"), Qt::CaseInsensitive) == 0;
    // An axis other than H or V, in either case, raises an exception, while every other mismatch
    // simply answers false. Too few arguments have already answered false by then.
    if (!vertical && axis.compare(QLatin1String("H"), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("IsParabola test needs \"H\" or \"V\" as first argument"));
    if (ParabolaType != (vertical ? 0 : 1) || !Args.Item(1).IsOrderedPair())
        return false;
    const TKVGraphPt hk = PointOf(Args.Item(1)), v = Pt(*this, 0), p = Pt(*this, 1);
    const double a = Args.Item(2).ToReal();
    const double tx = PointTolerance / ScaleDX(1), ty = PointTolerance / ScaleDY(1);
    if (!SameValue(v.X, hk.X, tx) || !SameValue(v.Y, hk.Y, ty))
        return false;
    // The drawn second point must lie near the asked curve, which is built on the asked vertex.
    // For "V", the vertex (1, 2) and a = 3, the point (2, 5) gives 3 * 1 * 1 + 2 - 5 = 0. For "H"
    // x and y change places.
    return BoxMeetsCurve(p, tx, ty, [&](double X, double Y) {
        return vertical ? a * (X - hk.X) * (X - hk.X) + hk.Y - Y : a * (Y - hk.Y) * (Y - hk.Y) + hk.X - X;
    });
}

bool TQVKXYGraphEditParabola::PassesThrough(double X, double Y)
{
    const TKVGraphPt v = Pt(*this, 0), q = Pt(*this, 1);
    const double tx = PointTolerance / ScaleDX(1), ty = PointTolerance / ScaleDY(1);
    // Written for the left-right form; the up-down form exchanges x and y.
    const bool lr = ParabolaType == 1;
    // "Along" is the direction of the parabola's axis and "across" the one at right angles to it.
    // The tolerances are exchanged together with the coordinates, because the two axes may have
    // different scales.
    const double vAlong = lr ? v.X : v.Y, vAcross = lr ? v.Y : v.X;
    const double qAlong = lr ? q.X : q.Y, qAcross = lr ? q.Y : q.X;
    const double along = lr ? X : Y, across = lr ? Y : X;
    const double tAlong = lr ? tx : ty, tAcross = lr ? ty : tx;
    const auto within = [](double V, double Lo, double Hi) { return V >= Lo && V <= Hi; };
    // With both points level along the axis, p would need a division by zero. The shape is then
    // the straight line across the axis at the vertex, and only the along coordinate is compared.
    if (std::fabs(qAlong - vAlong) <= 1e-6)
        return within(vAlong, along - tAlong, along + tAlong);
    // p is the focal distance in across² = 4 * p * along, measured from the vertex, and is
    // negative when the parabola opens towards smaller values. For an up-down parabola with vertex
    // (0, 0) and second point (2, 1), p = 4 / (4 * 1) = 1.
    const double p = (qAcross - vAcross) * (qAcross - vAcross) / (4 * (qAlong - vAlong));
    if (std::fabs(p) <= 1e-6) {
        // A ray from the vertex towards the second point.
        if (!within(vAcross, across - tAcross, across + tAcross))
            return false;
        // The ray has an end at the vertex, so the point may lie before it by no more than the
        // tolerance. The position of the second point gives the direction only and does not end
        // the ray.
        if (lr)
            return v.X >= q.X ? vAlong >= along - tAlong : vAlong <= along + tAlong;
        return v.Y < q.Y ? vAlong <= along + tAlong : vAlong >= along - tAlong;
    }
    // The curve's along coordinate at a given across coordinate. It divides by p, which is why the
    // ray was dealt with first.
    const auto f = [&](double A) { return (A - vAcross) * (A - vAcross) / (4 * p) + vAlong; };
    // These are the signed gaps between the curve and the four corners of the tolerance box. With
    // p = 1, the vertex at the origin, the point (4, 4) and tolerances of 0.1, f(3.9) is 3.8025
    // and f(4.1) is 4.2025. Against 3.9 the gaps are -0.0975 and 0.3025, so the signs differ and
    // the curve passes. A gap of exactly zero also counts as meeting the curve.
    const double g[] = {f(across - tAcross) - (along - tAlong), f(across + tAcross) - (along - tAlong),
                        f(across - tAcross) - (along + tAlong), f(across + tAcross) - (along + tAlong)};
    if (std::any_of(std::begin(g), std::end(g), [](double G) { return std::isnan(G); }))
        return false;
    const bool allAbove = std::all_of(std::begin(g), std::end(g), [](double G) { return G > 0; });
    const bool allBelow = std::all_of(std::begin(g), std::end(g), [](double G) { return G < 0; });
    return !allAbove && !allBelow;
}

bool TQVKXYGraphEditParabola::IsTangentTo(const TQVKValue &Args)
{
    if (ArgCount(Args) != 1 || !IsObjectReference(Args.Item(0)))
        return false;
    TQVKXYGraphEditObject *other = FindObject(Args.Item(0).ToText());
    if (!other)
        return false;
    const TKVGraphPt v = Scaled(Pt(*this, 0)), q = Scaled(Pt(*this, 1));
    const bool lr = ParabolaType == 1;
    // The focal distance is worked out again in scaled units, since the path below is scaled as
    // well. An EMathError from the division is not caught here.
    const double p = lr ? Divide((q.Y - v.Y) * (q.Y - v.Y), 4 * (q.X - v.X))
                        : Divide((q.X - v.X) * (q.X - v.X), 4 * (q.Y - v.Y));
    const double tol2 = PointTolerance * PointTolerance;
    const TKVGraphPtArray path = other->GetPathPoints();
    for (std::size_t j = 1; j < path.size(); ++j) {
        const TKVGraphPt a = Scaled(path[j - 1]), b = Scaled(path[j]);
        const double dx = b.X - a.X;
        bool tangent;
        // A vertical line can touch only a left-right parabola, and only at its vertex.
        if (std::fabs(dx) <= 1e-12)
            tangent = lr && SameValue(a.X, v.X, PointTolerance);
        else {
            const double s = (b.Y - a.Y) / dx, c = a.Y - s * a.X;
            // The expression is zero when the line y = s * x + c meets the parabola in a single
            // point. Up-down with p = 1, the vertex at the origin, s = 2 and c = -4 gives 4 - 4 =
            // 0, touching at (4, 4). Left-right with p = 1, s = 1 and c = 1 gives 1 - 1 = 0,
            // touching at (1, 2). The remainder is held against the square of the tolerance.
            tangent = lr ? std::fabs(p - c * s - s * s * v.X + s * v.Y) <= tol2
                         : std::fabs(s * s * p + c + s * v.X - v.Y) <= tol2;
        }
        if (tangent)
            return true;
    }
    return false;
}

namespace {

// P beyond the tolerance on the concave side of the parabola (Inside) or on
// its convex side; false where the arithmetic fails.
bool BeyondParabola(const TQVKXYGraphEditParabola &Self, const TKVGraphPt &P, bool Inside)
{
    try {
        const TKVGraphPt v = Pt(Self, 0), q = Pt(Self, 1);
        const bool lr = Self.ParabolaType == 1;
        const double tol = lr ? Self.ScaleDX(PointTolerance) : Self.ScaleDY(PointTolerance);
        const double p = lr ? Divide((q.Y - v.Y) * (q.Y - v.Y), 4 * (q.X - v.X))
                            : Divide((q.X - v.X) * (q.X - v.X), 4 * (q.Y - v.Y));
        // f is the curve's position along the axis, level with P, less P's own position. With the
        // vertex at the origin and p = 1, P = (0, 3) gives -3, the concave side, and P = (0, -1)
        // gives 1, the convex side. When the second point lies straight along the axis, p is 0,
        // and the failed division makes both sides answer false.
        const double f = lr ? Divide((P.Y - v.Y) * (P.Y - v.Y), 4 * p) + v.X - P.X
                            : Divide((P.X - v.X) * (P.X - v.X), 4 * p) + v.Y - P.Y;
        // The concave side is where f falls below -tol when the parabola
        // opens towards growing values, above tol when it opens the other way.
        return (p > 0) == Inside ? -tol > f : f > tol;
    } catch (const EMathError &) {
        return false;
    }
}

} // namespace

// IsInside and IsOutside are not opposites: a point within the tolerance of the curve is neither.
bool TQVKXYGraphEditParabola::IsInside(const TKVGraphPt &P) { return BeyondParabola(*this, P, true); }

bool TQVKXYGraphEditParabola::IsOutside(const TKVGraphPt &P) { return BeyondParabola(*this, P, false); }

bool TQVKXYGraphEditParabola::TestSide(int Direction, const TQVKValue &Arg)
{
    TQVKXYGraphEditObject *other = IsObjectReference(Arg) ? FindObject(Arg.ToText()) : nullptr;
    if (!other || other->GetPointCount() != 1)
        return TQVKXYGraphEditObject::TestSide(Direction, Arg);
    const TKVGraphPt p = Pt(*other, 0), v = Pt(*this, 0);
    const double mx = ScaleDX(PointTolerance), my = ScaleDY(PointTolerance);
    switch (Direction) {
    // A parabola that opens towards smaller x has that side as its inside, and one that opens the
    // other way has it as its outside. For an up or down parabola the point must be outside and
    // also beyond the vertex in x. With the vertex (0, 0) and second point (2, 1), the point (-3,
    // 0) qualifies, while (-1, 5) lies inside the curve and does not.
    case 0:
        if (IsLeft())
            return IsInside(p);
        if (IsRight())
            return IsOutside(p);
        return (IsUp() || IsDown()) && IsOutside(p) && p.X < v.X - mx;
    case 1:
        if (IsLeft())
            return IsOutside(p);
        if (IsRight())
            return IsInside(p);
        return (IsUp() || IsDown()) && IsOutside(p) && p.X - v.X > mx;
    // Directions 2 and 3 repeat the scheme with x and y exchanged. A parabola for which none of
    // the four opening tests holds answers false in all directions.
    case 2:
        if (IsUp())
            return IsOutside(p);
        if (IsDown())
            return IsInside(p);
        return (IsLeft() || IsRight()) && IsOutside(p) && p.Y - v.Y < -my;
    case 3:
        if (IsUp())
            return IsInside(p);
        if (IsDown())
            return IsOutside(p);
        return (IsLeft() || IsRight()) && IsOutside(p) && p.Y - v.Y > my;
    }
    return false;
}

// ------------------------------------------------------------------ the kinds' tables

namespace {

using TLine = TQVKXYGraphEditLine;
using TCircle = TQVKXYGraphEditCircle;
using TParabola = TQVKXYGraphEditParabola;

// The slope kinds of TQVKXYGraphEditObject::TestSlope over the path.
template <int Kind>
void SlopeOf(const TQVKPropCall &C)
{
    // As the rows below use it, Kind 0 asks for a zero slope, 1 for a positive, 2 for a negative
    // and 3 for an infinite one. Kind 4 takes the slope as a value, see HasSlope.
    C.Boolean(C.O.TestSlope(Kind));
}

void HasSlope(const TQVKPropCall &C)
{
    // Need comes before Arg in these handlers, so that a missing argument is reported before it is
    // read.
    C.Need(1);
    C.Boolean(C.O.TestSlope(4, C.Arg(0).ToReal()));
}

// A named object, or two points; any other count raises with 1.
void LineParallelTo(const TQVKPropCall &C)
{
    // The arrow's chain includes the line's table, so this also runs for arrows, which must
    // therefore convert to TLine.
    TLine &line = C.As<TLine>();
    if (C.Count() == 1)
        C.Boolean(line.IsParallelToObject(C.Arg(0)));
    else if (C.Count() == 2)
        C.Boolean(line.IsParallelToPoints(C.Arg(0), C.Arg(1)));
    else
        line.RaiseTooFewArguments(C.PropName, 1);
}

// The arrow's direction from its tail (point 0) to its head.
template <bool Vertical, bool Increasing>
void ArrowPoints(const TQVKPropCall &C)
{
    // A slanting arrow answers one vertical and one horizontal name: from (0, 0) to (2, 1) it is
    // both up and right. A level arrow is neither up nor down.
    const TKVGraphPt tail = Pt(C.O, 0), head = Pt(C.O, 1);
    const double from = Vertical ? tail.Y : tail.X, to = Vertical ? head.Y : head.X;
    C.Boolean(Increasing ? from < to : from > to);
}

// Point 0 at (x, y), each within the tolerance in scaled units.
void FirstPointAt(const TQVKPropCall &C)
{
    // Serves both the circle's centre and the parabola's vertex, since each kind keeps that as its
    // point 0.
    C.Need(2);
    const TKVGraphPt p = Pt(C.O, 0);
    C.Boolean(SameValue(C.O.ScaleX(p.X), C.O.ScaleX(C.Arg(0).ToReal()), PointTolerance)
              && SameValue(C.O.ScaleY(p.Y), C.O.ScaleY(C.Arg(1).ToReal()), PointTolerance));
}

template <bool Curve4, bool Cap>
void CurveShape(const TQVKPropCall &C)
{
    // Every inner point must lie strictly beyond both ends, which are not compared with each
    // other. (0, 0), (1, 2), (2, 1) is an inverted U, while a middle point whose height is between
    // those of the ends gives neither shape.
    const auto above = [](double A, double B) { return Cap ? A > B : A < B; };
    const TKVGraphPt p0 = Pt(C.O, 0), p1 = Pt(C.O, 1), p2 = Pt(C.O, 2);
    if (Curve4) {
        // Point 3 is read only in this branch, because the rows of the three-point curve use the
        // same template.
        const TKVGraphPt p3 = Pt(C.O, 3);
        C.Boolean(above(p1.Y, p0.Y) && above(p2.Y, p0.Y) && above(p1.Y, p3.Y) && above(p2.Y, p3.Y));
    } else
        C.Boolean(above(p1.Y, p0.Y) && above(p1.Y, p2.Y));
}

void CurveParallelTo(const TQVKPropCall &C)
{
    C.Need(1);
    C.Boolean(true);
}

void CurveLinear(const TQVKPropCall &C) { C.Boolean(C.O.IsLinear()); }

// Listed, answered by the base's unlisted rows.
constexpr TQVKPropInfo Concave{"IsConcave", 0};
constexpr TQVKPropInfo Convex{"IsConvex", 0};

// The number in a row is the least count of arguments accepted when a rule is read: IsParallelTo
// has 1 and also takes two points. The handlers check again for what they need when they are
// evaluated.
constexpr TQVKPropInfo LineRows[] = {
    {"HasYIntercept", 1,
     [](const TQVKPropCall &C) {
         // The line's height at x = 0 is compared in scaled units, so the tolerance does not
         // depend on the range of the y axis.
         C.Need(1);
         C.Boolean(SameValue(C.O.ScaleY(C.O.YOfX(0)), C.O.ScaleY(C.Arg(0).ToReal()), PointTolerance));
     }},
    {"Slope", 0, [](const TQVKPropCall &C) { C.Real(C.As<TLine>().Slope()); }},
    {"HasSlope", 1, HasSlope},
    {"IsHorizontal", 0, SlopeOf<0>},
    {"IsVertical", 0, SlopeOf<3>},
    {"HasNegativeSlope", 0, SlopeOf<2>},
    {"HasPositiveSlope", 0, SlopeOf<1>},
    {"HasZeroSlope", 0, SlopeOf<0>},
    {"HasInfSlope", 0, SlopeOf<3>},
    {"IsParallelTo", 1, LineParallelTo},
    {"IsLinear", 0, [](const TQVKPropCall &C) { C.Boolean(true); }},
    {"IsLine", 2,
     [](const TQVKPropCall &C) {
         C.Need(2);
         C.Boolean(C.As<TLine>().IsLine(C.Arg(0).ToReal(), C.Arg(1).ToReal()));
     }},
    Concave,
    Convex,
};

constexpr TQVKPropInfo Arrow1Rows[] = {
    {"IsUp", 0, ArrowPoints<true, true>},
    {"IsDown", 0, ArrowPoints<true, false>},
    {"IsLeft", 0, ArrowPoints<false, false>},
    {"IsRight", 0, ArrowPoints<false, true>},
};

// HasCenter and IsCircle let one argument through when a rule is read, but
// need two when evaluated.
constexpr TQVKPropInfo CircleRows[] = {
    {"HasCenter", 1, FirstPointAt},
    {"HasRadius", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         C.Boolean(C.As<TCircle>().HasRadius(C.Arg(0).ToReal()));
     }},
    {"CenterX", 0, [](const TQVKPropCall &C) { C.Real(Pt(C.O, 0).X); }},
    {"CenterY", 0, [](const TQVKPropCall &C) { C.Real(Pt(C.O, 0).Y); }},
    {"Radius", 0, [](const TQVKPropCall &C) { C.Real(C.As<TCircle>().Radius()); }},
    {"Contains", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         C.Boolean(C.As<TCircle>().Contains(C.Arg(0)));
     }},
    {"DoesNotContain", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         C.Boolean(C.As<TCircle>().DoesNotContain(C.Arg(0)));
     }},
    {"IsCircle", 1,
     [](const TQVKPropCall &C) {
         C.Need(2);
         C.Boolean(C.As<TCircle>().IsCircle(C.Arg(0), C.Arg(1).ToReal()));
     }},
};

// X and Y are answered by the base.
constexpr TQVKPropInfo Curve3Rows[] = {
    {"X", 1},
    {"Y", 1},
    {"HasNegativeSlope", 0, SlopeOf<2>},
    {"HasPositiveSlope", 0, SlopeOf<1>},
    {"HasZeroSlope", 0, SlopeOf<0>},
    {"HasInfSlope", 0, SlopeOf<3>},
    {"IsParallelTo", 1, CurveParallelTo},
    {"IsHorizontal", 0, SlopeOf<0>},
    {"IsVertical", 0, SlopeOf<3>},
    {"IsInvertedUShaped", 0, CurveShape<false, true>},
    {"IsUShaped", 0, CurveShape<false, false>},
    Concave,
    Convex,
    {"IsLinear", 0, CurveLinear},
};

// Kept out of Curve3Rows so that it goes into the unlisted half of the chain built in
// TQVKXYGraphEditCurve3::PropertyChain. The four-point curve lists the same name in its ordinary
// rows.
constexpr TQVKPropInfo Curve3UnlistedRows[] = {{"HasSlope", 1, HasSlope}};

constexpr TQVKPropInfo Curve4Rows[] = {
    {"HasNegativeSlope", 0, SlopeOf<2>},
    {"HasPositiveSlope", 0, SlopeOf<1>},
    {"HasZeroSlope", 0, SlopeOf<0>},
    {"HasInfSlope", 0, SlopeOf<3>},
    {"IsParallelTo", 1, CurveParallelTo},
    {"HasSlope", 1, HasSlope},
    {"IsHorizontal", 0, SlopeOf<0>},
    {"IsVertical", 0, SlopeOf<3>},
    {"IsLinear", 0, CurveLinear},
    Concave,
    Convex,
    {"IsInvertedUShaped", 0, CurveShape<true, true>},
    {"IsUShaped", 0, CurveShape<true, false>},
};

// Searched before the base: X and Y are the point's own, without an
// argument, and Intersects its own test.
constexpr TQVKPropInfo PointRows[] = {
    {"X", 0, [](const TQVKPropCall &C) { C.Real(Pt(C.O, 0).X); }},
    {"Y", 0, [](const TQVKPropCall &C) { C.Real(Pt(C.O, 0).Y); }},
    {"HasX", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         C.Boolean(C.O.XEquals(C.Arg(0), TQVKValue::FromReal(Pt(C.O, 0).X)));
     }},
    {"HasY", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         C.Boolean(C.O.YEquals(C.Arg(0), TQVKValue::FromReal(Pt(C.O, 0).Y)));
     }},
    {"Intersects", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         TQVKXYGraphEditObject &o = C.O;
         const TKVGraphPt p = Pt(o, 0);
         const TQVKValue &a = C.Arg(0);
         // The case of two pairs must come first, since a leading pair also satisfies the next
         // branch. It asks whether this point lies on the endless line through both pairs, not
         // just between them. A single pair is compared as a point, a named object is asked
         // whether it passes through here, and anything else is false.
         if (C.Count() == 2 && a.IsOrderedPair() && C.Arg(1).IsOrderedPair()) {
             const TKVGraphPt s = o.Scaled(p);
             C.Boolean(DistanceToSegment(o.Scaled(PointOf(a)), o.Scaled(PointOf(C.Arg(1))), true, s.X, s.Y)
                       <= PointTolerance);
         } else if (a.IsOrderedPair())
             C.Boolean(o.HasPoint(PairX(a).ToReal(), PairY(a).ToReal()));
         else if (TQVKXYGraphEditObject *other = o.IsObjectReference(a) ? o.FindObject(a.ToText()) : nullptr)
             C.Boolean(other->PassesThrough(p.X, p.Y));
         else
             C.Boolean(false);
     }},
};

void ParabolaVertical(const TQVKPropCall &C)
{
    // For a true parabola "vertical" means that it opens up or down; only when it is degenerate
    // does the word describe the drawn line.
    TParabola &p = C.As<TParabola>();
    C.Boolean(p.IsDegenerate() ? p.IsVerticalLine() : p.IsUp() || p.IsDown());
}

void ParabolaHorizontal(const TQVKPropCall &C)
{
    TParabola &p = C.As<TParabola>();
    C.Boolean(p.IsDegenerate() ? p.IsHorizontalLine() : p.IsLeft() || p.IsRight());
}

// Drawn left-right, the line is a ray from the vertex through the second
// point: it meets the y axis only when it runs towards it.
void ParabolaHasYIntercept(const TQVKPropCall &C)
{
    C.Need(1);
    TParabola &p = C.As<TParabola>();
    const TKVGraphPt v = Pt(p, 0), q = Pt(p, 1);
    // The height is compared with the single-precision tolerance and not with the drawing
    // tolerance that the line's own HasYIntercept uses.
    bool has = p.IsHorizontalLine() && SameSingle(C.Arg(0).ToReal(), v.Y);
    // A vertex at x = 3 with the second point at x = 1 runs towards the y axis and meets it; with
    // the second point at x = 5 it runs away. A vertex on the axis meets it in either direction.
    // The other type gets no such test, so its line counts as reaching the axis.
    if (has && p.ParabolaType == 1)
        has = (v.X > 0 && v.X > q.X) || (v.X <= 0 && v.X < q.X) || (v.X == 0 && q.X < 0);
    C.Boolean(has);
}

// Only a parabola drawn as a line is parallel to anything.
void ParabolaParallelTo(const TQVKPropCall &C)
{
    // The count is checked before the shape, so a wrong number of arguments raises even for a true
    // parabola, which would otherwise answer false.
    TParabola &p = C.As<TParabola>();
    if (C.Count() != 1 && C.Count() != 2)
        p.RaiseTooFewArguments(C.PropName, 1);
    if (!p.IsDegenerate())
        C.Boolean(false);
    else if (C.Count() == 1)
        C.Boolean(ParallelToObject(p, Pt(p, 0), Pt(p, 1), C.Arg(0)));
    else
        C.Boolean(ParallelToPoints(p, Pt(p, 0), Pt(p, 1), C.Arg(0), C.Arg(1)));
}

// IsHorizontal and IsVertical come twice (the first row decides), and
// HasNegativeSlope is accepted when a rule is read though the parabola does
// not answer it.
constexpr TQVKPropInfo ParabolaRows[] = {
    {"IsUp", 0, [](const TQVKPropCall &C) { C.Boolean(C.As<TParabola>().IsUp()); }},
    {"IsDown", 0, [](const TQVKPropCall &C) { C.Boolean(C.As<TParabola>().IsDown()); }},
    {"IsLeft", 0, [](const TQVKPropCall &C) { C.Boolean(C.As<TParabola>().IsLeft()); }},
    {"IsRight", 0, [](const TQVKPropCall &C) { C.Boolean(C.As<TParabola>().IsRight()); }},
    {"HasVertex", 2, FirstPointAt},
    {"VertexX", 0, [](const TQVKPropCall &C) { C.Real(Pt(C.O, 0).X); }},
    {"VertexY", 0, [](const TQVKPropCall &C) { C.Real(Pt(C.O, 0).Y); }},
    {"IsParabola", 3, [](const TQVKPropCall &C) { C.Boolean(C.As<TParabola>().IsParabola(C.Args)); }},
    {"IsVertical", 0, ParabolaVertical},
    {"IsHorizontal", 0, ParabolaHorizontal},
    {"HasYIntercept", 1, ParabolaHasYIntercept},
    {"Slope", 0,
     [](const TQVKPropCall &C) {
         // The result is set only for a horizontal line; in the other cases the handler leaves
         // C.Result as it was.
         if (C.As<TParabola>().IsHorizontalLine())
             C.Result = TQVKValue::FromInteger(0);
     }},
    {"HasSlope", 1,
     [](const TQVKPropCall &C) {
         C.Need(1);
         // Only a slope within 1e-4 of zero can match, and only when the parabola is drawn as a
         // horizontal line.
         C.Boolean(std::fabs(float(C.Arg(0).ToReal())) <= 1e-4f && C.As<TParabola>().IsHorizontalLine());
     }},
    {"IsHorizontal", 0, ParabolaHorizontal},
    {"IsVertical", 0, ParabolaVertical},
    {"HasNegativeSlope", 0},
    {"HasPositiveSlope", 0, [](const TQVKPropCall &C) { C.Boolean(false); }},
    {"HasZeroSlope", 0, [](const TQVKPropCall &C) { C.Boolean(C.As<TParabola>().IsHorizontalLine()); }},
    {"HasInfSlope", 0, [](const TQVKPropCall &C) { C.Boolean(C.As<TParabola>().IsVerticalLine()); }},
    {"IsParallelTo", 1, ParabolaParallelTo},
    {"IsLinear", 0, [](const TQVKPropCall &C) { C.Boolean(C.As<TParabola>().IsDegenerate()); }},
    {"IsLine", 2,
     [](const TQVKPropCall &C) {
         C.Need(2);
         // The horizontal test comes first, so a degenerate parabola drawn as a vertical line
         // never gets as far as OnLine.
         TParabola &p = C.As<TParabola>();
         C.Boolean(p.IsHorizontalLine() && OnLine(p, Pt(p, 0), Pt(p, 1), C.Arg(0).ToReal(), C.Arg(1).ToReal()));
     }},
    Concave,
    Convex,
};

// The chain of a kind whose own table comes first (none: the base alone);
// every such kind refuses a name it does not know.
template <const TQVKPropTable *...Own>
const TQVKPropChain &RefusingChain()
{
    // The kind's own tables stand before the base's, so a row there wins over a base row of the
    // same name, as the point's X and Y need. The statics are made once for each list of tables
    // and live on, which keeps the returned reference valid.
    static const TQVKPropTable listed[] = {*Own..., BasePropTable};
    static const TQVKPropTable unlisted[] = {BaseUnlistedPropTable};
    static const TQVKPropChain chain{listed, unlisted, true};
    return chain;
}

} // namespace

const TQVKPropTable LinePropTable{LineRows};
const TQVKPropTable Arrow1PropTable{Arrow1Rows};
const TQVKPropTable CirclePropTable{CircleRows};
const TQVKPropTable Curve3PropTable{Curve3Rows};
const TQVKPropTable Curve3UnlistedPropTable{Curve3UnlistedRows};
const TQVKPropTable Curve4PropTable{Curve4Rows};
const TQVKPropTable PointPropTable{PointRows};
const TQVKPropTable ParabolaPropTable{ParabolaRows};

const TQVKPropChain &TQVKXYGraphEditLine::PropertyChain() const { return RefusingChain<&LinePropTable>(); }
const TQVKPropChain &TQVKXYGraphEditArrow1::PropertyChain() const
{
    // The order matters: the arrow's own direction names first, then all that a line answers, then
    // the base.
    return RefusingChain<&Arrow1PropTable, &LinePropTable>();
}
const TQVKPropChain &TQVKXYGraphEditCircle::PropertyChain() const { return RefusingChain<&CirclePropTable>(); }
const TQVKPropChain &TQVKXYGraphEditCurve4::PropertyChain() const { return RefusingChain<&Curve4PropTable>(); }
const TQVKPropChain &TQVKXYGraphEditPoint::PropertyChain() const { return RefusingChain<&PointPropTable>(); }
const TQVKPropChain &TQVKXYGraphEditParabola::PropertyChain() const { return RefusingChain<&ParabolaPropTable>(); }
const TQVKPropChain &TQVKXYGraphEditText::PropertyChain() const { return RefusingChain<>(); }
const TQVKPropChain &TQVKXYGraphEditTriangle::PropertyChain() const { return RefusingChain<>(); }
const TQVKPropChain &TQVKXYGraphEditRectangle::PropertyChain() const { return RefusingChain<>(); }

const TQVKPropChain &TQVKXYGraphEditCurve3::PropertyChain() const
{
    // Built by hand because RefusingChain has no place for a kind's own unlisted table. Here that
    // table is searched before the base's unlisted one, and unknown names are refused just the
    // same.
    static const TQVKPropTable listed[] = {Curve3PropTable, BasePropTable};
    static const TQVKPropTable unlisted[] = {Curve3UnlistedPropTable, BaseUnlistedPropTable};
    static const TQVKPropChain chain{listed, unlisted, true};
    return chain;
}
