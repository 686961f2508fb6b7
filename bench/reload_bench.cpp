// Similar Exercise again and again on one panel, as a student works one
// problem over an afternoon: each repetition answers the problem right
// (Skip Ahead to the end) and reloads it with new values.
//   BM_SimilarExerciseGrowth  one repetition; the counter "KB_per_rep" is
//                             what the program holds allocated more after
//                             each, averaged over the run
// Goal: flat, 0 KB per repetition within the allocator's noise (a page
// that outlived its reload showed as about 18 KB per repetition without
// pictures, and a whole decoded picture with one).
//
// The example is examples/depreciation.qvk unless LEDGERLY_BENCH_EXAMPLE
// names another file.

#include "problem/QVKProblem.h"
#include "shell/QVKProblemPanel.h"
#include "support/BenchPanel.h"
#include "utils/HostHooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMetaObject>

#include <benchmark/benchmark.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of what is allocated (GCC ships no header of it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

QString ExampleFile()
{
    const QByteArray chosen = qgetenv("LEDGERLY_BENCH_EXAMPLE");
    return chosen.isEmpty() ? QStringLiteral(LEDGERLY_SOURCE_DIR "/examples/depreciation.qvk")
                            : QString::fromLocal8Bit(chosen);
}

// Nobody reads the feedback: every dialog ends as its Cancel would.
class TClosingPresenter : public IMessagePresenter
{
public:
    void ShowMessage(const QString &) override {}
    int RunModal(QObject *Dialog, const QString &, const QString &) override
    {
        if (Dialog)
            QMetaObject::invokeMethod(Dialog, "done", Qt::DirectConnection, Q_ARG(int, 2));
        return 2;
    }
    void ShowModeless(QObject *, const QString &, const QString &) override {}
};

// What the program holds allocated now (in a sanitizer build, without what
// the sanitizer holds back of what was freed).
double LiveHeapKB()
{
#if defined(__SANITIZE_ADDRESS__)
    return double(__sanitizer_get_current_allocated_bytes()) / 1024.0;
#else
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1024.0;
#endif
}

// Answers the problem to its end, then Similar Exercise.
void Repeat(TQVKProblemPanel &Panel)
{
    for (int step = 0; step < 50 && Panel.Problem()->State != qvkComplete; ++step)
        Panel.ForceAnswer();
    Panel.Button(TQVKProblemPanel::TButton::btnSimilarExercise)->click();
    QApplication::processEvents();
}

void BM_SimilarExerciseGrowth(benchmark::State &State)
{
    TClosingPresenter presenter;
    IMessagePresenter *previous = SetMessagePresenter(&presenter);
    {
        auto panel = LoadPanel(ExampleFile());
        // What the first repetitions make once and keep (caches, pools).
        for (int i = 0; i < 5; ++i)
            Repeat(*panel);
        const double before = LiveHeapKB();
        for (auto _ : State)
            Repeat(*panel);
        State.counters["KB_per_rep"] = (LiveHeapKB() - before) / double(State.iterations());
    }
    SetMessagePresenter(previous);
}
BENCHMARK(BM_SimilarExerciseGrowth)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
