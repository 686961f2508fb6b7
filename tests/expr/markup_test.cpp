// The equation markup is what the student sees as the correct answer and
// what the equation editor reads back, so it is pinned as a golden table:
// expression text in, exact markup out. A second table does the same for the
// function-notation text, and hand-built trees cover the node kinds and
// operator codes the grammar never produces.

#include "expr_test_util.h"
#include "support/FakeProblem.h"

#include "expr/QVKExprFunction.h"
#include "expr/QVKExprObject.h"

#include <gtest/gtest.h>

namespace {

struct Golden
{
    const char *Text;
    const char *Markup;
};

QString MarkupOf(const QString &Text, bool MarkPowers = false)
{
    ParseResult r = ParseText(Text, nullptr, MarkPowers);
    if (r.Failed || !r.Root)
        return QStringLiteral("<parse error %1>").arg(r.Number);
    return r.Root->AsMarkup(true);
}

TQVKExprPtr Sym(const char *Name)
{
    return std::make_unique<TQVKExprSymbolicVar>(nullptr, QString::fromLatin1(Name));
}

TQVKExprPtr Num(double X)
{
    return std::make_unique<TQVKExprLiteral>(TQVKValue::FromReal(X));
}

TQVKExprPtr Bin(int Op, TQVKExprPtr L, TQVKExprPtr R)
{
    return std::make_unique<TQVKExprBinary>(Op, std::move(L), std::move(R));
}

} // namespace

TEST(Markup, GoldenTable)
{
    static const Golden cases[] = {
        // Multiplication signs only where the reading needs one.
        {"2 * x", "2x"},
        {"x * 2", "x*2"},
        {"2 * 3", "2*3"},
        {"2 * x^2", "2x@SUP{2}"},
        {"2 * 3^x", "2*3@SUP{x}"},
        {"2 * &pi;", "2&pi;"},
        {"2 * sin x", "2sin x"},
        {"x * y", "xy"},
        {"2 * x * y", "2xy"},
        {"x / 2 * y", "@DIV{x;2}y"},
        {"2 &times; x", "2&times;x"},
        {"5!", "5!"},
        // Sums as factors are bracketed, and a literal after one too.
        {"(a + b) * (c + d)", "(a+b)(c+d)"},
        {"(a + b) * x", "(a+b)x"},
        {"x * (a + b)", "x(a+b)"},
        {"(a + b) * 5", "(a+b)(5)"},
        {"2 * (a - b)", "2(a-b)"},
        // Sums and differences.
        {"a - (b + c)", "a-(b+c)"},
        {"a + (-b)", "a+(-b)"},
        {"a - (b - c)", "a-(b-c)"},
        {"(a + b) - c", "a+b-c"},
        {"a - -b", "a-(-b)"},
        // Signs.
        {"-(a + b)", "-(a+b)"},
        {"-(-x)", "x"},
        {"not (not x)", "x"},
        {"-x", "-x"},
        {"not x", " not x"},
        // Fractions take the sign out.
        {"(-a) / b", "-@DIV{a;b}"},
        {"a / (-b)", "-@DIV{a;b}"},
        {"(-a) / (-b)", "@DIV{a;b}"},
        {"(a + 1) / 2", "@DIV{a+1;2}"},
        // Powers.
        {"(x + 1)^2", "(x+1)@SUP{2}"},
        {"(x / 2)^2", "@DIV{x;2}@SUP{2}"},
        {"(sin x)^2", "(sin x)@SUP{2}"},
        {"x^(a + b)", "x@SUP{a+b}"},
        {"(-2)^2", "(-2)@SUP{2}"},
        // Logic and relations.
        {"x > 1 and y < 2 or z = 3", "x>1 and y<2 or z=3"},
        {"x > 1 and (y < 2 or z = 3)", "x>1 and (y<2 or z=3)"},
        {"x >= 1", "x>=1"},
        {"x <> 1", "x<>1"},
        {"[1, 2] CONTAINS [1]", "1,2 CONTAINS 1"},
        // Lists, pairs, mixed numbers, named constants.
        {"[1, 2]", "1,2"},
        {"(1, 2)", "(1,2)"},
        {"@MNUM{2;1;4}", "@MNUM{2;1;4}"},
        {"&pi;", "&pi;"},
        // Functions.
        {"abs(x - 1)", "@ABS{x-1}"},
        {"exp(2x)", "e@SUP{2x}"},
        {"sqrt(x + 1)", "@RT{x+1}"},
        {"rtx(3, x)", "@RT{x;3}"},
        {"log@SUB{2} 8", "log@SUB{2}8"},
        {"logx(2, x + 1)", "log@SUB{2}(x+1)"},
        {"divx(a + 1, b)", "(a+1)/b"},
        {"sin x", "sin x"},
        {"sin(2x)", "sin(2x)"},
        {"sin(-x)", "sin(-x)"},
        {"min(1, 2)", "min(1,2)"},
        {"sin^-1 x", "sin@SUP{-1} x"},
        {"cosh^-1 x", "cosh@SUP{-1} x"},
        {"(x + 1)!", "(x+1)!"},
        {"Frac2Mnum(7, 4)", "@MNUM{1;3;4}"},
        {"Frac2Mnum(8, 4)", "2"},
        {"Frac2Mnum(3, 4)", "@DIV{3;4}"},
        {"Frac2Mnum(-7, 4)", "@MNUM{-1;-3;4}"},
        {"Frac2Mnum(6, 4)", "@MNUM{1;2;4}"},
        {"Frac2Mnum(6, 4, true)", "@MNUM{1;1;2}"},
        {"Frac2Mnum(0, 4)", "0"},
    };
    for (const Golden &c : cases)
        EXPECT_EQ(MarkupOf(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Markup)) << c.Text;
}

TEST(Markup, SignTableForEveryPairOfKinds)
{
    // One operand of each kind, and the kinds that share a row with
    // another: a factorial reads like a number, a named constant (its name
    // in any letter case) like a symbol. A power or product on the right is
    // read from its first factor, so those columns take a nested one.
    // Nothing here is a sum or begins with a bracket, so the table alone
    // decides.
    struct Operand
    {
        const char *Text;
        int Kind;
    };
    static const Operand lefts[] = {{"-x", 0}, {"2", 1}, {"3!", 1}, {"x", 2}, {"&pi;", 2}, {"e", 2},
                                    {"x/2", 3}, {"x^2", 4}, {"x*y", 5}, {"sin x", 6}, {"[1, 2]", 7}};
    static const Operand rights[] = {{"-x", 0},       {"2", 1},       {"3!", 1},     {"x", 2},       {"&pi;", 2},
                                     {"x/2", 3},      {"(x^2)^3", 4}, {"(2^x)^3", 4}, {"x*y*z", 5},  {"2*x*y", 5},
                                     {"sin x", 6},    {"[1, 2]", 7}};
    // Row: the left operand's kind; column: the right's; 1 writes "*".
    static const char *const table[8] = {"11001001", "11011101", "11001001", "11011101",
                                         "11111101", "11011101", "11111101", "11111111"};
    for (const Operand &l : lefts) {
        for (const Operand &r : rights) {
            ParseResult lp = ParseText(QString::fromUtf8(l.Text));
            ParseResult rp = ParseText(QString::fromUtf8(r.Text));
            ASSERT_TRUE(lp.Root && rp.Root) << l.Text << " / " << r.Text;
            const QString lt = lp.Root->AsMarkup(true);
            const QString rt = rp.Root->AsMarkup(true);
            const TQVKExprBinary product(boMultiply, std::move(lp.Root), std::move(rp.Root));
            const bool sign = table[l.Kind][r.Kind] == '1';
            EXPECT_EQ(product.AsMarkup(true), lt + (sign ? QStringLiteral("*") : QString()) + rt)
                << l.Text << " times " << r.Text;
        }
    }
    // Letter case does not hide a named constant.
    TQVKExprBinary infinity(boMultiply, Num(2),
                            std::make_unique<TQVKExprLiteral>(TQVKValue::FromReal(1e308), QStringLiteral("&INF;")));
    EXPECT_EQ(infinity.AsMarkup(true), QStringLiteral("2&INF;"));
}

TEST(Markup, FunctionPowerNotation)
{
    // A power of a function in function-power notation puts the exponent
    // between the name and the argument.
    EXPECT_EQ(MarkupOf(QStringLiteral("sin^2 x")), QStringLiteral("sin@SUP{2} x"));
    EXPECT_EQ(MarkupOf(QStringLiteral("sin^2 (2x)")), QStringLiteral("sin@SUP{2}(2x)"));
    EXPECT_EQ(MarkupOf(QStringLiteral("(sin x)^2"), true), QStringLiteral("sin@SUP{2} x"));
}

TEST(Markup, Frac2MnumRejectsNonWholeParts)
{
    static const Golden cases[] = {
        {"Frac2Mnum(7.5, 4)", "First parameter of Frac2Mnum must be an integer"},
        {"Frac2Mnum(7, 4.5)", "Second parameter of Frac2Mnum must be an integer"},
        {"Frac2Mnum(7, 4, 'maybe')", "Third parameter of Frac2Mnum must evaluate to true or false"},
    };
    for (const Golden &c : cases) {
        ParseResult r = ParseText(QString::fromUtf8(c.Text));
        ASSERT_TRUE(r.Root) << c.Text;
        try {
            r.Root->AsMarkup(true);
            ADD_FAILURE() << c.Text << " wrote markup";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message, QString::fromUtf8(c.Markup)) << c.Text;
        }
    }
    // A zero denominator is the integer division error, not a crash.
    ParseResult r = ParseText(QStringLiteral("Frac2Mnum(7, 0)"));
    ASSERT_TRUE(r.Root);
    EXPECT_THROW(r.Root->AsMarkup(true), EDivByZero);
}

TEST(Markup, HandBuiltNodes)
{
    // Parenthesised nodes (no reader builds them) and codes outside the
    // operator tables.
    auto paren = std::make_unique<TQVKExprParen>(Bin(boAdd, Sym("a"), Sym("b")));
    EXPECT_EQ(paren->AsMarkup(true), QStringLiteral("(a+b)"));
    EXPECT_EQ(Bin(boDivide, std::make_unique<TQVKExprParen>(Sym("a")), Sym("b"))->AsMarkup(true),
              QStringLiteral("@DIV{a;b}"));
    // Only the bracket the command's braces stand for goes; one nested
    // inside it stays.
    EXPECT_EQ(Bin(boDivide, std::make_unique<TQVKExprParen>(std::make_unique<TQVKExprParen>(Sym("a"))), Sym("b"))
                  ->AsMarkup(true),
              QStringLiteral("@DIV{(a);b}"));
    EXPECT_EQ(Bin(boNroot, std::make_unique<TQVKExprParen>(std::make_unique<TQVKExprParen>(Sym("x"))), Num(3))
                  ->AsMarkup(true),
              QStringLiteral("@RT{(x);3}"));
    EXPECT_EQ(Bin(9, Sym("a"), Sym("b"))->AsMarkup(true), QStringLiteral("a?b"));
    EXPECT_EQ(Bin(boMod, Bin(boAdd, Sym("a"), Sym("b")), Sym("c"))->AsMarkup(true), QStringLiteral("(a+b) mod c"));
    EXPECT_EQ(Bin(boNroot, Sym("x"), Num(3))->AsMarkup(true), QStringLiteral("@RT{x;3}"));
    TQVKExprRelational rel(nullptr, 8, Sym("a"), Sym("b"), false);
    EXPECT_EQ(rel.AsMarkup(true), QStringLiteral("a?b"));
    // A grouped formatted number is written with the number command.
    TQVKExprLiteral grouped(TQVKValue::FromData(1234.5, QStringLiteral("1,234.5")));
    EXPECT_EQ(grouped.AsMarkup(true), QStringLiteral("@CNUM{1234.5}"));
    // A function written with a parenthesised argument keeps those brackets.
    TQVKExprFunction f(fnSin);
    f.AddArg(std::make_unique<TQVKExprParen>(Sym("x")));
    EXPECT_EQ(f.AsMarkup(true), QStringLiteral("sin(x)"));
    TQVKExprFunction none(fnMax);
    EXPECT_EQ(none.AsMarkup(true), QStringLiteral("max"));
}

TEST(Markup, ReductionOperandIsWrittenFolded)
{
    FakeProblem problem;
    // 2 * REDUCE(6/8): the fraction folds to 3/4, a fraction kind on the
    // right of a number, so a sign is written; the tree is left as it was.
    auto reduce = std::make_unique<TQVKExprReduce>(&problem, QString(), Bin(boDivide, Num(6), Num(8)));
    const TQVKExpr *before = reduce.get();
    TQVKExprBinary product(boMultiply, Num(2), std::move(reduce));
    EXPECT_EQ(product.AsMarkup(true), QStringLiteral("2*@DIV{3;4}"));
    EXPECT_EQ(product.Right.get(), before);
}

TEST(FunctionText, GoldenTable)
{
    static const Golden cases[] = {
        {"x - 2y", "Subtract[x,Multiply[2,y]]"},
        {"round(x, 2)", "round[x,2]"},
        {"-x + 1", "Add[Minus[x],1]"},
        {"not y", "Not[y]"},
        {"x >= 1", "GE[x,1]"},
        {"[1, 2]", "List[1,2]"},
        {"(1, 2)", "Pair[1,2]"},
        {"@MNUM{2;1;4}", "Mnum[2,1,4]"},
        {"x = 1 or y CONTAINS [2]", "Or[EQ[x,1],CONTAINS[y,List[2]]]"},
        {"min(1, 2, 3)", "min[1,2,3]"},
    };
    for (const Golden &c : cases) {
        ParseResult r = ParseText(QString::fromUtf8(c.Text));
        ASSERT_TRUE(r.Root) << c.Text;
        EXPECT_EQ(r.Root->AsText(), QString::fromUtf8(c.Markup)) << c.Text;
    }
    TQVKExprParen paren(Bin(boAdd, Sym("a"), Num(1)));
    EXPECT_EQ(paren.AsText(), QStringLiteral("(a+1)"));
}
