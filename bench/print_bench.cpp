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
//   BM_RenderManyControls/N  one step of N essays and N formulas (each formula
//                     showing a field) rendered into its pages: the cost per
//                     control should stay flat as N grows (the complexity
//                     line reads O(N)); every control used to walk all the
//                     others, so that 5,000 of each took many seconds. Goal:
//                     5,000 of each in less than 2.5 times the time of 2,500.
//                     A step this long passes the printout's page limit,
//                     which refuses it once its controls are made and placed.
//   BM_RenderManyControlsNoField/N  the same with formulas that show only a
//                     value: no widget that takes the focus between the
//                     essays, whose editors each once stepped back over all
//                     editors made before them in the tab order.
// The example is examples/bank-reconciliation.qvk (popup content in the
// extras) unless LEDGERLY_BENCH_EXAMPLE names another file.

#include "problem/QVKProblem.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/BenchPanel.h"
#include "support/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString ExampleFile()
{
    const QByteArray chosen = qgetenv("LEDGERLY_BENCH_EXAMPLE");
    return chosen.isEmpty() ? QStringLiteral(LEDGERLY_SOURCE_DIR "/examples/bank-reconciliation.qvk")
                            : QString::fromLocal8Bit(chosen);
}

// A problem of one step holding Count essays and Count formulas, each
// formula showing an answer field of its own, or with Fields off only a
// value (a formula that takes no focus).
QByteArray ManyControlsProblem(int Count, bool Fields = true)
{
    QByteArray objects, text;
    for (int i = 0; i < Count; ++i) {
        const QByteArray n = QByteArray::number(i);
        objects += "<essay name=\"e" + n + "\"/>";
        if (Fields)
            objects += "<field name=\"a" + n + "\" rule=\"numeric\"><solution><expr>" + n
                       + "</expr></solution></field><formula name=\"f" + n + "\"><expr>x=@INPUT{a" + n
                       + "}</expr></formula>";
        else
            objects += "<formula name=\"f" + n + "\"><expr>x=" + n + "</expr></formula>";
        text += "<text>Question " + n + "</text><control>e" + n + "</control><control>f" + n + "</control>";
    }
    return "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>" + objects
           + "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document>" + text
           + "</document></rvxml></step></window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
             "<controller><display step=\"ask\"/></controller></qvk>";
}

std::unique_ptr<TPrintDevice> Pdf(const QString &File)
{
    auto d = TPrintDevice::CreatePdf(File);
    d->SetLandscape(true);
    return d;
}

void BM_RenderExample(benchmark::State &State)
{
    auto panel = LoadPanel(ExampleFile());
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
    auto panel = LoadPanel(ExampleFile());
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
        panels.push_back(LoadPanel(ExampleFile()));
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

void RenderManyControls(benchmark::State &State, bool Fields)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("many.qvk"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(ManyControlsProblem(int(State.range(0)), Fields)) < 0) {
            State.SkipWithError("cannot write the problem");
            return;
        }
    }
    auto panel = LoadPanel(file);
    TQVKPrinter printer;
    printer.SetDevice(Pdf(dir.filePath(QStringLiteral("out.pdf"))));
    printer.SetProblem(panel->Problem());
    // Past 40 pages the item is refused ("This item cannot be printed."),
    // but only once every control is made and placed: the cost measured.
    for (auto _ : State) {
        try {
            printer.Prepare();
        } catch (const TQVKPrinterAbortException &) {
        }
        benchmark::DoNotOptimize(printer.GetPageCount());
    }
    State.SetComplexityN(State.range(0));
}
void BM_RenderManyControls(benchmark::State &State) { RenderManyControls(State, true); }
void BM_RenderManyControlsNoField(benchmark::State &State) { RenderManyControls(State, false); }
BENCHMARK(BM_RenderManyControls)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderManyControlsNoField)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
