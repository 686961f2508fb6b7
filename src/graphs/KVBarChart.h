#pragma once
// The bar chart control: a graph frame with one bar per visible TKVBar on a
// category axis and a value axis, vertical bars (the value axis is Y) or
// horizontal ones (the frame's axes are swapped, the first bar on top),
// with category labels (the bar texts or letters) and a legend strip below
// the plot. With AutoSize the control asks its host for the size that
// holds its bars at BarSize pixels each and a value axis BarAspect times
// that long.

#include "graphs/ChartItems.h"
#include "graphs/ChartTypes.h"

#include <QList>
#include <QString>

class TKVBarChart;

// The category letter of the visible bar Index (1-based): A .. Z, then
// AA, AB, ... so that charts of more than 26 bars keep readable letters.
QString BarCategoryLetter(int Index);

class TKVBar : public TKVChartItem
{
    Q_OBJECT
public:
    explicit TKVBar(TKVBarChart *Chart);

    double BarValue() const { return ItemValue(); }
    void SetBarValue(double V) { SetItemValue(V); }
    bool HideFromLegend() const { return m_hideFromLegend; }
    void SetHideFromLegend(bool V) { Update(m_hideFromLegend, V); }

    // The bar's rectangle in pixels (right and bottom exclusive).
    QRect BarRect() const;
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;

private:
    TKVBarChart *m_chart;
    bool m_hideFromLegend = false;
};

class TKVBarLegend : public TKVChartLegend
{
public:
    explicit TKVBarLegend(TKVBarChart *Chart);

    int RowHeight = 0;
    // The width of a row's tag: the coloured box, or with letters the
    // widest "A:" to "ALL:" the rows show. Computed by Measure.
    int TagWidth = 0;

    void Measure();
    void Draw(Bitmap32 &Bitmap);

private:
    // Category labels depend on the legend: the category ticks are rebuilt.
    void VisibleChanged() override;

    TKVBarChart *m_chart;
};

class TKVBarChart : public TKVCustomGraph
{
    Q_OBJECT
public:
    // AutoSize gives the size the bars ask for, however long: the chart is
    // painted by the areas a window shows (CanPaintAreas), so its size costs
    // no memory. Only a side past MaxControlSide, which no sensible bar
    // width asks for, is cut to it: a hostile document must not make a
    // window whose axis ticks alone would fill memory.
    static constexpr int MaxControlSide = 1000000;

    explicit TKVBarChart(QObject *Parent = nullptr);
    ~TKVBarChart() override;

    // The value axis (Y for vertical bars, X for horizontal ones) and the
    // other, the category axis.
    TKVGraphAxis *GetAxis() const;
    TKVGraphAxis *GetCategoryAxis() const;
    TKVBarLegend &Legend() { return m_legend; }

    TKVBarOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TKVBarOrientation V);
    double BarGap() const { return m_barGap; }
    void SetBarGap(double V);
    bool UseLetters() const { return m_useLetters; }
    void SetUseLetters(bool V);
    int BarSize() const { return m_barSize; }
    void SetBarSize(int V);
    double BarAspect() const { return m_barAspect; }
    void SetBarAspect(double V);
    bool ZeroBar() const { return m_zeroBar; }
    void SetZeroBar(bool V);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool V);

    int BarCount() const { return int(m_bars.size()); }
    TKVBar *GetBar(int Index) const { return static_cast<TKVBar *>(m_bars.value(Index)); }
    int VisibleCount() const;
    // Visible bars not hidden from the legend.
    int LegendCount() const;

    void ConfigureAxes();
    void CanAutoSize(int &NewWidth, int &NewHeight);
    void ApplyAutoSize();

    // Every part of a bar chart paints relative to the painting origin; a
    // chart with blobs (which need layers of its whole size) is painted
    // whole.
    bool CanPaintAreas() const override { return GetBlobCount() == 0; }
    void PositionAxes() override;
    void PaintChart(Bitmap32 &Bitmap) override;
    void PaintGraph(Bitmap32 &Bitmap) override;
    void AdjustPlotRect(Bitmap32 &Bitmap, TKVRect &R) override;
    void GraphChanged() override;
    void Clear() override;

private:
    friend class TKVBar;
    void BuildCategoryTicks(TKVGraphTickList *TickList);

    TKVBarLegend m_legend;
    TKVChartItemList m_bars;
    TKVBarOrientation m_orientation = barVertical;
    double m_barGap = 0.5;
    bool m_useLetters = false;
    int m_barSize = 20;
    double m_barAspect = 4.0;
    bool m_zeroBar = false;
    bool m_autoSize = true;
    bool m_sizing = false;
    bool m_painting = false;
};
