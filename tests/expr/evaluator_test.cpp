// The answer evaluator: result codes, form messages and matched solution for
// typed answers under every answer rule, the random-value comparison of
// algebraic answers (seeded, asserting outcomes only), and the log lines an
// author reads when an answer is refused.

#include "expr/FloatControl.h"
#include "expr/QVKEvaluator.h"
#include "expr/QVKValue.h"
#include "utils/KVMath.h"
#include "utils/KVStrUtils.h"
#include "support/FakeProblem.h"
#include "utils/QVKStrings.h"
#include "value_helpers.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <tuple>
#include <vector>

namespace {

// The shared fake, formatting numbers by a template with its own currency and
// separators and judging "=" comparisons with the evaluator itself.
class EvalProblem : public FakeProblem
{
public:
    // Numbers pass through the template code itself, with only the currency and separators taken
    // from the fake. A test can therefore change Currency, Separator or DecimalComma on the
    // problem and see what the evaluator makes of it.
    QString FormatNumber(const QString &Template, double Value) override
    {
        TKVNumberTemplate t = ParseNumberTemplate(Template);
        // Any separator other than a comma sets SIComma; the group character handed over is a
        // space in either case, not the text of Separator itself.
        t.SIComma = Separator != QLatin1String(",");
        t.SICommaChar = QLatin1Char(' ');
        t.SICommaDecimal = DecimalComma;
        return FormatNumberByTemplate(t, Currency, Value);
    }
    // Hands itself on as the problem, so an "=" comparison is judged under the same currency and
    // separators that this fake holds.
    bool CheckEquivalent(const QString &Response, const QString &Answer) override
    {
        return EvaluateEquivalent(this, Response, Answer);
    }
};

// One row of a table handed to Expect. Rows use designated initializers, which C++ accepts only in
// declaration order, so a new field must stand where rows will write it, and it needs a default so
// that rows leaving it out keep their meaning.
struct Case
{
    const char *Name;
    int Rule;
    std::vector<const char *> Solutions;
    const char *Response;
    int Result;
    int MessageId = 0; // 0: Message must be empty
    // -1 cannot stand for "not checked", since rows assert it as the index of a check that matched
    // no single solution.
    int Matched = -2;  // -2: not checked
    const char *Format = "";
    double Tolerance = 0;
    bool Enforce = false;
    int Comma = cmAllowed;
    bool Pairs = false;
    bool All = false;
};

class EvaluatorTest : public ::testing::Test
{
protected:
    // Runs before each test, so the random values of one test do not depend on which tests ran
    // earlier or were filtered out.
    void SetUp() override { RandomSeed(20261212); }

    // Copies a row into e and runs the check. The caller owns e and reads Message and MatchedIndex
    // from it afterwards; it must pass a fresh one, since AddSolution adds to the solutions
    // already there.
    int Run(const Case &c, TQVKEvaluator &e)
    {
        e.Rule = std::uint8_t(c.Rule);
        e.Response = QString::fromUtf8(c.Response);
        for (const char *s : c.Solutions)
            e.AddSolution(QString::fromUtf8(s), QString::fromUtf8(c.Format));
        // The row's one format goes to each solution and to the evaluator as well, so a row cannot
        // give two solutions different formats.
        e.NumericFormat = QString::fromUtf8(c.Format);
        e.Tolerance = c.Tolerance;
        e.EnforceFormatting = c.Enforce;
        e.CommaMode = std::uint8_t(c.Comma);
        e.OrderedPairs = c.Pairs;
        e.AllSolutions = c.All;
        return e.Check();
    }

    // Judges each row by its result code, then its message, its matched index where asked, and the
    // arithmetic state left behind. The macros are EXPECT and not ASSERT, so a failing row is
    // reported under its name and the remaining rows still run.
    void Expect(const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Name);
            // A new problem and evaluator per row keep the log lines, solutions and symbols of one
            // row out of the next.
            EvalProblem problem;
            TQVKEvaluator e(&problem);
            // The streamed text is evaluated only on failure, after Run has filled Message and the
            // log, so a failing row shows why the answer was refused.
            EXPECT_EQ(Run(c, e), c.Result) << e.Message.toStdString() << "\n"
                                           << problem.Log.join(QLatin1Char('\n')).toStdString();
            // A row without MessageId claims an empty message, except for parse errors and
            // required commas. Those texts contain the answer or the separator, so the tests
            // ParseErrorsAndUnknownLetters and RequiredCommas compare them in full instead.
            if (c.MessageId) {
                EXPECT_EQ(e.Message, LoadQVKString(c.MessageId));
            } else if (c.Result != erParseError && c.Comma != cmRequired) {
                EXPECT_EQ(e.Message, QString());
            }
            if (c.Matched != -2) {
                EXPECT_EQ(e.MatchedIndex, c.Matched);
            }
            // Stands inside the loop, so a strict state left on, for instance after a division by
            // zero, is reported at the row that caused it.
            EXPECT_FALSE(TStrictArithmetic::Active()) << "the check must restore the arithmetic state";
        }
    }
};

// Solutions are tried in order, and MatchedIndex is the zero-based place of the one that fits:
// "2*x" fails against "x+1" at 0 and fits "2x" at 1. An empty list accepts the answer with index
// -1, and a refused answer has -1 too, so the index alone does not tell right from wrong.
TEST_F(EvaluatorTest, MatchesTheFirstCorrectSolution)
{
    // As a value -0 equals 0, so the two minus-zero rows show that the typed sign counts, under
    // arAnyForm and arNumeric alike. "1/0" must end as a plain wrong answer, with no message and
    // no exception.
    Expect({
        {.Name = "no solution is always correct", .Rule = arAnyForm, .Solutions = {}, .Response = "42",
         .Result = erCorrect, .Matched = -1},
        {.Name = "1+x matches x+1", .Rule = arAnyForm, .Solutions = {"x+1", "2x"}, .Response = "1+x",
         .Result = erCorrect, .Matched = 0},
        {.Name = "2*x matches 2x", .Rule = arAnyForm, .Solutions = {"x+1", "2x"}, .Response = "2*x",
         .Result = erCorrect, .Matched = 1},
        {.Name = "none matches: the last solution's result", .Rule = arAnyForm, .Solutions = {"x+1", "2x"},
         .Response = "3x", .Result = erIncorrect, .Matched = -1},
        {.Name = "numbers by value", .Rule = arAnyForm, .Solutions = {"0.5"}, .Response = "2/4",
         .Result = erCorrect, .Matched = 0},
        {.Name = "-0 is never correct", .Rule = arAnyForm, .Solutions = {"0"}, .Response = "-0",
         .Result = erIncorrect},
        {.Name = "-0.00 neither", .Rule = arNumeric, .Solutions = {"0"}, .Response = "-0.00", .Result = erIncorrect},
        {.Name = "0 is", .Rule = arAnyForm, .Solutions = {"0"}, .Response = "0", .Result = erCorrect},
        {.Name = "division by zero is wrong, not INF", .Rule = arAnyForm, .Solutions = {"1"}, .Response = "1/0",
         .Result = erIncorrect},
    });
}

// INF minus INF is NaN, so infinite values cannot be compared by their difference and the sign has
// to decide. The last row makes sure that the negative infinity can be a correct answer too.
TEST_F(EvaluatorTest, InfinitiesMatchOnlyWithTheSameSign)
{
    Expect({
        {.Name = "INF for INF", .Rule = arAnyForm, .Solutions = {"&inf;"}, .Response = "&inf;",
         .Result = erCorrect},
        {.Name = "-INF for INF", .Rule = arAnyForm, .Solutions = {"&inf;"}, .Response = "-&inf;",
         .Result = erIncorrect},
        {.Name = "-INF for -INF", .Rule = arAnyForm, .Solutions = {"-&inf;"}, .Response = "-&inf;",
         .Result = erCorrect},
    });
}

// Both answers give erParseError, though "2y" is well formed: the letters an answer may use are
// those of the solutions, here just x.
TEST_F(EvaluatorTest, ParseErrorsAndUnknownLetters)
{
    EvalProblem problem;
    TQVKEvaluator e(&problem);
    e.Response = QStringLiteral("2y");
    e.AddSolution(QStringLiteral("2x"), QString());
    EXPECT_EQ(e.Check(), erParseError);
    // The typed text comes first and the reason follows on its own line. The break is CR LF, so a
    // change to a bare LF fails here.
    EXPECT_EQ(e.Message, QStringLiteral("Error parsing expression: 2y\r\n"
                                        "Variable <y> is not found in correct answer."));

    // A second evaluator is needed because the first still holds the solution "2x".
    TQVKEvaluator f(&problem);
    f.Response = QStringLiteral("1+");
    f.AddSolution(QStringLiteral("1"), QString());
    EXPECT_EQ(f.Check(), erParseError);
    // "1+" ends at column 2, and the message points at column 3, just past the text, where a
    // factor was still expected.
    EXPECT_EQ(f.Message, QStringLiteral("Error parsing expression: 1+\r\ninvalid FactorPower near column 3"));
}

// The accepted equations keep the difference of the sides up to its sign. For "y = 2x + 1" it is y
// - 2x - 1; "y - 1 = 2x" gives the same and "2x + 1 = y" the negative. "2y = 4x + 2" gives twice
// as much and is refused, although the same points satisfy it.
TEST_F(EvaluatorTest, EquationsMatchWithTheirSidesSwapped)
{
    // Expressions get no such freedom of sign: "1 - x" is the negative of "x - 1" and fails. An
    // answer may also leave out a letter of the solution, as "1" does for "x + 1 - x".
    Expect({
        {.Name = "sides swapped", .Rule = arAnyForm, .Solutions = {"y = 2x + 1"}, .Response = "2x + 1 = y",
         .Result = erCorrect},
        {.Name = "same sides", .Rule = arAnyForm, .Solutions = {"y = 2x + 1"}, .Response = "y - 1 = 2x",
         .Result = erCorrect},
        {.Name = "a multiple is a different equation", .Rule = arAnyForm, .Solutions = {"y = 2x + 1"},
         .Response = "2y = 4x + 2", .Result = erIncorrect},
        {.Name = "no flip for an expression", .Rule = arAnyForm, .Solutions = {"x - 1"}, .Response = "1 - x",
         .Result = erIncorrect},
        {.Name = "algebra by random values", .Rule = arAnyForm, .Solutions = {"x^2 - 1"},
         .Response = "(x-1)(x+1)", .Result = erCorrect},
        {.Name = "a letter the solution cancels", .Rule = arAnyForm, .Solutions = {"x + 1 - x"}, .Response = "1",
         .Result = erCorrect},
        {.Name = "1/x is never evaluated near 0", .Rule = arAnyForm, .Solutions = {"1/x"}, .Response = "x/x^2",
         .Result = erCorrect},
        // Scaling makes a typed number a plain real, compared to 1e-8 of its
        // size rather than to the 1e-12 of two typed numbers.
        {.Name = "a typed number in a random-value trial", .Rule = arAnyForm, .Solutions = {"x/x/3"},
         .Response = "0.3333333333", .Result = erCorrect},
    });
}

// The solution is rounded by its format before comparing, so 1/3 under "#.##" becomes 0.33: "0.33"
// fits, and "0.333" is refused though it lies closer to 1/3. A tolerance widens this: 0.333 is
// 0.003 away and passes at 0.01, as 2.509 does for 2.5, while 2.52 is 0.02 away and fails.
TEST_F(EvaluatorTest, NumericRoundsTheSolutionByItsFormat)
{
    // Enforced formatting is a separate demand: "0.333" within tolerance still gets erIncorrectMsg
    // for its third digit, and "5" under "$#.##" gets erBadForm for the missing sign. The format
    // "(#)" accepts @NEGP{5} for -5 and refuses @CURR{-5} even without enforcement.
    Expect({
        {.Name = "0.33 for 1/3", .Rule = arNumeric, .Solutions = {"1/3"}, .Response = "0.33", .Result = erCorrect,
         .Format = "#.##"},
        {.Name = "0.333", .Rule = arNumeric, .Solutions = {"1/3"}, .Response = "0.333", .Result = erIncorrect,
         .Format = "#.##"},
        {.Name = "0.34", .Rule = arNumeric, .Solutions = {"1/3"}, .Response = "0.34", .Result = erIncorrect,
         .Format = "#.##"},
        {.Name = "0.333 within tolerance", .Rule = arNumeric, .Solutions = {"1/3"}, .Response = "0.333",
         .Result = erCorrect, .Format = "#.##", .Tolerance = 0.01},
        {.Name = "0.333 with formatting enforced", .Rule = arNumeric, .Solutions = {"1/3"}, .Response = "0.333",
         .Result = erIncorrectMsg, .MessageId = sqvkFormRoundedDigits, .Format = "#.##", .Tolerance = 0.01,
         .Enforce = true},
        {.Name = "0.33 with formatting enforced", .Rule = arNumeric, .Solutions = {"1/3"}, .Response = "0.33",
         .Result = erCorrect, .Format = "#.##", .Enforce = true},
        {.Name = "tolerance without format", .Rule = arNumeric, .Solutions = {"2.5"}, .Response = "2.509",
         .Result = erCorrect, .Tolerance = 0.01},
        {.Name = "outside tolerance", .Rule = arNumeric, .Solutions = {"2.5"}, .Response = "2.52",
         .Result = erIncorrect, .Tolerance = 0.01},
        // A tolerance this small is no tolerance: the value comparison decides,
        // and two typed numbers must agree to 1e-12 of their size.
        {.Name = "tolerance below 1e-12", .Rule = arNumeric, .Solutions = {"1"}, .Response = "1.00000000001",
         .Result = erIncorrect, .Tolerance = 1e-13},
        {.Name = "3/2 is not a number", .Rule = arNumeric, .Solutions = {"1.5"}, .Response = "3/2",
         .Result = erBadForm, .MessageId = sqvkFormNumeric},
        {.Name = "no mixed numbers", .Rule = arNumeric, .Solutions = {"1.5"}, .Response = "@MNUM{1;1;2}",
         .Result = erBadForm, .MessageId = sqvkFormNoMixedNumbers},
        {.Name = "currency sign required", .Rule = arNumeric, .Solutions = {"5"}, .Response = "5",
         .Result = erBadForm, .MessageId = sqvkFormCurrencySymbol, .Format = "$#.##", .Enforce = true},
        {.Name = "currency sign given", .Rule = arNumeric, .Solutions = {"5"}, .Response = "@CURR{5.00}",
         .Result = erCorrect, .Format = "$#.##", .Enforce = true},
        {.Name = "a currency sign where the format has none", .Rule = arNumeric, .Solutions = {"-5"},
         .Response = "@CURR{-5}", .Result = erBadForm, .MessageId = sqvkFormNegativeParens, .Format = "(#)"},
        {.Name = "negative in parentheses", .Rule = arNumeric, .Solutions = {"-5"}, .Response = "@NEGP{5}",
         .Result = erCorrect, .Format = "(#)"},
    });
}

// A problem that writes decimal commas still rounds the solution by the
// digits its format keeps; the shown text must not be read back as a
// thousands separator (1/3 would become 33).
TEST_F(EvaluatorTest, NumericRoundingUnderDecimalCommas)
{
    EvalProblem problem;
    // Both settings take effect through FormatNumber above, which then shows the rounded solution
    // with a decimal comma. The answers below are still written with a point.
    problem.Separator = QStringLiteral(" ");
    problem.DecimalComma = true;
    // A braced list in a range-for deduces one element type, so each row has to be the same tuple
    // of text, bool and result constant.
    for (const auto &[response, enforce, expected] :
         {std::tuple{"0.33", false, erCorrect}, std::tuple{"0.34", false, erIncorrect},
          std::tuple{"0.333", true, erIncorrectMsg}}) {
        SCOPED_TRACE(response);
        TQVKEvaluator e(&problem);
        e.Rule = arNumeric;
        e.Response = QString::fromLatin1(response);
        e.AddSolution(QStringLiteral("1/3"), QStringLiteral("#.##"));
        // The enforced row needs the tolerance: 0.333 is 0.003 from 0.33, so its value passes and
        // only the extra digit refuses it. The other rows run at 0, where "0.34" must fail by the
        // rounding alone; at 0.01 it would sit right on the limit.
        e.Tolerance = enforce ? 0.01 : 0;
        e.EnforceFormatting = enforce;
        EXPECT_EQ(e.Check(), expected) << e.Message.toStdString();
    }
}

// The currency sign an enforced format asks for is the problem's own.
TEST_F(EvaluatorTest, EnforcedCurrencyIsTheProblems)
{
    EvalProblem problem;
    // The format below keeps its "$", which stands for a wanted sign; which sign that is comes
    // from here.
    problem.Currency = currEuro;
    for (const auto &[response, expected] :
         {std::pair{"@CURR{5.00}", erCorrect}, std::pair{"5.00", erBadForm}, std::pair{"@CURR{5.001}", erIncorrectMsg}}) {
        SCOPED_TRACE(response);
        TQVKEvaluator e(&problem);
        e.Rule = arNumeric;
        e.Response = QString::fromLatin1(response);
        e.AddSolution(QStringLiteral("5"), QStringLiteral("$#.##"));
        // "5.001" has the sign and is only 0.001 off, well inside the tolerance, so its
        // erIncorrectMsg comes from the digits. "5.00" has the right value and digits, so its
        // erBadForm comes from the missing sign.
        e.Tolerance = 0.01;
        e.EnforceFormatting = true;
        EXPECT_EQ(e.Check(), expected) << e.Message.toStdString();
    }
}

// Each refused answer here has the right value, such as 12/2 for 6 or 0.25 for 1/4, so the refusal
// can come from the form alone and must be erBadForm, not erIncorrect. A new refusal row has to
// keep to this, or it no longer tests the rule.
TEST_F(EvaluatorTest, FractionAndReductionRules)
{
    // The reduced rule allows decimals, signed fractions and mixed numbers but not a sum: 1 1/2
    // passes and "1+1/2" fails. The noeval and noreduce rules look at the parts as typed, so "1/2"
    // fails for "2/4". Where the minus stands does not matter in "-2/4", nor does the order of the
    // terms in "2/4 + 1".
    Expect({
        {.Name = "reducednum: 2/4", .Rule = arReducedNum, .Solutions = {"1/2"}, .Response = "2/4",
         .Result = erBadForm, .MessageId = sqvkFormReducedNum},
        {.Name = "reducednum: 0.5", .Rule = arReducedNum, .Solutions = {"1/2"}, .Response = "0.5",
         .Result = erCorrect},
        {.Name = "reducednum: -1/2", .Rule = arReducedNum, .Solutions = {"-0.5"}, .Response = "-1/2",
         .Result = erCorrect},
        {.Name = "reducednum: mixed 1 2/4", .Rule = arReducedNum, .Solutions = {"3/2"}, .Response = "@MNUM{1;2;4}",
         .Result = erBadForm, .MessageId = sqvkFormReducedNum},
        {.Name = "reducednum: mixed 1 1/2", .Rule = arReducedNum, .Solutions = {"3/2"}, .Response = "@MNUM{1;1;2}",
         .Result = erCorrect},
        {.Name = "reducednum: a sum", .Rule = arReducedNum, .Solutions = {"3/2"}, .Response = "1+1/2",
         .Result = erBadForm, .MessageId = sqvkFormReducedNum},
        {.Name = "noevalfrac: 1/2 for 2/4", .Rule = arNoEvalFrac, .Solutions = {"2/4"}, .Response = "1/2",
         .Result = erBadForm, .MessageId = sqvkFormNoEvalFracParts},
        {.Name = "noevalfrac: 0.5 for 2/4", .Rule = arNoEvalFrac, .Solutions = {"2/4"}, .Response = "0.5",
         .Result = erBadForm, .MessageId = sqvkFormFraction},
        {.Name = "noevalfrac: -2/4 for -(2/4)", .Rule = arNoEvalFrac, .Solutions = {"-(2/4)"},
         .Response = "-2/4", .Result = erCorrect},
        {.Name = "noreducefrac: numerator differs", .Rule = arNoReduceFrac, .Solutions = {"1 + 2/4"},
         .Response = "1 + 1/2", .Result = erBadForm, .MessageId = sqvkFormNoReduceFracParts},
        {.Name = "noreducefrac: same fraction", .Rule = arNoReduceFrac, .Solutions = {"1 + 2/4"},
         .Response = "2/4 + 1", .Result = erCorrect},
        {.Name = "nodecimalequiv: 0.25", .Rule = arNoDecimalEquiv, .Solutions = {"1/4"}, .Response = "0.25",
         .Result = erBadForm, .MessageId = sqvkFormNoDecimalEquiv},
        {.Name = "nodecimalequiv: 1/4", .Rule = arNoDecimalEquiv, .Solutions = {"1/4"}, .Response = "1/4",
         .Result = erCorrect},
        {.Name = "nodecimalequiv: whole numbers", .Rule = arNoDecimalEquiv, .Solutions = {"3"}, .Response = "3",
         .Result = erCorrect},
        {.Name = "numericfrac: decimal", .Rule = arNumericFrac, .Solutions = {"1/2"}, .Response = "0.5",
         .Result = erBadForm, .MessageId = sqvkFormSimpleFraction},
        {.Name = "numericfrac: fraction", .Rule = arNumericFrac, .Solutions = {"0.5"}, .Response = "1/2",
         .Result = erCorrect},
        {.Name = "numericmult: product", .Rule = arNumericMult, .Solutions = {"6"}, .Response = "2*3",
         .Result = erCorrect},
        {.Name = "numericmult: quotient", .Rule = arNumericMult, .Solutions = {"6"}, .Response = "12/2",
         .Result = erBadForm, .MessageId = sqvkFormNumberOrProduct},
    });
}

// The similar rule ignores order, so "1 + x*2" fits "2x + 1", but it does not collect terms, so "x
// + x + 1" fails, with an empty message. Under the exact rule the message follows the shape of the
// solution: "1/2" asks for a reduced fraction, while "2/4", which is not reduced, asks for a
// whole-number one.
TEST_F(EvaluatorTest, SimilarAndExactFormsExplainWhatIsWrong)
{
    Expect({
        {.Name = "similar: reordered", .Rule = arSimilarForm, .Solutions = {"2x + 1"}, .Response = "1 + x*2",
         .Result = erCorrect},
        {.Name = "similar: other terms, no explanation", .Rule = arSimilarForm, .Solutions = {"2x + 1"},
         .Response = "x + x + 1", .Result = erBadForm},
        {.Name = "exact: reduced fraction wanted", .Rule = arExact, .Solutions = {"1/2"}, .Response = "2/4",
         .Result = erBadForm, .MessageId = sqvkFormReducedFraction},
        {.Name = "exact: number wanted", .Rule = arExact, .Solutions = {"0.5"}, .Response = "1/2",
         .Result = erBadForm, .MessageId = sqvkFormNumeric},
        {.Name = "exact: mixed number wanted", .Rule = arExact, .Solutions = {"@MNUM{1;1;2}"}, .Response = "3/2",
         .Result = erBadForm, .MessageId = sqvkFormMixedNumber},
        {.Name = "exact: whole-number fraction wanted", .Rule = arExact, .Solutions = {"2/4"}, .Response = "0.5",
         .Result = erBadForm, .MessageId = sqvkFormWholeFraction},
        {.Name = "exact: product wanted", .Rule = arExact, .Solutions = {"2*3"}, .Response = "12/2",
         .Result = erBadForm, .MessageId = sqvkFormProduct},
        {.Name = "exact: same text", .Rule = arExact, .Solutions = {"2/4"}, .Response = "2/4", .Result = erCorrect},
    });

    // Done by hand because Expect does not compare the log. Under the similar rule even an
    // accepted answer leaves log lines.
    EvalProblem problem;
    TQVKEvaluator e(&problem);
    e.Rule = arSimilarForm;
    e.Response = QStringLiteral("b + a");
    e.AddSolution(QStringLiteral("a + b"), QString());
    EXPECT_EQ(e.Check(), erCorrect);
    // ASSERT, because the lines below index the log and must not run past its end.
    ASSERT_EQ(problem.Log.size(), 3);
    EXPECT_EQ(problem.Log[0], QStringLiteral("Performing Similar check"));
    // Only the start of each tree is compared, which is enough to show that both texts were taken
    // as sums.
    EXPECT_TRUE(problem.Log[1].startsWith(QStringLiteral("Corect Answer:Add[")));
    EXPECT_TRUE(problem.Log[2].startsWith(QStringLiteral("Response     :Add[")));
}

// The limit includes 1000 itself: typed bare it is refused, while "999" needs no separator. The
// value of the refused answer is right, so the result is erBadForm.
TEST_F(EvaluatorTest, RequiredCommas)
{
    Expect({
        {.Name = "1000 typed bare", .Rule = arAnyForm, .Solutions = {"1000"}, .Response = "1000",
         .Result = erBadForm, .Comma = cmRequired},
        {.Name = "with its separator", .Rule = arAnyForm, .Solutions = {"1000"}, .Response = "@CNUM{1000}",
         .Result = erCorrect, .Comma = cmRequired},
        {.Name = "below 1000", .Rule = arAnyForm, .Solutions = {"999"}, .Response = "999", .Result = erCorrect,
         .Comma = cmRequired},
        {.Name = "not asked", .Rule = arAnyForm, .Solutions = {"1000"}, .Response = "1000", .Result = erCorrect},
    });

    // Expect skips the message when commas are required, so the full text is compared here.
    EvalProblem problem;
    TQVKEvaluator e(&problem);
    e.CommaMode = cmRequired;
    e.Response = QStringLiteral("1000");
    e.AddSolution(QStringLiteral("1000"), QString());
    EXPECT_EQ(e.Check(), erBadForm);
    EXPECT_EQ(e.Message, QStringLiteral("numbers equal to or greater than 1000 need to be specified with commas "
                                        "(for example, 1,000)."));

    // The wording and the example follow the problem's separator: "commas" and "1,000" become
    // "spaces" and "1 000". The problem is reused, but the evaluator is new because the first
    // already has its solution.
    problem.Separator = QStringLiteral(" ");
    TQVKEvaluator si(&problem);
    si.CommaMode = cmRequired;
    si.Response = QStringLiteral("1000");
    si.AddSolution(QStringLiteral("1000"), QString());
    EXPECT_EQ(si.Check(), erBadForm);
    EXPECT_EQ(si.Message, QStringLiteral("numbers equal to or greater than 1000 need to be specified with spaces "
                                         "(for example, 1 000)."));
}

// When the solution is a pair, an answer that is not one gets the ordered-pair message, even "3+",
// which would otherwise be a parse error. The reverse, a pair typed for "3", is wrong without a
// message. The three rows for this leave OrderedPairs off.
TEST_F(EvaluatorTest, OrderedPairs)
{
    // With OrderedPairs on, items are compared by position: "(1, 4/2)" fits "(1, 2)" because 4/2
    // is 2, and "(2, 1)" does not. The answer rule applies to the items, so 2/4 fails the reduced
    // rule although the 3 beside it is fine.
    Expect({
        {.Name = "pair answer not allowed", .Rule = arAnyForm, .Solutions = {"3"}, .Response = "(1, 2)",
         .Result = erIncorrect},
        {.Name = "pair wanted", .Rule = arAnyForm, .Solutions = {"(1, 2)"}, .Response = "3",
         .Result = erIncorrectMsg, .MessageId = sqvkFormOrderedPair},
        {.Name = "pair wanted, answer unparsable", .Rule = arAnyForm, .Solutions = {"(1, 2)"}, .Response = "3+",
         .Result = erIncorrectMsg, .MessageId = sqvkFormOrderedPair},
        {.Name = "same pair", .Rule = arAnyForm, .Solutions = {"(1, 2)"}, .Response = "(1, 4/2)",
         .Result = erCorrect, .Pairs = true},
        {.Name = "items swapped", .Rule = arAnyForm, .Solutions = {"(1, 2)"}, .Response = "(2, 1)",
         .Result = erIncorrect, .Pairs = true},
        {.Name = "form checked item by item", .Rule = arReducedNum, .Solutions = {"(1/2, 3)"},
         .Response = "(2/4, 3)", .Result = erBadForm, .MessageId = sqvkFormReducedNum, .Pairs = true},
        {.Name = "algebraic pair", .Rule = arAnyForm, .Solutions = {"(x, 2x)"}, .Response = "(x, x+x)",
         .Result = erCorrect, .Pairs = true},
    });
}

// Each solution can be used once: "2, 1" covers both, but "1, 1" leaves 2 without an answer. No
// single index describes a list, so a correct one reports -1. With one solution the flag changes
// nothing, and the index is 0 as usual.
TEST_F(EvaluatorTest, AllSolutionsInAnyOrder)
{
    // In "3, 2/4" the second item equals 1/2 by value and is refused for its form, so the list
    // ends as erBadForm and not as erIncorrect.
    Expect({
        {.Name = "2, 1", .Rule = arAnyForm, .Solutions = {"1", "2"}, .Response = "2, 1", .Result = erCorrect,
         .Matched = -1, .All = true},
        {.Name = "1, 1", .Rule = arAnyForm, .Solutions = {"1", "2"}, .Response = "1, 1", .Result = erIncorrect,
         .All = true},
        {.Name = "too few", .Rule = arAnyForm, .Solutions = {"1", "2"}, .Response = "1", .Result = erIncorrect,
         .All = true},
        {.Name = "too many", .Rule = arAnyForm, .Solutions = {"1", "2"}, .Response = "1, 2, 3",
         .Result = erIncorrect, .All = true},
        {.Name = "form of a matched item", .Rule = arReducedNum, .Solutions = {"1/2", "3"}, .Response = "3, 2/4",
         .Result = erBadForm, .MessageId = sqvkFormReducedNum, .All = true},
        {.Name = "one solution is an ordinary check", .Rule = arAnyForm, .Solutions = {"1"}, .Response = "1",
         .Result = erCorrect, .Matched = 0, .All = true},
    });

    // A list that does not parse counts as erIncorrect, not erParseError, though its message still
    // reports the parse error. The answer is shown as [1,], in brackets that were not typed.
    EvalProblem problem;
    TQVKEvaluator e(&problem);
    e.AllSolutions = true;
    e.Response = QStringLiteral("1,");
    e.AddSolution(QStringLiteral("1"), QString());
    e.AddSolution(QStringLiteral("2"), QString());
    EXPECT_EQ(e.Check(), erIncorrect);
    EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Error parsing expression: [1,]"))) << e.Message.toStdString();
}

// The two halves take different routes. Plain numbers are compared directly and both are logged
// with their values, while answers with letters go through random trials and are logged under the
// Monte Carlo heading.
TEST_F(EvaluatorTest, FailedComparisonsAreLoggedForTheAuthor)
{
    EvalProblem problem;
    TQVKEvaluator e(&problem);
    e.Response = QStringLiteral("3");
    e.AddSolution(QStringLiteral("2"), QString());
    EXPECT_EQ(e.Check(), erIncorrect);
    // The whole list is compared, so an added, missing or reordered line fails.
    EXPECT_EQ(problem.Log, (QStringList{QStringLiteral("***Failed Check Expression***"),
                                        QStringLiteral("v1 Type: 271,  v2 Type: 271"),
                                        QStringLiteral("Correct  Expr: 2  {2}"),
                                        QStringLiteral("Response Expr: 3  {3}")}));

    // The problem is shared with the first evaluator, and Log[0] below has to be a line of the
    // second check.
    problem.Log.clear();
    TQVKEvaluator m(&problem);
    m.Response = QStringLiteral("x + 2");
    m.AddSolution(QStringLiteral("x + 1"), QString());
    EXPECT_EQ(m.Check(), erIncorrect);
    ASSERT_FALSE(problem.Log.isEmpty());
    EXPECT_EQ(problem.Log[0], QStringLiteral("***Failed Monte Carlo Check***"));
    // The flag must be down again after a refused answer too, not only after a match.
    EXPECT_FALSE(m.MonteCarloActive);
}

// x - x is 0 whatever value is drawn, so each trial divides by zero and no new draw can help. This
// drives the retries to their limit.
TEST_F(EvaluatorTest, TrialsThatCannotBeEvaluatedAreDrawnAgainThenGiveUp)
{
    EvalProblem problem;
    TQVKEvaluator e(&problem);
    e.Response = QStringLiteral("x/(x - x)");
    e.AddSolution(QStringLiteral("x"), QString());
    EXPECT_EQ(e.Check(), erIncorrect);
    // Exactly 21 failed trials are logged before the limit line ends the check, which then counts
    // as a wrong answer and does not throw.
    EXPECT_EQ(problem.Log.count(QStringLiteral("**Monte Carlo exception occurred.  Trying again.")), 21);
    EXPECT_EQ(problem.Log.last(), QStringLiteral("**Monte Carlo errors exceeded limit"));
    EXPECT_FALSE(e.MonteCarloActive);
}

// Magnitudes from 1 to 2 keep quotients tame: 1/x stays between 0.5 and 1 in size, so a trial is
// not swamped by a huge value.
TEST_F(EvaluatorTest, SymbolValuesStayAwayFromZero)
{
    TQVKEvaluator e(nullptr);
    e.RegisterSymbol(QStringLiteral("x"));
    e.RegisterSymbol(QStringLiteral("X")); // letters are one symbol whatever their case
    e.RegisterSymbol(QStringLiteral("y"));
    ASSERT_EQ(e.Symbols.size(), 2u);
    // 1000 rounds over two symbols test 2000 values. ASSERT stops at the first bad one instead of
    // reporting it many times over.
    for (int i = 0; i < 1000; ++i) {
        e.RandomizeSymbols();
        for (const auto &s : e.Symbols) {
            const double v = s->Value;
            // The ranges are half open: -2 and 1 are allowed, -1 and 2 are not.
            ASSERT_TRUE((v >= -2 && v < -1) || (v >= 1 && v < 2)) << v;
        }
    }
    // Reading a letter that was not registered throws instead of yielding some default. "y" was
    // registered in lower case, so requiring "Y" must pass.
    EXPECT_THROW(e.GetSymbolValue(QStringLiteral("z")), Exception);
    EXPECT_NO_THROW(e.RequireSymbol(QStringLiteral("Y")));
}

// The parsed texts' letters find their symbol once and then read the value
// of each trial in place; forgetting the symbols makes them look again, and
// the tree stays changeable.
TEST_F(EvaluatorTest, SymbolsAreFoundOnceAndReadInPlace)
{
    // Parsing registers x and y with e, so the FindSymbol calls need no RegisterSymbol before
    // them.
    TQVKEvaluator e(nullptr);
    std::unique_ptr<TQVKExpr> tree = e.ParseText(QStringLiteral("2x + y"), false);
    e.FindSymbol(QStringLiteral("x"))->Value = 1.5;
    e.FindSymbol(QStringLiteral("Y"))->Value = 10;
    // 2 * 1.5 + 10 = 13. After the next assignment the same tree gives 2 * -2 + 10 = 6 without
    // being parsed again.
    EXPECT_EQ(valuetest::Describe(tree->Eval()), QStringLiteral("Double 13"));
    e.FindSymbol(QStringLiteral("x"))->Value = -2;
    EXPECT_EQ(tree->Eval().ToReal(), 6);

    // Forgotten: every letter fails as GetSymbolValue fails, each time.
    e.ClearSymbols();
    // Done twice, because a failed lookup must not leave anything behind that the next evaluation
    // would accept. The message names x and not y since the left operand fails first.
    for (int i = 0; i < 2; ++i) {
        try {
            tree->Eval();
            // Without this line the test would pass if Eval returned normally.
            ADD_FAILURE() << "a forgotten symbol has no value";
        } catch (const Exception &err) {
            EXPECT_EQ(err.Message, QStringLiteral("Symblic variable <x> does not exist."));
        }
    }
    // Known again, in new places.
    e.RegisterSymbol(QStringLiteral("y"));
    // y now comes before x, the reverse of their order in the text. A letter that kept its old
    // place would read the other's value, giving 2 * 1 + 4 = 6 instead of 2 * 4 + 1 = 9.
    e.RegisterSymbol(QStringLiteral("x"));
    e.FindSymbol(QStringLiteral("x"))->Value = 4;
    e.FindSymbol(QStringLiteral("y"))->Value = 1;
    EXPECT_EQ(tree->Eval().ToReal(), 9);

    // A subtree put in by SetChild reads its own letters.
    tree->SetChild(1, e.ParseText(QStringLiteral("x*x"), false));
    // Child 1 was y; with x*x in its place the sum is 2 * 4 + 4 * 4 = 24.
    EXPECT_EQ(tree->Eval().ToReal(), 24);
    // A copy keeps neither the table nor the handler: it is its names.
    EXPECT_TRUE(tree->Clone()->GetChild(1)->GetChild(0)->Eval().IsString());

    // A symbol bound to another table reads that one.
    TQVKEvaluator other(nullptr);
    other.RegisterSymbol(QStringLiteral("x"));
    other.FindSymbol(QStringLiteral("x"))->Value = 0.5;
    // This is the left x of the x*x put in above, still bound to e.
    auto *x = dynamic_cast<TQVKExprSymbolicVar *>(tree->GetChild(1)->GetChild(0));
    ASSERT_NE(x, nullptr);
    // Evaluated once before the switch, so the letter has already found its symbol in e. Setting
    // the new table must override that, giving 0.5 and not 4.
    EXPECT_EQ(x->Eval().ToReal(), 4);
    x->SymbolTable = &other;
    EXPECT_EQ(x->Eval().ToReal(), 0.5);
}

// These functions answer with a plain bool, so a wrong value, a wrong form and a text that does
// not parse, such as "2x+", all come back as false.
TEST_F(EvaluatorTest, HooksOfRelationsAndSymEq)
{
    EvalProblem problem;
    EXPECT_TRUE(EvaluateEquivalent(&problem, QStringLiteral("(1, 2)"), QStringLiteral("(1, 2)")));
    EXPECT_TRUE(EvaluateEquivalent(&problem, QStringLiteral("2x+2"), QStringLiteral("2(x+1)")));
    EXPECT_FALSE(EvaluateEquivalent(&problem, QStringLiteral("2x+"), QStringLiteral("2x")));
    EXPECT_TRUE(EvaluateSymbolicEquation(&problem, QStringLiteral("1/2"), QStringLiteral("2/4"), arAnyForm));
    // The rule is applied to the first text, the response: "2/4" fails the reduced rule although
    // its value agrees with "1/2".
    EXPECT_FALSE(EvaluateSymbolicEquation(&problem, QStringLiteral("2/4"), QStringLiteral("1/2"), arReducedNum));
    // This comparison works without a problem. The solution is a decimal and the answer a
    // fraction, which the reduced rule accepts because the values agree and 1/2 is reduced.
    EXPECT_TRUE(EvaluateSymbolicEquation(nullptr, QStringLiteral("1/2"), QStringLiteral("0.5"), arReducedNum));

    EXPECT_EQ(FindAnswerRule(QStringLiteral("EXACT")), arExact);
    EXPECT_EQ(FindAnswerRule(QStringLiteral("nodecimalequiv")), arNoDecimalEquiv);
    // An unknown name gives -1, which a caller has to test before storing it: Run sets Rule
    // through std::uint8_t, where -1 would turn into 255.
    EXPECT_EQ(FindAnswerRule(QStringLiteral("fuzzy")), -1);
}

} // namespace
