// Built-in functions as the language offers them: each case is parsed from
// text and evaluated, and the result is compared with its kind, so that an
// integer where a real is due (or a formatted number where the first of two
// equal values is due) shows up.

#include "expr_test_util.h"
#include "support/FakeProblem.h"
#include "value_helpers.h"

#include "expr/FloatControl.h"
#include "expr/QVKExprFunction.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace valuetest;

namespace {

TQVKExprPtr Parse(const QString &Text)
{
    ParseResult r = ParseText(Text);
    if (r.Failed)
        ADD_FAILURE() << "parse error " << r.Number << " in " << Text.toStdString();
    return std::move(r.Root);
}

QString EvalOutcome(const QString &Text)
{
    TQVKExprPtr tree = Parse(Text);
    if (!tree)
        return QStringLiteral("<no tree>");
    return Outcome([&] { return tree->Eval(); });
}

struct Case
{
    const char *Text;
    const char *Expected;
};

void RunTable(const Case *Begin, const Case *End)
{
    for (const Case *c = Begin; c != End; ++c)
        EXPECT_EQ(EvalOutcome(QString::fromUtf8(c->Text)), QString::fromUtf8(c->Expected)) << c->Text;
}

} // namespace

TEST(FunctionTable, NamesAndCodesRoundTrip)
{
    for (int code = 0; code < QVKFunctionCount; ++code) {
        const QString name = QVKFunctionName(code);
        ASSERT_FALSE(name.isEmpty()) << code;
        EXPECT_EQ(QVKFunctionCode(name), code) << name.toStdString();
    }
    EXPECT_EQ(QVKFunctionName(fnIfThen), QStringLiteral("IfThen"));
    EXPECT_EQ(QVKFunctionName(fnArcCoth), QStringLiteral("arccoth"));
    EXPECT_TRUE(QVKFunctionName(55).isEmpty());
}

TEST(FunctionEval, ComplexResultsAndTheirReduction)
{
    static const Case cases[] = {
        {"sqrt(-4)", "Complex 0 + 2i"},
        {"sqrt(4)", "Double 2"},
        {"exp(0)", "Double 1"},
        {"log(1000)", "Double 3"},
        {"logx(2, 8)", "Double 3"},
        {"rtx(3, -8)", "Double -2"},
        {"abs(-3)", "Double 3"},
        {"abs(sqrt(-4))", "Double 2"},
        {"cos(0)", "Double 1"},
        {"sinh(0)", "Double 0"},
    };
    RunTable(std::begin(cases), std::end(cases));

    // Principal values off the real line: ln(-1) is pi i, arcsin(2) is
    // pi/2 with an imaginary part of magnitude acosh(2).
    const TQVKValue ln = Parse(QStringLiteral("ln(-1)"))->Eval();
    ASSERT_TRUE(ln.IsComplex());
    EXPECT_DOUBLE_EQ(ln.AsComplex().real(), 0.0);
    EXPECT_DOUBLE_EQ(ln.AsComplex().imag(), M_PI);
    const TQVKValue as = Parse(QStringLiteral("arcsin(2)"))->Eval();
    ASSERT_TRUE(as.IsComplex());
    EXPECT_DOUBLE_EQ(as.AsComplex().real(), M_PI / 2);
    EXPECT_NEAR(std::fabs(as.AsComplex().imag()), std::acosh(2.0), 1e-12);
    // Inside [-1, 1] the result is real again.
    EXPECT_TRUE(Parse(QStringLiteral("arcsin(1)"))->Eval().IsReal());
}

TEST(FunctionEval, RoundingAndIntegerParts)
{
    static const Case cases[] = {
        {"round(1234.5678, -2)", "Double 1234.57"},
        {"round(1234.5678, 2)", "Double 1200"},
        {"round(2.5, 0)", "Double 3"},
        {"round(-2.5, 0)", "Double -3"},
        {"round(2.675, -2)", "Double 2.68"},
        {"trunc(1234.5678, -2)", "Double 1234.56"},
        {"trunc(-2.7, 0)", "Double -2"},
        // The smallest digit count has no negative to scale by.
        {"round(1, -2147483648)", "!ERangeError Range check error"},
        {"trunc(1, -2147483648)", "!ERangeError Range check error"},
        {"floor(-2.5)", "Integer -3"},
        {"ceil(-2.5)", "Integer -2"},
        {"floor(2.9999999999999996)", "Integer 3"},
        {"ceil(3.0000000000000004)", "Integer 3"},
        // Beyond 32 bits the whole number stays exact instead of wrapping.
        {"floor(3000000000.5)", "Double 3000000000"},
        {"floor(2147483647) + floor(1)", "Double 2147483648"},
        {"floor(2) * floor(3)", "Integer 6"},
    };
    RunTable(std::begin(cases), std::end(cases));
}

TEST(FunctionEval, DivAndModSigns)
{
    static const Case cases[] = {
        // Number literals are formatted numbers: truncated, 64-bit results.
        {"mod(7.5, 2)", "Int64 1"},
        {"div(7.5, 2)", "Int64 3"},
        {"mod(-7, 2)", "Int64 -1"},
        {"mod(7, -2)", "Int64 1"},
        {"div(-7, 2)", "Int64 -3"},
        // Plain reals are rounded half to even first.
        {"mod(7.5 + 0, 2 + 0)", "Integer 0"},
        {"div(7.5 + 0, 2 + 0)", "Integer 4"},
        {"mod(6.5 + 0, 4 + 0)", "Integer 2"},
        {"mod(floor(7), floor(0))", "!EDivByZero Division by zero"},
    };
    RunTable(std::begin(cases), std::end(cases));
}

TEST(FunctionEval, NumberTheoryAndCounting)
{
    static const Case cases[] = {
        {"gcf(12, 18)", "Integer 6"},
        {"gcf(12.5, 5)", "Integer 0"},
        {"lcm(4, 6)", "Double 12"},
        {"simpab(6, 8)", "Double 3"},
        {"simpba(6, 8)", "Double 4"},
        {"gcs(72)", "Double 6"},
        {"gcsr(72)", "Double 2"},
        // No square factor is sought above 1e8.
        {"gcs(200000000)", "Double 0"},
        {"perm(5, 2)", "Double 20"},
        {"comb(5, 2)", "Double 10"},
        {"0!", "Double 1"},
        {"5!", "Double 120"},
        {"66!", "!Exception Factorial parameter out of range."},
        {"divx(1, 4)", "Double 0.25"},
        {"Frac2Mnum(7, 4)", "Double 1.75"},
        {"Frac2Mnum(7.5, 4)", "Double 1.875"},
    };
    RunTable(std::begin(cases), std::end(cases));
}

TEST(FunctionEval, ChoiceAndTextComparison)
{
    static const Case cases[] = {
        {"IfThen(1 > 2, 'yes', 'no')", "String no"},
        {"IfThen([true, false], 1, 2)", "[Data 1=1, Data 2=2]"},
        {"EqCase('Abc', 'abc')", "Boolean False"},
        {"NEqCase('Abc', 'abc')", "Boolean True"},
        {"EqCase('Abc', 'Abc')", "Boolean True"},
    };
    RunTable(std::begin(cases), std::end(cases));
    // The relation ignores letter case where EqCase does not.
    EXPECT_EQ(EvalOutcome(QStringLiteral("'Abc' = 'abc'")), QStringLiteral("Boolean True"));
}

TEST(FunctionEval, ArraysMapAndMinMaxGather)
{
    static const Case cases[] = {
        {"sqrt([4, 9, 16])", "[Double 2, Double 3, Double 4]"},
        {"round([1.25, 2.5], -1)", "[Double 1.3, Double 2.5]"},
        {"sqrt([4, -4])", "[Double 2, Complex 0 + 2i]"},
        {"min([3, 1], 2)", "Data 1=1"},
        {"max([3, 1], 7, [9])", "Data 9=9"},
        // Of equal values the first one is kept, with its own text.
        {"min(2, 2.0)", "Data 2=2"},
        {"max(2.0, 2)", "Data 2.0=2"},
        // Complex values are compared by their moduli.
        {"max(sqrt(-9), 2)", "Complex 0 + 3i"},
    };
    RunTable(std::begin(cases), std::end(cases));

    // Only empty arrays: nothing to choose from (the grammar has no empty
    // list, so the node is built by hand).
    TQVKExprFunction empty(fnMax);
    empty.AddArg(std::make_unique<TQVKExprLiteral>(A({})));
    EXPECT_THROW(empty.Eval(), EListError);
}

TEST(FunctionEval, FillArrayAndSubArray)
{
    static const Case cases[] = {
        {"FillArray(3, 10, 5)", "[Double 10, Double 15, Double 20]"},
        {"FillArray(3, 10, 0)", "[Data 10=10, Data 10=10, Data 10=10]"},
        {"FillArray(3, 10, -5)", "[Data 10=10, Data 10=10, Data 10=10]"},
        {"FillArray(0, 1, 1)", "[]"},
        {"FillArray(-1, 1, 1)", "!EVariantError Error creating variant or safe array"},
        // A count typed by a student must not size memory at will.
        {"FillArray(100001, 1, 1)", "!Exception Array size too large"},
        // Mapped over counts, the cap holds for all the arrays together.
        {"FillArray([2, 1], 7, 0)", "[[Data 7=7, Data 7=7], [Data 7=7]]"},
        {"FillArray(FillArray(2, 60000, 0), 1, 0)", "!Exception Array size too large"},
        {"SubArray([1, 2, 3, 4], 2, 2)", "[Data 2=2, Data 3=3]"},
        {"SubArray([1, 2, 3, 4], 4, 5)", "Data 4=4"},
        {"SubArray([1, 2, 3, 4], 3, 0)", "Data 3=3"},
        {"SubArray([1, 2, 3, 4], 2)", "Data 2=2"},
        {"SubArray([1, 2, 3, 4], 1, 4)", "[Data 1=1, Data 2=2, Data 3=3, Data 4=4]"},
        {"SubArray(5, 1, 1)", "!Exception First parameter is not an array."},
        {"SubArray([1, 2], 4, 1)", "!Exception Start element is outside of array"},
        {"SubArray([1, 2], 3, 1)", "!Exception Start element is outside of array"},
        {"SubArray([1, 2], 0, 1)", "!EListError List index out of bounds (-1)"},
    };
    RunTable(std::begin(cases), std::end(cases));
    EXPECT_EQ(Parse(QStringLiteral("FillArray(100000, 1, 0)"))->Eval().Count(), 100000);
}

TEST(FunctionEval, UnknownCodeFails)
{
    TQVKExprList_t args;
    args.push_back(std::make_unique<TQVKExprLiteral>(I(1)));
    const TQVKExprFunction f(55, std::move(args));
    EXPECT_EQ(Outcome([&] { return f.Eval(); }), QStringLiteral("!Exception function not yet implemented"));
}

TEST(FunctionEval, StrictArithmeticRaisesForPoles)
{
    // Outside answer checking a pole gives an IEEE result; inside it fails.
    EXPECT_EQ(EvalOutcome(QStringLiteral("logx(1, 8)")).left(1), QStringLiteral("C"));
    EXPECT_FALSE(EvalOutcome(QStringLiteral("round(1, 2147483647)")).startsWith(QLatin1Char('!')));
    TStrictArithmetic strict;
    EXPECT_TRUE(EvalOutcome(QStringLiteral("logx(1, 8)")).startsWith(QLatin1Char('!')));
    // A power of ten beyond the extended range overflows before the result
    // turns into NaN, as round(1, 5000) does.
    EXPECT_EQ(EvalOutcome(QStringLiteral("round(1, 2147483647)")),
              QStringLiteral("!EOverflow Floating point overflow"));
    EXPECT_EQ(EvalOutcome(QStringLiteral("trunc(1, 2147483647)")),
              QStringLiteral("!EOverflow Floating point overflow"));
    EXPECT_EQ(EvalOutcome(QStringLiteral("round(1234.5678, -2)")), QStringLiteral("Double 1234.57"));
}

// Inside strict arithmetic the math utilities' IEEE answers (NaN, infinity,
// a logarithm of zero divided away to 0) raise like the operators do; outside
// it they stay what IEEE gives.
TEST(FunctionEval, StrictArithmeticCoversTheMathUtilities)
{
    const struct
    {
        const char *Text;
        const char *Strict;
        const char *Plain;
    } cases[] = {
        {"lcm(0, 5)", "!EInvalidOp Invalid floating point operation", "Double NAN"},
        {"lcm(2.5, 5)", "!EZeroDivide Floating point division by zero", "Double INF"},
        {"lcm(4, 6)", "Double 12", "Double 12"},
        // No square factor is sought above 1e8, and the number is divided
        // by its square, 0.
        {"gcsr(200000000)", "!EZeroDivide Floating point division by zero", "Double INF"},
        {"gcsr(-200000000)", "!EZeroDivide Floating point division by zero", "Double -INF"},
        {"gcsr(100000000)", "Double 1", "Double 1"},
        {"round(1, 5000)", "!EOverflow Floating point overflow", "Double NAN"},
        {"round(1, -5000)", "!EOverflow Floating point overflow", "Double NAN"},
        {"trunc(1, 5000)", "!EOverflow Floating point overflow", "Double NAN"},
        {"round(1, 400)", "Double 0", "Double 0"},
        {"logx(0, 8)", "!EOverflow Floating point overflow", "Double 0"},
        {"logx(8, 0)", "!EOverflow Floating point overflow", nullptr},
        {"ln(0)", "!EOverflow Floating point overflow", nullptr},
        {"logx(2, 8)", "Double 3", "Double 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        if (c.Plain) {
            EXPECT_EQ(EvalOutcome(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Plain));
        }
        TStrictArithmetic strict;
        EXPECT_EQ(EvalOutcome(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Strict));
    }
}

TEST(FunctionNode, ChildrenFollowTheListRules)
{
    TQVKExprFunction f(fnMin);
    f.AddArg(nullptr); // skipped
    f.AddArg(std::make_unique<TQVKExprLiteral>(I(1)));
    ASSERT_EQ(f.GetChildCount(), 1);
    f.SetChild(1, std::make_unique<TQVKExprLiteral>(I(2))); // appends
    f.SetChild(0, std::make_unique<TQVKExprLiteral>(I(5))); // replaces
    EXPECT_EQ(Describe(f.Eval()), QStringLiteral("Integer 2"));
    EXPECT_THROW(f.GetChild(2), EListError);
    try {
        f.SetChild(3, std::make_unique<TQVKExprLiteral>(I(0)));
        ADD_FAILURE() << "SetChild beyond the end must fail";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Can not add expression at position 3"));
    }
}

TEST(FunctionNode, CloneDropsInverseNotation)
{
    TQVKExprPtr tree = Parse(QStringLiteral("sin^-1 x"));
    auto *f = dynamic_cast<TQVKExprFunction *>(tree.get());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->InverseNotation);
    EXPECT_EQ(f->AsMarkup(false), QStringLiteral("sin@SUP{-1} x"));
    TQVKExprPtr copy = f->Clone();
    EXPECT_EQ(copy->AsMarkup(false), QStringLiteral("arcsin x"));
    EXPECT_EQ(copy->AsText(), QStringLiteral("arcsin[x]"));
}
