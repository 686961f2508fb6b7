// Speed of grading a drawing and of opening the Graph Window, on the
// break-even drawing example:
// - CheckRight / CheckWrong: Check Answer on the right drawing and on one
//   with a wrong revenue slope (3 required objects, 5 rules; the wrong one
//   tries every admissible pairing);
// - CheckWorstCase: 6 required points of one kind, 5 rules and no correct
//   pairing, so all 720 pairings are evaluated;
// - OpenGraphWindow: the window built, filled with the drawing and painted
//   once (answered OK at once by a presenter that paints it first);
// - CheckNoRightPairing/N: N alike required points, N rules of which at
//   most N-1 can hold together (each point wants the next one's place), so
//   no pairing is right and the whole search space must be ruled out;
// - CheckOrderedNoRightPairing/N: N points drawn from right to left whose
//   N-1 rules compare neighbours ("@p1.MidPt.x < @p2.MidPt.x") plus one
//   that never holds, so the best pairing is the last one;
// - CheckRightLast/9: nine points drawn in the reverse order, so that the
//   one right pairing is the last of 9! in lexicographic order;
// - CheckPlain/N: the plain walk of every pairing on CheckNoRightPairing's
//   drawing, for comparison;
// - CollectDrawnObjects/N: the student's N drawn points taken back from the
//   inline graph's manager, as every check and save does; its complexity
//   fit shows the cost grows linearly with N.
// Goals in an optimised build: CheckRight and CheckWrong under 5 ms each;
// no right pairing among 8 required objects under 10 ms, among 10 under
// 100 ms; CheckRightLast graded right.

#include "../tests/graphs/XYGraphProblem.h"

#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKSDGrapherControls.h"
#include "graphs/QVKXYGraph.h"
#include "platform/xml/XmlDom.h"
#include "utils/HeapPolicy.h"
#include "utils/HostHooks.h"


#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

// The program keeps its freed heap as the player does, so that collecting
// 64,000 points does not fault the heap of the last collection in afresh.
[[maybe_unused]] const bool Hooked = SetBenchHooks({.Before = [] {
    KeepFreedHeap();
    return true;
}});

struct Example
{
    XYGraphProblem Problem;
    TQVKSDGrapher *Answer = nullptr;
    Example()
    {
        Problem.LoadFile(QStringLiteral(LEDGERLY_SOURCE_DIR "/examples/break-even-graph.qvk"), QStringLiteral("cvp"));
        Answer = dynamic_cast<TQVKSDGrapher *>(Problem.Find(QStringLiteral("draw")));
    }
    double Var(const char *Name) { return Answer->EvaluatePointText(QLatin1Char('~') + QLatin1String(Name)); }
    void Draw(const QString &Objects)
    {
        TXmlDocument doc;
        Answer->LoadResponse(doc.ImportXml(QStringLiteral("<data>") + Objects + QStringLiteral("</data>")));
    }
    QString Drawing(double RevenueSlope)
    {
        const auto line = [](const char *Label, double Y0, double Slope) {
            return QStringLiteral("<object type=\"line\" label=\"%1\"><point x=\"0\" y=\"%2\"/>"
                                  "<point x=\"10\" y=\"%3\"/></object>")
                .arg(QLatin1String(Label))
                .arg(Y0)
                .arg(Y0 + 10 * Slope);
        };
        return line("Total revenue", 0, RevenueSlope) + line("Total cost", Var("fixed"), Var("vc")) +
               QStringLiteral("<object type=\"point\"><point x=\"%1\" y=\"%2\"/></object>").arg(Var("bex")).arg(Var("bey"));
    }
};

void Check(benchmark::State &State, bool Right)
{
    Example e;
    if (!e.Answer) {
        State.SkipWithError("example not loaded");
        return;
    }
    e.Draw(e.Drawing(Right ? e.Var("price") : e.Var("price") + 1));
    TQVKControlInfo info(nullptr, e.Answer, nullptr, QString(), 0, 0);
    for (auto _ : State)
        if ((e.Answer->CheckAnswer(&info) == 0) != Right)
            State.SkipWithError("unexpected grade");
}

void BM_CheckRight(benchmark::State &State) { Check(State, true); }
BENCHMARK(BM_CheckRight)->Unit(benchmark::kMillisecond);
void BM_CheckWrong(benchmark::State &State) { Check(State, false); }
BENCHMARK(BM_CheckWrong)->Unit(benchmark::kMillisecond);

void BM_CheckWorstCase(benchmark::State &State)
{
    XYGraphProblem p;
    QString req, rules, drawn;
    for (int i = 0; i < 6; ++i) {
        req += QStringLiteral("<reqobject name=\"p%1\" type=\"point\"/>").arg(i);
        drawn += QStringLiteral("<object type=\"point\"><point x=\"%1\" y=\"%1\"/></object>").arg(i);
    }
    for (int i = 0; i < 5; ++i)
        rules += QStringLiteral("<rule><expr>@p%1.HasPoint(%2,0)</expr><display step=\"s\"/></rule>").arg(i).arg(i + 1);
    p.Load(QStringLiteral("<xaxis min=\"-10\" max=\"10\"/><yaxis min=\"-10\" max=\"10\"/>"), QString(),
           QStringLiteral("<sdgrapher name=\"a\" graph=\"g\">%1%2</sdgrapher>").arg(req, rules));
    auto *a = dynamic_cast<TQVKSDGrapher *>(p.Find(QStringLiteral("a")));
    TXmlDocument doc;
    a->LoadResponse(doc.ImportXml(QStringLiteral("<data>") + drawn + QStringLiteral("</data>")));
    TQVKControlInfo info(nullptr, a, nullptr, QString(), 0, 0);
    for (auto _ : State)
        benchmark::DoNotOptimize(a->CheckAnswer(&info));
    State.counters["pairings"] = double(a->PairingsTried);
}
BENCHMARK(BM_CheckWorstCase)->Unit(benchmark::kMillisecond);

// N alike points p0..pN-1 drawn at (i, 0) (from right to left unless
// Shifted); rule i wants p_i at (i+1, 0) when Shifted, else neighbours in
// increasing x plus a rule that never holds.
struct AlikePoints
{
    XYGraphProblem P;
    TQVKSDGrapher *A = nullptr;
    AlikePoints(int N, bool Shifted, bool Reversed = false)
    {
        QString req, rules, drawn;
        for (int i = 0; i < N; ++i) {
            req += QStringLiteral("<reqobject name=\"p%1\" type=\"point\"/>").arg(i);
            drawn += QStringLiteral("<object type=\"point\"><point x=\"%1\" y=\"0\"/></object>")
                         .arg(Reversed || !Shifted ? N - 1 - i : i);
        }
        for (int i = 0; i < N; ++i) {
            QString expr;
            if (Reversed)
                expr = QStringLiteral("@p%1.HasPoint(%1,0)").arg(i);
            else if (Shifted)
                expr = QStringLiteral("@p%1.HasPoint(%2,0)").arg(i).arg(i + 1);
            else if (i + 1 < N)
                expr = QStringLiteral("@p%1.MidPt.x &lt; @p%2.MidPt.x").arg(i).arg(i + 1);
            else
                expr = QStringLiteral("@p0.HasPoint(99,99)");
            rules += QStringLiteral("<rule><expr>%1</expr><display step=\"s%2\"/></rule>").arg(expr).arg(i);
        }
        P.Load(QStringLiteral("<xaxis min=\"-10\" max=\"10\"/><yaxis min=\"-10\" max=\"10\"/>"), QString(),
               QStringLiteral("<sdgrapher name=\"a\" graph=\"g\">%1%2</sdgrapher>").arg(req, rules));
        A = dynamic_cast<TQVKSDGrapher *>(P.Find(QStringLiteral("a")));
        TXmlDocument doc;
        A->LoadResponse(doc.ImportXml(QStringLiteral("<data>") + drawn + QStringLiteral("</data>")));
    }
};

void Alike(benchmark::State &State, bool Shifted, bool Reversed, bool Plain)
{
    AlikePoints w(int(State.range(0)), Shifted, Reversed);
    w.A->PlainSearch = Plain;
    TQVKControlInfo info(nullptr, w.A, nullptr, QString(), 0, 0);
    for (auto _ : State)
        if ((w.A->CheckAnswer(&info) == 0) != Reversed)
            State.SkipWithError("unexpected grade");
    State.counters["pairings"] = double(w.A->PairingsTried);
    State.counters["evaluations"] = double(w.A->RuleEvaluations);
}

void BM_CheckNoRightPairing(benchmark::State &State) { Alike(State, true, false, false); }
BENCHMARK(BM_CheckNoRightPairing)->DenseRange(7, 10)->Unit(benchmark::kMillisecond);
void BM_CheckOrderedNoRightPairing(benchmark::State &State) { Alike(State, false, false, false); }
BENCHMARK(BM_CheckOrderedNoRightPairing)->DenseRange(7, 10)->Unit(benchmark::kMillisecond);
void BM_CheckRightLast(benchmark::State &State) { Alike(State, false, true, false); }
BENCHMARK(BM_CheckRightLast)->Arg(9)->Unit(benchmark::kMillisecond);
void BM_CheckPlain(benchmark::State &State) { Alike(State, true, false, true); }
BENCHMARK(BM_CheckPlain)->DenseRange(6, 8)->Unit(benchmark::kMillisecond);

void BM_CollectDrawnObjects(benchmark::State &State)
{
    const int n = int(State.range(0));
    XYGraphProblem p;
    p.Load(QStringLiteral("<xaxis min=\"-10\" max=\"10\"/><yaxis min=\"-10\" max=\"10\"/>"), QString(),
           QStringLiteral("<sdgrapher name=\"a\" graph=\"g\"/>"));
    auto *a = dynamic_cast<TQVKSDGrapher *>(p.Find(QStringLiteral("a")));
    TQVKEditObjectList drawn;
    for (int i = 0; i < n; ++i) {
        drawn.push_back(CreateEditObject(QStringLiteral("point"), a));
        TKVGraphExprPt *pt = drawn.back()->AddPoint();
        pt->SetX(i % 20 - 10);
        pt->SetY(i / 20 % 20 - 10);
    }
    TQVKXYGraphControl control;
    a->ShowObjects(control.Manager(), drawn, -1);
    TQVKEditObjectList collected;
    for (auto _ : State) {
        a->CollectDrawnObjects(control.Manager(), collected);
        if (int(collected.size()) != n)
            State.SkipWithError("not every object collected");
    }
    State.SetComplexityN(n);
}
BENCHMARK(BM_CollectDrawnObjects)->RangeMultiplier(4)->Range(1000, 64000)->Complexity()->Unit(benchmark::kMillisecond);

// Paints the window once and closes it with OK.
class PaintingPresenter : public IMessagePresenter
{
public:
    void ShowMessage(const QString &) override {}
    int RunModal(QObject *Dialog, const QString &, const QString &) override
    {
        auto *form = qobject_cast<TfrmSDGrapher *>(Dialog);
        form->show();
        form->repaint();
        form->accept();
        return form->result();
    }
};

void BM_OpenGraphWindow(benchmark::State &State)
{
    Example e;
    if (!e.Answer) {
        State.SkipWithError("example not loaded");
        return;
    }
    e.Draw(e.Drawing(e.Var("price")));
    PaintingPresenter presenter;
    IMessagePresenter *old = SetMessagePresenter(&presenter);
    for (auto _ : State)
        e.Answer->OpenGraphWindow();
    SetMessagePresenter(old);
}
BENCHMARK(BM_OpenGraphWindow)->Unit(benchmark::kMillisecond);

} // namespace
