// The cost of one answer check as a student's Check Answer pays it: a fresh
// evaluator, parsing both texts, the value comparison and the form checks.
// Numeric: a number against a solution rounded by its format. Symbolic: an
// algebraic answer against an algebraic solution, eight random-value trials.
// The parse-only cases show how much of a check is parsing. Goal: every
// symbolic check (BM_CheckSymbolic, BM_CheckSymbolicEquation,
// BM_CheckSymbolicWrong) under 4 us in an optimised build.

#include "expr/QVKEvaluator.h"
#include "expr/QVKExpr.h"
#include "utils/KVMath.h"

#include <benchmark/benchmark.h>

namespace {

int RunCheck(int Rule, const char *Solution, const char *Format, const char *Response)
{
    TQVKEvaluator e(nullptr);
    e.Rule = std::uint8_t(Rule);
    e.Response = QString::fromLatin1(Response);
    e.AddSolution(QString::fromLatin1(Solution), QString::fromLatin1(Format));
    return e.Check();
}

void BM_CheckNumeric(benchmark::State &state)
{
    for (auto _ : state) {
        const int r = RunCheck(arNumeric, "1/3", "#.##", "0.33");
        if (r != erCorrect)
            state.SkipWithError("numeric check not correct");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CheckNumeric);

void BM_CheckNumericAnyForm(benchmark::State &state)
{
    for (auto _ : state) {
        const int r = RunCheck(arAnyForm, "1500 + 250.5", "", "1750.5");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CheckNumericAnyForm);

void BM_CheckSymbolic(benchmark::State &state)
{
    RandomSeed(1);
    for (auto _ : state) {
        const int r = RunCheck(arAnyForm, "x^2 - 1", "", "(x-1)(x+1)");
        if (r != erCorrect)
            state.SkipWithError("symbolic check not correct");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CheckSymbolic);

void BM_CheckSymbolicEquation(benchmark::State &state)
{
    RandomSeed(1);
    for (auto _ : state) {
        const int r = RunCheck(arAnyForm, "y = 2x + 1", "", "2x + 1 = y");
        if (r != erCorrect)
            state.SkipWithError("equation check not correct");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CheckSymbolicEquation);

void BM_CheckSymbolicWrong(benchmark::State &state)
{
    RandomSeed(1);
    for (auto _ : state) {
        const int r = RunCheck(arAnyForm, "x^2 - 1", "", "(x-1)^2");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CheckSymbolicWrong);

// Where the time goes: the two parses of a symbolic check on their own.
void BM_ParseSymbolicPair(benchmark::State &state)
{
    for (auto _ : state) {
        TQVKEvaluator e(nullptr);
        auto c = e.ParseText(QStringLiteral("x^2 - 1"), false);
        auto a = e.ParseText(QStringLiteral("(x-1)(x+1)"), true);
        benchmark::DoNotOptimize(c.get());
        benchmark::DoNotOptimize(a.get());
    }
}
BENCHMARK(BM_ParseSymbolicPair);

// And one evaluation of both trees, as each of the eight trials does.
void BM_EvaluateSymbolicPair(benchmark::State &state)
{
    TQVKEvaluator e(nullptr);
    auto c = e.ParseText(QStringLiteral("x^2 - 1"), false);
    auto a = e.ParseText(QStringLiteral("(x-1)(x+1)"), true);
    e.RandomizeSymbols();
    for (auto _ : state) {
        benchmark::DoNotOptimize(c->Eval());
        benchmark::DoNotOptimize(a->Eval());
    }
}
BENCHMARK(BM_EvaluateSymbolicPair);

} // namespace
