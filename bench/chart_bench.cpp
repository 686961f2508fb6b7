// Speed of the two charts, each of 50 items with its legend, drawn with real
// fonts:
// - PieConfigureAndPaint: a pie of 50 pieces built and sized (as a problem
//   fills it) and its whole picture painted;
// - BarConfigureAndPaint: the same for a bar chart of 50 bars with letters;
// - where the time goes: PieLegendMeasure (the legend's 50 texts
//   measured), PieSectors (only the sectors painted), BarLegendMeasure and
//   BarsOnly (only the bars painted).
// - WidgetRepaint: the bar chart's window repainted with a moving layer over
//   the kept picture, as a drag or a cursor move repaints it; "allocs" and
//   "allocKB" count the heap allocations of one repaint after a warm-up.
//   Goal: none of the graph's own (Qt's painter setup makes a few small
//   ones), and never one of the picture's size ("imageKB").
// - BarPlaces/N: every bar of N asked for its rectangle after a bar was
//   hidden or shown, as a paint after a change does; each bar's place
//   among the visible ones is counted once for all. Goal: linear, the
//   cost per bar ("perBar") the same at 250 and 1,000 bars.
// Goal: BarConfigureAndPaint under 4 ms.

#include "graphkit/KVGraphWidget.h"
#include "graphs/KVBarChart.h"
#include "graphs/KVPieChart.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
std::atomic<long> g_allocatedBytes{0};
} // namespace

void *operator new(std::size_t N)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocatedBytes.fetch_add(long(N), std::memory_order_relaxed);
    if (void *p = std::malloc(N ? N : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *P) noexcept { std::free(P); }
void operator delete(void *P, std::size_t) noexcept { std::free(P); }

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

void WidgetRepaint(benchmark::State &State)
{
    auto *chart = new TKVBarChart;
    TKVGraphWidget widget(chart);
    FillBars(*chart);
    widget.resize(chart->Width(), chart->Height());
    BitmapLayer &cursor = chart->Layers().add(QRect(10, 10, 24, 24));
    cursor.bitmap.clear(0x80FF0000u);
    QImage target(widget.size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    auto repaint = [&] {
        cursor.location.moveTo(10 + step % 200, 10 + step % 50);
        ++step;
        widget.render(&target);
    };
    repaint(); // warm-up: the picture is painted and the buffers sized
    const long before = g_allocations.load(), beforeBytes = g_allocatedBytes.load();
    long iterations = 0;
    for (auto _ : State) {
        repaint();
        ++iterations;
    }
    if (iterations) {
        State.counters["allocs"] = double(g_allocations.load() - before) / double(iterations);
        State.counters["allocKB"] = double(g_allocatedBytes.load() - beforeBytes) / 1024.0 / double(iterations);
    }
    State.counters["imageKB"] = double(chart->Width()) * chart->Height() * 4 / 1024.0;
}
BENCHMARK(WidgetRepaint)->Unit(benchmark::kMicrosecond);

void BarPlaces(benchmark::State &State)
{
    const int n = int(State.range(0));
    TKVBarChart chart;
    chart.SetAutoSize(false);
    for (int i = 0; i < n; ++i) {
        auto *b = new TKVBar(&chart);
        b->SetBarValue(1 + i % 9);
    }
    chart.ConfigureAxes();
    chart.Resize(n * 25 + 60, 160);
    chart.PaintBuffer();
    bool shown = true;
    for (auto _ : State) {
        shown = !shown;
        chart.GetBar(n / 2)->SetVisible(shown);
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(chart.GetBar(i)->BarRect());
    }
    State.SetComplexityN(n);
    State.counters["perBar"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BarPlaces)->Arg(250)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

} // namespace
