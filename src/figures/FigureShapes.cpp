/*
 * Paints, hit-tests, reads, writes and imports the leaf shapes of a figure: lines, rectangles,
 * quarter arcs, ellipses, polygons and polylines. A shape keeps its form in unit coordinates and
 * leaves size and place to its matrix. Painting multiplies that matrix into P and maps local
 * points to window pixels; hit tests do the same but compare in world coordinates, so P is changed
 * by both. XML reading and writing start with the shared placement helpers and add the shape's own
 * attributes. Import takes one text line whose y values run downwards and turns them over with the
 * figure's height.
 */
#include "figures/FigureShapes.h"

#include "graphkit/Misc.h"
#include "utils/Exceptions.h"
#include "utils/FigureAttributes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

// Null for a painter that is not bitmap based; the two pattern helpers below then do nothing.
Bitmap32 *BitmapOf(TShapePainter &Painter)
{
    auto *gr32 = dynamic_cast<TGR32ShapePainter *>(&Painter);
    return gr32 ? gr32->Buffer() : nullptr;
}

// The stipple of Style in the fore colour, and the bitmap's pen colour.
void SetPattern(TShapePainter &Painter, TLineStyle Style, TColor Fore)
{
    if (Bitmap32 *b = BitmapOf(Painter)) {
        SetLineStylePattern(*b, LineStyleToGRLineStyle(Style), Color32Of(Fore));
        b->setPenColor(Color32Of(Fore));
    }
}

// The pattern lives in the bitmap that all shapes share, so a shape that set a stipple puts the
// solid one back, or the next shape would inherit it.
void ResetPattern(TShapePainter &Painter, TColor Fore)
{
    if (Bitmap32 *b = BitmapOf(Painter))
        SetLineStylePattern(*b, grSolid, Color32Of(Fore));
}

// Window pixels far beyond any bitmap are pinned so that sums of them stay
// inside int.
int Pixel(double V)
{
    // A NaN would pass through the clamp and make the conversion to int undefined. Infinities also
    // end at 0, not at the limit.
    if (!std::isfinite(V))
        return 0;
    return int(std::nearbyint(std::clamp(V, -1e9, 1e9)));
}

// Half the int range, so that the sum or difference of two clamped values still fits an int.
int ClampInt(long long V) { return int(std::clamp<long long>(V, INT_MIN / 2, INT_MAX / 2)); }

} // namespace

// A null ScaleDefault means that width and height are not read at all, which the line uses because
// it has a length instead; without ReadAngle the rotation stays as it was. Scales, insertion and
// rotation go through virtual setters, so a subclass may refuse or adapt them.
void ReadPlacement(TAbstractElement &E, TXmlNode Element, const QString &ScaleDefault, bool ReadAngle)
{
    // The shifts are handed on as text and may hold expressions, while origin and insertion point
    // are parsed to numbers here.
    E.SetTranslationX(ParseFigureStr(Element.Attribute(QStringLiteral("shiftx")), QStringLiteral("0")));
    E.SetTranslationY(ParseFigureStr(Element.Attribute(QStringLiteral("shifty")), QStringLiteral("0")));
    E.SetPositionX(ParseFigureFloat(Element.Attribute(QStringLiteral("originx")), 0));
    E.SetPositionY(ParseFigureFloat(Element.Attribute(QStringLiteral("originy")), 0));
    E.SetInsertionX(ParseFigureFloat(Element.Attribute(QStringLiteral("insertx")), 0));
    E.SetInsertionY(ParseFigureFloat(Element.Attribute(QStringLiteral("inserty")), 0));
    if (ReadAngle)
        E.SetRotation(ParseFigureStr(Element.Attribute(QStringLiteral("angle")), QStringLiteral("0.0")));
    if (!ScaleDefault.isNull()) {
        E.SetScaleX(ParseFigureStr(Element.Attribute(QStringLiteral("width")), ScaleDefault));
        E.SetScaleY(ParseFigureStr(Element.Attribute(QStringLiteral("height")), ScaleDefault));
    }
    E.ForeColor = ParseFigureColor(Element.Attribute(QStringLiteral("color")), 0);
}

// Appends the element and writes the attributes shared by the shapes; the caller adds the rest to
// the returned node. Shifts keep their text, while positions and insertion point are evaluated and
// written with four decimals. ReadPlacement does not take the name back.
TXmlNode WriteStart(TAbstractElement &E, TXmlNode Parent, const char *Tag)
{
    TXmlNode n = Parent.AppendElement(QLatin1String(Tag));
    n.SetAttribute(QStringLiteral("name"), E.Name());
    n.SetAttribute(QStringLiteral("shiftx"), E.TranslationX());
    n.SetAttribute(QStringLiteral("shifty"), E.TranslationY());
    n.SetAttribute(QStringLiteral("originx"), FigureNumberText(E.PositionX()));
    n.SetAttribute(QStringLiteral("originy"), FigureNumberText(E.PositionY()));
    n.SetAttribute(QStringLiteral("insertx"), FigureNumberText(E.GetInsertionX()));
    n.SetAttribute(QStringLiteral("inserty"), FigureNumberText(E.GetInsertionY()));
    return n;
}

namespace {

TLineStyle ReadStyle(TXmlNode Element)
{
    // The index found in the name table becomes the enum value, and the writers index the same
    // table with the enum, so both must keep the same order.
    return TLineStyle(ParseFigureEnum(Element.Attribute(QStringLiteral("style")), ElementLineStyleNames, lnSolid));
}

TElementFillStyle ReadFill(TXmlNode Element)
{
    return TElementFillStyle(ParseFigureEnum(Element.Attribute(QStringLiteral("fill")), FillStyleNames, fUnfilled));
}

// Distance test of the point (X, Y) against the segment A-B, all in world
// coordinates, with a tolerance of W pixels turned into world units.
bool SegmentHit(const TViewPort &ViewPort, const TDoublePt &A, const TDoublePt &B, double X, double Y, int W)
{
    const double dx = B.X - A.X, dy = B.Y - A.Y;
    const double l2 = dx * dx + dy * dy;
    // Written as a negation so that a NaN length is refused along with zero, before the division
    // below. A segment shrunk to a point is therefore never hit.
    if (!(l2 > 0))
        return false;
    // The foot of the perpendicular as a fraction of the segment. For A (0,0) and B (10,0) the
    // point (5,2) gives t 0.5 and distance 2, while (12,0) gives t 1.2 and misses: the tolerance
    // works sideways, not past the ends.
    const double t = ((X - A.X) * dx + (Y - A.Y) * dy) / l2;
    if (t < 0 || t > 1)
        return false;
    double ww = 0, wh = 0;
    ViewPort.WindowToWorldSize(QPoint(W, W), ww, wh);
    // The diagonal of a W x W pixel square, which also drops the signs of the two sizes. At one
    // world unit per pixel, W = 3 allows about 4.24 units.
    const double tolerance = std::hypot(ww, wh);
    return std::fabs((A.Y - Y) * dx - (A.X - X) * dy) / std::sqrt(l2) <= tolerance;
}

// The images of the unit square's corners under local . P.
void UnitSquare(TAbstractElement &E, TFigureMatrix &P, TDoublePtList &Corners)
{
    E.ApplyLocalMatrix(P);
    // In order round the square, so that the four images form an outline that does not cross
    // itself.
    static constexpr double c[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto &k : c) {
        TDoublePt p;
        MatrixTransformPoint(P, p, k[0], k[1]);
        Corners.AddPoint(p);
    }
}

} // namespace

// Tests the whole placed square, not the curve drawn in it: a click in the empty corner beside an
// arc or an ellipse counts as a hit. P holds local . P afterwards.
bool UnitSquareHit(TAbstractElement &E, TFigureMatrix &P, double X, double Y)
{
    TDoublePtList corners;
    UnitSquare(E, P, corners);
    return PointInPolygon(corners, X, Y);
}

// ---------------------------------------------------------------------------

TLineElement::TLineElement(TAbstractElement *AParent) : TAbstractElement(nullptr, AParent)
{
    // A line runs from local (0,0) to (1,0). Its length is the x scale, and the y scale of 0
    // leaves it without height.
    DropBrush();
    m_ScaleY.SetText(QStringLiteral("0"));
}

// Fills the four corners of a head whose point lies on Tip: the tip, one wing, the notch in the
// back edge and the other wing. With From (0,0), Tip (100,0), ArrowSize 12 and thickness 1, the
// head is 12 long and the points are (100,0), (88,-4), (92,0) and (88,4). Paint ends the shaft at
// the notch, index 2.
void TLineElement::ComputeArrowHead(std::array<QPoint, 4> &Arrow, QPoint From, QPoint Tip) const
{
    const int dx = ClampInt((long long)Tip.x() - From.x()), dy = ClampInt((long long)Tip.y() - From.y());
    const double l = std::nearbyint(IntHypot(dx, dy));
    double ux = 0, uy = 0, nx = 0, ny = 0;
    // With no length there is no direction: both vectors stay 0 and all four points fall on the
    // tip.
    if (l >= 1e-6) {
        ux = dx / l;
        uy = dy / l;
        nx = dy / l;
        ny = -dx / l;
    }
    // Each pixel of thickness above 1 makes the head 3 pixels longer: size 11 at thickness 3 gives
    // 17. A thickness below 1 counts as 1.
    const double r = double(ArrowSize) + 3.0 * (std::max(1, Thickness) - 1.0);
    const double h = r / 3;
    const double bx = Tip.x() - r * ux, by = Tip.y() - r * uy;
    Arrow[0] = Tip;
    Arrow[1] = QPoint(Pixel(bx + h * nx), Pixel(by + h * ny));
    Arrow[2] = QPoint(Pixel(bx + h * ux), Pixel(by + h * uy));
    Arrow[3] = QPoint(Pixel(bx - h * nx), Pixel(by - h * ny));
}

void TLineElement::Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P)
{
    if (!Visible)
        return;
    TAbstractElement::Paint(Painter, ViewPort, P);
    QPoint s = WindowPoint(ViewPort, P, 0, 0);
    QPoint t = WindowPoint(ViewPort, P, 1, 0);
    const bool head = ArrowStyle == arHead || ArrowStyle == arBoth;
    const bool tail = ArrowStyle == arTail || ArrowStyle == arBoth;
    // The head sits at local (1,0). The shaft is drawn back to the notch, so that a thick line
    // does not stick out past the tip. The tail then takes its direction from this moved end.
    if (head) {
        ComputeArrowHead(HeadArrow, s, t);
        t = HeadArrow[2];
    }
    if (tail) {
        ComputeArrowHead(TailArrow, t, s);
        s = TailArrow[2];
    }
    Painter.SetForeColor(ForeColor);
    Painter.MoveTo(s.x(), s.y());
    SetPattern(Painter, Style, ForeColor);
    auto *gr32 = dynamic_cast<TGR32ShapePainter *>(&Painter);
    // The stippled call has no thickness argument, so a patterned line ignores it. A painter that
    // is not bitmap based draws a plain line with the thickness, whatever the style.
    if (Style != lnSolid && gr32)
        gr32->StippledLineTo(t.x(), t.y());
    else
        Painter.LineTo(t.x(), t.y(), Thickness);
    // The solid pattern comes back before the heads are filled, and the back colour becomes the
    // line's own, so that the heads match the shaft.
    ResetPattern(Painter, ForeColor);
    Painter.SetBackColor(ForeColor);
    if (head)
        Painter.FilledPolygon(HeadArrow);
    if (tail)
        Painter.FilledPolygon(TailArrow);
}

bool TLineElement::HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y)
{
    ApplyLocalMatrix(P);
    TDoublePt a, b;
    MatrixTransformPoint(P, a, 0, 0);
    MatrixTransformPoint(P, b, 1, 0);
    // Half the thickness plus one pixel, but at least 3, so that thin lines can still be picked:
    // thickness 1 gives 3, thickness 8 gives 5.
    return SegmentHit(ViewPort, a, b, X, Y, std::max(Thickness / 2 + 1, 3));
}

void TLineElement::ReadFromXML(TXmlNode Element)
{
    // The null default keeps ReadPlacement away from width and height; the x scale comes from
    // "length" and the y scale is not touched.
    ReadPlacement(*this, Element, QString(), true);
    SetScaleX(ParseFigureStr(Element.Attribute(QStringLiteral("length")), QStringLiteral("10")));
    Style = ReadStyle(Element);
    ArrowStyle =
        TLineArrowStyle(ParseFigureEnum(Element.Attribute(QStringLiteral("arrows")), ArrowStyleNames, arNone));
    Thickness = ParseFigureInt(Element.Attribute(QStringLiteral("thickness")), 1);
    ArrowSize = ParseFigureInt(Element.Attribute(QStringLiteral("arrowsize")), 11);
}

void TLineElement::WriteToXML(TXmlNode Parent)
{
    TXmlNode n = WriteStart(*this, Parent, "line");
    n.SetAttribute(QStringLiteral("angle"), RotationText());
    n.SetAttribute(QStringLiteral("length"), ScaleXText());
    n.SetAttribute(QStringLiteral("color"), FigureColorText(ForeColor));
    n.SetAttribute(QStringLiteral("style"), ElementLineStyleNames[Style]);
    n.SetAttribute(QStringLiteral("arrows"), ArrowStyleNames[ArrowStyle]);
    n.SetAttribute(QStringLiteral("thickness"), QString::number(Thickness));
    n.SetAttribute(QStringLiteral("arrowsize"), QString::number(ArrowSize));
}

// Fields 1 to 4 are the two end points, field 5 the style and field 6 the thickness. The first
// point becomes the position, the distance the x scale and the direction the rotation.
void TLineElement::ImportText(const QString &Line)
{
    const TTDLFields f(Line);
    const int c1 = TDLToPixelX(f.Integer(1)), d1 = TDLToPixelY(f.Integer(2));
    const int c2 = TDLToPixelX(f.Integer(3)), d2 = TDLToPixelY(f.Integer(4));
    Style = LineStyleFromTDL(f.Word(5));
    Thickness = f.Integer(6);
    // The y difference is taken first minus second, because the text's y runs downwards and the
    // figure's upwards. Both are taken wide and checked before they are narrowed to int.
    const long long dx = (long long)c2 - c1, dy = (long long)d1 - d2;
    if (dx < INT_MIN || dx > INT_MAX || dy < INT_MIN || dy > INT_MAX)
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    SetScaleX(FigureNumberText(IntHypot(int(dx), int(dy))));
    // Points with equal x get their angle directly: y values 10 and 50 give dy -40 and so -90, a
    // line pointing down. Two equal points also get -90, with length 0.
    if (c1 != c2)
        SetRotation(FigureNumberText(VectorAngle(double(dy), double(dx)) * 180 / std::numbers::pi));
    else
        SetRotation(dy <= 0 ? QStringLiteral("-90") : QStringLiteral("90"));
    SetTranslationX(QStringLiteral("0"));
    SetTranslationY(QStringLiteral("0"));
    SetPositionX(c1);
    // The start is measured from the bottom: height 200 and y 30 give 170. FigureHeight is 0 when
    // the root is not a figure.
    SetPositionY(double(FigureHeight()) - d1);
}

// ---------------------------------------------------------------------------

TRectangleElement::TRectangleElement(TAbstractElement *AParent) : TAbstractElement(nullptr, AParent) {}

void TRectangleElement::Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P)
{
    if (!Visible)
        return;
    TAbstractElement::Paint(Painter, ViewPort, P);
    // All four corners are mapped one by one, so a rotated rectangle stays rotated in the window.
    const std::array<QPoint, 4> pts{WindowPoint(ViewPort, P, 0, 0), WindowPoint(ViewPort, P, 1, 0),
                                    WindowPoint(ViewPort, P, 1, 1), WindowPoint(ViewPort, P, 0, 1)};
    Painter.SetBackColor(BackColor);
    Painter.SetForeColor(ForeColor);
    SetPattern(Painter, Style, ForeColor);
    if (FillStyle == fSolid)
        Painter.FilledPolygon(pts);
    else
        Painter.Polygon(pts);
    ResetPattern(Painter, ForeColor);
}

bool TRectangleElement::HitTest(const TViewPort &, TFigureMatrix &P, double X, double Y)
{
    // The inside counts as a hit even when the rectangle is unfilled.
    return UnitSquareHit(*this, P, X, Y);
}

void TRectangleElement::ReadFromXML(TXmlNode Element)
{
    ReadPlacement(*this, Element, QStringLiteral("0"), true);
    BackColor = ParseFigureColor(Element.Attribute(QStringLiteral("backcolor")), 0xFFFFFF);
    FillStyle = ReadFill(Element);
    Style = ReadStyle(Element);
}

void TRectangleElement::WriteToXML(TXmlNode Parent)
{
    TXmlNode n = WriteStart(*this, Parent, "rectangle");
    n.SetAttribute(QStringLiteral("angle"), RotationText());
    n.SetAttribute(QStringLiteral("width"), ScaleXText());
    n.SetAttribute(QStringLiteral("height"), ScaleYText());
    n.SetAttribute(QStringLiteral("color"), FigureColorText(ForeColor));
    n.SetAttribute(QStringLiteral("backcolor"), FigureColorText(BackColor));
    n.SetAttribute(QStringLiteral("fill"), FillStyleNames[FillStyle]);
    n.SetAttribute(QStringLiteral("style"), ElementLineStyleNames[Style]);
}

void TRectangleElement::ImportText(const QString &Line)
{
    const TTDLFields f(Line);
    const double h = FigureHeight();
    // The y values stay unscaled here, because the second one is moved by one text pixel before
    // its scaling.
    const int x1 = TDLToPixelX(f.Integer(1)), y1 = f.Integer(2);
    const int x2 = TDLToPixelX(f.Integer(3)), y2 = f.Integer(4);
    // The bottom edge is taken one text pixel up, before the scaling.
    const double ya = h - TDLToPixelY(int(std::max<long long>((long long)y2 - 1, INT_MIN)));
    const double yb = h - TDLToPixelY(y1);
    FillStyle = FillStyleFromTDL(f.Word(5));
    // The corners may be given in any order. Sorting them keeps the scales from going negative and
    // makes the position the lower left corner: edges at 170 and 120 give position 120 and height
    // 50.
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double bottom = std::min(ya, yb), top = std::max(ya, yb);
    SetScaleX(FigureNumberText(right - left));
    SetScaleY(FigureNumberText(top - bottom));
    SetPositionX(left);
    SetPositionY(bottom);
}

// ---------------------------------------------------------------------------

TArcElement::TArcElement(TAbstractElement *AParent) : TAbstractElement(nullptr, AParent) {}

void TArcElement::Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P)
{
    if (!Visible)
        return;
    TAbstractElement::Paint(Painter, ViewPort, P);
    // The circle about local (0,1) runs through local (0,0) and (1,1), so these two corners give
    // both the box and the ends of the curve.
    const QPoint a = WindowPoint(ViewPort, P, 0, 0);
    const QPoint b = WindowPoint(ViewPort, P, 1, 1);
    Painter.SetBackColor(BackColor);
    Painter.SetForeColor(ForeColor);
    // The painter centres a quarter arc on a corner chosen by the start
    // angle; the angle is picked so that the corner is local (0,1) however
    // the axes lie in the window.
    if (a.x() < b.x()) {
        // Which case holds depends on how a lies to b. With a = (10,80) and b = (60,30) the box is
        // (10,30)-(60,80) and the angles 270 to 360, which centres the arc on the upper left
        // corner (10,30), the image of local (0,1).
        if (a.y() < b.y())
            Painter.Arc(a.x(), a.y(), b.x(), b.y(), 0, 90);
        else
            Painter.Arc(a.x(), b.y(), b.x(), a.y(), 270, 360);
    } else {
        if (a.y() < b.y())
            Painter.Arc(b.x(), a.y(), a.x(), b.y(), 90, 180);
        else
            Painter.Arc(b.x(), b.y(), a.x(), a.y(), 180, 270);
    }
}

bool TArcElement::HitTest(const TViewPort &, TFigureMatrix &P, double X, double Y)
{
    return UnitSquareHit(*this, P, X, Y);
}

void TArcElement::ReadFromXML(TXmlNode Element) { ReadPlacement(*this, Element, QStringLiteral("0"), true); }

// The arc angle is not written: import has already turned it into the position and the signs of
// the scales, which are.
void TArcElement::WriteToXML(TXmlNode Parent)
{
    TXmlNode n = WriteStart(*this, Parent, "arc");
    n.SetAttribute(QStringLiteral("angle"), RotationText());
    n.SetAttribute(QStringLiteral("width"), ScaleXText());
    n.SetAttribute(QStringLiteral("height"), ScaleYText());
    n.SetAttribute(QStringLiteral("color"), FigureColorText(ForeColor));
}

void TArcElement::ImportText(const QString &Line)
{
    const TTDLFields f(Line);
    const double h = FigureHeight();
    const double c1 = TDLToPixelX(f.Integer(1)), d1 = TDLToPixelY(f.Integer(2));
    const double c2 = TDLToPixelX(f.Integer(3)), d2 = TDLToPixelY(f.Integer(4));
    ArcAngle = ArcAngleFromTDL(f.Word(5));
    const double dx = c2 - c1, dy = d1 - d2;
    // Picks the box corner that becomes local (0,0), with signed scales that put the centre, local
    // (0,1), on the right corner. For points (10,20) and (60,90) at height 200, dx is 50 and dy
    // -70. The default centres on (10,110), 90 on (60,110), 180 on (60,180) and 270 on (10,180).
    double px = c1, py = h - d1, sx = dx, sy = dy;
    switch (ArcAngle) {
    case 90:
        px = c2, py = h - d1, sx = -dx, sy = dy;
        break;
    case 180:
        px = c2, py = h - d2, sx = -dx, sy = -dy;
        break;
    case 270:
        px = c1, py = h - d2, sx = dx, sy = -dy;
        break;
    default:
        break;
    }
    SetPositionX(px);
    SetPositionY(py);
    SetScaleX(FigureNumberText(sx));
    SetScaleY(FigureNumberText(sy));
}

// ---------------------------------------------------------------------------

TEllipseElement::TEllipseElement(TAbstractElement *AParent) : TAbstractElement(nullptr, AParent) {}

// Makes room for Count points without keeping the old ones, so the caller has to fill them all.
// The buffer may be longer than Count.
void TEllipseElement::EnsurePointBuffer(int Count)
{
    if (Count > MaxWindowPoints)
        throw ERangeError(QStringLiteral("Range check error"));
    m_Count = Count;
    const int capacity = int(m_Buffer.size());
    // A quarter of spare room saves reallocating while the size changes a little: 100 points make
    // a buffer of 125, which then serves counts from 63 to 125. A smaller count frees the surplus.
    if (capacity >= Count && Count >= capacity / 2.0)
        return;
    // The swap frees the old memory before the new is asked for, so both are never held together.
    std::vector<QPoint>().swap(m_Buffer);
    if (Count > 0)
        m_Buffer.resize(std::size_t(std::nearbyint(1.25 * Count)));
}

void TEllipseElement::Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P)
{
    if (!Visible)
        return;
    TAbstractElement::Paint(Painter, ViewPort, P);
    // Angle and scales are taken from the full product P, so turns and scales of the parent groups
    // count too.
    double theta = 0, sx = 0, sy = 0;
    MatrixDecompose(P, theta, sx, sy);
    QPoint size;
    ViewPort.WorldToWindowSize(size, sx, sy);
    const int w = size.x(), h = size.y();
    const QPoint c = WindowPoint(ViewPort, P, 0.5, 0.5);
    Painter.SetBackColor(BackColor);
    Painter.SetForeColor(ForeColor);
    // An ellipse flattened to nothing in one direction is drawn as a line between two opposite
    // corners of its box.
    if (w == 0 || h == 0) {
        const QPoint a = WindowPoint(ViewPort, P, 0, 0), b = WindowPoint(ViewPort, P, 1, 1);
        Painter.MoveTo(a.x(), a.y());
        Painter.LineTo(b.x(), b.y(), 1);
        return;
    }
    const double turns = std::fabs(theta) / 90;
    // A circle, or an ellipse turned by whole quarters, fits an upright box and goes to the
    // painter's own ellipse call; anything else is drawn as a polygon below.
    if (std::abs((long long)w) == std::abs((long long)h) || turns - std::floor(turns) < 1e-6) {
        // An odd number of quarter turns exchanges width and height: 90 and -90 swap, 180 does
        // not.
        const bool swap = (long long)std::nearbyint(theta / 90) % 2 != 0;
        const long long ww = swap ? h : w, hh = swap ? w : h;
        // The far edges are built from the near ones, so an odd size keeps its full width: centre
        // 100 and width 51 give 75 and 126.
        const int x1 = ClampInt(c.x() - ww / 2), y1 = ClampInt(c.y() - hh / 2);
        const int x2 = ClampInt((long long)x1 + ww), y2 = ClampInt((long long)y1 + hh);
        if (FillStyle == fSolid)
            Painter.FilledEllipse(x1, y1, x2, y2);
        else
            Painter.Ellipse(x1, y1, x2, y2);
        return;
    }
    // The number of points grows with the shorter half axis: 30 pixels give 31 points, and below
    // about 20 pixels the minimum of 20 applies. Neither axis is 0 here, so the divisions for e
    // hold.
    const double a = std::fabs(double(w)) / 2, b = std::fabs(double(h)) / 2;
    double n = 0, e = 0, phase = 0;
    if (a > b) {
        n = std::nearbyint(std::numbers::pi * b / 3);
        e = std::sqrt(a * a - b * b) / a;
    } else {
        n = std::nearbyint(std::numbers::pi * a / 3);
        e = std::sqrt(b * b - a * a) / b;
        // When the vertical axis is the longer one, the spacing is turned by a quarter, so that
        // the dense points fall on its ends.
        phase = std::numbers::pi / 2;
    }
    // Checked before the count reaches an int or a buffer.
    if (!(n <= MaxWindowPoints))
        throw ERangeError(QStringLiteral("Range check error"));
    const int count = std::max(20, int(n));
    EnsurePointBuffer(count);
    const double ct = std::cos(theta * std::numbers::pi / 180), st = std::sin(theta * std::numbers::pi / 180);
    for (int i = 0; i < count; ++i) {
        const double v = 2 * std::numbers::pi * i / count;
        // Shifts the even steps so that points lie closer together at the ends of the long axis,
        // where the curve bends most. The shift grows with the eccentricity e.
        const double v2 = v - 0.25 * e * std::sin(2 * v) - phase;
        const double cv = std::cos(v2), sv = std::sin(v2);
        // Window y runs downwards, hence the minus sign: at theta 90 the point for v2 = 0 lies at
        // (0,-a) from the centre, straight above it.
        m_Buffer[std::size_t(i)] = QPoint(ClampInt((long long)c.x() + Pixel(ct * a * cv + st * b * sv)),
                                          ClampInt((long long)c.y() + Pixel(ct * b * sv - st * a * cv)));
    }
    // Only the first count entries belong to this ellipse; the buffer may hold spare ones behind
    // them.
    const std::span<const QPoint> pts(m_Buffer.data(), std::size_t(count));
    if (FillStyle == fSolid)
        Painter.FilledPolygon(pts);
    else
        Painter.Polygon(pts);
}

bool TEllipseElement::HitTest(const TViewPort &, TFigureMatrix &P, double X, double Y)
{
    return UnitSquareHit(*this, P, X, Y);
}

void TEllipseElement::ReadFromXML(TXmlNode Element)
{
    ReadPlacement(*this, Element, QStringLiteral("0"), true);
    BackColor = ParseFigureColor(Element.Attribute(QStringLiteral("backcolor")), 0xFFFFFF);
    FillStyle = ReadFill(Element);
}

void TEllipseElement::WriteToXML(TXmlNode Parent)
{
    TXmlNode n = WriteStart(*this, Parent, "ellipse");
    n.SetAttribute(QStringLiteral("angle"), RotationText());
    n.SetAttribute(QStringLiteral("width"), ScaleXText());
    n.SetAttribute(QStringLiteral("height"), ScaleYText());
    n.SetAttribute(QStringLiteral("color"), FigureColorText(ForeColor));
    n.SetAttribute(QStringLiteral("backcolor"), FigureColorText(BackColor));
    n.SetAttribute(QStringLiteral("fill"), FillStyleNames[FillStyle]);
}

void TEllipseElement::ImportText(const QString &Line)
{
    const TTDLFields f(Line);
    const double h = FigureHeight();
    const int cx = f.Integer(1), cy = f.Integer(2), rx = f.Integer(3), ry = f.Integer(4);
    // The radii are doubled as ints below, so a value whose double would not fit is refused first.
    if (std::abs((long long)rx) > INT_MAX / 2 || std::abs((long long)ry) > INT_MAX / 2)
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    FillStyle = FillStyleFromTDL(f.Word(5));
    SetScaleX(QString::number(TDLToPixelX(2 * rx)));
    SetScaleY(QString::number(TDLToPixelY(2 * ry)));
    // With the insertion point in the middle of the unit square, the position is the ellipse's
    // centre and the imported centre can be stored as it is.
    SetInsertionX(0.5);
    SetInsertionY(0.5);
    SetPositionX(TDLToPixelX(cx));
    SetPositionY(h - TDLToPixelY(cy));
}

// ---------------------------------------------------------------------------

TPolyElement::TPolyElement(TAbstractElement *AParent) : TAbstractElement(nullptr, AParent) {}

// Copies the points as they are, without fitting them to the unit square. Points must not be this
// element's own list, which is emptied before the copy.
void TPolyElement::SetPoints(const TDoublePtList &Points)
{
    m_Points.ClearPoints();
    for (int i = 0; i < Points.Count(); ++i)
        m_Points.AddXY(Points.GetX(i), Points.GetY(i));
    // The window buffer follows at the next paint, which checks its size.
    if (Points.Count() <= MaxWindowPoints && int(m_Window.size()) != Points.Count())
        std::vector<QPoint>(std::size_t(Points.Count())).swap(m_Window);
}

// Fits the points to the unit square and moves their size into the scales. Corner returns the low
// corner of their box, which the caller needs to place the element.
void TPolyElement::SetWorldPoints(const TDoublePtList &Points, TDoublePt &Corner)
{
    // Taken before the scales change, since the world place of the insertion point depends on
    // them; the last step puts it back there.
    TDoublePt insertion;
    GetWorldInsertion(insertion);
    SetPoints(Points);
    if (m_Points.Count() == 0) {
        SetScaleX(QStringLiteral("0"));
        SetScaleY(QStringLiteral("0"));
        Corner = TDoublePt{0, 0};
    } else {
        // Starts from the first point, which is why the empty list is handled apart.
        double minX = m_Points.GetX(0), maxX = minX, minY = m_Points.GetY(0), maxY = minY;
        for (int i = 1; i < m_Points.Count(); ++i) {
            minX = std::min(minX, m_Points.GetX(i));
            maxX = std::max(maxX, m_Points.GetX(i));
            minY = std::min(minY, m_Points.GetY(i));
            maxY = std::max(maxY, m_Points.GetY(i));
        }
        const double w = maxX - minX, hb = maxY - minY;
        for (int i = 0; i < m_Points.Count(); ++i) {
            // The x values 10, 30 and 20 become 0, 1 and 0.5 with a scale of 20. An extent of 1e-6
            // or less gives 0 instead of a division by almost nothing.
            m_Points.SetX(i, w > 1e-6 ? (m_Points.GetX(i) - minX) / w : 0);
            m_Points.SetY(i, hb > 1e-6 ? (m_Points.GetY(i) - minY) / hb : 0);
        }
        SetScaleX(FigureNumberText(w));
        SetScaleY(FigureNumberText(hb));
        Corner = TDoublePt{minX, minY};
    }
    MoveInsertionTo(insertion.X, insertion.Y);
}

// Only fills the window points; the subclasses test Visible before the call and draw after it.
void TPolyElement::Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P)
{
    if (m_Points.Count() > MaxWindowPoints)
        throw ERangeError(QStringLiteral("Range check error"));
    TAbstractElement::Paint(Painter, ViewPort, P);
    // The size must match exactly, because the subclasses hand the whole buffer to the painter.
    if (int(m_Window.size()) != m_Points.Count())
        std::vector<QPoint>(std::size_t(m_Points.Count())).swap(m_Window);
    for (int i = 0; i < m_Points.Count(); ++i)
        m_Window[std::size_t(i)] = WindowPoint(ViewPort, P, m_Points.GetX(i), m_Points.GetY(i));
}

// Appends to Result without clearing it, and leaves local . P in P.
void TPolyElement::WorldPoints(TFigureMatrix &P, TDoublePtList &Result)
{
    ApplyLocalMatrix(P);
    for (int i = 0; i < m_Points.Count(); ++i) {
        TDoublePt p;
        MatrixTransformPoint(P, p, m_Points.GetX(i), m_Points.GetY(i));
        Result.AddPoint(p);
    }
}

void TPolyElement::ReadPoints(TXmlNode Element)
{
    TDoublePtList pts;
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        // Other children, such as blank text, are skipped, so an element without points gets an
        // empty list. A missing coordinate counts as 0.
        if (!child.IsElement() || child.Name().compare(QLatin1String("point"), Qt::CaseInsensitive) != 0)
            continue;
        pts.AddXY(ParseFigureFloat(child.Attribute(QStringLiteral("x")), 0),
                  ParseFigureFloat(child.Attribute(QStringLiteral("y")), 0));
    }
    // The stored points are already in unit coordinates and the scales come from width and height,
    // so they are not fitted again.
    SetPoints(pts);
}

void TPolyElement::WritePoints(TXmlNode Element)
{
    // Unit coordinates keep four decimals: 1/3 is written as 0.3333, which at a width of 3000
    // moves the point by 0.1.
    for (int i = 0; i < m_Points.Count(); ++i) {
        TXmlNode p = Element.AppendElement(QStringLiteral("point"));
        p.SetAttribute(QStringLiteral("x"), FigureNumberText(m_Points.GetX(i)));
        p.SetAttribute(QStringLiteral("y"), FigureNumberText(m_Points.GetY(i)));
    }
}

void TPolygonElement::Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P)
{
    if (!Visible)
        return;
    TPolyElement::Paint(Painter, ViewPort, P);
    Painter.SetForeColor(ForeColor);
    Painter.SetBackColor(BackColor);
    SetPattern(Painter, Style, ForeColor);
    if (FillStyle == fSolid)
        Painter.FilledPolygon(m_Window);
    else
        Painter.Polygon(m_Window);
    ResetPattern(Painter, ForeColor);
}

bool TPolygonElement::HitTest(const TViewPort &, TFigureMatrix &P, double X, double Y)
{
    TDoublePtList pts;
    WorldPoints(P, pts);
    // The inside counts even when the polygon is unfilled.
    return PointInPolygon(pts, X, Y);
}

void TPolygonElement::ReadFromXML(TXmlNode Element)
{
    ReadPlacement(*this, Element, QStringLiteral("0"), false);
    BackColor = ParseFigureColor(Element.Attribute(QStringLiteral("backcolor")), 0xFFFFFF);
    FillStyle = ReadFill(Element);
    Style = ReadStyle(Element);
    ReadPoints(Element);
}

void TPolygonElement::WriteToXML(TXmlNode Parent)
{
    TXmlNode n = WriteStart(*this, Parent, "polygon");
    n.SetAttribute(QStringLiteral("color"), FigureColorText(ForeColor));
    n.SetAttribute(QStringLiteral("backcolor"), FigureColorText(BackColor));
    n.SetAttribute(QStringLiteral("fill"), FillStyleNames[FillStyle]);
    n.SetAttribute(QStringLiteral("width"), ScaleXText());
    n.SetAttribute(QStringLiteral("height"), ScaleYText());
    n.SetAttribute(QStringLiteral("style"), ElementLineStyleNames[Style]);
    WritePoints(n);
}

void TPolygonElement::ImportText(const QString &Line)
{
    const TTDLFields f(Line);
    // Field 1 is the number of points, the pairs start at field 2 and the fill word follows them.
    // Three points use fields 2 to 7 and put the fill word in field 8.
    const int n = f.Integer(1);
    // The count is checked against the fields the line really has, so a
    // large count neither reads past the line nor sizes a list.
    if (n < 0 || n > (f.Count() - 2) / 2)
        f.Number(f.Count());
    const double h = FigureHeight();
    TDoublePtList pts;
    for (int i = 0; i < n; ++i)
        pts.AddXY(TDLToWorldX(f.Number(2 + 2 * i)), h - TDLToWorldY(f.Number(3 + 2 * i)));
    if (n > 0) {
        SetPositionX(pts.GetX(n - 1));
        SetPositionY(pts.GetY(n - 1));
    }
    SetInsertionX(0);
    SetInsertionY(0);
    TDoublePt corner;
    SetWorldPoints(pts, corner);
    // The low corner is local (0,0), so with the insertion point at 0 this puts the points back in
    // place: (10,20) and (30,60) become (0,0) and (1,1) with scales 20 and 40, and position
    // (10,20) maps them back.
    SetPositionX(corner.X);
    SetPositionY(corner.Y);
    FillStyle = FillStyleFromTDL(f.Word(2 + 2 * n));
}

// An open line has nothing to fill, so the brush is dropped.
TPolylineElement::TPolylineElement(TAbstractElement *AParent) : TPolyElement(AParent) { DropBrush(); }

void TPolylineElement::Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P)
{
    if (!Visible)
        return;
    TPolyElement::Paint(Painter, ViewPort, P);
    Painter.SetForeColor(ForeColor);
    SetPattern(Painter, Style, ForeColor);
    Painter.Polyline(m_Window);
    ResetPattern(Painter, ForeColor);
}

bool TPolylineElement::HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y)
{
    TDoublePtList pts;
    WorldPoints(P, pts);
    // The pen width plus 2 pixels of reach; a missing pen counts as width 1.
    const int w = (Pen() ? Pen()->Width : 1) + 2;
    // Tests the segments between neighbouring points and none from the last back to the first.
    // Fewer than two points can never be hit.
    for (int i = 0; i + 1 < pts.Count(); ++i) {
        TDoublePt a, b;
        pts.GetPoint(i, a);
        pts.GetPoint(i + 1, b);
        if (SegmentHit(ViewPort, a, b, X, Y, w))
            return true;
    }
    return false;
}

void TPolylineElement::ReadFromXML(TXmlNode Element)
{
    // No angle is read, and WriteToXML writes none.
    ReadPlacement(*this, Element, QStringLiteral("0"), false);
    Style = ReadStyle(Element);
    ReadPoints(Element);
}

void TPolylineElement::WriteToXML(TXmlNode Parent)
{
    TXmlNode n = WriteStart(*this, Parent, "polyline");
    n.SetAttribute(QStringLiteral("color"), FigureColorText(ForeColor));
    n.SetAttribute(QStringLiteral("width"), ScaleXText());
    n.SetAttribute(QStringLiteral("height"), ScaleYText());
    n.SetAttribute(QStringLiteral("style"), ElementLineStyleNames[Style]);
    WritePoints(n);
}
