// Speed of the drawn graph objects:
// - SplineSampling/N: N samples left to right of a 200-point data spline;
//   the interval search starts from the last interval, so the cost should
//   grow linearly with N;
// - SplineJumping/N: the same samples in a scattered order (bisection);
// - PaintEveryKind: a 320 x 320 graph with one object of every kind
//   (texts in real fonts, a labelled line, a fill region) rebuilt;
// - HitTestEveryKind: every object's hit distance at one point, as the
//   drawing manager asks on each click;
// - PolygonPoints/N: a filled polygon of N points painted.

#include "graphkit/GraphObjects.h"
#include "graphkit/GraphTextObject.h"
#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVDataSpline.h"


#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

TKVDataSpline makeSpline()
{
    TKVDataSpline s;
    for (int i = 0; i < 200; ++i)
        s.AddPoint({i * 0.1, std::sin(i * 0.3)});
    s.SortPoints();
    return s;
}

void SplineSampling(benchmark::State &State)
{
    TKVDataSpline s = makeSpline();
    const int n = int(State.range(0));
    for (auto _ : State) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += s.YOfX(19.9 * i / (n - 1));
        benchmark::DoNotOptimize(sum);
    }
    State.SetComplexityN(n);
}
BENCHMARK(SplineSampling)->RangeMultiplier(4)->Range(256, 16384)->Complexity(benchmark::oN);

void SplineJumping(benchmark::State &State)
{
    TKVDataSpline s = makeSpline();
    const int n = int(State.range(0));
    for (auto _ : State) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += s.YOfX(19.9 * double((i * 7919) % n) / n);
        benchmark::DoNotOptimize(sum);
    }
    State.SetComplexityN(n);
}
BENCHMARK(SplineJumping)->RangeMultiplier(4)->Range(256, 16384)->Complexity(benchmark::oNLogN);

template <class T>
T *add(TKVCustomGraph &G, std::initializer_list<TKVGraphPt> Points, TColor Color = 0x8C3A1E)
{
    auto *o = new T(&G);
    o->SetTag(-1);
    o->SetColor(Color);
    for (const TKVGraphPt &p : Points)
        o->AddPoint()->SetPoint(p);
    return o;
}

std::unique_ptr<TKVXYGraph> everyKind()
{
    auto g = std::make_unique<TKVXYGraph>();
    g->Resize(320, 320);
    add<TGraphLineObject>(*g, {{-9, -9}, {-5, -3}})->SetLabelText(nullptr, QStringLiteral("Supply"));
    add<TGraphArrowLineObject>(*g, {{-9, 8.5}, {-5, 8.5}});
    add<TGraphDblArrowLineObject>(*g, {{-9, 6.5}, {-5, 6.5}});
    add<TGraphCircleObject>(*g, {{5, 5}, {7.5, 5}});
    add<TGraphRegionObject>(*g, {{5, 5}}, 0x80E0FF);
    add<TGraphParabolaObject>(*g, {{0, -9}, {2, -6}});
    add<TGraphParabolaObject>(*g, {{6, -9}, {8, -7}})->SetParabolaType(ptLeftRight);
    auto *p = add<TGraphPointObject>(*g, {{2, 3}});
    p->SetDrawLines(true);
    p->SetDrawValues(true);
    add<TGraphTriangleObject>(*g, {{-4, 1}, {-1, 1}, {-4, 4}});
    add<TGraphRectangleObject>(*g, {{1, -4}, {4, -2}});
    add<TGraphPolygonObject>(*g, {{-9, -1}, {-6, -1}, {-5, 1.5}, {-7, 3}, {-9, 2}});
    add<TGraphCurve3Object>(*g, {{6, -1}, {7.5, 2}, {9, -2}});
    add<TGraphCurveXObject>(*g, {{-3, 6}, {-1, 9}, {1, 6.5}, {3, 8}});
    add<TGraphTextObject>(*g, {{-1, -1}})->SetText(QStringLiteral("Equilibrium"));
    g->PaintBuffer();
    return g;
}

void PaintEveryKind(benchmark::State &State)
{
    std::unique_ptr<TKVXYGraph> g = everyKind();
    for (auto _ : State) {
        g->Stale = true;
        g->PaintBuffer();
        benchmark::DoNotOptimize(g->Buffer().bits());
    }
}
BENCHMARK(PaintEveryKind)->Unit(benchmark::kMillisecond);

void HitTestEveryKind(benchmark::State &State)
{
    std::unique_ptr<TKVXYGraph> g = everyKind();
    std::vector<IEditableGraphObject *> objects;
    for (int i = 0; i < g->GetPartCount(); ++i)
        if (auto *e = dynamic_cast<IEditableGraphObject *>(g->GetPart(i)))
            objects.push_back(e);
    for (auto _ : State) {
        int sum = 0;
        for (IEditableGraphObject *e : objects)
            sum += e->HitDistance(0.3, 0.7);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(HitTestEveryKind)->Unit(benchmark::kMicrosecond);

void PolygonPoints(benchmark::State &State)
{
    TKVXYGraph g;
    g.Resize(320, 320);
    auto *poly = new TGraphPolygonObject(&g);
    const int n = int(State.range(0));
    for (int i = 0; i < n; ++i)
        poly->AddPoint()->SetPoint({9 * std::cos(i * 0.37), 9 * std::sin(i * 0.91)});
    g.PaintBuffer();
    Bitmap32 b(320, 320);
    for (auto _ : State) {
        b.clear(0xFFFFFFFFu);
        poly->Paint(b, false, 0xFFFFFFFFu);
        benchmark::DoNotOptimize(b.bits());
    }
    State.SetComplexityN(n);
}
BENCHMARK(PolygonPoints)->RangeMultiplier(8)->Range(8, 4096)->Unit(benchmark::kMicrosecond);

} // namespace
