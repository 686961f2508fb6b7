// Parsing and evaluating a fixed set of numeric expressions with LedgerlyX
// and with muparser in the same run. After the runs the program prints the
// time ratio LedgerlyX/muparser for parsing (text to a first value) and for
// evaluating an already parsed expression, for each expression and for the
// times of all summed (each time the mean of the repetitions).
//
// The letters a..f are variables in both: muparser binds them to doubles;
// LedgerlyX parses with the answer checker and reads them through its
// symbols, as a check does at every random point. "e" is Euler's number in
// the LedgerlyX language, so muparser gets e bound to the same number, and
// pi as a constant.
//
// The first six expressions are the classic set; eight more add whole
// powers, long sums of small terms and nested functions. A root evaluated
// more than TQVKExpr::CompileAfter times runs its compiled form
// (expr/QVKExprProgram.h); BM_LedgerlyTree_Eval walks the same tree node by
// node, as every evaluation did before, and its ratios are printed too.
// Ratios are of CPU times: on a shared machine the wall clock counts the
// other processes' turns as well.
// Goal: evaluation summed over all expressions <= 1.0 x muparser, and every
// single expression <= 1.5 x muparser.
//
// Besides: a sum of N terms parsed and evaluated, and evaluated alone
// (authors paste long sums; the time should grow linearly with N), and
// CONTAINS and ONLY on lists of N numbers.

#include "expr/QVKEvaluator.h"
#include "expr/QVKExprParser.h"
#include "expr/QVKExpression.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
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
    // Whole powers, long sums of small terms, nested functions.
    "a^3+b^2+c",
    "a^4-3*b^3+c^5/d^2",
    "1+a+2+b+3+c+4+d+5+a+6+b+7+c+8+d",
    "a*b-c*d+a*c-b*d+a*d-b*c+e*f-d*f",
    "sin(cos(tan(a/b)))+sqrt(abs(ln(c*d)))",
    "exp(sin(a)+cos(b))/sqrt(c+d)",
    "(a+b)*(c-d)/(a*b+1)-(c+d)/(a-b+3)",
    "abs(a-b)+abs(c-d)+abs(e-f)+abs(a-f)",
};
constexpr int kCount = int(sizeof(kExpressions) / sizeof(kExpressions[0]));

double g_vars[6] = {1.5, 2.25, 3.0, 4.75, std::numbers::e, 6.5};

// The answer checker with the letters a..f (but e) and their values.
std::unique_ptr<TQVKEvaluator> MakeChecker()
{
    auto checker = std::make_unique<TQVKEvaluator>(nullptr);
    for (int i = 0; i < 6; ++i) {
        if (i == 4)
            continue; // e is Euler's number
        const QString name(QChar(u'a' + i));
        checker->RegisterSymbol(name);
        checker->FindSymbol(name)->Value = g_vars[i];
    }
    return checker;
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
    const std::unique_ptr<TQVKEvaluator> checker = MakeChecker();
    for (auto _ : State) {
        const std::unique_ptr<TQVKExpr> tree = checker->ParseText(text, false);
        TQVKValue value;
        tree->Evaluate(value);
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
    const std::unique_ptr<TQVKEvaluator> checker = MakeChecker();
    const std::unique_ptr<TQVKExpr> tree = checker->ParseText(QString::fromLatin1(kExpressions[State.range(0)]), false);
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

// The same tree walked node by node, as every evaluation did before roots
// kept a compiled form: the reference the compiled form is measured against.
void BM_LedgerlyTree_Eval(benchmark::State &State)
{
    const std::unique_ptr<TQVKEvaluator> checker = MakeChecker();
    const std::unique_ptr<TQVKExpr> tree = checker->ParseText(QString::fromLatin1(kExpressions[State.range(0)]), false);
    TQVKValue scratch;
    for (auto _ : State)
        benchmark::DoNotOptimize(tree->EvaluateFast(scratch));
}

// The pairs are registered side by side (in main), so that the two runs of
// one expression are timed close together and a load that comes and goes
// on a shared machine weighs on both alike.
void RegisterPairs()
{
    for (int i = 0; i < kCount; ++i) {
        benchmark::RegisterBenchmark("BM_Ledgerly_Parse", BM_Ledgerly_Parse)->Arg(i);
        benchmark::RegisterBenchmark("BM_MuParser_Parse", BM_MuParser_Parse)->Arg(i);
    }
    for (int i = 0; i < kCount; ++i) {
        benchmark::RegisterBenchmark("BM_Ledgerly_Eval", BM_Ledgerly_Eval)->Arg(i);
        benchmark::RegisterBenchmark("BM_MuParser_Eval", BM_MuParser_Eval)->Arg(i);
        benchmark::RegisterBenchmark("BM_LedgerlyTree_Eval", BM_LedgerlyTree_Eval)->Arg(i);
    }
}

// «1.25+a+2.5-b+...»: N terms, numbers and letters.
QString LongSum(int Terms)
{
    QString text;
    text.reserve(Terms * 6);
    for (int i = 0; i < Terms; ++i) {
        if (i)
            text += i % 3 == 0 ? QLatin1Char('-') : QLatin1Char('+');
        if (i % 2)
            text += QChar(u'a' + (i / 2) % 4);
        else
            text += QString::number(1.25 * (i % 8));
    }
    return text;
}

void BM_Ledgerly_LongSumParseEval(benchmark::State &State)
{
    const QString text = LongSum(int(State.range(0)));
    const std::unique_ptr<TQVKEvaluator> checker = MakeChecker();
    for (auto _ : State) {
        const std::unique_ptr<TQVKExpr> tree = checker->ParseText(text, false);
        TQVKValue value;
        tree->Evaluate(value);
        benchmark::DoNotOptimize(value);
    }
    State.SetComplexityN(State.range(0));
}

void BM_Ledgerly_LongSumEval(benchmark::State &State)
{
    const std::unique_ptr<TQVKEvaluator> checker = MakeChecker();
    const std::unique_ptr<TQVKExpr> tree = checker->ParseText(LongSum(int(State.range(0))), false);
    TQVKValue value;
    for (auto _ : State) {
        tree->Evaluate(value);
        benchmark::DoNotOptimize(value);
    }
    State.SetComplexityN(State.range(0));
}

BENCHMARK(BM_Ledgerly_LongSumParseEval)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_Ledgerly_LongSumEval)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

// A list of N numbers against its reversal (ONLY) and against itself less
// one item (CONTAINS), as an answer can ask in a few characters.
void BM_Ledgerly_ListMatch(benchmark::State &State)
{
    const QString n = QString::number(State.range(0));
    const QString text = QStringLiteral("((%1+1)-FillArray(%1,1,1)) ONLY FillArray(%1,1,1) AND "
                                        "(%1-FillArray(%1,1,1)) CONTAINS FillArray(%1,1,1)")
                             .arg(n);
    for (auto _ : State) {
        TQVKExpression expression(nullptr, text);
        TQVKValue value;
        expression.Evaluate(value);
        benchmark::DoNotOptimize(value);
    }
    State.SetComplexityN(State.range(0));
}

BENCHMARK(BM_Ledgerly_ListMatch)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oNLogN);

// Keeps the times per iteration of each benchmark's repetitions, so that
// the ratios can be printed from their means.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, std::vector<double>> Times;

    void ReportRuns(const std::vector<Run> &Runs) override
    {
        for (const Run &run : Runs)
            if (run.run_type == Run::RT_Iteration)
                Times[run.benchmark_name()].push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(Runs);
    }

    double Mean(const std::string &Name) const
    {
        const auto it = Times.find(Name);
        if (it == Times.end() || it->second.empty())
            return -1;
        double sum = 0;
        for (double t : it->second)
            sum += t;
        return sum / double(it->second.size());
    }
};

void PrintRatios(const RatioReporter &R, const char *Kind, const char *Ours = "BM_Ledgerly_")
{
    double ours = 0, theirs = 0, worst = 0;
    for (int i = 0; i < kCount; ++i) {
        const std::string suffix = std::string(Kind) + "/" + std::to_string(i);
        const double a = R.Mean(Ours + suffix);
        const double b = R.Mean("BM_MuParser_" + suffix);
        if (a < 0 || b <= 0)
            continue;
        std::printf("%-6s %-52s %8.1f ns %8.1f ns  LedgerlyX/muparser = %5.2f\n", Kind, kExpressions[i], a, b,
                    a / b);
        ours += a;
        theirs += b;
        worst = std::max(worst, a / b);
    }
    if (theirs > 0) {
        std::printf("%-6s %-52s %8.1f ns %8.1f ns  LedgerlyX/muparser = %5.2f\n", Kind, "(all, summed times)", ours,
                    theirs, ours / theirs);
        std::printf("%-6s %-52s %32s = %5.2f\n", Kind, "(the highest single ratio)", "", worst);
    }
}

// A ratio means nothing if the two sides compute different things: every
// expression must give the same number in both before anything is timed.
bool ResultsAgree()
{
    bool agree = true;
    for (int i = 0; i < kCount; ++i) {
        const std::unique_ptr<TQVKEvaluator> checker = MakeChecker();
        const std::unique_ptr<TQVKExpr> tree = checker->ParseText(QString::fromLatin1(kExpressions[i]), false);
        TQVKValue value;
        tree->Evaluate(value); // walked: the root has not compiled itself yet
        // Evaluated as often as it takes the root to compile itself, the
        // compiled form must give the walk's number to the last bit.
        TQVKValue compiled;
        for (int k = 0; k <= TQVKExpr::CompileAfter; ++k)
            tree->Evaluate(compiled);
        if (!tree->CompiledForm() || !compiled.IsReal() || compiled.AsReal() != value.ToReal()) {
            std::fprintf(stderr, "%s: %s\n", kExpressions[i],
                         tree->CompiledForm() ? "the compiled form differs from the walk" : "not compiled");
            agree = false;
        }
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

// The pairs are registered and checked to agree once the command line is
// read; the ratios are printed from the reporter after the runs.
RatioReporter Reporter;
[[maybe_unused]] const bool Hooked = SetBenchHooks({
    .Before =
        [] {
            RegisterPairs();
            return ResultsAgree();
        },
    .Reporter = &Reporter,
    .After =
        [] {
            std::printf("\n");
            PrintRatios(Reporter, "Parse");
            PrintRatios(Reporter, "Eval");
            std::printf("\nThe tree walked node by node (the evaluation without its compiled form):\n");
            PrintRatios(Reporter, "Eval", "BM_LedgerlyTree_");
        },
});

} // namespace
