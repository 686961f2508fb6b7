#pragma once
// Nodes that reach outside pure arithmetic: an object call "@name.member(args)",
// a model call "$Name(args)", MATH/MEVAL (text evaluated by the math server),
// REDUCE (a value shown in simplified form) and SYMEQ (an answer-equivalence
// test written inside an expression). Each owns its operand or argument
// nodes; Problem is not owned and may be null.

#include "expr/QVKExpr.h"

class TQVKExprObject : public TQVKExpr
{
public:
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
    // Neither arguments nor handlers are copied.
    TQVKExprPtr Clone() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

class TQVKExprModel : public TQVKExpr
{
public:
    TQVKExprModel(IQVKProblem *AProblem, const QString &AName) : Problem(AProblem), Name(AName) {}

    IQVKProblem *Problem;
    QString Name; // with its leading "$"
    TQVKExprList_t Args;

    void AddArg(TQVKExprPtr Node);
    int ArgCount() const { return int(Args.size()); }
    TQVKExpr *GetArg(int Index) const;
    // Raises the two argument-count messages when the model takes another
    // number of arguments (an unknown model counts as taking 0).
    void CheckArgCount();

    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    bool Equals(const TQVKExpr *Other) const override;
    // The copy has no arguments.
    TQVKExprPtr Clone() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

class TQVKExprMath : public TQVKExpr
{
public:
    TQVKExprMath(IQVKProblem *AProblem, bool AIsEvaluate, TQVKExprPtr AOperand)
        : Problem(AProblem), Operand(std::move(AOperand)), IsEvaluate(AIsEvaluate)
    {
    }

    IQVKProblem *Problem;
    TQVKExprPtr Operand;
    bool IsEvaluate; // MEVAL

    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    bool Equals(const TQVKExpr *Other) const override;
    TQVKExprPtr Clone() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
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

// The keys of the answer rules, in rule order ("anyform" .. "nodecimalequiv").
extern const char *const QVKAnswerRuleKeys[11];

class TQVKExprSimEq : public TQVKExpr
{
public:
    // An unknown rule name raises the message that lists the valid rules.
    TQVKExprSimEq(IQVKProblem *AProblem, const QString &AResponseText, const QString &ASolutionText,
                  const QString &ARuleName);

    QString ResponseText;
    QString SolutionText;
    QString RuleName;
    std::uint8_t Rule = 0;
    IQVKProblem *Problem;

    // True when the response is judged correct against the solution.
    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    bool Equals(const TQVKExpr *Other) const override;
    TQVKExprPtr Clone() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};
