// Speed of one re-plot step of a graph exploration, on the cvp-explorer
// example at size large with real fonts: the problem's arrays reset, the
// profit graph and its linked revenue graph reset, the selling price set to
// the step's value, both controls rebuilt (the moved and the starting curve
// each, with the value markers) and painted. The Graph Interactions window
// re-plots eleven times 200 ms apart, so one step must stay well inside
// that rhythm.
// Goal: ReplotStep under 20 ms in an optimised build.

#include "../tests/graphs/XYGraphProblem.h"

#include "expr/QVKValue.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKDataGraph.h"
#include "graphs/QVKXYGraph.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"


#include <benchmark/benchmark.h>

namespace {

struct Explorer
{
    XYGraphProblem Problem;
    TQVKXYGraph *Profit = nullptr;
    TQVKXYGraph *Revenue = nullptr;
    TQVKVariable *Price = nullptr;
    TQVKXYGraphControl ProfitControl;
    TQVKXYGraphControl RevenueControl;
    Explorer()
    {
        Profit = Problem.LoadFile(QStringLiteral(LEDGERLY_SOURCE_DIR "/examples/cvp-explorer.qvk"),
                                  QStringLiteral("profitgraph"));
        Revenue = dynamic_cast<TQVKXYGraph *>(Problem.Find(QStringLiteral("revenuegraph")));
        Price = dynamic_cast<TQVKVariable *>(Problem.Find(QStringLiteral("price")));
        if (!Profit || !Revenue || !Price)
            return;
        // A change under way: starting curves kept, a value marked on both.
        Profit->ConfigureControl(&ProfitControl, false);
        Revenue->ConfigureControl(&RevenueControl, false);
        Profit->RememberVarValue(QStringLiteral("price"));
        Profit->BeginInteraction();
        Revenue->BeginInteraction();
        TQVKXYPlot *profit = Profit->FindPlot(QStringLiteral("profit"));
        profit->AddMarker(0, nullptr, 0, 400)->Color = 255;
        Revenue->FindPlot(QStringLiteral("revenue"))->AddMarker(0, profit, 0, 400)->Color = 255;
    }
};

void BM_ReplotStep(benchmark::State &State)
{
    Explorer e;
    if (!e.Price) {
        State.SkipWithError("example not loaded");
        return;
    }
    int k = 0;
    for (auto _ : State) {
        e.Problem.Problem()->ResetArrays();
        e.Profit->ResetValue();
        e.Revenue->ResetValue();
        e.Price->SetValue(TQVKValue::FromReal(30 + 2 * (k++ % 10)));
        e.Profit->ConfigureControl(&e.ProfitControl, false);
        e.Revenue->ConfigureControl(&e.RevenueControl, false);
        e.ProfitControl.PaintBuffer();
        e.RevenueControl.PaintBuffer();
        benchmark::DoNotOptimize(e.ProfitControl.Buffer().pixel(100, 100));
        benchmark::DoNotOptimize(e.RevenueControl.Buffer().pixel(100, 100));
    }
}
BENCHMARK(BM_ReplotStep)->Unit(benchmark::kMillisecond);

} // namespace
