// Typing in an essay: 2,000 words in 20 paragraphs, the caret in the middle
// of the middle paragraph, the essay hosted at full width in a page's view
// (offscreen platform). One iteration is one keystroke as a student makes
// it: the key event to the editor (the character inserted, its paragraph
// laid out, the change reported and the essay's height checked) and the
// visible part of the page (700 x 500, the editor in it) painted. The character is taken back outside the
// timing, so every keystroke meets the same text.
//
//   Keystroke       goal: under 8 ms in an optimised build

#include "answers/AnswerKinds.h"
#include "answers/QVKEssay.h"
#include "answers/controls/AnswerControls.h"
#include "answers/controls/QVKEssayControls.h"
#include "figures/FigureKinds.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

const char *const Words[] = {"the",      "interest", "expense",  "falls", "because",  "each",   "payment",
                             "repays",   "part",     "of",       "the",   "principal", "so",     "balance",
                             "owed",     "during",   "following", "year", "is",       "smaller"};

void Keystroke(benchmark::State &State)
{
    RegisterProblemObjectKinds();
    RegisterAnswerObjectKinds();
    RegisterAnswerControlKinds();
    RegisterFigureObjectKinds();
    TQVKProblem problem;
    problem.LoadFromStream(QByteArray("<qvk><objects><essay name=\"e\"/></objects></qvk>"));
    auto *essay = dynamic_cast<TQVKEssay *>(problem.FindObject(QStringLiteral("e")));

    TRVView host;
    host.resize(700, 500);
    host.SetStyle(&problem.ViewStyle());
    QObject *made = essay->MakeControl(&host, QString(), QString());
    auto item = std::make_unique<TQVKRVControlItemInfo>(made, TRVVAlign::Baseline, 0, host.Style());
    TQVKRVControlItemInfo *raw = item.get();
    host.Document().Items.Add(std::move(item));
    essay->UpdateControlItem(&host, raw);
    host.show();
    host.Format();
    auto *control = qobject_cast<TQVKEssayControl *>(made);
    TRVView &edit = *control->RichViewEdit;

    QString text;
    int words = 0;
    for (int p = 0; p < 20; ++p) {
        if (p)
            text += QLatin1Char('\n');
        for (int w = 0; w < 100; ++w, ++words)
            text += QLatin1String(Words[words % 20]) + QLatin1Char(w == 99 ? '.' : ' ');
    }
    edit.InsertText(text);
    QCoreApplication::processEvents();
    edit.setFocus();
    edit.SetCaretPos(edit.LinearLength() / 2);

    // What the screen repaints: the page's visible part, the essay's editor
    // in it clipped to it.
    QImage image(host.viewport()->size(), QImage::Format_ARGB32);
    for (auto _ : State) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&edit, &press);
        host.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
        State.PauseTiming();
        edit.DeleteBackward();
        State.ResumeTiming();
    }
    State.counters["paragraphs laid out"] = edit.LastFormatted();
    State.counters["essay height"] = control->height();
}
BENCHMARK(Keystroke)->Unit(benchmark::kMillisecond);

} // namespace
