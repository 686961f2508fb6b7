#pragma once
// A problem variable: the named object ("var") that holds one value of a
// problem, a number, a text, an algebraic expression or a text in the math
// server's syntax. The value is chosen the first time it is needed, at
// random within the variable's constraints or from its preset initial
// values, and then serves every reference to the variable until the
// manager resets it for new values. A value set from outside (saved answers,
// the exercise of a guided solution) is held: it survives resets until the
// manager asks for new random values.
//
// Failures of the choice are raised as TQVKConstraintException (the manager
// draws every value again) or TQVKConstraintFatalException (the manager
// stops); a failed choice leaves the value empty.

#include "expr/QVKValue.h"
#include "problem/QVKConstraint.h"
#include "problem/QVKNamedObject.h"
#include "utils/KVStrUtils.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum TQVKVarType { vkInt, vkReal, vkText, vkSymbolic, vkMath };

// The keys of the types, in their order: "int", "real", "text", "symbolic",
// "math".
QString VarTypeKey(TQVKVarType Type);

class TQVKVariable : public TQVKNamedObject
{
public:
    explicit TQVKVariable(TQVKObjectHolder *AOwner);
    ~TQVKVariable() override;

    TQVKVarType VarType = vkInt;
    QString Format;                  // as read, trimmed; empty: the type's default
    TKVNumberTemplate NumberTemplate; // parsed from GetFormat by SetFormat
    QString GroupId;
    QString EmptyExpr;
    bool UseMathServer = false;
    bool MathError = false;
    std::vector<std::unique_ptr<TQVKConstraint>> Constraints;
    TQVKInitialValues InitialValues;
    TQVKValue Value;
    bool Held = false;
    bool Evaluating = false;
    int RandomTries = 50;

    // ---- the named-object protocol -------------------------------------------
    void GetValueText(QString &Text) override;
    void SetProblem(TQVKProblem *AProblem) override;
    void ClearHeldValue() override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void Evaluate() override;
    void ResetValue() override;
    void Clear() override;
    void ImportFromExercise(TQVKProblem *Exercise) override;
    TXmlNode SaveResponse(TXmlNode Parent) override;
    void LoadResponse(TXmlNode Element) override;
    void GetProperty(const QString &PropName, TQVKValue &AValue) override;
    void GetPropertyText(const QString &PropName, QString &Text) override;
    bool IsOutputObject() override { return true; }
    // An equation label showing the value (through the installed value
    // controls; none without them); UpdateControl shows the value as
    // equation text, "!ERROR" with the message as hint when the value
    // fails, and makes an empty value take no room in the line.
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;

    // ---- its own -------------------------------------------------------------
    // Chooses the value when it is neither held nor chosen yet; re-entering
    // (a constraint that needs this variable's own value) raises "Circular
    // reference evalulating variable <%s>".
    void EnsureValue();
    void GetValue(TQVKValue &AValue);
    void SetValue(const TQVKValue &AValue) { Value = AValue; }
    // Holds the value given as text, read as the type says.
    void SetValueText(const QString &Text);
    void SetNumberText(const QString &Text);
    void SetSymbolicText(const QString &Text);
    // With UseMathServer the server's evaluation of Text (never raises: a
    // failure gives the error text and sets MathError), else Text itself.
    void SetMathText(const QString &Text);
    QString GetFormat() const;
    void SetFormat(const QString &Text);
    // The value as equation markup ("eq" property).
    void GetEqText(QString &Text);
    void GetEmptyValue(TQVKValue &AValue);
    int GetConstraintCount() const { return int(Constraints.size()); }
    TQVKConstraint *GetConstraint(int Index) const { return Constraints.at(size_t(Index)).get(); }
    // The constraint summaries, one per line, then the initial values.
    QString GetConstraintText() const;
    bool IsRandomized() const;

    // ---- the choice ----------------------------------------------------------
    // The constraints whose condition holds, merged into Working.
    void MergeConstraints(TQVKConstraint &Working);
    void ChooseNumberValue();
    void ChooseTextValue();
    void ChooseSymbolicValue();
    void ChooseMathValue();
    // The text a drawn number is written as.
    QString FormatCandidate(double X);
    void CheckRange(TQVKConstraint &Working, double X);

private:
    bool UseInitialValues() const;
    // The position of the initial value to take; one out of range raises.
    int InitialValuePosition();
    // Every initial value's value made into what the type needs (Convert:
    // a number's candidate text, or the text), in order; a value the type
    // cannot take gives the type-mismatch message.
    QStringList EvaluateInitialValues(const std::function<QString(const TQVKValue &)> &Convert);
    TQVKValue MakeCandidateValue(const QString &Text);
    // Whether the value shown is the empty value.
    bool IsEmptyValue();
};

// The controls variables and arrays show their values in where the rich
// text places them: equation labels, which live in the figures layer above.
// The problem document reaches them only through this interface, so that it
// includes no widget header. RegisterFigureObjectKinds installs it; without
// it a variable or an array makes no control and its place stays empty.
// Every operation but the two constructors is given only controls that
// IsVariableControl or IsArrayControl accepted.
class IQVKValueControls
{
public:
    virtual ~IQVKValueControls() = default;
    // A variable's label, a child of View when View is a widget: the first
    // text style's font, Problem's SI comma and currency settings, disabled,
    // transparent, not auto-sized, 1 by 1 pixel. Owned by the caller.
    virtual QObject *CreateVariableControl(IQVKProblemHost *Problem, QObject *View) = 0;
    // An array's label, a child of View when View is a widget: letter runs
    // are not function names, Problem's SI comma settings, auto-sized; it
    // keeps PropertyName (an item's position, "length", or empty).
    virtual QObject *CreateArrayControl(IQVKProblemHost *Problem, QObject *View, const QString &PropertyName) = 0;
    virtual bool IsVariableControl(QObject *Control) const = 0;
    // True for an array's label; PropertyName receives what it shows.
    virtual bool IsArrayControl(QObject *Control, QString &PropertyName) const = 0;
    // Shows Text as equation text and clears the hint. Raises the equation
    // parser's exception when Text does not parse (the label then shows its
    // own error text).
    virtual void SetText(QObject *Control, const QString &Text) = 0;
    // Shows "!ERROR" with Message as the hint.
    virtual void ShowError(QObject *Control, const QString &Message) = 0;
    // A math variable's text: a temporary math image of Problem with Text
    // as its expression updates Control (server text as an equation, or
    // its picture).
    virtual void ShowMathText(TQVKProblem *Problem, QObject *Control, const QString &Text) = 0;
    // On: the label takes the size of what it shows; off: 0 by 0 pixels,
    // so that an empty value takes no room in the line.
    virtual void SetAutoSize(QObject *Control, bool AutoSize) = 0;
    // An array's label as it is refreshed: disabled, white, transparent.
    virtual void PrepareArrayControl(QObject *Control) = 0;
};
// Installs the process's value controls (not owned; null for none) and
// returns the previous ones.
IQVKValueControls *SetValueControls(IQVKValueControls *Controls);
IQVKValueControls *ValueControls();

