// Speed of the two charts, each of 50 items with its legend, drawn with real
// fonts:
// - PieConfigureAndPaint: a pie of 50 pieces built and sized (as a problem
//   fills it) and its whole picture painted;
// - BarConfigureAndPaint: the same for a bar chart of 50 bars with letters;
// - where the time goes: PieLegendMeasure (the legend's 50 texts
//   measured), PieSectors (only the sectors painted), BarLegendMeasure and
//   BarsOnly (only the bars painted).

#include "graphs/KVBarChart.h"
#include "graphs/KVPieChart.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int Items = 50;

TColor ItemColor(int I) { return TColor((40 + I * 4) | ((200 - I * 3) << 8) | ((90 + (I * 37) % 160) << 16)); }

void FillPie(TKVPieChart &Chart)
{
    Chart.SetAutoSize(false);
    Chart.Clear();
    Chart.SetTitle(QStringLiteral("Operating expenses"));
    Chart.SetPieSize(200);
    for (int i = 0; i < Items; ++i) {
        auto *p = new TKVPiePiece(&Chart);
        p->SetPieValue(1 + i % 9);
        p->SetColor(ItemColor(i));
        p->SetText(QStringLiteral("Expense %1").arg(i + 1));
    }
    Chart.SetAutoSize(true);
    Chart.ApplyAutoSize();
}

void FillBars(TKVBarChart &Chart)
{
    Chart.SetAutoSize(false);
    Chart.Clear();
    Chart.SetTitle(QStringLiteral("Sales"));
    Chart.GetAxis()->SetRange(0, 100);
    Chart.GetAxis()->SetTickSpacing(10);
    Chart.SetUseLetters(true);
    for (int i = 0; i < Items; ++i) {
        auto *b = new TKVBar(&Chart);
        b->SetBarValue(10 + (i * 17) % 85);
        b->SetColor(ItemColor(i));
        b->SetText(QStringLiteral("Month %1").arg(i + 1));
    }
    Chart.ConfigureAxes();
    Chart.SetAutoSize(true);
    Chart.ApplyAutoSize();
}

void PieConfigureAndPaint(benchmark::State &State)
{
    TKVPieChart chart;
    for (auto _ : State) {
        FillPie(chart);
        chart.PaintBuffer();
        benchmark::DoNotOptimize(chart.Buffer().pixel(10, 10));
    }
}
BENCHMARK(PieConfigureAndPaint)->Unit(benchmark::kMillisecond);

void PieLegendMeasure(benchmark::State &State)
{
    TKVPieChart chart;
    FillPie(chart);
    for (auto _ : State)
        chart.Legend().Measure();
}
BENCHMARK(PieLegendMeasure)->Unit(benchmark::kMillisecond);

void PieSectors(benchmark::State &State)
{
    TKVPieChart chart;
    FillPie(chart);
    chart.PaintBuffer();
    Bitmap32 bitmap = chart.Buffer();
    for (auto _ : State)
        chart.PaintChart(bitmap);
}
BENCHMARK(PieSectors)->Unit(benchmark::kMillisecond);

void BarConfigureAndPaint(benchmark::State &State)
{
    TKVBarChart chart;
    for (auto _ : State) {
        FillBars(chart);
        chart.PaintBuffer();
        benchmark::DoNotOptimize(chart.Buffer().pixel(10, 10));
    }
}
BENCHMARK(BarConfigureAndPaint)->Unit(benchmark::kMillisecond);

void BarLegendMeasure(benchmark::State &State)
{
    TKVBarChart chart;
    FillBars(chart);
    for (auto _ : State)
        chart.Legend().Measure();
}
BENCHMARK(BarLegendMeasure)->Unit(benchmark::kMillisecond);

void BarsOnly(benchmark::State &State)
{
    TKVBarChart chart;
    FillBars(chart);
    chart.PaintBuffer();
    Bitmap32 bitmap = chart.Buffer();
    for (auto _ : State)
        chart.PaintChart(bitmap);
}
BENCHMARK(BarsOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
