#pragma once
// Named numeric models: the curves, finance formulas and statistics that a
// problem calls as "$Name(args)" instead of spelling them out again in every
// problem. The set is fixed; problem documents cannot define models.
//
// Each problem owns one TQVKModelManager, which owns every model. Twenty
// models are formulas in the expression language over named parameters
// (TQVKModelDefExpr); the rest are computed by code (expr/QVKModels.h).
//
// Calling convention of every model: Args is a 0-based array with one item
// per argument expression, in the order written (an argument that is itself
// an array arrives as one item holding an array), or empty when a call has
// no arguments. Result receives a number, a text or a 0-based array.
// A model's own failures are raised as Exception with the model's message
// and pass to the caller unchanged; the expression holder wraps them.

#include "expr/QVKExpr.h"
#include "expr/QVKValue.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IQVKProblem;

class TQVKModelDef
{
public:
    TQVKModelDef(const QString &AName, int AArgCount) : Name(AName), ArgCount(AArgCount) {}
    virtual ~TQVKModelDef() = default;
    TQVKModelDef(const TQVKModelDef &) = delete;
    TQVKModelDef &operator=(const TQVKModelDef &) = delete;

    QString Name; // without the '$'
    // n >= 0: exactly n arguments; -k: at least k. The expression grammar
    // checks calls against it; the models themselves cope with any array.
    int ArgCount;

    virtual void Evaluate(const TQVKValue &Args, TQVKValue &Result) = 0;
    // The usage text shown to authors: "$" + Name, followed by the model's
    // parameter list.
    virtual void GetSignature(QString &Text) const;
};

// The arguments of one evaluation of a formula model in progress.
struct TVarArgHolder
{
    TQVKValue Args;
};

// A model written as an expression whose parameters ("~A0", or a bare
// one-letter name) are bound by position to the argument array.
class TQVKModelDefExpr : public TQVKModelDef
{
public:
    // AParams is the comma-separated parameter list; ArgCount is its length.
    TQVKModelDefExpr(const QString &AName, const QString &AParams, const QString &AFormula);
    ~TQVKModelDefExpr() override;

    // Argument arrays of the evaluations in progress, innermost last. Empty
    // between evaluations.
    std::vector<TVarArgHolder> ArgStack;
    QString Formula;
    TQVKExprPtr Tree;  // the parsed formula, kept after the first evaluation
    QString ErrorText; // set once parsing has failed; the model then gives 0
    int ErrorColumn = 0;
    QStringList Params;

    // Parses the formula unless it is parsed already or has failed before.
    // A syntax error raises TQVKParseException "Model <Name>(<params>):
    // <formula>\r\n<error> near column <n>"; an unknown parameter raises
    // "Parameter <name> does not exist in model <Name>". Either way
    // ErrorText keeps the reason and later calls do not parse again.
    void EnsureParsed();
    // Parses once from scratch and drops the tree; afterwards ErrorText is
    // empty exactly when the formula is sound. Never raises.
    void Validate();

    // The formula's value for Args; missing trailing arguments read as 0,
    // and a formula that failed to parse gives 0.
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;

private:
    void CheckParameter(const QString &ParamName) const;
    void GetParameterValue(const QString &ParamName, TQVKValue &Result) const;
};

// The fixed set of models of one problem, found by name without regard to
// letter case.
class TQVKModelManager
{
public:
    // Receives the text of a built-in formula that fails to parse, so that
    // the player can show it in a message box; the manager has no window.
    using TModelErrorEvent = std::function<void(const QString &Message)>;

    // Registers every model. A formula model that fails its check at
    // registration stays registered (it then gives 0); its reason,
    // "Error model definition <Name> - <ErrorText>", goes to ShowError and
    // to the problem's log. AProblem is not owned and may be null.
    explicit TQVKModelManager(IQVKProblem *AProblem = nullptr, TModelErrorEvent ShowError = {});
    ~TQVKModelManager();
    TQVKModelManager(const TQVKModelManager &) = delete;
    TQVKModelManager &operator=(const TQVKModelManager &) = delete;

    IQVKProblem *Problem;
    // Every model, in registration order; owns them.
    std::vector<std::unique_ptr<TQVKModelDef>> Models;
    // Upper-cased name to model (not owned).
    QHash<QString, TQVKModelDef *> Names;

    // Takes ownership. A second model under a name already known is kept in
    // Models but not found by name: the first registration wins.
    void AddModel(std::unique_ptr<TQVKModelDef> Model);
    // One leading '$' is dropped ("$$Demand" finds nothing); nullptr when
    // unknown. An empty name raises "Model name is empty".
    TQVKModelDef *FindModel(const QString &AName) const;
    // The model's ArgCount; 0 for an unknown model.
    int GetModelArgCount(const QString &AName) const;
    // Raises "Model <AName> does not exist." for an unknown model; the
    // model's own failures pass through.
    void EvaluateModel(const QString &AName, const TQVKValue &Args, TQVKValue &Result) const;

private:
    void RegisterModels(const TModelErrorEvent &ShowError);
};
