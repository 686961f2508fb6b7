/*
 * Draws and hit-tests the figures a user places on the graph: lines, circles, parabolas, points,
 * polygons, curves and fill regions. For most figures Paint evaluates the object's own points,
 * picks a pen or fill for the normal or mask pass, calls a plot routine and then the base class.
 * DrawShape draws points handed in by the caller instead, and so makes its own checks. HitDistance
 * answers in pixels, with -1 for a miss or a figure that cannot be evaluated. The region keeps its
 * own point list and carries fill location and label along through PointsChanged.
 */
#include "graphkit/GraphObjects.h"

#include "graphkit/GraphPlotRoutines.h"
#include "graphkit/GraphTextObject.h"
#include "graphkit/Misc.h"

#include <cmath>

namespace {

// Paint uses the first width for stored figures, and DrawShape the slightly heavier second one for
// points passed in. Fills are partly transparent: 200 of 255 lets the grid and other figures show
// through.
constexpr float PaintWidth = 1.2f;
constexpr float ShapeWidth = 1.5f;
constexpr int FillAlpha = 200;

bool allFinite(const TKVGraphPtArray &P)
{
    // An empty array passes, so callers that index into the points check the count themselves.
    for (const TKVGraphPt &p : P)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return false;
    return true;
}

// The evaluated points when there are exactly Count of them (any number for
// Count -1), all finite; else empty.
bool pointsFor(const TAbstractGraphObject &Obj, int Count, TKVGraphPtArray &Out)
{
    // Out is meaningful only when the result is true: after a failed finite check it still holds
    // the points that were rejected. Callers can use the graph without a further test once this
    // has succeeded.
    if (!Obj.GetGraph() || (Count >= 0 && Obj.GetPointCount() != Count))
        return false;
    try {
        Out = Obj.PlotPoints();
    } catch (const std::exception &) {
        // A point whose texts do not evaluate: the figure cannot be made.
        return false;
    }
    return allFinite(Out);
}

// Colour, style and width of a line or curve in a normal or mask pass.
struct LinePen
{
    Color32 Color;
    TKVGRLineStyle Style;
    float Width;
};

LinePen linePen(const TAbstractGraphObject &Obj, bool AsMask, Color32 MaskColor)
{
    // The mask is always solid, so a dashed line leaves no gaps in it.
    if (AsMask)
        return {MaskColor, grSolid, 0};
    return {Obj.OpaqueColor(), Obj.LineStyle(), PaintWidth};
}

Color32 fillColor(const TAbstractGraphObject &Obj, bool AsMask, Color32 MaskColor)
{
    // The mask colour is passed on as given, without the fill's transparency.
    return AsMask ? MaskColor : Color32Of(Obj.Color(), FillAlpha);
}

// The point's value when its texts evaluate to finite numbers.
bool evalPoint(const TKVGraphExprPt &P, TKVGraphPt &Out)
{
    // Serves the hit tests that need one or two particular points rather than the whole list. As
    // with pointsFor, Out counts only when the result is true.
    try {
        Out = P.GetPoint();
    } catch (const std::exception &) {
        return false;
    }
    return std::isfinite(Out.X) && std::isfinite(Out.Y);
}

int pointInPolygonHit(const TAbstractGraphObject &Obj, int Count, double X, double Y)
{
    TKVGraphPtArray p;
    // The answer is 0 inside and -1 outside, with nothing in between: a filled figure has no near
    // miss measured in pixels, unlike the rectangle below.
    if (!pointsFor(Obj, Count, p))
        return -1;
    TDoublePtList list;
    for (const TKVGraphPt &q : p)
        list.AddXY(q.X, q.Y);
    return PointInPolygon(list, X, Y) ? 0 : -1;
}

} // namespace

// Defines a setter that does nothing when the value is unchanged, so Changed runs only for a real
// difference. The type must support ==. The macro is undefined again after the last figure that
// could use it.
#define OBJECT_SETTER(Class, Name, Type, Field)                                                                      \
    void Class::Set##Name(Type V)                                                                                    \
    {                                                                                                                \
        if (Field == V)                                                                                              \
            return;                                                                                                  \
        Field = V;                                                                                                   \
        Changed();                                                                                                   \
    }

// ------------------------------------------------------------------ lines

TGraphLineObject::TGraphLineObject(QObject *AOwner)
    : TAbstractGraphObject(AOwner)
{
}

OBJECT_SETTER(TGraphLineObject, ExtendLine, bool, m_extendLine)
OBJECT_SETTER(TGraphLineObject, StartArrow, bool, m_startArrow)
OBJECT_SETTER(TGraphLineObject, EndArrow, bool, m_endArrow)

void TGraphLineObject::DrawFigure(Bitmap32 &Bitmap, const TKVGraphPtArray &P, Color32 Color, TKVGRLineStyle Style,
                                  float Width)
{
    TKVCustomGraph *g = GetGraph();
    // P needs at least two points, which both callers check. Only the shaft is extended; the arrow
    // heads stay at the two given points.
    if (m_extendLine)
        DrawExtendedLine(Bitmap, g, Color, P[0].X, P[0].Y, P[1].X, P[1].Y, Style, Width);
    else
        DrawPlotLine(Bitmap, g, Color, P[0].X, P[0].Y, P[1].X, P[1].Y, Style, Width);
    // The start arrow passes the points in reverse, from P[1] towards P[0], so the same routine
    // serves both ends.
    if (m_startArrow)
        PlotArrowHead(Bitmap, g, P[1], P[0], Color, 15);
    if (m_endArrow)
        PlotArrowHead(Bitmap, g, P[0], P[1], Color, 15);
}

void TGraphLineObject::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    TKVGraphPtArray p;
    // Exactly two points are required. A line with one point so far, or with a point whose text
    // does not evaluate, draws nothing and skips the base class too.
    if (!pointsFor(*this, 2, p))
        return;
    const LinePen pen = linePen(*this, AsMask, MaskColor);
    DrawFigure(Bitmap, p, pen.Color, pen.Style, pen.Width);
    TAbstractGraphObject::Paint(Bitmap, AsMask, MaskColor);
}

void TGraphLineObject::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color)
{
    // Points beyond the second are ignored. The colour comes from the caller, but style, extension
    // and arrows are the object's own, so the result has the look of the finished line.
    if (Points.size() < 2 || !GetGraph() || !allFinite(Points))
        return;
    DrawFigure(Bitmap, Points, Color, LineStyle(), ShapeWidth);
}

int TGraphLineObject::HitDistance(double X, double Y)
{
    TKVGraphPtArray p;
    if (!pointsFor(*this, 2, p))
        return -1;
    TKVCustomGraph *g = GetGraph();
    // Two equal points give no direction to measure along. The test then uses the vertical through
    // them, from the top to the bottom of the Y axis.
    if (PlotSameValue(p[0].X, p[1].X) && PlotSameValue(p[0].Y, p[1].Y)) {
        const TKVGraphAxis *ay = g->AxisY();
        return PixelDistanceToSegment(g, MakeGraphPt(p[0].X, ay->Maximum()), MakeGraphPt(p[0].X, ay->Minimum()),
                                      true, X, Y);
    }
    return PixelDistanceToSegment(g, p[0], p[1], m_extendLine, X, Y);
}

TGraphArrowLineObject::TGraphArrowLineObject(QObject *AOwner)
    : TGraphLineObject(AOwner)
{
    // Drawing and hit testing are inherited as they are. Only the arrow flag differs, and the head
    // adds nothing to the area that can be hit.
    SetEndArrow(true);
}

TGraphDblArrowLineObject::TGraphDblArrowLineObject(QObject *AOwner)
    : TGraphLineObject(AOwner)
{
    SetStartArrow(true);
    SetEndArrow(true);
}

// ----------------------------------------------------------------- circle

TGraphCircleObject::TGraphCircleObject(QObject *AOwner)
    : TAbstractGraphObject(AOwner)
{
    HasLineStyle = false;
}

void TGraphCircleObject::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    TKVGraphPtArray p;
    // The first point is the centre and the second lies on the circle, so moving the first changes
    // both place and radius.
    if (!pointsFor(*this, 2, p))
        return;
    const LinePen pen = linePen(*this, AsMask, MaskColor);
    DrawPlotCircle(Bitmap, GetGraph(), pen.Color, p[0].X, p[0].Y, p[1].X, p[1].Y, pen.Style, pen.Width);
    TAbstractGraphObject::Paint(Bitmap, AsMask, MaskColor);
}

void TGraphCircleObject::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color)
{
    if (Points.size() < 2 || !GetGraph() || !allFinite(Points))
        return;
    DrawPlotCircle(Bitmap, GetGraph(), Color, Points[0].X, Points[0].Y, Points[1].X, Points[1].Y, LineStyle(),
                   ShapeWidth);
}

int TGraphCircleObject::HitDistance(double X, double Y)
{
    TKVGraphPtArray p;
    if (!pointsFor(*this, 2, p))
        return -1;
    const double r = std::hypot(p[1].X - p[0].X, p[1].Y - p[0].Y);
    const double d = std::hypot(X - p[0].X, Y - p[0].Y);
    // At the exact centre no direction leads to the circle and the division below would fail, so
    // this is a miss. Writing it as !(d > 0) rejects NaN as well.
    if (!(d > 0) || !std::isfinite(d) || !std::isfinite(r))
        return -1;
    // Moves the pointer along its ray from the centre onto the circle, then measures the gap in
    // pixels. With centre (0, 0), second point (3, 4) and pointer (6, 8), r is 5 and d is 10, so
    // the nearest point is (3, 4).
    const double nx = p[0].X + (X - p[0].X) * r / d, ny = p[0].Y + (Y - p[0].Y) * r / d;
    return PixelDistance(GetGraph(), X, Y, nx, ny);
}

// --------------------------------------------------------------- parabola

TGraphParabolaObject::TGraphParabolaObject(QObject *AOwner)
    : TAbstractGraphObject(AOwner)
{
}

OBJECT_SETTER(TGraphParabolaObject, ParabolaType, TParabolaType, m_type)

void TGraphParabolaObject::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    TKVGraphPtArray p;
    // The first point is the vertex and the second any other point on the curve. The type decides
    // which axis the curve opens along.
    if (!pointsFor(*this, 2, p))
        return;
    const LinePen pen = linePen(*this, AsMask, MaskColor);
    DrawPlotParabola(Bitmap, GetGraph(), pen.Color, p[0].X, p[0].Y, p[1].X, p[1].Y, pen.Style,
                     m_type == ptLeftRight, pen.Width);
    TAbstractGraphObject::Paint(Bitmap, AsMask, MaskColor);
}

void TGraphParabolaObject::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color)
{
    if (Points.size() < 2 || !GetGraph() || !allFinite(Points))
        return;
    DrawPlotParabola(Bitmap, GetGraph(), Color, Points[0].X, Points[0].Y, Points[1].X, Points[1].Y, LineStyle(),
                     m_type == ptLeftRight, ShapeWidth);
}

int TGraphParabolaObject::HitDistance(double X, double Y)
{
    TKVGraphPtArray p;
    if (!pointsFor(*this, 2, p))
        return -1;
    TKVCustomGraph *g = GetGraph();
    const bool lr = m_type == ptLeftRight;
    // Worked in (u, w): u along the axis the parabola is a function of.
    const auto toPlot = [&](double U, double W) { return lr ? MakeGraphPt(W, U) : MakeGraphPt(U, W); };
    const double v_u = lr ? p[0].Y : p[0].X, v_w = lr ? p[0].X : p[0].Y;
    const double p_u = lr ? p[1].Y : p[1].X, p_w = lr ? p[1].X : p[1].Y;
    const double u = lr ? Y : X, w = lr ? X : Y;
    const double du = lr ? PixelsToYUnits(5) : PixelsToXUnits(5);
    const double dw = lr ? PixelsToXUnits(5) : PixelsToYUnits(5);
    // With both points at the same w the curve is flat and pp would divide by almost zero, so the
    // figure is tested as the straight line through them.
    if (std::fabs(p_w - v_w) <= 1e-6)
        return PixelDistanceToSegment(g, p[0], p[1], true, X, Y);
    // pp is the focal distance, with the sign of the opening. Vertex (0, 0) and second point (2,
    // 4) of an up-down parabola give 4 / 16 = 0.25, so the curve below becomes w = u * u, which
    // passes through (2, 4) again.
    const double pp = (p_u - v_u) * (p_u - v_u) / (4 * (p_w - v_w));
    // Both points lie on the axis of the parabola, which has closed up into a ray. With vertex (1,
    // 1) and second point (1, 5), a pointer at w = 3 is measured to the line and one at w = 0 to
    // the vertex.
    if (std::fabs(pp) <= 1e-6) {
        // A ray from the vertex towards the second point.
        if ((p_w > v_w && w > v_w) || (p_w < v_w && w < v_w))
            return PixelDistanceToSegment(g, p[0], p[1], true, X, Y);
        return PixelDistanceToPoint(g, p[0], X, Y);
    }
    const auto curve = [&](double U) { return (U - v_u) * (U - v_u) / (4 * pp) + v_w; };
    // Samples the curve 5 pixels to each side of the pointer. Over so short a stretch the chord
    // between the samples stands in for the curve.
    const double w1 = curve(u - du), w2 = curve(u + du);
    if (!std::isfinite(w1) || !std::isfinite(w2))
        return -1;
    // A miss when both samples lie more than dw above the pointer, or both more than dw below it.
    // Testing against w + dw and w - dw together makes this hold for either sign of dw. On w = u *
    // u with u = 2 and du = dw = 0.1 the samples are 3.61 and 4.41: a pointer at w = 3 misses, one
    // at w = 4 goes on to the chord.
    if ((w1 > w + dw && w2 > w + dw && w1 > w - dw && w2 > w - dw) ||
        (w1 < w + dw && w2 < w + dw && w1 < w - dw && w2 < w - dw))
        return -1;
    // toPlot swaps the coordinates back for a left-right parabola before anything is measured on
    // the graph.
    return PixelDistanceToSegment(g, toPlot(u - du, w1), toPlot(u + du, w2), true, X, Y);
}

// ------------------------------------------------------------------ point

TGraphPointObject::TGraphPointObject(QObject *AOwner)
    : TAbstractGraphObject(AOwner)
{
    HasLineStyle = false;
    SetNoClip(true);
}

OBJECT_SETTER(TGraphPointObject, DrawLines, bool, m_drawLines)
OBJECT_SETTER(TGraphPointObject, DrawValues, bool, m_drawValues)

void TGraphPointObject::Paint(Bitmap32 &Bitmap, bool, Color32)
{
    TKVGraphPtArray p;
    // A point looks the same in each pass: the mask arguments are ignored and its own colour is
    // used. The base class Paint is not called here.
    if (!pointsFor(*this, 1, p))
        return;
    DrawShape(Bitmap, p, OpaqueColor());
}

void TGraphPointObject::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color)
{
    TKVCustomGraph *g = GetGraph();
    if (Points.empty() || !g || !allFinite(Points))
        return;
    const TKVGraphPt P = Points[0];
    TKVGraphAxis *ax = g->AxisX(), *ay = g->AxisY();
    // The guides run from the low end of each axis to the point. They are drawn before the symbol,
    // which then covers the place where they meet.
    if (m_drawLines) {
        DrawPlotLine(Bitmap, g, Color, ax->Minimum(), P.Y, P.X, P.Y, grDotted, PaintWidth);
        DrawPlotLine(Bitmap, g, Color, P.X, ay->Minimum(), P.X, P.Y, grDotted, PaintWidth);
    }
    if (m_drawValues) {
        const TKVRect &plot = g->PlotRect;
        {
            const RasterFont &font = g->RasterFontFor(ax->LabelFont());
            const QString t = ax->FormatValue(P.X);
            QPoint s;
            MeasureAntialiasedText(font, t, 2, s);
            const int px = XToPixel(P.X);
            // Beside the guide line, on its left when the right would leave
            // the plot.
            const int left = plot.Right < px + 3 + s.x() ? px - s.x() - 3 : px + 3;
            QRect r(left, plot.Bottom - s.y() - 3, 1, 1);
            DrawAntialiasedText(Bitmap, font, t, 2, Color, r, 0);
        }
        {
            const RasterFont &font = g->RasterFontFor(ay->LabelFont());
            const QString t = ay->FormatValue(P.Y);
            QPoint s;
            MeasureAntialiasedText(font, t, 2, s);
            const int py = YToPixel(P.Y);
            // The value sits above its guide line unless that would cross the top of the plot.
            // With the top at 10, the line at 20 and a text 14 high, 3 is too high, so the text
            // moves below the line to 23.
            int top = py - s.y() - 3;
            if (top < plot.Top)
                top = py + 3;
            QRect r(plot.Left + 3, top, 1, 1);
            DrawAntialiasedText(Bitmap, font, t, 2, Color, r, 0);
        }
    }
    DrawGraphSymbol(Bitmap, grCircle, XToFixed(P.X), YToFixed(P.Y), Color, Color, true, 3);
}

int TGraphPointObject::HitDistance(double X, double Y)
{
    TKVGraphPt p;
    // The count is tested before GetPoint(0) is dereferenced, so the order of these conditions
    // matters.
    if (GetPointCount() < 1 || !GetGraph() || !evalPoint(*GetPoint(0), p))
        return -1;
    return PixelDistanceToPoint(GetGraph(), p, X, Y);
}

// --------------------------------------------------------------- triangle

TGraphTriangleObject::TGraphTriangleObject(QObject *AOwner)
    : TAbstractGraphObject(AOwner)
{
    HasLineStyle = false;
}

void TGraphTriangleObject::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    TKVGraphPtArray p;
    // Needs all three corners; with fewer there is no area to fill and nothing is drawn.
    if (!pointsFor(*this, 3, p))
        return;
    FillPlotPolygon(Bitmap, GetGraph(), p, fillColor(*this, AsMask, MaskColor));
    TAbstractGraphObject::Paint(Bitmap, AsMask, MaskColor);
}

void TGraphTriangleObject::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color)
{
    if (Points.size() != 3 || !GetGraph() || !allFinite(Points))
        return;
    FillPlotPolygon(Bitmap, GetGraph(), Points, Color);
}

int TGraphTriangleObject::HitDistance(double X, double Y)
{
    return pointInPolygonHit(*this, 3, X, Y);
}

// -------------------------------------------------------------- rectangle

TGraphRectangleObject::TGraphRectangleObject(QObject *AOwner)
    : TAbstractGraphObject(AOwner)
{
    HasLineStyle = false;
}

void TGraphRectangleObject::DrawFigure(Bitmap32 &Bitmap, const TKVGraphPtArray &P, Color32 Fill, float LineWidth)
{
    TKVCustomGraph *g = GetGraph();
    // The two points are opposite corners, and the other two are mixed from their coordinates. (1,
    // 1) and (4, 3) give (1, 1), (4, 1), (4, 3), (1, 3), in order round the outline so that the
    // polygon does not cross itself.
    if (!PlotSameValue(P[0].X, P[1].X) && !PlotSameValue(P[0].Y, P[1].Y)) {
        FillPlotPolygon(Bitmap, g, {P[0], MakeGraphPt(P[1].X, P[0].Y), P[1], MakeGraphPt(P[0].X, P[1].Y)}, Fill);
    } else {
        // A flat rectangle shows as a line in the object's own colour, in
        // the mask pass too.
        DrawPlotLine(Bitmap, g, OpaqueColor(), P[0].X, P[0].Y, P[1].X, P[1].Y, LineStyle(), LineWidth);
    }
}

void TGraphRectangleObject::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    TKVGraphPtArray p;
    if (!pointsFor(*this, 2, p))
        return;
    DrawFigure(Bitmap, p, fillColor(*this, AsMask, MaskColor), PaintWidth);
    TAbstractGraphObject::Paint(Bitmap, AsMask, MaskColor);
}

void TGraphRectangleObject::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color)
{
    if (Points.size() != 2 || !GetGraph() || !allFinite(Points))
        return;
    DrawFigure(Bitmap, Points, Color, ShapeWidth);
}

int TGraphRectangleObject::HitDistance(double X, double Y)
{
    TKVGraphPt a, b;
    if (GetPointCount() < 2 || !GetGraph() || !evalPoint(*GetPoint(0), a) || !evalPoint(*GetPoint(1), b))
        return -1;
    TKVCustomGraph *g = GetGraph();
    // The points may be any pair of opposite corners, so the bounds are sorted first. A flat
    // rectangle needs no special case: its box shrinks to a segment and the same steps measure the
    // distance to that.
    const double xmin = std::min(a.X, b.X), xmax = std::max(a.X, b.X);
    const double ymin = std::min(a.Y, b.Y), ymax = std::max(a.Y, b.Y);
    if (X >= xmin && X <= xmax && Y >= ymin && Y <= ymax)
        return 0;
    // Left or right of the box the nearest part is a side, or a corner when the pointer is also
    // above or below. For a box from (1, 1) to (4, 3), the pointer (6, 2) is measured to the side
    // x = 4, and (6, 5) to the corner (4, 3).
    if (X < xmin || X > xmax) {
        const double side = X < xmin ? xmin : xmax;
        if (Y >= ymin && Y <= ymax)
            return PixelDistanceToSegment(g, MakeGraphPt(side, ymin), MakeGraphPt(side, ymax), false, X, Y);
        return PixelDistanceToPoint(g, MakeGraphPt(side, Y > ymax ? ymax : ymin), X, Y);
    }
    // Reached only with X within the box and Y outside it, so the nearest part is the top or
    // bottom edge: (2, 5) is measured to the edge y = 3.
    const double side = Y > ymax ? ymax : ymin;
    return PixelDistanceToSegment(g, MakeGraphPt(xmin, side), MakeGraphPt(xmax, side), false, X, Y);
}

// ----------------------------------------------------------------- curves

TGraphCurve3Object::TGraphCurve3Object(QObject *AOwner)
    : TAbstractGraphObject(AOwner)
{
}

void TGraphCurve3Object::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    TKVGraphPtArray p;
    // This curve is defined by exactly three points, and drawing and hit testing both refuse any
    // other number.
    if (!pointsFor(*this, 3, p))
        return;
    const LinePen pen = linePen(*this, AsMask, MaskColor);
    DrawPlotCurve3(Bitmap, GetGraph(), p, pen.Color, pen.Style, pen.Width);
    TAbstractGraphObject::Paint(Bitmap, AsMask, MaskColor);
}

void TGraphCurve3Object::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color)
{
    if (Points.size() != 3 || !GetGraph() || !allFinite(Points))
        return;
    DrawPlotCurve3(Bitmap, GetGraph(), Points, Color, LineStyle(), ShapeWidth);
}

int TGraphCurve3Object::HitDistance(double X, double Y)
{
    TKVGraphPtArray p;
    if (!pointsFor(*this, 3, p))
        return -1;
    return HitDistanceCurve3(GetGraph(), p, X, Y);
}

TGraphCurveXObject::TGraphCurveXObject(QObject *AOwner)
    : TAbstractGraphObject(AOwner)
{
}

void TGraphCurveXObject::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    TKVGraphPtArray p;
    // The count of -1 waives the check on the number of points, so the curve routines receive a
    // list of whatever length the object has.
    if (!pointsFor(*this, -1, p))
        return;
    const LinePen pen = linePen(*this, AsMask, MaskColor);
    DrawPlotCurveX(Bitmap, GetGraph(), p, pen.Color, pen.Style, pen.Width);
    TAbstractGraphObject::Paint(Bitmap, AsMask, MaskColor);
}

void TGraphCurveXObject::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color)
{
    if (!GetGraph() || !allFinite(Points))
        return;
    DrawPlotCurveX(Bitmap, GetGraph(), Points, Color, LineStyle(), ShapeWidth);
}

int TGraphCurveXObject::HitDistance(double X, double Y)
{
    TKVGraphPtArray p;
    if (!pointsFor(*this, -1, p))
        return -1;
    return HitDistanceCurveX(GetGraph(), p, X, Y);
}

// ---------------------------------------------------------------- polygon

TGraphPolygonObject::TGraphPolygonObject(QObject *AOwner)
    : TAbstractGraphObject(AOwner)
{
    HasLineStyle = false;
}

void TGraphPolygonObject::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    TKVGraphPtArray p;
    // A polygon has no fixed number of corners, so here too only evaluation and finiteness are
    // checked.
    if (!pointsFor(*this, -1, p))
        return;
    FillPlotPolygon(Bitmap, GetGraph(), p, fillColor(*this, AsMask, MaskColor));
    TAbstractGraphObject::Paint(Bitmap, AsMask, MaskColor);
}

void TGraphPolygonObject::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color)
{
    if (!GetGraph() || !allFinite(Points))
        return;
    FillPlotPolygon(Bitmap, GetGraph(), Points, Color);
}

int TGraphPolygonObject::HitDistance(double X, double Y)
{
    return pointInPolygonHit(*this, -1, X, Y);
}

#undef OBJECT_SETTER

// ----------------------------------------------------------------- region

TGraphRegionObject::TGraphRegionObject(QObject *AOwner)
    : TKVGraphRegion(AOwner)
{
    SetDrawMarker(true);
}

TGraphRegionObject::~TGraphRegionObject()
{
    // The label's parent is the region's parent, not the region, so without this it would stay on
    // the graph after its region had gone.
    delete m_label.data();
}

TGraphObjectLabel *TGraphRegionObject::GetLabel() const
{
    // Null until CreateLabel has run, so callers must be ready for a region without a label.
    return m_label.data();
}

int TGraphRegionObject::HitDistance(double X, double Y)
{
    TKVGraphPt p;
    // Only the first point, where the fill starts, can be hit. The filled area itself does not
    // count.
    if (m_points.Count() < 1 || !GetGraph() || !evalPoint(*m_points[0], p))
        return -1;
    return PixelDistanceToPoint(GetGraph(), p, X, Y);
}

TKVGraphExprPt *TGraphRegionObject::AddPoint()
{
    auto *p = new TKVGraphExprPt;
    // Gives the point the region's evaluation handler before it joins the list. Adding a point
    // does not move the fill or the label; that waits for PointsChanged, which SetPoint and
    // ReadPoints call.
    p->OnEvaluate = OnEvaluate;
    m_points.Add(p);
    return p;
}

void TGraphRegionObject::SetPoint(int Index, double X, double Y)
{
    if (Index < 0 || Index >= m_points.Count())
        return;
    // Both coordinates are set before PointsChanged runs, so fill and label are not placed from a
    // new X with an old Y.
    m_points[Index]->SetX(X);
    m_points[Index]->SetY(Y);
    PointsChanged();
}

void TGraphRegionObject::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32)
{
    // Only the first point is used and checked. The marker has fixed colours, so the colour passed
    // in has no effect.
    if (Points.empty() || !GetGraph() || !allFinite({Points[0]}))
        return;
    DrawRegionMarker(Bitmap, XToPixel(Points[0].X), YToPixel(Points[0].Y), 0xFF3366CCu, true, 0xFFFFCB5Au);
}

void TGraphRegionObject::CreateLabel(IGraphObjectManager *Manager)
{
    // Calling this again is harmless: an existing label is kept, along with its formula setting.
    // Without a manager a new label is not a formula.
    if (m_label)
        return;
    auto *label = new TGraphObjectLabel(parent());
    m_label = label;
    label->SetFormula(Manager && Manager->FormulaLabels());
    label->SetTag(-1);
    // The label needs its point before PointsChanged, which writes the position into it. m_label
    // must be set by then as well, or PointsChanged would return early and leave the label
    // unplaced.
    label->AddPoint();
    PointsChanged();
}

void TGraphRegionObject::GetLabelText(QString &Text) const
{
    Text = m_label ? m_label->Text() : QString();
}

void TGraphRegionObject::SetLabelText(IGraphObjectManager *Manager, const QString &Text)
{
    // Guarantees that m_label is set for the lines below, so text can be given to a region that
    // had no label yet.
    CreateLabel(Manager);
    m_label->SetTextQuietly(Text);
    PointsChanged();
}

void TGraphRegionObject::PointsChanged()
{
    // The fill follows the first point whether or not there is a label, so this comes before the
    // early return.
    SeedAtFirstPoint();
    if (!m_label)
        return;
    if (m_points.Count() > 0) {
        TKVGraphPt p = m_points[0]->GetPoint();
        for (int i = 1; i < m_points.Count(); ++i) {
            const TKVGraphPt q = m_points[i]->GetPoint();
            // Picks the rightmost point, and the later one on a tie. Points (1, 1), (4, 2), (4,
            // 5), (3, 0) put the label at (4, 5).
            if (q.X >= p.X)
                p = q;
        }
        m_label->LabelPoint()->SetPoint(p);
    }
    // Set again on each call, so a different alignment given to the label does not last past the
    // next change of points.
    m_label->SetHAlignment(taLeftJustify);
    m_label->SetVAlignment(taMiddle);
}

void TGraphRegionObject::SeedAtFirstPoint()
{
    if (m_points.Count() < 1)
        return;
    try {
        // Both coordinates are evaluated before either is stored, so a failure cannot leave the
        // location half updated.
        const TKVGraphPt p = m_points[0]->GetPoint();
        SetLocationX(p.X);
        SetLocationY(p.Y);
    } catch (const std::exception &) {
        // A seed that does not evaluate leaves the fill where it was; Paint
        // reports the error.
    }
}

void TGraphRegionObject::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    if (m_points.Count() < 1)
        return;
    // The point is evaluated afresh because its texts may give another value than when
    // PointsChanged last ran. No exception is caught here, so an evaluation error reaches the
    // caller, whereas an infinite or NaN result just draws nothing.
    const TKVGraphPt p = m_points[0]->GetPoint();
    if (!std::isfinite(p.X) || !std::isfinite(p.Y))
        return;
    SetLocationX(p.X);
    SetLocationY(p.Y);
    TKVGraphRegion::Paint(Bitmap, AsMask, MaskColor);
}

QStringList TGraphRegionObject::WritePoints() const
{
    return GraphObjectPoints::Write(m_points);
}

void TGraphRegionObject::ReadPoints(const QStringList &List)
{
    // New points are made through AddPoint so that they get the evaluation handler. Fill and label
    // are then placed once, after the whole list has been read.
    GraphObjectPoints::Read(List, m_points, [this] { return AddPoint(); });
    PointsChanged();
}
