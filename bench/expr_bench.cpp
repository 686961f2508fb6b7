// Parsing and evaluating a fixed set of numeric expressions with LedgerlyX
// and with muparser in the same run. After the runs the program prints the
// time ratio LedgerlyX/muparser for parsing (text to a first value) and for
// evaluating an already parsed expression.
//
// The letters a..f are variables in both: muparser binds them to doubles,
// LedgerlyX reads them through the symbolic-value handler the expression
// holder passes into every symbol (how plots and the answer evaluator supply
// values). "e" is Euler's number in the LedgerlyX language, so muparser gets
// e bound to the same number, and pi as a constant.

#include "expr/QVKExprParser.h"
#include "expr/QVKExpression.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

const char *const kExpressions[] = {
    "(a^2/sin(2*pi/b))-a/2",
    "1/(a+1)+2/(a+2)+3/(a+3)",
    "a*b+c*d-e/f",
    "sqrt(a*a+b*b)+abs(c-d)*2.5",
    // Function-heavy; "ln" because muparser's "log" is the natural logarithm
    // and ours is base 10.
    "sqrt(abs(sin(a)*cos(b)))+exp(-c/d)*ln(e+f)",
    "max(min(a,b),min(c,d))+ln(e*f)+tanh(a/b)-cosh(c/f)",
};
constexpr int kCount = int(sizeof(kExpressions) / sizeof(kExpressions[0]));

double g_vars[6] = {1.5, 2.25, 3.0, 4.75, std::numbers::e, 6.5};

void SymbolValue(const TQVKExprSymbolicVar *, const QString &Name, TQVKValue &Result)
{
    const int index = (Name.at(0).unicode() | 0x20) - u'a'; // ASCII lower case
    Result = TQVKValue::FromReal(index >= 0 && index < 6 ? g_vars[index] : 0.0);
}

void SetUpMuParser(mu::Parser &P)
{
    static const char *names[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i)
        P.DefineVar(names[i], &g_vars[i]);
    P.DefineConst("pi", std::numbers::pi);
}

void BM_Ledgerly_Parse(benchmark::State &State)
{
    const QString text = QString::fromLatin1(kExpressions[State.range(0)]);
    for (auto _ : State) {
        TQVKExpression expression(nullptr, text);
        expression.OnSymbolicValue = SymbolValue;
        TQVKValue value;
        expression.Evaluate(value);
        benchmark::DoNotOptimize(value);
    }
}

void BM_MuParser_Parse(benchmark::State &State)
{
    // One parser object with its variables, as an application keeps it;
    // SetExpr makes the next Eval parse the text again.
    const std::string text = kExpressions[State.range(0)];
    mu::Parser parser;
    SetUpMuParser(parser);
    for (auto _ : State) {
        parser.SetExpr(text);
        benchmark::DoNotOptimize(parser.Eval());
    }
}

void BM_Ledgerly_Eval(benchmark::State &State)
{
    TQVKExpression expression(nullptr, QString::fromLatin1(kExpressions[State.range(0)]));
    expression.OnSymbolicValue = SymbolValue;
    expression.Parse();
    const TQVKExpr *tree = expression.Tree();
    TQVKValue value;
    for (auto _ : State) {
        tree->Evaluate(value);
        benchmark::DoNotOptimize(value);
    }
}

void BM_MuParser_Eval(benchmark::State &State)
{
    mu::Parser parser;
    SetUpMuParser(parser);
    parser.SetExpr(kExpressions[State.range(0)]);
    parser.Eval(); // parses
    for (auto _ : State)
        benchmark::DoNotOptimize(parser.Eval());
}

BENCHMARK(BM_Ledgerly_Parse)->DenseRange(0, kCount - 1);
BENCHMARK(BM_MuParser_Parse)->DenseRange(0, kCount - 1);
BENCHMARK(BM_Ledgerly_Eval)->DenseRange(0, kCount - 1);
BENCHMARK(BM_MuParser_Eval)->DenseRange(0, kCount - 1);

// Keeps each run's time per iteration so that the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> Times;

    void ReportRuns(const std::vector<Run> &Runs) override
    {
        for (const Run &run : Runs)
            if (run.run_type == Run::RT_Iteration)
                Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(Runs);
    }
};

void PrintRatios(const RatioReporter &R, const char *Kind)
{
    double ours = 0, theirs = 0;
    for (int i = 0; i < kCount; ++i) {
        const std::string suffix = std::string(Kind) + "/" + std::to_string(i);
        const auto a = R.Times.find("BM_Ledgerly_" + suffix);
        const auto b = R.Times.find("BM_MuParser_" + suffix);
        if (a == R.Times.end() || b == R.Times.end())
            continue;
        std::printf("%-6s %-52s LedgerlyX/muparser = %6.2f\n", Kind, kExpressions[i], a->second / b->second);
        ours += a->second;
        theirs += b->second;
    }
    if (theirs > 0)
        std::printf("%-6s %-52s LedgerlyX/muparser = %6.2f\n", Kind, "(all, summed times)", ours / theirs);
}

// A ratio means nothing if the two sides compute different things: every
// expression must give the same number in both before anything is timed.
bool ResultsAgree()
{
    bool agree = true;
    for (int i = 0; i < kCount; ++i) {
        TQVKExpression expression(nullptr, QString::fromLatin1(kExpressions[i]));
        expression.OnSymbolicValue = SymbolValue;
        TQVKValue value;
        expression.Evaluate(value);
        mu::Parser parser;
        SetUpMuParser(parser);
        parser.SetExpr(kExpressions[i]);
        const double ours = value.ToReal(), theirs = parser.Eval();
        if (!(std::fabs(ours - theirs) <= 1e-12 * std::max(1.0, std::fabs(theirs)))) {
            std::fprintf(stderr, "%s: LedgerlyX %.17g, muparser %.17g\n", kExpressions[i], ours, theirs);
            agree = false;
        }
    }
    return agree;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!ResultsAgree())
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatios(reporter, "Parse");
    PrintRatios(reporter, "Eval");
    benchmark::Shutdown();
    return 0;
}
