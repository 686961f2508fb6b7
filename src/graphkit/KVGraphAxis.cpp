/*
 * Converts between the values and pixels of one graph axis, chooses its ticks and labels, and
 * paints the axis, its grid lines and its title. The conversions rest on m_scale, which
 * UpdateScale derives from the value range, the pixel range and the axis type. The tick list is a
 * cache: changes to the range, the pixels or the tick settings drop it, and drawing, grid and
 * margin code rebuild it on demand. Where an axis stands is worked out through the other axis's
 * scale. Draw leaves extents in the graph that DrawTitle reads, so titles must be drawn after the
 * axes.
 */
#include "graphkit/KVGraphAxis.h"

#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVFormatFloat.h"
#include "graphkit/Misc.h"
#include "utils/KVMath.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- ticks

void TKVGraphTickList::AddTick(const QString &LabelText, TAlignment Alignment, double Value,
                               TKVGraphTickType TickType, bool HideGrid)
{
    TKVGraphTick t;
    t.Value = Value;
    t.LabelText = LabelText;
    t.TickType = TickType;
    t.Alignment = Alignment;
    t.HideGrid = HideGrid;
    m_items.push_back(t);
}

void TKVGraphTickList::AddMajorTick(const QString &LabelText, TAlignment Alignment, double Value)
{
    AddTick(LabelText, Alignment, Value, ttMajor, false);
}

void TKVGraphTickList::AddMinorTick(double Value)
{
    AddTick(QString(), taCenter, Value, ttMinor, false);
}

void TKVGraphTickList::AddTickLabel(const QString &LabelText, TAlignment Alignment, double Value)
{
    // ttNone has length 0 in SignedTickLength, so the label stands just the label margin away from
    // the axis line.
    AddTick(LabelText, Alignment, Value, ttNone, false);
}

// ----------------------------------------------------------------- axis

TKVGraphAxis::TKVGraphAxis(TKVCustomGraph *Graph, int AOrientation)
    : Orientation(AOrientation)
    , m_graph(Graph)
{
    // The fonts are copied from the graph at construction, so the graph's own font must be ready
    // before it creates its axes.
    if (m_graph) {
        m_titleFont = m_graph->Font();
        m_labelFont = m_graph->Font();
    }
}

TKVGraphAxis::~TKVGraphAxis() = default;

void TKVGraphAxis::Changed()
{
    if (m_graph)
        m_graph->GraphChanged();
}

void TKVGraphAxis::RangeChanged()
{
    // Both the ticks and the scale depend on the range. They are redone before the graph is told,
    // so that whatever it does in answer meets the new state.
    ClearTickList();
    UpdateScale(true);
    Changed();
}

void TKVGraphAxis::TicksChanged()
{
    // For settings that move or relabel ticks but leave the value-to-pixel mapping alone, so the
    // scale stands.
    ClearTickList();
    Changed();
}

// Writes a setter that does nothing when the value is unchanged and otherwise stores it before
// running the follow-up, which may read the field. A NaN differs from itself, so setting one is
// treated as a change each time.
#define AXIS_SETTER(Name, Type, field, after)                                                                  \
    void TKVGraphAxis::Set##Name(Type V)                                                                       \
    {                                                                                                          \
        if (field == V)                                                                                        \
            return;                                                                                            \
        field = V;                                                                                             \
        after;                                                                                                 \
    }

// The last argument says what a change makes stale: the range affects scale and ticks, the
// spacing, format, origin and location settings affect the ticks, and the colours, fonts and title
// just need the graph to be told. A new property that BuildTickList reads belongs with
// TicksChanged.
AXIS_SETTER(Minimum, double, m_minimum, RangeChanged())
AXIS_SETTER(Maximum, double, m_maximum, RangeChanged())
AXIS_SETTER(TickSpacing, double, m_tickSpacing, TicksChanged())
AXIS_SETTER(ValueFormat, const QString &, m_valueFormat, TicksChanged())
AXIS_SETTER(Origin, TKVGraphAxisOrigin, m_origin, TicksChanged())
AXIS_SETTER(OriginValue, double, m_originValue, TicksChanged())
AXIS_SETTER(Location, TKVGraphAxisOrigin, m_location, TicksChanged())
AXIS_SETTER(LocationValue, double, m_locationValue, TicksChanged())
AXIS_SETTER(LabelSpacing, int, m_labelSpacing, TicksChanged())
AXIS_SETTER(AxisType, TKVGraphAxisType, m_axisType, UpdateScale(true))
AXIS_SETTER(Color, TColor, m_color, Changed())
AXIS_SETTER(ShowMaxArrow, bool, m_showMaxArrow, Changed())
AXIS_SETTER(ShowMinArrow, bool, m_showMinArrow, Changed())
AXIS_SETTER(Title, const QString &, m_title, Changed())
AXIS_SETTER(TitleFont, const TKVEqFont &, m_titleFont, Changed())
AXIS_SETTER(LabelFont, const TKVEqFont &, m_labelFont, Changed())
AXIS_SETTER(TextAlias, int, m_textAlias, Changed())
AXIS_SETTER(ShowGrid, bool, m_showGrid, Changed())
AXIS_SETTER(GridMajor, bool, m_gridMajor, Changed())
AXIS_SETTER(TickStyle, TKVGraphTickStyle, m_tickStyle, Changed())
AXIS_SETTER(Visible, bool, m_visible, Changed())
AXIS_SETTER(AltTitlePos, bool, m_altTitlePos, Changed())

#undef AXIS_SETTER

void TKVGraphAxis::SetRange(double AMinimum, double AMaximum)
{
    if (AMinimum == m_minimum && AMaximum == m_maximum)
        return;
    // Both ends are stored before the scale is redone, so no scale is computed from one new end
    // and one old one, as two single setters would do.
    m_minimum = AMinimum;
    m_maximum = AMaximum;
    RangeChanged();
}

void TKVGraphAxis::SetPixelRange(int AStart, int AEnd)
{
    if (AStart == m_startPixel && AEnd == m_endPixel)
        return;
    m_startPixel = AStart;
    m_endPixel = AEnd;
    // The ticks depend on pixels as well as values: BuildTickList limits their count by the plot's
    // width and skips the one at the other axis's pixel. Unlike a range change, this does not
    // notify the graph.
    ClearTickList();
    UpdateScale(false);
}

void TKVGraphAxis::UpdateScale(bool Notify)
{
    // The scale is pixels per unit, or per decade on a log axis: 0 to 10 over pixels 50 to 250
    // gives 20, and log 1 to 1000 over 300 pixels gives 100. A vertical axis has its start pixel
    // at the bottom, so its scale is negative.
    if (m_startPixel == m_endPixel) {
        m_scale = 1;
    } else {
        double range = m_maximum - m_minimum;
        if (m_axisType == TKVGraphAxisType::Log)
            range = (m_minimum > 0 && m_maximum > 0) ? std::log10(m_maximum) - std::log10(m_minimum) : NAN;
        const double s = double(m_endPixel - m_startPixel) / range;
        // A failed division (an empty or undefined range) leaves a usable
        // scale of 1 rather than an infinity every conversion would carry.
        m_scale = (std::isfinite(s) && s != 0) ? s : 1;
    }
    if (Notify)
        Changed();
}

bool TKVGraphAxis::RawPixel(double V, double &P) const
{
    // The minimum lands on m_startPixel. On a log axis from 1 with start 0 and scale 100, the
    // value 10 gives pixel 100. Zero, negative or NaN input has no logarithm and fails, as does a
    // minimum that is not positive.
    if (m_axisType == TKVGraphAxisType::Log) {
        if (!(V > 0) || !(m_minimum > 0))
            return false;
        P = (std::log10(V) - std::log10(m_minimum)) * m_scale + m_startPixel;
    } else {
        P = (V - m_minimum) * m_scale + m_startPixel;
    }
    if (std::isnan(P))
        return false;
    // A finite value whose pixel leaves the range of reals has overflowed:
    // that is a failed conversion, not a point beyond the axis end. An
    // infinite value is the axis end's own infinity and is limited below.
    return std::isfinite(P) || !std::isfinite(V);
}

int TKVGraphAxis::ValueToPixel(double V) const
{
    double p;
    // A failed conversion gives 0, which a caller cannot tell from a real pixel 0.
    if (!RawPixel(V, p))
        return 0;
    // An infinite value passes RawPixel and ends here at 10000 or -10000, so the cast to int stays
    // defined. Code that needs places farther out uses TruePixel.
    p = std::clamp(p, -10000.0, 10000.0);
    return int(std::nearbyint(p)); // half to even
}

Fixed TKVGraphAxis::ValueToFixed(double V) const
{
    double p;
    if (!RawPixel(V, p))
        return 0;
    // The limit also keeps the product small: 10000 * 65536 is 655360000, which fits a signed
    // 32-bit integer. 1.5 becomes 98304.
    p = std::clamp(p, -10000.0, 10000.0);
    return Fixed(std::trunc(p * 65536.0));
}

double TKVGraphAxis::RawValue(double P) const
{
    // The inverse of RawPixel, with 0 for a failure of any kind: a log axis without a positive
    // minimum, a power that throws, or a result that is not finite. On a log axis from 1 with
    // start 0 and scale 100, pixel 200 gives 10^2 = 100.
    if (m_scale == 0)
        return 0;
    double r;
    if (m_axisType == TKVGraphAxisType::Log) {
        if (!(m_minimum > 0))
            return 0;
        try {
            r = PowerOf(10, (P - m_startPixel) / m_scale + std::log10(m_minimum));
        } catch (...) {
            return 0;
        }
    } else {
        r = (P - m_startPixel) / m_scale + m_minimum;
    }
    return std::isfinite(r) ? r : 0;
}

double TKVGraphAxis::PixelToValue(int P) const
{
    return RawValue(P);
}

double TKVGraphAxis::FixedToValue(Fixed F) const
{
    return RawValue(F / 65536.0);
}

double TKVGraphAxis::PixelsToUnits(int D) const
{
    if (m_scale == 0)
        return 0;
    // A distance, so neither the start pixel nor the minimum enters. On a linear axis the sign
    // follows the scale: 40 pixels at scale -20 are -2 units. On a log axis the result is a
    // factor, not a difference: 100 pixels at 100 per decade give 10.
    double r = D / m_scale;
    if (m_axisType == TKVGraphAxisType::Log) {
        try {
            r = PowerOf(10, r);
        } catch (...) {
            return 0;
        }
    }
    return std::isfinite(r) ? r : 0;
}

QString TKVGraphAxis::FormatValue(double V) const
{
    // A handler on the graph replaces the pattern formatting entirely; it is given the pattern and
    // may use it or not.
    if (m_graph && m_graph->OnFormatNumber)
        return m_graph->OnFormatNumber(m_graph, V, m_valueFormat);
    return FormatFloat(m_valueFormat, V);
}

void TKVGraphAxis::ClearTickList()
{
    // The next BuildTickList starts afresh. Pointers and references into the old list are invalid
    // from here on.
    m_tickList.reset();
}

void TKVGraphAxis::BuildTickList()
{
    // Once built, the list is kept until ClearTickList, so margins, grid and drawing work from the
    // same ticks.
    if (m_tickList)
        return;
    m_tickList = std::make_unique<TKVGraphTickList>();
    TKVGraphTickList *list = m_tickList.get();
    if (OnBuildTickList) {
        // The handler's ticks stand alone unless it sets processDefault, in which case the default
        // ones are appended to them. The axis owns the list passed to it, so a handler must not
        // change a property that clears the ticks while it is filling the list.
        bool processDefault = false;
        OnBuildTickList(this, list, processDefault);
        if (!processDefault)
            return;
    }
    double origin = 0;
    bool fallback = false;
    const TKVRect plot = m_graph ? m_graph->PlotRect : TKVRect();
    if (m_tickSpacing > 0) {
        bool skip = false;
        int crossPix = 0;
        if (m_graph && Orientation == 0 && m_graph->AxisY()->Visible()) {
            // An axis running through the plot leaves out the tick where the other axis crosses
            // it, since its label would lie on that axis's line. At the plot's edges the tick
            // stays.
            skip = plot.Top + 1 < Position && Position < plot.Bottom - 1;
            crossPix = m_graph->AxisY()->Position;
        } else if (m_graph && Orientation == 1 && m_graph->AxisX()->Visible()) {
            // The second case is a vertical axis at the left edge whose partner has an arrow at
            // its minimum end: the arrow runs out to the left, through the place of the label.
            skip = (plot.Left < Position && Position < plot.Right) ||
                   (Position <= plot.Left && m_graph->AxisX()->ShowMinArrow());
            crossPix = m_graph->AxisX()->Position;
        }
        switch (m_origin) {
        case aoZero: origin = 0; break;
        case aoMinimum: origin = m_minimum; break;
        case aoMaximum: origin = m_maximum; break;
        case aoCustom: origin = m_originValue; break;
        }
        // The count is judged in floating point before anything becomes an
        // integer, so a tiny spacing over a huge range falls back to the two
        // end labels instead of overflowing a counter.
        const double first =
            std::ceil((m_minimum - double(PrecisionEpsilon(m_minimum)) - origin) / m_tickSpacing);
        const double last =
            std::floor((m_maximum + double(PrecisionEpsilon(m_maximum)) - origin) / m_tickSpacing);
        // The plot's width is the limit for vertical axes too. When no multiple lies in the range,
        // last is first - 1 and the loop adds nothing: 1 to 2 by 5 gives first 1 and last 0.
        if (std::isfinite(first) && std::isfinite(last) && std::fabs(first - last) < double(plot.Right - plot.Left)) {
            // Counted from the first tick, so that a tick number too large
            // for any integer (a range far from the origin) still works.
            const int n = int(last - first);
            for (int i = 0; i <= n; ++i) {
                const double k = first + i;
                const double v = k * m_tickSpacing + origin;
                if (skip && ValueToPixel(v) == crossPix)
                    continue;
                // k is counted from the origin, not from the first visible tick, so labels stay on
                // the same values when the range moves. With spacing 5, label spacing 2 and origin
                // 0, the values 0, 10 and 20 are labelled and 5 and 15 are minor. A label spacing
                // of 0 labels none.
                if (m_labelSpacing > 0 && std::fmod(k, double(m_labelSpacing)) == 0)
                    list->AddMajorTick(FormatValue(v), taCenter, v);
                else
                    list->AddMinorTick(v);
            }
        } else {
            fallback = true;
        }
    }
    // A negative label spacing labels the two ends on top of the minor ticks above, and -2 adds
    // the origin. The fallback labels the ends whatever the label spacing is.
    if (fallback || m_labelSpacing < 0) {
        list->AddMajorTick(FormatValue(m_minimum), taCenter, m_minimum);
        list->AddMajorTick(FormatValue(m_maximum), taCenter, m_maximum);
        if (m_labelSpacing == -2)
            list->AddMajorTick(FormatValue(origin), taCenter, origin);
    }
}

double TKVGraphAxis::GetCrossingValue() const
{
    // The value on the other axis at which this one stands. Both vertical axes cross the X axis,
    // and the X axis crosses AxisY; the alternate one has no say in its place.
    if (!m_graph)
        return 0;
    const TKVGraphAxis *other = nullptr;
    if (this == m_graph->AxisY() || this == m_graph->AltAxisY())
        other = m_graph->AxisX();
    else if (this == m_graph->AxisX())
        other = m_graph->AxisY();
    if (!other)
        return 0;
    switch (m_location) {
    case aoZero: return 0;
    case aoMinimum: return other->Minimum();
    case aoMaximum: return other->Maximum();
    case aoCustom: return m_locationValue;
    }
    return 0;
}

int TKVGraphAxis::TruePixel(double V) const
{
    double p;
    if (!RawPixel(V, p))
        return 0;
    // The limit of 1e9 still fits an int, so the cast is defined, yet leaves far places distinct
    // where ValueToPixel would fold them together.
    return int(std::nearbyint(std::clamp(p, -1e9, 1e9)));
}

int TKVGraphAxis::GetCrossingPixel() const
{
    // The true place, which the graph then keeps inside the plot: limited
    // first, the crossing of a plot longer than the pixel limit would land
    // inside it, and its labels would be measured there.
    if (!m_graph)
        return 0;
    // The other axis does the conversion, so its range and pixel range must be set before this is
    // asked.
    if (this == m_graph->AxisY() || this == m_graph->AltAxisY())
        return m_graph->AxisX()->TruePixel(GetCrossingValue());
    if (this == m_graph->AxisX())
        return m_graph->AxisY()->TruePixel(GetCrossingValue());
    return 0;
}

int TKVGraphAxis::SignedTickLength(const TKVGraphTick &T) const
{
    // The length is positive towards the usual label side, below an X axis and left of a vertical
    // one. The maximum location and the inverted style each flip it, so together they cancel.
    // m_graph is used unchecked: callers must have tested it.
    int len = 0;
    if (T.TickType == ttMinor)
        len = m_graph->MinorTickLength();
    else if (T.TickType == ttMajor)
        len = m_graph->MajorTickLength();
    if (m_location == aoMaximum)
        len = -len;
    if (m_tickStyle == tkInverted)
        len = -len;
    return len;
}

namespace {

QSize labelSize(const RasterFont &Font, const QString &Text, int Level)
{
    QPoint s;
    MeasureAntialiasedText(Font, Text, Level, s);
    return QSize(s.x(), s.y());
}

void drawLabel(Bitmap32 &Bitmap, const RasterFont &Font, const QString &Text, int Level, Color32 C, int X, int Y)
{
    QRect r(X, Y, 1, 1);
    DrawAntialiasedText(Bitmap, Font, Text, Level, C, r, 0);
}

} // namespace

void TKVGraphAxis::Draw(Bitmap32 &Bitmap)
{
    // Paints the line, ticks, labels and arrows, and widens the graph's extents as it goes:
    // ExtentLeft and ExtentBottom hold the outermost painted places, from which DrawTitle
    // positions the alternate titles.
    if (!m_visible || !m_graph)
        return;
    TKVCustomGraph &g = *m_graph;
    const TKVRect plot = g.PlotRect;
    // Only the X axis resets the baseline, to the plot edge on the title's side. Adjustments made
    // by an axis drawn before it would be lost, so the X axis has to come first.
    if (Orientation == 0)
        g.TitleBaseline = g.TitlePosition() == tpTop ? plot.Top : plot.Bottom;
    const RasterFont &font = g.RasterFontFor(m_labelFont);
    BuildTickList();
    const Color32 c = Color32Of(m_color);
    const TKVGraphTickList &ticks = *m_tickList;

    if (Orientation == 0) {
        const int y = Position;
        Bitmap.line(m_startPixel, y, m_endPixel, y, c, false);
        g.AdjustTitleBaseline(y);
        TitleExtent = m_altTitlePos ? plot.Bottom : y;
        for (int i = 0; i < ticks.Count(); ++i) {
            const TKVGraphTick &t = ticks.Items(i);
            const int x = ValueToPixel(t.Value);
            // Ticks outside the axis's pixel span are left out, which also drops values limited to
            // 10000 that lie past its end.
            if (x < m_startPixel || x > m_endPixel)
                continue;
            const int len = SignedTickLength(t);
            // off reaches past the tick's end by the label margin, on the tick's own side. The
            // labels use just its size, so inverted ticks do not carry the labels over to the
            // other side of the axis.
            const int off = len < 0 ? len - TickLabelMargin : len + TickLabelMargin;
            if (len != 0) {
                if (!HideTicks) {
                    if (m_tickStyle == tkFull)
                        Bitmap.line(x, y - len, x, y + len, c, true);
                    else
                        Bitmap.line(x, y, x, y + len, c, true);
                }
                g.AdjustTitleBaseline(y + off);
                TitleExtent = std::max(TitleExtent, y + off);
                g.ExtentBottom = std::max(g.ExtentBottom, y + off);
            }
            if (!t.LabelText.isEmpty() && !HideLabels) {
                const QSize s = labelSize(font, t.LabelText, m_textAlias);
                // IsMaxLocated alone picks the side: the label's bottom rests above the axis, or
                // its top hangs below it.
                const int ty = IsMaxLocated() ? y - std::abs(off) - s.height() : y + std::abs(off);
                int tx = x;
                if (t.Alignment == taRightJustify)
                    tx -= s.width();
                else if (t.Alignment == taCenter)
                    tx -= s.width() / 2;
                drawLabel(Bitmap, font, t.LabelText, m_textAlias, c, tx, ty);
                g.AdjustTitleBaseline(ty);
                g.AdjustTitleBaseline(ty + s.height());
                TitleExtent = std::max(TitleExtent, ty + s.height());
                g.ExtentBottom = std::max(g.ExtentBottom, ty + s.height());
                g.ExtentLeft = std::min(g.ExtentLeft, tx - LabelGap);
            }
        }
    } else {
        const int x = Position;
        Bitmap.line(x, m_startPixel, x, m_endPixel, c, false);
        for (int i = 0; i < ticks.Count(); ++i) {
            const TKVGraphTick &t = ticks.Items(i);
            const int y = ValueToPixel(t.Value);
            // Vertical axes run upwards, so m_endPixel is the smaller number and the comparison is
            // the reverse of the horizontal one.
            if (y < m_endPixel || y > m_startPixel)
                continue;
            const int len = SignedTickLength(t);
            const int off = len < 0 ? len - TickLabelMargin : len + TickLabelMargin;
            if (m_tickStyle == tkFull) {
                if (!HideTicks)
                    Bitmap.line(x - len, y, x + len, y, c, true);
                g.ExtentLeft = std::min(g.ExtentLeft, x - off - LabelGap);
            } else {
                if (!HideTicks)
                    Bitmap.line(x, y, x - len, y, c, true);
                g.ExtentLeft = std::min(g.ExtentLeft, x - LabelGap);
            }
            if (!t.LabelText.isEmpty() && !HideLabels) {
                const QSize s = labelSize(font, t.LabelText, m_textAlias);
                // The 2 extra pixels on the right side are also counted in GetMarginNeeds; change
                // both together.
                const int tx = IsMaxLocated() ? x + std::abs(off) + 2 : x - std::abs(off) - s.width();
                // On a vertical axis the alignment works up and down: left-justified text sits
                // above the tick, centred text straddles it and right-justified text hangs below.
                // GetMarginNeeds divides its upper and lower needs the same way.
                int ty = y;
                if (t.Alignment == taLeftJustify)
                    ty -= s.height();
                else if (t.Alignment == taCenter)
                    ty -= s.height() / 2;
                drawLabel(Bitmap, font, t.LabelText, m_textAlias, c, tx, ty);
                g.AdjustTitleBaseline(ty);
                g.AdjustTitleBaseline(ty + s.height());
                g.ExtentBottom = std::max(g.ExtentBottom, ty + s.height());
                g.ExtentLeft = std::min(g.ExtentLeft, tx - LabelGap);
            }
        }
    }
    // Drawn last, so the arrows lie over the ticks and labels.
    DrawArrows(Bitmap);
}

void TKVGraphAxis::DrawArrows(Bitmap32 &Bitmap)
{
    if (!m_graph)
        return;
    TKVCustomGraph &g = *m_graph;
    const TKVRect plot = g.PlotRect;
    const Color32 c = Color32Of(m_color);
    auto dart = [&](std::initializer_list<QPointF> Pts) {
        // The dart's corners are pixel centres, like the line it ends.
        std::vector<QPointF> pts;
        for (const QPointF &p : Pts)
            pts.push_back(p + QPointF(0.5, 0.5));
        Bitmap.fillPolygon(pts, c, Bitmap32::FillRule::NonZero, true);
    };
    const int p = Position;
    if (Orientation == 0) {
        const int y = p;
        // The arrows start at the plot's edge and reach 15 pixels past it: with the right edge at
        // 200 the line runs to 212 and the tip is at 215. GetMarginNeeds reserves the same 15, so
        // the two must change together. The dart is notched, with its tail 9 pixels out and its
        // wings 6.
        if (m_showMaxArrow) {
            const int r = plot.Right;
            Bitmap.line(r, y, r + 12, y, c, false);
            dart({QPointF(r + 15, y), QPointF(r + 6, y - 3), QPointF(r + 9, y), QPointF(r + 6, y + 4)});
        }
        if (m_showMinArrow) {
            const int l = plot.Left;
            Bitmap.line(l, y, l - 12, y, c, false);
            dart({QPointF(l - 15, y), QPointF(l - 6, y - 3), QPointF(l - 9, y), QPointF(l - 6, y + 4)});
            // The arrow can reach farther left than any label, so it pushes out the place of a
            // vertical axis's turned title as well.
            g.ExtentLeft = std::min(g.ExtentLeft, l - 15 - LabelGap);
        }
    } else {
        const int x = p;
        if (m_showMaxArrow) {
            const int t = plot.Top;
            Bitmap.line(x, t, x, t - 12, c, false);
            dart({QPointF(x, t - 15), QPointF(x - 3, t - 6), QPointF(x, t - 9), QPointF(x + 4, t - 6)});
            g.AdjustTitleBaseline(t - 15);
        }
        if (m_showMinArrow) {
            const int b = plot.Bottom;
            Bitmap.line(x, b, x, b + 12, c, false);
            dart({QPointF(x, b + 15), QPointF(x - 3, b + 6), QPointF(x, b + 9), QPointF(x + 4, b + 6)});
            g.AdjustTitleBaseline(b + 15);
        }
    }
}

void TKVGraphAxis::DrawTitle(Bitmap32 &Bitmap)
{
    // A title is drawn in one of two places for each orientation. The alternate places depend on
    // the extents gathered by Draw, so they are right only once the axes and their labels have
    // been painted.
    if (m_title.isEmpty() || !m_visible || !m_graph)
        return;
    TKVCustomGraph &g = *m_graph;
    const TKVRect plot = g.PlotRect;
    const RasterFont &font = g.RasterFontFor(m_titleFont);
    const QSize s = labelSize(font, m_title, m_textAlias);
    const int w = s.width(), h = s.height();
    const Color32 c = Color32Of(m_color);
    if (Orientation == 0) {
        if (m_altTitlePos) {
            const int x = plot.Left + (plot.Right - plot.Left - w) / 2;
            // Centred below the lowest tick or label of whichever axis reached farthest down.
            const int y = g.ExtentBottom;
            drawLabel(Bitmap, font, m_title, m_textAlias, c, x, y);
            g.AdjustTitleBaseline(y + h);
        } else {
            // By default the title stands to the right of the plot, just above the axis line.
            drawLabel(Bitmap, font, m_title, m_textAlias, c, plot.Right + LabelGap, Position - h - LabelGap);
        }
    } else if (m_altTitlePos) {
        // Turned a quarter counter-clockwise: the baseline runs upwards from
        // (ExtentLeft, y) and the glyphs stand to the left of it.
        const int x = g.ExtentLeft;
        // The text runs upwards from y, so half its width is added to the middle of the axis: with
        // start 300, end 100 and width 40 it begins at 220 and ends at 180, centred on 200.
        const int y = (m_endPixel + m_startPixel + w) / 2;
        fillTextOutline(Bitmap, font, m_title, QPointF(x, y), QTransform(0, -1, 1, 0, 0, 0), c, true);
    } else {
        int y = plot.Top - h - LabelGap;
        // Both vertical axes put their titles above the plot, so the main one moves up a line when
        // the alternate one has a title there. GetMarginNeeds reserves the extra line.
        if (this == g.AxisY() && g.AltAxisY()->Visible() && !g.AltAxisY()->Title().isEmpty())
            y -= h;
        const int x = IsMaxLocated() ? Position - LabelGap - w : Position + LabelGap;
        drawLabel(Bitmap, font, m_title, m_textAlias, c, x, y);
        g.AdjustTitleBaseline(y);
        g.AdjustTitleBaseline(y + h);
    }
}

void TKVGraphAxis::DrawGrid(Bitmap32 &Bitmap, TColor GridColor)
{
    if (!m_showGrid || !m_graph)
        return;
    // The grid uses the same cached list as the axis, so its lines meet the ticks whichever is
    // drawn first.
    BuildTickList();
    const TKVRect plot = m_graph->PlotRect;
    const Color32 c = Color32Of(GridColor);
    for (int i = 0; i < m_tickList->Count(); ++i) {
        const TKVGraphTick &t = m_tickList->Items(i);
        // A tick can opt out by itself through HideGrid. Without GridMajor, minor ticks and bare
        // labels get a line too.
        if (t.HideGrid || (m_gridMajor && t.TickType != ttMajor))
            continue;
        const int p = ValueToPixel(t.Value);
        if (Orientation == 0) {
            if (plot.Left <= p && p <= plot.Right)
                Bitmap.line(p, plot.Top, p, plot.Bottom, c, false);
        } else if (plot.Top <= p && p <= plot.Bottom) {
            Bitmap.line(plot.Left, p, plot.Right, p, c, false);
        }
    }
}

TKVMarginNeeds TKVGraphAxis::GetMarginNeeds(Bitmap32 &)
{
    // Measures the room needed outside the plot on each side, without painting. Position, the
    // pixel range and PlotRect must already hold a layout, as the needs are taken relative to
    // them. A hidden axis returns the default needs.
    TKVMarginNeeds r;
    if (!m_visible || !m_graph)
        return r;
    TKVCustomGraph &g = *m_graph;
    BuildTickList();
    const RasterFont &font = g.RasterFontFor(m_labelFont);
    int acrossMax = 0, upMax = 0, downMax = 0, leftOver = 0, rightOver = 0;
    for (int i = 0; i < m_tickList->Count(); ++i) {
        const TKVGraphTick &t = m_tickList->Items(i);
        const QSize s = t.LabelText.isEmpty() ? QSize(0, 0) : labelSize(font, t.LabelText, m_textAlias);
        const int w = s.width(), h = s.height();
        const int tl = t.TickType == ttMinor ? g.MinorTickLength() : t.TickType == ttMajor ? g.MajorTickLength() : 0;
        // The tick's true place: a plot longer than the pixel limit (a long
        // chart, painted by areas) still makes room for its far labels.
        const int p = TruePixel(t.Value);
        if (Orientation == 1) {
            if (m_endPixel <= p && p <= m_startPixel) {
                const int across = w + tl + (IsMaxLocated() ? 2 : 0);
                acrossMax = std::max(acrossMax, across);
                if (t.Alignment == taLeftJustify)
                    upMax = std::max(upMax, h);
                else if (t.Alignment == taCenter)
                    upMax = std::max(upMax, h / 2);
                if (t.Alignment == taRightJustify)
                    downMax = std::max(downMax, h);
                else if (t.Alignment == taCenter)
                    downMax = std::max(downMax, h / 2);
            }
        } else if (m_startPixel <= p && p <= m_endPixel) {
            const int hh = h + tl;
            if (w > 0) {
                if (t.Alignment == taLeftJustify) {
                    rightOver = std::max(rightOver, p + w - m_endPixel);
                } else if (t.Alignment == taRightJustify) {
                    leftOver = std::max(leftOver, m_startPixel - (p - w));
                } else {
                    // Labels near the ends may stick out past the axis: with the end at pixel 300,
                    // a centred label 40 wide at 300 needs 20 more on the right.
                    rightOver = std::max(rightOver, w / 2 + p - m_endPixel);
                    leftOver = std::max(leftOver, m_startPixel - (p - w / 2));
                }
            }
            // A label can be above or below the axis, so both take the full height; the axis
            // position decides further down which one is used.
            upMax = std::max(upMax, hh);
            downMax = std::max(downMax, hh);
        }
    }
    const int P = Position;
    const TKVRect plot = g.PlotRect;
    if (Orientation == 1) {
        // An axis inside the plot has part or all of its label room there already: with the plot's
        // left at 50 and labels 30 wide, an axis at 50 needs 30, while one at 100 needs nothing
        // and gets the minor tick length as a minimum.
        if (plot.Right > P)
            r.Left = std::max(g.MinorTickLength(), plot.Left - (P - acrossMax));
        else
            r.Right = std::max(g.MinorTickLength(), P + acrossMax - plot.Right);
        r.Top = std::max(r.Top, upMax);
        r.Bottom = std::max(r.Bottom, downMax);
        if (m_showMaxArrow)
            r.Top = std::max(r.Top, 15);
        if (m_showMinArrow)
            r.Bottom = std::max(r.Bottom, 15);
    } else {
        // An axis at or above the plot's top needs room there. Otherwise just the part hanging
        // below the plot counts: at 100 with the bottom at 200 and 20 pixels of labels the sum is
        // -80 and the need is 0.
        if (plot.Top >= P)
            r.Top = std::max(upMax, g.MinorTickLength());
        else
            r.Bottom = std::max(std::max(downMax, g.MinorTickLength()) + P - plot.Bottom, 0);
        r.Left = std::max(r.Left, leftOver);
        r.Right = std::max(r.Right, rightOver);
        if (m_showMaxArrow)
            r.Right = std::max(r.Right, 15);
        if (m_showMinArrow)
            r.Left = std::max(r.Left, 15);
    }
    // Title room comes last because it is weighed against the label and arrow needs already found.
    // On the top side the larger of the two counts, not their sum.
    if (!m_title.isEmpty()) {
        const QSize s = labelSize(g.RasterFontFor(m_titleFont), m_title, m_textAlias);
        if (Orientation == 1) {
            if (!IsMaxLocated())
                r.Right = std::max(0, P + s.width() + LabelGap - plot.Right);
            r.Top = std::max(r.Top, s.height() + LabelGap);
            // The line by which DrawTitle raises this title above the alternate axis's one.
            if (this == g.AxisY() && g.AltAxisY()->Visible() && !g.AltAxisY()->Title().isEmpty())
                r.Top += s.height();
        } else if (!m_altTitlePos) {
            // The default title of an X axis stands right of the plot; the alternate place below
            // the labels is not counted here.
            r.Right = std::max(r.Right, s.width() + LabelGap);
        }
    }
    return r;
}
