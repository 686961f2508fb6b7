/*
 * Fills a pie chart control from the saved settings. CreateControl makes a chart with the
 * problem's number and currency formats and wraps it in a widget without pieces; UpdateControl
 * finds the chart in that widget and hands it to ConfigureControl, which sets title, legend and
 * pieces anew. Texts and piece values are computed from the problem on each such call, so changed
 * variables show at the next update.
 */
#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "graphs/ChartProblem.h"
#include "graphs/ChartWidget.h"
#include "graphs/KVPieChart.h"
#include "graphs/QVKPieChart.h"

QObject *TQVKPieChart::CreateControl(QObject *, const QString &, const QString &)
{
    auto *chart = new TKVPieChart();
    chart->SetColor(clWhite);
    const TChartProblemInfo info = ChartProblemInfo(Problem);
    chart->SIComma = info.SIComma;
    chart->SICommaChar = info.SICommaChar;
    chart->SICommaDecimal = info.SICommaDecimal;
    chart->CurrencyType = info.CurrencyType;
    return MakeChartWidget(chart, info);
}

void TQVKPieChart::UpdateControl(QObject *, QObject *Control, int &)
{
    // A control that holds no pie chart is left as it is.
    if (auto *chart = ChartOf<TKVPieChart>(Control))
        ConfigureControl(chart);
}

void TQVKPieChart::ConfigureControl(TKVPieChart *Chart)
{
    // One size adjustment at the end rather than one per change.
    const bool autoSize = Chart->AutoSize();
    Chart->SetAutoSize(false);
    // ConfigureControl runs again at each update and adds a new piece per setting, so the chart
    // has to be emptied first.
    Chart->Clear();
    TKVEqFont font = Chart->TitleFont();
    font.Name = ChartProblemInfo(Problem).FontName;
    font.Size = 10;
    Chart->SetTitleFont(font);
    Chart->SetTitlePosition(tpTop);
    Chart->SetTitle(ChartExpand(Problem, Title));

    TKVPieLegend &legend = Chart->Legend();
    legend.SetLegendAlign(Legend.LegendAlign);
    legend.SetLabelFormat(Legend.LabelFormat);
    legend.SetLabelSpacing(Legend.LabelSpacing);
    legend.SetLegendSpacing(Legend.LegendSpacing);
    legend.SetVisible(Legend.Visible);
    legend.SetValueFormat(Legend.ValueFormat);
    TKVEqFont labelFont = legend.LabelFont();
    labelFont.Name = font.Name;
    labelFont.Size = 10;
    legend.SetLabelFont(labelFont);

    // The chart takes a diameter, the settings give a radius.
    Chart->SetPieSize(2 * Radius(Size));
    for (const auto &p : Pieces) {
        auto *piece = new TKVPiePiece(Chart);
        piece->SetColor(p->Color);
        piece->SetOutlineColor(OutlineColor);
        piece->SetText(ChartExpand(Problem, p->Desc));
        double v = 0;
        // The try is inside the loop, so a failing expression costs its own piece only: "2", "1/0"
        // raising and "6" would give 2, 0 and 6.
        try {
            TQVKExpression e = TQVKExpression::CreateWithVariables(ChartExprProblem(Problem));
            e.SetText(p->Value);
            TQVKValue value;
            e.Evaluate(value);
            v = value.ToReal();
        } catch (...) {
            v = 0; // a value that cannot be computed counts as nothing
        }
        piece->SetPieValue(v);
    }
    Chart->SetAutoSize(autoSize);
    Chart->ApplyAutoSize();
}
