#pragma once
// The answer evaluator: judges a student's typed answer against the author's
// correct answers under one of the eleven answer rules.
//
// Both texts are parsed with the expression language (a lone letter becomes
// a symbol), their values are compared (with random values for the symbols
// when the answers are algebraic), and then the answer's form is checked
// against what the rule asks for: reduced, a fraction, no decimal
// equivalents, commas in large numbers and so on. When the value is right
// but the form is not, Message says why, in a sentence that completes the
// player's "not in the correct form" feedback text.
//
// One evaluator serves one check: create it, set the fields, AddSolution for
// every correct answer, Check once, read MatchedIndex and Message, free it.
// Check never raises: parse errors give 3, form problems 1, specific
// messages 4, everything else 2. It runs inside a strict-arithmetic scope,
// so a division by zero or an overflow in either text fails instead of
// being compared as an infinity.
//
// Problem is not owned and may be null; it evaluates references, formats
// numbers by its currency and separator settings and receives the log lines
// that tell an author why an answer was refused.

#include "expr/QVKAnswerRules.h"
#include "expr/QVKExprVariable.h"
#include "utils/Exceptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class IQVKProblem;
class TQVKExpr;
class TQVKValue;

// The value is right but the form is not (result 1, Message is the reason).
LEDGERLY_DECLARE_EXCEPTION(TQVKBadFormException, Exception)
// Incorrect, with a message meant for the student (result 4).
LEDGERLY_DECLARE_EXCEPTION(TQVKIncorrectException, Exception)
// A trial of the random-value comparison could not be evaluated with the
// values drawn, or its values differ by no more than the rounding of what
// they were computed from; the trial is drawn again.
LEDGERLY_DECLARE_EXCEPTION(TQVKTryAgainException, Exception)

// Comma modes of an input field's "commanumber" attribute; only Required is
// checked by the evaluator.
enum TQVKCommaMode : std::uint8_t { cmAllowed = 0, cmNotAllowed = 1, cmRequired = 2 };

// Results of TQVKEvaluator::Check.
enum TQVKEvalResult : int {
    erCorrect = 0,
    erBadForm = 1,     // right value, wrong form; Message is the reason (may be empty)
    erIncorrect = 2,   // Message empty, or an internal failure's text in the all-solutions mode
    erParseError = 3,  // Message is the parse error
    erIncorrectMsg = 4 // incorrect with the specific Message
};

// A letter met in the solutions; Value is the one drawn for the current
// trial (0 before the first).
struct TQVKEvalSymVar
{
    QString Name;
    double Value = 0.0;
};

class TQVKEvaluator final : public IQVKSymbolTable
{
public:
    explicit TQVKEvaluator(IQVKProblem *AProblem);
    ~TQVKEvaluator();
    TQVKEvaluator(const TQVKEvaluator &) = delete;
    TQVKEvaluator &operator=(const TQVKEvaluator &) = delete;

    IQVKProblem *Problem;         // not owned; may be null
    QString Response;             // the answer to check
    QStringList Solutions;        // the correct answers, as expression texts
    QStringList Formats;          // a number template per solution, same positions
    std::uint8_t Rule = arAnyForm;
    std::uint8_t CommaMode = cmAllowed;
    bool OrderedPairs = false;    // ordered pairs may appear in the answer
    bool AllSolutions = false;    // the answer lists every solution, in any order
    QString NumericFormat;        // template used during random-value trials
    double Tolerance = 0.0;       // accepted distance for rules 4 to 10 (within 1e-12 of 0: none)
    bool EnforceFormatting = false; // rule numeric: the answer must have the template's form
    int MatchedIndex = -1;        // the solution that matched, or -1
    QString Message;              // reason or message of results 1, 3 and 4

    // The letters of the solutions, in order of first appearance. Names
    // match ignoring letter case.
    std::vector<std::unique_ptr<TQVKEvalSymVar>> Symbols;

    bool MonteCarloActive = false; // a random-value comparison is running
    double Scale = 1.0;            // applied to the answer's value in random-value trials
    int TrialCount = 0;            // trials passed in the current random-value comparison

    void AddSolution(const QString &Text, const QString &Format);

    // Judges Response against the solutions (see TQVKEvalResult). Sets
    // MatchedIndex and Message; never raises.
    int Check();

    // The steps of a check, public so that their rules can be exercised on
    // their own. ParseText raises "Error parsing expression: %s\r\n%s"; the
    // tree belongs to the caller.
    std::unique_ptr<TQVKExpr> ParseText(const QString &Text, bool IsResponse);
    int CheckSolution(int Index);
    int CheckAllSolutions();
    int CheckPair(const TQVKExpr *C, const TQVKExpr *A, const QString &Format);
    void ExplainForm(const TQVKExpr *C, const TQVKExpr *A);
    int Compare(const TQVKExpr *C, const TQVKExpr *A, const QString &Format);
    int MonteCarlo(const TQVKExpr *C, const TQVKExpr *A);

    // Symbol handlers of the parser and the symbolic-variable nodes.
    void RegisterSymbol(const QString &Name);
    void RequireSymbol(const QString &Name);
    double GetSymbolValue(const QString &Name) const;
    // Every symbol gets a value in [-2, -1) or [1, 2), never near 0.
    void RandomizeSymbols();
    void ClearSymbols();
    // The symbol named Name, or null.
    TQVKEvalSymVar *FindSymbol(const QString &Name) const;
    // The parsed texts' symbols are bound to the evaluator: each finds its
    // symbol once (GetSymbolValue's lookup and failure) and then reads the
    // value drawn for the trial in place. Symbols are forgotten through
    // ClearSymbols, which makes them look again.
    const double *SymbolValuePlace(const QString &Name) override;

private:
    void CheckPartForm(const TQVKExpr *C, const TQVKExpr *A);
    void CheckNumericForm(const TQVKExpr *A, const QString &Format);
    void Log(const QString &Line) const;
};

// Comparison mode 2 of "=": whether Response is an equivalent of Answer by
// the evaluator (rule "anyform", ordered pairs allowed, Answer the one
// correct answer, no number format). The problem document implements
// IQVKProblem::CheckEquivalent with this.
bool EvaluateEquivalent(IQVKProblem *Problem, const QString &Response, const QString &Answer);

// SYMEQ: whether Response matches the one solution Solution under Rule
// (texts already expanded, no number format); unparsable texts give false.
// The problem document implements IQVKProblem::CheckSymbolicEquation with
// this.
bool EvaluateSymbolicEquation(IQVKProblem *Problem, const QString &Response, const QString &Solution, int Rule);
