#pragma once
// Nodes that reach outside pure arithmetic: an object call "@name.member(args)",
// a model call "$Name(args)", MATH/MEVAL (text evaluated by the math server),
// REDUCE (a value shown in simplified form) and SYMEQ (an answer-equivalence
// test written inside an expression). Each owns its operand or argument
// nodes; Problem is not owned and may be null.
//
// The object and model calls own their arguments but report no children:
// the tree walks (normal forms, predicates) treat a call as a leaf.

#include "expr/QVKExpr.h"

#include <functional>

class TQVKExprObject final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::Object;
    // From an object_ token: split at the first "." into Name and Member;
    // one leading "@" is dropped, and a second one becomes "$".
    explicit TQVKExprObject(const QString &TokenText);

    QString Name;
    QString Member;
    TQVKExprList_t Args;
    TQVKObjectEvalEvent EvalHandler;
    TQVKObjectCheckEvent CheckHandler;

    void AddArg(TQVKExprPtr Node);
    int ArgCount() const { return int(Args.size()); }
    TQVKExpr *GetArg(int Index) const;
    // The finishing check after the arguments are added: CheckHandler may
    // raise to reject the reference.
    void CheckReference();

    // With a handler its result; without, "@Name" when there is no member,
    // else "No event setup for object <%s.%s>" is raised.
    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    bool Equals(const TQVKExpr *Other) const override;
    // A copy with clones of the arguments and the same handlers, so that it
    // evaluates as this node does.
    TQVKExprPtr Clone() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

class TQVKExprModel final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::Model;
    TQVKExprModel(IQVKProblem *AProblem, const QString &AName) : TQVKExpr(Kind), Problem(AProblem), Name(AName) {}

    IQVKProblem *Problem;
    QString Name; // with its leading "$"
    TQVKExprList_t Args;

    void AddArg(TQVKExprPtr Node);
    int ArgCount() const { return int(Args.size()); }
    TQVKExpr *GetArg(int Index) const;
    // Raises the two argument-count messages when the model takes another
    // number of arguments (an unknown model counts as taking 0). Without a
    // problem nothing is checked: evaluation reports the missing problem.
    void CheckArgCount();

    // The model's value for the arguments' values, through the problem;
    // without a problem "No problem has been assigned to Model manager" is
    // raised. The model's own failures pass through.
    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    bool Equals(const TQVKExpr *Other) const override;
    // A copy with clones of the arguments.
    TQVKExprPtr Clone() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

// The math server is reached through the problem (the expression library
// has no network). Like a math client of its own, each node remembers its
// last request and answer: evaluating it again for the same text costs no
// request, failures included. A clone starts with nothing remembered.
class TQVKExprMath final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::Math;
    TQVKExprMath(IQVKProblem *AProblem, bool AIsEvaluate, TQVKExprPtr AOperand)
        : TQVKExpr(Kind), Problem(AProblem), Operand(std::move(AOperand)), IsEvaluate(AIsEvaluate)
    {
    }

    IQVKProblem *Problem;
    TQVKExprPtr Operand;
    bool IsEvaluate; // MEVAL

    // The server's text for the Operand's value with the problem's
    // references expanded (values in parentheses). A failed request gives a
    // text beginning with "Error: "; nothing is raised for it.
    void Evaluate(TQVKValue &Result) const override;
    // The text of the value, so a request too.
    void ToText(QString &Text) const override;
    bool Equals(const TQVKExpr *Other) const override;
    TQVKExprPtr Clone() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;

private:
    mutable QString m_LastRequest;
    mutable QString m_LastAnswer;
};

class TQVKExprReduce : public TQVKExpr
{
public:
    TQVKExprReduce(IQVKProblem *AProblem, const QString &ATemplate, TQVKExprPtr AOperand)
        : Problem(AProblem), Operand(std::move(AOperand)), Template(ATemplate)
    {
    }

    IQVKProblem *Problem;
    TQVKExprPtr Operand;
    QString Template;

    // The operand folded by Simplify(Problem, Template); owned by the caller.
    TQVKExprPtr GetSimplified() const;

    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    int GetChildCount() const override;
    TQVKExpr *GetChild(int Index) const override;
    void SetChild(int Index, TQVKExprPtr Node) override;
    bool IsNumber() const override;
    bool IsConstant() const override;
    bool IsSimpleQuotient() const override;
    bool IsFraction() const override;
    bool IsReducedFraction() const override;
    bool IsNumericProduct() const override;
    bool IsInteger() const override;
    bool HasRequiredCommas() const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimilar(const TQVKExpr *Other, bool Option) const override;
    bool IsMixedNumber() const override;
    const TQVKExpr *FindDivision() const override;
    const TQVKExpr *FindOrderedPair() const override;
    TQVKExprPtr Clone() const override;
    TQVKExprPtr Normalize() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

class TQVKExprSimEq : public TQVKExpr
{
public:
    // RuleName is an answer-rule key, matched ignoring letter case. An
    // unknown one raises the message that lists the valid rules, after
    // handing it to CopyToClipboard so the author can paste the list.
    TQVKExprSimEq(IQVKProblem *AProblem, const QString &AResponseText, const QString &ASolutionText,
                  const QString &ARuleName);

    // Puts a text on the system clipboard. The expression library has no
    // clipboard; the player installs one at start (a host hook, listed in
    // utils/HostHooks.h). Empty: nothing is copied.
    static std::function<void(const QString &Text)> CopyToClipboard;

    QString ResponseText;
    QString SolutionText;
    QString RuleName;
    std::uint8_t Rule = 0;
    IQVKProblem *Problem;

    // True when the answer evaluator judges ResponseText correct against the
    // one solution SolutionText under Rule, both with the problem's
    // references expanded as a response (input fields give their answer).
    // The judging goes through Problem->CheckSymbolicEquation; without a
    // problem the result is false. Texts that do not parse or cannot be
    // expanded give false.
    void Evaluate(TQVKValue &Result) const override;
    // SYMEQ["response","solution","key"] with the rule's own key.
    void ToText(QString &Text) const override;
    bool Equals(const TQVKExpr *Other) const override;
    TQVKExprPtr Clone() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};
