// Answer-form predicates, equality, similarity after normalising, and
// folding. The predicates are checked as one table of flags per answer text
// so that a predicate that answers for the wrong node kind shows up as a
// flipped letter in the row.

#include "expr_test_util.h"
#include "support/FakeProblem.h"
#include "value_helpers.h"

#include "expr/FloatControl.h"
#include "expr/QVKExprFunction.h"

#include <gtest/gtest.h>

using namespace valuetest;

namespace {

TQVKExprPtr Parse(const char *Text)
{
    ParseResult r = ParseText(QString::fromUtf8(Text));
    if (r.Failed || !r.Root)
        ADD_FAILURE() << "parse error " << r.Number << " in " << Text;
    return std::move(r.Root);
}

// One letter per predicate that holds: N number, C constant, Q simple
// quotient, F fraction, R reduced fraction, P numeric product, I integer,
// M mixed number, T simple term, E equation, and "," for required commas.
QString Flags(const TQVKExpr &E)
{
    QString f;
    f += E.IsNumber() ? QStringLiteral("N") : QString();
    f += E.IsConstant() ? QStringLiteral("C") : QString();
    f += E.IsSimpleQuotient() ? QStringLiteral("Q") : QString();
    f += E.IsFraction() ? QStringLiteral("F") : QString();
    f += E.IsReducedFraction() ? QStringLiteral("R") : QString();
    f += E.IsNumericProduct() ? QStringLiteral("P") : QString();
    f += E.IsInteger() ? QStringLiteral("I") : QString();
    f += E.IsMixedNumber() ? QStringLiteral("M") : QString();
    f += E.IsSimpleTerm() ? QStringLiteral("T") : QString();
    f += E.IsEquation() ? QStringLiteral("E") : QString();
    f += E.HasRequiredCommas() ? QStringLiteral(",") : QString();
    return f;
}

struct Row
{
    const char *Text;
    const char *Expected;
};

TQVKExprPtr Sym(const char *Name)
{
    return std::make_unique<TQVKExprSymbolicVar>(nullptr, QString::fromLatin1(Name));
}

TQVKExprPtr Lit(const TQVKValue &V)
{
    return std::make_unique<TQVKExprLiteral>(V);
}

bool SimilarForms(const char *A, const char *B, bool Option = false)
{
    const TQVKExprPtr a = Parse(A)->Normalize();
    const TQVKExprPtr b = Parse(B)->Normalize();
    return a->IsSimilar(b.get(), Option);
}

} // namespace

TEST(FormPredicates, TableOfAnswerTexts)
{
    static const Row rows[] = {
        {"5", "NCPIT,"},
        {"3/4", "CQFRT,"},
        {"6/8", "CQFT,"},
        {"3.5/4", "CQT,"},
        {"-(3/4)", "CQFR,"},
        {"2*3", "CP,"},
        {"2*x", ","},
        {"x/3", "QT,"},
        {"2/(3x)", "T,"},
        {"2/x^2", "QT,"},
        {"@MNUM{2;1;4}", "NCPMT,"},
        {"-5", "NCPI,"},
        {"1500", "NCPIT"},
        {"999", "NCPIT,"},
        {"(3/4, 1)", "QFT"},
        {"(3/4, 2/3)", "QFRT"},
        {"(2*3, 4)", "PT"},
        {"sqrt(2)", "T,"},
        {"[1, 2]", ","},
        {"x = 1", ","},
        {"not (x = 1)", ","},
    };
    for (const Row &r : rows) {
        const TQVKExprPtr e = Parse(r.Text);
        ASSERT_TRUE(e) << r.Text;
        EXPECT_EQ(Flags(*e), QString::fromUtf8(r.Expected)) << r.Text;
    }
}

TEST(FormPredicates, LiteralEdges)
{
    // Whole within 1e-6, the fractional part keeping the sign.
    EXPECT_TRUE(TQVKExprLiteral(R(3.0000001)).IsInteger());
    EXPECT_TRUE(TQVKExprLiteral(R(-3.0000001)).IsInteger());
    EXPECT_FALSE(TQVKExprLiteral(R(2.9999999)).IsInteger());
    EXPECT_FALSE(TQVKExprLiteral(S("abc")).IsInteger());
    // Commas: the written text of a large number decides.
    EXPECT_TRUE(TQVKExprLiteral(D(1500, "1,500")).HasRequiredCommas());
    EXPECT_FALSE(TQVKExprLiteral(D(-1500, "-1500")).HasRequiredCommas());
    // An operand that is no number makes no fraction, and the test does
    // not raise for it.
    TQVKExprBinary textOverNumber(boDivide, Lit(S("abc")), Lit(I(2)));
    EXPECT_FALSE(textOverNumber.IsReducedFraction());
}

TEST(FormPredicates, Equations)
{
    auto rel = [](bool Mode) {
        return std::make_unique<TQVKExprRelational>(nullptr, roEQ, Sym("x"), Lit(I(1)), Mode);
    };
    EXPECT_TRUE(rel(true)->IsEquation());
    EXPECT_FALSE(rel(false)->IsEquation());
    TQVKExprBinary either(boOr, rel(false), rel(true));
    EXPECT_TRUE(either.IsEquation());
    TQVKExprUnary negated(uoNot, rel(true));
    EXPECT_FALSE(negated.IsEquation());
    // The clone of an equation-mode relation is a plain comparison.
    EXPECT_FALSE(rel(true)->Clone()->IsEquation());
}

TEST(FormPredicates, FindDivisionAndPair)
{
    // A division at the node itself comes first, then the left operand's.
    TQVKExprPtr top = Parse("(1/2)/(3/4)");
    EXPECT_EQ(top->FindDivision(), top.get());
    TQVKExprPtr sum = Parse("x*(1/2) + 3/4");
    ASSERT_TRUE(sum->FindDivision());
    EXPECT_EQ(sum->FindDivision()->AsText(), QStringLiteral("Divide[1,2]"));
    EXPECT_EQ(Parse("sqrt(1/2)")->FindDivision(), nullptr);
    TQVKExprPtr pair = Parse("-(1, 2/3)");
    ASSERT_TRUE(pair->FindOrderedPair());
    EXPECT_EQ(pair->FindOrderedPair()->AsText(), QStringLiteral("Pair[1,Divide[2,3]]"));
    EXPECT_EQ(pair->FindDivision()->AsText(), QStringLiteral("Divide[2,3]"));
}

TEST(FormEquality, StructureAndValues)
{
    struct Pair
    {
        const char *A, *B;
        bool Equal;
    } pairs[] = {
        {"2.0", "2", true},
        {"-2", "x", false},
        {"-x", "not x", true},
        {"[1, 2]", "[1, 2]", true},
        {"[1, 2]", "[2, 1]", false},
        {"a + b", "b + a", false},
        {"divx(a, b)", "a / b", true},
        {"a / b", "divx(a, b)", true},
        {"divx(a, b)", "b / a", false},
        {"sin x", "sin x", true},
        {"sin x", "cos x", false},
        {"min(1, 2)", "min(1, 2, 3)", false},
        {"X + 1", "x + 1", true},
        {"(1, 2)", "(1, 2)", true},
        {"@MNUM{2;1;4}", "@MNUM{2;1;4}", true},
        {"x > 1", "x >= 1", false},
    };
    for (const Pair &p : pairs)
        EXPECT_EQ(Parse(p.A)->Equals(Parse(p.B).get()), p.Equal) << p.A << " vs " << p.B;

    // A negation of the literal 2 is not the literal -2.
    TQVKExprLiteral minusTwo(I(-2));
    EXPECT_FALSE(Parse("-2")->Equals(&minusTwo));
    // Parenthesised nodes equal only parenthesised nodes.
    TQVKExprParen paren(Sym("x"));
    EXPECT_FALSE(paren.Equals(Sym("x").get()));
    TQVKExprParen other(Sym("X"));
    EXPECT_TRUE(paren.Equals(&other));
}

TEST(FormSimilarity, NormalFormsMatchInAnyOrder)
{
    struct Pair
    {
        const char *A, *B;
        bool Similar;
    } pairs[] = {
        {"a + b", "b + a", true},
        {"a - b", "-b + a", true},
        {"a - b", "b - a", false},
        {"2x", "x*2", true},
        {"x + 0 + y", "y + x", true},
        {"x + 0", "x", false},
        {"[1, 2]", "[2, 1]", true},
        {"[1, 2]", "[1, 3]", false},
        {"a / b", "a * b^(-1)", true},
        {"a / b", "1/b * a", true},
        {"a / b", "b / a", false},
        {"-a * b", "a * (-b)", true},
        {"-a * -b", "a * b", true},
        {"a * b * c", "c * a * b", true},
        {"sqrt(x)", "x^(2^(1*(-1)))", true},
        {"divx(a, b)", "a / b", true},
        {"x > a + b", "x > b + a", true},
        {"(a + b, 1)", "(b + a, 1)", true},
        {"Frac2Mnum(7, 4)", "@MNUM{1;3;4}", true},
    };
    for (const Pair &p : pairs)
        EXPECT_EQ(SimilarForms(p.A, p.B), p.Similar) << p.A << " vs " << p.B;
}

TEST(FormSimilarity, FoldingConstantsIsAnOption)
{
    EXPECT_FALSE(SimilarForms("2*3*x", "6*x"));
    EXPECT_TRUE(SimilarForms("2*3*x", "6*x", true));
    EXPECT_TRUE(SimilarForms("2*3*x", "x*6", true));
    EXPECT_FALSE(SimilarForms("2*3*x", "5*x", true));
    // A sign is a constant like any other under the option.
    EXPECT_TRUE(SimilarForms("-2*3*x", "x*(-6)", true));
    EXPECT_FALSE(SimilarForms("2*3*x", "6*y", true));
}

TEST(FormNormalise, WrittenForms)
{
    static const Row rows[] = {
        {"a - 5", "Add[a,Multiply[5,-1]]"},
        {"5 - 3", "Add[5,Multiply[3,-1]]"},
        {"a - b", "Add[a,Multiply[-1,b]]"},
        {"a / b", "Multiply[a,Power[b,Multiply[-1,1]]]"},
        {"1/x", "Power[x,Multiply[-1,1]]"},
        {"3/x", "Multiply[3,Power[x,Multiply[-1,1]]]"},
        {"1/x^2", "Power[x,Multiply[2,-1]]"},
        {"a/(-b)", "Multiply[a,Multiply[-1,Power[b,Multiply[-1,1]]]]"},
        {"-x", "Multiply[-1,x]"},
        {"1 * x", "x"},
        {"x * 1", "x"},
        {"-7", "Multiply[-1,7]"},
        {"sqrt(x)", "Power[x,Power[2,Multiply[1,-1]]]"},
        {"rtx(3, x)", "Power[x,Power[3,Multiply[1,-1]]]"},
        {"divx(a, b)", "Multiply[a,Power[b,Multiply[-1,1]]]"},
        {"sin(a - b)", "sin[Add[a,Multiply[-1,b]]]"},
        {"Frac2Mnum(7, 4)", "Mnum[1,3,4]"},
        {"Frac2Mnum(8, 4)", "2"},
        {"Frac2Mnum(3, 4)", "Divide[3,4]"},
        {"Frac2Mnum(0, 4)", "0"},
        {"x - 1 > 2", "GT[Add[x,Multiply[1,-1]],2]"},
        {"[a - b]", "List[Add[a,Multiply[-1,b]]]"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(Parse(r.Text)->Normalize()->AsText(), QString::fromUtf8(r.Expected)) << r.Text;

    // The caller's tree is left as it was.
    TQVKExprPtr tree = Parse("5 - 3");
    tree->Normalize();
    EXPECT_EQ(tree->AsText(), QStringLiteral("Subtract[5,3]"));
}

TEST(FormFolding, NumbersFoldToLiterals)
{
    FakeProblem problem;
    static const Row rows[] = {
        {"6/8", "@DIV{3;4}"},
        {"6/(-8)", "-@DIV{3;4}"},
        {"8/4", "2"},
        {"2 - 5", "-3"},
        {"x + 2*3", "x+6"},
        {"2^3", "8"},
        {"-(2 + 3)", "-(2+3)"},
        {"sqrt(12)", "2@RT{3}"},
        {"sqrt(16)", "4"},
        {"sqrt(7)", "@RT{7}"},
        {"sqrt(1)", "@RT{1}"},
        {"sqrt(4 * 3)", "2@RT{3}"},
        // No square factor is known above 1e8, and a negative radicand has
        // no real factor to take out: both stay unfolded.
        {"sqrt(200000000)", "@RT{200000000}"},
        {"sqrt(-12)", "@RT{-12}"},
        {"round(2 * 3, 0)", "round(6,0)"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(Parse(r.Text)->Simplify(&problem, QString())->AsMarkup(true), QString::fromUtf8(r.Expected))
            << r.Text;

    // With a template the folded number carries the problem's formatting.
    TQVKExprPtr folded = Parse("1500 + 250.5")->Simplify(&problem, QStringLiteral("#,###.##"));
    auto *lit = dynamic_cast<TQVKExprLiteral *>(folded.get());
    ASSERT_TRUE(lit);
    ASSERT_TRUE(lit->Value.IsData());
    EXPECT_EQ(lit->Value.AsData().Formatted, QStringLiteral("1,750.50"));
    // Roots are written with whole numbers whatever the template.
    TQVKExprPtr root = Parse("sqrt(12)")->Simplify(&problem, QStringLiteral("#.00"));
    EXPECT_EQ(root->AsMarkup(true), QStringLiteral("2@RT{3}"));
}

TEST(FormFolding, FailuresOfTheRealArithmetic)
{
    FakeProblem problem;
    EXPECT_THROW(Parse("(-8)^0.5")->Simplify(&problem, QString()), EInvalidOp);
    // Outside answer checking an overflowing fold gives an infinity; inside
    // it fails as evaluating the same operands would.
    EXPECT_NO_THROW(Parse("10^200 * 10^200")->Simplify(&problem, QString()));
    TStrictArithmetic strict;
    EXPECT_THROW(Parse("1/0")->Simplify(&problem, QString()), EZeroDivide);
    EXPECT_THROW(Parse("0^(-1)")->Simplify(&problem, QString()), EZeroDivide);
    EXPECT_THROW(Parse("10^200 * 10^200")->Simplify(&problem, QString()), EOverflow);
    EXPECT_THROW(Parse("10^400")->Simplify(&problem, QString()), EOverflow);
}

// Every division of a chain normalises the normal form of its left operand
// again, so the work grows with the square of the divisions: a chain of
// more divisions than chains once could have is refused.
TEST(FormNormal, LongDivisionChainsAreRefusedNotWorkedForMinutes)
{
    const QString over = QStringLiteral("x") + QStringLiteral("/2").repeated(1001);
    ParseResult r = ParseText(over);
    ASSERT_TRUE(r.Root);
    EXPECT_THROW(r.Root->Normalize(), EQVKExprError);
    // Sums and products of any length, and divisions below the limit, have
    // their normal forms.
    r = ParseText(QStringLiteral("x") + QStringLiteral("/2").repeated(50) + QStringLiteral("*3-y").repeated(5000));
    ASSERT_TRUE(r.Root);
    EXPECT_NO_THROW(r.Root->Normalize());
}

// Terms and factors in the same order are matched in one pass, however long
// the sum.
TEST(FormSimilar, LongSumsInTheSameOrderMatchInOnePass)
{
    QString terms;
    for (int i = 1; i <= 20000; ++i)
        terms += QStringLiteral("+%1x").arg(i);
    ParseResult a = ParseText(terms.mid(1));
    ParseResult b = ParseText(terms.mid(1) + QStringLiteral("+0"));
    ASSERT_TRUE(a.Root && b.Root);
    const TQVKExprPtr na = a.Root->Normalize(), nb = b.Root->Normalize();
    EXPECT_TRUE(na->IsSimilar(nb.get(), true));
    EXPECT_FALSE(na->IsSimilar(ParseText(terms.mid(1) + QStringLiteral("+y")).Root->Normalize().get(), true));
}
