// The random-value comparison against rounding: answers equal as expressions
// must pass however the drawn values make them cancel, and answers that
// differ must still fail. Seeded, so every run draws the same values; the
// counts are printed so that a change in the rates shows in the test log.

#include "expr/FloatControl.h"
#include "expr/QVKEvaluator.h"
#include "expr/QVKExpr.h"
#include "support/FakeProblem.h"
#include "utils/KVMath.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Pair
{
    const char *Solution;
    const char *Response;
};

// How many of Runs random-value comparisons of Response against Solution
// give each result; the texts are parsed once, as one check would.
struct Tally
{
    int Correct = 0;
    int Incorrect = 0;
};

Tally Compare(const Pair &p, int Runs, IQVKProblem *Problem = nullptr)
{
    TQVKEvaluator e(Problem);
    e.Rule = arAnyForm;
    TStrictArithmetic strict;
    const auto c = e.ParseText(QString::fromUtf8(p.Solution), false);
    const auto a = e.ParseText(QString::fromUtf8(p.Response), true);
    Tally t;
    for (int i = 0; i < Runs; ++i)
        (e.MonteCarlo(c.get(), a.get()) == erCorrect ? t.Correct : t.Incorrect)++;
    return t;
}

// Symbol values lie in [-2,-1) and [1,2), so sums and differences of two
// letters come near 0 often: the cases below cancel in a sizeable share of
// the trials.
const Pair Identities[] = {
    {"(a+b)^3", "a^3+3a^2b+3ab^2+b^3"},
    {"a^3+3a^2b+3ab^2+b^3", "(a+b)^3"},
    {"(a+b)^5", "a^5+5a^4b+10a^3b^2+10a^2b^3+5ab^4+b^5"},
    {"(a-b)^4", "a^4-4a^3b+6a^2b^2-4ab^3+b^4"},
    {"(x-1)(x+1)", "x^2-1"},
    {"x^2-2x+1", "(x-1)^2"},
    {"1/(a-b)", "-1/(b-a)"},
    {"1/(a-b)", "(a+b)/(a^2-b^2)"},
    {"a+b", "(a^2-b^2)/(a-b)"},
    {"a-b", "(a-b)^3/(a-b)^2"},
    {"c(a+b)(a-b)/c", "a^2-b^2"},
    {"x*(a+b)/(a+b)", "x"},
    {"1/(a+b)^2", "1/(a^2+2ab+b^2)"},
    {"x-x", "0"},
    {"a*b-b*a", "0"},
    {"(a+b)-a-b", "0"},
    {"y=x^2-1", "(x-1)(x+1)=y"},
    {"((a+b)^3, a-b)", "(a^3+3a^2b+3ab^2+b^3, a-b)"},
};

// Wrong by a coefficient, a sign or a small constant: every check fails.
const Pair NearMisses[] = {
    {"(a+b)^3", "a^3+3a^2b+2ab^2+b^3"},
    {"(a+b)^3", "a^3+3a^2b+3ab^2-b^3"},
    {"(a+b)^3", "a^3+3a^2b+3ab^2+b^3+0.000001"},
    {"(a+b)^5", "a^5+5a^4b+10a^3b^2+9a^2b^3+5ab^4+b^5"},
    {"(x-1)(x+1)", "x^2+1"},
    {"(x-1)(x+1)", "x^2-1+0.000001"},
    {"1/(a-b)", "1/(b-a)"},
    {"1/(a-b)", "1/(a-b)+0.000001"},
    {"a+b", "(a^2-b^2)/(a+b)"},
    {"x-x", "0.000001"},
    {"(a+b)-a-b", "0.000000001"},
    {"(a+b)-a-b", "a-b-(a-b)+0.000000001"},
    {"y=x^2-1", "(x-1)(x+1)=y+0.000001"},
    {"((a+b)^3, a-b)", "(a^3+3a^2b+3ab^2+b^3, b-a)"},
    {"((a+b)^3, a-b)", "(a^3+3a^2b+3ab^2+b^3+0.000001, a-b)"},
};

} // namespace

TEST(EvaluatorCancellation, IdentitiesAreNeverFailedByRounding)
{
    RandomSeed(20261212);
    constexpr int Runs = 1500;
    int total = 0, failed = 0;
    for (const Pair &p : Identities) {
        const Tally t = Compare(p, Runs);
        total += Runs;
        failed += t.Incorrect;
        EXPECT_EQ(t.Incorrect, 0) << p.Response << " against " << p.Solution;
        std::printf("identity %-40s vs %-20s incorrect %d of %d\n", p.Response, p.Solution, t.Incorrect, Runs);
    }
    std::printf("identities: %d false incorrect in %d checks\n", failed, total);
}

// A trial lost to rounding is drawn again like one that cannot be evaluated:
// it logs the same line, counts toward the same limit, and logs no failure.
TEST(EvaluatorCancellation, TrialsLostToRoundingAreDrawnAgain)
{
    RandomSeed(20261214);
    FakeProblem problem;
    const Tally t = Compare({"(a+b)^5", "a^5+5a^4b+10a^3b^2+10a^2b^3+5ab^4+b^5"}, 200, &problem);
    EXPECT_EQ(t.Incorrect, 0);
    const int redrawn = int(problem.Log.count(QStringLiteral("**Monte Carlo exception occurred.  Trying again.")));
    EXPECT_GT(redrawn, 0);
    EXPECT_EQ(problem.Log.size(), redrawn) << problem.Log.join(QLatin1Char('\n')).toStdString();
    std::printf("(a+b)^5: %d trials drawn again in %d checks\n", redrawn, 200);
}

TEST(EvaluatorCancellation, NearMissesAreAlwaysCaught)
{
    RandomSeed(20261213);
    constexpr int Runs = 300;
    for (const Pair &p : NearMisses) {
        const Tally t = Compare(p, Runs);
        EXPECT_EQ(t.Correct, 0) << p.Response << " against " << p.Solution;
    }
}
