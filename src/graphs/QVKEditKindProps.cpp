// The properties some kinds answer besides the base ones, and the kinds' own
// versions of the side, passes-through and tangency tests. Each kind runs
// the base evaluation first and looks at its own names only when the base
// gave nothing; a name that neither knows is refused, but for the polygon
// and the polyline, which leave it to the caller.

#include "graphs/QVKEditPropHelpers.h"
#include "graphs/QVKEditPropTables.h"
#include "graphs/QVKXYGraphEditKinds.h"

#include "graphkit/GraphPlotRoutines.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace EditProps;

namespace {

bool SameValue(double A, double B, double Epsilon) { return std::fabs(A - B) <= Epsilon; }

// Equal as single-precision values are: within 1e-4, relative for large
// values.
bool SameSingle(double A, double B)
{
    const float a = float(A), b = float(B);
    const float e = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-4f, 1e-4f);
    return std::fabs(a - b) <= e;
}

TKVGraphPt Pt(const TQVKXYGraphEditObject &O, int Index) { return O.GetPoint(Index)->GetPoint(); }

// Found in the table: the count is checked and true returned.
bool CheckIn(const TQVKXYGraphEditObject &O, TQVKPropTable Table, const QString &PropName, int ArgCount)
{
    const TQVKPropInfo *row = FindPropInfo(Table, PropName);
    if (!row)
        return false;
    if (ArgCount < row->MinArgs)
        O.RaiseTooFewArguments(PropName, row->MinArgs);
    return true;
}

// A kind's own names first, then the ones every object answers.
void CheckKindProperty(TQVKXYGraphEditObject &O, TQVKPropTable Table, const QString &PropName, int ArgCount)
{
    if (!CheckIn(O, Table, PropName, ArgCount))
        O.TQVKXYGraphEditObject::CheckProperty(PropName, ArgCount);
}

// After the kind's own names: refuse a name the base does not know either.
void RefuseUnknown(const TQVKXYGraphEditObject &O, const QString &PropName)
{
    if (!IsBaseProperty(PropertyPart(PropName)))
        O.RaiseInvalidProperty(PropName);
}

// The evaluation context of one kind property.
struct TCall
{
    const TQVKXYGraphEditObject &O;
    const QString &PropName;
    const TQVKValue &Args;
    TQVKValue &Result;
    int Count() const { return ArgCount(Args); }
    const TQVKValue &Arg(int I) const { return Args.Item(I); }
    void Need(int Least) const
    {
        if (Count() < Least)
            O.RaiseTooFewArguments(PropName, Least);
    }
    void Boolean(bool B) const { Result = TQVKValue::FromBoolean(B); }
    void Real(double V) const { Result = TQVKValue::FromReal(V); }
};

// Line-like geometry on two points A, B, shared by the line and the
// parabola drawn as a line.
bool ParallelToObject(TQVKXYGraphEditObject &Self, const TKVGraphPt &A, const TKVGraphPt &B, const TQVKValue &Ref)
{
    TQVKXYGraphEditObject *other = Self.FindObject(Ref.ToText());
    if (!other)
        return false;
    const TKVGraphPtArray pts = other->GetNumericPoints();
    if (pts.size() < 2)
        return false;
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (!(LineAngle(Self.Scaled(A), Self.Scaled(B), Self.Scaled(pts[i - 1]), Self.Scaled(pts[i])) <=
              AngleTolerance))
            return false;
    return true;
}

bool ParallelToPoints(TQVKXYGraphEditObject &Self, const TKVGraphPt &A, const TKVGraphPt &B, const TQVKValue &PA,
                      const TQVKValue &PB)
{
    if (!PA.IsOrderedPair() || !PB.IsOrderedPair())
        return false;
    return LineAngle(Self.Scaled(A), Self.Scaled(B), Self.Scaled(PointOf(PA)), Self.Scaled(PointOf(PB))) <=
           AngleTolerance;
}

bool OnLine(TQVKXYGraphEditObject &Self, const TKVGraphPt &A, const TKVGraphPt &B, double M, double Bias)
{
    const double ty = PointTolerance / Self.ScaleDY(1), tx = PointTolerance / Self.ScaleDX(1) / 10;
    if (!SameValue(A.Y, M * A.X + Bias, ty) || !SameValue(B.Y, M * B.X + Bias, ty))
        return false;
    if (std::fabs(M) > 1e-12)
        return SameValue(A.X, (A.Y - Bias) / M, tx) && SameValue(B.X, (B.Y - Bias) / M, tx);
    return true;
}

} // namespace

// ------------------------------------------------------------------ line

void TQVKXYGraphEditLine::CheckProperty(const QString &PropName, int ArgCount)
{
    CheckKindProperty(*this, LinePropTable, PropName, ArgCount);
}

void TQVKXYGraphEditLine::GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result)
{
    TQVKXYGraphEditObject::GetProperty(PropName, Args, Result);
    if (!Result.IsEmpty())
        return;
    const QString name = PropertyPart(PropName);
    const TCall c{*this, PropName, Args, Result};
    if (Is(name, "HasSlope")) {
        c.Need(1);
        c.Boolean(TestSlope(4, c.Arg(0).ToReal()));
    } else if (Is(name, "HasYIntercept")) {
        c.Need(1);
        c.Boolean(SameValue(ScaleY(YOfX(0)), ScaleY(c.Arg(0).ToReal()), PointTolerance));
    } else if (Is(name, "Slope"))
        c.Real(Slope());
    else if (Is(name, "IsHorizontal") || Is(name, "HasZeroSlope"))
        c.Boolean(TestSlope(0));
    else if (Is(name, "IsVertical") || Is(name, "HasInfSlope"))
        c.Boolean(TestSlope(3));
    else if (Is(name, "HasPositiveSlope"))
        c.Boolean(TestSlope(1));
    else if (Is(name, "HasNegativeSlope"))
        c.Boolean(TestSlope(2));
    else if (Is(name, "IsParallelTo")) {
        if (c.Count() == 1)
            c.Boolean(IsParallelToObject(c.Arg(0)));
        else if (c.Count() == 2)
            c.Boolean(IsParallelToPoints(c.Arg(0), c.Arg(1)));
        else
            RaiseTooFewArguments(PropName, 1);
    } else if (Is(name, "IsLinear"))
        c.Boolean(true);
    else if (Is(name, "IsLine")) {
        c.Need(2);
        c.Boolean(IsLine(c.Arg(0).ToReal(), c.Arg(1).ToReal()));
    } else
        RefuseUnknown(*this, PropName);
}

double TQVKXYGraphEditLine::Slope()
{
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

bool TQVKXYGraphEditLine::IsLine(double M, double B) { return OnLine(*this, Pt(*this, 0), Pt(*this, 1), M, B); }

bool TQVKXYGraphEditLine::TestSide(int Direction, const TQVKValue &Arg)
{
    TQVKXYGraphEditObject *other = IsInfinite && IsObjectReference(Arg) ? FindObject(Arg.ToText()) : nullptr;
    if (!dynamic_cast<TQVKXYGraphEditPoint *>(other) || other->GetPointCount() < 1)
        return TQVKXYGraphEditObject::TestSide(Direction, Arg);
    const TKVGraphPt p = Pt(*other, 0);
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
    if (PlotSameValue(a.X, b.X) && PlotSameValue(a.Y, b.Y)) {
        double x0, x1, y0, y1;
        GetAxisRanges(x0, x1, y0, y1);
        a.Y = ScaleY(y0);
        b.Y = ScaleY(y1);
    }
    return DistanceToSegment(a, b, IsInfinite, ScaleX(X), ScaleY(Y)) <= PointTolerance;
}

// ------------------------------------------------------------------ arrow1

void TQVKXYGraphEditArrow1::CheckProperty(const QString &PropName, int ArgCount)
{
    if (!CheckIn(*this, Arrow1PropTable, PropName, ArgCount))
        TQVKXYGraphEditLine::CheckProperty(PropName, ArgCount);
}

void TQVKXYGraphEditArrow1::GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result)
{
    const QString name = PropertyPart(PropName);
    const bool up = Is(name, "IsUp"), down = Is(name, "IsDown"), left = Is(name, "IsLeft"), right = Is(name, "IsRight");
    if (!(up || down || left || right)) {
        TQVKXYGraphEditLine::GetProperty(PropName, Args, Result);
        return;
    }
    const TKVGraphPt tail = Pt(*this, 0), head = Pt(*this, 1);
    Result = TQVKValue::FromBoolean(up ? tail.Y < head.Y : down ? tail.Y > head.Y : left ? tail.X > head.X : tail.X < head.X);
}

// ------------------------------------------------------------------ circle

void TQVKXYGraphEditCircle::CheckProperty(const QString &PropName, int ArgCount)
{
    CheckKindProperty(*this, CirclePropTable, PropName, ArgCount);
}

void TQVKXYGraphEditCircle::GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result)
{
    TQVKXYGraphEditObject::GetProperty(PropName, Args, Result);
    if (!Result.IsEmpty())
        return;
    const QString name = PropertyPart(PropName);
    const TCall c{*this, PropName, Args, Result};
    if (Is(name, "HasCenter")) {
        // The table lets one argument through; a centre needs two.
        c.Need(2);
        const TKVGraphPt o = Pt(*this, 0);
        c.Boolean(SameValue(ScaleX(o.X), ScaleX(c.Arg(0).ToReal()), PointTolerance) &&
                  SameValue(ScaleY(o.Y), ScaleY(c.Arg(1).ToReal()), PointTolerance));
    } else if (Is(name, "HasRadius")) {
        c.Need(1);
        c.Boolean(HasRadius(c.Arg(0).ToReal()));
    } else if (Is(name, "CenterX"))
        c.Real(Pt(*this, 0).X);
    else if (Is(name, "CenterY"))
        c.Real(Pt(*this, 0).Y);
    else if (Is(name, "Radius"))
        c.Real(Radius());
    else if (Is(name, "Contains")) {
        c.Need(1);
        c.Boolean(Contains(c.Arg(0)));
    } else if (Is(name, "DoesNotContain")) {
        c.Need(1);
        c.Boolean(DoesNotContain(c.Arg(0)));
    } else if (Is(name, "IsCircle")) {
        c.Need(2);
        c.Boolean(IsCircle(c.Arg(0), c.Arg(1).ToReal()));
    } else
        RefuseUnknown(*this, PropName);
}

bool TQVKXYGraphEditCircle::HasRadius(double R) { return SameValue(ScaleX(Radius()), ScaleX(R), PointTolerance); }

namespace {

// Every point of the named object (or the pair) on the asked side of the
// distance Limit from Centre.
bool AllWithin(TQVKXYGraphEditObject &Self, const TKVGraphPt &Centre, const TQVKValue &Arg, double Limit, bool Inside)
{
    const auto ok = [&](const TKVGraphPt &P) {
        const double d = std::hypot(P.X - Centre.X, P.Y - Centre.Y);
        return Inside ? d <= Limit : d >= Limit;
    };
    if (TQVKXYGraphEditObject::IsObjectReference(Arg)) {
        TQVKXYGraphEditObject *other = Self.FindObject(Arg.ToText());
        if (!other)
            return false;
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

bool TQVKXYGraphEditCircle::Contains(const TQVKValue &Arg)
{
    return AllWithin(*this, Pt(*this, 0), Arg, Radius() - ScaleDX(0.005), true);
}

bool TQVKXYGraphEditCircle::DoesNotContain(const TQVKValue &Arg)
{
    return AllWithin(*this, Pt(*this, 0), Arg, Radius() + ScaleDX(0.005), false);
}

bool TQVKXYGraphEditCircle::IsCircle(const TQVKValue &Centre, double R)
{
    if (!Centre.IsOrderedPair())
        return false;
    const TKVGraphPt h = PointOf(Centre), o = Pt(*this, 0), p = Pt(*this, 1);
    const double tx = PointTolerance / ScaleDX(1), ty = PointTolerance / ScaleDY(1);
    if (!SameValue(o.X, h.X, tx) || !SameValue(o.Y, h.Y, ty))
        return false;
    return BoxMeetsCurve(p, tx, ty, [&](double X, double Y) { return std::hypot(X - h.X, Y - h.Y) - R; });
}

bool TQVKXYGraphEditCircle::TestSide(int Direction, const TQVKValue &Arg)
{
    TQVKXYGraphEditObject *other = IsObjectReference(Arg) ? FindObject(Arg.ToText()) : nullptr;
    if (!other || other->GetPointCount() != 1)
        return TQVKXYGraphEditObject::TestSide(Direction, Arg);
    const TKVGraphPt p = Pt(*other, 0), o = Pt(*this, 0);
    const double r = Radius(), m = ScaleDX(0.0001), my = ScaleDY(0.0001);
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
    return HasRadius(std::hypot(X - o.X, Y - o.Y));
}

bool TQVKXYGraphEditCircle::IsTangentTo(const TQVKValue &Args)
{
    if (ArgCount(Args) != 1 || !IsObjectReference(Args.Item(0)))
        return false;
    TQVKXYGraphEditObject *other = FindObject(Args.Item(0).ToText());
    if (!other)
        return false;
    const TKVGraphPt c = Scaled(Pt(*this, 0)), q = Scaled(Pt(*this, 1));
    const double r = std::hypot(q.X - c.X, q.Y - c.Y);
    const TKVGraphPtArray path = other->GetPathPoints();
    for (std::size_t j = 1; j < path.size(); ++j) {
        const TKVGraphPt a = Scaled(path[j - 1]), b = Scaled(path[j]);
        const double dx = b.X - a.X;
        bool tangent;
        if (std::fabs(dx) > 1e-12) {
            const double s = (b.Y - a.Y) / dx, icpt = a.Y - s * a.X;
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

// The names curve3 and curve4 share; HasSlope answers on both.
bool CurveProperty(TQVKXYGraphEditObject &O, const QString &Name, const TCall &C, bool Curve4)
{
    if (Is(Name, "HasNegativeSlope"))
        C.Boolean(O.TestSlope(2));
    else if (Is(Name, "HasPositiveSlope"))
        C.Boolean(O.TestSlope(1));
    else if (Is(Name, "HasZeroSlope") || Is(Name, "IsHorizontal"))
        C.Boolean(O.TestSlope(0));
    else if (Is(Name, "HasInfSlope") || Is(Name, "IsVertical"))
        C.Boolean(O.TestSlope(3));
    else if (Is(Name, "HasSlope")) {
        C.Need(1);
        C.Boolean(O.TestSlope(4, C.Arg(0).ToReal()));
    } else if (Is(Name, "IsParallelTo")) {
        C.Need(1);
        C.Boolean(true);
    } else if (Is(Name, "IsLinear"))
        C.Boolean(O.IsLinear());
    else if (Is(Name, "IsInvertedUShaped") || Is(Name, "IsUShaped")) {
        const bool cap = Is(Name, "IsInvertedUShaped");
        const auto above = [cap](double A, double B) { return cap ? A > B : A < B; };
        const TKVGraphPt p0 = Pt(O, 0), p1 = Pt(O, 1), p2 = Pt(O, 2);
        if (Curve4) {
            const TKVGraphPt p3 = Pt(O, 3);
            C.Boolean(above(p1.Y, p0.Y) && above(p2.Y, p0.Y) && above(p1.Y, p3.Y) && above(p2.Y, p3.Y));
        } else
            C.Boolean(above(p1.Y, p0.Y) && above(p1.Y, p2.Y));
    } else
        return false;
    return true;
}

void GetCurveProperty(TQVKXYGraphEditObject &O, const QString &PropName, const TQVKValue &Args, TQVKValue &Result,
                      bool Curve4)
{
    O.TQVKXYGraphEditObject::GetProperty(PropName, Args, Result);
    if (Result.IsEmpty() && !CurveProperty(O, PropertyPart(PropName), TCall{O, PropName, Args, Result}, Curve4))
        RefuseUnknown(O, PropName);
}

// The middle point's height below the chord of the ends (curve3), or the
// two inner points' (curve4); Sign -1 asks concave, 1 convex. Too few
// points or a vertical chord: false.
bool ChordTest(const TQVKXYGraphEditObject &O, bool Curve4, int Sign)
{
    try {
        const TKVGraphPtArray p = O.GetNumericPoints();
        const auto sided = [Sign](double V) { return Sign < 0 ? V < 0 : V > 0; };
        if (!Curve4) {
            if (p.size() < 3)
                return false;
            const double v = Divide((p[1].X - p[0].X) * (p[2].Y - p[0].Y), p[2].X - p[0].X) - (p[1].Y - p[0].Y);
            return sided(v);
        }
        if (p.size() < 4)
            return false;
        const double a = Divide(p[3].Y - p[0].Y, p[3].X - p[0].X);
        return sided(a * (p[1].X - p[0].X) - (p[1].Y - p[0].Y)) && sided(a * (p[2].X - p[0].X) - (p[2].Y - p[0].Y));
    } catch (const EMathError &) {
        return false;
    }
}

} // namespace

// curve3 and curve4 differ only in their table and their fourth point.
#define CURVE_KIND(Kind, Table, Curve4)                                                                        \
    void Kind::CheckProperty(const QString &PropName, int ArgCount)                                            \
    {                                                                                                          \
        CheckKindProperty(*this, Table, PropName, ArgCount);                                                   \
    }                                                                                                          \
    void Kind::GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result)                 \
    {                                                                                                          \
        GetCurveProperty(*this, PropName, Args, Result, Curve4);                                               \
    }                                                                                                          \
    bool Kind::IsConcave() { return ChordTest(*this, Curve4, -1); }                                            \
    bool Kind::IsConvex() { return ChordTest(*this, Curve4, 1); }
CURVE_KIND(TQVKXYGraphEditCurve3, Curve3PropTable, false)
CURVE_KIND(TQVKXYGraphEditCurve4, Curve4PropTable, true)
#undef CURVE_KIND

// ------------------------------------------------------------------ point

void TQVKXYGraphEditPoint::CheckProperty(const QString &PropName, int ArgCount)
{
    CheckKindProperty(*this, PointPropTable, PropName, ArgCount);
}

void TQVKXYGraphEditPoint::GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result)
{
    const QString name = PropertyPart(PropName);
    const TCall c{*this, PropName, Args, Result};
    // These three before the base: X and Y are the point's own, without an
    // argument.
    if (Is(name, "Intersects")) {
        c.Need(1);
        const TKVGraphPt p = Pt(*this, 0);
        const TQVKValue &a = c.Arg(0);
        if (c.Count() == 2 && a.IsOrderedPair() && c.Arg(1).IsOrderedPair()) {
            const TKVGraphPt s = Scaled(p);
            c.Boolean(DistanceToSegment(Scaled(PointOf(a)), Scaled(PointOf(c.Arg(1))), true, s.X, s.Y) <=
                      PointTolerance);
        } else if (a.IsOrderedPair())
            c.Boolean(HasPoint(PairX(a).ToReal(), PairY(a).ToReal()));
        else if (TQVKXYGraphEditObject *other = IsObjectReference(a) ? FindObject(a.ToText()) : nullptr)
            c.Boolean(other->PassesThrough(p.X, p.Y));
        else
            c.Boolean(false);
        return;
    }
    if (Is(name, "X") || Is(name, "Y")) {
        const TKVGraphPt p = Pt(*this, 0);
        c.Real(Is(name, "X") ? p.X : p.Y);
        return;
    }
    TQVKXYGraphEditObject::GetProperty(PropName, Args, Result);
    if (!Result.IsEmpty())
        return;
    if (Is(name, "HasX")) {
        c.Need(1);
        c.Boolean(XEquals(c.Arg(0), TQVKValue::FromReal(Pt(*this, 0).X)));
    } else if (Is(name, "HasY")) {
        c.Need(1);
        c.Boolean(YEquals(c.Arg(0), TQVKValue::FromReal(Pt(*this, 0).Y)));
    } else
        RefuseUnknown(*this, PropName);
}

bool TQVKXYGraphEditPoint::TestSide(int Direction, const TQVKValue &Arg)
{
    TQVKXYGraphEditObject *other = IsObjectReference(Arg) ? FindObject(Arg.ToText()) : nullptr;
    auto *line = dynamic_cast<TQVKXYGraphEditLine *>(other);
    if ((line && line->IsInfinite) || dynamic_cast<TQVKXYGraphEditParabola *>(other) ||
        dynamic_cast<TQVKXYGraphEditCircle *>(other))
        return other->TestSide(Direction ^ 1, TQVKValue::FromString(QLatin1Char('@') + Name));
    return TQVKXYGraphEditObject::TestSide(Direction, Arg);
}

// ------------------------------------------------------------------ parabola

void TQVKXYGraphEditParabola::CheckProperty(const QString &PropName, int ArgCount)
{
    CheckKindProperty(*this, ParabolaPropTable, PropName, ArgCount);
}

bool TQVKXYGraphEditParabola::IsHorizontalLine()
{
    const TKVGraphPt v = Pt(*this, 0), p = Pt(*this, 1);
    return p.X != v.X && SameValue(p.Y, v.Y, PointTolerance / ScaleDY(1));
}

bool TQVKXYGraphEditParabola::IsVerticalLine()
{
    const TKVGraphPt v = Pt(*this, 0), p = Pt(*this, 1);
    return SameValue(p.X, v.X, PointTolerance / ScaleDX(1)) && p.Y != v.Y;
}

bool TQVKXYGraphEditParabola::IsUp() { return ParabolaType == 0 && Pt(*this, 0).Y < Pt(*this, 1).Y; }
bool TQVKXYGraphEditParabola::IsDown() { return ParabolaType == 0 && Pt(*this, 0).Y > Pt(*this, 1).Y; }
bool TQVKXYGraphEditParabola::IsLeft() { return ParabolaType == 1 && Pt(*this, 0).X > Pt(*this, 1).X; }
bool TQVKXYGraphEditParabola::IsRight() { return ParabolaType == 1 && Pt(*this, 0).X < Pt(*this, 1).X; }

void TQVKXYGraphEditParabola::GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result)
{
    TQVKXYGraphEditObject::GetProperty(PropName, Args, Result);
    if (!Result.IsEmpty())
        return;
    const QString name = PropertyPart(PropName);
    const TCall c{*this, PropName, Args, Result};
    if (Is(name, "IsUp"))
        c.Boolean(IsUp());
    else if (Is(name, "IsDown"))
        c.Boolean(IsDown());
    else if (Is(name, "IsLeft"))
        c.Boolean(IsLeft());
    else if (Is(name, "IsRight"))
        c.Boolean(IsRight());
    else if (Is(name, "IsVertical"))
        c.Boolean(IsDegenerate() ? IsVerticalLine() : IsUp() || IsDown());
    else if (Is(name, "IsHorizontal"))
        c.Boolean(IsDegenerate() ? IsHorizontalLine() : IsLeft() || IsRight());
    else if (Is(name, "HasVertex")) {
        c.Need(2);
        const TKVGraphPt v = Pt(*this, 0);
        c.Boolean(SameValue(ScaleX(v.X), ScaleX(c.Arg(0).ToReal()), PointTolerance) &&
                  SameValue(ScaleY(v.Y), ScaleY(c.Arg(1).ToReal()), PointTolerance));
    } else if (Is(name, "VertexX"))
        c.Real(Pt(*this, 0).X);
    else if (Is(name, "VertexY"))
        c.Real(Pt(*this, 0).Y);
    else if (Is(name, "IsParabola"))
        c.Boolean(IsParabola(Args));
    else if (Is(name, "HasSlope")) {
        c.Need(1);
        c.Boolean(std::fabs(float(c.Arg(0).ToReal())) <= 1e-4f && IsHorizontalLine());
    } else if (Is(name, "HasYIntercept")) {
        c.Need(1);
        const TKVGraphPt v = Pt(*this, 0), p = Pt(*this, 1);
        bool has = IsHorizontalLine() && SameSingle(c.Arg(0).ToReal(), v.Y);
        // Drawn left-right, the line is a ray from the vertex through the
        // second point: it meets the y axis only when it runs towards it.
        if (has && ParabolaType == 1)
            has = (v.X > 0 && v.X > p.X) || (v.X <= 0 && v.X < p.X) || (v.X == 0 && p.X < 0);
        c.Boolean(has);
    } else if (Is(name, "Slope")) {
        if (IsHorizontalLine())
            Result = TQVKValue::FromInteger(0);
    } else if (Is(name, "HasPositiveSlope"))
        c.Boolean(false);
    else if (Is(name, "HasZeroSlope"))
        c.Boolean(IsHorizontalLine());
    else if (Is(name, "HasInfSlope"))
        c.Boolean(IsVerticalLine());
    else if (Is(name, "IsParallelTo")) {
        if (c.Count() != 1 && c.Count() != 2)
            RaiseTooFewArguments(PropName, 1);
        if (!IsDegenerate())
            c.Boolean(false);
        else if (c.Count() == 1)
            c.Boolean(ParallelToObject(*this, Pt(*this, 0), Pt(*this, 1), c.Arg(0)));
        else
            c.Boolean(ParallelToPoints(*this, Pt(*this, 0), Pt(*this, 1), c.Arg(0), c.Arg(1)));
    } else if (Is(name, "IsLinear"))
        c.Boolean(IsDegenerate());
    else if (Is(name, "IsLine")) {
        c.Need(2);
        c.Boolean(IsHorizontalLine() && OnLine(*this, Pt(*this, 0), Pt(*this, 1), c.Arg(0).ToReal(), c.Arg(1).ToReal()));
    } else
        // HasNegativeSlope too: a rule may name it, but it has no answer.
        RefuseUnknown(*this, PropName);
}

bool TQVKXYGraphEditParabola::IsParabola(const TQVKValue &Args)
{
    if (ArgCount(Args) < 3)
        return false;
    const QString axis = Args.Item(0).ToText();
    const bool vertical = axis.compare(QLatin1String("V"), Qt::CaseInsensitive) == 0;
    if (!vertical && axis.compare(QLatin1String("H"), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("IsParabola test needs \"H\" or \"V\" as first argument"));
    if (ParabolaType != (vertical ? 0 : 1) || !Args.Item(1).IsOrderedPair())
        return false;
    const TKVGraphPt hk = PointOf(Args.Item(1)), v = Pt(*this, 0), p = Pt(*this, 1);
    const double a = Args.Item(2).ToReal();
    const double tx = PointTolerance / ScaleDX(1), ty = PointTolerance / ScaleDY(1);
    if (!SameValue(v.X, hk.X, tx) || !SameValue(v.Y, hk.Y, ty))
        return false;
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
    const double vAlong = lr ? v.X : v.Y, vAcross = lr ? v.Y : v.X;
    const double qAlong = lr ? q.X : q.Y, qAcross = lr ? q.Y : q.X;
    const double along = lr ? X : Y, across = lr ? Y : X;
    const double tAlong = lr ? tx : ty, tAcross = lr ? ty : tx;
    const auto within = [](double V, double Lo, double Hi) { return V >= Lo && V <= Hi; };
    if (std::fabs(qAlong - vAlong) <= 1e-6)
        return within(vAlong, along - tAlong, along + tAlong);
    const double p = (qAcross - vAcross) * (qAcross - vAcross) / (4 * (qAlong - vAlong));
    if (std::fabs(p) <= 1e-6) {
        // A ray from the vertex towards the second point.
        if (!within(vAcross, across - tAcross, across + tAcross))
            return false;
        if (lr)
            return v.X >= q.X ? vAlong >= along - tAlong : vAlong <= along + tAlong;
        return v.Y < q.Y ? vAlong <= along + tAlong : vAlong >= along - tAlong;
    }
    const auto f = [&](double A) { return (A - vAcross) * (A - vAcross) / (4 * p) + vAlong; };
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
    const double p = lr ? Divide((q.Y - v.Y) * (q.Y - v.Y), 4 * (q.X - v.X))
                        : Divide((q.X - v.X) * (q.X - v.X), 4 * (q.Y - v.Y));
    const double tol2 = PointTolerance * PointTolerance;
    const TKVGraphPtArray path = other->GetPathPoints();
    for (std::size_t j = 1; j < path.size(); ++j) {
        const TKVGraphPt a = Scaled(path[j - 1]), b = Scaled(path[j]);
        const double dx = b.X - a.X;
        bool tangent;
        if (std::fabs(dx) <= 1e-12)
            tangent = lr && SameValue(a.X, v.X, PointTolerance);
        else {
            const double s = (b.Y - a.Y) / dx, c = a.Y - s * a.X;
            tangent = lr ? std::fabs(p - c * s - s * s * v.X + s * v.Y) <= tol2
                         : std::fabs(s * s * p + c + s * v.X - v.Y) <= tol2;
        }
        if (tangent)
            return true;
    }
    return false;
}

bool TQVKXYGraphEditParabola::IsInside(const TKVGraphPt &P)
{
    try {
        const TKVGraphPt v = Pt(*this, 0), q = Pt(*this, 1);
        const bool lr = ParabolaType == 1;
        const double tol = lr ? ScaleDX(PointTolerance) : ScaleDY(PointTolerance);
        const double p = lr ? Divide((q.Y - v.Y) * (q.Y - v.Y), 4 * (q.X - v.X))
                            : Divide((q.X - v.X) * (q.X - v.X), 4 * (q.Y - v.Y));
        const double f = lr ? Divide((P.Y - v.Y) * (P.Y - v.Y), 4 * p) + v.X - P.X
                            : Divide((P.X - v.X) * (P.X - v.X), 4 * p) + v.Y - P.Y;
        return p > 0 ? -tol > f : f > tol;
    } catch (const EMathError &) {
        return false;
    }
}

bool TQVKXYGraphEditParabola::IsOutside(const TKVGraphPt &P)
{
    try {
        const TKVGraphPt v = Pt(*this, 0), q = Pt(*this, 1);
        const bool lr = ParabolaType == 1;
        const double tol = lr ? ScaleDX(PointTolerance) : ScaleDY(PointTolerance);
        const double p = lr ? Divide((q.Y - v.Y) * (q.Y - v.Y), 4 * (q.X - v.X))
                            : Divide((q.X - v.X) * (q.X - v.X), 4 * (q.Y - v.Y));
        const double f = lr ? Divide((P.Y - v.Y) * (P.Y - v.Y), 4 * p) + v.X - P.X
                            : Divide((P.X - v.X) * (P.X - v.X), 4 * p) + v.Y - P.Y;
        return p > 0 ? f > tol : -tol > f;
    } catch (const EMathError &) {
        return false;
    }
}

bool TQVKXYGraphEditParabola::TestSide(int Direction, const TQVKValue &Arg)
{
    TQVKXYGraphEditObject *other = IsObjectReference(Arg) ? FindObject(Arg.ToText()) : nullptr;
    if (!other || other->GetPointCount() != 1)
        return TQVKXYGraphEditObject::TestSide(Direction, Arg);
    const TKVGraphPt p = Pt(*other, 0), v = Pt(*this, 0);
    const double mx = ScaleDX(PointTolerance), my = ScaleDY(PointTolerance);
    switch (Direction) {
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

// ------------------------------------------------------------------ the base-only kinds that refuse

void TQVKXYGraphEditText::CheckProperty(const QString &PropName, int ArgCount)
{
    TQVKXYGraphEditObject::CheckProperty(PropName, ArgCount);
}

void TQVKXYGraphEditText::GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result)
{
    TQVKXYGraphEditObject::GetProperty(PropName, Args, Result);
    if (Result.IsEmpty())
        RefuseUnknown(*this, PropName);
}

void TQVKXYGraphEditTriangle::GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result)
{
    TQVKXYGraphEditObject::GetProperty(PropName, Args, Result);
    if (Result.IsEmpty())
        RefuseUnknown(*this, PropName);
}

void TQVKXYGraphEditRectangle::GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result)
{
    TQVKXYGraphEditObject::GetProperty(PropName, Args, Result);
    if (Result.IsEmpty())
        RefuseUnknown(*this, PropName);
}
