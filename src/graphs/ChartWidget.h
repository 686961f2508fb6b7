#pragma once
// The window a chart control lives in: a disabled graph window in the
// problem's first text style font.

#include "graphkit/KVGraphWidget.h"
#include "graphs/ChartProblem.h"

// The widget owns Chart.
TKVGraphWidget *MakeChartWidget(TKVCustomGraph *Chart, const TChartProblemInfo &Info);
// The chart of a window made by MakeChartWidget, of type T; null otherwise.
template <class T>
T *ChartOf(QObject *Control)
{
    auto *widget = qobject_cast<TKVGraphWidget *>(Control);
    return widget ? qobject_cast<T *>(widget->Graph()) : nullptr;
}
