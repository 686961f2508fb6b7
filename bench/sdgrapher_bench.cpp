// Speed of grading a drawing and of opening the Graph Window, on the
// break-even drawing example:
// - CheckRight / CheckWrong: Check Answer on the right drawing and on one
//   with a wrong revenue slope (3 required objects, 5 rules; the wrong one
//   tries every admissible pairing);
// - CheckWorstCase: 6 required points of one kind, 5 rules and no correct
//   pairing, so all 720 pairings are evaluated;
// - OpenGraphWindow: the window built, filled with the drawing and painted
//   once (answered OK at once by a presenter that paints it first).
// Goal: CheckRight and CheckWrong under 5 ms each in an optimised build.

#include "../tests/graphs/XYGraphProblem.h"

#include "graphkit/KVGraphWidget.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKSDGrapherControls.h"
#include "graphs/QVKXYGraph.h"
#include "platform/xml/XmlDom.h"
#include "utils/HostHooks.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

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

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
