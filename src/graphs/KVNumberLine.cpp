/*
 * Sets up the frame as a bare horizontal axis and paints intervals on it as a band with a marker
 * at either end. The setters store a changed value and call Changed. Paint does the geometry: it
 * orders the two ends, drops an interval that misses the axis, cuts the rest to the axis range,
 * and draws band and arrows before handing each end to PaintEnd. PaintEnd draws a circle, or
 * through PaintBracket a parenthesis or bracket, and then the label. An end cut off by the axis
 * has its style set to nlptNone, which is how PaintEnd knows to leave it alone.
 */
#include "graphs/KVNumberLine.h"

#include "graphkit/GraphUtils.h"
#include "graphkit/KVFormatFloat.h"
#include "graphkit/VectorHelpers.h"

#include <QPointF>

#include <array>
#include <cmath>
#include <utility>

namespace {

// The ends of an interval are compared with the axis ends with a little
// slack, so that a value computed as 9.999999999 still counts as the end.
constexpr double EndEpsilon = 1e-8;

// The slack is absolute, not scaled to the axis range. With an axis end at 10, a value of
// 10.000000001 compares equal, so the interval keeps its marker there and gets no arrow.
int CompareValue(double A, double B)
{
    if (std::abs(A - B) <= EndEpsilon)
        return 0;
    return A < B ? -1 : 1;
}

// Rounds to the nearest fixed-point step, so the fractional offsets PaintBracket uses keep their
// subpixel position.
TFixedPoint FixedPt(double X, double Y)
{
    return TFixedPoint{Fixed(std::lround(X * FixedOne)), Fixed(std::lround(Y * FixedOne))};
}

} // namespace

TKVNumberLine::TKVNumberLine(QObject *Parent)
    : TKVCustomGraph(Parent)
{
    // The symmetric range puts y = 0 at mid-height, and Paint takes its centre line from that
    // value. Changing the range moves every interval off the axis.
    AxisY()->SetRange(-1, 1);
    AxisY()->SetVisible(false);
    TKVGraphAxis *x = AxisX();
    x->SetLabelSpacing(1);
    x->SetTitle(QString());
    x->SetRange(-10, 10);
    x->SetShowMinArrow(true);
    x->SetShowMaxArrow(true);
    x->SetTickStyle(tkFull);
    SetIsotropic(false);
    // The side margins of 20 leave room for the interval arrows, whose tips lie 15 pixels past the
    // axis ends.
    SetMargins(20, 5, 20, 5);
    SetAutoAdjustMargins(false);
    SetMajorTickLength(5);
    SetMinorTickLength(4);
    SetClipFunctions(false);
    Resize(300, 40);
}

TKVNumberLinePlot::TKVNumberLinePlot(QObject *AOwner)
    : TKVGraphCustomPlot(AOwner)
{
    SetColor(clBlue);
}

// An equal value returns early, so Changed runs only when the field really takes a new value.
#define NL_SETTER(Name, Type, Field)                                                                                   \
    void TKVNumberLinePlot::Set##Name(Type V)                                                                          \
    {                                                                                                                  \
        if (Field == V)                                                                                                \
            return;                                                                                                    \
        Field = V;                                                                                                     \
        Changed();                                                                                                     \
    }

// Neither end is checked against the other, so Minimum may be the larger one; Paint sorts them out
// when it draws.
NL_SETTER(Minimum, double, m_minimum)
NL_SETTER(Maximum, double, m_maximum)
NL_SETTER(MinPointStyle, TKVNumberLinePtStyle, m_minPointStyle)
NL_SETTER(MaxPointStyle, TKVNumberLinePtStyle, m_maxPointStyle)
NL_SETTER(MinShowLabel, bool, m_minShowLabel)
NL_SETTER(MaxShowLabel, bool, m_maxShowLabel)
NL_SETTER(ShowLine, bool, m_showLine)
NL_SETTER(IntervalNotation, bool, m_intervalNotation)

#undef NL_SETTER

void TKVNumberLinePlot::Paint(Bitmap32 &Bitmap, bool AsMask, Color32)
{
    // The cast gives null for another kind of graph as well as for no graph at all, so the code
    // below can use line freely.
    auto *line = qobject_cast<TKVNumberLine *>(GetGraph());
    if (AsMask || !line)
        return;
    TKVGraphAxis *axis = line->AxisX();
    const int y = YToPixel(0);
    const Color32 color = Color32Of(Color());

    // Each end keeps its own style and label flag when the two are swapped.
    End low{m_minimum, m_minPointStyle, m_minShowLabel};
    End high{m_maximum, m_maxPointStyle, m_maxShowLabel};
    // Whole End records are swapped. Minimum 5 open with Maximum 2 closed becomes low = 2 closed
    // and high = 5 open.
    if (high.Value < low.Value)
        std::swap(low, high);

    const double axisMin = axis->Minimum();
    const double axisMax = axis->Maximum();
    // Wholly beyond one end: neither band, arrow nor marker belongs on the
    // line.
    if (CompareValue(high.Value, axisMin) < 0 || CompareValue(low.Value, axisMax) > 0)
        return;

    int left = XToPixel(low.Value);
    bool leftArrow = false;
    // On an axis from -10 to 10, the interval -15 to 3 starts its band at the pixel of -10, loses
    // its low marker and label, and gets a left arrow.
    if (CompareValue(low.Value, axisMin) < 0) {
        left = XToPixel(axisMin);
        low.Style = nlptNone;
        leftArrow = true;
    }
    int right = XToPixel(high.Value);
    bool rightArrow = false;
    if (CompareValue(high.Value, axisMax) > 0) {
        right = XToPixel(axisMax);
        high.Style = nlptNone;
        rightArrow = true;
    }

    const int h = LineHalfHeight;
    if (m_showLine) {
        // The extra 1 on the right and bottom makes up for exclusive edges: a half height of 2
        // gives five rows centred on y.
        Bitmap.fillRect(left, y - h, right + 1, y + h + 1, color);
        // The shaft runs on to c + 10 so that it meets the notch of the head at c + 9 without a
        // gap; the barbs start at c + 4 and the tip is at c + 15. Arrows belong to the band, so
        // with ShowLine off a cut end shows nothing.
        if (rightArrow) {
            const int c = right;
            Bitmap.fillRect(c, y - h, c + 10, y + h + 1, color);
            const std::array<QPointF, 4> head{QPointF(c + 15, y), QPointF(c + 4, y - 5), QPointF(c + 9, y),
                                              QPointF(c + 4, y + 6)};
            Bitmap.fillPolygon(head, color, Bitmap32::FillRule::EvenOdd, true);
        }
        if (leftArrow) {
            const int c = left;
            Bitmap.fillRect(c - 9, y - h, c + 1, y + h + 1, color);
            const std::array<QPointF, 4> head{QPointF(c - 15, y), QPointF(c - 4, y - 5), QPointF(c - 9, y),
                                              QPointF(c - 4, y + 6)};
            Bitmap.fillPolygon(head, color, Bitmap32::FillRule::EvenOdd, true);
        }
    }

    // The markers come after the band because an open circle has to cover the band's end with its
    // own fill.
    PaintEnd(Bitmap, low, true, y);
    PaintEnd(Bitmap, high, false, y);
}

void TKVNumberLinePlot::PaintEnd(Bitmap32 &Bitmap, const End &E, bool Low, int Y)
{
    // This also skips the label, so an end without a marker never shows its value.
    if (E.Style == nlptNone)
        return;
    TKVCustomGraph *graph = GetGraph();
    const int x = XToPixel(E.Value);
    const Color32 color = Color32Of(Color());
    if (m_intervalNotation) {
        const QChar bracket = E.Style == nlptOpen ? (Low ? u'(' : u')') : (Low ? u'[' : u']');
        PaintBracket(Bitmap, bracket, x, Y);
    } else {
        // An open circle is filled with the plot colour rather than left hollow; otherwise the
        // band would show through it.
        const Color32 fill = E.Style == nlptOpen ? Color32Of(graph->PlotColor()) : color;
        DrawGraphSymbol(Bitmap, grCircle, Fixed(x) << 16, Fixed(Y) << 16, color, fill, true, PointSize);
    }
    if (!E.ShowLabel)
        return;
    // The label uses the axis's label font and antialiasing but the interval's own colour. With a
    // tick length of 5, a text height of 12 and a label margin of 2, its top lies 19 pixels above
    // the line.
    TKVGraphAxis *axis = graph->AxisX();
    const RasterFont &font = graph->RasterFontFor(axis->LabelFont());
    const QString text = FormatFloat(QStringLiteral("##0.##"), E.Value);
    QPoint size;
    MeasureAntialiasedText(font, text, axis->TextAlias(), size);
    // Above the line, clear of the ticks and of the room the tick labels
    // keep from them.
    const int top = Y - (graph->MajorTickLength() + size.y() + axis->TickLabelMargin);
    QRect r(x - size.x() / 2, top, size.x(), size.y());
    DrawAntialiasedText(Bitmap, font, text, axis->TextAlias(), color, r, 0);
}

// Both shapes are 15 pixels high whatever PointSize says. Their offsets are written for the
// opening form, and s = -1 mirrors them for the closing one.
void TKVNumberLinePlot::PaintBracket(Bitmap32 &Bitmap, QChar Bracket, double X, double Y)
{
    const Color32 color = Color32Of(Color());
    // Filled, then an antialiased edge in the same colour.
    constexpr int style = 15;
    if (Bracket == u'(' || Bracket == u')') {
        const double s = Bracket == u'(' ? 1 : -1;
        // A thin crescent: both tips lie 2 pixels inward, the outer edge bulges 1 pixel outward,
        // and the inner edge passes through X itself.
        const TArrayOfArrayOfFixedPoint curves{{FixedPt(X + 2 * s, Y + 7.5), FixedPt(X - 1 * s, Y),
                                                FixedPt(X + 2 * s, Y - 7.5), FixedPt(X, Y)}};
        DrawSmoothCurves(Bitmap, curves, color, -0.3, true, style);
        return;
    }
    const double s = Bracket == u'[' ? 1 : -1;
    // The stem is 0.6 pixels wide. The feet at top and bottom run out and back along the same
    // line, so they enclose no area and show only through the edge drawn around the polygon.
    const std::array<TFixedPoint, 6> poly{FixedPt(X + 2.5 * s, Y + 7.5), FixedPt(X - 0.3 * s, Y + 7.5),
                                          FixedPt(X - 0.3 * s, Y - 7.5), FixedPt(X + 2.5 * s, Y - 7.5),
                                          FixedPt(X + 0.3 * s, Y - 7.5), FixedPt(X + 0.3 * s, Y + 7.5)};
    DrawFixedPoly(Bitmap, poly, color, style, true, pfAlternate);
}
