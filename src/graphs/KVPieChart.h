#pragma once
// The pie chart control: a graph frame with hidden axes whose plot square
// holds a pie of the visible pieces' shares, with a legend box beside,
// above or below it that names each piece with its share, value or text.
//
// The pie's radius is one unit of the frame's X axis (both axes run -1..1
// and the frame keeps them isotropic), so the plot square is the pie's
// bounding box. With AutoSize the control asks its host for the size that
// holds pie, legend and title.

#include "graphs/ChartItems.h"
#include "graphs/ChartTypes.h"

#include <QList>
#include <QString>

class TKVPieChart;

// One piece of the pie; the chart draws it.
class TKVPiePiece : public TKVChartItem
{
    Q_OBJECT
public:
    explicit TKVPiePiece(TKVPieChart *Chart);

    double PieValue() const { return ItemValue(); }
    void SetPieValue(double V) { SetItemValue(V); }

    // The chart draws the pieces itself.
    void Paint(Bitmap32 &, bool, Color32) override {}
};

// The legend's settings and its measured size.
class TKVPieLegend : public TKVChartLegend
{
public:
    explicit TKVPieLegend(TKVPieChart *Chart);

    TKVPieLegendAlign LegendAlign() const { return m_align; }
    void SetLegendAlign(TKVPieLegendAlign V) { Update(m_align, V); }
    TKVPieLegendLabelFormat LabelFormat() const { return m_format; }
    void SetLabelFormat(TKVPieLegendLabelFormat V) { Update(m_format, V); }
    QString ValueFormat() const { return m_valueFormat; }
    void SetValueFormat(const QString &V) { Update(m_valueFormat, V); }

    // Computed by Measure.
    int MaxTextHeight = 0;

    // Measures every visible piece's item text in the label font.
    void Measure();
    // Draws the box beside the plot rectangle.
    void Draw(Bitmap32 &Bitmap);

private:
    TKVPieChart *m_chart;
    TKVPieLegendAlign m_align = lpRight;
    TKVPieLegendLabelFormat m_format = lfPercent;
    QString m_valueFormat;
};

class TKVPieChart : public TKVCustomGraph
{
    Q_OBJECT
public:
    // The largest side the chart asks its host for: a hostile size setting
    // or a legend of thousands of rows must not ask for a huge bitmap.
    static constexpr int MaxControlSide = 4000;

    explicit TKVPieChart(QObject *Parent = nullptr);
    ~TKVPieChart() override;

    TKVPieLegend &Legend() { return m_legend; }
    int PieSize() const { return m_pieSize; }
    void SetPieSize(int V);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool V);

    int PieceCount() const { return int(m_pieces.size()); }
    TKVPiePiece *GetPiece(int Index) const { return static_cast<TKVPiePiece *>(m_pieces.value(Index)); }
    int VisibleCount() const;
    // The sum of the visible pieces' values.
    double Total() const;
    // A piece's legend text: its text and its share in the legend's format.
    QString FormatLegendText(const TKVPiePiece *Piece) const;

    // The size that holds pie, legend and title.
    void CanAutoSize(int &NewWidth, int &NewHeight);
    void ApplyAutoSize();

    void DrawTitle(Bitmap32 &Bitmap) override;
    void PaintChart(Bitmap32 &Bitmap) override;
    void PaintPlotBackground(Bitmap32 &) override {}
    void AdjustPlotRect(Bitmap32 &Bitmap, TKVRect &R) override;
    void GraphChanged() override;
    void Clear() override;

private:
    friend class TKVPiePiece;
    QString FormatNumber(double V) const;

    TKVPieLegend m_legend;
    TKVChartItemList m_pieces;
    int m_pieSize = 100;
    bool m_autoSize = true;
    bool m_sizing = false;
};
