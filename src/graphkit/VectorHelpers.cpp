/*
 * Draws polygons, cubic Bezier paths, ellipses, arcs, rounded rectangles, smooth curves and text
 * outlines on a bitmap from fixed-point coordinates. Shape functions build a list of Bezier
 * points, FlattenBezierPath turns it into straight pieces, and the polygon functions convert those
 * to real coordinates and fill or stroke them. Glyph outlines and ready polygons skip the
 * flattening. The steps share one set of scratch buffers per thread, each layer using buffers of
 * its own, so a new step must not reuse one that a caller further up still reads.
 */
#include "graphkit/VectorHelpers.h"

#include "platform/paint/Polygon32.h"

#include <QPointF>
#include <QTransform>

#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>

namespace {

// Held in 64 bits so that the clamp compares wide values before they are narrowed.
constexpr std::int64_t FixedMax = std::numeric_limits<Fixed>::max();
constexpr std::int64_t FixedMin = std::numeric_limits<Fixed>::min();
// Flattening stops when a piece's control polygon is this short (Manhattan).
constexpr std::int64_t FlattenTolerance = 2 * FixedOne;
// Deep enough for any 32-bit span at the tolerance; a guard, never reached
// by a real curve.
constexpr int MaxFlattenDepth = 40;

// Half of the circle constant 0.5522847498, for widths that are diameters.
constexpr double HalfKappa = 0.2761423749153967;
// 1 - 0.5522847498: a rounded corner's control points from the corner.
constexpr double CornerKappa = 0.4477152501692066;

// Saturates instead of wrapping, so a point far off the bitmap stays on its own side rather than
// jumping to the opposite one.
Fixed clampFixed(std::int64_t V)
{
    return Fixed(std::clamp(V, FixedMin, FixedMax));
}

// Round to nearest, ties to even; a value beyond the 32-bit range (or not
// a number) is clamped.
std::int64_t roundWide(double V)
{
    if (!(V == V))
        return 0;
    // Converting a double beyond the 64-bit range is undefined, so the value is cut first. The
    // bound is a whole number a double holds exactly, and leaves ample room to add a 32-bit centre
    // afterwards.
    if (V >= 9.0e15)
        return std::int64_t(9.0e15);
    if (V <= -9.0e15)
        return -std::int64_t(9.0e15);
    return std::int64_t(std::nearbyint(V));
}

// Like roundWide but cut toward zero: 2.7 gives 2 here and 3 there. The ellipse builders use it
// for their control point offsets.
std::int64_t truncWide(double V)
{
    if (!(V == V))
        return 0;
    if (V >= 9.0e15)
        return std::int64_t(9.0e15);
    if (V <= -9.0e15)
        return -std::int64_t(9.0e15);
    return std::int64_t(std::trunc(V));
}

TFixedPoint fixedPoint(std::int64_t X, std::int64_t Y)
{
    return {clampFixed(X), clampFixed(Y)};
}

// The half of a sum, toward zero.
Fixed half(std::int64_t A, std::int64_t B)
{
    // The sum is formed in 64 bits, so two large coordinates cannot overflow, and the half lies
    // between them and fits again. -3 halves to -1.
    return Fixed((A + B) / 2);
}

TFixedPoint midpoint(TFixedPoint A, TFixedPoint B)
{
    return {half(A.X, B.X), half(A.Y, B.Y)};
}

// Never less than the straight distance and needs no root, so it errs toward splitting a curve
// once more. The differences are taken in 64 bits because two 32-bit coordinates may lie further
// apart than 32 bits can tell.
std::int64_t manhattan(TFixedPoint A, TFixedPoint B)
{
    return std::llabs(std::int64_t(A.X) - B.X) + std::llabs(std::int64_t(A.Y) - B.Y);
}

// Which side of the bitmap a point lies beyond: 1 right, 3 below, 0 left,
// 2 above (tested in that order), 4 inside.
struct ClipBox
{
    std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool isZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }

    // The box runs from 0 to the bitmap's size in fixed units, with a negative size taken as 0. An
    // empty bitmap gives an all-zero box, which flattenCubic reads as no clipping.
    explicit ClipBox(const Bitmap32 &B)
        : Right(std::int64_t(std::max(B.width(), 0)) * FixedOne),
          Bottom(std::int64_t(std::max(B.height(), 0)) * FixedOne)
    {
    }

    // Points exactly on a border count as inside. A point beyond two sides gets only the first
    // code that matches: one both right and below is 1, so a curve with codes 1 and 3 mixed is
    // flattened in full although none of it shows.
    int code(TFixedPoint P) const
    {
        if (P.X > Right)
            return 1;
        if (P.Y > Bottom)
            return 3;
        if (P.X < Left)
            return 0;
        if (P.Y < Top)
            return 2;
        return 4;
    }
};

// Appends the end points of the pieces of one cubic segment (P0 is already
// in Out).
void flattenCubic(const ClipBox &Clip, TFixedPoint P0, TFixedPoint P1, TFixedPoint P2, TFixedPoint P3,
                  TArrayOfFixedPoint &Out, int Depth)
{
    // Control points lying on the ends make a straight line. The pie, the rounded rectangle and a
    // smooth curve at tension 1 write their straight parts this way, and they cost one point each.
    if (P0 == P1 && P2 == P3) { // straight
        Out.push_back(P3);
        return;
    }
    if (!Clip.isZero()) {
        const int c = Clip.code(P0);
        // A Bezier curve stays within the hull of its four points, so if all four lie beyond the
        // same side the curve does too. Its end point is still kept, or the outline would lose its
        // link to the next piece and fill wrongly.
        if (c != 4 && Clip.code(P1) == c && Clip.code(P2) == c && Clip.code(P3) == c) {
            Out.push_back(P3); // wholly beyond one side: no detail to show
            return;
        }
    }
    if (Depth >= MaxFlattenDepth) {
        Out.push_back(P3);
        return;
    }
    // Splits the curve at its middle by repeated halving. In one coordinate, 0, 0, 8, 8 gives m01
    // = 0, m12 = 4, m23 = 8, then m012 = 2, m123 = 6 and mid = 4; the halves are 0, 0, 2, 4 and 4,
    // 6, 8, 8.
    const TFixedPoint m01 = midpoint(P0, P1), m12 = midpoint(P1, P2), m23 = midpoint(P2, P3);
    const TFixedPoint m012 = midpoint(m01, m12), m123 = midpoint(m12, m23);
    const TFixedPoint mid = midpoint(m012, m123);
    // The control polygon is at least as long as the curve, so a short one bounds the error. Each
    // half is judged alone and adds only its end point; the order first half, then second keeps
    // the points in sequence with no joint twice.
    if (manhattan(P0, m01) + manhattan(m01, m012) + manhattan(m012, mid) > FlattenTolerance)
        flattenCubic(Clip, P0, m01, m012, mid, Out, Depth + 1);
    else
        Out.push_back(mid);
    if (manhattan(mid, m123) + manhattan(m123, m23) + manhattan(m23, P3) > FlattenTolerance)
        flattenCubic(Clip, mid, m123, m23, P3, Out, Depth + 1);
    else
        Out.push_back(P3);
}

// Scratch shared by the drawing calls (one drawing at a time).
struct Scratch
{
    std::vector<QPointF> points;
    Polygon32 polygon;
    Polygon32 outline;
    Polygon32 grown;
    TArrayOfFixedPoint flat;
    TArrayOfArrayOfFixedPoint flats;
    TArrayOfFixedPoint bezier;
    TArrayOfArrayOfFixedPoint beziers;
    TArrayOfArrayOfFixedPoint glyph;
};

// One set per thread, kept between calls so the buffers need not be allocated anew. The contents
// are leftovers of the last drawing: a user clears or overwrites a buffer before reading it.
Scratch &scratch()
{
    thread_local Scratch s;
    return s;
}

QPointF toReal(TFixedPoint P)
{
    return QPointF(fixedToReal(P.X), fixedToReal(P.Y));
}

void toPolygon(const TArrayOfArrayOfFixedPoint &Polys, Polygon32 &Out)
{
    Out.clear();
    for (const TArrayOfFixedPoint &poly : Polys) {
        // Empty lists make no contour, so contour numbers in Out need not match the indices in
        // Polys.
        if (poly.empty())
            continue;
        Out.newContour();
        for (const TFixedPoint &p : poly)
            Out.add(toReal(p));
    }
}

Bitmap32::FillRule ruleOf(TPolyFillMode Mode)
{
    return Mode == pfWinding ? Bitmap32::FillRule::NonZero : Bitmap32::FillRule::EvenOdd;
}

Bitmap32::LineKind outlineKind(int Style)
{
    // Only the two low bits count: styles 1 and 9 give the same line, and 0 and 2 are both plain.
    switch (Style & 3) {
    case 1:
        return Bitmap32::LineKind::Antialiased;
    case 3:
        return Bitmap32::LineKind::SubPixel;
    default:
        return Bitmap32::LineKind::Plain;
    }
}

// The plain fill under an antialiased edge (style 15). Lines put a
// coordinate at a pixel's middle, fills at its corner; the fill is moved by
// half a pixel so that the edge runs along its border instead of beside it,
// which would leave a seam of background between them on slanted edges.
void fillUnderEdge(Bitmap32 &Bitmap, std::span<const QPointF> Pts, Color32 Color, TPolyFillMode FillMode)
{
    // Pts is a view of points the caller still draws its edge from, so the shift works on a copy.
    thread_local std::vector<QPointF> shifted;
    shifted.assign(Pts.begin(), Pts.end());
    for (QPointF &p : shifted)
        p += QPointF(0.5, 0.5);
    Bitmap.fillPolygon(shifted, Color, ruleOf(FillMode), false);
}

// Drops the pieces of a band that repeat an earlier piece point for point.
// The band fills with the non-zero rule, so a piece twice over covers what
// it covers once: the picture is the same, but a line that runs over itself
// thousands of times (data that repeats) would otherwise fill every copy.
void dropRepeatedPieces(Polygon32 &Band, Polygon32 &Spare)
{
    const int count = Band.contourCount();
    if (count < 256)
        return; // not worth the hashing
    const auto same = [&](int A, int B) {
        const std::span<const QPointF> a = Band.contour(A), b = Band.contour(B);
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    };
    const auto hashOf = [&](int C) {
        std::size_t h = 0;
        for (const QPointF &p : Band.contour(C)) {
            // The mix depends on order, in step with the equality test: the same corners listed
            // from another starting point make a different piece and are kept.
            h = h * 1000003u ^ std::hash<double>{}(p.x());
            h = h * 1000003u ^ std::hash<double>{}(p.y());
        }
        return h;
    };
    const auto hash = [&](int C) { return hashOf(C); };
    const auto equal = [&](int A, int B) { return same(A, B); };
    // The set holds contour numbers only, and hashing and comparing read the points from Band.
    // Band must therefore stay unchanged until the loop is done, which is why the swap comes last.
    std::unordered_set<int, decltype(hash), decltype(equal)> seen(std::size_t(count), hash, equal);
    Spare.clear();
    Spare.setClosed(true);
    for (int c = 0; c < count; ++c)
        if (seen.insert(c).second)
            Spare.addContour(Band.contour(c));
    // The first copy of each piece stays, in its old place in the order. Band is replaced only if
    // something was dropped; either way Spare holds leftovers afterwards and its former contents
    // are gone.
    if (Spare.contourCount() < count)
        std::swap(Band, Spare);
}

} // namespace

// ------------------------------------------------------------ drawing

void DrawFixedPoly(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, Color32 Color, int Style, bool Closed,
                   TPolyFillMode FillMode)
{
    if (Points.empty())
        return;
    std::vector<QPointF> &pts = scratch().points;
    pts.clear();
    for (const TFixedPoint &p : Points)
        pts.push_back(toReal(p));
    // Bit 4 of Style chooses filling over lines, and bit 1 then asks for antialiasing: 1 is an
    // antialiased line, 4 a hard-edged fill, 5 an antialiased fill. With all four low bits set
    // (15), a plain fill gets a sub-pixel edge on top.
    if (!(Style & 4)) {
        Bitmap.polyline(pts, Color, Closed, outlineKind(Style));
    } else if ((Style & 15) == 15) {
        fillUnderEdge(Bitmap, pts, Color, FillMode);
        // Closed whatever the caller passed, because a filled area has a border all the way round.
        Bitmap.polyline(pts, Color, true, Bitmap32::LineKind::SubPixel);
    } else {
        Bitmap.fillPolygon(pts, Color, ruleOf(FillMode), (Style & 1) != 0);
    }
}

void DrawFixedPolyPoly(Bitmap32 &Bitmap, const TArrayOfArrayOfFixedPoint &Polys, Color32 Color, int Style,
                       bool Closed, TPolyFillMode FillMode)
{
    Polygon32 &poly = scratch().polygon;
    toPolygon(Polys, poly);
    if (poly.isEmpty())
        return;
    if (!(Style & 4)) {
        Bitmap.polyPolyline(poly, Color, Closed, outlineKind(Style));
    } else if ((Style & 15) == 15) {
        // The shifted copy goes to a second buffer: the edge is drawn from poly afterwards and
        // needs the unshifted points.
        Polygon32 &shifted = scratch().outline;
        shifted.clear();
        for (int c = 0; c < poly.contourCount(); ++c) {
            shifted.newContour();
            for (const QPointF &p : poly.contour(c))
                shifted.add(p + QPointF(0.5, 0.5));
        }
        Bitmap.fillPolygon(shifted, Color, ruleOf(FillMode), false);
        Bitmap.polyPolyline(poly, Color, true, Bitmap32::LineKind::SubPixel);
    } else {
        Bitmap.fillPolygon(poly, Color, ruleOf(FillMode), (Style & 1) != 0);
    }
}

void DrawThickPolygon(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, bool Closed, const TG32Pen &Pen,
                      const TG32Brush &Brush, bool Antialiased, TPolyFillMode FillMode)
{
    if (Points.empty())
        return;
    Scratch &s = scratch();
    s.polygon.clear();
    s.polygon.newContour();
    for (const TFixedPoint &p : Points)
        s.polygon.add(toReal(p));
    s.polygon.setClosed(Closed);
    s.polygon.outline(s.outline);
    s.outline.grow(fixedToReal(Pen.Width), s.grown, Pen.EdgeSharpness);
    // The outline has served its purpose once the band is grown from it, so its buffer is lent as
    // the spare.
    dropRepeatedPieces(s.grown, s.outline);
    // The inside is painted before the stroke, so that the part of the band reaching inward covers
    // the fill and the pen keeps its full width.
    if (!Brush.Clear)
        Bitmap.fillPolygon(s.polygon, Brush.Color, ruleOf(FillMode), Antialiased);
    // The stroke is the band itself, filled so that its overlaps add up.
    Bitmap.fillPolygon(s.grown, Pen.Color, Bitmap32::FillRule::NonZero, Antialiased);
}

bool FlattenBezierPath(const Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, TArrayOfFixedPoint &Result)
{
    // Emptied before any test, so a refused path leaves no points behind. DrawBezierPolyPath
    // ignores the return value and relies on this.
    Result.clear();
    const std::size_t n = Points.size();
    // A path is a start point plus three points per cubic: 4, 7 or 13 points pass, while 5 or 6
    // would leave a cubic incomplete and are refused.
    if (n <= 1 || (n - 1) % 3 != 0)
        return false;
    const ClipBox clip(Bitmap);
    const int first = clip.code(Points[0]);
    if (first != 4) {
        bool allSame = true;
        for (const TFixedPoint &p : Points)
            if (clip.code(p) != first) {
                allSame = false;
                break;
            }
        // When every point shares one outside code the path is refused as a whole. Mixed codes go
        // on, and flattenCubic then shortens the single pieces that lie outside.
        if (allSame)
            return false;
    }
    Result.push_back(Points[0]);
    // Neighbouring cubics share a point: with 7 points the loop runs for i = 0 and i = 3, and
    // point 3 ends the first and starts the second.
    for (std::size_t i = 0; i + 3 < n; i += 3)
        flattenCubic(clip, Points[i], Points[i + 1], Points[i + 2], Points[i + 3], Result, 0);
    return true;
}

void DrawBezierPath(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, Color32 Color, int Style, bool Closed,
                    TPolyFillMode FillMode)
{
    TArrayOfFixedPoint &flat = scratch().flat;
    if (FlattenBezierPath(Bitmap, Points, flat))
        DrawFixedPoly(Bitmap, flat, Color, Style, Closed, FillMode);
}

void DrawThickBezierPath(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, bool Closed, const TG32Pen &Pen,
                         const TG32Brush &Brush, bool Antialiased, TPolyFillMode FillMode)
{
    TArrayOfFixedPoint &flat = scratch().flat;
    if (FlattenBezierPath(Bitmap, Points, flat))
        DrawThickPolygon(Bitmap, flat, Closed, Pen, Brush, Antialiased, FillMode);
}

void DrawBezierPolyPath(Bitmap32 &Bitmap, const TArrayOfArrayOfFixedPoint &Paths, Color32 Color, int Style,
                        bool Closed, TPolyFillMode FillMode)
{
    TArrayOfArrayOfFixedPoint &flats = scratch().flats;
    // Grows but never shrinks, so the inner buffers keep their memory when a call has fewer paths.
    // The list may thus be longer than Paths, with old entries at its end.
    if (flats.size() < Paths.size())
        flats.resize(Paths.size());
    TArrayOfArrayOfFixedPoint results(Paths.size());
    for (std::size_t i = 0; i < Paths.size(); ++i) {
        FlattenBezierPath(Bitmap, Paths[i], flats[i]);
        // Swapping lends the points to a list of exactly the right length without copying them;
        // handing over flats itself could draw paths left from an earlier call.
        results[i].swap(flats[i]);
    }
    DrawFixedPolyPoly(Bitmap, results, Color, Style, Closed, FillMode);
    for (std::size_t i = 0; i < Paths.size(); ++i)
        results[i].swap(flats[i]); // the buffers stay for the next call
}

// ------------------------------------------------------------ ellipses

void MakeRectEllipseBeziers(const TFixedRect &Rect, TArrayOfFixedPoint &Points)
{
    const std::int64_t L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    // Sums are in 64 bits, as L + R may exceed 32. The 13 points are four quarter curves: from the
    // left middle over the top, right and bottom back to the left.
    const std::int64_t cx = (L + R) / 2, cy = (T + B) / 2;
    // The factor applies to the full width: 200 wide gives 55, the same as radius 100 times
    // 0.5523, cut toward zero.
    const std::int64_t f = truncWide(double(R - L) * HalfKappa);
    const std::int64_t g = truncWide(double(B - T) * HalfKappa);
    Points = {fixedPoint(L, cy),      fixedPoint(L, cy - g),  fixedPoint(cx - f, T), fixedPoint(cx, T),
              fixedPoint(cx + f, T),  fixedPoint(R, cy - g),  fixedPoint(R, cy),     fixedPoint(R, cy + g),
              fixedPoint(cx + f, B),  fixedPoint(cx, B),      fixedPoint(cx - f, B), fixedPoint(L, cy + g),
              fixedPoint(L, cy)};
}

void DrawEllipse(Bitmap32 &Bitmap, const TFixedRect &Rect, Color32 Color, int Style)
{
    TArrayOfFixedPoint &pts = scratch().bezier;
    MakeRectEllipseBeziers(Rect, pts);
    DrawBezierPath(Bitmap, pts, Color, Style, true, pfAlternate);
}

void DrawThickEllipse(Bitmap32 &Bitmap, const TFixedRect &Rect, const TG32Pen &Pen, const TG32Brush &Brush,
                      bool Antialiased)
{
    TArrayOfFixedPoint &pts = scratch().bezier;
    MakeRectEllipseBeziers(Rect, pts);
    DrawThickBezierPath(Bitmap, pts, true, Pen, Brush, Antialiased, pfAlternate);
}

void MakeEllipseBeziers(TFixedPoint Center, Fixed Width, Fixed Height, TArrayOfFixedPoint &Points)
{
    const std::int64_t cx = Center.X, cy = Center.Y;
    // Width 200 and Height 100 give offsets d = 55 and e = 27 beside the half axes a = 100 and b =
    // 50. The points run in the same order as in MakeRectEllipseBeziers.
    const std::int64_t d = truncWide(double(Width) * HalfKappa);
    const std::int64_t e = truncWide(double(Height) * HalfKappa);
    const std::int64_t a = Width / 2, b = Height / 2;
    Points = {fixedPoint(cx - a, cy),     fixedPoint(cx - a, cy - e), fixedPoint(cx - d, cy - b),
              fixedPoint(cx, cy - b),     fixedPoint(cx + d, cy - b), fixedPoint(cx + a, cy - e),
              fixedPoint(cx + a, cy),     fixedPoint(cx + a, cy + e), fixedPoint(cx + d, cy + b),
              fixedPoint(cx, cy + b),     fixedPoint(cx - d, cy + b), fixedPoint(cx - a, cy + e),
              fixedPoint(cx - a, cy)};
}

void RotateFixedPoints(TArrayOfFixedPoint &Points, TFixedPoint Center, double Angle)
{
    const double c = std::cos(Angle), s = std::sin(Angle);
    const double cx = Center.X, cy = Center.Y;
    for (TFixedPoint &p : Points) {
        const double dx = double(p.X) - cx, dy = double(p.Y) - cy;
        // With y running down, a positive Angle turns counter-clockwise on the screen: the offset
        // (10, 0) turned by pi/2 becomes (0, -10), straight up. Turning the control points turns
        // the whole curve exactly, apart from rounding.
        p = fixedPoint(roundWide(c * dx + s * dy + cx), roundWide(c * dy - s * dx + cy));
    }
}

void DrawRotatedEllipse(Bitmap32 &Bitmap, TFixedPoint Center, Fixed Width, Fixed Height, double Angle,
                        Color32 Color, int Style)
{
    TArrayOfFixedPoint &pts = scratch().bezier;
    MakeEllipseBeziers(Center, Width, Height, pts);
    RotateFixedPoints(pts, Center, Angle);
    DrawBezierPath(Bitmap, pts, Color, Style, true, pfAlternate);
}

// ---------------------------------------------------------------- arcs

namespace {

void appendArc(TFixedPoint Center, Fixed RX, Fixed RY, double Start, double End, TArrayOfFixedPoint &Points)
{
    const double sweep = End - Start;
    // Both factors are in raw units, so this drops arcs too tiny to see: radii of 10 units and a
    // sweep of 2 give 40. It also stops a zero sweep before the division by sin(h) below.
    if (std::fabs(sweep) * (double(RX) + double(RY)) < 100)
        return;
    // One cubic follows only a limited sweep well, and sin(h) nears 0 at a full turn. Halving
    // until the sweep is under pi turns a full circle into four quarters, since a half turn is
    // still split once more.
    if (std::fabs(sweep) >= std::numbers::pi) {
        const double mid = Start + sweep / 2;
        appendArc(Center, RX, RY, Start, mid, Points);
        appendArc(Center, RX, RY, mid, End, Points);
        return;
    }
    const double h = sweep / 2;
    // The length of the tangent handles relative to the radius. For a quarter turn h is pi/4 and k
    // = 0.29289 * 4 / 3 / 0.70711 = 0.5523. A negative sweep makes k negative, which turns the
    // handles the other way.
    const double k = (1 - std::cos(h)) * 4 / 3 / std::sin(h);
    const std::int64_t cx = Center.X, cy = Center.Y;
    const double rx = RX, ry = RY;
    const double cs = std::cos(Start), ss = std::sin(Start), ce = std::cos(End), se = std::sin(End);
    // Only the first piece writes its start; later ones continue from the last point in the list.
    // The y terms are subtracted because angles run counter-clockwise while y runs down.
    if (Points.empty())
        Points.push_back(fixedPoint(cx + roundWide(rx * cs), cy - roundWide(ry * ss)));
    Points.push_back(fixedPoint(cx + roundWide(rx * (cs - k * ss)), cy - roundWide(ry * (ss + k * cs))));
    Points.push_back(fixedPoint(cx + roundWide(rx * (ce + k * se)), cy - roundWide(ry * (se - k * ce))));
    Points.push_back(fixedPoint(cx + roundWide(rx * ce), cy - roundWide(ry * se)));
}

} // namespace

void AppendArcBeziers(TFixedPoint Center, Fixed RX, Fixed RY, double StartAngle, double EndAngle,
                      TArrayOfFixedPoint &Points)
{
    double sweep = EndAngle - StartAngle;
    // An infinite sweep stays infinite when halved, so appendArc would never stop splitting it.
    if (!std::isfinite(sweep))
        return;
    // More than a full turn only draws the same ellipse again; cutting it
    // keeps the number of pieces small whatever the caller passes.
    if (std::fabs(sweep) > 2 * std::numbers::pi) {
        // The sign is kept so the arc runs the same way: 0 to 10 becomes 0 to about 6.283, and 0
        // to -10 becomes 0 to about -6.283.
        sweep = std::copysign(2 * std::numbers::pi, sweep);
        EndAngle = StartAngle + sweep;
    }
    appendArc(Center, RX, RY, StartAngle, EndAngle, Points);
}

void DrawArc(Bitmap32 &Bitmap, TFixedPoint Center, Fixed RX, Fixed RY, double StartAngle, double EndAngle,
             Color32 Color, int Style)
{
    TArrayOfFixedPoint &pts = scratch().bezier;
    // AppendArcBeziers adds to what is there, so without this the arc would join on to the shape
    // drawn before.
    pts.clear();
    AppendArcBeziers(Center, RX, RY, StartAngle, EndAngle, pts);
    DrawBezierPath(Bitmap, pts, Color, Style, false, pfAlternate);
}

void DrawEllipticPie(Bitmap32 &Bitmap, TFixedPoint Center, Fixed RX, Fixed RY, double StartAngle,
                     double EndAngle, Color32 Color, int Style)
{
    TArrayOfFixedPoint &pts = scratch().bezier;
    pts.clear();
    AppendArcBeziers(Center, RX, RY, StartAngle, EndAngle, pts);
    if (pts.empty())
        return; // too short to show
    // A straight segment from the arc's end to the centre; the closing
    // edge runs back to the arc's start.
    const TFixedPoint last = pts.back();
    // Three more points make one more cubic: a quarter pie goes from 4 points to 7. Doubling both
    // ends is the form flattenCubic takes as straight.
    pts.push_back(last);
    pts.push_back(Center);
    pts.push_back(Center);
    DrawBezierPath(Bitmap, pts, Color, Style, true, pfAlternate);
}

void DrawPie(Bitmap32 &Bitmap, TFixedPoint Center, Fixed Radius, double StartAngle, double EndAngle, Color32 Color,
             int Style)
{
    DrawEllipticPie(Bitmap, Center, Radius, Radius, StartAngle, EndAngle, Color, Style);
}

void MakeRoundRectBeziers(const TFixedRect &Rect, Fixed Radius, TArrayOfFixedPoint &Points)
{
    const std::int64_t L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom, r = Radius;
    // Measured from the corner, not from the arc's centre: Radius 100 gives 45, so the handle
    // reaches 55 of the 100 units from the arc's end toward the corner.
    const std::int64_t e = roundWide(double(Radius) * CornerKappa);
    // 22 points make seven cubics: four corners and the right, bottom and left sides between them.
    // The top side is left to the closing edge, so the path has to be drawn closed.
    Points = {fixedPoint(R - r, T), fixedPoint(R - e, T), fixedPoint(R, T + e), fixedPoint(R, T + r),
              fixedPoint(R, T + r), fixedPoint(R, B - r), fixedPoint(R, B - r), fixedPoint(R, B - e),
              fixedPoint(R - e, B), fixedPoint(R - r, B), fixedPoint(R - r, B), fixedPoint(L + r, B),
              fixedPoint(L + r, B), fixedPoint(L + e, B), fixedPoint(L, B - e), fixedPoint(L, B - r),
              fixedPoint(L, B - r), fixedPoint(L, T + r), fixedPoint(L, T + r), fixedPoint(L, T + e),
              fixedPoint(L + e, T), fixedPoint(L + r, T)};
}

void DrawRoundRect(Bitmap32 &Bitmap, const TFixedRect &Rect, Fixed Radius, Color32 Color, int Style)
{
    TArrayOfFixedPoint &pts = scratch().bezier;
    MakeRoundRectBeziers(Rect, Radius, pts);
    DrawBezierPath(Bitmap, pts, Color, Style, true, pfAlternate);
}

// -------------------------------------------------------- smooth curves

void BuildSmoothCurve(std::span<const TFixedPoint> Points, bool Closed, TArrayOfFixedPoint &Result, double Tension)
{
    Result.clear();
    const std::int64_t n = std::int64_t(Points.size());
    // Each inner point needs a neighbour on both sides. Shorter input leaves Result empty, and the
    // drawing steps skip it.
    if (n < 3)
        return;
    // Tension 0 gives 1/6 of the distance between a point's two neighbours as handle length;
    // tension 1 gives 0, which puts the handles on the points and makes the curve a polygon.
    const double d = (1 - Tension) * (1.0 / 6);
    const auto P = [&](std::int64_t i) { return Points[std::size_t(i)]; };
    // A + d (B - C), each offset rounded on its own.
    const auto plus = [&](TFixedPoint A, TFixedPoint B, TFixedPoint C, int Sign) {
        const std::int64_t ox = roundWide(d * (double(B.X) - double(C.X)));
        const std::int64_t oy = roundWide(d * (double(B.Y) - double(C.Y)));
        return fixedPoint(A.X + Sign * ox, A.Y + Sign * oy);
    };
    // Three entries per piece and one for the start: 4 points make 3 pieces and 10 entries when
    // open, 4 pieces and 13 entries when closed.
    Result.resize(std::size_t(Closed ? 3 * n + 1 : 3 * n - 2));
    auto R = [&](std::int64_t i) -> TFixedPoint & { return Result[std::size_t(i)]; };
    R(0) = P(0);
    // An open curve has no neighbour before its first point, so the handle rests on the point
    // itself; a closed one takes the last point as neighbour.
    R(1) = Closed ? plus(P(0), P(1), P(n - 1), 1) : P(0);
    // Written before R(2), which is measured back from it.
    R(3) = P(1);
    R(2) = plus(R(3), P(2), P(0), -1);
    for (std::int64_t i = 1; i <= n - 3; ++i) {
        R(3 * i + 1) = plus(R(3 * i), P(i + 1), P(i - 1), 1);
        R(3 * i + 2) = plus(P(i + 1), P(i + 2), P(i), -1);
        R(3 * i + 3) = P(i + 1);
    }
    // The last open piece is written apart because its end handle depends on Closed. With 3 points
    // the loop above does not run and j = 3 carries on straight after the first piece.
    std::int64_t j = 3 * n - 6;
    R(j + 1) = plus(R(j), P(n - 1), P(n - 3), 1);
    R(j + 2) = Closed ? plus(P(n - 1), P(0), P(n - 2), -1) : P(n - 1);
    R(j + 3) = P(n - 1);
    // The closing piece leads from the last point back to the first, with handles that look across
    // the join so that it is as smooth as the others.
    if (Closed) {
        j = 3 * n - 3;
        R(j + 1) = plus(R(j), P(0), P(n - 2), 1);
        R(j + 2) = plus(P(0), P(1), P(n - 1), -1);
        R(3 * n) = P(0);
    }
}

void DrawSmoothCurves(Bitmap32 &Bitmap, const TArrayOfArrayOfFixedPoint &Curves, Color32 Color, double Tension,
                      bool Closed, int Style)
{
    TArrayOfArrayOfFixedPoint &paths = scratch().beziers;
    paths.resize(Curves.size());
    for (std::size_t i = 0; i < Curves.size(); ++i)
        BuildSmoothCurve(Curves[i], Closed, paths[i], Tension);
    // A copy of the list, so that the buffers above survive a nested use.
    const TArrayOfArrayOfFixedPoint built(paths.begin(), paths.begin() + std::ptrdiff_t(Curves.size()));
    DrawBezierPolyPath(Bitmap, built, Color, Style, Closed, pfAlternate);
}

// ----------------------------------------------------------------- text

void DrawTextOutline(Bitmap32 &Bitmap, const RasterFont &Font, Fixed X, Fixed Y, const QString &Text,
                     Color32 Color, int Style, const TFloatMatrix &Matrix)
{
    // A glyph's own coordinates run y up; the font hands them out y down,
    // so the flip is undone before the matrix applies.
    const double m00 = Matrix[0][0], m01 = Matrix[0][1], m10 = Matrix[1][0], m11 = Matrix[1][1];
    const QTransform glyphTransform(m00, m01, -m10, -m11, 0, 0);
    // One pixel of margin on each side, so that a glyph touching the border is not dropped: a
    // bitmap 100 wide keeps glyphs reaching into -1 to 101.
    const QRectF clip(-1, -1, Bitmap.width() + 2.0, Bitmap.height() + 2.0);
    Polygon32 outline;
    TArrayOfArrayOfFixedPoint &contours = scratch().glyph;
    double penX = 0, penY = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A surrogate pair is one character.
        const qsizetype len = Text.at(i).isHighSurrogate() && i + 1 < Text.size() ? 2 : 1;
        const QStringView ch = QStringView(Text).mid(i, len);
        // The loop's own step adds the other one, so a surrogate pair moves i by 2 in total.
        i += len - 1;
        const double w = Font.advance(ch);
        outline.clear();
        const QPointF origin(fixedToReal(X) + penX, fixedToReal(Y) + penY);
        Font.appendOutline(ch, origin, glyphTransform, outline);
        if (outline.isEmpty()) {
            // A blank advances by whole pixels, as its cell does.
            penX += std::nearbyint(w * m00 + 0.5);
            // For level text m01 is 0, and 0.5 rounds to the even 0, so a blank does not shift the
            // line up or down. Along the line an advance of 4.3 becomes 5.
            penY += std::nearbyint(w * m01 + 0.5);
            continue;
        }
        // The pen moves on before the test against the bitmap, so a glyph that is skipped still
        // takes up its place.
        penX += w * m00;
        penY += w * m01;
        // Cut to exactly this glyph's contours, as the whole list is drawn and leftovers of the
        // previous glyph would appear with it.
        contours.resize(std::size_t(outline.contourCount()));
        for (int c = 0; c < outline.contourCount(); ++c) {
            TArrayOfFixedPoint &dst = contours[std::size_t(c)];
            dst.clear();
            for (const QPointF &p : outline.contour(c))
                dst.push_back({realToFixed(p.x()), realToFixed(p.y())});
        }
        // A glyph wholly off the bitmap costs nothing further.
        const auto &pts = outline.points();
        double l = pts[0].x(), r = l, t = pts[0].y(), b = t;
        for (const QPointF &p : pts) {
            l = std::min(l, p.x());
            r = std::max(r, p.x());
            t = std::min(t, p.y());
            b = std::max(b, p.y());
        }
        if (r < clip.left() || l > clip.right() || b < clip.top() || t > clip.bottom())
            continue;
        // The even-odd rule leaves the hole in a letter such as "o" open whichever way its inner
        // contour runs.
        DrawFixedPolyPoly(Bitmap, contours, Color, Style, true, pfAlternate);
    }
}
