// Speed of the number line cursor answer on a 600 x 44 number line with
// three intervals (a closed band with both values written above it, an open
// band running past the axis into an arrow, and a band in interval
// notation), in real fonts:
// - ArrowKeyMove: one arrow key on the line's widget (the step and snap,
//   the move report, the value and the field's text, the cursor's layer
//   repainted) and the picture composed for the screen. Goal: under 4 ms.
// - ConfigureAndFirstPaintWithCursor: a new line configured from the
//   document, the answer's cursor put on it and the first picture composed,
//   as when the answer's step is first shown. Goal: under 5 ms.

#include "graphkit/KVGraphWidget.h"
#include "graphs/GraphKinds.h"
#include "graphs/KVNumberLine.h"
#include "graphs/QVKNumberLine.h"
#include "graphs/QVKNumberLineCursor.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr const char *ProblemXml =
    R"(<qvk><objects><numberline name="line"><axis labelspacing="2" min="0" max="4" tickspacing="0.25"/>)"
    R"(<plot min="1.5" max="2.5" mininclude="1" maxinclude="1" minshowlabel="1" maxshowlabel="1" linecolor="clGreen"/>)"
    R"(<plot min="-1" max="1" linecolor="clRed"/>)"
    R"(<plot min="3" max="3.75" mininclude="1" intervalnotation="1" linecolor="clBlue"/></numberline>)"
    R"(<nlcursor name="mark" graph="line" start="2" increment="0.1" format="#.#" show="1">)"
    R"(<points><pt x="1.8"/></points></nlcursor></objects></qvk>)";

struct Page
{
    TQVKProblem Problem;
    TQVKNumberLine *Line = nullptr;
    TQVKNumberLineCursor *Answer = nullptr;
    std::unique_ptr<QWidget> LineWidget;
    std::unique_ptr<QObject> Field;

    Page()
    {
        RegisterProblemObjectKinds();
        RegisterGraphObjectKinds();
        Problem.LoadFromStream(ProblemXml);
        Problem.RegenerateValues();
        Line = dynamic_cast<TQVKNumberLine *>(Problem.FindObject(QStringLiteral("line")));
        Answer = dynamic_cast<TQVKNumberLineCursor *>(Problem.FindObject(QStringLiteral("mark")));
        Answer->Evaluate();
    }
    // The line's widget and the answer's field, made and updated as the page
    // does; the first picture composed.
    void Show()
    {
        LineWidget.reset(qobject_cast<QWidget *>(Line->MakeControl(nullptr, QString(), QString())));
        LineWidget->resize(600, 44);
        Line->ConfigureControl(Line->GetControl());
        Field.reset(Answer->MakeControl(nullptr, QString(), QString()));
        int baseline = 0;
        Answer->UpdateControl(nullptr, Field.get(), baseline);
        Line->GetControl()->PaintBuffer();
        benchmark::DoNotOptimize(Line->GetControl()->ComposedImage().bits());
    }
};

void ArrowKeyMove(benchmark::State &State)
{
    Page page;
    page.Show();
    int n = 0;
    for (auto _ : State) {
        // Five steps right, five back: the cursor stays inside the line.
        QKeyEvent key(QEvent::KeyPress, (n++ / 5) % 2 ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(page.LineWidget.get(), &key);
        benchmark::DoNotOptimize(page.Line->GetControl()->ComposedImage().bits());
    }
    State.counters["value"] = page.Answer->Value;
}
BENCHMARK(ArrowKeyMove)->Unit(benchmark::kMicrosecond);

void ConfigureAndFirstPaintWithCursor(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        auto page = std::make_unique<Page>();
        State.ResumeTiming();
        page->Show();
        State.PauseTiming();
        page.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(ConfigureAndFirstPaintWithCursor)->Unit(benchmark::kMicrosecond);

} // namespace
