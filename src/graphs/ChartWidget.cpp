/*
 * Paints the part of a chart that the painter's clip shows, and makes the disabled chart widget.
 */
#include "graphs/ChartWidget.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

void TKVChartWidget::PrintTo(QPainter &Painter, const QRect &Rect)
{
    Graph()->Resize(width(), height());
    QRect shown = Rect;
    if (Painter.hasClipping())
        shown = shown.intersected(Painter.clipBoundingRect().toAlignedRect());
    if (shown.isEmpty())
        return;
    // The region counts from the chart's corner: with Rect at (100, 50) and a clip from (100,
    // 250), it starts at (0, 200).
    PaintAreas(Painter, QRegion(shown.translated(-Rect.topLeft())), Rect.topLeft());
}

TKVGraphWidget *MakeChartWidget(TKVCustomGraph *Chart, const TChartProblemInfo &Info)
{
    auto *widget = new TKVChartWidget(Chart);
    widget->setEnabled(false);
    QFont font = widget->font();
    font.setFamily(Info.FontName);
    font.setPointSize(std::max(1, Info.FontSize));
    font.setBold(Info.Bold);
    font.setItalic(Info.Italic);
    widget->setFont(font);
    return widget;
}
