#pragma once
// The number line: a graph frame showing one horizontal axis across the
// middle of a short strip, with intervals drawn on it. The Y axis runs from
// -1 to 1 and is hidden, so that the line sits at y = 0; everything else is
// the frame's (ticks, tick labels, arrows, title).
//
// An interval (TKVNumberLinePlot) is a band between two values with a
// marker at each end: an open or filled circle, or with interval notation
// a parenthesis or bracket. Where the interval runs past an end of the axis
// the band stops at that end and an arrow points on; the end beyond gets no
// marker. An interval lying wholly beyond one end of the axis draws
// nothing.

#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphParts.h"

enum TKVNumberLinePtStyle { nlptNone, nlptOpen, nlptClose };

class TKVNumberLine : public TKVCustomGraph
{
    Q_OBJECT
public:
    explicit TKVNumberLine(QObject *Parent = nullptr);
    // The axis the intervals sit on.
    TKVGraphAxis *Axis() const { return AxisX(); }
};

class TKVNumberLinePlot : public TKVGraphCustomPlot
{
    Q_OBJECT
public:
    explicit TKVNumberLinePlot(QObject *AOwner = nullptr);

    double Minimum() const { return m_minimum; }
    void SetMinimum(double V);
    double Maximum() const { return m_maximum; }
    void SetMaximum(double V);
    TKVNumberLinePtStyle MinPointStyle() const { return m_minPointStyle; }
    void SetMinPointStyle(TKVNumberLinePtStyle V);
    TKVNumberLinePtStyle MaxPointStyle() const { return m_maxPointStyle; }
    void SetMaxPointStyle(TKVNumberLinePtStyle V);
    bool MinShowLabel() const { return m_minShowLabel; }
    void SetMinShowLabel(bool V);
    bool MaxShowLabel() const { return m_maxShowLabel; }
    void SetMaxShowLabel(bool V);
    bool ShowLine() const { return m_showLine; }
    void SetShowLine(bool V);
    bool IntervalNotation() const { return m_intervalNotation; }
    void SetIntervalNotation(bool V);

    // Half the band's height and the circle's half-size, in pixels.
    int LineHalfHeight = 2;
    int PointSize = 4;

    // Draws only on a number line. The number line has no regions, so the
    // mask pass draws nothing either.
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;

private:
    struct End
    {
        double Value;
        TKVNumberLinePtStyle Style;
        bool ShowLabel;
    };
    void PaintEnd(Bitmap32 &Bitmap, const End &E, bool Low, int Y);
    void PaintBracket(Bitmap32 &Bitmap, QChar Bracket, double X, double Y);

    double m_minimum = 0;
    double m_maximum = 0;
    TKVNumberLinePtStyle m_minPointStyle = nlptNone;
    TKVNumberLinePtStyle m_maxPointStyle = nlptNone;
    bool m_minShowLabel = false;
    bool m_maxShowLabel = false;
    bool m_showLine = true;
    bool m_intervalNotation = false;
};
