// The time line and the collection at the sizes a hostile or very large
// problem reaches: a time line at its caps (64 rows of 128 cells), one of
// its series a list spread from an array, every other cell a ~reference;
// a conditional collection of 200 items whose last condition holds.
//
// BM_EvaluateTimeline: the texts every refresh evaluates.
// BM_LayoutTimeline: measuring every cell (the refresh's layout).
// BM_PaintTimeline: one full paint into an image (as for print);
// BM_PaintTimelineView: the page-sized part a window paints.
// BM_ChooseConditional: one choice of the collection, which every refresh
// and every read of its value makes.
// Goal, in an optimised build: a refresh of the capped time line (evaluate,
// lay out, paint what a window shows) under 50 ms; a choice under 1 ms.

#include "answers/AnswerKinds.h"
#include "answers/QVKCollection.h"
#include "answers/QVKTimeline.h"
#include "answers/controls/AnswerControls.h"
#include "answers/controls/QVKTimelineControls.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <stdexcept>

namespace {

QByteArray BigProblem()
{
    QByteArray xml = "<qvk><objects><var name=\"x\" type=\"int\"><constraint><incl><expr>1234</expr></incl>"
                     "</constraint></var><array name=\"flows\">";
    for (int i = 0; i < MaxTimelineCells; ++i)
        xml += "<data expr=\"" + QByteArray::number(i * 100) + "\"/>";
    xml += "</array><timeline name=\"t\" datarows=\"" + QByteArray::number(MaxTimelineRows) + "\" datacols=\"" +
           QByteArray::number(MaxTimelineCells) + "\"><periods label=\"Year\">";
    for (int c = 1; c < MaxTimelineCells; ++c)
        xml += "<data value=\"" + QByteArray::number(c) + "\"/>";
    xml += "</periods><dataseries label=\"Flows\"><data value=\"~flows\"/></dataseries>";
    for (int r = 2; r < MaxTimelineRows; ++r) {
        xml += "<dataseries label=\"Series " + QByteArray::number(r) + "\">";
        for (int c = 1; c < MaxTimelineCells; ++c)
            xml += "<data value=\"~x\"/>";
        xml += "</dataseries>";
    }
    xml += "</timeline><formula name=\"f\"><expr>a</expr></formula><collection name=\"c\" conditional=\"1\" "
           "defobj=\"f\">";
    for (int i = 0; i < 200; ++i)
        xml += "<object name=\"f\" cond=\"~x = " + QByteArray::number(i == 199 ? 1234 : i) + "\"/>";
    xml += "</collection></objects></qvk>";
    return xml;
}

struct Fixture
{
    Fixture()
    {
        RegisterProblemObjectKinds();
        RegisterAnswerObjectKinds();
        RegisterAnswerControlKinds();
        Problem.LoadFromStream(BigProblem());
        Problem.ObjectManager->EvaluateAll();
        Timeline = dynamic_cast<TQVKTimeline *>(Problem.FindObject(QStringLiteral("t")));
        Collection = dynamic_cast<TQVKCollection *>(Problem.FindObject(QStringLiteral("c")));
        if (!Timeline || !Collection)
            throw std::runtime_error("the objects did not load");
        Control.reset(static_cast<TQVKTimelineControl *>(Timeline->CreateControl(nullptr, QString(), QString())));
        FillTimelineControl(*Timeline, Control.get());
        if (Control->ColCount() != MaxTimelineCells || Control->GridRowCount() != MaxTimelineRows + 1)
            throw std::runtime_error("the time line is not at its caps");
    }
    TQVKProblem Problem;
    TQVKTimeline *Timeline = nullptr;
    TQVKCollection *Collection = nullptr;
    std::unique_ptr<TQVKTimelineControl> Control;
};

Fixture &TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_EvaluateTimeline(benchmark::State &state)
{
    Fixture &f = TheFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Timeline->EvaluateCells());
    state.SetItemsProcessed(state.iterations() * MaxTimelineRows * MaxTimelineCells);
}
BENCHMARK(BM_EvaluateTimeline)->Unit(benchmark::kMillisecond);

void BM_LayoutTimeline(benchmark::State &state)
{
    Fixture &f = TheFixture();
    const TStringArray2D cells = f.Timeline->EvaluateCells();
    for (auto _ : state)
        f.Control->SetCells(cells);
    state.SetItemsProcessed(state.iterations() * MaxTimelineRows * MaxTimelineCells);
}
BENCHMARK(BM_LayoutTimeline)->Unit(benchmark::kMillisecond);

void BM_PaintTimeline(benchmark::State &state)
{
    Fixture &f = TheFixture();
    // The format of a window's backing store.
    QImage image(f.Control->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        f.Control->PaintTo(painter);
    }
    state.counters["pixels"] = double(image.width()) * image.height();
}
BENCHMARK(BM_PaintTimeline)->Unit(benchmark::kMillisecond);

// What a window shows of it at once: a page-sized area.
void BM_PaintTimelineView(benchmark::State &state)
{
    Fixture &f = TheFixture();
    const QRect view(0, 0, 900, 600);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        f.Control->PaintTo(painter, view);
    }
}
BENCHMARK(BM_PaintTimelineView)->Unit(benchmark::kMillisecond);

void BM_ChooseConditional(benchmark::State &state)
{
    Fixture &f = TheFixture();
    QString message;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Collection->ChooseObject(message));
}
BENCHMARK(BM_ChooseConditional)->Unit(benchmark::kMicrosecond);

} // namespace
