// From start to the first painted step of an example problem, in phases:
//   BM_Load        reading and parsing the document into a problem
//   BM_Values      drawing every value of the loaded problem
//   BM_Display     a loaded problem displayed on a page: values drawn,
//                  frames built, the first step laid out
//   BM_FirstPaint  the panel with its problem painted into an offscreen image
//   BM_PanelStart  all of it as the player does it: a new panel, the file
//                  loaded and displayed, and the first paint
// Goal: BM_PanelStart under 150 ms in an optimised build.
//
// The whole process (loading the libraries, the application start, load,
// paint, PNG encoding and exit) cannot be a benchmark inside one process;
// scripts/measure-render runs `ledgerly-player --render` (or --print, with
// --print) on one pinned core N times and prints the median CPU time and
// peak memory. Goal for examples/depreciation.qvk, --render and --print
// alike: under 40 ms CPU and under 35 MB peak memory. On a quiet machine
// most of that time is the kernel mapping and faulting in the shared
// libraries and the dynamic loader relocating them, not the problem's own
// work (about 1 %): libraries loaded only for some runs (zip archives) are
// loaded on first use, and the page is painted once.
//
// The example is examples/depreciation.qvk unless LEDGERLY_BENCH_EXAMPLE
// names another file.

#include "answers/QVKInputField.h"
#include "figures/MathImage.h"
#include "page/QVKPageSetup.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"
#include "problem/RVSymbolRenderer.h"
#include "shell/QVKProblemPanel.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

QString ExampleFile()
{
    const QByteArray chosen = qgetenv("LEDGERLY_BENCH_EXAMPLE");
    return chosen.isEmpty() ? QStringLiteral(LEDGERLY_SOURCE_DIR "/examples/depreciation.qvk") : QString::fromLocal8Bit(chosen);
}

QImage Paint(QWidget *Widget)
{
    QImage image(Widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Widget->render(&painter);
    return image;
}

void BM_Load(benchmark::State &State)
{
    const QString file = ExampleFile();
    for (auto _ : State) {
        TQVKProblem problem;
        problem.LoadFromFile(file);
        benchmark::DoNotOptimize(problem.ObjectManager->GetObjectCount());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Values(benchmark::State &State)
{
    TQVKProblem problem;
    problem.LoadFromFile(ExampleFile());
    for (auto _ : State)
        problem.RegenerateValues();
}
BENCHMARK(BM_Values)->Unit(benchmark::kMillisecond);

void BM_Display(benchmark::State &State)
{
    const QString file = ExampleFile();
    QWidget page;
    page.resize(700, 380);
    page.show();
    for (auto _ : State) {
        State.PauseTiming();
        auto problem = std::make_unique<TQVKProblem>();
        problem->LoadFromFile(file);
        State.ResumeTiming();
        problem->Display(&page);
        State.PauseTiming();
        problem.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_Display)->Unit(benchmark::kMillisecond);

void BM_FirstPaint(benchmark::State &State)
{
    TQVKProblemPanel panel;
    panel.Form()->resize(882, 522);
    panel.Form()->show();
    panel.LoadFile(ExampleFile(), false, false);
    for (auto _ : State) {
        const QImage image = Paint(panel.Form());
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_PanelStart(benchmark::State &State)
{
    const QString file = ExampleFile();
    for (auto _ : State) {
        TQVKProblemPanel panel;
        panel.Form()->resize(882, 522);
        panel.Form()->show();
        panel.LoadFile(file, false, false);
        const QImage image = Paint(panel.Form());
        benchmark::DoNotOptimize(image.constBits());
        State.PauseTiming();
        panel.Form()->hide();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_PanelStart)->Unit(benchmark::kMillisecond);

} // namespace
