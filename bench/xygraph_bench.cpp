// Speed of the xygraph object on the cost-volume-profit example's graph at
// size large (230 x 230), real fonts:
// - Configure: the control rebuilt from the graph (every setting evaluated,
//   every component's parts made), as at each update of the step;
// - ConfigureAndFirstPaint: that, then the whole picture painted (plots
//   sampled, region filled, labels drawn), as when the step first shows;
// - FirstPaintWithoutRegion: the same with the profit region hidden, so the
//   difference is the region pass;
// - Evaluation: one expression of a data point evaluated, for scale.
// Goal: ConfigureAndFirstPaint under 10 ms in an optimised build.

#include "../tests/graphs/XYGraphProblem.h"

#include "expr/QVKValue.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKXYGraph.h"


#include <benchmark/benchmark.h>

namespace {

struct Example
{
    XYGraphProblem Problem;
    TQVKXYGraph *Graph = nullptr;
    TQVKXYGraphControl Control;
    Example()
    {
        Graph = Problem.LoadFile(QStringLiteral(LEDGERLY_SOURCE_DIR "/examples/cost-volume-profit.qvk"),
                                 QStringLiteral("cvp"));
        if (Graph)
            Graph->Size = xyLarge;
    }
};

void BM_Configure(benchmark::State &State)
{
    Example e;
    if (!e.Graph) {
        State.SkipWithError("example not loaded");
        return;
    }
    for (auto _ : State)
        e.Graph->ConfigureControl(&e.Control, false);
}
BENCHMARK(BM_Configure)->Unit(benchmark::kMillisecond);

void FirstPaint(benchmark::State &State, bool Region)
{
    Example e;
    if (!e.Graph) {
        State.SkipWithError("example not loaded");
        return;
    }
    for (TQVKXYRegion *r : e.Graph->Regions)
        r->Visible = Region;
    for (auto _ : State) {
        e.Graph->ResetValue();
        e.Graph->ConfigureControl(&e.Control, false);
        e.Control.PaintBuffer();
        benchmark::DoNotOptimize(e.Control.Buffer().pixel(100, 100));
    }
}

void BM_ConfigureAndFirstPaint(benchmark::State &State) { FirstPaint(State, true); }
BENCHMARK(BM_ConfigureAndFirstPaint)->Unit(benchmark::kMillisecond);

void BM_FirstPaintWithoutRegion(benchmark::State &State) { FirstPaint(State, false); }
BENCHMARK(BM_FirstPaintWithoutRegion)->Unit(benchmark::kMillisecond);

void BM_Evaluation(benchmark::State &State)
{
    Example e;
    if (!e.Graph) {
        State.SkipWithError("example not loaded");
        return;
    }
    auto *revenue = dynamic_cast<TQVKXYPlotData *>(e.Graph->FindPlot(QStringLiteral("revenue")));
    for (auto _ : State) {
        TQVKValue v;
        e.Graph->Evaluate(revenue->GetPoint(1)->Y, v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Evaluation);

} // namespace
