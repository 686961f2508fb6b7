/*
 * Gives each kind of edit object its type word, the drawn object it turns into, and the numeric
 * points that checks measure against. Drawing goes through one helper that asks the manager's
 * factory for an object by kind number. Lines, parabolas and the two curves trace their shape from
 * a few defining points, while the other kinds use the base class's plain point list. In the base
 * class, sample points feed path points and path points feed XOfY and YOfX, so overriding the
 * sampling also changes those lookups. The XML overrides run the base version first and then add
 * or correct their own attributes.
 */
#include "graphs/QVKXYGraphEditKinds.h"

#include "expr/QVKOrderedPairData.h"
#include "expr/QVKValue.h"
#include "graphkit/GraphManager.h"
#include "graphkit/GraphPlotRoutines.h"
#include "graphkit/GraphTextObject.h"
#include "graphkit/KVDataSpline.h"
#include "graphs/QVKEditPropHelpers.h"
#include "utils/AttrReaders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Answer for a coordinate the figure does not have. It compares unequal even to itself, so callers
// need isnan and not == to detect it.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Without a manager or a factory the answer is null, which CreateDrawnObject passes on as nothing
// to draw.
IEditableGraphObject *MakeDrawn(TGraphManager *Manager, int Kind)
{
    if (!Manager || !Manager->Factory())
        return nullptr;
    return Manager->Factory()->CreateObject(Manager->Graph(), Kind);
}

// Evenly spaced points from A to B, both included.
TKVGraphPtArray Evenly(const TKVGraphPt &A, const TKVGraphPt &B, int Count)
{
    TKVGraphPtArray result;
    result.reserve(std::size_t(Count));
    // Count must be at least 2, because Count - 1 is the divisor. From (0, 0) to (99, 0) with 100
    // points the step is 1, so point i lies at x = i and the last one is exactly B.
    for (int i = 0; i < Count; ++i)
        result.push_back(MakeGraphPt(A.X + i * (B.X - A.X) / (Count - 1), A.Y + i * (B.Y - A.Y) / (Count - 1)));
    return result;
}

} // namespace

// ------------------------------------------------------------------ line

TQVKXYGraphEditLine::TQVKXYGraphEditLine(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    TypeWord = QStringLiteral("line");
}

// DrawnKind is virtual, so the arrows share this method and get kinds 9 and 10 where a plain line
// gets 0.
IEditableGraphObject *TQVKXYGraphEditLine::CreateGraphObject(TGraphManager *Manager)
{
    return MakeDrawn(Manager, DrawnKind());
}

TKVGraphPtArray TQVKXYGraphEditLine::GetPathPoints()
{
    TKVGraphPtArray pts = GetNumericPoints();
    if (pts.size() < 2)
        return pts;
    // Points after the second are dropped. The size test above comes first because resize would
    // otherwise invent a missing point.
    pts.resize(2);
    if (IsInfinite) {
        double x0, x1, y0, y1;
        GetAxisRanges(x0, x1, y0, y1);
        TKVGraphPt a, b;
        // The clipped ends depend on the current axis ranges, so the path of an infinite line must
        // be computed anew after the ranges change.
        ExtendLineToRect(a, b, x0, x1, y0, y1, pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
        pts = {a, b};
    }
    return pts;
}

TKVGraphPtArray TQVKXYGraphEditLine::GetSamplePoints()
{
    const TKVGraphPtArray ends = GetPathPoints();
    if (ends.size() < 2)
        return ends;
    // Both ends count among the 100 samples, so neighbours are 1/99 of the length apart.
    return Evenly(ends[0], ends[1], 100);
}

// Works from the two defining points and not from the clipped path, so an infinite line also
// answers for a Y outside the axis rectangle.
double TQVKXYGraphEditLine::XOfY(double Y)
{
    if (GetPointCount() < 2)
        return NaN;
    const TKVGraphPt a = NumericPoint(0), b = NumericPoint(1);
    if (!IsInfinite) {
        // PointTolerance is a fraction of the axis range and is turned into graph units here. With
        // y from 0 to 10, ScaleDY(1) is 0.1 and t is ten times PointTolerance.
        const double t = PointTolerance / ScaleDY(1);
        if (Y < std::min(a.Y, b.Y) - t || Y > std::max(a.Y, b.Y) + t)
            return NaN;
    }
    // A horizontal line has no x for a y: raise rather than answer an
    // infinity that a comparison would take for a real value.
    return EditProps::Divide((Y - a.Y) * (b.X - a.X), b.Y - a.Y) + a.X;
}

double TQVKXYGraphEditLine::YOfX(double X)
{
    if (GetPointCount() < 2)
        return NaN;
    const TKVGraphPt a = NumericPoint(0), b = NumericPoint(1);
    if (!IsInfinite) {
        const double t = PointTolerance / ScaleDX(1);
        if (X < std::min(a.X, b.X) - t || X > std::max(a.X, b.X) + t)
            return NaN;
    }
    // A vertical line raises here, once X has passed the range test of a segment. For (1, 2) and
    // (3, 6) the slope is 2, so X = 2 gives 2 * (2 - 1) + 2 = 4.
    const double slope = EditProps::Divide(b.Y - a.Y, b.X - a.X);
    return slope * (X - a.X) + a.Y;
}

// Takes the middle of the defining points. The base method would average the two middle path
// points, which for an infinite line depend on where the axis rectangle cuts it. With one point
// the base answers that point, and with none it leaves Result unchanged.
void TQVKXYGraphEditLine::GetMidPoint(TQVKValue &Result)
{
    if (GetPointCount() < 2) {
        TQVKXYGraphEditObject::GetMidPoint(Result);
        return;
    }
    const TKVGraphPt a = NumericPoint(0), b = NumericPoint(1);
    VarOrderedPairCreate(TQVKValue::FromReal((a.X + b.X) / 2), TQVKValue::FromReal((a.Y + b.Y) / 2), Result);
}

TQVKXYGraphEditArrow1::TQVKXYGraphEditArrow1(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditLine(AOwner)
{
    TypeWord = QStringLiteral("arrow1");
    // Keeps the path between the two points and makes XOfY and YOfX answer NaN beyond them.
    IsInfinite = false;
}

TQVKXYGraphEditArrow2::TQVKXYGraphEditArrow2(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditLine(AOwner)
{
    // The line constructor has already stored "line", so the word must be replaced in this body,
    // which runs after it.
    TypeWord = QStringLiteral("arrow2");
    IsInfinite = false;
}

// ------------------------------------------------------------------ circle

TQVKXYGraphEditCircle::TQVKXYGraphEditCircle(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    TypeWord = QStringLiteral("circle");
}

// Sampling is inherited, so the path of a circle is the segment from the centre to the second
// point and not the circumference. XOfY and YOfX read that segment.
IEditableGraphObject *TQVKXYGraphEditCircle::CreateGraphObject(TGraphManager *Manager) { return MakeDrawn(Manager, 1); }

// Measured in graph units without axis scaling: centre (1, 2) and point (4, 6) give 5.
double TQVKXYGraphEditCircle::Radius() const
{
    if (GetPointCount() < 2)
        return 0;
    const TKVGraphPt c = NumericPoint(0), p = NumericPoint(1);
    return std::hypot(p.X - c.X, p.Y - c.Y);
}

// ------------------------------------------------------------------ parabola

TQVKXYGraphEditParabola::TQVKXYGraphEditParabola(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    TypeWord = QStringLiteral("parabola");
}

// The kind follows ParabolaType, 2 for type 0 and 3 otherwise, so the type must be set before
// drawing.
IEditableGraphObject *TQVKXYGraphEditParabola::CreateGraphObject(TGraphManager *Manager)
{
    return MakeDrawn(Manager, DrawnKind());
}

void TQVKXYGraphEditParabola::WriteToXML(TXmlNode Element)
{
    TQVKXYGraphEditObject::WriteToXML(Element);
    Element.SetAttribute(QStringLiteral("parabolatype"),
                         ParabolaType == 1 ? QStringLiteral("leftright") : QStringLiteral("updown"));
}

void TQVKXYGraphEditParabola::ReadFromXML(TXmlNode Element)
{
    TQVKXYGraphEditObject::ReadFromXML(Element);
    // The order of the words must match the values of ParabolaType: updown is 0 and leftright is
    // 1. The default is 0.
    ParabolaType = std::uint8_t(AttrToEnum(Element.Attribute(QStringLiteral("parabolatype")), {"updown", "leftright"}, 0));
}

TKVGraphPtArray TQVKXYGraphEditParabola::GetSamplePoints()
{
    if (GetPointCount() < 2)
        return GetNumericPoints();
    const TKVGraphPt v = NumericPoint(0), p = NumericPoint(1);
    double x0, x1, y0, y1;
    GetAxisRanges(x0, x1, y0, y1);
    TKVGraphPtArray result;
    // The curve is traced within the current axis ranges, so the samples change with them.
    SampleParabola(result, ParabolaType == 1, x0, x1, y0, y1, v.X, v.Y, p.X, p.Y);
    return result;
}

// The defining points are tried before the sampled path because a Y can belong to two places on
// the curve. With vertex (0, 0) and second point (2, 4), Y = 4 gives 2 and not -2. Any other Y
// takes the first path segment that holds it.
double TQVKXYGraphEditParabola::XOfY(double Y)
{
    for (int i = 0; i < std::min(2, GetPointCount()); ++i) {
        const TKVGraphPt p = NumericPoint(i);
        if (PlotSameValue(Y, p.Y))
            return p.X;
    }
    return TQVKXYGraphEditObject::XOfY(Y);
}

// Mirrors XOfY. It matters most for a parabola opening sideways, where one X can have two y
// values.
double TQVKXYGraphEditParabola::YOfX(double X)
{
    for (int i = 0; i < std::min(2, GetPointCount()); ++i) {
        const TKVGraphPt p = NumericPoint(i);
        if (PlotSameValue(X, p.X))
            return p.Y;
    }
    return TQVKXYGraphEditObject::YOfX(X);
}

// ------------------------------------------------------------------ point, region, text

TQVKXYGraphEditPoint::TQVKXYGraphEditPoint(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    TypeWord = QStringLiteral("point");
}

IEditableGraphObject *TQVKXYGraphEditPoint::CreateGraphObject(TGraphManager *Manager) { return MakeDrawn(Manager, 4); }

TQVKXYGraphEditRegion::TQVKXYGraphEditRegion(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditPoint(AOwner)
{
    // Replaces the word "point" stored by the base constructor.
    TypeWord = QStringLiteral("region");
}

IEditableGraphObject *TQVKXYGraphEditRegion::CreateGraphObject(TGraphManager *Manager)
{
    return MakeDrawn(Manager, 12);
}

void TQVKXYGraphEditRegion::ReadFromXML(TXmlNode Element)
{
    TQVKXYGraphEditPoint::ReadFromXML(Element);
    // Must follow the base read, which takes the colour from the element; whatever stood there is
    // overridden.
    Color = EditRegionColor;
}

TQVKXYGraphEditText::TQVKXYGraphEditText(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    TypeWord = QStringLiteral("text");
}

IEditableGraphObject *TQVKXYGraphEditText::CreateGraphObject(TGraphManager *Manager)
{
    IEditableGraphObject *obj = MakeDrawn(Manager, 11);
    // The words are handed over here because AssignToGraphObject copies only points and the
    // attributes shared by the kinds. If the component is of another class, the object is still
    // returned, without text.
    if (obj)
        if (auto *text = qobject_cast<TGraphTextObject *>(obj->GetComponent()))
            text->SetText(Text);
    return obj;
}

void TQVKXYGraphEditText::WriteToXML(TXmlNode Element)
{
    TQVKXYGraphEditObject::WriteToXML(Element);
    Element.SetAttribute(QStringLiteral("text"), Text);
}

void TQVKXYGraphEditText::ReadFromXML(TXmlNode Element)
{
    TQVKXYGraphEditObject::ReadFromXML(Element);
    Text = Element.Attribute(QStringLiteral("text"));
}

// ------------------------------------------------------------------ triangle, rectangle, polygon

TQVKXYGraphEditTriangle::TQVKXYGraphEditTriangle(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    TypeWord = QStringLiteral("triangle");
}

// The path is the list of corners as stored, so the side from the last corner back to the first is
// not part of it.
IEditableGraphObject *TQVKXYGraphEditTriangle::CreateGraphObject(TGraphManager *Manager)
{
    return MakeDrawn(Manager, 5);
}

TQVKXYGraphEditRectangle::TQVKXYGraphEditRectangle(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    TypeWord = QStringLiteral("rectangle");
}

IEditableGraphObject *TQVKXYGraphEditRectangle::CreateGraphObject(TGraphManager *Manager)
{
    return MakeDrawn(Manager, 6);
}

// The base read must come first, since the colour test looks at what it stored.
void TQVKXYGraphEditRectangle::ReadFromXML(TXmlNode Element)
{
    TQVKXYGraphEditObject::ReadFromXML(Element);
    // The line colour the tools never give a rectangle means the default.
    if (Color == EditObjectColor)
        Color = EditRectangleColor;
}

TKVGraphPtArray TQVKXYGraphEditRectangle::GetVertices()
{
    const TKVGraphPtArray pts = GetNumericPoints();
    if (pts.size() < 2)
        return pts;
    const TKVGraphPt a = pts[0], b = pts[1];
    // Walks round the outline so that neighbours share a side: corners (0, 0) and (4, 2) give (0,
    // 0), (0, 2), (4, 2), (4, 0).
    return {a, MakeGraphPt(a.X, b.Y), b, MakeGraphPt(b.X, a.Y)};
}

TQVKXYGraphEditPolygon::TQVKXYGraphEditPolygon(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    TypeWord = QStringLiteral("polygon");
}

IEditableGraphObject *TQVKXYGraphEditPolygon::CreateGraphObject(TGraphManager *Manager)
{
    return MakeDrawn(Manager, 13);
}

// ------------------------------------------------------------------ curves

TQVKXYGraphEditCurve3::TQVKXYGraphEditCurve3(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    TypeWord = QStringLiteral("curve3");
}

IEditableGraphObject *TQVKXYGraphEditCurve3::CreateGraphObject(TGraphManager *Manager)
{
    return MakeDrawn(Manager, 7);
}

TKVGraphPtArray TQVKXYGraphEditCurve3::GetSamplePoints()
{
    const TKVGraphPtArray pts = GetNumericPoints();
    if (pts.size() < 3)
        return pts;
    double x0 = -10, x1 = 10, y0 = -10, y1 = 10;
    // The owner is asked directly because the fallback here is -10..10, unlike the 0..10 of the
    // base GetAxisRanges. The values are set again in case a call that answered false had changed
    // them.
    if (Owner && !Owner->GetAxisRanges(x0, x1, y0, y1)) {
        x0 = y0 = -10;
        x1 = y1 = 10;
    }
    const double w = x1 - x0, h = y1 - y0;
    std::array<TKVGraphPt, 3> n;
    // Only the size of the range is divided out and no origin is subtracted, so multiplying by w
    // and h later restores graph units. With x from -10 to 10, w is 20 and x = 5 becomes 0.25.
    for (std::size_t i = 0; i < 3; ++i)
        n[i] = MakeGraphPt(pts[i].X / w, pts[i].Y / h);
    double ax, bx, cx, ay, by, cy;
    CalcCurve3Coefficients(n, ax, bx, cx, ay, by, cy);
    TKVGraphPtArray result;
    result.reserve(100);
    for (int i = 0; i < 100; ++i) {
        // Dividing by 99 makes t run from 0 to 1 with both ends included.
        const double t = i / 99.0;
        result.push_back(MakeGraphPt((ax * t * t + bx * t + cx) * w, (ay * t * t + by * t + cy) * h));
    }
    return result;
}

TQVKXYGraphEditCurve4::TQVKXYGraphEditCurve4(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    // The capital letter is written to XML as it stands; CreateEditObject ignores case, so the
    // word reads back.
    TypeWord = QStringLiteral("Curve4");
}

IEditableGraphObject *TQVKXYGraphEditCurve4::CreateGraphObject(TGraphManager *Manager)
{
    return MakeDrawn(Manager, 8);
}

TKVGraphPtArray TQVKXYGraphEditCurve4::GetSamplePoints()
{
    TKVGraphPtArray pts = GetNumericPoints();
    // A NaN would break the ordering that the sort below relies on, so points that are not all
    // finite are returned unsampled. An empty list passes this test and is caught by the size
    // check.
    const bool finite = std::all_of(pts.begin(), pts.end(),
                                    [](const TKVGraphPt &P) { return std::isfinite(P.X) && std::isfinite(P.Y); });
    if (pts.size() < 2 || !finite)
        return pts;
    // The spline leaves two points unsorted; sorting here first makes a
    // curve drawn right to left sample from its smallest x as well.
    std::stable_sort(pts.begin(), pts.end(), [](const TKVGraphPt &A, const TKVGraphPt &B) { return A.X < B.X; });
    TKVDataSpline spline;
    spline.SetEndCondition(0);
    for (const TKVGraphPt &p : pts)
        spline.AddPoint(p);
    spline.SortPoints();
    // The first and last points are the smallest and largest x only because the spline has been
    // sorted.
    const double xa = spline.GetPoint(0).X, xb = spline.GetPoint(spline.Count() - 1).X;
    TKVGraphPtArray result;
    result.reserve(100);
    for (int i = 0; i < 100; ++i) {
        const double x = xa + (xb - xa) * i / 99;
        result.push_back(MakeGraphPt(x, spline.YOfX(x)));
    }
    return result;
}

TQVKXYGraphEditPolyline::TQVKXYGraphEditPolyline(IQVKEditObjectOwner *AOwner) : TQVKXYGraphEditObject(AOwner)
{
    // CreateEditObject does not know this word and WriteEditObjects skips the class, so a polyline
    // is neither read from nor written to XML.
    TypeWord = QStringLiteral("polyline");
}
