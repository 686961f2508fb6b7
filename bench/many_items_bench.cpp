// How the work of a kind grows with its count of items, each measured at
// sizes ten times apart so that Google Benchmark fits the growth (the
// "BigO" line of each family):
// - BarsMadeAndFreed: N bars filed with a bar chart, then the chart
//   cleared (each bar once searched the whole list when filed and freed);
// - LabelsCleared: N labels on a graph freed by one clear (each once took
//   itself out by a search of every list);
// - AccountingRebuild: an accounting grid built from a table of N rows
//   (each row height once laid out and summed the whole grid).
// Goal: each linear; the time per item at the largest size within twice
// its time at the smallest. The program keeps its freed heap as the player
// does (KeepFreedHeap): with glibc's defaults the 100,000 items' heap went
// back to the system at every clear and was faulted in again by the next
// iteration, a cost of the virtual machine's memory, not of the kind.

#include "answers/AnswerKinds.h"
#include "answers/QVKAccountingTable.h"
#include "answers/controls/AnswerControls.h"
#include "answers/controls/QVKAccountingGrid.h"
#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphParts.h"
#include "graphs/KVBarChart.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "support/BenchMain.h"
#include "utils/HeapPolicy.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BarsMadeAndFreed(benchmark::State &State)
{
    const int count = int(State.range(0));
    TKVBarChart chart;
    chart.SetAutoSize(false);
    for (auto _ : State) {
        for (int i = 0; i < count; ++i)
            (new TKVBar(&chart))->SetBarValue(i % 50);
        chart.Clear();
    }
    State.SetComplexityN(count);
}
BENCHMARK(BarsMadeAndFreed)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void LabelsCleared(benchmark::State &State)
{
    const int count = int(State.range(0));
    TKVCustomGraph graph;
    for (auto _ : State) {
        for (int i = 0; i < count; ++i)
            new TKVGraphLabel(&graph);
        graph.Clear();
    }
    State.SetComplexityN(count);
}
BENCHMARK(LabelsCleared)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void AccountingRebuild(benchmark::State &State)
{
    const int count = int(State.range(0));
    QByteArray xml = "<qvk><objects><acctable name=\"t\"><columns><col/><col/></columns><rows>";
    for (int r = 0; r < count; ++r)
        xml += "<row><cell text=\"Row " + QByteArray::number(r) + "\"/><cell type=\"inputfield\" text=\"1\"/></row>";
    xml += "</rows></acctable></objects></qvk>";
    TQVKProblem problem;
    problem.LoadFromStream(xml);
    auto *table = dynamic_cast<TQVKAccountingTable *>(problem.FindObject(QStringLiteral("t")));
    if (!table) {
        State.SkipWithError("the table did not load");
        return;
    }
    TQVKAccountingGrid grid;
    for (auto _ : State) {
        grid.SetTable(table);
        benchmark::DoNotOptimize(grid.height());
    }
    State.SetComplexityN(count);
}
// Up to the row cap.
BENCHMARK(AccountingRebuild)->Arg(200)->Arg(MaxAccountingRows)->Complexity(benchmark::oN);

[[maybe_unused]] const bool Hooked = SetBenchHooks({.Before = [] {
    KeepFreedHeap();
    RegisterProblemObjectKinds();
    RegisterAnswerObjectKinds();
    RegisterAnswerControlKinds();
    return true;
}});

} // namespace
