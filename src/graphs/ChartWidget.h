#pragma once
// The window a chart control lives in: a disabled graph window in the
// problem's first text style font. On a printed page a chart too big to
// keep whole paints only what the page shows of it.

#include "graphkit/KVGraphWidget.h"
#include "graphs/ChartProblem.h"
#include "platform/richtext/RVHost.h"

class TKVChartWidget : public TKVGraphWidget, public IRVHostedControl
{
    Q_OBJECT
public:
    using TKVGraphWidget::TKVGraphWidget;

    // IRVHostedControl
    bool GetBaselineDescent(int &) const override { return false; }
    // Only a chart painted by areas prints itself; a smaller one is drawn
    // from its picture as any control is.
    bool CanPrint() const override { return Graph()->PaintsByAreas(); }
    // The part of Rect within the painter's clip, tile by tile: a page
    // never holds more of the chart than it shows.
    void PrintTo(QPainter &Painter, const QRect &Rect) override;
    // As a control without this interface: the width is the control's.
    void SetShareWidth(int Width) override { resize(Width, height()); }
};

// The widget owns Chart.
TKVGraphWidget *MakeChartWidget(TKVCustomGraph *Chart, const TChartProblemInfo &Info);
// The chart of a window made by MakeChartWidget, of type T; null otherwise.
template <class T>
T *ChartOf(QObject *Control)
{
    auto *widget = qobject_cast<TKVGraphWidget *>(Control);
    return widget ? qobject_cast<T *>(widget->Graph()) : nullptr;
}
