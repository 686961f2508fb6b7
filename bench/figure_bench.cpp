// Speed of a figure's update: a 600 x 400 figure of 1,000 shapes (lines
// with arrows, filled rectangles, turned ellipses, polygons of 20 points,
// dashed polylines), antialiased, cleared and painted into its control's
// bitmap as UpdateControl does. The goal is under 8 ms in an optimised
// build.
//
// - UpdateControl: the whole update, through the real control;
// - Placement: only the evaluation of every element's placement
//   expressions, as often as a paint asks for them, to show their share;
// - PaintKind/k: the 200 shapes of one kind alone.
// - UpdateWithTexts: the 1,000 shapes with 100 plain labels and 20 formula
//   texts over them, goal under 10 ms; Texts/-1: the 120 texts alone, to
//   show their share (a formula keeps its layout between paints); Texts/0 and
//   Texts/1: the plain labels and the formulas apart.
// - UpdateControl and UpdateWithTexts repaint an unchanged figure, so every
//   antialiased fill (shapes, arrow heads, label glyphs) finds its coverage
//   kept from the paint before; the .../Unkept runs keep nothing and show
//   what a figure whose shapes all moved costs (no goal).
// - Lines{Load,Paint,Free}/N: a 600 x 400 figure of N named lines (Line1,
//   Line2, ... as the editor names them) read from its XML, painted once,
//   and freed, each phase timed alone. Goal: the
//   three together under 1 s at 100,000 lines, each phase's time per line
//   within 1.3x from 12,500 to 100,000 lines, and under 1.5 KB of heap a
//   line ("bytesPerLine", what loading adds to the heap; "blocksPerLine",
//   the heap blocks it adds, counted by the malloc below). The program
//   keeps its freed heap as the player does (KeepFreedHeap): with glibc's
//   defaults a freed figure's pages went back to the system by thresholds
//   that move with the sizes of the blocks freed before, so a free's cost
//   per line depended on what the run had freed earlier.

#include "figures/FigureControl.h"
#include "figures/FigureShapes.h"
#include "figures/FigureText.h"
#include "figures/QVKFigure.h"
#include "platform/paint/Bitmap32.h"
#include "platform/xml/XmlDom.h"
#include "support/BenchMain.h"
#include "utils/HeapPolicy.h"


#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>

// Heap blocks in use, counted at the C allocator, which Qt's strings and
// containers call directly. Left out under AddressSanitizer, which owns the
// allocator there.
#if defined(__SANITIZE_ADDRESS__)
#define FIGURE_BENCH_COUNT_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIGURE_BENCH_COUNT_BLOCKS 0
#endif
#endif
#ifndef FIGURE_BENCH_COUNT_BLOCKS
#define FIGURE_BENCH_COUNT_BLOCKS 1
#endif

namespace {
std::atomic<long> g_LiveBlocks{0};
}

#if FIGURE_BENCH_COUNT_BLOCKS
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);

void *malloc(std::size_t N) noexcept
{
    void *p = __libc_malloc(N);
    if (p)
        g_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}
void *calloc(std::size_t N, std::size_t Size) noexcept
{
    void *p = __libc_calloc(N, Size);
    if (p)
        g_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}
void *realloc(void *P, std::size_t N) noexcept
{
    void *p = __libc_realloc(P, N);
    if (!P && p)
        g_LiveBlocks.fetch_add(1, std::memory_order_relaxed);
    else if (P && !p && N == 0)
        g_LiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    return p;
}
void free(void *P) noexcept
{
    if (P)
        g_LiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    __libc_free(P);
}
}
#endif

namespace {

void AddShapes(TQVKFigure &Fig, int Kind, int Count)
{
    for (int i = 0; i < Count; ++i) {
        const double x = 20 + (i * 37) % 560, y = 20 + (i * 53) % 360;
        TAbstractElement *e = nullptr;
        switch (Kind) {
        case 0: {
            auto *l = Fig.AddElement(std::make_unique<TLineElement>(&Fig));
            l->ArrowStyle = arBoth;
            l->Thickness = 1 + i % 3;
            l->SetScaleX(QStringLiteral("%1").arg(30 + i % 40));
            e = l;
            break;
        }
        case 1:
            e = Fig.AddElement(std::make_unique<TRectangleElement>(&Fig));
            e->FillStyle = fSolid;
            e->SetScaleX(QStringLiteral("24"));
            e->SetScaleY(QStringLiteral("14"));
            break;
        case 2:
            e = Fig.AddElement(std::make_unique<TEllipseElement>(&Fig));
            e->FillStyle = fSolid;
            e->SetScaleX(QStringLiteral("40"));
            e->SetScaleY(QStringLiteral("18"));
            e->SetInsertionX(0.5);
            e->SetInsertionY(0.5);
            break;
        case 3: {
            auto *p = Fig.AddElement(std::make_unique<TPolygonElement>(&Fig));
            TDoublePtList pts;
            for (int k = 0; k < 20; ++k)
                pts.AddXY(0.5 + 0.5 * std::cos(k * 0.314159), 0.5 + 0.5 * std::sin(k * 0.314159) * (k % 2 ? 1 : 0.6));
            p->SetPoints(pts);
            p->FillStyle = fSolid;
            p->SetScaleX(QStringLiteral("30"));
            p->SetScaleY(QStringLiteral("30"));
            e = p;
            break;
        }
        default: {
            auto *p = Fig.AddElement(std::make_unique<TPolylineElement>(&Fig));
            TDoublePtList pts;
            for (int k = 0; k < 8; ++k)
                pts.AddXY(k / 7.0, k % 2);
            p->SetPoints(pts);
            p->Style = lnDashed;
            p->SetScaleX(QStringLiteral("50"));
            p->SetScaleY(QStringLiteral("12"));
            e = p;
            break;
        }
        }
        e->SetPositionX(x);
        e->SetPositionY(y);
        e->SetRotation(QString::number((i * 29) % 360));
        e->ForeColor = TColor((i * 2654435761u) & 0x7F7F7F);
        e->BackColor = TColor(((i * 40503u) & 0x7F7F7F) | 0x808080);
    }
}

std::unique_ptr<TQVKFigure> MakeFigure(int OnlyKind = -1)
{
    auto fig = std::make_unique<TQVKFigure>(nullptr);
    fig->Width = 600;
    fig->Height = 400;
    for (int kind = 0; kind < 5; ++kind)
        if (OnlyKind < 0 || OnlyKind == kind)
            AddShapes(*fig, kind, 200);
    return fig;
}

// Kinds: -1 both, 0 the plain labels only, 1 the formulas only.
void AddTexts(TQVKFigure &Fig, int Kinds = -1)
{
    for (int i = 0; i < 120; ++i) {
        if ((Kinds == 0 && i >= 100) || (Kinds == 1 && i < 100))
            continue;
        auto *t = Fig.AddElement(std::make_unique<TTextElement>(&Fig));
        if (i < 100) {
            t->SetText(QStringLiteral("Label %1").arg(i));
        } else {
            t->SetFormula(true);
            t->SetText(QStringLiteral("@DIV{%1;p - v} + x@SUP{2}").arg(i * 100));
        }
        t->SetPositionX(10 + (i * 71) % 540);
        t->SetPositionY(15 + (i * 43) % 370);
        t->ForeColor = TColor((i * 40503u) & 0x7F7F7F);
    }
}

void UpdateControl(benchmark::State &State)
{
    auto fig = MakeFigure();
    TFigureControl control;
    int baseline = 0;
    for (auto _ : State)
        fig->UpdateControl(nullptr, &control, baseline);
    State.counters["shapes"] = double(fig->Children.size());
}
BENCHMARK(UpdateControl)->Unit(benchmark::kMillisecond);

void Placement(benchmark::State &State)
{
    auto fig = MakeFigure();
    for (auto _ : State) {
        TFigureMatrix p;
        MatrixSetIdentity(p);
        fig->ApplyLocalMatrix(p);
        for (TAbstractElement *e : fig->Children) {
            TFigureMatrix c = p;
            e->ApplyLocalMatrix(c);
            benchmark::DoNotOptimize(c);
        }
    }
}
BENCHMARK(Placement)->Unit(benchmark::kMillisecond);

void PaintKind(benchmark::State &State)
{
    auto fig = MakeFigure(int(State.range(0)));
    TFigureControl control;
    int baseline = 0;
    for (auto _ : State)
        fig->UpdateControl(nullptr, &control, baseline);
}
BENCHMARK(PaintKind)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void UpdateWithTexts(benchmark::State &State)
{
    auto fig = MakeFigure();
    AddTexts(*fig);
    TFigureControl control;
    int baseline = 0;
    for (auto _ : State)
        fig->UpdateControl(nullptr, &control, baseline);
    State.counters["elements"] = double(fig->Children.size());
}
BENCHMARK(UpdateWithTexts)->Unit(benchmark::kMillisecond);

// The same two updates with no fill coverage kept between paints.
void Unkept(benchmark::State &State)
{
    auto fig = MakeFigure();
    if (State.range(0))
        AddTexts(*fig);
    TFigureControl control;
    int baseline = 0;
    Bitmap32::setFillCoverageKept(false);
    for (auto _ : State)
        fig->UpdateControl(nullptr, &control, baseline);
    Bitmap32::setFillCoverageKept(true);
}
BENCHMARK(Unkept)->ArgName("texts")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Texts(benchmark::State &State)
{
    auto fig = std::make_unique<TQVKFigure>(nullptr);
    fig->Width = 600;
    fig->Height = 400;
    AddTexts(*fig, int(State.range(0)));
    TFigureControl control;
    int baseline = 0;
    for (auto _ : State)
        fig->UpdateControl(nullptr, &control, baseline);
}
BENCHMARK(Texts)->DenseRange(-1, 1)->Unit(benchmark::kMillisecond);

// A figure element of N named lines spread over 600 x 400.
std::unique_ptr<TXmlDocument> LinesDocument(int N)
{
    QByteArray xml = "<figure version=\"0.9\" name=\"fig\" width=\"600\" height=\"400\">";
    xml.reserve(N * 120);
    for (int i = 0; i < N; ++i)
        xml += QStringLiteral("<line name=\"Line%1\" originx=\"%2\" originy=\"%3\" angle=\"%4\" length=\"%5\"/>")
                   .arg(i)
                   .arg(20 + (i * 37) % 560)
                   .arg(20 + (i * 53) % 360)
                   .arg((i * 29) % 360)
                   .arg(10 + i % 40)
                   .toLatin1();
    xml += "</figure>";
    TXmlParser parser;
    return parser.Parse(xml);
}

std::unique_ptr<TQVKFigure> LoadLines(const TXmlDocument &Doc)
{
    auto fig = std::make_unique<TQVKFigure>(nullptr);
    fig->ReadFromXML(Doc.DocumentElement());
    return fig;
}

void LinesLoad(benchmark::State &State)
{
    const int n = int(State.range(0));
    const auto doc = LinesDocument(n);
    double bytes = 0, blocks = 0;
    for (auto _ : State) {
        const std::size_t before = mallinfo2().uordblks;
        const long blocksBefore = g_LiveBlocks.load(std::memory_order_relaxed);
        auto fig = LoadLines(*doc);
        bytes = double(mallinfo2().uordblks - before);
        blocks = double(g_LiveBlocks.load(std::memory_order_relaxed) - blocksBefore);
        State.PauseTiming();
        fig.reset();
        State.ResumeTiming();
    }
    State.counters["bytesPerLine"] = bytes / n;
    if (FIGURE_BENCH_COUNT_BLOCKS)
        State.counters["blocksPerLine"] = blocks / n;
    State.counters["usPerLine"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

void LinesPaint(benchmark::State &State)
{
    const int n = int(State.range(0));
    auto fig = LoadLines(*LinesDocument(n));
    TFigureControl control;
    int baseline = 0;
    for (auto _ : State)
        fig->UpdateControl(nullptr, &control, baseline);
    State.counters["usPerLine"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

void LinesFree(benchmark::State &State)
{
    const int n = int(State.range(0));
    const auto doc = LinesDocument(n);
    for (auto _ : State) {
        State.PauseTiming();
        auto fig = LoadLines(*doc);
        State.ResumeTiming();
        fig.reset();
    }
    State.counters["usPerLine"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}
BENCHMARK(LinesLoad)->Arg(12500)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(LinesPaint)->Arg(12500)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(LinesFree)->Arg(12500)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool Hooked = SetBenchHooks({.Before = [] {
    KeepFreedHeap();
    return true;
}});

} // namespace
