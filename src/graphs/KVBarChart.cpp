/*
 * Lays out, paints and sizes a bar chart with an optional legend below the plot. Visible bars are
 * numbered from 1, and that number is at once the bar's place on the category axis, its tick and
 * its letter, so hidden bars leave no gap. Positioning the axes sets the category range anew from
 * the visible count; adjusting the plot measures the legend, and drawing the legend relies on
 * those measurements. With auto size on, a change outside painting runs a trial layout to learn
 * the room needed around the plot.
 */
#include "graphs/KVBarChart.h"

#include "graphkit/GraphUtils.h"

#include <algorithm>
#include <cmath>

// Counts in letters without a zero digit, hence the n - 1 in both steps: 1 gives A, 26 gives Z, 27
// gives AA and 28 gives AB. An index below 1 counts as 1.
QString BarCategoryLetter(int Index)
{
    QString s;
    for (int n = std::max(1, Index); n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

// -------------------------------------------------------------------- bar

TKVBar::TKVBar(TKVBarChart *Chart)
    : TKVChartItem(Chart, Chart ? &Chart->m_bars : nullptr)
    , m_chart(Chart)
{
    Register();
}

QRect TKVBar::BarRect() const
{
    if (!m_chart)
        return QRect();
    TKVGraphAxis *cat = m_chart->GetCategoryAxis();
    TKVGraphAxis *val = m_chart->GetAxis();
    // The gap is a share of the bar size in pixels, turned into axis units; the absolute value is
    // needed because a category axis may run backwards. With size 40, gap 0.25 and 50 pixels to a
    // unit, it is 10 pixels or 0.2 units, so h is 0.4 and bar 1 spans 0.6 to 1.4.
    const double gap = std::fabs(cat->PixelsToUnits(int(std::lround(m_chart->BarSize() * m_chart->BarGap()))));
    // A gap wider than one unit would make h negative and swap the bar's edges; at 0 the bar
    // shrinks to a line instead.
    const double h = std::max(0.0, 0.5 - gap / 2);
    const double i = VisibleIndex() + 1;
    const double base = m_chart->ZeroBar() ? 0.0 : val->Minimum();
    const int c1 = cat->ValueToPixel(i - h), c2 = cat->ValueToPixel(i + h);
    // A value that is not finite is drawn as a bar of no length at the base.
    const int v1 = val->ValueToPixel(base), v2 = val->ValueToPixel(std::isfinite(BarValue()) ? BarValue() : base);
    const bool vertical = m_chart->Orientation() == barVertical;
    const int x1 = vertical ? c1 : v1, x2 = vertical ? c2 : v2;
    const int y1 = vertical ? v1 : c1, y2 = vertical ? v2 : c2;
    // Normalised, then one pixel wider and taller, so that both corner
    // pixels are inside.
    const int l = std::min(x1, x2), t = std::min(y1, y2);
    return QRect(l, t, std::max(x1, x2) - l + 1, std::max(y1, y2) - t + 1);
}

void TKVBar::Paint(Bitmap32 &Bitmap, bool, Color32)
{
    if (!m_chart)
        return;
    const QRect r = BarRect();
    Bitmap.fillRect(r, Color32Of(Color()), Bitmap32::Combine::Replace);
    Bitmap.frameRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), Color32Of(OutlineColor()));
    // Bars that start at the category axis would hide its line: draw it
    // again over their base.
    const Color32 axis = Color32Of(m_chart->GetCategoryAxis()->Color());
    if (m_chart->Orientation() == barVertical) {
        const int y = r.top() + r.height() - 1;
        Bitmap.line(r.left(), y, r.left() + r.width(), y, axis, false);
    } else {
        Bitmap.line(r.left(), r.top() + r.height(), r.left(), r.top() - 1, axis, false);
    }
}

// ----------------------------------------------------------------- legend

TKVBarLegend::TKVBarLegend(TKVBarChart *Chart)
    : TKVChartLegend(Chart, 2)
    , m_chart(Chart)
{
}

// Whether the category axis names the bars depends on the legend being shown (BuildCategoryTicks),
// so ticks built before the switch no longer fit.
void TKVBarLegend::VisibleChanged() { m_chart->GetCategoryAxis()->ClearTickList(); }

void TKVBarLegend::Measure()
{
    const RasterFont &font = LabelRasterFont();
    MaxTextWidth = 0;
    int tallest = 0;
    int m = 0;
    int visible = 0;
    int widestTag = 0;
    for (int i = 0; i < m_chart->BarCount(); ++i) {
        const TKVBar *b = m_chart->GetBar(i);
        if (!b->Visible())
            continue;
        ++visible;
        if (b->HideFromLegend())
            continue;
        ++m;
        const QPoint s = MeasureItemText(font, b->Text());
        MaxTextWidth = std::max(MaxTextWidth, s.x());
        tallest = std::max(tallest, s.y());
        // Past "Z" the letters grow to two and three: the text moves right
        // for the widest of them rather than run into it.
        if (m_chart->UseLetters())
            widestTag = std::max(widestTag, MeasureItemText(font, BarCategoryLetter(visible) + QLatin1Char(':')).x());
    }
    MeasureBox(font);
    TagWidth = std::max(BoxSize, widestTag);
    const int spacing = LabelSpacing();
    // Text may be taller than the box by less than the spacing without making the row taller: with
    // box 10 and spacing 4, text 13 high keeps rows of 10, while text 16 high gives rows of 16.
    RowHeight = BoxSize + spacing > tallest ? BoxSize : tallest;
    Width = TagWidth + MaxTextWidth + 5 + 2 * spacing;
    // Spacing goes between rows and also above and below them: three rows of 10 with spacing 4
    // take 8 + 30 + 8 = 46. Without rows only the two outer spacings remain.
    Height = std::max(0, (m - 1) * spacing) + m * RowHeight + 2 * spacing;
}

// Uses the sizes from the last Measure, so that must have run for the current bars and font. The
// box spans the plot's width and stands on the control's bottom edge, in the strip AdjustPlotRect
// took from the plot.
void TKVBarLegend::Draw(Bitmap32 &Bitmap)
{
    if (!Visible())
        return;
    const TKVRect &p = m_chart->PlotRect;
    const int spacing = LabelSpacing();
    const int bottom = m_chart->ControlRect().Bottom;
    const int top = bottom - Height;
    Bitmap.fillRect(p.Left, top, p.Right, bottom, Color32Of(m_chart->PlotColor()), Bitmap32::Combine::Replace);
    Bitmap.frameRect(p.Left, top, p.Right, bottom, Color32Of(m_chart->GetAxis()->Color()));
    const RasterFont &font = LabelRasterFont();
    const Color32 textColor = LabelTextColor();
    const int x = p.Left + spacing + 2;
    int j = 0;
    int visible = 0;
    for (int i = 0; i < m_chart->BarCount(); ++i) {
        const TKVBar *b = m_chart->GetBar(i);
        if (!b->Visible())
            continue;
        ++visible; // letters follow the axis, which counts hidden-from-legend bars too
        if (b->HideFromLegend())
            continue;
        const int y = top + spacing + j * (RowHeight + spacing);
        ++j;
        // Rows only go downwards, so once one starts below the bitmap the rest do too.
        if (y > Bitmap.height())
            break;
        if (y + RowHeight + 2 < 0)
            continue; // above the area being painted
        if (m_chart->UseLetters()) {
            QRect r(x, y, TagWidth + 5, RowHeight);
            DrawAntialiasedText(Bitmap, font, BarCategoryLetter(visible) + QLatin1Char(':'), 2, textColor, r, 0);
        } else {
            DrawItemBox(Bitmap, x, y, *b);
        }
        QRect r(x + TagWidth + 5, y, MaxTextWidth + 1, RowHeight);
        DrawAntialiasedText(Bitmap, font, b->Text(), 2, textColor, r, 0);
    }
}

// ------------------------------------------------------------------ chart

TKVBarChart::TKVBarChart(QObject *Parent)
    : TKVCustomGraph(Parent)
    , m_legend(this)
{
    SetShowGrid(true);
    SetMarginBottom(0);
    SetTitlePosition(tpTop);
    TKVGraphAxis *v = GetAxis();
    v->SetLocation(aoMinimum);
    v->SetRange(0, 10);
    v->SetTickSpacing(1);
    v->SetLabelSpacing(2);
    SetIsotropic(false);
    ConfigureAxes();
}

TKVBarChart::~TKVBarChart()
{
    m_autoSize = false;
    DeleteChartItems(*this, m_bars);
}

TKVGraphAxis *TKVBarChart::GetAxis() const { return m_orientation == barVertical ? AxisY() : AxisX(); }

TKVGraphAxis *TKVBarChart::GetCategoryAxis() const
{
    return m_orientation == barVertical ? AxisX() : AxisY();
}

// The orientation decides which axis GetAxis and GetCategoryAxis return, so it changes first and
// the calls after it already see the new roles. Both tick lists go because each axis now shows the
// other kind of scale.
void TKVBarChart::SetOrientation(TKVBarOrientation V)
{
    if (m_orientation == V)
        return;
    m_orientation = V;
    SwapAxes();
    GetCategoryAxis()->ClearTickList();
    GetAxis()->ClearTickList();
    ConfigureAxes();
    GraphChanged();
}

void TKVBarChart::SetUseLetters(bool V)
{
    if (m_useLetters == V)
        return;
    m_useLetters = V;
    GetCategoryAxis()->ClearTickList();
    GraphChanged();
}

void TKVBarChart::SetBarGap(double V)
{
    if (ChangeField(m_barGap, V))
        GraphChanged();
}

void TKVBarChart::SetBarSize(int V)
{
    V = std::max(0, V);
    if (m_barSize == V)
        return;
    m_barSize = V;
    GraphChanged();
}

void TKVBarChart::SetBarAspect(double V)
{
    if (!(V > 0))
        V = 0; // negative (and NaN) aspects give no value axis length
    if (m_barAspect == V)
        return;
    m_barAspect = V;
    GraphChanged();
}

void TKVBarChart::SetZeroBar(bool V)
{
    if (ChangeField(m_zeroBar, V))
        GraphChanged();
}

void TKVBarChart::SetAutoSize(bool V)
{
    if (ChangeField(m_autoSize, V))
        GraphChanged();
}

int TKVBarChart::VisibleCount() const { return CountVisibleItems(m_bars); }

// Counts the bars that get a legend row, by the same test as Measure and Draw.
int TKVBarChart::LegendCount() const
{
    return int(std::count_if(m_bars.begin(), m_bars.end(), [](const TKVChartItem *i) {
        return i->Visible() && !static_cast<const TKVBar *>(i)->HideFromLegend();
    }));
}

void TKVBarChart::ConfigureAxes()
{
    // At least one place is kept, so a chart without visible bars still has a range of 0.5 to 1.5
    // rather than an empty one. Three bars give 0.5 to 3.5, with centres at 1, 2 and 3.
    const int n = std::max(1, VisibleCount());
    TKVGraphAxis *cat = GetCategoryAxis();
    TKVGraphAxis *val = GetAxis();
    if (m_orientation == barVertical)
        cat->SetRange(0.5, n + 0.5);
    else
        cat->SetRange(n + 0.5, 0.5); // reversed: the first bar on top
    cat->SetTickSpacing(1);
    cat->SetLabelSpacing(1);
    cat->SetLocation(aoMinimum);
    cat->SetShowMaxArrow(false);
    cat->SetShowGrid(false);
    cat->OnBuildTickList = [this](TKVGraphAxis *, TKVGraphTickList *List, bool &) { BuildCategoryTicks(List); };
    // The category axis takes its fonts from the value axis at each call, so fonts set on it
    // directly do not last.
    cat->SetTitleFont(val->TitleFont());
    cat->SetLabelFont(val->LabelFont());
    val->SetShowGrid(true);
    val->SetGridMajor(true);
    // After a change of orientation the value axis may be the former category axis; its tick
    // handler must go or it would still list bars.
    val->OnBuildTickList = nullptr;
}

void TKVBarChart::BuildCategoryTicks(TKVGraphTickList *TickList)
{
    // With a legend and no letters the legend names the bars.
    if (!m_useLetters && m_legend.Visible())
        return;
    int i = 0;
    for (const TKVChartItem *b : m_bars) {
        if (!b->Visible())
            continue;
        ++i;
        // The tick stands at the bar's number among the visible ones, the centre BarRect uses.
        TickList->AddTickLabel(m_useLetters ? BarCategoryLetter(i) : b->Text(), taCenter, i);
    }
}

void TKVBarChart::PositionAxes()
{
    ConfigureAxes();
    TKVCustomGraph::PositionAxes();
}

void TKVBarChart::PaintChart(Bitmap32 &Bitmap)
{
    for (TKVChartItem *b : TKVChartItemList(m_bars))
        if (b->Visible())
            PaintPartSafely(b, Bitmap, false, 0xFFFFFFFFu);
}

void TKVBarChart::PaintGraph(Bitmap32 &Bitmap)
{
    // While this is set GraphChanged starts no auto sizing. It must be cleared on an exception
    // too, or the chart would stop following its bars.
    m_painting = true;
    try {
        TKVCustomGraph::PaintGraph(Bitmap);
        m_legend.Draw(Bitmap);
    } catch (...) {
        m_painting = false;
        throw;
    }
    m_painting = false;
}

void TKVBarChart::AdjustPlotRect(Bitmap32 &, TKVRect &R)
{
    if (!m_legend.Visible())
        return;
    // Height is only valid after measuring, and Draw later uses the same figures.
    m_legend.Measure();
    R.Bottom -= m_legend.Height;
}

void TKVBarChart::GraphChanged()
{
    TKVCustomGraph::GraphChanged();
    // Not while painting: the axes configured during the layout report
    // changes that do not alter the size.
    if (m_autoSize && !m_painting)
        ApplyAutoSize();
}

void TKVBarChart::Clear()
{
    TKVCustomGraph::Clear();
    const bool autoSize = m_autoSize;
    // Auto size is held off while the bars are deleted, so the chart is sized once, by the
    // GraphChanged below, and not for a half-emptied list.
    m_autoSize = false;
    DeleteChartItems(*this, m_bars);
    m_autoSize = autoSize;
    GraphChanged();
}

// Works out the size at which each bar gets its set thickness: the trial layout shows how much of
// the area lies outside the plot, and that is added to the plot size the bars need.
void TKVBarChart::CanAutoSize(int &NewWidth, int &NewHeight)
{
    constexpr int area = 1000;
    // The trial area is 1000 pixels square, and taller by the legend: a
    // legend of more rows than fit in 1000 pixels would leave the plot no
    // height there, and the chart would be too short to show it.
    if (m_legend.Visible())
        m_legend.Measure();
    const int areaH = area + (m_legend.Visible() ? std::clamp(m_legend.Height, 0, MaxControlSide) : 0);
    const int oldW = Width(), oldH = Height();
    const bool painting = m_painting;
    m_painting = true; // the trial layout changes nothing that needs a new size
    Resize(area, areaH);
    Bitmap32 scratch(1, 1);
    TKVRect R{0, 0, area, areaH};
    CalcPlotArea(scratch, R);
    Resize(oldW, oldH);
    m_painting = painting;
    const int n = VisibleCount();
    // Each bar brings one gap: 4 bars of size 30 with gap 0.5 need 120 + 60 = 180 pixels. If the
    // trial plot is 940 of 1000 wide, a vertical chart without a legend becomes 180 + 60 = 240
    // wide.
    const double run = double(n) * m_barSize + std::round(double(n) * m_barGap * m_barSize);
    const double length = std::round(m_barSize * m_barAspect);
    const double outsideX = area - R.Width(), outsideY = areaH - R.Height();
    double w, h;
    if (m_orientation == barVertical) {
        // The legend is drawn across the plot's width, so the plot must be at least as wide as the
        // legend.
        w = m_legend.Visible() ? std::max(run, double(m_legend.Width)) : run;
        h = length;
    } else {
        w = length;
        h = run;
    }
    // Clamps before converting, as a double outside the range of int has no defined conversion; a
    // result that is not finite takes the largest side.
    const auto side = [](double V) {
        return std::isfinite(V) ? int(std::floor(std::clamp(V, 1.0, double(MaxControlSide)))) : MaxControlSide;
    };
    NewWidth = side(w + outsideX);
    NewHeight = side(h + outsideY);
}

void TKVBarChart::ApplyAutoSize()
{
    ApplyChartAutoSize(*this, m_sizing, [this](int &W, int &H) { CanAutoSize(W, H); });
}
