// The core nodes: children and ownership, cloning, evaluation order, and the
// relation's comparison modes, escaping, letter case and list matching.

#include "expr_test_util.h"
#include "support/FakeProblem.h"
#include "value_helpers.h"

#include "expr/FloatControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TQVKExprPtr Int(int V) { return std::make_unique<TQVKExprLiteral>(TQVKValue::FromInteger(V)); }

TQVKValue EvalText(const QString &Text, IQVKProblem *Problem = nullptr)
{
    ParseResult r = ParseText(Text, Problem);
    if (r.Failed)
        ADD_FAILURE() << Text.toStdString() << ": error " << r.Number;
    return r.Root ? r.Root->Eval() : TQVKValue();
}

bool IsTrue(const QString &Text, IQVKProblem *Problem = nullptr)
{
    const TQVKValue v = EvalText(Text, Problem);
    EXPECT_TRUE(v.IsBoolean()) << Text.toStdString();
    return v.IsBoolean() && v.AsBoolean();
}

// A result down to the last bit of a real (and the sign of zero), or the
// exception it raised, as one string.
template<class F>
std::string Exactly(F &&f)
{
    return valuetest::Outcome([&] {
        TQVKValue v = f();
        if (v.IsReal())
            return TQVKValue::FromString(QStringLiteral("Double %1").arg(
                std::isnan(v.AsReal()) ? QStringLiteral("nan")
                                       : QString::number(v.AsReal(), 'g', 17) +
                                             (std::signbit(v.AsReal()) ? QStringLiteral("-") : QString())));
        return v;
    }).toStdString();
}

TQVKExprPtr Lit(const TQVKValue &V) { return std::make_unique<TQVKExprLiteral>(V); }

// A symbol whose value the handler hands in, as plots and the answer
// evaluator supply them.
TQVKExprPtr Sym(const TQVKValue &V)
{
    auto node = std::make_unique<TQVKExprSymbolicVar>(nullptr, QStringLiteral("x"));
    node->OnSymbolicValue = [V](const TQVKExprSymbolicVar *, const QString &, TQVKValue &Result) { Result = V; };
    return node;
}

// Operands arithmetic meets: every kind, the numbers each rule turns on
// (integer overflow, zero, signed zero, a base at the power's zero
// threshold, a negative base, infinities and NaN) and formatted numbers
// whose text must survive or must not.
std::vector<TQVKValue> Operands()
{
    using namespace valuetest;
    const double inf = std::numeric_limits<double>::infinity();
    return {R(2.5),  R(-3),       R(0),     R(-0.0),  R(1e-9),    R(2e-9),  R(inf),  R(-inf),
            R(std::nan("")),  R(1e308), R(0.5),   D(4, "4.00"), D(0, "0"), D(-8, "(8)"), D(1e308),
            I(7),    I(0),        I(-1),    I(2147483647),      I64(-9223372036854775807LL - 1),
            I64(3),  S("12"),     S("abc"), B(true),  Emp(),      Nul(),    C(1, 2), C(3, 1e-12),
            P(I(1), I(2)),        A({I(1), D(2, "2.0")})};
}

TEST(TreeTest, OperatorsGiveTheValueModelsResultForEveryKind)
{
    // The nodes work plain numbers themselves instead of calling the value
    // model; whatever the operands, the outcome must be the model's own.
    const std::vector<TQVKValue> operands = Operands();
    for (const bool strict : {false, true}) {
        TStrictArithmetic scope(strict);
        for (int op = boAdd; op <= boAnd; ++op) {
            for (const TQVKValue &l : operands) {
                for (const TQVKValue &r : operands) {
                    const std::string expected = Exactly([&] { return ValueBinaryOp(op, l, r); });
                    const QString where = QStringLiteral("%1 %2 %3 strict=%4")
                                              .arg(valuetest::Describe(l), BinaryOpName(op), valuetest::Describe(r))
                                              .arg(strict);
                    // Literal and symbol leaves on either side (a left value
                    // held in the node's scratch or kept by a literal while
                    // the right is evaluated), and a subtree whose value is
                    // worked out in the nodes (l * 1 is l as a real wherever
                    // the model says so).
                    EXPECT_EQ(Exactly([&] { return TQVKExprBinary(op, Lit(l), Lit(r)).Eval(); }), expected)
                        << where.toStdString();
                    EXPECT_EQ(Exactly([&] { return TQVKExprBinary(op, Lit(l), Sym(r)).Eval(); }), expected)
                        << where.toStdString();
                    EXPECT_EQ(Exactly([&] { return TQVKExprBinary(op, Sym(l), std::make_unique<TQVKExprParen>(Sym(r))).Eval(); }),
                              expected)
                        << where.toStdString();
                    if (op == boSubtract) {
                        // An equation's "=" works as left minus right.
                        EXPECT_EQ(Exactly([&] { return TQVKExprRelational(nullptr, roEQ, Lit(l), Sym(r), true).Eval(); }),
                                  expected)
                            << where.toStdString();
                    }
                    const std::string viaSubtree = Exactly([&] {
                        return ValueBinaryOp(op, ValueBinaryOp(boMultiply, l, valuetest::R(1)), r);
                    });
                    EXPECT_EQ(Exactly([&] {
                                  return TQVKExprBinary(
                                             op, std::make_unique<TQVKExprBinary>(boMultiply, Lit(l), Lit(valuetest::R(1))),
                                             Lit(r))
                                      .Eval();
                              }),
                              viaSubtree)
                        << where.toStdString();
                }
            }
        }
        for (const TQVKValue &v : operands) {
            const QString what = valuetest::Describe(v);
            EXPECT_EQ(Exactly([&] { return TQVKExprUnary(uoMinus, Sym(v)).Eval(); }),
                      Exactly([&] { return ValueNegate(v); }))
                << what.toStdString();
            EXPECT_EQ(Exactly([&] { return TQVKExprUnary(uoNot, Lit(v)).Eval(); }),
                      Exactly([&] { return ValueNot(v); }))
                << what.toStdString();
            EXPECT_EQ(Exactly([&] {
                          return TQVKExprBinary(boSubtract, Lit(valuetest::R(1)),
                                                std::make_unique<TQVKExprUnary>(uoMinus, Lit(v)))
                              .Eval();
                      }),
                      Exactly([&] { return ValueBinaryOp(boSubtract, valuetest::R(1), ValueNegate(v)); }))
                << what.toStdString();
        }
    }
}

TEST(TreeTest, ChildrenOfEveryKind)
{
    auto bin = std::make_unique<TQVKExprBinary>(boAdd, Int(1), Int(2));
    EXPECT_EQ(bin->GetChildCount(), 2);
    bin->SetChild(1, Int(5));
    EXPECT_EQ(bin->Eval().ToReal(), 6);
    EXPECT_THROW(bin->GetChild(2), EQVKExprError);
    EXPECT_THROW(bin->SetChild(-1, Int(0)), EQVKExprError);

    TQVKExprMixedNum mixed(Int(2), Int(1), Int(4));
    EXPECT_EQ(mixed.GetChildCount(), 3);
    EXPECT_THROW(mixed.GetChild(3), EQVKExprError);

    TQVKExprLiteral literal(TQVKValue::FromInteger(1));
    EXPECT_EQ(literal.GetChildCount(), 0);
    try {
        literal.GetChild(0);
        FAIL();
    } catch (const EQVKExprError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Expression index out of bounds"));
    }

    TQVKExprList list;
    EXPECT_EQ(list.Add(Int(1)), 0);
    list.SetChild(1, Int(2)); // at the count: appended
    list.SetChild(0, Int(3)); // replaced
    EXPECT_EQ(Dump(&list), QStringLiteral("List[3,2]"));
    EXPECT_THROW(list.GetChild(2), EListError);
    try {
        list.SetChild(5, Int(0));
        FAIL();
    } catch (const EQVKExprError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Can not add expression at position 5"));
    }
}

TEST(TreeTest, CloneCopiesWhatTheKindKeeps)
{
    ParseResult r = ParseText(QStringLiteral("[2&times;x^3, -(1,2), @MNUM{1;2;3}, 'a' + &pi;]"), nullptr, true);
    ASSERT_FALSE(r.Failed);
    TQVKExprPtr copy = r.Root->Clone();
    EXPECT_EQ(Dump(copy.get()), Dump(r.Root.get()).replace(QStringLiteral("^fp"), QString()));
    EXPECT_TRUE(copy->Equals(r.Root.get()));
    // The multiplication keeps its entity spelling, the power loses its mark.
    auto *product = dynamic_cast<TQVKExprBinary *>(copy->GetChild(0));
    EXPECT_EQ(product->OperatorText, QStringLiteral("&times;"));
    EXPECT_FALSE(dynamic_cast<TQVKExprBinary *>(product->Right.get())->FunctionPower);

    TQVKExprRelational eq(nullptr, roEQ, Int(2), Int(3), true);
    EXPECT_EQ(eq.Eval().ToReal(), -1); // equation mode: left minus right
    TQVKExprPtr plain = eq.Clone();
    EXPECT_FALSE(dynamic_cast<TQVKExprRelational *>(plain.get())->EquationMode);
    EXPECT_TRUE(plain->Eval().IsBoolean());

    TQVKExprParen paren(Int(4));
    EXPECT_EQ(paren.Clone()->Eval().ToReal(), 4);
    EXPECT_NE(dynamic_cast<TQVKExprParen *>(paren.Clone().get()), nullptr);
}

TEST(TreeTest, EvaluatesTheCoreKinds)
{
    struct Case
    {
        const char *Text;
        double Value;
    };
    const Case cases[] = {
        {"1/4", 0.25},  {"2*3", 6},         {"@MNUM{2;1;4}", 2.25}, {"(-8)^(1/3)", -2},
        {"0^0", 1},     {"(-2)^3", -8},     {"--5", 5},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(EvalText(QString::fromUtf8(c.Text)).ToReal(), c.Value) << c.Text;

    // The sign of a mixed number is carried by its parts.
    TQVKExprMixedNum negative(Int(-1), Int(-3), Int(4));
    EXPECT_DOUBLE_EQ(negative.Eval().ToReal(), -1.75);

    // Lists combine element by element (the grammar takes a list only as a
    // whole expression, so the product is built directly).
    auto items = std::make_unique<TQVKExprList>();
    for (int i = 1; i <= 3; ++i)
        items->Add(Int(i));
    const TQVKValue list = TQVKExprBinary(boMultiply, std::move(items), Int(2)).Eval();
    ASSERT_TRUE(list.IsArray());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_DOUBLE_EQ(list.Item(2).ToReal(), 6);

    const TQVKValue pair = EvalText(QStringLiteral("(1, 2+1)"));
    ASSERT_TRUE(pair.IsOrderedPair());

    TQVKExprUnary bad(7, Int(1));
    EXPECT_THROW(bad.Eval(), EQVKExprError);
    TQVKExprRelational badRel(nullptr, 9, Int(1), Int(1), false);
    EXPECT_THROW(badRel.Eval(), EQVKExprError);
}

// Parsed expressions whose value kind matters: number literals are
// formatted numbers, "floor" gives integers, strings join or convert by
// their place, and the remainder rounds plain reals but truncates
// formatted numbers.
TEST(TreeTest, ValueKindsOfParsedExpressions)
{
    struct Case
    {
        const char *Text;
        const char *Value; // as valuetest::Describe writes it
    };
    const Case cases[] = {
        {"1/4", "Double 0.25"},
        {"2*3", "Double 6"},
        {"floor(2)*floor(3)", "Integer 6"},
        {"floor(2147483647)+floor(1)", "Double 2147483648"},
        {"'ab'+'cd'", "String abcd"},
        {"'5'+2", "String 52"},
        {"'5'-2", "Double 3"},
        {"'5'+floor(2)", "Double 7"},
        {"true+floor(1)", "Integer 0"},
        {"mod(7.5,2)", "Int64 1"},
        {"div(7.5,2)", "Int64 3"},
        {"mod(7.5+0,2+0)", "Integer 0"},
        {"mod(6.5+0,4+0)", "Integer 2"},
        {"0^5", "Double 0"},
        {"(-8)^(2/3)", "Double 4"},
        {"(-2)^3", "Double -8"},
        {"(-8)^0.5", "Complex"},
    };
    for (const Case &c : cases) {
        const QString got = valuetest::Outcome([&] { return EvalText(QString::fromUtf8(c.Text)); });
        EXPECT_TRUE(got.startsWith(QString::fromUtf8(c.Value))) << c.Text << ": " << got.toStdString();
    }
}

// Mixed numbers built the way "Frac2Mnum" writes them, and lists combined
// element by element (the grammar takes a list only as a whole operand).
TEST(TreeTest, MixedNumbersAndListArithmetic)
{
    EXPECT_DOUBLE_EQ(TQVKExprMixedNum(Int(-2), Int(1), Int(2)).Eval().ToReal(), -1.5);
    {
        TStrictArithmetic strict(true);
        EXPECT_THROW(TQVKExprMixedNum(Int(2), Int(1), Int(0)).Eval(), EZeroDivide);
    }
    auto list = [](std::initializer_list<int> Items) {
        auto node = std::make_unique<TQVKExprList>();
        for (int i : Items)
            node->Add(Int(i));
        return node;
    };
    EXPECT_EQ(valuetest::Describe(TQVKExprBinary(boAdd, list({1, 2}), list({10, 20, 30})).Eval()),
              QStringLiteral("[Integer 11, Integer 22, Integer 30]"));
    EXPECT_EQ(valuetest::Describe(TQVKExprList().Eval()), QStringLiteral("[]"));
}

TEST(TreeTest, OrderedPairEvaluatesSecondFirst)
{
    QStringList order;
    TQVKExprParserX parser;
    parser.OnSymbolicValue = [&](const TQVKExprSymbolicVar *, const QString &Name, TQVKValue &Result) {
        order << Name;
        Result = TQVKValue::FromInteger(1);
    };
    parser.Load(QStringLiteral("(a, b) + (c, d)"));
    parser.Execute();
    ASSERT_NE(parser.Root, nullptr);
    try {
        parser.Root->Eval();
    } catch (const Exception &) {
        // pairs need not add up; only the order matters here
    }
    EXPECT_EQ(order.mid(0, 2), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

TEST(TreeTest, RelationsCompareByTheirRules)
{
    const char *truths[] = {
        "'abc' = 'ABC'",
        "[1, 2, 2] CONTAINS [2, 2]",
        "[2, 1] ONLY [1, 2]",
        "[2, 3] CONTAINS [2]",
        "[2.0, 3] CONTAINS [1 + 1]",
        "[5] = 5",
        "2 > [1]",
        "1000000 + 0 = 1000000.001 + 0",
        "(a<b)=TRUE",
        "x = x",
        "'a<b' = 'A<B'",
    };
    for (const char *t : truths)
        EXPECT_TRUE(IsTrue(QString::fromUtf8(t))) << t;

    const char *falsehoods[] = {
        "[1, 2] CONTAINS [2, 2]",
        "[1, 2, 3] ONLY [1, 2]",
        "[2.0, 3] CONTAINS [2]",
        "'10' > 9",
        "1000000 = 1000000.001",
        "0 + 0 = 0.000000000001 + 0",
    };
    for (const char *f : falsehoods)
        EXPECT_FALSE(IsTrue(QString::fromUtf8(f))) << f;

    ParseResult contains = ParseText(QStringLiteral("5 CONTAINS [5]"));
    try {
        contains.Root->Eval();
        FAIL();
    } catch (const EQVKExprError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Need a list on each side of a CONTAINS operator."));
    }
    ParseResult only = ParseText(QStringLiteral("[5] ONLY 5"));
    try {
        only.Root->Eval();
        FAIL();
    } catch (const EQVKExprError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Need a list on each side of an ONLY operator."));
    }
    EXPECT_THROW(ParseText(QStringLiteral("[1, 2] = [1, 2]")).Root->Eval(), Exception);
}

TEST(TreeTest, InputFieldsCompareByTextOrByTheEvaluator)
{
    FakeProblem problem;
    problem.Set(QStringLiteral("name"), TQVKValue::FromString(QStringLiteral("Cash")));
    problem.InputFields[QStringLiteral("name")] = QVKAnswerRuleText;
    problem.Set(QStringLiteral("amt"), TQVKValue::FromString(QStringLiteral("1/2")));
    problem.InputFields[QStringLiteral("amt")] = 0;

    // Mode 1: the response as text, letter case ignored.
    EXPECT_TRUE(IsTrue(QStringLiteral("~name = 'CASH'"), &problem));
    EXPECT_TRUE(IsTrue(QStringLiteral("~name <> 'cash account'"), &problem));
    // Mode 2: the evaluator judges the response against the right side's
    // markup; only the left operand's mode counts.
    EXPECT_TRUE(IsTrue(QStringLiteral("~amt = @DIV{1;2}"), &problem));
    EXPECT_EQ(problem.EquivalentCalls, QStringList{QStringLiteral("1/2|@DIV{1;2}")});
    problem.EquivalentResult = false;
    EXPECT_TRUE(IsTrue(QStringLiteral("~amt <> 3"), &problem));
    EXPECT_TRUE(IsTrue(QStringLiteral("'1/2' = ~amt"), &problem));
    EXPECT_EQ(problem.EquivalentCalls.size(), 2);
    // A failing check is logged and counts as not equal.
    problem.FailEquivalent = true;
    EXPECT_FALSE(IsTrue(QStringLiteral("~amt = 2"), &problem));
    EXPECT_EQ(problem.Log, QStringList{QStringLiteral("Error in equals:cannot judge")});
}

} // namespace
