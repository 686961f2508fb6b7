// Loading a problem as the player does before display: parse the document,
// create its objects by tag (names checked for uniqueness), read their
// attributes, and draw all values. Problems of 50, 500 and 5,000 objects,
// half "var" and half "essay"; the kinds are light stand-ins so that the
// figure is the document's own cost, not a variable's arithmetic. Goal: 50
// objects in under 2 ms, and cost growing linearly ("per_object", the time
// per object, at 5,000 objects within 1.3x of that at 50, the three sizes
// run in one process). BM_ParseOnly shows how much of a load is the XML
// parser. Each iteration frees the problem and its document. The program
// keeps its freed heap as the player does (KeepFreedHeap, at the player's
// start-up): with glibc's defaults the heap of the largest size went back to
// the system at every free and the next load faulted its pages in again,
// which on a virtual machine doubled the cost per object at 5,000 objects
// (the smaller sizes stayed under the threshold and reused theirs).
//
// BM_DrawConstrainedVariables draws the values of 200 real variables, each
// with limits, an exclusion and conditions on the variable before it, as a
// new play does (held values cleared, every value drawn). Goal: the whole
// draw in under 5 ms.

#include "problem/ProblemKinds.h"
#include "platform/xml/XmlDom.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"
#include "utils/HeapPolicy.h"
#include "utils/KVMath.h"

#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

[[maybe_unused]] const bool Hooked = SetBenchHooks({.Before = [] {
    KeepFreedHeap();
    return true;
}});

class TBenchVar : public TQVKNamedObject
{
public:
    explicit TBenchVar(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner) { ElementName = QStringLiteral("var"); }
    double Low = 0, High = 0, Value = 0;
    void ReadFromXML(TXmlNode Element) override
    {
        TQVKNamedObject::ReadFromXML(Element);
        Low = AttrToFloat(Element.Attribute(QStringLiteral("min")), 0);
        High = AttrToFloat(Element.Attribute(QStringLiteral("max")), 1);
    }
    void Evaluate() override { Value = Low + (High - Low) * RandomReal(); }
    void ResetValue() override { Value = 0; }
};

class TBenchEssay : public TQVKNamedObject
{
public:
    explicit TBenchEssay(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner) { ElementName = QStringLiteral("essay"); }
};

QByteArray MakeProblem(int Objects)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qvk version=\"1.0\">\n"
                     "  <meta name=\"problemtype\" value=\"exercise\"/>\n  <meta name=\"qtype\" value=\"Numeric,Essay\"/>\n"
                     "  <toolbuttons names=\"over,mnum,super,abs,sqrt,nroot,sub,pair\"/>\n  <objects>\n";
    for (int i = 0; i < Objects; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 2 == 0)
            xml += "    <var name=\"V" + n + "\" min=\"" + n + "\" max=\"" + QByteArray::number(i + 100) +
                   ".5\" comments=\"value " + n + "\" points=\"2\"/>\n";
        else
            xml += "    <essay name=\"ES" + n + "\" common=\"no\"/>\n";
    }
    xml += "  </objects>\n  <windows/>\n  <layout/>\n  <controller/>\n</qvk>\n";
    return xml;
}

void InstallKinds()
{
    static const bool done = [] {
        SetObjectFactory(QStringLiteral("var"), [](TQVKObjectHolder *O) { return std::make_unique<TBenchVar>(O); });
        SetObjectFactory(QStringLiteral("essay"), [](TQVKObjectHolder *O) { return std::make_unique<TBenchEssay>(O); });
        return true;
    }();
    (void)done;
}

void BM_LoadProblem(benchmark::State &state)
{
    InstallKinds();
    const int objects = int(state.range(0));
    const QByteArray xml = MakeProblem(objects);
    for (auto _ : state) {
        TQVKProblem problem;
        problem.LoadFromStream(xml);
        problem.ObjectManager->EvaluateAll();
        if (problem.ObjectManager->GetObjectCount() != objects)
            state.SkipWithError("objects lost");
        benchmark::DoNotOptimize(problem.RecalcTries);
    }
    state.counters["per_object"] =
        benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadProblem)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ParseOnly(benchmark::State &state)
{
    const int objects = int(state.range(0));
    const QByteArray xml = MakeProblem(objects);
    for (auto _ : state) {
        TXmlParser parser;
        auto doc = parser.Parse(xml);
        benchmark::DoNotOptimize(doc.get());
    }
    state.counters["per_object"] =
        benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseOnly)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Variable i takes 1..499 when variable i-1 is at least 500, else 500..1000,
// never the value i-1 itself names.
QByteArray MakeConstrainedProblem(int Variables)
{
    QByteArray xml = "<qvk version=\"1.0\"><objects>";
    for (int i = 0; i < Variables; ++i) {
        const QByteArray n = QByteArray::number(i), prev = QByteArray::number(i - 1);
        xml += "<var name=\"V" + n + "\" type=\"int\">";
        if (i == 0) {
            xml += "<constraint><limits><limit type=\"ge\">1</limit><limit type=\"le\">1000</limit></limits>"
                   "<excl><expr>500</expr></excl></constraint>";
        } else {
            xml += "<constraint><cond>~V" + prev + " &gt;= 500</cond><limits><limit type=\"ge\">1</limit>"
                   "<limit type=\"lt\">500</limit></limits><excl><expr>1000 - ~V" + prev + "</expr></excl></constraint>"
                   "<constraint><cond>~V" + prev + " &lt; 500</cond><limits><limit type=\"ge\">500</limit>"
                   "<limit type=\"le\">1000</limit></limits><excl><expr>1000 - ~V" + prev + "</expr></excl></constraint>";
        }
        xml += "</var>";
    }
    xml += "</objects></qvk>";
    return xml;
}

void BM_DrawConstrainedVariables(benchmark::State &state)
{
    const int variables = int(state.range(0));
    TQVKObjectFactory previous = SetObjectFactory(QStringLiteral("var"), {});
    RegisterProblemObjectKinds();
    RandomSeed(1);
    {
        TQVKProblem problem;
        problem.LoadFromStream(MakeConstrainedProblem(variables));
        if (problem.ObjectManager->GetObjectCount() != variables)
            state.SkipWithError("variables lost");
        for (auto _ : state) {
            problem.Log.clear();
            problem.ObjectManager->ClearHeldValues();
            problem.ObjectManager->EvaluateAll();
            if (!problem.Log.isEmpty())
                state.SkipWithError("a variable could not be drawn");
            benchmark::DoNotOptimize(problem.RecalcTries);
        }
        state.counters["rounds"] = problem.RecalcTries;
    }
    SetObjectFactory(QStringLiteral("var"), previous);
    state.counters["per_variable"] =
        benchmark::Counter(double(variables), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawConstrainedVariables)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
