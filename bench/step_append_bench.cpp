// Speed of a page that grows step by step, as a problem shows its steps one
// after the other: N steps appended one at a time to a problem's view 800
// pixels wide, each a paragraph of text with a variable's value in it and a
// second paragraph after it, through TQVKProblem::AppendRichText (the text
// read, the controls of the whole page refreshed, the new paragraphs laid
// out). "per_step" is the time of one step.
//
// The layout looks only at the new paragraphs and at the earlier ones that
// hold controls (whose size a refresh may change). No goal yet: a step
// still refreshes every control of the page (each variable's label sets its
// text again) and places every control, so the cost of a step grows with
// the page, most of it outside the layout.

#include "figures/FigureKinds.h"
#include "platform/richtext/RVView.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKProblem.h"

#include <benchmark/benchmark.h>

namespace {

const char *const Problem =
    "<qvk version=\"1.0\"><objects>"
    "<var name=\"rate\" type=\"real\" format=\"#.##\"><constraint><incl><expr>7.25</expr></incl></constraint></var>"
    "</objects></qvk>";

QString StepText(int K)
{
    return QStringLiteral("<rvxml><document><text>Step %1: the interest accrued at </text>"
                          "<control br=\"0\">rate</control><text> percent is recorded at the end of the period, "
                          "and the adjusting entry debits interest expense.</text>"
                          "<text>The note is paid when it falls due.</text></document></rvxml>")
        .arg(K);
}

void AppendSteps(benchmark::State &State)
{
    RegisterProblemObjectKinds();
    RegisterFigureObjectKinds();
    const int steps = int(State.range(0));
    std::vector<QString> texts;
    for (int k = 0; k < steps; ++k)
        texts.push_back(StepText(k));
    for (auto _ : State) {
        State.PauseTiming();
        TQVKProblem problem;
        problem.LoadFromStream(Problem);
        problem.ObjectManager->EvaluateAll();
        problem.UpdateViewStyle();
        TRVView view;
        view.setFrameStyle(0);
        view.SetStyle(&problem.ViewStyle());
        view.resize(800, 600);
        State.ResumeTiming();
        for (const QString &text : texts)
            problem.AppendRichText(view.Document(), &view, text, true, qvkNextLine);
        State.PauseTiming();
        if (view.ItemCount() != 4 * steps)
            State.SkipWithError("items lost");
        State.ResumeTiming();
    }
    State.counters["per_step"] =
        benchmark::Counter(double(steps), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(AppendSteps)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace
