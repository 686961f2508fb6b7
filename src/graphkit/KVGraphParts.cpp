/*
 * Connects the parts of a graph (plots, flood-filled regions, polygons, labels and movable blobs)
 * to the graph that holds them, and draws or hit-tests those kinds whose picture is made here. A
 * part finds its graph through GetGraph(), converts its own axis values to pixels with that
 * graph's axes, and reports edits through Changed(), which ends in the graph's GraphChanged().
 * Blobs differ: they pass new locations through ConstrainLocation(), and MoveTo() repaints the
 * layer of the outermost blob instead of reporting a changed graph. Focus and mouse following are
 * kept in the graph, so at most one blob can hold each.
 */
#include "graphkit/KVGraphParts.h"

#include "equation/EqDocument.h"
#include "graphkit/Misc.h"
#include "utils/KVMath.h"
#include "platform/paint/QtPaint.h"

#include <QPainter>

#include <cmath>

// ------------------------------------------------------------------ part

TKVGraphPart::TKVGraphPart(QObject *AOwner, TKVGraphPartKind Kind)
    : QObject(AOwner)
    , m_kind(Kind)
{
}

// Files the part only when its direct parent is a graph; a part owned by another part stays
// unfiled and reaches the graph through GetGraph(). The constructors of the kinds call this rather
// than the base constructor, so the members of that kind are already initialised when InsertPart
// receives the pointer. Classes derived further are not yet constructed at that point.
void TKVGraphPart::FileWithOwner()
{
    if (auto *graph = qobject_cast<TKVCustomGraph *>(parent()))
        graph->InsertPart(this);
}

TKVGraphPart::~TKVGraphPart()
{
    // The derived object is already destroyed here, so RemovePart may treat the pointer only as a
    // plain TKVGraphPart: a virtual call would not reach the derived class. A part that was never
    // filed has nothing to undo.
    if (m_filedWith)
        m_filedWith->RemovePart(this);
}

void TKVGraphPart::SetVisible(bool Value)
{
    // Setting the value it already has returns before Changed(), so the graph hears only of real
    // changes. The other setters follow the same pattern.
    if (m_visible == Value)
        return;
    m_visible = Value;
    Changed();
}

void TKVGraphPart::SetUseAltYAxis(bool V)
{
    if (m_useAltYAxis == V)
        return;
    m_useAltYAxis = V;
    Changed();
}

double TKVGraphPart::DistanceTo(int, int)
{
    // A negative distance means there is nothing to measure against; 0 would count as a direct
    // hit.
    return -1;
}

TKVCustomGraph *TKVGraphPart::GetGraph() const
{
    // A part filed with a graph is owned by it, also while the graph frees
    // its parts with them taken off its children.
    if (m_filedWith)
        return m_filedWith;
    QObject *owner = parent();
    if (auto *graph = qobject_cast<TKVCustomGraph *>(owner))
        return graph;
    // A part nested in another part asks its owner, and so on upward, until a graph is found. The
    // result is null when the chain of parents ends without one, so callers must be ready for
    // that.
    if (auto *part = qobject_cast<TKVGraphPart *>(owner))
        return part->GetGraph();
    return nullptr;
}

void TKVGraphPart::Changed()
{
    // Without a graph the new value is simply stored, which lets a part be set up before it
    // belongs to one.
    if (TKVCustomGraph *g = GetGraph())
        g->GraphChanged();
}

// Needs a graph: the result of GetGraph() is used unchecked, so the paint and hit-test methods
// test for null before they convert coordinates.
TKVGraphAxis *TKVGraphPart::GetXAxis() const
{
    return GetGraph()->AxisX();
}

TKVGraphAxis *TKVGraphPart::GetYAxis() const
{
    TKVCustomGraph *g = GetGraph();
    return m_useAltYAxis ? g->AltAxisY() : g->AxisY();
}

// Generates a setter that stores and reports a value only if it differs. The test is a plain ==,
// and NaN never equals itself, so a double field set to NaN again would report a change each time;
// the label locations therefore have handwritten setters further down.
#define PART_SETTER(Class, Name, Type, field)                                                                  \
    void Class::Set##Name(Type V)                                                                              \
    {                                                                                                          \
        if (field == V)                                                                                        \
            return;                                                                                            \
        field = V;                                                                                             \
        Changed();                                                                                             \
    }

// ------------------------------------------------------------------ plot

TKVGraphCustomPlot::TKVGraphCustomPlot(QObject *AOwner)
    : TKVGraphPart(AOwner, TKVGraphPartKind::Plot)
{
    FileWithOwner();
}

PART_SETTER(TKVGraphCustomPlot, Color, TColor, m_color)
PART_SETTER(TKVGraphCustomPlot, LineStyle, TKVGRLineStyle, m_lineStyle)
PART_SETTER(TKVGraphCustomPlot, NoRegion, bool, m_noRegion)
PART_SETTER(TKVGraphCustomPlot, NoClip, bool, m_noClip)

// ---------------------------------------------------------------- region

TKVGraphRegion::TKVGraphRegion(QObject *AOwner)
    : TKVGraphPart(AOwner, TKVGraphPartKind::Region)
{
    FileWithOwner();
}

PART_SETTER(TKVGraphRegion, Color, TColor, m_color)
PART_SETTER(TKVGraphRegion, LocationX, double, m_locationX)
PART_SETTER(TKVGraphRegion, LocationY, double, m_locationY)
PART_SETTER(TKVGraphRegion, OffsetX, int, m_offsetX)
PART_SETTER(TKVGraphRegion, OffsetY, int, m_offsetY)
PART_SETTER(TKVGraphRegion, DrawMarker, bool, m_drawMarker)
PART_SETTER(TKVGraphRegion, MarkerCOlor, Color32, m_markerColor)

QPoint TKVGraphRegion::SeedPixel() const
{
    // The offsets are in pixels, with positive OffsetY pointing up although pixel rows grow
    // downward. A location at pixel (100, 80) with offsets 5 and 10 gives the seed (105, 70).
    return QPoint(XToPixel(m_locationX) + m_offsetX, YToPixel(m_locationY) - m_offsetY);
}

void TKVGraphRegion::Paint(Bitmap32 &Bitmap, bool, Color32 MaskColor)
{
    if (!Visible() || !GetGraph())
        return;
    const QPoint seed = SeedPixel();
    const Color32 fill = Color32Of(m_color, 0);
    // The flood starts at the seed, so what it covers depends on what is in the bitmap at this
    // moment; the plots have to be painted as a mask beforehand. MaskColor is passed with its top
    // byte cleared, so 0xFF112233 becomes 0x00112233.
    Bitmap.floodFill(seed.x(), seed.y(), MaskColor & 0x00FFFFFFu, fill);
}

// Uses the same seed as Paint(), so the marker sits exactly where the fill starts. It is a
// separate step because a marker drawn before the flood would be part of the picture the flood
// runs through.
void TKVGraphRegion::PaintMarker(Bitmap32 &Bitmap)
{
    if (!Visible() || !m_drawMarker || !GetGraph())
        return;
    const QPoint seed = SeedPixel();
    DrawRegionMarker(Bitmap, seed.x(), seed.y(), m_markerColor, false, 0);
}

// ----------------------------------------------------------------- shape

TKVGraphShape::TKVGraphShape(QObject *AOwner)
    : TKVGraphPart(AOwner, TKVGraphPartKind::Shape)
{
    FileWithOwner();
}

PART_SETTER(TKVGraphShape, Filled, bool, m_filled)
PART_SETTER(TKVGraphShape, Outlined, bool, m_outlined)
PART_SETTER(TKVGraphShape, FillColor, Color32, m_fillColor)
PART_SETTER(TKVGraphShape, LineColor, Color32, m_lineColor)

TKVGraphPt TKVGraphShape::GetPoint(int Index) const
{
    // at() throws std::out_of_range for a bad index. A negative index is covered too, since the
    // cast turns it into a huge unsigned number.
    return m_points.at(std::size_t(Index));
}

void TKVGraphShape::AddPoint(const TKVGraphPt &Pt)
{
    m_points.push_back(Pt);
    Changed();
}

QList<QPointF> TKVGraphShape::PointList() const
{
    QList<QPointF> out;
    for (const TKVGraphPt &p : m_points)
        out << QPointF(p.X, p.Y);
    return out;
}

void TKVGraphShape::SetPointList(const QList<QPointF> &Points)
{
    // Replaces all points and reports one change at the end, whereas filling the shape through
    // AddPoint() reports one per point.
    m_points.clear();
    for (const QPointF &p : Points)
        m_points.push_back(MakeGraphPt(p.x(), p.y()));
    Changed();
}

void TKVGraphShape::Paint(Bitmap32 &Bitmap, bool, Color32)
{
    if (!Visible() || !GetGraph() || m_points.empty())
        return;
    std::vector<TFixedPoint> pts;
    pts.reserve(m_points.size());
    for (const TKVGraphPt &p : m_points)
        pts.push_back({XToFixed(p.X), YToFixed(p.Y)});
    // Style 5: antialiased fill; style 1: antialiased closed outline.
    if (m_filled)
        DrawFixedPoly(Bitmap, pts, m_fillColor, 5, true, pfAlternate);
    // The outline comes after the fill, because the fill would otherwise cover the inner half of
    // the line.
    if (m_outlined)
        DrawFixedPoly(Bitmap, pts, m_lineColor, 3, true, pfAlternate);
}

// Works in axis units: the pixel is converted back to values and tested against the points as
// stored. The answer is only inside (0) or not (-1), never a distance to the edge, and the
// interior counts even when the shape is not filled.
double TKVGraphShape::DistanceTo(int X, int Y)
{
    if (!GetGraph())
        return -1;
    TDoublePtList list;
    for (const TKVGraphPt &p : m_points)
        list.AddXY(p.X, p.Y);
    return PointInPolygon(list, PixelToX(X), PixelToY(Y)) ? 0 : -1;
}

// ----------------------------------------------------------------- label

TKVGraphLabel::TKVGraphLabel(QObject *AOwner)
    : TKVGraphPart(AOwner, TKVGraphPartKind::Label)
{
    FileWithOwner();
    m_font.Name = QStringLiteral("Arial");
    m_font.Size = 10;
}

PART_SETTER(TKVGraphLabel, Text, const QString &, m_text)
PART_SETTER(TKVGraphLabel, Font, const TKVEqFont &, m_font)
PART_SETTER(TKVGraphLabel, HAlignment, TAlignment, m_hAlignment)
PART_SETTER(TKVGraphLabel, VAlignment, TKVVAlignment, m_vAlignment)
PART_SETTER(TKVGraphLabel, Symbol, TKVGRShape, m_symbol)
PART_SETTER(TKVGraphLabel, FillSymbol, bool, m_fillSymbol)
PART_SETTER(TKVGraphLabel, SymbolColor, TColor, m_symbolColor)
PART_SETTER(TKVGraphLabel, SymbolBackground, TColor, m_symbolBackground)
PART_SETTER(TKVGraphLabel, SymbolSize, int, m_symbolSize)
PART_SETTER(TKVGraphLabel, LocationUnits, TKVGraphLocationUnits, m_locationUnits)
PART_SETTER(TKVGraphLabel, LabelMargin, int, m_labelMargin)
PART_SETTER(TKVGraphLabel, Formula, bool, m_formula)
PART_SETTER(TKVGraphLabel, InterpretFunctions, bool, m_interpretFunctions)
PART_SETTER(TKVGraphLabel, ExtendToXAxis, bool, m_extendToXAxis)
PART_SETTER(TKVGraphLabel, ExtendToYAxis, bool, m_extendToYAxis)
PART_SETTER(TKVGraphLabel, LabelXAxis, bool, m_labelXAxis)
PART_SETTER(TKVGraphLabel, LabelYAxis, bool, m_labelYAxis)
PART_SETTER(TKVGraphLabel, LabelX, const QString &, m_labelX)
PART_SETTER(TKVGraphLabel, LabelY, const QString &, m_labelY)
PART_SETTER(TKVGraphLabel, OnTop, bool, m_onTop)

#undef PART_SETTER

namespace {
// Equal as locations: the same number, or both NaN.
bool sameLocation(double A, double B)
{
    // The isnan pair is needed because NaN compares unequal to itself; without it, setting an
    // unset location to NaN again would count as a change.
    return (std::isnan(A) && std::isnan(B)) || A == B;
}
} // namespace

void TKVGraphLabel::SetLocationX(double V)
{
    if (sameLocation(m_locationX, V))
        return;
    m_locationX = V;
    Changed();
}

void TKVGraphLabel::SetLocationY(double V)
{
    if (sameLocation(m_locationY, V))
        return;
    m_locationY = V;
    Changed();
}

// Needs a graph. On an axis only one coordinate comes from the location; the other is the pixel
// position of the axis itself, so the unused location value has no effect.
QPoint TKVGraphLabel::AnchorPixel() const
{
    TKVCustomGraph *g = GetGraph();
    switch (m_locationUnits) {
    case TKVGraphLocationUnits::PlotCoords:
        return QPoint(XToPixel(m_locationX), YToPixel(m_locationY));
    case TKVGraphLocationUnits::GraphPercent:
        return QPoint(g->PercentToPixelX(m_locationX), g->PercentToPixelY(m_locationY));
    case TKVGraphLocationUnits::XAxis:
        return QPoint(XToPixel(m_locationX), g->AxisX()->Position);
    case TKVGraphLocationUnits::YAxis:
        return QPoint(g->AxisY()->Position, YToPixel(m_locationY));
    }
    return QPoint();
}

// Returns the size in pixels and tells the caller what to draw. Doc stays null for plain text and
// for a formula that SetText rejects, and Plain then holds the string to show. Paint() chooses its
// drawing route by that null test.
QSize TKVGraphLabel::MeasureText(std::unique_ptr<TKVEqDocument> &Doc, QString &Plain)
{
    TKVCustomGraph *g = GetGraph();
    Plain = m_text;
    if (m_formula) {
        auto doc = std::make_unique<TKVEqDocument>();
        doc->Measurer = g->EqMeasurer();
        doc->SetInterpretFunctions(m_interpretFunctions);
        doc->SetFont(m_font);
        doc->SIComma = g->SIComma;
        doc->SICommaChar = g->SICommaChar;
        doc->SICommaDecimal = g->SICommaDecimal;
        try {
            doc->SetText(m_text);
            // Handed over only after SetText has succeeded, so a parse failure leaves Doc null and
            // falls through to the plain-text measurement below.
            Doc = std::move(doc);
            return QSize(Doc->GetWidth(), Doc->GetHeight());
        } catch (const std::exception &) {
            // A formula that does not parse is shown as this marker, at the
            // place the formula would have taken.
            Plain = QStringLiteral("!ERROR");
        }
    }
    QPoint s;
    // The argument 2 must match the one Paint() gives DrawAntialiasedText, or the measured size
    // would not fit the drawn text.
    MeasureAntialiasedText(g->RasterFontFor(m_font), Plain, 2, s);
    return QSize(s.x(), s.y());
}

// Turns the anchor into the top left corner of the text. The alignment names the edge of the text
// that faces the anchor, so taTop puts the text below it. Example: on the x axis at (100, 200), no
// marker, tick length 5, margin 2, text 30 by 12: the gap is 7, taCenter gives x = 85, taTop gives
// y = 207 and taBottom gives y = 200 - 7 - 12 = 181.
QPoint TKVGraphLabel::PlaceText(QSize Size) const
{
    TKVCustomGraph *g = GetGraph();
    int gap = m_labelMargin;
    const bool onAxis =
        m_locationUnits == TKVGraphLocationUnits::XAxis || m_locationUnits == TKVGraphLocationUnits::YAxis;
    // Without a marker an axis label has a tick mark at its anchor, so the text must clear the
    // tick; with a marker it must clear the marker instead.
    if (onAxis && m_symbol == grNone)
        gap = g->MajorTickLength() + m_labelMargin;
    else if (m_symbol != grNone)
        gap = m_symbolSize + m_labelMargin;
    // On an axis the gap applies only across the axis. Along it the text stays aligned to its
    // value, or it would be shifted away from its own tick.
    int hgap = gap, vgap = gap;
    if (m_locationUnits == TKVGraphLocationUnits::XAxis)
        hgap = 0;
    else if (m_locationUnits == TKVGraphLocationUnits::YAxis)
        vgap = 0;
    const QPoint a = AnchorPixel();
    int x = a.x(), y = a.y();
    const int w = Size.width(), h = Size.height();
    switch (m_hAlignment) {
    case taLeftJustify: x += hgap; break;
    case taRightJustify: x = x - hgap - w; break;
    case taCenter: x -= w / 2; break;
    }
    switch (m_vAlignment) {
    case taTop: y += vgap; break;
    case taBottom: y = y - vgap - h; break;
    case taMiddle: y -= h / 2; break;
    }
    return QPoint(x, y);
}

// Gives an empty rectangle without a graph or text. A formula is parsed and laid out anew on each
// call, so keep the result rather than calling repeatedly.
QRect TKVGraphLabel::TextRect()
{
    if (!GetGraph() || m_text.isEmpty())
        return QRect();
    std::unique_ptr<TKVEqDocument> doc;
    QString plain;
    const QSize s = MeasureText(doc, plain);
    return QRect(PlaceText(s), s);
}

void TKVGraphLabel::Paint(Bitmap32 &Bitmap, bool, Color32)
{
    TKVCustomGraph *g = GetGraph();
    if (!Visible() || !g)
        return;
    TKVGraphAxis *ax = g->AxisX();
    TKVGraphAxis *ay = g->AxisY();
    const Color32 symbolColor = Color32Of(m_symbolColor);

    // 1. The anchor, as a fixed-point pixel and as values for axis labels.
    Fixed fx = 0, fy = 0;
    // For plot coordinates these are already the axis values; for percentages they are replaced
    // below.
    double vx = m_locationX, vy = m_locationY;
    switch (m_locationUnits) {
    case TKVGraphLocationUnits::PlotCoords:
        fx = XToFixed(m_locationX);
        fy = YToFixed(m_locationY);
        break;
    case TKVGraphLocationUnits::GraphPercent:
        fx = g->PercentToFixedX(m_locationX);
        fy = g->PercentToFixedY(m_locationY);
        // The percentages are converted back to axis values, so that the texts at the axes show
        // plot values and not percentages.
        vx = ax->FixedToValue(fx);
        vy = ay->FixedToValue(fy);
        break;
    case TKVGraphLocationUnits::XAxis: {
        const int px = XToPixel(m_locationX), py = ax->Position;
        fx = px * FixedOne;
        fy = py * FixedOne;
        // The tick points to the side where PlaceText() puts the text: down for taTop, up for
        // taBottom. Vertically centred text lies over the axis and gets no tick.
        if (m_symbol == grNone) {
            if (m_vAlignment == taTop)
                Bitmap.line(px, py, px, py + g->MajorTickLength(), symbolColor, true);
            else if (m_vAlignment == taBottom)
                Bitmap.line(px, py, px, py - g->MajorTickLength(), symbolColor, true);
        }
        break;
    }
    case TKVGraphLocationUnits::YAxis: {
        const int px = ay->Position, py = YToPixel(m_locationY);
        fx = px * FixedOne;
        fy = py * FixedOne;
        // As on the x axis, the tick runs toward the text: right for taLeftJustify, left for
        // taRightJustify, none when centred.
        if (m_symbol == grNone) {
            if (m_hAlignment == taLeftJustify)
                Bitmap.line(px, py, px + g->MajorTickLength(), py, symbolColor, true);
            else if (m_hAlignment == taRightJustify)
                Bitmap.line(px, py, px - g->MajorTickLength(), py, symbolColor, true);
        }
        break;
    }
    }

    // 2. Guide lines and values at the axes.
    if (m_locationUnits == TKVGraphLocationUnits::PlotCoords ||
        m_locationUnits == TKVGraphLocationUnits::GraphPercent) {
        if (m_extendToXAxis) {
            const TFixedPoint pts[] = {{fx, ax->Position * FixedOne}, {fx, fy}};
            DrawStyledPolyline(Bitmap, pts, symbolColor, grDotted, 1.2f);
        }
        if (m_extendToYAxis) {
            const TFixedPoint pts[] = {{ay->Position * FixedOne, fy}, {fx, fy}};
            DrawStyledPolyline(Bitmap, pts, symbolColor, grDotted, 1.2f);
        }
        if (m_labelXAxis) {
            const RasterFont &font = g->RasterFontFor(ax->LabelFont());
            const int x0 = int(std::nearbyint(fixedToReal(fx)));
            // A text set by the user takes precedence over the formatted axis value.
            const QString t = m_labelX.isEmpty() ? ax->FormatValue(vx) : m_labelX;
            QPoint s;
            MeasureAntialiasedText(font, t, 2, s);
            // The value normally stands 3 pixels right of the guide line and moves to its left if
            // it would cross the plot's right edge. With x0 = 380, width 30 and an edge at 400,
            // 413 is too far, so left becomes 380 - 30 - 3 = 347.
            int left = x0 + 3;
            if (x0 + 3 + s.x() > g->PlotRect.Right)
                left = x0 - s.x() - 3;
            QRect r(left, ax->Position - s.y() - 3, 1, 1);
            DrawAntialiasedText(Bitmap, font, t, 2, symbolColor, r, 0);
        }
        if (m_labelYAxis) {
            const RasterFont &font = g->RasterFontFor(ay->LabelFont());
            const int y0 = int(std::nearbyint(fixedToReal(fy)));
            const QString t = m_labelY.isEmpty() ? ay->FormatValue(vy) : m_labelY;
            QPoint s;
            MeasureAntialiasedText(font, t, 2, s);
            // Prefers the place above the guide line and goes below it when the top edge is in the
            // way. With y0 = 10, height 12 and an edge at 0, -5 is outside, so top becomes 13.
            int top = y0 - s.y() - 3;
            if (top < g->PlotRect.Top)
                top = y0 + 3;
            QRect r(ay->Position + 3, top, 1, 1);
            DrawAntialiasedText(Bitmap, font, t, 2, symbolColor, r, 0);
        }
    }

    // 3. The marker.
    if (m_symbol != grNone)
        DrawGraphSymbol(Bitmap, m_symbol, fx, fy, symbolColor, Color32Of(m_symbolBackground), m_fillSymbol,
                        m_symbolSize);

    // 4. The text or formula.
    if (m_text.isEmpty())
        return;
    // An empty text has already returned, but only after the guide lines and marker were drawn, so
    // a label can consist of a marker alone.
    std::unique_ptr<TKVEqDocument> doc;
    QString plain;
    const QSize size = MeasureText(doc, plain);
    const QPoint at = PlaceText(size);
    const QColor fc = m_font.Color;
    if (doc) {
        // The equation paints with Qt on the bitmap's own pixels.
        QImage image = Bitmap.image();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        TKVEqQtCanvas canvas(&painter);
        // The document draws from its own origin, so the origin is moved to the place worked out
        // by PlaceText().
        canvas.MoveOrigin(at.x(), at.y());
        canvas.Pen.Color = fc;
        canvas.Brush.Style = TKVEqBrushStyle::Clear;
        doc->Draw(canvas);
    } else {
        QRect r(at, QSize(1, 1));
        DrawAntialiasedText(Bitmap, g->RasterFontFor(m_font), plain, 2, color32(fc.red(), fc.green(), fc.blue()), r,
                            0);
    }
}

bool TKVGraphLabel::HitTest(double X, double Y) const
{
    if (!Visible() || !GetGraph())
        return false;
    // Measures from the anchor and not from the text: the target is a square reaching m_symbolSize
    // pixels each way, also when no marker is shown. With size 3 and an anchor at x = 50, X from
    // 47 to 53 hits.
    const QPoint a = AnchorPixel();
    return std::fabs(a.x() - X) <= m_symbolSize && std::fabs(a.y() - Y) <= m_symbolSize;
}

// ------------------------------------------------------------------ blob

TKVGraphBlob::TKVGraphBlob(QObject *AOwner)
    : TKVGraphPart(AOwner, TKVGraphPartKind::Blob)
{
    FileWithOwner();
}

void TKVGraphBlob::SetLocationX(double X)
{
    if (X == m_locationX)
        return;
    // Both arguments are passed by reference, so the stored Y is constrained again along with the
    // new X. The equality test above sees the raw value, so an input that snaps back to the
    // current location still reports a change.
    ConstrainLocation(X, m_locationY);
    m_locationX = X;
    Changed();
}

void TKVGraphBlob::SetLocationY(double Y)
{
    if (Y == m_locationY)
        return;
    ConstrainLocation(m_locationX, Y);
    m_locationY = Y;
    Changed();
}

namespace {

// An infinite location has no pixel of its own, so it is shown Offset pixels from an end of the
// axis: StartPixel() - Offset for minus infinity, EndPixel() + Offset for plus infinity. Finite
// values and NaN are left to the axis.
int viewPixel(const TKVGraphAxis *Axis, double V, int Offset)
{
    if (std::isfinite(V) || std::isnan(V))
        return Axis->ValueToPixel(V);
    return V < 0 ? Axis->StartPixel() - Offset : Axis->EndPixel() + Offset;
}

} // namespace

int TKVGraphBlob::ViewX() const
{
    if (!GetGraph())
        return 0;
    return viewPixel(GetXAxis(), m_locationX, InfinityOffset);
}

int TKVGraphBlob::ViewY() const
{
    if (!GetGraph())
        return 0;
    return viewPixel(GetYAxis(), m_locationY, InfinityOffset);
}

// The new grid is stored first and the location fields are then passed by reference, so the blob
// moves onto that grid at once. This calls neither OnMoved nor Redraw().
#define BLOB_SNAP_SETTER(Name, field)                                                                          \
    void TKVGraphBlob::Set##Name(double V)                                                                     \
    {                                                                                                          \
        if (field == V)                                                                                        \
            return;                                                                                            \
        field = V;                                                                                             \
        ConstrainLocation(m_locationX, m_locationY);                                                           \
        InvalidateGraph();                                                                                     \
    }
BLOB_SNAP_SETTER(SnapIntervalX, m_snapIntervalX)
BLOB_SNAP_SETTER(SnapIntervalY, m_snapIntervalY)
BLOB_SNAP_SETTER(SnapOriginX, m_snapOriginX)
BLOB_SNAP_SETTER(SnapOriginY, m_snapOriginY)
#undef BLOB_SNAP_SETTER

void TKVGraphBlob::GetMoveLimits(double &XMin, double &XMax, double &YMin, double &YMax)
{
    TKVCustomGraph *g = GetGraph();
    if (!g)
        return;
    // The outermost grid points inside the axis range.
    auto limits = [](const TKVGraphAxis *Axis, double I, double O, double &Min, double &Max) {
        // With no interval Min and Max keep the caller's values, so the caller must fill them
        // first, as ConstrainLocation() does with the axis range.
        if (std::fabs(I) <= 1e-8)
            return;
        // With interval 2, origin 1 and a range of 0 to 10, Max is floor(4.5) * 2 + 1 = 9 and Min
        // is ceil(-0.5) * 2 + 1 = 1. The 1e-8 keeps a grid point lying right on the edge: 0.3 /
        // 0.1 comes out just below 3 in doubles, and a bare floor would lose that point.
        Max = std::floor((Axis->Maximum() - O) / I + 1e-8) * I + O;
        Min = std::ceil((Axis->Minimum() - O) / I - 1e-8) * I + O;
    };
    limits(g->AxisX(), m_snapIntervalX, m_snapOriginX, XMin, XMax);
    limits(g->AxisY(), m_snapIntervalY, m_snapOriginY, YMin, YMax);
}

// Changes X and Y in place, first clamping to the move limits and then snapping. Limits from
// GetMoveLimits() are grid points themselves, so snapping cannot push a clamped value out again.
// Without a graph there is no range and the values pass unchanged.
void TKVGraphBlob::ConstrainLocation(double &X, double &Y)
{
    TKVCustomGraph *g = GetGraph();
    if (!g)
        return;
    double xMin = g->AxisX()->Minimum(), xMax = g->AxisX()->Maximum();
    double yMin = g->AxisY()->Minimum(), yMax = g->AxisY()->Maximum();
    GetMoveLimits(xMin, xMax, yMin, yMax);
    auto constrain = [this](const TKVGraphAxis *Axis, double &V, double Min, double Max, double I, double O) {
        if (!(V >= Min))
            V = Min; // NaN and -infinity too
        if (V > Max)
            V = Max;
        if (std::fabs(I) > 1e-8) {
            // With interval 0.5 and origin 0, 1.25 is 2.5 steps and goes to 1.0, while 1.75 is 3.5
            // steps and goes to 2.0.
            V = O + I * std::nearbyint((V - O) / I); // half to even
        } else if (SnapToTicks && Axis->TickList()) {
            const TKVGraphTickList *ticks = Axis->TickList();
            // Ticks are matched by rounded pixel, not by value: V takes the exact value of the
            // first tick drawn on the same pixel and otherwise stays as it is. A snap interval
            // takes precedence over this.
            const double pixel = std::nearbyint(fixedToReal(Axis->ValueToFixed(V)));
            for (int k = 0; k < ticks->Count(); ++k) {
                const double tick = ticks->Items(k).Value;
                if (std::nearbyint(fixedToReal(Axis->ValueToFixed(tick))) == pixel) {
                    V = tick;
                    break;
                }
            }
        }
    };
    constrain(g->AxisX(), X, xMin, xMax, m_snapIntervalX, m_snapOriginX);
    constrain(g->AxisY(), Y, yMin, yMax, m_snapIntervalY, m_snapOriginY);
}

void TKVGraphBlob::DoFocusGained()
{
    if (OnFocusGained)
        OnFocusGained(this);
}

void TKVGraphBlob::DoFocusLost()
{
    if (OnFocusLost)
        OnFocusLost(this);
}

// The base blob paints nothing, so there is nothing to hit; a class that draws itself has to
// override this.
TKVGraphBlob *TKVGraphBlob::HitTest(double, double)
{
    return nullptr;
}

void TKVGraphBlob::MoveTo(double X, double Y, TKVGraphBlobState State)
{
    // Constrained before OnMoved, so the handler gets the snapped position, while the blob's own
    // fields still hold the old one during the call.
    ConstrainLocation(X, Y);
    if (OnMoved)
        OnMoved(this, X, Y, State);
    // Presses and releases that move nothing are reported all the same.
    if (FloatsEqual(m_locationX, X, 0) && FloatsEqual(m_locationY, Y, 0))
        return;
    m_locationX = X;
    m_locationY = Y;
    TKVCustomGraph *g = GetGraph();
    // The new location must already be stored here, because ViewX() and ViewY() compute the
    // pointer's target from it.
    if (State == bsKeyMove && g && g->FollowBlob == this) {
        // The pointer goes with the blob, so the next mouse move does not
        // pull it back.
        if (IKVGraphHost *host = g->Host())
            host->MovePointerTo(QPoint(ViewX(), ViewY()));
    }
    Redraw();
}

void TKVGraphBlob::SetVisible(bool Value)
{
    TKVGraphPart::SetVisible(Value);
    // A hidden blob gives up the focus. The base setter has to run first, since Visible() must
    // already return the new state.
    if (!Visible() && Focused())
        SetFocused(false);
}

void TKVGraphBlob::Paint(Bitmap32 &, bool, Color32) {}

void TKVGraphBlob::InvalidateGraph()
{
    if (TKVCustomGraph *g = GetGraph())
        g->Invalidate();
}

void TKVGraphBlob::Redraw()
{
    if (DisableRedraw)
        return;
    // A nested blob leaves the work to its owner, so the outermost blob repaints the shared layer
    // as a whole. DisableRedraw on a blob along that path stops the repaint.
    if (auto *owner = qobject_cast<TKVGraphBlob *>(parent())) {
        owner->Redraw();
        return;
    }
    if (!Layer)
        return;
    // The layer is wiped first, or the blob would remain visible at its old position as well.
    Layer->bitmap.clear(0x00FFFFFFu);
    Paint(Layer->bitmap, false, 0xFFFFFFFFu);
    InvalidateGraph();
}

// DX and DY count grid steps where a positive snap interval is set and pixels otherwise, decided
// separately for each direction.
void TKVGraphBlob::MoveByKey(int DX, int DY)
{
    TKVCustomGraph *g = GetGraph();
    if (!g)
        return;
    const double stepX = m_snapIntervalX > 0 ? m_snapIntervalX * DX : PixelsToXUnits(DX);
    // Screen rows grow downward, values upward.
    const double stepY = m_snapIntervalY > 0 ? m_snapIntervalY * DY : PixelsToYUnits(-DY);
    // Adding to an infinite value would never bring it back, so a step inward puts it on the
    // nearest axis limit and a step further outward leaves it alone. NaN is returned as it is, and
    // ConstrainLocation() then turns it into the lower limit.
    auto step = [](double V, double Step, const TKVGraphAxis *Axis) {
        if (std::isfinite(V))
            return V + Step;
        if (V < 0 && Step > 0)
            return Axis->Minimum();
        if (V > 0 && Step < 0)
            return Axis->Maximum();
        return V;
    };
    MoveTo(step(m_locationX, stepX, g->AxisX()), step(m_locationY, stepY, g->AxisY()), bsKeyMove);
}

bool TKVGraphBlob::FollowMouse() const
{
    TKVCustomGraph *g = GetGraph();
    return g && g->FollowBlob == this;
}

// The graph holds the one following blob, so switching this on takes the role from another blob.
// Clearing happens only if this blob has the role, because the early return catches the other
// case.
void TKVGraphBlob::SetFollowMouse(bool Value)
{
    TKVCustomGraph *g = GetGraph();
    if (!g || Value == FollowMouse())
        return;
    if (Value)
        g->SetFollowBlob(this);
    else
        g->SetFollowBlob(nullptr);
    Changed();
}

bool TKVGraphBlob::Focused() const
{
    TKVCustomGraph *g = GetGraph();
    return g && g->FocusedBlob == this;
}

// Works like SetFollowMouse(): the state is the graph's FocusedBlob, and a blob without the focus
// cannot clear it for another one.
void TKVGraphBlob::SetFocused(bool Value)
{
    TKVCustomGraph *g = GetGraph();
    if (!g || Value == Focused())
        return;
    if (Value)
        g->SetFocusedBlob(this);
    else
        g->SetFocusedBlob(nullptr);
    Changed();
}
