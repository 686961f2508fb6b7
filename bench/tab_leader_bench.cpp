// Tab stops with a leader far away, as a careless or hostile author can
// write them (a stop at 2,000,000,000 pixels with a "." leader), loaded into
// the problem panel and then shown or printed, as --render and --print do:
//   BM_TabLeaderRender/K  the problem loaded and its panel grabbed as a picture
//   BM_TabLeaderPrint/K   the problem loaded and printed to a PDF file
// K is the text of its one step:
//   0  a paragraph that does not wrap: a word, the tab, an amount
//   1  a tab that starts a wrapping paragraph, then a word
//   2  ten paragraphs like 0
//   3  a normal line of stops at 150 (left, "-"), 350 (right, ".") and 550
//      (centre, "_"): what a real page costs, for comparison
// A leader costs its tab one copy of its text, whatever the tab's width, and
// painting draws only the copies in sight. Goal: each row well under a
// second, and peak_rss_MB (the process's peak resident memory during the
// job) a few MB beyond that of row 3.

#include "shell/QVKPrinter.h"
#include "support/BenchPanel.h"
#include "support/PeakMemory.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QByteArray Problem(int Kind)
{
    const QByteArray farWord = R"(<text parastyle="Far">Umsatzerlöse</text><tab br="0"/><text br="0">1 250,00 €</text>)";
    QByteArray text;
    switch (Kind) {
    case 0: text = farWord; break;
    case 1: text = R"(<tab parastyle="FarWrap"/><text br="0">Łączna kwota</text>)"; break;
    case 2: text = farWord.repeated(10); break;
    default:
        text = R"(<text parastyle="Stops">|</text><tab br="0"/><text br="0">Débit</text><tab br="0"/>)"
               R"(<text br="0">€1 250,00</text><tab br="0"/><text br="0">«Solde»</text>)";
        break;
    }
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<qvk version="1.0" currency="euro">
  <styles>
    <para name="Far" nowrap="1"><tab position="2000000000" leader="."/></para>
    <para name="FarWrap"><tab position="2000000000" leader="."/></para>
    <para name="Stops"><tab position="150" leader="-"/><tab position="350" align="right" leader="."/><tab position="550" align="center" leader="_"/></para>
  </styles>
  <windows><window name="main"><step name="text"><rvxml><document>)"
           + text + R"(</document></rvxml></step></window></windows>
  <layout type="full"><frame window="main"/></layout>
  <controller><display step="text"/></controller>
</qvk>
)";
}

void TabLeader(benchmark::State &State, bool Print)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("leader.qvk"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(Problem(int(State.range(0)))) < 0) {
            State.SkipWithError("cannot write the problem");
            return;
        }
    }
    const QString pdf = dir.filePath(QStringLiteral("leader.pdf"));
    double peak = 0;
    for (auto _ : State) {
        ResetPeakMemory();
        auto panel = LoadPanel(file);
        if (!panel->Problem()) {
            State.SkipWithError("the problem did not load");
            return;
        }
        if (Print) {
            TQVKPrinter &printer = panel->Printer();
            printer.SetDevice(TPrintDevice::CreatePdf(pdf));
            printer.SetLandscape(true);
            printer.SetProblem(panel->Problem());
            printer.PrintProblem();
        } else {
            benchmark::DoNotOptimize(panel->Form()->grab().toImage());
        }
        peak = std::max(peak, PeakMemoryMB());
    }
    State.counters["peak_rss_MB"] = peak;
}

void BM_TabLeaderRender(benchmark::State &State) { TabLeader(State, false); }
void BM_TabLeaderPrint(benchmark::State &State) { TabLeader(State, true); }
BENCHMARK(BM_TabLeaderRender)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabLeaderPrint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
