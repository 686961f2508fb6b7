// Printing example problems to PDF, as the player's panel prints them:
//   BM_RenderExample  one example problem rendered into its pages (the shown
//                     steps, the extras, the pagination), no output written
//   BM_PrintExample   the same, then written to a PDF file. Goal: under 300 ms.
//   BM_PrintBatch/N   a batch of N loaded examples written to one PDF file,
//                     each finished page through its page file. Goal: 20
//                     problems in under 5 s. The counter peak_rss_MB is the
//                     process's peak resident memory during the job (reset
//                     before it): a batch keeps one page in memory, so 20
//                     problems should cost about what 5 do.
// The example is examples/bank-reconciliation.qvk (popup content in the
// extras) unless LEDGERLY_BENCH_EXAMPLE names another file.

#include "problem/QVKProblem.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

QString ExampleFile()
{
    const QByteArray chosen = qgetenv("LEDGERLY_BENCH_EXAMPLE");
    return chosen.isEmpty() ? QStringLiteral(LEDGERLY_SOURCE_DIR "/examples/bank-reconciliation.qvk")
                            : QString::fromLocal8Bit(chosen);
}

std::unique_ptr<TQVKProblemPanel> LoadPanel()
{
    auto panel = std::make_unique<TQVKProblemPanel>();
    panel->Form()->resize(882, 522);
    panel->Form()->show();
    panel->LoadFile(ExampleFile(), false, false);
    return panel;
}

std::unique_ptr<TPrintDevice> Pdf(const QString &File)
{
    auto d = TPrintDevice::CreatePdf(File);
    d->SetLandscape(true);
    return d;
}

// Linux: writing 5 to clear_refs resets the peak resident size.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_RenderExample(benchmark::State &State)
{
    auto panel = LoadPanel();
    QTemporaryDir dir;
    TQVKPrinter printer;
    printer.SetDevice(Pdf(dir.filePath(QStringLiteral("out.pdf"))));
    printer.SetProblem(panel->Problem());
    for (auto _ : State) {
        printer.Prepare();
        benchmark::DoNotOptimize(printer.GetPageCount());
    }
}
BENCHMARK(BM_RenderExample)->Unit(benchmark::kMillisecond);

void BM_PrintExample(benchmark::State &State)
{
    auto panel = LoadPanel();
    QTemporaryDir dir;
    TQVKPrinter printer;
    printer.SetDevice(Pdf(dir.filePath(QStringLiteral("out.pdf"))));
    printer.SetProblem(panel->Problem());
    for (auto _ : State)
        printer.PrintProblem();
}
BENCHMARK(BM_PrintExample)->Unit(benchmark::kMillisecond);

void BM_PrintBatch(benchmark::State &State)
{
    std::vector<std::unique_ptr<TQVKProblemPanel>> panels;
    std::vector<TQVKProblem *> problems;
    for (int i = 0; i < State.range(0); ++i) {
        panels.push_back(LoadPanel());
        problems.push_back(panels.back()->Problem());
    }
    QTemporaryDir dir;
    TQVKPrinter printer;
    printer.SetDevice(Pdf(dir.filePath(QStringLiteral("batch.pdf"))));
    printer.ShowPrintDialog = false;
    double peak = 0;
    for (auto _ : State) {
        ResetPeakMemory();
        printer.PrintProblems(problems, nullptr, false);
        peak = std::max(peak, PeakMemoryMB());
    }
    State.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_PrintBatch)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
