// The nodes that reach the problem: variable references, symbolic variables
// and string literals with references inside.

#include "support/MessageOf.h"
#include "expr/QVKExprVariable.h"
#include "expr_test_util.h"
#include "support/FakeProblem.h"

#include <gtest/gtest.h>

namespace {

TEST(ReferenceTest, VariableReference)
{
    FakeProblem problem;
    // The number, its text and its markup are set in different forms, so each check below shows
    // which one the node drew on. Eval gives 12.5, and AsMarkup(false) gives the stored markup,
    // not the text "12.50".
    problem.Set(QStringLiteral("price"), TQVKValue::FromData(12.5, QStringLiteral("12.50")));
    problem.Markup[QStringLiteral("price")] = QStringLiteral("@CURR{12.50}");

    ParseResult plain = ParseText(QStringLiteral("~price"), &problem);
    ParseResult bracketed = ParseText(QStringLiteral("~[price]"), &problem);
    ASSERT_FALSE(plain.Failed);
    EXPECT_TRUE(plain.Root->Equals(bracketed.Root.get()));
    EXPECT_TRUE(plain.Root->Equals(ParseText(QStringLiteral("~PRICE"), &problem).Root.get()));
    EXPECT_EQ(plain.Root->AsText(), QStringLiteral("~price"));
    EXPECT_EQ(plain.Root->AsMarkup(true), QStringLiteral("~price"));
    EXPECT_EQ(plain.Root->AsMarkup(false), QStringLiteral("@CURR{12.50}"));
    EXPECT_DOUBLE_EQ(plain.Root->Eval().ToReal(), 12.5);
    EXPECT_EQ(MessageOf([&] { ParseText(QStringLiteral("~cost"), &problem).Root->Eval(); }),
              QStringLiteral("Variable <cost> does not exist."));

    auto *node = dynamic_cast<TQVKExprVariable *>(plain.Root.get());
    // RawMath is switched on in the original so that a false in the copy proves Clone leaves it
    // behind. The Problem pointer is carried over, so both nodes refer to the same object, which
    // has to outlive them.
    node->RawMath = true;
    auto copy = node->Clone();
    EXPECT_FALSE(dynamic_cast<TQVKExprVariable *>(copy.get())->RawMath);
    EXPECT_EQ(dynamic_cast<TQVKExprVariable *>(copy.get())->Problem, &problem);

    // Built without the parser, which shows that the constructor itself strips the brackets. With
    // a null problem, evaluating and showing the value fail with an error, but AsMarkup(true)
    // still works because it just writes the reference.
    TQVKExprVariable orphan(nullptr, QStringLiteral("[tax.rate]"));
    EXPECT_EQ(orphan.Name, QStringLiteral("tax.rate"));
    EXPECT_EQ(MessageOf([&] { orphan.Eval(); }), QStringLiteral("Object or variable <tax.rate> not found."));
    EXPECT_EQ(MessageOf([&] {
                  TQVKValue v;
                  orphan.GetDisplayValue(v);
              }),
              QStringLiteral("Object or variable <tax.rate> not found."));
    EXPECT_EQ(MessageOf([&] { orphan.AsMarkup(false); }),
              QStringLiteral("QVKProblem object not set for variable tax.rate"));
    EXPECT_EQ(orphan.AsMarkup(true), QStringLiteral("~tax.rate"));
}

TEST(ReferenceTest, EqualityModeFollowsTheInputField)
{
    FakeProblem problem;
    problem.InputFields[QStringLiteral("answer")] = QVKAnswerRuleText;
    problem.InputFields[QStringLiteral("amount")] = 5;
    struct Case
    {
        IQVKProblem *Problem;
        const char *Name;
        int Mode;
    };
    // An input field gives mode 1 when its rule is QVKAnswerRuleText and mode 2 for the other rule
    // tried here, 5. A name without an input field gives 0, and so does a null problem, even for
    // the name "answer".
    const Case cases[] = {
        {&problem, "answer", 1}, {&problem, "amount", 2}, {&problem, "price", 0}, {nullptr, "answer", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(TQVKExprVariable(c.Problem, QString::fromUtf8(c.Name)).GetEqualityMode(), c.Mode) << c.Name;
}

TEST(ReferenceTest, SymbolicVariable)
{
    TQVKExprSymbolicVar x(nullptr, QStringLiteral("x"));
    TQVKExprSymbolicVar upper(nullptr, QStringLiteral("X"));
    EXPECT_TRUE(x.Equals(&upper));
    EXPECT_FALSE(x.Equals(nullptr));
    EXPECT_TRUE(x.IsSimpleTerm());
    EXPECT_EQ(x.Eval().AsString(), QStringLiteral("x"));
    EXPECT_EQ(x.AsText(), QStringLiteral("x"));
    EXPECT_EQ(x.AsMarkup(false), QStringLiteral("x"));

    // With a handler set, Eval returns what the handler puts in Result instead of the variable's
    // name.
    x.OnSymbolicValue = [](const TQVKExprSymbolicVar *, const QString &, TQVKValue &Result) {
        Result = TQVKValue::FromReal(2.5);
    };
    EXPECT_DOUBLE_EQ(x.Eval().ToReal(), 2.5);
    EXPECT_EQ(x.Clone()->Eval().AsString(), QStringLiteral("x")); // the copy loses the handler
}

TEST(ReferenceTest, StringLiteral)
{
    FakeProblem problem;
    problem.Set(QStringLiteral("n"), TQVKValue::FromData(3, QStringLiteral("3")));
    TQVKExprStringLiteral text(&problem, QStringLiteral("Buy ~n \"units\""));
    EXPECT_EQ(text.Eval().AsString(), QStringLiteral("Buy 3 \"units\""));
    EXPECT_EQ(text.AsText(), QStringLiteral("Buy 3 \"units\""));
    // AsMarkup(true) writes the literal as source: the reference stays ~n, the text gets outer
    // quotes and each inner quote is doubled. The other forms put in the value of n and leave the
    // quotes single.
    EXPECT_EQ(text.AsMarkup(true), QStringLiteral("\"Buy ~n \"\"units\"\"\""));
    EXPECT_EQ(text.AsMarkup(false), QStringLiteral("Buy 3 \"units\""));
    // The third argument is RawMath. It puts a substituted value in parentheses, so ~n becomes (3)
    // and not 3.
    TQVKExprStringLiteral raw(&problem, QStringLiteral("~n"), true);
    EXPECT_EQ(raw.Eval().AsString(), QStringLiteral("(3)"));
    EXPECT_FALSE(dynamic_cast<TQVKExprStringLiteral *>(raw.Clone().get())->RawMath);

    TQVKExprStringLiteral yes(nullptr, QStringLiteral("Yes"));
    TQVKExprStringLiteral YES(nullptr, QStringLiteral("YES"));
    EXPECT_TRUE(yes.Equals(&YES));
    EXPECT_EQ(yes.Eval().AsString(), QStringLiteral("Yes"));
    // The name "missing" has no value here, and Equals must answer false instead of letting an
    // error out.
    TQVKExprStringLiteral broken(&problem, QStringLiteral("~missing"));
    EXPECT_FALSE(broken.Equals(&yes));
}

} // namespace
