/*
 * Draws and measures figures given in axis units on a graph. Curves are first turned into an array
 * of samples; the drawing routines pass that array through DrawPlotPolyline, and the hit tests
 * pass it to smallestChordDistance. Geometry that compares figures stays in axis units as doubles,
 * while hit distances are taken between whole pixels so that they match what the user sees. The
 * routines keep no state between calls: each reads the axis ranges afresh from the graph. An
 * integer distance of -1 means there is nothing to measure.
 */
#include "graphkit/GraphPlotRoutines.h"

#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVDataSpline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// An absolute threshold that does not scale with the axis range. It is applied to lengths in axis
// units and also to the unitless curve parameter in CalcCurve3Coefficients.
constexpr double Tiny = 1e-12;

bool isZero(double V)
{
    return std::fabs(V) <= Tiny;
}

bool finitePt(const TKVGraphPt &P)
{
    return std::isfinite(P.X) && std::isfinite(P.Y);
}

TFixedPoint fixedOf(TKVCustomGraph *Graph, double X, double Y)
{
    return {Graph->AxisX()->ValueToFixed(X), Graph->AxisY()->ValueToFixed(Y)};
}

QPoint pixelOf(TKVCustomGraph *Graph, double X, double Y)
{
    return {Graph->AxisX()->ValueToPixel(X), Graph->AxisY()->ValueToPixel(Y)};
}

// Non-finite samples are left out: they would land on pixel 0.
std::vector<TFixedPoint> fixedPoints(TKVCustomGraph *Graph, const TKVGraphPtArray &Points)
{
    std::vector<TFixedPoint> out;
    out.reserve(Points.size());
    for (const TKVGraphPt &p : Points)
        if (finitePt(p))
            out.push_back(fixedOf(Graph, p.X, p.Y));
    return out;
}

// The cap at 1e9 keeps the conversion inside the range of int when points lie very far off the
// screen.
int roundPixels(double D)
{
    return int(std::nearbyint(std::min(D, 1e9)));
}

// A range to divide by: an empty or broken axis range counts as 1.
double rangeOf(double Min, double Max)
{
    const double r = Max - Min;
    return std::isfinite(r) && r != 0 ? r : 1.0;
}

// Fewer than two samples leave the loop unentered and give -1, which is how a curve with too few
// points reports no hit.
int smallestChordDistance(TKVCustomGraph *Graph, const TKVGraphPtArray &Samples, double X, double Y)
{
    int best = -1;
    for (std::size_t i = 1; i < Samples.size(); ++i) {
        // AsLine is false so that each chord ends at its samples; as endless lines, the chords
        // would give hits far away from the curve.
        const int d = PixelDistanceToSegment(Graph, Samples[i - 1], Samples[i], false, X, Y);
        if (d >= 0 && (best < 0 || d < best))
            best = d;
    }
    return best;
}

} // namespace

bool PlotSameValue(double A, double B, double Epsilon)
{
    // The tolerance follows the smaller magnitude, with a floor for values near zero. For 1000000
    // and 1000000.0000005 it becomes 1e-6, so the two count as equal.
    if (Epsilon == 0)
        Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
    // Subtracting the smaller from the larger avoids a call to fabs; a NaN operand makes the
    // comparison false, so NaN equals nothing.
    return A > B ? A - B <= Epsilon : B - A <= Epsilon;
}

void ExtendLineToRect(TKVGraphPt &P1, TKVGraphPt &P2, double XMin, double XMax, double YMin, double YMax, double X1,
                      double Y1, double X2, double Y2)
{
    // The line is written as a*x + b*y + c = 0. Through (0, 0) and (1, 2) this gives a = -2, b =
    // 1, c = 0, which is y = 2x.
    const double a = Y1 - Y2, b = X2 - X1, c = X1 * Y2 - X2 * Y1;
    // Tested first because the general case divides by b. Two coincident points also end here and
    // give a vertical line.
    if (std::fabs(b) <= Tiny) {
        P1 = MakeGraphPt(X1, YMin);
        P2 = MakeGraphPt(X2, YMax);
        return;
    }
    // Must come before the clipping loop below, which divides by a.
    if (std::fabs(a) <= Tiny) {
        P1 = MakeGraphPt(XMin, Y1);
        P2 = MakeGraphPt(XMax, Y2);
        return;
    }
    P1 = MakeGraphPt(XMin, (-c - a * XMin) / b);
    P2 = MakeGraphPt(XMax, (-c - a * XMax) / b);
    // The ends now lie on XMin and XMax, and one that is too low or high slides along the line to
    // the y edge. With y = 2x and both ranges -10..10, P1 starts at (-10, -20) and moves to (-5,
    // -10). A line wholly above or below the rectangle gets both ends on the same point.
    for (TKVGraphPt *p : {&P1, &P2}) {
        if (p->Y < YMin)
            *p = MakeGraphPt((-c - b * YMin) / a, YMin);
        else if (p->Y > YMax)
            *p = MakeGraphPt((-c - b * YMax) / a, YMax);
    }
}

void SampleParabolaFallback(TKVGraphPtArray &Result, bool LeftRight, double XMin, double XMax, double YMin,
                            double YMax, double VX, double VY, double PX, double PY)
{
    Result.assign(2, TKVGraphPt{});
    if (!LeftRight) {
        // A through point level with the vertex has no curvature left, so the figure becomes a
        // horizontal line across the whole rectangle.
        if (isZero(PY - VY)) {
            Result[0] = MakeGraphPt(XMin, VY);
            Result[1] = MakeGraphPt(XMax, VY);
        } else if (isZero(PX - VX) && PY < VY) {
            // With the through point straight below the vertex the two arms close up, leaving a
            // ray from the vertex to the lower edge.
            Result[0] = MakeGraphPt(VX, VY);
            Result[1] = MakeGraphPt(VX, YMin);
        } else if (PY > VY) {
            Result[0] = MakeGraphPt(VX, VY);
            Result[1] = MakeGraphPt(VX, YMax);
        }
    } else {
        if (isZero(PX - VX)) {
            Result[0] = MakeGraphPt(VX, YMax);
            Result[1] = MakeGraphPt(VX, YMin);
        } else if (isZero(PY - VY) && PX < VX) {
            Result[0] = MakeGraphPt(VX, VY);
            Result[1] = MakeGraphPt(XMin, VY);
        } else if (PX > VX) {
            Result[0] = MakeGraphPt(VX, VY);
            Result[1] = MakeGraphPt(XMax, VY);
        }
    }
}

void SampleParabola(TKVGraphPtArray &Result, bool LeftRight, double XMin, double XMax, double YMin, double YMax,
                    double VX, double VY, double PX, double PY)
{
    // Written for the up/down case; left/right swaps the roles of x and y.
    double u0 = VX, w0 = VY, pu = PX, pw = PY, uMin = XMin, uMax = XMax, wMin = YMin, wMax = YMax;
    if (LeftRight) {
        std::swap(u0, w0);
        std::swap(pu, pw);
        std::swap(uMin, wMin);
        std::swap(uMax, wMax);
    }
    const auto fallback = [&] {
        SampleParabolaFallback(Result, LeftRight, XMin, XMax, YMin, YMax, VX, VY, PX, PY);
    };
    // Zero here means the through point is level with the vertex, so p below could not be
    // computed.
    const double den = 4 * (pw - w0);
    if (den == 0 || !std::isfinite(den)) {
        fallback();
        return;
    }
    // p is the signed focal distance in (u - u0)^2 = 4p(w - w0), and its sign tells which way the
    // arms open. Vertex (0, 0) through (2, 4) gives den = 16 and p = 0.25, hence w = u^2.
    const double p = (pu - u0) * (pu - u0) / den;
    if (!std::isfinite(p) || std::fabs(p) <= Tiny) {
        fallback();
        return;
    }
    const auto w = [&](double U) { return (U - u0) * (U - u0) / (4 * p) + w0; };
    // The arms leave the rectangle through the edge they open towards, so that edge limits the
    // sampled range.
    const double bound = p > 0 ? wMax : wMin;
    const double radicand = 4 * p * (bound - w0);
    const auto inside = [&](double V) { return std::isfinite(V) && V >= wMin && V <= wMax; };
    double a = uMin, b = uMax;
    // Narrowing the range spends all samples on the visible part. For w = u^2 and ranges of
    // -10..10, both ends reach 100, the radicand is 10, and a and b become about -3.16 and 3.16.
    // Each end is tested separately, so one arm can keep its x limit.
    if (!inside(w(uMin)) || !inside(w(uMax))) {
        // A negative radicand means the vertex lies beyond the edge the arms open towards, so
        // there is no crossing. The negated test also catches NaN before the square root.
        if (!(radicand >= 0)) {
            fallback();
            return;
        }
        if (!inside(w(uMin)))
            a = u0 - std::sqrt(radicand);
        if (!inside(w(uMax)))
            b = u0 + std::sqrt(radicand);
    }
    Result.resize(100);
    for (int i = 0; i < 100; ++i) {
        // Dividing by 99 and not 100 makes the last sample land on b, so the curve reaches the
        // edge.
        const double u = a + (b - a) * i / 99;
        const double v = w(u);
        // The fallback reassigns Result to two points, so samples already written are discarded.
        if (!std::isfinite(u) || !std::isfinite(v)) {
            fallback();
            return;
        }
        Result[std::size_t(i)] = LeftRight ? MakeGraphPt(v, u) : MakeGraphPt(u, v);
    }
}

void CalcCurve3Coefficients(const std::array<TKVGraphPt, 3> &Points, double &AX, double &BX, double &CX, double &AY,
                            double &BY, double &CY)
{
    const TKVGraphPt &p0 = Points[0], &p1 = Points[1], &p2 = Points[2];
    const double d1 = std::hypot(p1.X - p0.X, p1.Y - p0.Y);
    const double d = d1 + std::hypot(p2.X - p1.X, p2.Y - p1.Y);
    const bool dZero = !(std::fabs(d) > Tiny);
    // t1 is the share of the total chord length used up at the middle point, so the curve spends
    // its parameter in proportion to distance.
    const double t1 = dZero ? 0 : d1 / d;
    // The denominator vanishes when the middle point coincides with an outer one, making t1 0 or
    // 1. Setting it to 1 avoids the division by zero; in exact coincidence the A and B terms come
    // out 0 and the curve rests at the first point.
    double den = t1 * (t1 - 1);
    if (dZero || !(std::fabs(den) > Tiny))
        den = 1;
    const double ux = p1.X - p0.X, uy = p1.Y - p0.Y, vx = p2.X - p0.X, vy = p2.Y - p0.Y;
    // These solve A*t1^2 + B*t1 = p1 - p0 together with A + B = p2 - p0. For (0, 0), (1, 1), (2,
    // 0), t1 is 0.5 and y(t) = -4t^2 + 4t, which is 1 at t = 0.5.
    AX = (ux - vx * t1) / den;
    BX = -(ux - t1 * t1 * vx) / den;
    CX = p0.X;
    AY = (uy - vy * t1) / den;
    BY = -(uy - t1 * t1 * vy) / den;
    CY = p0.Y;
}

double DistanceToSegment(const TKVGraphPt &A, const TKVGraphPt &B, bool AsLine, double X, double Y)
{
    const double dx = B.X - A.X, dy = B.Y - A.Y;
    const double l2 = dx * dx + dy * dy;
    const double da = std::hypot(X - A.X, Y - A.Y), db = std::hypot(X - B.X, Y - B.Y);
    // A segment this short has no usable direction, so AsLine makes no difference and the nearer
    // end decides.
    if (l2 <= 1e-9)
        return std::min(da, db);
    // u is where the foot of the perpendicular falls: 0 at A, 1 at B. For A (0, 0), B (4, 0) and
    // the point (6, 3), u is 1.5, so the segment distance is about 3.61, to B, while AsLine gives
    // 3.
    const double u = ((X - A.X) * dx + (Y - A.Y) * dy) / l2;
    if ((u >= 0 && u <= 1) || AsLine)
        return std::fabs((X - A.X) * dy - (Y - A.Y) * dx) / std::sqrt(l2);
    return std::min(da, db);
}

double AngleBetweenLines(const TKVGraphPt &A, const TKVGraphPt &B, const TKVGraphPt &C, const TKVGraphPt &D)
{
    const double l1 = std::hypot(A.X - B.X, A.Y - B.Y), l2 = std::hypot(C.X - D.X, C.Y - D.Y);
    if (!(l1 > 0) || !(l2 > 0))
        return 0;
    // The absolute value makes the order of each line's end points irrelevant and keeps the angle
    // at 90 degrees or less.
    const double c = std::fabs((A.X - B.X) * (D.X - C.X) + (A.Y - B.Y) * (D.Y - C.Y)) / (l1 * l2);
    // Rounding can push the cosine of parallel lines slightly above 1, where acos would return
    // NaN.
    const double r = std::acos(std::min(c, 1.0)) * 180 / std::numbers::pi;
    return std::isfinite(r) ? r : 0;
}

int PixelDistance(TKVCustomGraph *Graph, double X1, double Y1, double X2, double Y2)
{
    if (!Graph)
        return -1;
    const QPoint a = pixelOf(Graph, X1, Y1), b = pixelOf(Graph, X2, Y2);
    return roundPixels(std::hypot(double(a.x() - b.x()), double(a.y() - b.y())));
}

int PixelDistanceToPoint(TKVCustomGraph *Graph, const TKVGraphPt &P, double X, double Y)
{
    return PixelDistance(Graph, P.X, P.Y, X, Y);
}

int PixelDistanceToSegment(TKVCustomGraph *Graph, const TKVGraphPt &A, const TKVGraphPt &B, bool AsLine, double X,
                           double Y)
{
    if (!Graph)
        return -1;
    // The same test as DistanceToSegment, but done after conversion to pixels: with unequal axis
    // scales, a perpendicular in axis units is not one on the screen.
    const QPoint a = pixelOf(Graph, A.X, A.Y), b = pixelOf(Graph, B.X, B.Y), p = pixelOf(Graph, X, Y);
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double l2 = dx * dx + dy * dy;
    const double da = std::hypot(double(p.x() - a.x()), double(p.y() - a.y()));
    const double db = std::hypot(double(p.x() - b.x()), double(p.y() - b.y()));
    double d;
    if (l2 <= 1e-6) {
        d = std::min(da, db);
    } else {
        const double u = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2;
        if ((u >= 0 && u <= 1) || AsLine)
            d = std::fabs((p.x() - a.x()) * dy - (p.y() - a.y()) * dx) / std::sqrt(l2);
        else
            d = std::min(da, db);
    }
    return roundPixels(d);
}

void PlotArrowHead(Bitmap32 &Bitmap, TKVCustomGraph *Graph, const TKVGraphPt &From, const TKVGraphPt &Tip,
                   Color32 Color, int Size)
{
    if (!finitePt(From) || !finitePt(Tip))
        return;
    DrawArrowHead(Bitmap, fixedOf(Graph, From.X, From.Y), fixedOf(Graph, Tip.X, Tip.Y), Color, Size);
}

void DrawPlotLine(Bitmap32 &Bitmap, TKVCustomGraph *Graph, Color32 Color, double X1, double Y1, double X2, double Y2,
                  TKVGRLineStyle Style, float Width)
{
    DrawPlotPolyline(Bitmap, Graph, {MakeGraphPt(X1, Y1), MakeGraphPt(X2, Y2)}, Color, Style, Width);
}

void DrawExtendedLine(Bitmap32 &Bitmap, TKVCustomGraph *Graph, Color32 Color, double X1, double Y1, double X2,
                      double Y2, TKVGRLineStyle Style, float Width)
{
    const TKVGraphAxis *ax = Graph->AxisX(), *ay = Graph->AxisY();
    TKVGraphPt p1, p2;
    ExtendLineToRect(p1, p2, ax->Minimum(), ax->Maximum(), ay->Minimum(), ay->Maximum(), X1, Y1, X2, Y2);
    DrawPlotLine(Bitmap, Graph, Color, p1.X, p1.Y, p2.X, p2.Y, Style, Width);
}

void DrawPlotParabola(Bitmap32 &Bitmap, TKVCustomGraph *Graph, Color32 Color, double VX, double VY, double PX,
                      double PY, TKVGRLineStyle Style, bool LeftRight, float Width)
{
    const TKVGraphAxis *ax = Graph->AxisX(), *ay = Graph->AxisY();
    TKVGraphPtArray pts;
    SampleParabola(pts, LeftRight, ax->Minimum(), ax->Maximum(), ay->Minimum(), ay->Maximum(), VX, VY, PX, PY);
    DrawPlotPolyline(Bitmap, Graph, pts, Color, Style, Width);
}

void DrawPlotCircle(Bitmap32 &Bitmap, TKVCustomGraph *Graph, Color32 Color, double CX, double CY, double PX,
                    double PY, TKVGRLineStyle Style, float Width)
{
    const double r = std::hypot(PX - CX, PY - CY);
    if (!std::isfinite(r) || !std::isfinite(CX) || !std::isfinite(CY))
        return;
    const TKVGraphAxis *ax = Graph->AxisX(), *ay = Graph->AxisY();
    // The y edges use CY + r for the top because axis values grow upwards. Unequal axis scales
    // turn the circle into an ellipse on the screen.
    const TFixedRect rect{ax->ValueToFixed(CX - r), ay->ValueToFixed(CY + r), ax->ValueToFixed(CX + r),
                          ay->ValueToFixed(CY - r)};
    DrawStyledEllipse(Bitmap, rect, Color, Style, Width);
}

void FillPlotPolygon(Bitmap32 &Bitmap, TKVCustomGraph *Graph, const TKVGraphPtArray &Points, Color32 Color)
{
    const std::vector<TFixedPoint> pts = fixedPoints(Graph, Points);
    // The count is taken after non-finite points are dropped, so a quadrilateral with one bad
    // corner is still filled, as a triangle.
    if (pts.size() < 3)
        return;
    DrawFixedPoly(Bitmap, pts, Color, 5, true, pfAlternate);
}

void DrawPlotPolyline(Bitmap32 &Bitmap, TKVCustomGraph *Graph, const TKVGraphPtArray &Points, Color32 Color,
                      TKVGRLineStyle Style, float Width)
{
    // A dropped point leaves no gap: its neighbours are joined directly. The empty arrays returned
    // by the curve samplers stop at the size check below.
    const std::vector<TFixedPoint> pts = fixedPoints(Graph, Points);
    if (pts.size() < 2)
        return;
    DrawStyledPolyline(Bitmap, pts, Color, Style, Width);
}

void NormalizePlotPoints(TKVCustomGraph *Graph, TKVGraphPtArray &Points)
{
    // Only the scale changes, no origin is subtracted, so DenormalizePlotPoints undoes this as
    // long as the axis ranges stay the same in between. With ranges -10..10 and 0..5, (5, 1)
    // becomes (0.25, 0.2).
    const double rx = rangeOf(Graph->AxisX()->Minimum(), Graph->AxisX()->Maximum());
    const double ry = rangeOf(Graph->AxisY()->Minimum(), Graph->AxisY()->Maximum());
    for (TKVGraphPt &p : Points) {
        p.X /= rx;
        p.Y /= ry;
    }
}

void DenormalizePlotPoints(TKVCustomGraph *Graph, TKVGraphPtArray &Points)
{
    const double rx = rangeOf(Graph->AxisX()->Minimum(), Graph->AxisX()->Maximum());
    const double ry = rangeOf(Graph->AxisY()->Minimum(), Graph->AxisY()->Maximum());
    for (TKVGraphPt &p : Points) {
        p.X *= rx;
        p.Y *= ry;
    }
}

TKVGraphPtArray SampleCurve3(TKVCustomGraph *Graph, const TKVGraphPtArray &Points, int Count)
{
    // Points after the third are ignored. A Count of 1 would divide by zero in the computation of
    // t.
    if (Points.size() < 3 || Count < 2)
        return {};
    // On normalised points, so that t follows the chords as they look on
    // screen, not in the units of the larger axis.
    TKVGraphPtArray n(Points.begin(), Points.begin() + 3);
    NormalizePlotPoints(Graph, n);
    double ax, bx, cx, ay, by, cy;
    CalcCurve3Coefficients({n[0], n[1], n[2]}, ax, bx, cx, ay, by, cy);
    TKVGraphPtArray out(static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        const double t = double(i) / (Count - 1);
        out[std::size_t(i)] = MakeGraphPt((ax * t + bx) * t + cx, (ay * t + by) * t + cy);
    }
    DenormalizePlotPoints(Graph, out);
    return out;
}

TKVGraphPtArray SampleCurveX(const TKVGraphPtArray &Points, int Count)
{
    if (Points.size() < 2 || Count < 2)
        return {};
    TKVDataSpline spline;
    spline.SetEndCondition(0);
    for (const TKVGraphPt &p : Points)
        spline.AddPoint(p);
    // The first and last points are read as the x range just below, so sorting has to come first.
    spline.SortPoints();
    const double x0 = spline.GetPoint(0).X, x1 = spline.GetPoint(spline.Count() - 1).X;
    TKVGraphPtArray out(static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        const double x = x0 + (x1 - x0) * i / (Count - 1);
        out[std::size_t(i)] = MakeGraphPt(x, spline.YOfX(x));
    }
    return out;
}

void DrawPlotCurve3(Bitmap32 &Bitmap, TKVCustomGraph *Graph, const TKVGraphPtArray &Points, Color32 Color,
                    TKVGRLineStyle Style, float Width)
{
    DrawPlotPolyline(Bitmap, Graph, SampleCurve3(Graph, Points, 100), Color, Style, Width);
}

int HitDistanceCurve3(TKVCustomGraph *Graph, const TKVGraphPtArray &Points, double X, double Y)
{
    // Checked before sampling because SampleCurve3 reads the graph's axes to normalise the points.
    if (!Graph)
        return -1;
    return smallestChordDistance(Graph, SampleCurve3(Graph, Points, 101), X, Y);
}

void DrawPlotCurveX(Bitmap32 &Bitmap, TKVCustomGraph *Graph, const TKVGraphPtArray &Points, Color32 Color,
                    TKVGRLineStyle Style, float Width)
{
    DrawPlotPolyline(Bitmap, Graph, SampleCurveX(Points, 100), Color, Style, Width);
}

int HitDistanceCurveX(TKVCustomGraph *Graph, const TKVGraphPtArray &Points, double X, double Y)
{
    if (!Graph)
        return -1;
    return smallestChordDistance(Graph, SampleCurveX(Points, 101), X, Y);
}
