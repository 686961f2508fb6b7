// Operator rules of the value model: arithmetic across kinds, integer
// division and remainder, logic, negation, null, arrays, power and complex
// results, and the strict arithmetic scope.

#include "expr/FloatControl.h"
#include "expr/QVKExpr.h"
#include "value_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace valuetest;

namespace {

// The smallest values matter because their negatives do not fit: -(-2147483648) is 2147483648, one
// more than a 32-bit integer can hold. The 64-bit pair has the same gap.
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMinInt64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();

// A row holds one operation and its outcome as Outcome words it, kind included, so a right number
// of the wrong kind fails too.
struct BinaryCase
{
    const char *Name;
    TQVKValue Left;
    // A plain int rather than an enumeration, so a row can also carry codes that are no operator,
    // such as 9 and -1.
    int Op;
    TQVKValue Right;
    const char *Expected;
};

// Evaluates the rows on the calling thread, so a TStrictArithmetic scope opened by the caller
// applies to them. A mismatch is reported with the row's name and the remaining rows still run.
void RunCases(const std::vector<BinaryCase> &cases)
{
    for (const auto &c : cases)
        EXPECT_EQ(Outcome([&] { return ValueBinaryOp(c.Op, c.Left, c.Right); }), QString::fromUtf8(c.Expected))
            << c.Name;
}

// The kind of the result depends on both operands and on whether the result fits. 2147483647 + 1
// leaves the 32-bit range and goes on as the Double 2147483648, while Int64 5 times true is 5 * -1
// = -5 and stays Int64. With a string on the left and a formatted number on the right, "+" joins
// the texts ("5" and "2" give "52"), but "-" has no text meaning and computes 5 - 2 = 3.
TEST(ValueArithmetic, KindsAndPromotion)
{
    RunCases({
        // Division is always real; formatted numbers give plain reals.
        {"1/4 literals", D(1), boDivide, D(4), "Double 0.25"},
        {"1/4 integers", I(1), boDivide, I(4), "Double 0.25"},
        {"2*3 literals", D(2), boMultiply, D(3), "Double 6"},
        {"2*3 integers", I(2), boMultiply, I(3), "Integer 6"},
        // 32-bit overflow falls back to reals; 64-bit stays 64-bit.
        {"int max + 1", I(2147483647), boAdd, I(1), "Double 2147483648"},
        {"int min - 1", I(kMinInt), boSubtract, I(1), "Double -2147483649"},
        {"65536^2", I(65536), boMultiply, I(65536), "Double 4294967296"},
        {"int64 + int", I64(5), boAdd, I(2), "Int64 7"},
        {"int64 * bool", I64(5), boMultiply, B(true), "Int64 -5"},
        {"int64 overflow", I64(kMaxInt64), boAdd, I(1), "Double 9.22337203685478E18"},
        {"int64 + real", I64(5), boAdd, R(0.5), "Double 5.5"},
        // Booleans count as -1; two booleans compute in reals.
        {"true + 1", B(true), boAdd, I(1), "Integer 0"},
        {"true + true", B(true), boAdd, B(true), "Double -2"},
        // Left operand decides for strings.
        {"'ab'+'cd'", S("ab"), boAdd, S("cd"), "String abcd"},
        {"'5'+literal 2", S("5"), boAdd, D(2), "String 52"},
        {"'5'-literal 2", S("5"), boSubtract, D(2), "Double 3"},
        {"literal 2+'5'", D(2), boAdd, S("5"), "Double 7"},
        {"'5'+int 2", S("5"), boAdd, I(2), "Double 7"},
        {"int 2+'5'", I(2), boAdd, S("5"), "Double 7"},
        {"'6'/'4'", S("6"), boDivide, S("4"), "Double 1.5"},
        // Empty joins strings and counts as 0 with numbers.
        {"'a'+empty", S("a"), boAdd, Emp(), "String a"},
        {"empty+'a'", Emp(), boAdd, S("a"), "String a"},
        // With any number but a formatted one, empty computes as the real 0.
        {"empty+3", Emp(), boAdd, I(3), "Double 3"},
        {"3*empty", I(3), boMultiply, Emp(), "Double 0"},
        {"empty+empty", Emp(), boAdd, Emp(), "Double 0"},
        {"empty-true", Emp(), boSubtract, B(true), "Double 1"},
        {"empty+int64", Emp(), boAdd, I64(5), "Double 5"},
        {"empty-real", Emp(), boSubtract, R(1.5), "Double -1.5"},
        // Strings that are not numbers.
        {"'abc'-1", S("abc"), boSubtract, I(1), "!EConvertError Could not convert variant of type (String) into type (Double)"},
        {"'x'*'2'", S("x"), boMultiply, S("2"), "!EConvertError Could not convert variant of type (String) into type (Double)"},
        // Outside a strict scope real division by zero is IEEE.
        {"1/0 plain", I(1), boDivide, I(0), "Double INF"},
        {"bad op code", I(1), 9, I(1), "!EInvalidOp invalid floating point operation"},
        {"bad op code on arrays", A({I(1)}), -1, I(1), "!EInvalidOp invalid floating point operation"},
    });
}

// Quotient and remainder have separate columns because one can succeed where the other fails. For
// the literals 5 and 0.5 the quotient 5 / 0.5 = 10 is formed first and then truncated, but the
// remainder truncates the operands, and 0.5 becomes a zero divisor.
TEST(ValueArithmetic, IntegerDivisionAndRemainder)
{
    struct Case
    {
        const char *Name;
        TQVKValue Left, Right;
        const char *Div, *Mod;
    };
    // Plain reals round before dividing: 7.5 becomes 8, so 8 / 2 leaves no remainder, and 6.5
    // becomes 6, so 6 / 4 gives 1 with remainder 2. The literal 7.5 is cut to 7 for the remainder
    // instead, which leaves 1.
    const Case cases[] = {
        // Plain reals are rounded half to even first.
        {"7.5 , 2 reals", R(7.5), R(2), "Integer 4", "Integer 0"},
        {"6.5 , 4 reals", R(6.5), R(4), "Integer 1", "Integer 2"},
        // Formatted numbers truncate.
        {"7.5 , 2 literals", D(7.5), D(2), "Int64 3", "Int64 1"},
        {"-7 , 2 literals", D(-7), D(2), "Int64 -3", "Int64 -1"},
        {"'7.9' , literal 2", S("7.9"), D(2), "Int64 3", "Int64 1"},
        // Quotient truncates, remainder takes the left sign.
        {"7 , -2", I(7), I(-2), "Integer -3", "Integer 1"},
        {"-7 , 2", I(-7), I(2), "Integer -3", "Integer -1"},
        {"int64 10 , 3", I64(10), I(3), "Int64 3", "Int64 1"},
        {"true , 1", B(true), I(1), "Integer -1", "Integer 0"},
        // Zero divisors, including one that rounds to zero.
        {"5 , 0", I(5), I(0), "!EDivByZero Division by zero", "!EDivByZero Division by zero"},
        {"5 , 0.4 real", R(5), R(0.4), "!EDivByZero Division by zero", "!EDivByZero Division by zero"},
        {"5 , 0 literal", D(5), D(0), "!EDivByZero Division by zero", "!EDivByZero Division by zero"},
        {"5 , 0.5 literal", D(5), D(0.5), "Int64 10", "!EDivByZero Division by zero"},
        // The one quotient that does not fit its kind goes on as a real.
        {"intmin , -1", I(kMinInt), I(-1), "Double 2147483648", "Integer 0"},
        {"int64min , -1", I64(kMinInt64), I(-1), "Double 9.22337203685478E18", "Int64 0"},
        {"3e9 real , 2", R(3e9), I(2), "!EConvertError Could not convert variant of type (Double) into type (Integer)",
         "!EConvertError Could not convert variant of type (Double) into type (Integer)"},
        {"complex", C(1, 1), I(2), "!EVariantError Invalid variant operation", "!EVariantError Invalid variant operation"},
        {"null", Nul(), I(2), "Null", "Null"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Outcome([&] { return ValueIntDiv(c.Left, c.Right); }), QString::fromUtf8(c.Div)) << c.Name;
        EXPECT_EQ(Outcome([&] { return ValueMod(c.Left, c.Right); }), QString::fromUtf8(c.Mod)) << c.Name;
        // The operator route has to agree with the direct ValueMod call, so both are held to the
        // same column, failures included.
        EXPECT_EQ(Outcome([&] { return ValueBinaryOp(boMod, c.Left, c.Right); }), QString::fromUtf8(c.Mod)) << c.Name;
    }
}

TEST(ValueLogic, AndOrNotAndNull)
{
    RunCases({
        {"true and false", B(true), boAnd, B(false), "Boolean False"},
        {"true or false", B(true), boOr, B(false), "Boolean True"},
        {"12 and 10", I(12), boAnd, I(10), "Integer 8"},
        {"12 or true", I(12), boOr, B(true), "Integer -1"},
        {"2.5 or 1 (rounded)", R(2.5), boOr, I(1), "Integer 3"},
        {"int64 and", I64(0x100000003LL), boAnd, I(1), "Int64 1"},
        {"literal and", D(1), boAnd, B(true), "!EVariantError Invalid variant operation"},
        {"complex or", C(0, 1), boOr, I(1), "!EVariantError Invalid variant operation"},
        // Null propagates unless a known boolean decides.
        {"null and false", Nul(), boAnd, B(false), "Boolean False"},
        {"false and null", B(false), boAnd, Nul(), "Boolean False"},
        {"null or true", Nul(), boOr, B(true), "Boolean True"},
        {"true or null", B(true), boOr, Nul(), "Boolean True"},
        {"null and true", Nul(), boAnd, B(true), "Null"},
        {"null + 1", Nul(), boAdd, I(1), "Null"},
        {"1 / null", I(1), boDivide, Nul(), "Null"},
        {"null ^ 2", Nul(), boPower, I(2), "Null"},
    });
    // On integers "Not" flips the bits, and flipping the zeros of 0 gives -1, the number a true
    // boolean counts as. A boolean stays a boolean.
    EXPECT_EQ(Outcome([] { return ValueNot(I(0)); }), "Integer -1");
    EXPECT_EQ(Outcome([] { return ValueNot(B(true)); }), "Boolean False");
    EXPECT_EQ(Outcome([] { return ValueNot(I64(0)); }), "Int64 -1");
    EXPECT_EQ(Outcome([] { return ValueNot(Nul()); }), "Null");
    EXPECT_EQ(Outcome([] { return ValueNot(D(1)); }), "!EVariantError Invalid variant operation");
}

// Text is where the kind changes: the string "3" and the formatted 2.50 both come back as plain
// Doubles, and the latter loses its trailing zero along with its text.
TEST(ValueNegate, KeepsTheKind)
{
    EXPECT_EQ(Outcome([] { return ValueNegate(I(5)); }), "Integer -5");
    // The smallest integer has no integer negative.
    EXPECT_EQ(Outcome([] { return ValueNegate(I(kMinInt)); }), "!EIntOverflow Integer overflow");
    // Negation raises here, unlike subtraction, where the smallest integer minus 1 carries on as a
    // Double.
    EXPECT_EQ(Outcome([] { return ValueNegate(I64(kMinInt64)); }), "!EIntOverflow Integer overflow");
    EXPECT_EQ(Outcome([] { return ValueNegate(I64(7)); }), "Int64 -7");
    EXPECT_EQ(Outcome([] { return ValueNegate(R(0.0)); }), "Double 0"); // never "-0"
    EXPECT_EQ(Outcome([] { return ValueNegate(S("3")); }), "Double -3");
    EXPECT_EQ(Outcome([] { return ValueNegate(D(2.5, "2.50")); }), "Double -2.5");
    EXPECT_EQ(Outcome([] { return ValueNegate(C(1, 2)); }), "Complex -1 - 2i");
    EXPECT_EQ(Outcome([] { return ValueNegate(Nul()); }), "Null");
    EXPECT_EQ(Outcome([] { return ValueNegate(P(I(1), I(2))); }), "!EVariantError Invalid variant operation");
}

// The shorter array is extended to the length of the longer, so [1,2]+[10,20,30] ends with 0 + 30.
// The padding is an integer zero rather than an empty value: the last element of [1,2,3]+[10,20]
// remains Integer 3, while empty + 3 would give Double 3. A single value on either side is applied
// to each element, and a null therefore gives an array of nulls, not a null.
TEST(ValueArrays, ElementByElementPaddedWithZero)
{
    RunCases({
        {"[1,2,3]*2", A({D(1), D(2), D(3)}), boMultiply, D(2), "[Double 2, Double 4, Double 6]"},
        {"[1,2]+[10,20,30]", A({D(1), D(2)}), boAdd, A({D(10), D(20), D(30)}), "[Double 11, Double 22, Double 30]"},
        {"[1,2,3]+[10,20]", A({I(1), I(2), I(3)}), boAdd, A({I(10), I(20)}), "[Integer 11, Integer 22, Integer 3]"},
        {"10-[1,2]", I(10), boSubtract, A({I(1), I(2)}), "[Integer 9, Integer 8]"},
        {"[]+[]", A({}), boAdd, A({}), "[]"},
        {"[1]+null", A({I(1)}), boAdd, Nul(), "[Null]"},
        // Each element passes through the complex reduction.
        {"[-2,2]^3", A({R(-2), R(2)}), boPower, R(3), "[Double -8, Double 8]"},
        {"[i,2]*i", A({C(0, 1), I(2)}), boMultiply, C(0, 1), "[Double -1, Complex 0 + 2i]"},
        {"nested", A({A({I(1)})}), boAdd, I(1), "!EVariantError Invalid variant operation"},
    });
}

// A negative base has a real result when the exponent amounts to a fraction with an odd
// denominator. (-8)^(2/3) takes the cube root -2 and squares it to 4; (-32)^0.2 is the fifth root,
// -2. For boNroot the left operand is the number and the right one the degree.
TEST(ValuePower, RootsZeroAndComplex)
{
    // Dividing gives the double nearest to 1/3, not the exact fraction, so the odd root has to be
    // recognised from a rounded exponent.
    const TQVKValue third = ValueBinaryOp(boDivide, D(1), D(3));
    const TQVKValue twoThirds = ValueBinaryOp(boDivide, D(2), D(3));
    RunCases({
        {"0^0", D(0), boPower, D(0), "Double 1"},
        {"0^5", D(0), boPower, D(5), "Double 0"},
        {"tiny^2 counts as 0", R(1e-10), boPower, I(2), "Double 0"},
        {"(-8)^(1/3)", D(-8), boPower, third, "Double -2"},
        {"(-8)^(2/3)", D(-8), boPower, twoThirds, "Double 4"},
        {"(-8)^(-1/3)", D(-8), boPower, ValueNegate(third), "Double -0.5"},
        {"(-32)^0.2", R(-32), boPower, R(0.2), "Double -2"},
        {"3rd root of -27", D(-27), boNroot, D(3), "Double -3"},
        {"(-2)^3", D(-2), boPower, D(3), "Double -8"},
        {"2^0.5", I(2), boPower, R(0.5), "Double 1.4142135623731"},
        {"2^-1", I(2), boPower, I(-1), "Double 0.5"},
        {"'9'^0.5", S("9"), boPower, R(0.5), "Double 3"},
        {"i^2", C(0, 1), boPower, I(2), "Double -1"},
    });
    // Negative bases without an odd root keep their complex principal value.
    struct ComplexCase
    {
        TQVKValue Base, Exponent;
        double Re, Im;
    };
    // The principal value turns the base's angle of 180 degrees by the exponent. An exponent of
    // 0.5 gives 90 degrees, so (-4)^0.5 is 0 + 2i. An exponent of 0.25 gives 45 degrees, where
    // both parts equal the magnitude times the square root of 0.5.
    const ComplexCase complexCases[] = {
        {D(-8), D(0.5), 0.0, std::sqrt(8.0)},
        {D(-4), D(0.5), 0.0, 2.0},
        {R(-8), R(0.25), std::pow(8.0, 0.25) * std::sqrt(0.5), std::pow(8.0, 0.25) * std::sqrt(0.5)}, // even root
    };
    for (const auto &c : complexCases) {
        const TQVKValue v = ValueBinaryOp(boPower, c.Base, c.Exponent);
        // Stops the test before AsComplex is called on a value of another kind, since the As
        // functions do not convert.
        ASSERT_TRUE(v.IsComplex()) << Describe(v).toStdString();
        // A tolerance is needed because a part that is zero on paper can come out as a tiny
        // rounding remainder.
        EXPECT_NEAR(v.AsComplex().real(), c.Re, 1e-12);
        EXPECT_NEAR(v.AsComplex().imag(), c.Im, 1e-12);
    }
    // A square is the correctly rounded product of the base with itself, in
    // the value model and on the tree's numeric path alike.
    for (double x : {1.1, 0.1, 3.0000000001, -7.25, 1e200}) {
        // Compared without tolerance below, so a result that is off in the last bit fails. The
        // square of 1e200 overflows to infinity, which compares equal to itself; no strict scope
        // is open, so nothing is raised.
        const double square = x * x;
        EXPECT_EQ(ValueBinaryOp(boPower, R(x), I(2)).AsReal(), square) << x;
        // The node takes ownership of both literal nodes. The exponent is the real 2 here, where
        // the direct call above uses the integer 2.
        const TQVKExprBinary node(boPower, std::make_unique<TQVKExprLiteral>(R(x)),
                                  std::make_unique<TQVKExprLiteral>(R(2)));
        EXPECT_EQ(node.Eval().AsReal(), square) << x;
    }
}

// Results pass through the reduction, which is why 2i * 2i = -4 + 0i is expected as a Double. A
// real operand joins as x + 0i, so only the real part changes in (1+i) + 1.
TEST(ValueComplex, ArithmeticAndReduction)
{
    RunCases({
        {"2i*2i", C(0, 2), boMultiply, C(0, 2), "Double -4"},
        {"(1+i)+literal 1", C(1, 1), boAdd, D(1), "Complex 2 + 1i"},
        {"literal 2 * i", D(2), boMultiply, C(0, 1), "Complex 0 + 2i"},
        {"'3' - i", S("3"), boSubtract, C(0, 1), "Complex 3 - 1i"},
        {"(4+2i)/2", C(4, 2), boDivide, I(2), "Complex 2 + 1i"},
    });
    // A small imaginary part is dropped and the value becomes a Double. The limit grows with the
    // real part: 5 beside 1e10 is a ratio of 5e-10 and vanishes, while 2e-9 beside a real part of
    // 0 is kept. Values of other kinds pass through unchanged.
    EXPECT_EQ(Describe(ComplexReduce(C(3, 1e-10))), "Double 3");
    EXPECT_EQ(Describe(ComplexReduce(C(1e10, 5))), "Double 10000000000"); // relative to the real part
    EXPECT_EQ(Describe(ComplexReduce(C(0, 2e-9))), "Complex 0 + 2E-9i");
    EXPECT_EQ(Describe(ComplexReduce(S("x"))), "String x");
}

// Strictness lasts as long as the scope object lives, and its destructor puts back the previous
// state. Scopes therefore nest, and the order of the blocks below matters.
TEST(StrictArithmetic, RaisesOnlyInsideTheScope)
{
    EXPECT_FALSE(TStrictArithmetic::Active());
    {
        TStrictArithmetic strict;
        RunCases({
            {"1/0", R(1), boDivide, R(0), "!EZeroDivide Floating point division by zero"},
            {"literal 1/0", D(1), boDivide, D(0), "!EZeroDivide Floating point division by zero"},
            {"0/0", I(0), boDivide, I(0), "!EInvalidOp Invalid floating point operation"},
            {"overflow *", R(1e308), boMultiply, R(10), "!EOverflow Floating point overflow"},
            {"overflow ^", R(10), boPower, R(400), "!EOverflow Floating point overflow"},
            {"complex / 0", C(1, 1), boDivide, I(0), "!EZeroDivide Floating point division by zero"},
            // Infinities already present pass as IEEE says.
            {"INF + 1", R(HUGE_VAL), boAdd, I(1), "Double INF"},
            {"INF - INF", R(HUGE_VAL), boSubtract, R(HUGE_VAL), "!EInvalidOp Invalid floating point operation"},
        });
        // A mixed number 2 1/0: its fraction's division fails.
        EXPECT_THROW(ValueBinaryOp(boAdd, D(2), ValueBinaryOp(boDivide, D(1), D(0))), EZeroDivide);
        {
            // Passing false switches strictness off for the inner block, so the same division that
            // raised above yields infinity. The outer setting is back once the block ends.
            TStrictArithmetic relaxed(false);
            EXPECT_EQ(Outcome([] { return ValueBinaryOp(boDivide, R(1), R(0)); }), "Double INF");
        }
        EXPECT_TRUE(TStrictArithmetic::Active());
        // Starts as true so that the check below passes only if the new thread really stored
        // false. The state belongs to each thread, and join() finishes before the variable is
        // read.
        bool otherThread = true;
        std::thread([&] { otherThread = TStrictArithmetic::Active(); }).join();
        EXPECT_FALSE(otherThread);
    }
    EXPECT_FALSE(TStrictArithmetic::Active());
    // The same product raised EOverflow inside the scope.
    EXPECT_EQ(Outcome([] { return ValueBinaryOp(boMultiply, R(1e308), R(10)); }), "Double INF");

    // An exception leaving a scope restores the state it found.
    try {
        // Unwinding destroys this object before the handler is entered, so the state is already
        // restored when it is checked after the try block.
        TStrictArithmetic strict;
        ValueBinaryOp(boDivide, R(1), R(0));
    } catch (const EZeroDivide &) {
    }
    EXPECT_FALSE(TStrictArithmetic::Active());
}

} // namespace
