// Tests of KVMath: tolerant comparison, the rounding nudge, rounding, the
// factorial and gcd families, prime factors, relative-prime picks, the normal
// distribution, the Shell sort and the shared random generator.

#include "support/MessageOf.h"
#include "utils/Exceptions.h"
#include "utils/KVMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

const long double kInf = std::numeric_limits<long double>::infinity();

// Relative closeness for results that are computed, not exact.
::testing::AssertionResult Near(long double actual, long double expected, long double rel = 1e-12L)
{
    // The allowance is relative for large expected values and never falls below rel itself: with
    // the default, 1000 allows 1e-9 and 0 allows 1e-12.
    const long double tol = std::max(std::fabs(expected) * rel, rel);
    if (std::fabs(actual - expected) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << static_cast<double>(actual) << " is not " << static_cast<double>(expected);
}

} // namespace

TEST(KVMath, PrimeTableHoldsThePrimesBelowTenThousand)
{
    EXPECT_EQ(PrimeTable[0], 2);
    EXPECT_EQ(PrimeTable[1], 3);
    EXPECT_EQ(PrimeTable[PrimeTableSize - 1], 9973);
    for (int i = 1; i < PrimeTableSize; ++i)
        ASSERT_LT(PrimeTable[i - 1], PrimeTable[i]);
    // Finds the primes again by trial division and compares them one by one with the table.
    // Divisors up to the square root are enough, since a composite number has one no larger than
    // that. count is both the number found so far and the table index of the next prime.
    int count = 0;
    for (int n = 2; n < 10000; ++n) {
        bool prime = true;
        for (int d = 2; d * d <= n; ++d)
            if (n % d == 0) {
                prime = false;
                break;
            }
        if (prime) {
            // An ASSERT, because the next line would read past the end of the table if it held too
            // few primes.
            ASSERT_LT(count, PrimeTableSize);
            EXPECT_EQ(PrimeTable[count], n);
            ++count;
        }
    }
    EXPECT_EQ(count, PrimeTableSize);
}

struct EqualCase
{
    // An epsilon of 0 asks for the function's own tolerance; another value is used as given.
    long double a, b, epsilon;
    bool equal;
};

TEST(KVMath, FloatsEqual)
{
    // The infinity rows matter because infinity minus infinity is NaN: a test of the difference
    // alone would call two equal infinities unequal. NaN itself equals nothing, not even NaN.
    const EqualCase cases[] = {
        {1, 1 + 1e-9L, 0, true},
        {1, 1.0001L, 0, false},
        {1e9L, 1e9L + 5, 0, true},      // tolerance 10
        {1e9L, 1e9L + 11, 0, false},
        // The smaller signed value sets the tolerance: negative values, and
        // pairs of mixed signs, are compared to within 1e-8, in either order.
        {-1e9L, -1e9L - 5, 0, false},
        {-1e9L - 5, -1e9L, 0, false},
        {-1e9L, -1e9L - 5e-9L, 0, true},
        {-1e9L, -1e9L + 1e-7L, 0, false},
        {-1, -1 - 5e-9L, 0, true},
        {-1, -1 - 2e-8L, 0, false},
        {-5e5L, -499999.996L, 0, false},
        {1e9L, -1e9L, 0, false},
        {1e9L, 1e9L + 9, 0, true},              // order-independent, positive
        {1e9L + 9, 1e9L, 0, true},
        {-1e-9L, 1e-9L, 0, true},               // mixed signs near zero: 1e-8
        {0, 1e-9L, 0, true},            // at least 1e-8
        {0, 1e-7L, 0, false},
        {1, 2, 1.5L, true},             // explicit tolerance
        {1, 2, 0.5L, false},
        {kInf, kInf, 0, true},
        {-kInf, -kInf, 0, true},
        {kInf, -kInf, 0, false},
        {kInf, 1e300L, 0, false},
        {1, kInf, 1e400L, false},
        {std::nanl(""), std::nanl(""), 0, false},
    };
    for (const EqualCase &c : cases)
        EXPECT_EQ(FloatsEqual(c.a, c.b, c.epsilon), c.equal)
            << static_cast<double>(c.a) << " vs " << static_cast<double>(c.b) << " eps " << static_cast<double>(c.epsilon);
}

TEST(KVMath, PrecisionEpsilon)
{
    // The expected nudge is ten to the power of log10 of |x|, rounded up, minus 14. For 150 that
    // is 3 - 14, so 1e-11; for 100 it is exactly 2 - 14, so 1e-12. Zero and the tiny 1e-11 are
    // expected to give 1e-10 instead.
    const struct { long double x, e; } cases[] = {
        {5, 1e-13L}, {0, 1e-10L}, {150, 1e-11L}, {-150, 1e-11L}, {100, 1e-12L},
        {0.5L, 1e-14L}, {1e-11L, 1e-10L}, {2.675L, 1e-13L}, {1e6L, 1e-8L},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(Near(PrecisionEpsilon(c.x), c.e)) << static_cast<double>(c.x);
}

TEST(KVMath, RoundAndTruncToDigits)
{
    // digits is a power of ten: -2 keeps hundredths, 2 keeps hundreds. Halves round away from
    // zero, so 150 at 2 gives 200 and -150 gives -200. Truncation gets no nudge:
    // 2.9999999999999996 rounds to 3 but truncates to 2. Literals without L carry the error of a
    // double into the long double, which the 2.675 and 1.005 rows rely on.
    const struct { long double x; int digits; long double rounded, truncated; } cases[] = {
        {2.675, -2, 2.68L, 2.67L},          // the nudge carries binary 2.67499... up
        {-2.675, -2, -2.68L, -2.67L},
        {1.005, -2, 1.01L, 1.0L},
        {2.5, 0, 3, 2},
        {-2.5, 0, -3, -2},
        {-2.7, 0, -3, -2},
        {2.4, 0, 2, 2},
        {1234.5678, -2, 1234.57L, 1234.56L},
        {1234.5678, 2, 1200, 1200},
        {1299, 2, 1300, 1200},
        {150, 2, 200, 100},
        {-150, 2, -200, -100},
        {0, 0, 0, 0},
        {2.9999999999999996, 0, 3, 2},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(Near(RoundToDigits(c.x, c.digits), c.rounded)) << static_cast<double>(c.x) << " at " << c.digits;
        EXPECT_TRUE(Near(TruncToDigits(c.x, c.digits), c.truncated)) << static_cast<double>(c.x) << " at " << c.digits;
    }
}

TEST(KVMath, Factorial)
{
    EXPECT_EQ(Factorial(0), 1);
    EXPECT_EQ(Factorial(1), 1);
    EXPECT_EQ(Factorial(5), 120);
    EXPECT_EQ(Factorial(2.5L), 2);   // halves to even
    EXPECT_EQ(Factorial(3.5L), 24);
    // 20! is held exactly in floating point, so it is compared without a tolerance.
    EXPECT_EQ(Factorial(20), 2432902008176640000.0L);
    // 65 is the largest argument accepted and 66 the first refused.
    EXPECT_GT(Factorial(65), 0);
    EXPECT_TRUE(std::isfinite(Factorial(65)));
    const QString message = QStringLiteral("Factorial parameter out of range.");
    EXPECT_EQ(MessageOf([] { Factorial(66); }), message);
    EXPECT_EQ(MessageOf([] { Factorial(-1); }), message);
    EXPECT_THROW(Factorial(1e10L), ERangeError);
}

TEST(KVMath, PermutationsAndCombinations)
{
    // 5!/3! = 120/6 = 20 orderings, and dividing by 2! leaves 10 choices.
    EXPECT_EQ(Permutations(5, 2), 20);
    EXPECT_EQ(Combinations(5, 2), 10);
    EXPECT_EQ(Combinations(5, 0), 1);
    EXPECT_EQ(Combinations(65, 65), 1);
    const QString message = QStringLiteral("Factorial parameter out of range.");
    // Bad arguments surface with the factorial's own message: 5 - 6 asks for the factorial of -1,
    // and 66 is one above its limit.
    EXPECT_EQ(MessageOf([] { Permutations(5, 6); }), message);
    EXPECT_EQ(MessageOf([] { Combinations(66, 1); }), message);
}

TEST(KVMath, GcdAndFractions)
{
    // A gcd of 0 means there is none to use: an operand is zero or not whole. 12.0000000001 is
    // close enough to 12 to count as whole. Signs are ignored.
    const struct { long double a, b; int gcd; } cases[] = {
        {12, 18, 6}, {-12, 18, 6}, {12, -18, 6}, {7, 13, 1}, {12.5L, 5, 0}, {0, 5, 0}, {5, 0, 0},
        {12.0000000001L, 18, 6},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatGcd(c.a, c.b), c.gcd) << static_cast<double>(c.a) << ", " << static_cast<double>(c.b);
    // 3e9 does not fit a 32-bit int, and is refused rather than wrapped.
    EXPECT_THROW(FloatGcd(3e9L, 3), ERangeError);

    EXPECT_EQ(FloatLcm(4, 6), 12);
    EXPECT_EQ(FloatLcm(-4, 6), 12);
    // 12 divided by gcd(12, 18) = 6 gives 2. With 2.5 the gcd is 0, and the value comes back as it
    // was instead of being divided by zero.
    EXPECT_EQ(ReducedPart(12, 18), 2);
    EXPECT_EQ(ReducedPart(2.5L, 5), 2.5L);

    // Where the gcd is 0, as for 6/0, 2.5/5 and 0/5, both parts stay untouched. A minus sign stays
    // on its own part: -6/8 becomes -3/4.
    const struct { long double num, den, num2, den2; } fractions[] = {
        {6, 8, 3, 4}, {6, 0, 6, 0}, {2.5L, 5, 2.5L, 5}, {-6, 8, -3, 4}, {0, 5, 0, 5},
    };
    for (const auto &f : fractions) {
        long double num = f.num, den = f.den;
        ReduceFraction(num, den);
        EXPECT_EQ(num, f.num2);
        EXPECT_EQ(den, f.den2);
    }
}

TEST(KVMath, PrimeFactors)
{
    const struct { int n; std::vector<int> factors; } cases[] = {
        {360, {2, 2, 2, 3, 3, 5}},
        {1, {}},
        {0, {}},
        {-12, {2, 2, 3}},
        {2, {2}},
        {9973, {9973}},
        {19946, {2, 9973}},
        {99460729, {9973, 9973}},
        {1024, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto &c : cases) {
        // Starts with a stale entry, so the comparison also proves that the list is emptied first,
        // even for 0 and 1, which have no factors.
        std::vector<int> list{42};
        EXPECT_EQ(PrimeFactors(c.n, list), static_cast<int>(c.factors.size())) << c.n;
        EXPECT_EQ(list, c.factors) << c.n;
    }
    std::vector<int> list;
    // 10007 is a prime above 9973, the last one in the table, so it cannot be split. 99460729 is
    // far larger but works, being 9973 times 9973.
    EXPECT_THROW(PrimeFactors(10007, list), ERangeError);
    EXPECT_THROW(PrimeFactors(2147483647, list), ERangeError);
}

TEST(KVMath, NearestInt)
{
    // Despite the name, a value is raised to the next whole number only when it is within a small
    // tolerance of it, and is otherwise cut toward zero: 2.999999999 gives 3, but 2.7 gives 2.
    const struct { long double x; int n; } cases[] = {
        {2.999999999L, 3}, {2.7L, 2}, {-2.7L, -2}, {-2.9999999999L, -3}, {2.5L, 2}, {5, 5}, {0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NearestInt(c.x), c.n) << static_cast<double>(c.x);
    EXPECT_THROW(NearestInt(3e9L), ERangeError);
}

TEST(KVMath, SquareFactorAndSquareFreePart)
{
    // The factor is the largest whole number whose square divides x: 72 = 36 * 2 gives 6. The sign
    // is ignored and 0 gives 1. A large x can give 0, as 200000000 does, so a caller must not
    // divide by the result unchecked.
    const struct { long double x, factor; } cases[] = {
        {72, 6}, {12, 2}, {7, 1}, {0, 1}, {1, 1}, {-72, 6}, {100000000, 10000}, {200000000, 0}, {16, 4}, {8, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SquareFactor(c.x), c.factor) << static_cast<double>(c.x);
    // What is left after dividing by the square of the factor: 72 / 36 = 2.
    EXPECT_EQ(SquareFreePart(72), 2);
    EXPECT_EQ(SquareFreePart(12), 3);
    EXPECT_EQ(SquareFreePart(7), 7);
}

TEST(KVMath, RelativePrimePick)
{
    // A fixed seed makes the draws repeat, so the later demand that each candidate turns up cannot
    // fail by chance from run to run.
    RandomSeed(1234);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // Between 2 and 10 the primes are 2, 3, 5 and 7, and 2 and 3 divide 6.
        const int v = RelativePrimePick(6, 2, 10, true);
        EXPECT_TRUE(v == 5 || v == 7) << v;
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{5, 7}));

    seen.clear();
    for (int i = 0; i < 300; ++i) {
        const int v = RelativePrimePick(6, 20, 30, false);
        // Without the prime demand 25 qualifies too, as it shares no factor with 6.
        EXPECT_TRUE(v == 23 || v == 25 || v == 29) << v;
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{23, 25, 29}));

    const std::vector<int> excluded{5, 7};
    const QString message = QStringLiteral("Could not find a relative prime given the constraints.");
    // Excluding both candidates leaves nothing to pick, which is an exception and not a special
    // return value.
    EXPECT_EQ(MessageOf([&] { RelativePrimePick(6, 2, 10, true, excluded); }), message);
    EXPECT_EQ(MessageOf([] { RelativePrimePick(1, 1, 1, true); }), message);  // 1 is not a prime
    EXPECT_EQ(RelativePrimePick(1, 1, 1, false), 1);
    EXPECT_EQ(RelativePrimePick(0, 4, 4, false), 4);                          // 2 * 2
    EXPECT_EQ(MessageOf([] { RelativePrimePick(6, 4, 4, false); }), message);
    // A first argument of 0 rules out neither 5 here nor 4 above.
    EXPECT_EQ(RelativePrimePick(0, 5, 5, true), 5);
}

TEST(KVMath, NormalDistribution)
{
    EXPECT_EQ(NormalCdf(0), 0.5L);
    for (long double x : {0.3L, 1.0L, 1.5L, 2.5L, 4.0L})
        EXPECT_TRUE(Near(NormalCdf(-x), 1 - NormalCdf(x), 1e-15L)) << static_cast<double>(x);
    // Arguments next to zero must stay near one half on both sides, without a jump.
    for (long double x : {1e-12L, -1e-12L, 1e-300L})
        EXPECT_TRUE(Near(NormalCdf(x), 0.5L, 1e-6L)) << static_cast<double>(x);
    EXPECT_NEAR(static_cast<double>(NormalCdf(1.96L)), 0.975, 1e-3);
    EXPECT_NEAR(static_cast<double>(NormalCdf(1)), 0.8413, 1e-3);
    EXPECT_TRUE(Near(NormalDensity(0, 1, 0), 0.398942280401432678L));
    // The middle argument is the deviation: doubling it halves the peak of 0.3989 to 0.1995.
    EXPECT_TRUE(Near(NormalDensity(1, 2, 1), 0.199471140200716339L));
    EXPECT_TRUE(Near(NormalDensity(0, 1, 1), 0.241970724519143365L));
}

TEST(KVMath, ShellSort)
{
    std::vector<double> two{3, 1};
    ShellSort(two);
    EXPECT_EQ(two, (std::vector<double>{1, 3}));
    std::vector<double> one{5};
    ShellSort(one);
    EXPECT_EQ(one, (std::vector<double>{5}));
    std::vector<double> none;
    ShellSort(none);
    EXPECT_TRUE(none.empty());

    // Only A[0..High] is sorted.
    std::vector<double> part{4, 3, 2, 1};
    // The second argument is the last index, inclusive, so 1 sorts the first two entries and
    // leaves 2 and 1 in place.
    ShellSort(part, 1, false);
    EXPECT_EQ(part, (std::vector<double>{3, 4, 2, 1}));

    RandomSeed(99);
    // Lengths 0 to 39 with values from -5 to 4: from length 11 on duplicates are certain.
    // std::sort gives the reference order in both directions.
    for (int n = 0; n < 40; ++n) {
        std::vector<double> a(n);
        for (double &v : a)
            v = RandomInt(10) - 5;
        std::vector<double> up = a, down = a;
        ShellSort(up, false);
        ShellSort(down, true);
        std::vector<double> expectUp = a, expectDown = a;
        std::sort(expectUp.begin(), expectUp.end());
        std::sort(expectDown.begin(), expectDown.end(), std::greater<double>());
        EXPECT_EQ(up, expectUp) << n;
        EXPECT_EQ(down, expectDown) << n;
    }
}

TEST(KVMath, RandomGeneratorRepeatsForASeed)
{
    RandomSeed(7);
    std::vector<int> first;
    for (int i = 0; i < 10; ++i)
        first.push_back(RandomInt(1000));
    RandomSeed(7);
    // Start-up seeding from the clock does not undo a test's seed.
    RandomizeFromClock();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(RandomInt(1000), first[i]);
    // The upper bound is exclusive, so 1 leaves just 0; a bound of 0 also answers 0.
    EXPECT_EQ(RandomInt(1), 0);
    EXPECT_EQ(RandomInt(0), 0);
    for (int i = 0; i < 1000; ++i) {
        const double r = RandomReal();
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
}

// Values drawn together are the values drawn one by one, in order, and the
// generator goes on from the same place either way.
TEST(KVMath, RandomRealsDrawTheSameValuesAsOneByOne)
{
    for (const int count : {0, 1, 2, 7, 700}) {
        SCOPED_TRACE(count);
        RandomSeed(20261213);
        std::vector<double> single;
        for (int i = 0; i < count; ++i)
            single.push_back(RandomReal());
        // One draw past the batch, to compare where the generator stands afterwards.
        const double nextSingle = RandomReal();
        RandomSeed(20261213);
        // The extra slot is a guard: RandomReal stays within 0 and 1, so a -1 still there shows
        // that it was not written.
        std::vector<double> batch(size_t(count) + 1, -1.0);
        RandomReals(batch.data(), count);
        EXPECT_EQ(batch.back(), -1.0) << "nothing written past Count";
        batch.pop_back();
        EXPECT_EQ(batch, single);
        EXPECT_EQ(RandomReal(), nextSingle);
    }
}
