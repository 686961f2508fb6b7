// Painting a data plot of a million points on a 400 x 300 graph: a noisy
// sine joined by a line (many points per pixel column), the same with a
// symbol at every point, and a sawtooth that runs over itself thousands of
// times (data that repeats). The figure is the whole repaint of the graph.

#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphFunction.h"
#include "graphkit/KVGraphParts.h"


#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int Points = 1000000;

std::vector<TKVGraphPt> noisySine()
{
    std::vector<TKVGraphPt> pts(Points);
    std::uint32_t h = 12345;
    for (int i = 0; i < Points; ++i) {
        h = h * 1664525u + 1013904223u;
        const double x = 10.0 * i / Points;
        pts[std::size_t(i)] = {x, 3 * std::sin(x) + (double(h >> 8) / double(1u << 24) - 0.5)};
    }
    return pts;
}

std::vector<TKVGraphPt> sawtooth()
{
    std::vector<TKVGraphPt> pts(Points);
    for (int i = 0; i < Points; ++i)
        pts[std::size_t(i)] = {(i % 97) * 0.1, -4 + (i % 97) * 0.08};
    return pts;
}

void paintPlot(benchmark::State &State, const std::vector<TKVGraphPt> &Data, TKVGRShape Symbols)
{
    auto g = std::make_unique<TKVXYGraph>();
    g->Resize(400, 300);
    g->SetPlotColor(clWhite);
    g->AxisX()->SetRange(0, 10);
    g->AxisY()->SetRange(-5, 5);
    auto *s = new TKVGraphScatter(g.get());
    s->SetColor(0x0000C0);
    s->SetDrawLines(true);
    s->SetSymbols(Symbols);
    s->OnGetDataRange = [](TKVGraphScatter *, int &Start, int &Count) {
        Start = 0;
        Count = Points;
    };
    s->OnGetDataValue = [&Data](TKVGraphScatter *, int Index, TKVGraphPt &Pt) {
        Pt = Data[std::size_t(Index)];
        return true;
    };
    for (auto _ : State) {
        g->Stale = true;
        g->PaintBuffer();
        benchmark::DoNotOptimize(g->Buffer().bits());
    }
    State.SetItemsProcessed(State.iterations() * Points);
}

void BM_DataPlotMillionLine(benchmark::State &State)
{
    static const std::vector<TKVGraphPt> data = noisySine();
    paintPlot(State, data, grNone);
}
BENCHMARK(BM_DataPlotMillionLine)->Unit(benchmark::kMillisecond);

void BM_DataPlotMillionLineAndSymbols(benchmark::State &State)
{
    static const std::vector<TKVGraphPt> data = noisySine();
    paintPlot(State, data, grCircle);
}
BENCHMARK(BM_DataPlotMillionLineAndSymbols)->Unit(benchmark::kMillisecond);

void BM_DataPlotMillionRepeating(benchmark::State &State)
{
    static const std::vector<TKVGraphPt> data = sawtooth();
    paintPlot(State, data, grNone);
}
BENCHMARK(BM_DataPlotMillionRepeating)->Unit(benchmark::kMillisecond);

} // namespace
