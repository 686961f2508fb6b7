#pragma once
// The bar chart control: a graph frame with one bar per visible TKVBar on a
// category axis and a value axis, vertical bars (the value axis is Y) or
// horizontal ones (the frame's axes are swapped, the first bar on top),
// with category labels (the bar texts or letters) and a legend strip below
// the plot. With AutoSize the control asks its host for the size that
// holds its bars at BarSize pixels each and a value axis BarAspect times
// that long.

#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphParts.h"
#include "graphs/ChartTypes.h"

#include <QList>
#include <QString>

class TKVBarChart;

// The category letter of the visible bar Index (1-based): A .. Z, then
// AA, AB, ... so that charts of more than 26 bars keep readable letters.
QString BarCategoryLetter(int Index);

class TKVBar : public TKVGraphPart
{
    Q_OBJECT
public:
    explicit TKVBar(TKVBarChart *Chart);
    ~TKVBar() override;

    double BarValue() const { return m_value; }
    void SetBarValue(double V);
    QString Text() const { return m_text; }
    void SetText(const QString &V);
    TColor OutlineColor() const { return m_outlineColor; }
    void SetOutlineColor(TColor V);
    TColor Color() const { return m_color; }
    void SetColor(TColor V);
    bool HideFromLegend() const { return m_hideFromLegend; }
    void SetHideFromLegend(bool V);
    int VisibleIndex() const;

    // The bar's rectangle in pixels (right and bottom exclusive).
    QRect BarRect() const;
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;

private:
    TKVBarChart *m_chart;
    double m_value = 0;
    QString m_text;
    TColor m_outlineColor = clBlack;
    TColor m_color = clWhite;
    bool m_hideFromLegend = false;
};

class TKVBarLegend
{
public:
    explicit TKVBarLegend(TKVBarChart *Chart);

    int LegendSpacing() const { return m_legendSpacing; }
    void SetLegendSpacing(int V);
    int LabelSpacing() const { return m_labelSpacing; }
    void SetLabelSpacing(int V);
    const TKVEqFont &LabelFont() const { return m_labelFont; }
    void SetLabelFont(const TKVEqFont &V);
    bool Visible() const { return m_visible; }
    // Category labels depend on the legend: the category ticks are rebuilt.
    void SetVisible(bool V);

    int Width = 0;
    int Height = 0;
    int MaxTextWidth = 0;
    int RowHeight = 0;
    int BoxSize = 0;

    void Measure();
    void Draw(Bitmap32 &Bitmap);

private:
    TKVBarChart *m_chart;
    int m_legendSpacing = 10;
    int m_labelSpacing = 2;
    TKVEqFont m_labelFont;
    bool m_visible = true;
};

class TKVBarChart : public TKVCustomGraph
{
    Q_OBJECT
public:
    static constexpr int MaxControlSide = 4000;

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
    TKVBar *GetBar(int Index) const { return m_bars.value(Index); }
    int VisibleCount() const;
    // Visible bars not hidden from the legend.
    int LegendCount() const;

    void ConfigureAxes();
    void CanAutoSize(int &NewWidth, int &NewHeight);
    void ApplyAutoSize();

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
    QList<TKVBar *> m_bars;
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
