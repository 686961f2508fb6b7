// The nodes that reach outside arithmetic: object calls and their handlers,
// model calls through a real model manager, MATH/MEVAL through the problem's
// math-server request, REDUCE and SYMEQ with the real answer evaluator.

#include "support/MessageOf.h"
#include "expr_test_util.h"
#include "support/FakeProblem.h"

#include "expr/QVKExprObject.h"
#include "expr/QVKModelManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Hands the tree over to the caller, taken out of the local result. A failed parse is reported
// with EXPECT, since the ASSERT macros need a function returning void, so the function carries on
// and may return null. Callers that use the node in several steps therefore check it first.
TQVKExprPtr Parse(const QString &Text, IQVKProblem *Problem = nullptr)
{
    ParseResult result = ParseText(Text, Problem);
    EXPECT_FALSE(result.Failed) << Text.toStdString() << " fails with " << result.Number;
    return std::move(result.Root);
}

TQVKExprPtr Int(int Value) { return std::make_unique<TQVKExprLiteral>(TQVKValue::FromInteger(Value)); }

// Model calls go to a real model manager, as the problem document does.
class ModelProblem : public FakeProblem
{
public:
    // Members are initialised after the base class, so the manager receives a pointer to a
    // finished FakeProblem but not yet to a finished ModelProblem.
    TQVKModelManager Models{this};
    // Asked while a call is being parsed, to check its argument count; EvaluateModel is used
    // later, when the tree is evaluated.
    int GetModelArgCount(const QString &Name) override { return Models.GetModelArgCount(Name); }
    void EvaluateModel(const QString &Name, const TQVKValue &Args, TQVKValue &Result) override
    {
        Models.EvaluateModel(Name, Args, Result);
    }
};

// Records what the math server is asked and answers "<text>!" (or Answer).
class MathProblem : public FakeProblem
{
public:
    // One entry per request in the order made, with the Evaluate flag: false comes from MATH and
    // true from MEVAL. The number of entries is how the tests tell a remembered answer from a new
    // request.
    std::vector<std::pair<QString, bool>> Requests;
    QString Answer;
    QString RequestMathText(const QString &Expr, bool Evaluate) override
    {
        // Recorded before the answer is chosen, so a request that gets an error text as its answer
        // is counted as well.
        Requests.emplace_back(Expr, Evaluate);
        return Answer.isEmpty() ? Expr + QLatin1Char('!') : Answer;
    }
};

} // namespace

// The name ends at the first dot, and later dots stay in the member, so "@name.member.sub" has the
// member "member.sub". A second "@" turns into "$" at the front of the name, but a third is kept
// as it is: "@@@x" gives "$@x".
TEST(ObjectCall, TokenSplitsIntoNameAndMember)
{
    const struct {
        const char *Token, *Name, *Member;
    } Cases[] = {
        {"@name", "name", ""},
        {"@name.value", "name", "value"},
        {"@name.member.sub", "name", "member.sub"},
        {"@@name.x", "$name", "x"},
        {"@@@x", "$@x", ""},
    };
    for (const auto &Case : Cases) {
        const TQVKExprObject node{QString::fromLatin1(Case.Token)};
        EXPECT_EQ(node.Name, QLatin1String(Case.Name)) << Case.Token;
        EXPECT_EQ(node.Member, QLatin1String(Case.Member)) << Case.Token;
    }
}

TEST(ObjectCall, HandlerGetsTheArgumentValuesInOrder)
{
    std::vector<QString> Seen;
    TQVKExprObject node(QStringLiteral("@grid.cell"));
    node.EvalHandler = [&](const TQVKExprObject *Sender, const QString &Name, const QString &Member,
                           const TQVKValue &Args, TQVKValue &Result) {
        Seen.push_back(Name + QLatin1Char('.') + Member);
        EXPECT_NE(Sender, nullptr);
        // A call without arguments passes an empty value, not a list of length zero, so the
        // handler tests for that before it uses Count and Item.
        if (Args.IsEmpty()) {
            Result = TQVKValue::FromString(QStringLiteral("none"));
            return;
        }
        QString Text;
        for (int I = 0; I < Args.Count(); ++I)
            Text += Args.Item(I).ToText() + QLatin1Char(';');
        Result = TQVKValue::FromString(Text);
    };
    EXPECT_EQ(node.Eval().ToText(), QStringLiteral("none"));
    node.AddArg(Int(3));
    // The sum is worked out before the handler runs, so the handler sees 5 and not an expression;
    // with the first argument the text becomes "3;5;".
    node.AddArg(std::make_unique<TQVKExprBinary>(boAdd, Int(1), Int(4)));
    EXPECT_EQ(node.Eval().ToText(), QStringLiteral("3;5;"));
    // Two Eval calls leave two entries: the node remembers no result and asks the handler each
    // time.
    EXPECT_EQ(Seen, (std::vector<QString>{"grid.cell", "grid.cell"}));
    EXPECT_EQ(node.ArgCount(), 2);
    // With two arguments the valid indexes are 0 and 1, and the first one past them throws.
    EXPECT_THROW(node.GetArg(2), EListError);
    EXPECT_EQ(node.GetChildCount(), 0); // arguments are not children
}

TEST(ObjectCall, WithoutHandlerOnlyABareReferenceHasAValue)
{
    // A reference with no member, no arguments and no handler evaluates to its own text, in which
    // the doubled "@" shows as "@$". With a member there is nothing to fall back on, so Eval fails
    // and names the object without its "@".
    EXPECT_EQ(TQVKExprObject(QStringLiteral("@@chart")).Eval().ToText(), QStringLiteral("@$chart"));
    EXPECT_EQ(MessageOf([] { TQVKExprObject(QStringLiteral("@grid.total")).Eval(); }),
              QStringLiteral("No event setup for object <grid.total>"));
}

TEST(ObjectCall, CheckHandlerSeesTheArgumentCountAndMayReject)
{
    // Starts at a value no argument count can have, so the final 1 must have come from the
    // handler.
    int Count = -1;
    TQVKExprObject node(QStringLiteral("@g.f"));
    node.CheckReference(); // no handler: nothing to check
    node.CheckHandler = [&](const TQVKExprObject *, const QString &, const QString &Member, int ArgCount) {
        // Stored before the throw, so the count can still be checked after the exception has been
        // caught.
        Count = ArgCount;
        if (Member == QLatin1String("f"))
            throw Exception(QStringLiteral("rejected"));
    };
    node.AddArg(Int(1));
    EXPECT_EQ(MessageOf([&] { node.CheckReference(); }), QStringLiteral("rejected"));
    EXPECT_EQ(Count, 1);
}

TEST(ObjectCall, CloneKeepsArgumentsAndHandlersAndOutlivesTheOriginal)
{
    auto node = std::make_unique<TQVKExprObject>(QStringLiteral("@@obj.sum"));
    int Checks = 0;
    // Counts through a reference to the local variable, so a call made by the clone's copy of the
    // handler shows up in the same counter.
    node->CheckHandler = [&](const TQVKExprObject *, const QString &, const QString &, int) { ++Checks; };
    node->EvalHandler = [](const TQVKExprObject *, const QString &Name, const QString &, const TQVKValue &Args,
                           TQVKValue &Result) {
        Result = TQVKValue::FromString(Name + QLatin1Char('=') + QString::number(Args.Item(0).ToReal() + Args.Item(1).ToReal()));
    };
    node->AddArg(Int(2));
    node->AddArg(Int(5));

    TQVKExprPtr copy = node->Clone();
    // The original is destroyed before the clone is used. If the clone merely pointed at the
    // original's arguments, the sum 2+5=7 and the text below would read freed memory.
    node.reset();
    auto *clone = dynamic_cast<TQVKExprObject *>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Name, QStringLiteral("$obj"));
    EXPECT_EQ(clone->AsText(), QStringLiteral("@$obj.sum(2,5)"));
    EXPECT_EQ(clone->Eval().ToText(), QStringLiteral("$obj=7"));
    clone->CheckReference();
    EXPECT_EQ(Checks, 1);
}

TEST(CallNodes, TextMarkupAndEquality)
{
    FakeProblem problem;
    // r has a value, yet both the text and the markup of the call must show ~r: arguments are
    // written as references, not as 0.05. The space after the comma in the source is not kept.
    problem.Set(QStringLiteral("r"), TQVKValue::FromData(0.05, QStringLiteral("0.05")));
    const struct {
        const char *Source, *Text, *Markup;
    } Cases[] = {
        {"@price", "@price", "@price"},
        {"@grid.cell(1, ~r)", "@grid.cell(1,~r)", "@grid.cell(1,~r)"},
        {"$Mean(1, 2)", "$Mean(1,2)", "$Mean(1,2)"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Source);
        TQVKExprPtr node = Parse(QString::fromLatin1(Case.Source), &problem);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->AsText(), QLatin1String(Case.Text));
        EXPECT_EQ(node->AsMarkup(true), QLatin1String(Case.Markup));
        // A call may answer differently each time, so no call equals another,
        // not even itself.
        EXPECT_FALSE(node->Equals(node.get()));
        EXPECT_FALSE(node->Equals(node->Clone().get()));
    }
}

// The count is checked during parsing, so a wrong one comes out of ParseText as an exception and
// no tree is returned. Model names ignore case, as "$mean(1)" shows. The message says "Only" even
// when there are too many arguments, and a model the manager does not know counts as taking none,
// so "$Nothing(1)" fails here on its count.
TEST(ModelCall, ArgumentCountsAreCheckedAgainstTheModel)
{
    ModelProblem problem;
    const struct {
        const char *Source;
        const char *Error; // null: accepted
    } Cases[] = {
        {"$Mean(1, 2, 3)", nullptr},
        {"$mean(1)", nullptr},
        {"$PV(0.1, 3, 100)", nullptr},
        {"$PV(0.1, 3)", "Model $PV expected 3 arguments.  Only 2 arguments specified"},
        {"$PV(0.1, 3, 100, 4)", "Model $PV expected 3 arguments.  Only 4 arguments specified"},
        {"$Frequency(1, 5)", "Model $Frequency requires a minimum of 3 argument(s).  Only 2 arguments specified"},
        {"$Nothing(1)", "Model $Nothing expected 0 arguments.  Only 1 arguments specified"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Source);
        if (Case.Error)
            EXPECT_EQ(MessageOf([&] { ParseText(QString::fromLatin1(Case.Source), &problem); }),
                      QLatin1String(Case.Error));
        else
            EXPECT_NE(Parse(QString::fromLatin1(Case.Source), &problem), nullptr);
    }
}

TEST(ModelCall, EvaluatesThroughTheModelManager)
{
    ModelProblem problem;
    problem.Set(QStringLiteral("n"), TQVKValue::FromData(6, QStringLiteral("6")));
    // With n at 6 the mean is (1+2+6)/3 = 3. The reference is resolved when the tree is evaluated,
    // through the same problem that owns the models.
    EXPECT_DOUBLE_EQ(Parse(QStringLiteral("$Mean(1, 2, ~n)"), &problem)->Eval().ToReal(), 3.0);
    EXPECT_DOUBLE_EQ(Parse(QStringLiteral("$Sum(1, 2) * 10"), &problem)->Eval().ToReal(), 30.0);

    // A clone keeps its arguments and so its value.
    TQVKExprPtr node = Parse(QStringLiteral("$Mean(4, 8)"), &problem);
    // The original goes away before the copy is evaluated, so (4+8)/2 = 6 can come only from
    // arguments the copy owns.
    TQVKExprPtr copy = node->Clone();
    node.reset();
    EXPECT_DOUBLE_EQ(copy->Eval().ToReal(), 6.0);
    EXPECT_EQ(copy->AsText(), QStringLiteral("$Mean(4,8)"));

    // The manager's failures pass through unchanged.
    TQVKExprModel unknown(&problem, QStringLiteral("$Nothing"));
    // The node is built directly because the parser would already reject $Nothing with one
    // argument. AddArg makes no such check, so the error about the missing model is reached in
    // Eval.
    unknown.AddArg(Int(1));
    EXPECT_EQ(MessageOf([&] { unknown.Eval(); }), QStringLiteral("Model $Nothing does not exist."));
}

TEST(ModelCall, WithoutAProblemNothingIsEvaluated)
{
    // Raised by the argument's handler, which makes it visible whether the argument was evaluated
    // although the call as a whole fails.
    int Evaluated = 0;
    TQVKExprModel node(nullptr, QStringLiteral("$Mean"));
    auto arg = std::make_unique<TQVKExprObject>(QStringLiteral("@counter"));
    arg->EvalHandler = [&](const TQVKExprObject *, const QString &, const QString &, const TQVKValue &, TQVKValue &R) {
        ++Evaluated;
        R = TQVKValue::FromInteger(1);
    };
    // The node takes ownership here and arg is null afterwards, so the handler has to be set
    // before this line.
    node.AddArg(std::move(arg));
    EXPECT_EQ(MessageOf([&] { node.Eval(); }), QStringLiteral("No problem has been assigned to Model manager"));
    EXPECT_EQ(Evaluated, 1); // the arguments come first
}

TEST(ModelCall, FormulaCallingAnotherModelFailsWhenEvaluated)
{
    // Formulas are parsed without a problem, so the argument count cannot
    // be checked there; the call must parse and report the missing problem
    // when the formula runs, instead of leaving the formula unparsed (which
    // would make it answer 0 without a word).
    ModelProblem problem;
    // The manager takes ownership of the definition. Its formula names its parameter X as ~X, and
    // the nested $Mean is what needs a problem when the formula runs.
    problem.Models.AddModel(std::make_unique<TQVKModelDefExpr>(QStringLiteral("Nested"), QStringLiteral("X"),
                                                               QStringLiteral("$Mean(~X, 1) + 1")));
    TQVKValue Result;
    // Arguments travel as an array even when there is just one.
    const TQVKValue Args = TQVKValue::FromArray({TQVKValue::FromInteger(3)});
    EXPECT_EQ(MessageOf([&] { problem.Models.EvaluateModel(QStringLiteral("Nested"), Args, Result); }),
              QStringLiteral("No problem has been assigned to Model manager"));
    // An empty ErrorText shows that the formula did parse, so the message checked above came from
    // running it and not from a stored parse error.
    auto *nested = dynamic_cast<TQVKModelDefExpr *>(problem.Models.FindModel(QStringLiteral("Nested")));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->ErrorText, QString());
}

TEST(MathNode, AsksTheServerForTheExpandedTextOnceUntilItChanges)
{
    MathProblem problem;
    problem.Set(QStringLiteral("a"), TQVKValue::FromData(-2, QStringLiteral("-2")));
    // The operand's text still holds a reference, which the node expands
    // with the value in parentheses.
    const QString Text = QStringLiteral("Expand[(x+~a)^2]");
    // The string operands get no problem of their own, so ~a has to be expanded through the
    // problem given to the math node. The parentheses keep the sign attached to the value: the
    // text sent holds (x+(-2)) and not (x+-2).
    TQVKExprMath math(&problem, false, std::make_unique<TQVKExprStringLiteral>(nullptr, Text));
    TQVKExprMath meval(&problem, true, std::make_unique<TQVKExprStringLiteral>(nullptr, Text));

    EXPECT_EQ(math.Eval().ToText(), QStringLiteral("Expand[(x+(-2))^2]!"));
    EXPECT_EQ(meval.Eval().ToText(), QStringLiteral("Expand[(x+(-2))^2]!"));
    EXPECT_EQ(math.AsText(), QStringLiteral("Expand[(x+(-2))^2]!"));
    EXPECT_EQ(math.AsMarkup(false), QStringLiteral("Expand[(x+(-2))^2]!"));
    using Request = std::pair<QString, bool>;
    // Four reads of the two nodes made just two requests. The first Eval of math asked, and its
    // AsText and AsMarkup reused that answer. The meval node has a memory of its own and asks
    // again for the same text, this time with the flag true.
    EXPECT_EQ(problem.Requests, (std::vector<Request>{{"Expand[(x+(-2))^2]", false}, {"Expand[(x+(-2))^2]", true}}));

    // A new value means a new request; a clone remembers nothing yet.
    problem.Set(QStringLiteral("a"), TQVKValue::FromData(3, QStringLiteral("3")));
    // The expanded text decides whether the remembered answer still holds. It now contains (3)
    // instead of (-2), so this is the third request.
    EXPECT_EQ(math.Eval().ToText(), QStringLiteral("Expand[(x+(3))^2]!"));
    math.Clone()->Eval();
    // The clone's Eval made the fourth request although the original already had the answer for
    // this text. The entry at index 3 is therefore the clone's, and its flag shows that it stayed
    // a MATH node.
    ASSERT_EQ(problem.Requests.size(), 4u);
    EXPECT_EQ(problem.Requests[3], Request("Expand[(x+(3))^2]", false));

    // As parsed, the operand is any expression; its value is what is sent.
    problem.Set(QStringLiteral("n"), TQVKValue::FromData(4, QStringLiteral("4")));
    // With n at 4 the operand evaluates to 8, and the text "8" is sent, not "~n*2".
    EXPECT_EQ(Parse(QStringLiteral("MEVAL(~n*2)"), &problem)->Eval().ToText(), QStringLiteral("8!"));
    EXPECT_EQ(problem.Requests.back(), Request("8", true));

    // An empty text is answered by the empty text without asking.
    const std::size_t Asked = problem.Requests.size();
    // The count is taken just before, so an unchanged size proves that the empty text never
    // reached the server.
    EXPECT_EQ(Parse(QStringLiteral("MATH('')"), &problem)->Eval().ToText(), QString());
    EXPECT_EQ(problem.Requests.size(), Asked);
}

TEST(MathNode, ServerFailuresAreValuesNotErrors)
{
    MathProblem problem;
    // Stands in for a server that fails: every request now gets this text back.
    problem.Answer = QStringLiteral("Error: Math Server did not return text.");
    TQVKExprPtr node = Parse(QStringLiteral("MEVAL('1/0')"), &problem);
    EXPECT_EQ(node->Eval().ToText(), problem.Answer);
    EXPECT_EQ(node->Eval().ToText(), problem.Answer); // remembered like an answer
    // The second Eval did not try again. A failure is kept under the same text just as an answer
    // is, so evaluating the unchanged node again does not retry it.
    EXPECT_EQ(problem.Requests.size(), 1u);

    // Unlike a model call, a math node without a problem does not throw. It returns a text
    // starting with "Error: ", so code that uses the value cannot count on an exception to notice
    // the failure.
    TQVKExprMath orphan(nullptr, false, std::make_unique<TQVKExprStringLiteral>(nullptr, QStringLiteral("x")));
    EXPECT_TRUE(orphan.Eval().ToText().startsWith(QLatin1String("Error: ")));
}

TEST(MathNode, MarkupKeepsTheCallAndEqualityNeedsTheSameKind)
{
    MathProblem problem;
    // No value is set for a, which does no harm here: markup with references and the comparison
    // both work on the operand as written and evaluate nothing.
    TQVKExprPtr math = Parse(QStringLiteral("MATH(~a)"), &problem);
    EXPECT_EQ(math->AsMarkup(true), QStringLiteral("math(~a)"));
    EXPECT_EQ(Parse(QStringLiteral("MEVAL(~a)"), &problem)->AsMarkup(true), QStringLiteral("meval(~a)"));
    // Checked before the comparisons, so it covers the two AsMarkup(true) calls: writing the call
    // must not contact the server.
    EXPECT_TRUE(problem.Requests.empty());

    EXPECT_TRUE(math->Equals(Parse(QStringLiteral("MATH(~a)"), &problem).get()));
    EXPECT_TRUE(math->Equals(math->Clone().get()));
    EXPECT_FALSE(math->Equals(Parse(QStringLiteral("MEVAL(~a)"), &problem).get()));
    EXPECT_FALSE(math->Equals(Parse(QStringLiteral("MATH(~b)"), &problem).get()));
    // The operand is not offered as a child, so code that walks a tree through GetChild does not
    // get to it.
    EXPECT_EQ(math->GetChildCount(), 0);
}

TEST(ReduceNode, PassesTheValueOnAndShowsTheSimplifiedOperand)
{
    FakeProblem problem;
    TQVKExprPtr node = Parse(QStringLiteral("REDUCE(6/8)"), &problem);
    auto *reduce = dynamic_cast<TQVKExprReduce *>(node.get());
    ASSERT_NE(reduce, nullptr);
    // The template used when REDUCE is given no second argument. The later cases reuse it to build
    // nodes by hand.
    EXPECT_EQ(reduce->Template, QStringLiteral("#.-----"));
    EXPECT_DOUBLE_EQ(node->Eval().ToReal(), 0.75);
    // The markup shows the simplified operand, 6/8 brought down to 3/4, while the value stays 0.75
    // either way.
    EXPECT_EQ(node->AsMarkup(false), QStringLiteral("@DIV{3;4}"));
    EXPECT_EQ(reduce->GetSimplified()->AsMarkup(false), QStringLiteral("@DIV{3;4}"));
    // The text is the operand's markup, not its function notation.
    EXPECT_EQ(node->AsText(), QStringLiteral("Reduce[@DIV{6;8}]"));

    // The template writes the numbers of the simplified form.
    EXPECT_EQ(Parse(QStringLiteral("REDUCE(0.5 + 0.25)"), &problem)->AsMarkup(false), QStringLiteral("0.75"));
    // The sum is folded to 0.75 first and then written with the given template, whose single
    // decimal rounds it to 0.8.
    EXPECT_EQ(Parse(QStringLiteral("REDUCE(0.5 + 0.25, '#.#')"), &problem)->AsMarkup(false), QStringLiteral("0.8"));
    // Only the operand of REDUCE is simplified: 2*0.5 becomes 1, but the sum around it stays "3+1"
    // and is not worked out to 4.
    EXPECT_EQ(Parse(QStringLiteral("3 + REDUCE(2*0.5)"), &problem)->AsMarkup(false), QStringLiteral("3+1"));

    // Only a negligible imaginary part is dropped.
    TQVKExprReduce almostReal(&problem, reduce->Template,
                              std::make_unique<TQVKExprLiteral>(TQVKValue::FromComplex({2.0, 1e-12})));
    // An imaginary part of 1e-12 is treated as rounding noise and the value becomes real. The 0.5
    // in the next node is kept, so the result there stays complex.
    EXPECT_TRUE(almostReal.Eval().IsReal());
    EXPECT_DOUBLE_EQ(almostReal.Eval().ToReal(), 2.0);
    TQVKExprReduce complex(&problem, reduce->Template,
                           std::make_unique<TQVKExprLiteral>(TQVKValue::FromComplex({2.0, 0.5})));
    EXPECT_TRUE(complex.Eval().IsComplex());
}

TEST(ReduceNode, OneChildAndTheOperandAnswersForIt)
{
    FakeProblem problem;
    TQVKExprPtr node = Parse(QStringLiteral("REDUCE(6/8)"), &problem);
    ASSERT_EQ(node->GetChildCount(), 1);
    EXPECT_EQ(node->GetChild(0)->AsText(), QStringLiteral("Divide[6,8]"));
    // The single child has index 0, so these are the nearest invalid indexes on either side.
    // GetChild and SetChild must reject both with the same message.
    for (int Index : {1, -1}) {
        EXPECT_EQ(MessageOf([&] { node->GetChild(Index); }), QStringLiteral("Expression index out of bounds"));
        EXPECT_EQ(MessageOf([&] { node->SetChild(Index, Int(1)); }), QStringLiteral("Expression index out of bounds"));
    }

    EXPECT_TRUE(node->IsFraction());
    // These questions are answered by the operand as written, not by its simplified form: 6/8 is a
    // fraction but not a reduced one, although the markup shows 3/4.
    EXPECT_FALSE(node->IsReducedFraction());
    EXPECT_NE(node->FindDivision(), nullptr);
    EXPECT_TRUE(node->Equals(node->Clone().get()));
    EXPECT_TRUE(node->IsSimilar(Parse(QStringLiteral("REDUCE(6/8)"), &problem).get(), false));
    // The same operand is not enough for equality; the other node has to be a REDUCE too.
    EXPECT_FALSE(node->Equals(Parse(QStringLiteral("6/8"), &problem).get()));
    // Normalising drops the REDUCE itself.
    EXPECT_TRUE(node->Normalize()->Equals(Parse(QStringLiteral("6/8"), &problem)->Normalize().get()));

    // Replaces 6/8 by 5. The value and the type questions must follow the new operand at once, so
    // nothing worked out for the old one may linger.
    node->SetChild(0, Int(5));
    EXPECT_EQ(node->Eval().ToInteger(), 5);
    EXPECT_TRUE(node->IsInteger());
    EXPECT_FALSE(node->IsFraction());
}

// The order of the texts matters: '1/2' against '2/4' passes 'reducednum', but the other way round
// fails because the response itself is not reduced. A response that is empty, cannot be parsed or
// refers to an unknown variable gives false and not an error, so the result is a boolean in each
// case. Rule names ignore case.
TEST(SymEq, JudgesTheFirstTextAsTheResponse)
{
    FakeProblem problem;
    // The values make '~answer' and '~x+1' agree once expanded: 5 on one side and 4+1 on the
    // other.
    problem.Set(QStringLiteral("answer"), TQVKValue::FromString(QStringLiteral("5")));
    problem.Set(QStringLiteral("x"), TQVKValue::FromData(4, QStringLiteral("4")));
    const struct {
        const char *Source;
        bool Expected;
    } Cases[] = {
        {"SYMEQ('1/2', '2/4', 'reducednum')", true},
        {"SYMEQ('2/4', '1/2', 'reducednum')", false}, // the response must be reduced
        {"SYMEQ('0.5', '1/2', 'EXACT')", false},
        {"SYMEQ('1/2', '1/2', 'EXACT')", true},
        {"SYMEQ('2x+x', '3x', 'anyform')", true},
        {"SYMEQ('~answer', '~x+1', 'anyform')", true}, // references expanded
        {"SYMEQ('~missing', '1', 'anyform')", false},
        {"SYMEQ('1/(', '2', 'anyform')", false},
        {"SYMEQ('', '2', 'numeric')", false},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Source);
        TQVKExprPtr node = Parse(QString::fromLatin1(Case.Source), &problem);
        ASSERT_NE(node, nullptr);
        const TQVKValue Value = node->Eval();
        ASSERT_TRUE(Value.IsBoolean());
        EXPECT_EQ(Value.AsBoolean(), Case.Expected);
    }
}

TEST(SymEq, UnknownRuleListsTheValidOnesAndGoesToTheClipboard)
{
    QStringList Copied;
    // The hook is static and shared by all SYMEQ nodes, and the lambda refers to the local list.
    // It has to be cleared again before the test ends, or a later bad rule would write to a list
    // that is gone.
    TQVKExprSimEq::CopyToClipboard = [&](const QString &Text) { Copied << Text; };
    // No problem is passed, so the rule name is evidently checked while parsing and without one.
    const QString Message = MessageOf([] { ParseText(QStringLiteral("SYMEQ('1', '1', 'closeenough')")); });
    TQVKExprSimEq::CopyToClipboard = nullptr;

    const QString Expected = QStringLiteral(
        "\"closeenough\" is not a valid answer rule.  Valid rules are:\r\n"
        "\r\n  \"anyform\"             \t- Accept any form"
        "\r\n  \"similarform\"         \t- Accept similar form"
        "\r\n  \"exact\"               \t- Accept only specified answer"
        "\r\n  \"text\"                \t- Text comparison"
        "\r\n  \"reducednum\"          \t- Fully-Reduced Number, Fraction or Mixed Number"
        "\r\n  \"numeric\"             \t- Any Numeric"
        "\r\n  \"numericfrac\"         \t- Numeric Fraction no operations"
        "\r\n  \"numericmult\"         \t- Numeric with multiplication only"
        "\r\n  \"noevalfrac\"          \t- Single non-reduced fraction"
        "\r\n  \"noreducefrac\"        \t- Any non-reduced fraction"
        "\r\n  \"nodecimalequiv\"      \t- Do not accept decimal equivalents");
    EXPECT_EQ(Message, Expected);
    // The clipboard gets the complete message, and gets it exactly once.
    EXPECT_EQ(Copied, QStringList{Expected});
}

TEST(SymEq, TextCloneAndEquality)
{
    FakeProblem problem;
    TQVKExprPtr node = Parse(QStringLiteral("SYMEQ('0.5', '1/2', 'Numeric')"), &problem);
    auto *symeq = dynamic_cast<TQVKExprSimEq *>(node.get());
    ASSERT_NE(symeq, nullptr);
    // The rule is stored as its position, counted from zero, in the list of valid rules above:
    // anyform is 0 and numeric is 5. The text below is written from that position, so 'Numeric'
    // comes back as "numeric".
    EXPECT_EQ(symeq->Rule, 5);
    EXPECT_EQ(node->AsText(), QStringLiteral("SYMEQ[\"0.5\",\"1/2\",\"numeric\"]"));
    // There is no markup for this node; the result is an empty string and not an error.
    EXPECT_EQ(node->AsMarkup(true), QString());

    TQVKExprPtr copy = node->Clone();
    EXPECT_EQ(copy->AsText(), node->AsText());
    // True under the numeric rule, where 0.5 and 1/2 count as the same number. The same pair fails
    // under EXACT in the cases above, so this also shows that the clone kept its rule.
    EXPECT_TRUE(copy->Eval().AsBoolean());
    // Never equal, not even to itself.
    EXPECT_FALSE(node->Equals(copy.get()));
    EXPECT_FALSE(node->Equals(node.get()));
    EXPECT_EQ(node->GetChildCount(), 0);
}
