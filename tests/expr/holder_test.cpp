// The expression holder: when it parses again, and the two messages authors
// see when an expression is wrong.

#include "expr/QVKExpression.h"
#include "support/FakeProblem.h"

#include <gtest/gtest.h>

namespace {

QString ErrorOf(TQVKExpression &E)
{
    try {
        TQVKValue v;
        E.Evaluate(v);
    } catch (const Exception &e) {
        return e.Message;
    }
    return QStringLiteral("<no error>");
}

TEST(HolderTest, ParseErrorMessages)
{
    FakeProblem problem;
    problem.Set(QStringLiteral("a"), TQVKValue::FromString(QStringLiteral("12.5")));
    struct Case
    {
        const char *Text;
        bool Substitute;
        const char *Message;
    };
    const Case cases[] = {
        {"1+", false, "Error in expression: 1+\r\ninvalid FactorPower near column 3"},
        {"  ", false, "Error in expression:   \r\ninvalid Expression near column 3"},
        // The column counts characters of the expanded text «12.5+)».
        {"~a+)", true, "Error in expression: ~a+)\r\ninvalid FactorPower near column 6"},
        {"|a|+|b", false, "Error in expression: |a|+|b\r\n\"?\" expected near column 7"},
        {"sin^", false, "Error in expression: sin^\r\ninvalid FactorPower near column 5"},
    };
    for (const Case &c : cases) {
        TQVKExpression e(&problem, QString::fromUtf8(c.Text));
        e.SubstituteVariables = c.Substitute;
        EXPECT_EQ(ErrorOf(e), QString::fromUtf8(c.Message)) << c.Text;
        EXPECT_EQ(e.Tree(), nullptr);
        // A failed parse is tried again by the next reading operation.
        EXPECT_EQ(ErrorOf(e), QString::fromUtf8(c.Message)) << c.Text;
    }
    TQVKExpression deep(nullptr, QString(1000, QLatin1Char('(')));
    EXPECT_EQ(ErrorOf(deep), QStringLiteral("Error in expression: ") + QString(1000, QLatin1Char('(')) +
                                 QStringLiteral("\r\nExpression is nested too deeply near column 257"));
}

TEST(HolderTest, EvaluationErrorsAreWrapped)
{
    TQVKExpression e(nullptr, QStringLiteral("~x + 1"));
    EXPECT_EQ(ErrorOf(e), QStringLiteral("Error evaluating expression: ~x + 1\r\nObject or variable <x> not found."));
    QString markup;
    try {
        e.GetMarkup(markup);
        FAIL();
    } catch (const EQVKEvalError &err) {
        EXPECT_TRUE(err.Message.startsWith(QStringLiteral("Error evaluating expression: ~x + 1\r\n")));
    }
    // Failures of a parse that are not syntax errors pass through unchanged.
    TQVKExpression bad(nullptr, QStringLiteral("NUM('abc')"));
    EXPECT_THROW(bad.Parse(), EConvertError);
}

TEST(HolderTest, BlankTextsAndTheLiteralZero)
{
    FakeProblem problem;
    TQVKExpression e = TQVKExpression::CreateWithVariables(&problem);
    EXPECT_TRUE(e.SubstituteVariables);
    e.SetText(QStringLiteral(" \t "));
    EXPECT_TRUE(e.IsEmpty());
    TQVKValue v;
    e.Evaluate(v);
    EXPECT_TRUE(v.IsInteger());
    EXPECT_EQ(v.AsInteger(), 0);
    EXPECT_TRUE(e.ExpandedText().isEmpty());

    TQVKExpression none(nullptr);
    EXPECT_EQ(ErrorOf(none), QStringLiteral("Error in expression: \r\ninvalid Expression near column 1"));
}

TEST(HolderTest, ReparsesOnlyWhenTheTextOrItsExpansionChanges)
{
    // A parse is seen by what it builds, never by where the tree lands (an
    // allocator may hand a new tree the old one's address): every parse of
    // "x+1" reports its symbol x once, and a tree built from other text
    // writes other markup.
    FakeProblem problem;
    problem.Set(QStringLiteral("a"), TQVKValue::FromString(QStringLiteral("x")));
    TQVKExpression e = TQVKExpression::CreateWithVariables(&problem);
    int parses = 0;
    e.OnSymbolicVariable = [&parses](TQVKExprSymbolicVar *, const QString &) { ++parses; };
    e.SetText(QStringLiteral("~a+1"));
    e.Parse();
    const TQVKExpr *first = e.Tree();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(parses, 1);
    EXPECT_EQ(e.ExpandedText(), QStringLiteral("x+1"));

    e.Parse();
    EXPECT_EQ(e.Tree(), first);
    EXPECT_EQ(parses, 1);
    problem.Set(QStringLiteral("a"), TQVKValue::FromString(QStringLiteral("X"))); // case only
    e.Parse();
    EXPECT_EQ(e.Tree(), first);
    EXPECT_EQ(parses, 1);
    problem.Set(QStringLiteral("a"), TQVKValue::FromString(QStringLiteral("2")));
    TQVKValue v;
    e.Evaluate(v);
    ASSERT_NE(e.Tree(), nullptr);
    EXPECT_EQ(e.Tree()->AsMarkup(true), QStringLiteral("2+1")); // built from the new expansion
    EXPECT_DOUBLE_EQ(v.ToReal(), 3);

    const TQVKExpr *second = e.Tree();
    e.SetText(QStringLiteral("~a+1"));
    EXPECT_EQ(e.Tree(), second);
    e.SetText(QStringLiteral("~A+1"));
    EXPECT_EQ(e.Tree(), nullptr);

    // Options that reach the expansion and the parser.
    e.ParenthesizeValues = true;
    e.Parse();
    EXPECT_EQ(e.ExpandedText(), QStringLiteral("(2)+1"));
}

TEST(HolderTest, AssignCopiesTextAndDropsTheTree)
{
    FakeProblem problem;
    TQVKExpression source(&problem, QStringLiteral("2*3"));
    source.BlankIsZero = true;
    source.MarkFunctionPowers = true;
    TQVKExpression target(nullptr, QStringLiteral("1"));
    target.Parse();
    ASSERT_NE(target.Tree(), nullptr);
    target = source;
    EXPECT_EQ(target.Tree(), nullptr);
    EXPECT_EQ(target.Text(), QStringLiteral("2*3"));
    EXPECT_EQ(target.Problem, &problem);
    EXPECT_TRUE(target.BlankIsZero);
    EXPECT_FALSE(target.MarkFunctionPowers);
    TQVKValue v;
    target.Evaluate(v);
    EXPECT_DOUBLE_EQ(v.ToReal(), 6);
    TQVKExpression copy(target);
    EXPECT_EQ(copy.Tree(), nullptr);
    EXPECT_EQ(copy.Text(), QStringLiteral("2*3"));
}

TEST(HolderTest, HandlersReachTheTree)
{
    TQVKExpression e(nullptr, QStringLiteral("@chart.value(2) + x"));
    e.OnSymbolicValue = [](const TQVKExprSymbolicVar *, const QString &, TQVKValue &Result) {
        Result = TQVKValue::FromInteger(10);
    };
    e.Parse();
    const TQVKExpr *tree = e.Tree();
    e.SetObjectEvalHandler([](const TQVKExprObject *, const QString &Name, const QString &Member,
                              const TQVKValue &Args, TQVKValue &Result) {
        EXPECT_EQ(Name, QStringLiteral("chart"));
        EXPECT_EQ(Member, QStringLiteral("value"));
        Result = TQVKValue::FromReal(Args.Item(0).ToReal() * 100);
    });
    EXPECT_EQ(e.Tree(), nullptr); // a new handler drops the tree
    (void)tree;
    TQVKValue v;
    e.Evaluate(v);
    EXPECT_DOUBLE_EQ(v.ToReal(), 210);

    e.SetObjectCheckHandler([](const TQVKExprObject *, const QString &, const QString &, int) {
        throw Exception(QStringLiteral("no such chart"));
    });
    EXPECT_EQ(ErrorOf(e), QStringLiteral("no such chart"));
}

} // namespace

TEST(HolderTest, ArraysOfOneEvaluationShareOneBudget)
{
    // Each "*2" builds a new array of 100,000 items: ten arrays in all are
    // the whole budget, an eleventh is one too many.
    const QString fill = QStringLiteral("FillArray(100000,1,1)");
    TQVKExpression within(nullptr, fill + QStringLiteral("*2").repeated(9));
    TQVKValue v;
    within.Evaluate(v);
    ASSERT_TRUE(v.IsArray());
    EXPECT_EQ(v.Count(), 100000);
    EXPECT_EQ(TQVKArrayBudget::MaxElements, 1000000);

    const QString beyondText = fill + QStringLiteral("*2").repeated(10);
    TQVKExpression beyond(nullptr, beyondText);
    EXPECT_EQ(ErrorOf(beyond), QStringLiteral("Error evaluating expression: ") + beyondText +
                                   QStringLiteral("\r\nArray size too large"));
    // The budget is per evaluation: the next one starts afresh.
    within.Evaluate(v);
    EXPECT_EQ(v.Count(), 100000);
    // Outside an evaluation nothing is counted.
    TQVKValueArray items(size_t(TQVKArrayBudget::MaxElements + 1));
    EXPECT_EQ(TQVKValue::FromArray(std::move(items)).Count(), TQVKArrayBudget::MaxElements + 1);
}
