// A root evaluated again and again runs a compiled form of its arithmetic
// (expr/QVKExprProgram.h). It is a shortcut only: whatever the values of the
// symbols, a compiled tree must answer what the same tree walked node by
// node answers, to the last bit, and raise the same errors.

#include "value_helpers.h"

#include "expr/FloatControl.h"
#include "expr/QVKEvaluator.h"
#include "expr/QVKExpr.h"
#include "expr/QVKExprProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// The value's kind and text; a real to the last bit and its sign.
QString Exact(const TQVKValue &V)
{
    if (!V.IsReal())
        return valuetest::Describe(V);
    const double x = V.AsReal();
    return std::isnan(x) ? QStringLiteral("Real nan")
                         : QStringLiteral("Real %1%2").arg(QString::number(x, 'g', 17), std::signbit(x) ? "-" : "");
}

std::string Outcome(const TQVKExpr &Tree)
{
    QString outcome = valuetest::Outcome([&] { return TQVKValue::FromString(Exact(Tree.Eval())); });
    if (outcome.startsWith(QLatin1String("String ")))
        outcome.remove(0, 7);
    return outcome.toStdString();
}

// An answer checker that knows the letters x and y.
struct Checker
{
    Checker()
    {
        E.RegisterSymbol(QStringLiteral("x"));
        E.RegisterSymbol(QStringLiteral("y"));
    }
    void Set(double X, double Y)
    {
        E.FindSymbol(QStringLiteral("x"))->Value = X;
        E.FindSymbol(QStringLiteral("y"))->Value = Y;
    }
    std::unique_ptr<TQVKExpr> Parse(const char *Text, bool Equation = false)
    {
        E.Rule = Equation ? arAnyForm : arNumeric;
        return E.ParseText(QString::fromLatin1(Text), false);
    }
    // A tree of Text evaluated until it runs its compiled form (with values
    // every form can work).
    std::unique_ptr<TQVKExpr> Compiled(const char *Text, bool Equation = false)
    {
        std::unique_ptr<TQVKExpr> tree = Parse(Text, Equation);
        Set(1.5, 2.5);
        for (int i = 0; i <= TQVKExpr::CompileAfter; ++i)
            tree->Eval();
        return tree;
    }
    TQVKEvaluator E{nullptr};
};

} // namespace

TEST(CompiledForm, AnswersAsTheWalkedTreeForEveryValueAndError)
{
    // Each operator with a constant, a symbol or a subexpression on either
    // side; whole and other powers; the functions it covers; and the
    // equation form. The values reach every place where the form gives the
    // tree the last word: division by zero, overflow, a power of a base at
    // or below zero, functions outside their real domain, infinities and
    // NaN in the symbols, the closeness rule of min and max.
    const char *const expressions[] = {
        "x+1", "1+x", "x-2", "2-x", "x*3", "3*x", "x/4", "4/x", "x+y", "x-y", "x*y", "x/y",
        "(x+1)*(y-1)", "(x+1)/(y-1)", "1/(x+1)+2/(x+2)+3/(x+3)", "x^2", "x^3", "x^5+y^8", "x^2.5",
        "x^y", "(x+y)^3", "2^x", "-x", "-(x*y)", "abs(x-y)", "sqrt(x)", "ln(x)", "exp(x)", "sin(x)*cos(y)",
        "tan(x)", "arcsin(x)", "arccos(y)", "tanh(x/y)", "min(x,y)", "max(x*1,y)", "max(min(x,y),min(y,x))",
        "1+x+2+y+3+x+4+y+5+x+6+y", "x*y-y*x+x*x-y*y", "sqrt(abs(sin(x)*cos(y)))+exp(-x/y)*ln(x+y)",
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double values[][2] = {
        {1.5, 2.5},  {-1.5, 2.5}, {0, 0},       {-0.0, 1},  {1, 1},        {-2, -3},      {1e-10, 1e-10},
        {1e200, 1e200}, {-1e200, 3}, {1e61, 2}, {1e-61, 3}, {2, 1 + 1e-10}, {inf, 1},    {1, -inf},
        {std::nan(""), 1}, {0.5, 1e-300}, {-1, 0.5}, {3, 1000},
    };
    for (const bool strict : {false, true}) {
        TStrictArithmetic scope(strict);
        for (const char *text : expressions) {
            Checker c;
            const std::unique_ptr<TQVKExpr> compiled = c.Compiled(text);
            ASSERT_TRUE(compiled->CompiledForm()) << text;
            for (const auto &v : values) {
                c.Set(v[0], v[1]);
                const std::unique_ptr<TQVKExpr> walked = c.Parse(text); // evaluated once: walked
                EXPECT_EQ(Outcome(*compiled), Outcome(*walked))
                    << text << " at x=" << v[0] << " y=" << v[1] << " strict=" << strict;
            }
        }
    }
}

TEST(CompiledForm, CoversArithmeticOnlyAndLeavesTheRestToTheTree)
{
    // Each case: whether a root compiles, and the value it then gives (a
    // formatted number, an integer, a string or a comparison keeps its kind
    // because such a tree is never compiled).
    const struct
    {
        const char *Text;
        bool Equation;
        bool Compiles;
        const char *Value;
    } cases[] = {
        {"x*2+1", false, true, "Real 4"},
        {"y = 2x + 1", true, true, "Real -1.5-"},
        {"y = 2x + 1", false, false, nullptr},
        {"x > 1", false, false, nullptr},
        {"min(2, x)", false, false, nullptr},
        {"2 + 3", false, true, "Real 5"},
    };
    for (const auto &k : cases) {
        Checker c;
        const std::unique_ptr<TQVKExpr> tree = c.Compiled(k.Text, k.Equation);
        EXPECT_EQ(tree->CompiledForm() != nullptr, k.Compiles) << k.Text;
        const std::unique_ptr<TQVKExpr> walked = c.Parse(k.Text, k.Equation);
        EXPECT_EQ(Outcome(*tree), Outcome(*walked)) << k.Text;
        if (k.Value) {
            EXPECT_EQ(Outcome(*tree), k.Value) << k.Text;
        }
    }
}

TEST(CompiledForm, FollowsChangesToTheTreeAndToTheSymbols)
{
    Checker c;
    const std::unique_ptr<TQVKExpr> tree = c.Compiled("x*10+y");
    ASSERT_TRUE(tree->CompiledForm());
    EXPECT_EQ(Outcome(*tree), "Real 17.5");

    // A new value is read where the symbol keeps it.
    c.Set(2, 3);
    EXPECT_EQ(Outcome(*tree), "Real 23");

    // The symbols forgotten and known again live elsewhere: the form looks
    // them up again instead of reading where they were.
    c.E.ClearSymbols();
    c.E.RegisterSymbol(QStringLiteral("y"));
    c.E.RegisterSymbol(QStringLiteral("x"));
    c.Set(4, 5);
    for (int i = 0; i <= TQVKExpr::CompileAfter + 1; ++i)
        EXPECT_EQ(Outcome(*tree), "Real 45");
    EXPECT_TRUE(tree->CompiledForm());

    // A child replaced deep in the tree: the form is made again from the
    // tree as it now is.
    TQVKExpr *product = tree->GetChild(0);
    product->SetChild(1, std::make_unique<TQVKExprLiteral>(TQVKValue::FromReal(100)));
    for (int i = 0; i <= TQVKExpr::CompileAfter + 1; ++i)
        EXPECT_EQ(Outcome(*tree), "Real 405");
    EXPECT_TRUE(tree->CompiledForm());
}

TEST(CompiledForm, WholePowersAreCorrectlyRounded)
{
    // Small whole powers are worked as exact products rounded once: over
    // bases of many sizes and both signs, each must be the exact power
    // rounded to the nearest double (the exact power taken from products in
    // quadruple precision, far finer than a double's rounding).
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-35, 35);
    int wrong = 0, total = 0;
    for (int i = 0; i < 20000; ++i) {
        const double b = std::ldexp(mantissa(random), exponent(random)) * (i % 2 ? -1 : 1);
        for (int n = 3; n <= 8; ++n) {
            __float128 exact = 1;
            for (int k = 0; k < n; ++k)
                exact *= b;
            ++total;
            if (RealPower(b, n) != double(exact))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << total;
    // The ends of the range are pow's: overflow, underflow, zero.
    for (const double b : {1e60, 1e100, -1e120, 1e-60, 1e-100, 1e-300, 0.0, -0.0}) {
        for (int n = 3; n <= 8; ++n)
            EXPECT_EQ(QString::number(RealPower(b, n), 'g', 17), QString::number(std::pow(b, n), 'g', 17))
                << b << "^" << n;
    }
}
