#include "graphs/ChartWidget.h"

#include <algorithm>

TKVGraphWidget *MakeChartWidget(TKVCustomGraph *Chart, const TChartProblemInfo &Info)
{
    auto *widget = new TKVGraphWidget(Chart);
    widget->setEnabled(false);
    QFont font = widget->font();
    font.setFamily(Info.FontName);
    font.setPointSize(std::max(1, Info.FontSize));
    font.setBold(Info.Bold);
    font.setItalic(Info.Italic);
    widget->setFont(font);
    return widget;
}
