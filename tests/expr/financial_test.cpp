// The secant root finder behind the rate and term models, and the array
// fill and slice helpers, called directly with functions that record where
// they were asked.

#include "value_helpers.h"

#include "expr/KVFinancial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace valuetest;

namespace {

QString SolveOutcome(const TQVKNewtonRamson &Solver, double X0, double Step)
{
    try {
        return QString::number(Solver.Solve(X0, Step), 'g', 10);
    } catch (const Exception &e) {
        return QStringLiteral("!") + e.Message;
    }
}

} // namespace

TEST(NewtonRamson, FindsTheRootOfAMoneyResidual)
{
    // A present-value style residual with its root at a rate of 5%.
    int calls = 0;
    TQVKNewtonRamson solver([&](double r) {
        ++calls;
        return 1000.0 / (1 + r) - 952.380952380952;
    });
    const double rate = solver.Solve(0.01, 0.05);
    EXPECT_NEAR(rate, 0.05, 1e-5);
    EXPECT_LE(std::fabs(solver.Func(rate)), 0.005);
    EXPECT_LT(calls, 100);
}

TEST(NewtonRamson, StartingPointsAvoidZero)
{
    std::vector<double> seen;
    TQVKNewtonRamson solver([&](double x) {
        seen.push_back(x);
        return x - 0.5;
    });
    solver.Solve(0, 0.5);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], 1e-8);
    EXPECT_EQ(seen[1], 1e-8 + 0.5);

    seen.clear();
    solver.Solve(-0.25, 0.25);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], -0.25);
    EXPECT_EQ(seen[1], 1e-8);
}

TEST(NewtonRamson, ReturnsTheSecondPointWhenItIsCloseEnough)
{
    int calls = 0;
    TQVKNewtonRamson solver([&](double x) {
        ++calls;
        return x - 3.001; // within 0.005 of zero at 3
    });
    EXPECT_EQ(solver.Solve(2, 1), 3);
    EXPECT_EQ(calls, 2);
}

TEST(NewtonRamson, GivesUpWithItsMessages)
{
    // Equal values at the starting pair would divide by zero: the constant
    // point error comes first, and the function is not called again.
    int calls = 0;
    TQVKNewtonRamson flat([&](double) {
        ++calls;
        return 7.0;
    });
    EXPECT_EQ(SolveOutcome(flat, 1, 1), QStringLiteral("!Newton-Ramson algorithm reached a constant function point"));
    EXPECT_EQ(calls, 2);

    // Equal values at two later points.
    const double later[] = {1, 2, 2};
    int n = 0;
    TQVKNewtonRamson plateau([&](double) { return later[std::min(n++, 2)]; });
    EXPECT_EQ(SolveOutcome(plateau, 1, 1), QStringLiteral("!Newton-Ramson algorithm reached a constant function point"));
    EXPECT_EQ(n, 3);

    // Values that change but never come near zero.
    int k = 0;
    TQVKNewtonRamson wandering([&](double) { return 1.0 + k++; });
    EXPECT_EQ(SolveOutcome(wandering, 1, 1), QStringLiteral("!Newton-Ramson algorithm reached 1000 iterations"));
    EXPECT_EQ(k, 1002);

    // A NaN residual fails the stopping test as well as every other
    // comparison; it must not come back as a root, whether it appears at
    // the starting pair or later.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString undefined = QStringLiteral("!Newton-Ramson algorithm reached an undefined function value");
    TQVKNewtonRamson undefinedEverywhere([&](double) { return nan; });
    EXPECT_EQ(SolveOutcome(undefinedEverywhere, 1, 1), undefined);
    const double turnsUndefined[] = {1, 2, nan};
    int m = 0;
    TQVKNewtonRamson becomesUndefined([&](double) { return turnsUndefined[std::min(m++, 2)]; });
    EXPECT_EQ(SolveOutcome(becomesUndefined, 1, 1), undefined);
    EXPECT_EQ(m, 3);
    TQVKNewtonRamson firstUndefined([&](double x) { return x < 1.5 ? nan : 5.0; });
    EXPECT_EQ(SolveOutcome(firstUndefined, 1, 1), undefined);
    // A root already found at the second point stands, whatever the first.
    TQVKNewtonRamson rootAtSecond([&](double x) { return x < 1.5 ? nan : 0.001; });
    EXPECT_EQ(SolveOutcome(rootAtSecond, 1, 1), QStringLiteral("2"));

    // The function's own failure passes through.
    TQVKNewtonRamson failing([](double x) -> double {
        if (x > 1.5)
            throw EZeroDivide(QStringLiteral("Floating point division by zero"));
        return x;
    });
    EXPECT_EQ(SolveOutcome(failing, 1, 1), QStringLiteral("!Floating point division by zero"));
}

TEST(ArrayHelpers, FillAndSliceBounds)
{
    TQVKValue out;
    FillVariantArray(2, D(10, "10.00"), 0, out);
    EXPECT_EQ(Describe(out), QStringLiteral("[Data 10.00=10, Data 10.00=10]"));
    FillVariantArray(MaxFillArrayCount, I(0), 1, out);
    EXPECT_EQ(out.Count(), MaxFillArrayCount);
    EXPECT_EQ(Describe(out.Item(MaxFillArrayCount - 1)), QStringLiteral("Double 99999"));
    EXPECT_EQ(Outcome([&] {
                  FillVariantArray(MaxFillArrayCount + 1, I(0), 1, out);
                  return out;
              }),
              QStringLiteral("!Exception Array size too large"));
    EXPECT_THROW(FillVariantArray(-1, I(0), 1, out), EVariantError);

    const TQVKValue abc = A({S("a"), S("b"), S("c")});
    struct Slice
    {
        int Start, Count;
        const char *Expected;
    } slices[] = {
        {3, 1, "String c"},
        {2, 5, "[String b, String c]"},
        {1, -3, "String a"},
        {4, 1, "!Exception Start element is outside of array"},
        {0, 1, "!EListError List index out of bounds (-1)"},
        {-2147483647 - 1, 1, "!EListError List index out of bounds (-2147483649)"},
        {2147483647, 1, "!Exception Start element is outside of array"},
        {1, 2147483647, "[String a, String b, String c]"},
    };
    for (const Slice &s : slices)
        EXPECT_EQ(Outcome([&] {
                      SubVariantArray(abc, s.Start, s.Count, out);
                      return out;
                  }),
                  QString::fromUtf8(s.Expected))
            << s.Start << "," << s.Count;
}
