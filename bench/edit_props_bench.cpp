// Speed of the properties grading rules ask of edit objects. A check
// evaluates every rule for every pairing of drawn and required objects, so
// these run many times per Check Answer:
// - SideOfPlot/N: a drawn line IsRightOf a plot of N samples (the region
//   test: every own sample against the plot's polygon);
// - CrossingPlots/N: Intersects between two plots of N samples that do not
//   cross (the full double loop over segments);
// - TangentToPlot/N: a line IsTangentTo a plot of N samples;
// - LineSlope: HasSlope on a line, a cheap property, for the lookup cost.

#include "expr/QVKOrderedPairData.h"
#include "expr/QVKValue.h"
#include "graphs/QVKXYGraphEditKinds.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

struct Owner : IQVKEditObjectOwner
{
    std::map<QString, TQVKXYGraphEditObject *> Objects;
    double EvaluatePointText(const QString &Text) override { return Text.toDouble(); }
    TQVKXYGraphEditObject *FindRuleObject(const QString &Name) override
    {
        auto it = Objects.find(Name.toLower());
        return it == Objects.end() ? nullptr : it->second;
    }
    bool GetAxisRanges(double &X0, double &X1, double &Y0, double &Y1) override
    {
        X0 = Y0 = -10;
        X1 = Y1 = 10;
        return true;
    }
    IQVKProblemHost *Problem() override { return nullptr; }
};

std::unique_ptr<TQVKXYGraphEditObject> Plot(Owner &O, const char *Name, int N, double Shift)
{
    auto p = std::make_unique<TQVKXYGraphEditPolyline>(&O);
    p->Name = QString::fromLatin1(Name);
    for (int i = 0; i < N; ++i) {
        const double x = -10 + 20.0 * i / (N - 1);
        TKVGraphExprPt *pt = p->AddPoint();
        pt->X = QString::number(x, 'g', 17);
        pt->Y = QString::number(std::sin(x) + Shift, 'g', 17);
    }
    O.Objects[p->Name.toLower()] = p.get();
    return p;
}

std::unique_ptr<TQVKXYGraphEditObject> Line(Owner &O, double Y)
{
    auto l = std::make_unique<TQVKXYGraphEditLine>(&O);
    l->Name = QStringLiteral("l");
    for (double x : {0.0, 1.0}) {
        TKVGraphExprPt *pt = l->AddPoint();
        pt->X = QString::number(x);
        pt->Y = QString::number(Y + x * 0.01);
    }
    O.Objects[QStringLiteral("l")] = l.get();
    return l;
}

TQVKValue Args(const TQVKValue &A) { return TQVKValue::FromArray({A}); }

void Evaluate(benchmark::State &State, TQVKXYGraphEditObject &O, const char *Prop, const TQVKValue &A)
{
    for (auto _ : State) {
        TQVKValue r;
        O.GetProperty(QString::fromLatin1(Prop), A, r);
        benchmark::DoNotOptimize(r);
    }
}

void SideOfPlot(benchmark::State &State)
{
    Owner o;
    auto plot = Plot(o, "f", int(State.range(0)), 0);
    auto line = Line(o, -5);
    Evaluate(State, *line, "IsBelow", Args(TQVKValue::FromString(QStringLiteral("@f"))));
}
BENCHMARK(SideOfPlot)->Arg(200)->Arg(1000);

void CrossingPlots(benchmark::State &State)
{
    Owner o;
    auto f = Plot(o, "f", int(State.range(0)), 0);
    auto g = Plot(o, "g", int(State.range(0)), 3);
    Evaluate(State, *f, "Intersects", Args(TQVKValue::FromString(QStringLiteral("@g"))));
}
BENCHMARK(CrossingPlots)->Arg(200)->Arg(1000);

void TangentToPlot(benchmark::State &State)
{
    Owner o;
    auto plot = Plot(o, "f", int(State.range(0)), 0);
    auto line = Line(o, 5);
    Evaluate(State, *line, "IsTangentTo", Args(TQVKValue::FromString(QStringLiteral("@f"))));
}
BENCHMARK(TangentToPlot)->Arg(200)->Arg(1000);

void LineSlope(benchmark::State &State)
{
    Owner o;
    auto line = Line(o, 1);
    Evaluate(State, *line, "HasSlope", Args(TQVKValue::FromReal(0.01)));
}
BENCHMARK(LineSlope);

} // namespace
