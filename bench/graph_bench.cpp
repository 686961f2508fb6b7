// Speed of the graph frame on a 320 x 320 graph with grid, both axes, three
// function plots (one with an asymptote), a region and five labels, drawn
// with real fonts:
// - FullRebuild: the whole picture rebuilt (as after any property change);
// - BlobMove: a blob moved (its layer repainted) and the layers composed
//   over the kept picture, as a window shows a drag;
// - FunctionSampling/N: one function plot painted alone over a pixel span
//   of N columns; the cost should grow linearly with N;
// - FullRebuildExpr: the rebuild with the three functions evaluated by the
//   expression language instead of compiled code;
// - the parts of a rebuild measured alone (plots only, region pass only,
//   labels only) to show where the time goes;
// - drawing on an XY graph control with ten drawn objects (two curves, a
//   polygon, a fill region, a labelled line and five more) on grid and
//   axes: DrawingDragStep, one drag step of a selected object (all its
//   handles moved, the handle group and its outline repainted, the layers
//   composed); DrawingCursorMove, one pointer move with the line tool (the
//   cursor layer with its rubber band, composed); DrawingRebuild, the whole
//   picture rebuilt after the drop, with the rebuild lacking the drawn
//   objects and lacking the fill region beside it to show where the time
//   goes.
// - PreDrawnCleared/N: N drawn points (every tenth with its label) made on
//   a graph that holds five parts of the student's, then cleared as a graph
//   clears its pre-drawn objects; goal: the time per object at 20,000
//   within 1.3 times its time at 2,000 (each freed part once searched the
//   graph's children).

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "graphkit/GraphObjects.h"
#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphBlob.h"
#include "graphkit/KVGraphFunction.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/QVKXYGraphControl.h"


#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using Fn = std::function<bool(double, double &)>;

const Fn Functions[3] = {
    [](double X, double &Y) {
        Y = 4 / X; // the asymptote at 0
        return X != 0;
    },
    [](double X, double &Y) {
        Y = 3 * std::sin(X);
        return true;
    },
    [](double X, double &Y) {
        Y = 2 * std::sqrt(X);
        return X >= 0;
    },
};

const char *const FunctionTexts[3] = {"4/x", "3*sin(x)", "2*sqrt(x)"};

struct Options
{
    bool Expressions = false;
    bool Plots = true;
    bool Region = true;
    bool Labels = true;
};

TKVGraphFunction *addFunction(TKVCustomGraph &G, TColor C, Fn F)
{
    auto *f = new TKVGraphFunction(&G);
    f->SetColor(C);
    f->OnGetFuncValue = [F](TKVGraphFunction *, double T, TKVGraphPt &Pt) { return F(T, Pt.Y); };
    return f;
}

// A function whose value comes from an expression of x.
TKVGraphFunction *addExpression(TKVCustomGraph &G, TColor C, const char *Text)
{
    auto expr = std::make_shared<TQVKExpression>(nullptr, QString::fromLatin1(Text));
    auto x = std::make_shared<double>(0);
    expr->OnSymbolicValue = [x](const TQVKExprSymbolicVar *, const QString &, TQVKValue &Result) {
        Result = TQVKValue::FromReal(*x);
    };
    auto *f = new TKVGraphFunction(&G);
    f->SetColor(C);
    f->OnGetFuncValue = [expr, x](TKVGraphFunction *, double T, TKVGraphPt &Pt) {
        *x = T;
        TQVKValue v;
        expr->Evaluate(v);
        Pt.Y = v.ToReal();
        return std::isfinite(Pt.Y);
    };
    return f;
}

std::unique_ptr<TKVXYGraph> makeGraph(const Options &O)
{
    auto g = std::make_unique<TKVXYGraph>();
    g->Resize(320, 320);
    g->SetShowGrid(true);
    g->SetPlotColor(clWhite);
    g->AxisX()->SetRange(-10, 10);
    g->AxisY()->SetRange(-10, 10);
    const TColor colours[3] = {0xFF0000, 0x008000, 0x0000C0};
    if (O.Plots || O.Region) {
        for (int i = 0; i < 3; ++i) {
            TKVGraphFunction *f = O.Expressions ? addExpression(*g, colours[i], FunctionTexts[i])
                                                : addFunction(*g, colours[i], Functions[i]);
            f->SetVisible(O.Plots);
        }
    }
    if (O.Region) {
        auto *r = new TKVGraphRegion(g.get());
        r->SetColor(0xC0FFC0);
        r->SetLocationX(5);
        r->SetLocationY(-5);
    }
    if (O.Labels) {
        const char *texts[5] = {"A", "B(2, 4)", "asymptote", "y = 3 sin x", "origin"};
        for (int i = 0; i < 5; ++i) {
            auto *l = new TKVGraphLabel(g.get());
            l->SetText(QString::fromLatin1(texts[i]));
            l->SetLocationX(-8 + 4 * i);
            l->SetLocationY(8 - 3 * i);
        }
    }
    return g;
}

void rebuild(benchmark::State &State, const Options &O)
{
    auto g = makeGraph(O);
    g->PaintBuffer();
    for (auto _ : State) {
        g->Stale = true;
        g->PaintBuffer();
        benchmark::DoNotOptimize(g->Buffer().bits());
    }
}

void BM_FullRebuild(benchmark::State &State)
{
    rebuild(State, {});
}
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMillisecond);

void BM_FullRebuildExpr(benchmark::State &State)
{
    rebuild(State, {.Expressions = true});
}
BENCHMARK(BM_FullRebuildExpr)->Unit(benchmark::kMillisecond);

void BM_RebuildFramePlotsOnly(benchmark::State &State)
{
    rebuild(State, {.Region = false, .Labels = false});
}
BENCHMARK(BM_RebuildFramePlotsOnly)->Unit(benchmark::kMillisecond);

void BM_RebuildFrameRegionOnly(benchmark::State &State)
{
    rebuild(State, {.Plots = false, .Labels = false});
}
BENCHMARK(BM_RebuildFrameRegionOnly)->Unit(benchmark::kMillisecond);

void BM_RebuildFrameLabelsOnly(benchmark::State &State)
{
    rebuild(State, {.Plots = false, .Region = false});
}
BENCHMARK(BM_RebuildFrameLabelsOnly)->Unit(benchmark::kMillisecond);

void BM_RebuildFrameOnly(benchmark::State &State)
{
    rebuild(State, {.Plots = false, .Region = false, .Labels = false});
}
BENCHMARK(BM_RebuildFrameOnly)->Unit(benchmark::kMillisecond);

void BM_BlobMove(benchmark::State &State)
{
    auto g = makeGraph({});
    auto *b = new TKVGraphShapeBlob(g.get());
    b->SetSize(5);
    g->PaintBuffer();
    int k = 0;
    for (auto _ : State) {
        b->MoveTo(-8 + (k++ % 160) * 0.1, 2, bsMouseDrag);
        const Bitmap32 shown = g->ComposedImage();
        benchmark::DoNotOptimize(shown.bits());
    }
    if (g->Stale)
        State.SkipWithError("a blob move rebuilt the picture");
}
BENCHMARK(BM_BlobMove)->Unit(benchmark::kMicrosecond);

// The two halves of a blob move: the layer repaint alone, and the
// composition alone.
void BM_BlobLayerRepaint(benchmark::State &State)
{
    auto g = makeGraph({});
    auto *b = new TKVGraphShapeBlob(g.get());
    b->SetSize(5);
    g->PaintBuffer();
    int k = 0;
    for (auto _ : State) {
        b->MoveTo(-8 + (k++ % 160) * 0.1, 2, bsMouseDrag);
        benchmark::DoNotOptimize(b->Layer->bitmap.bits());
    }
}
BENCHMARK(BM_BlobLayerRepaint)->Unit(benchmark::kMicrosecond);

void BM_ComposeLayers(benchmark::State &State)
{
    auto g = makeGraph({});
    auto *b = new TKVGraphShapeBlob(g.get());
    b->SetSize(5);
    g->PaintBuffer();
    for (auto _ : State) {
        const Bitmap32 shown = g->ComposedImage();
        benchmark::DoNotOptimize(shown.bits());
    }
}
BENCHMARK(BM_ComposeLayers)->Unit(benchmark::kMicrosecond);

void BM_FunctionSampling(benchmark::State &State)
{
    const int span = int(State.range(0));
    auto g = std::make_unique<TKVXYGraph>();
    g->Resize(span + 40, span + 40);
    g->AxisX()->SetRange(-10, 10);
    g->AxisY()->SetRange(-10, 10);
    TKVGraphFunction *f = addFunction(*g, 0xFF0000, Functions[1]);
    g->PaintBuffer();
    Bitmap32 b(g->Width(), g->Height());
    long calls = 0;
    f->OnGetFuncValue = [&calls](TKVGraphFunction *, double T, TKVGraphPt &Pt) {
        ++calls;
        return Functions[1](T, Pt.Y);
    };
    for (auto _ : State) {
        f->Paint(b, false, 0xFFFFFFFFu);
        benchmark::DoNotOptimize(b.bits());
    }
    State.counters["samples"] = double(calls) / double(State.iterations());
    State.SetComplexityN(span);
}
BENCHMARK(BM_FunctionSampling)->RangeMultiplier(2)->Range(80, 1280)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// The drawing surface: ten objects drawn through the manager as a student
// would, the last one (a labelled line) left selected.
struct DrawingOptions
{
    bool Objects = true;
    bool Region = true;
};

std::unique_ptr<TQVKXYGraphControl> makeDrawing(const DrawingOptions &O = {})
{
    auto g = std::make_unique<TQVKXYGraphControl>();
    g->Resize(320, 320);
    g->SetShowGrid(true);
    g->SetPlotColor(clWhite);
    g->AxisX()->SetRange(-10, 10);
    g->AxisY()->SetRange(-10, 10);
    g->AxisX()->SetTickSpacing(1);
    g->AxisY()->SetTickSpacing(1);
    g->PaintBuffer();
    TGraphManager *m = g->Manager();
    m->ApplySnap();
    m->LabelKinds = 1 << 0;
    m->SetLabelList({QStringLiteral("Supply")});
    auto draw = [&](int Tool, std::initializer_list<TKVGraphPt> Points) {
        m->SelectTool(Tool);
        for (TKVGraphPt p : Points)
            m->CursorMoved(m->Cursor(), p.X, p.Y, bsMouseDown);
    };
    if (O.Objects) {
        draw(9, {{-9, -6}, {-6, 2}, {-3, -4}});
        draw(10, {{1, -9}, {3, -5}, {5, -8}, {8, -2}});
        // The last click, next to the first point, closes the polygon.
        draw(15, {{-8, 4}, {-4, 4}, {-4, 8}, {-8.1, 4.1}});
        draw(3, {{4, 4}, {6, 4}});
        draw(4, {{0, -2}, {1, 0}});
        draw(6, {{-2, 6}});
        draw(11, {{6, -1}, {9, 1}});
        draw(8, {{2, 6}, {3, 8}});
        if (O.Region)
            draw(14, {{-5, -8}});
        draw(2, {{-2, -2}, {2, 1}});
    }
    g->PaintBuffer();
    return g;
}

void BM_DrawingDragStep(benchmark::State &State)
{
    auto g = makeDrawing();
    TGraphManager *m = g->Manager();
    // Ten objects and the line's label, which counts as a drawn part.
    if (m->GetObjectCount() != 11 || !m->GetSelectedObject()) {
        State.SkipWithError("the drawing is not as meant");
        return;
    }
    m->PlotMouseDown(0, -0.5);
    int k = 0;
    for (auto _ : State) {
        // Whole units, so that every step moves the object (the handles snap
        // to the grid).
        m->PlotMouseMove((k++ % 2) ? 1 : -1, -0.5);
        const Bitmap32 shown = g->ComposedImage();
        benchmark::DoNotOptimize(shown.bits());
    }
    if (!m->Dragged)
        State.SkipWithError("the object was not dragged");
    m->GraphMouseUp();
}
BENCHMARK(BM_DrawingDragStep)->Unit(benchmark::kMicrosecond);

void BM_DrawingCursorMove(benchmark::State &State)
{
    auto g = makeDrawing();
    TGraphManager *m = g->Manager();
    m->SelectTool(2);
    double x0 = -3, y0 = 3;
    m->CursorMoved(m->Cursor(), x0, y0, bsMouseDown);
    g->PaintBuffer();
    int k = 0;
    for (auto _ : State) {
        const int x = g->AxisX()->ValueToPixel(-5 + (k++ % 10));
        g->MouseMove(Qt::NoButton, Qt::NoModifier, x, g->AxisY()->ValueToPixel(2));
        const Bitmap32 shown = g->ComposedImage();
        benchmark::DoNotOptimize(shown.bits());
    }
    if (g->Stale)
        State.SkipWithError("a cursor move rebuilt the picture");
}
BENCHMARK(BM_DrawingCursorMove)->Unit(benchmark::kMicrosecond);

void drawingRebuild(benchmark::State &State, const DrawingOptions &O)
{
    auto g = makeDrawing(O);
    for (auto _ : State) {
        g->Stale = true;
        g->PaintBuffer();
        benchmark::DoNotOptimize(g->Buffer().bits());
    }
}

void BM_DrawingRebuild(benchmark::State &State)
{
    drawingRebuild(State, {});
}
BENCHMARK(BM_DrawingRebuild)->Unit(benchmark::kMillisecond);

void BM_DrawingRebuildNoObjects(benchmark::State &State)
{
    drawingRebuild(State, {.Objects = false});
}
BENCHMARK(BM_DrawingRebuildNoObjects)->Unit(benchmark::kMillisecond);

void BM_DrawingRebuildNoRegion(benchmark::State &State)
{
    drawingRebuild(State, {.Region = false});
}
BENCHMARK(BM_DrawingRebuildNoRegion)->Unit(benchmark::kMillisecond);

void BM_PreDrawnCleared(benchmark::State &State)
{
    const int count = int(State.range(0));
    auto g = std::make_unique<TKVXYGraph>();
    g->Resize(320, 320);
    g->AxisX()->SetRange(-10, 10);
    g->AxisY()->SetRange(-10, 10);
    for (int i = 0; i < 5; ++i)
        (new TKVGraphLabel(g.get()))->SetTag(-1);
    for (auto _ : State) {
        for (int i = 0; i < count; ++i) {
            auto *o = new TGraphPointObject(g.get());
            o->AddPoint()->SetPoint(TKVGraphPt{(i % 200) * 0.1 - 10, (i / 200 % 200) * 0.1 - 10});
            if (i % 10 == 0)
                o->CreateLabel(nullptr);
        }
        g->ClearParts(-1);
    }
    if (g->GetPartCount() != 5)
        State.SkipWithError("the clear did not keep the student's parts");
    State.counters["per_object"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.SetComplexityN(count);
}
BENCHMARK(BM_PreDrawnCleared)->Arg(2000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
