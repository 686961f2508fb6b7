/*
 * Lays out and paints a pie with its legend, and works out the control size that fits them. During
 * layout AdjustPlotRect measures the legend and takes its room from the plot rectangle; PaintChart
 * then fills that rectangle with slices, and DrawTitle draws the legend from the sizes measured
 * earlier. Shares in slices and legend texts both rest on Total, which counts visible pieces only.
 * A change reaches GraphChanged, which with AutoSize on measures the layout again through
 * CanAutoSize. Code that frees many pieces turns m_autoSize off first to avoid a sizing for each
 * one.
 */
#include "graphs/KVPieChart.h"

#include "graphkit/GraphUtils.h"
#include "graphkit/VectorHelpers.h"
#include "utils/KVMath.h"
#include "utils/KVStrUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// ------------------------------------------------------------------ piece

TKVPiePiece::TKVPiePiece(TKVPieChart *Chart)
    : TKVChartItem(Chart, Chart ? &Chart->m_pieces : nullptr)
{
    Register();
}

// ----------------------------------------------------------------- legend

TKVPieLegend::TKVPieLegend(TKVPieChart *Chart)
    : TKVChartLegend(Chart, 5)
    , m_chart(Chart)
{
}

// Must run before Draw, which takes its box and row sizes from the fields set here. All rows share
// the height of the tallest text.
void TKVPieLegend::Measure()
{
    const RasterFont &font = LabelRasterFont();
    MaxTextWidth = 0;
    MaxTextHeight = 0;
    int n = 0;
    for (int i = 0; i < m_chart->PieceCount(); ++i) {
        const TKVPiePiece *p = m_chart->GetPiece(i);
        if (!p->Visible())
            continue;
        ++n;
        const QPoint s = MeasureItemText(font, m_chart->FormatLegendText(p));
        MaxTextWidth = std::max(MaxTextWidth, s.x());
        MaxTextHeight = std::max(MaxTextHeight, s.y());
    }
    MeasureBox(font);
    const int spacing = LabelSpacing();
    // The 8 is the sum of the fixed offsets in Draw: 2 before the box, 5 between box and text, and
    // 1 spare text pixel. With a box of 10, text of 50 and spacing of 4 the width is 76, and the
    // text ends 4 pixels before the right edge. Change both places together.
    Width = BoxSize + MaxTextWidth + 8 + 2 * spacing;
    // Three rows of height 12 with spacing 4 give 16 + 36 + 4 = 56. With no visible piece only two
    // spacings remain.
    Height = std::max(0, (n + 1) * spacing) + n * MaxTextHeight + spacing;
}

void TKVPieLegend::Draw(Bitmap32 &Bitmap)
{
    if (!Visible())
        return;
    const TKVRect &p = m_chart->PlotRect;
    const int spacing = LabelSpacing(), gap = LegendSpacing();
    int left = 0, top = 0;
    switch (m_align) {
    case lpLeft:
        left = p.Left - gap - Width;
        top = p.Top;
        break;
    case lpRight:
        left = p.Right + gap;
        top = p.Top;
        break;
    case lpTop:
        left = (p.Left + p.Right - Width) / 2;
        top = p.Top - Height - gap;
        // The title is moved beyond the legend here, so the legend has to be drawn before the
        // title.
        m_chart->AdjustTitleBaseline(top - 1);
        break;
    case lpBottom:
        left = (p.Left + p.Right - Width) / 2;
        top = p.Bottom + gap;
        m_chart->AdjustTitleBaseline(top + Height);
        break;
    }
    Bitmap.fillRect(left, top, left + Width, top + Height, Color32Of(m_chart->PlotColor()),
                    Bitmap32::Combine::Replace);
    Bitmap.frameRect(left, top, left + Width, top + Height, Color32Of(m_chart->AxisX()->Color()));
    const RasterFont &font = LabelRasterFont();
    const Color32 textColor = LabelTextColor();
    const int x = left + spacing + 2;
    int y = top + spacing;
    const int bottom = Bitmap.height();
    for (int i = 0; i < m_chart->PieceCount(); ++i) {
        const TKVPiePiece *piece = m_chart->GetPiece(i);
        if (!piece->Visible())
            continue;
        if (y > bottom)
            break; // rows below the bitmap draw nothing
        DrawItemBox(Bitmap, x, y, *piece);
        QRect r(x + BoxSize + 5, y, MaxTextWidth + 1, MaxTextHeight);
        DrawAntialiasedText(Bitmap, font, m_chart->FormatLegendText(piece), 2, textColor, r, 0);
        y += MaxTextHeight + spacing;
    }
}

// ------------------------------------------------------------------ chart

TKVPieChart::TKVPieChart(QObject *Parent)
    : TKVCustomGraph(Parent)
    , m_legend(this)
{
    IsotropicAlignTop = true;
    SetMargins(5, 5, 5, 5);
    // The axes are hidden but still carry the geometry: value 0 is the pie's centre and value 1
    // its rim, and PaintChart converts both to pixels.
    for (TKVGraphAxis *a : {AxisX(), AxisY()}) {
        a->SetLocation(aoZero);
        a->SetRange(-1, 1);
        a->SetTickSpacing(1);
        a->SetLabelSpacing(1);
        a->SetVisible(false);
    }
    SetClipFunctions(false);
    SetIsotropic(true);
    SetShowGrid(false);
    SetTitlePosition(tpTop);
}

TKVPieChart::~TKVPieChart()
{
    // The pieces take themselves out of this chart's list: free them while
    // the list still exists, without sizing the control for each.
    m_autoSize = false;
    DeleteChartItems(*this, m_pieces);
}

// The size matters only to CanAutoSize. With AutoSize off the pie fills whatever plot the
// control's size leaves, and this value changes nothing on screen.
void TKVPieChart::SetPieSize(int V)
{
    if (ChangeField(m_pieSize, V))
        GraphChanged();
}

void TKVPieChart::SetAutoSize(bool V)
{
    // Switching it on sizes the control at once, as GraphChanged tests the new value; switching it
    // off keeps the current size.
    if (ChangeField(m_autoSize, V))
        GraphChanged();
}

int TKVPieChart::VisibleCount() const
{
    return CountVisibleItems(m_pieces);
}

// Summed afresh on each call, so there is no cached total to keep in step with the pieces. It is 0
// when no piece is visible.
double TKVPieChart::Total() const
{
    double t = 0;
    for (int i = 0; i < PieceCount(); ++i)
        if (GetPiece(i)->Visible())
            t += GetPiece(i)->PieValue();
    return t;
}

QString TKVPieChart::FormatNumber(double V) const
{
    const QString f = m_legend.ValueFormat().trimmed();
    // Without a format three significant digits are shown: 33.333 gives 33.3, but 1234 gives
    // 1.23e+03.
    if (f.isEmpty())
        return QString::asprintf("%.3g", V);
    TKVNumberTemplate t = ParseNumberTemplate(f);
    // The separator settings belong to the chart, so they are written over those of the parsed
    // template.
    t.SIComma = SIComma;
    t.SICommaChar = SICommaChar;
    t.SICommaDecimal = SICommaDecimal;
    return FormatNumberByTemplate(t, TCurrencyType(CurrencyType), V);
}

QString TKVPieChart::FormatLegendText(const TKVPiePiece *Piece) const
{
    QString s = Piece->Text();
    const TKVPieLegendLabelFormat f = m_legend.LabelFormat();
    if (f == lfLabelOnly)
        return s;
    // The blank only separates, so a piece without text shows just "25%".
    if (!s.isEmpty())
        s += QLatin1Char(' ');
    const double total = Total();
    const double v = Piece->PieValue();
    const QString unknown = QStringLiteral("????");
    // A share of a zero total is undefined, while a plain data value needs no total and is still
    // shown.
    if (total == 0 && f != lfDataValues)
        return s + unknown;
    switch (f) {
    case lfPercent: {
        // A value of 1 in a total of 4 gives 25. Infinite or NaN values make the share non-finite,
        // and the question marks stand in for it.
        const double share = v / total * 100;
        return s + (std::isfinite(share) ? FormatNumber(share) + QLatin1Char('%') : unknown);
    }
    case lfDecimal: {
        const double share = v / total;
        return s + (std::isfinite(share) ? FormatNumber(share) : unknown);
    }
    case lfFraction: {
        long double num = v, den = total;
        if (!std::isfinite(double(num)) || !std::isfinite(double(den)))
            return s + unknown;
        // Reduces both numbers in place, so a value of 2 in a total of 8 reads 1/4.
        ReduceFraction(num, den);
        // Negative values can make the total negative. The sign then moves to the numerator, and
        // 1/-4 is written -1/4.
        if (den < 0) {
            num = -num;
            den = -den;
        }
        return s + FormatNumber(double(num)) + QLatin1Char('/') + FormatNumber(double(den));
    }
    case lfDataValues:
        return s + FormatNumber(v);
    case lfLabelOnly:
        break;
    }
    return s;
}

void TKVPieChart::AdjustPlotRect(Bitmap32 &, TKVRect &R)
{
    if (!m_legend.Visible())
        return;
    // Measuring comes first because the cases below need the current Width and Height. With a
    // width of 76, a gap of 8 and a margin of 5, a legend on the right takes 89 pixels from the
    // plot.
    m_legend.Measure();
    const int sp = m_legend.LegendSpacing();
    switch (m_legend.LegendAlign()) {
    case lpLeft:
        R.Left += m_legend.Width + sp + MarginLeft();
        break;
    case lpRight:
        R.Right -= m_legend.Width + sp + MarginRight();
        break;
    case lpTop:
        R.Top += m_legend.Height + sp + MarginTop();
        break;
    case lpBottom:
        R.Bottom -= m_legend.Height + sp + MarginBottom();
        break;
    }
}

void TKVPieChart::DrawTitle(Bitmap32 &Bitmap)
{
    // Drawing the legend first lets it shift the title baseline before the frame draws the title.
    m_legend.Draw(Bitmap);
    TKVCustomGraph::DrawTitle(Bitmap);
}

void TKVPieChart::PaintChart(Bitmap32 &Bitmap)
{
    // The radius is one axis unit in pixels. It turns negative when the plot has no room left, and
    // then nothing is drawn.
    const int r = AxisX()->ValueToPixel(1) - AxisX()->ValueToPixel(0);
    if (r < 0)
        return;
    const TFixedPoint centre{AxisX()->ValueToFixed(0), AxisY()->ValueToFixed(0)};
    const Fixed d = Fixed(2 * r) * FixedOne;
    const auto circle = [&](TColor Fill, TColor Outline) {
        DrawRotatedEllipse(Bitmap, centre, d, d, 0, Color32Of(Fill), 15);
        DrawRotatedEllipse(Bitmap, centre, d, d, 0, Color32Of(Outline), 3);
    };
    const double total = Total();
    // Written as a negation so that a NaN total is caught along with zero and negative ones. An
    // empty pie appears as a white circle with a black outline.
    if (!(total > 0)) {
        circle(clWhite, clBlack);
        return;
    }
    const int visible = VisibleCount();
    double a = 0;
    for (const TKVChartItem *i : m_pieces) {
        const auto *p = static_cast<const TKVPiePiece *>(i);
        if (!p->Visible())
            continue;
        // A lone piece is drawn as a full circle, which avoids a radial line from centre to rim.
        if (visible == 1) {
            circle(p->Color(), p->OutlineColor());
            continue;
        }
        // Values 1, 1 and 2 sweep 90, 90 and 180 degrees, starting at 0, 90 and 180. A non-finite
        // sweep is skipped before it reaches a, where it would spoil the start angle of the slices
        // after it.
        const double sweep = p->PieValue() * 360 / total;
        if (!std::isfinite(sweep))
            continue;
        const double from = a * std::numbers::pi / 180, to = (a + sweep) * std::numbers::pi / 180;
        a += sweep;
        DrawPie(Bitmap, centre, Fixed(r) * FixedOne, from, to, Color32Of(p->Color()), 15);
        DrawPie(Bitmap, centre, Fixed(r) * FixedOne, from, to, Color32Of(p->OutlineColor()), 3);
    }
}

void TKVPieChart::GraphChanged()
{
    TKVCustomGraph::GraphChanged();
    if (m_autoSize)
        ApplyAutoSize();
}

void TKVPieChart::Clear()
{
    TKVCustomGraph::Clear();
    const bool autoSize = m_autoSize;
    m_autoSize = false; // one size adjustment at the end, not one per piece
    DeleteChartItems(*this, m_pieces);
    // The flag has to be back before GraphChanged, or the cleared chart would keep its old size.
    m_autoSize = autoSize;
    GraphChanged();
}

// Finds how many pixels lie outside the plot and adds them to PieSize. If a 5000 wide trial layout
// leaves a plot of 4900, then 100 pixels are outside, and a pie of 100 needs a width of 200.
void TKVPieChart::CanAutoSize(int &NewWidth, int &NewHeight)
{
    constexpr int area = 5000;
    const int oldW = Width(), oldH = Height();
    // The layout is measured as if the control were a large square; the
    // frame keeps its own size.
    Resize(area, area);
    // Only the layout is wanted, so a one-pixel bitmap is enough to pass along.
    Bitmap32 scratch(1, 1);
    TKVRect R{0, 0, area, area};
    CalcPlotArea(scratch, R);
    Resize(oldW, oldH);
    const int outsideX = area - R.Width();
    const int outsideY = area - R.Height();
    NewWidth = m_pieSize + outsideX;
    NewHeight = m_pieSize + outsideY;
    // A legend beside the pie may be taller than it, and one above or below may be wider. Its size
    // is read only now because it is measured during the layout above.
    if (m_legend.Visible()) {
        if (m_legend.LegendAlign() == lpLeft || m_legend.LegendAlign() == lpRight)
            NewHeight = std::max(NewHeight, m_legend.Height + outsideY);
        else
            NewWidth = std::max(NewWidth, m_legend.Width + outsideX);
    }
    if (!Title().isEmpty()) {
        QPoint s;
        MeasureAntialiasedText(RasterFontFor(TitleFont()), Title(), 2, s);
        NewWidth = std::max(NewWidth, s.x() + MarginLeft() + MarginRight());
    }
    // The lower bound keeps the size positive even for a negative PieSize. A legend longer than
    // the upper bound is cut off, and Draw stops at the bitmap's end.
    NewWidth = std::clamp(NewWidth, 1, MaxControlSide);
    NewHeight = std::clamp(NewHeight, 1, MaxControlSide);
}

// The shared helper receives the measurement as a callback, and the sizes it gets back are already
// clamped.
void TKVPieChart::ApplyAutoSize()
{
    ApplyChartAutoSize(*this, m_sizing, [this](int &W, int &H) { CanAutoSize(W, H); });
}
