#pragma once
// What a problem variable may take as its value: the "constraint" elements of
// a "var" (bounds, allowed values, values to avoid, prime requirements and a
// condition under which the constraint applies) and its preset "initvalues".
//
// Every expression here is kept by its text and evaluated only when a value
// is chosen, so that constraints follow the other variables' current values.
// A constraint belongs to its variable; the working constraint a choice
// merges into lives for that one choice.

#include "expr/QVKExpression.h"
#include "platform/xml/XmlDom.h"

#include <QString>

#include <memory>
#include <vector>

class TQVKProblem;

enum TQVKConstraintKind { ckGreater, ckGreaterEqual, ckLess, ckLessEqual };

// The key ("gt", "ge", "lt", "le") and the summary symbol of a kind.
QString ConstraintKindKey(TQVKConstraintKind Kind);
QString ConstraintKindSymbol(TQVKConstraintKind Kind);
inline bool IsLowerLimit(TQVKConstraintKind Kind) { return Kind == ckGreater || Kind == ckGreaterEqual; }

struct TQVKConstraintLimit
{
    TQVKConstraintKind Kind = ckGreater;
    TQVKExpression Expression; // BlankIsZero
};

class TQVKConstraint
{
public:
    explicit TQVKConstraint(TQVKProblem *AProblem);

    std::vector<std::unique_ptr<TQVKConstraintLimit>> Limits;
    std::vector<std::unique_ptr<TQVKExpression>> Inclusions;
    std::vector<std::unique_ptr<TQVKExpression>> Exclusions;
    TQVKExpression Condition; // blank: the constraint always applies
    TQVKExpression RelPrimeTo;
    bool PrimeOnly = false;
    // Only on the working constraint of a math variable: inclusions and
    // exclusions added afterwards expand references in parentheses and keep
    // math text raw.
    bool MathMode = false;

    TQVKProblem *Problem() const { return m_Problem; }
    void SetProblem(TQVKProblem *AProblem);

    // Raises TQVKConstraintException for a "cvalue" or "limit" type it does
    // not know.
    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element);

    // Position < 0 appends, else inserts there.
    void AddLimit(TQVKConstraintKind Kind, const QString &Text, int Position = -1);
    void AddInclusion(const QString &Text, int Position = -1);
    void AddExclusion(const QString &Text, int Position = -1);
    void ClearInclusions() { Inclusions.clear(); }
    void DeleteLimit(int Index);

    // True for a blank condition; a condition that cannot be evaluated raises
    // "Constraint conditional error: " + the failure's message.
    bool ConditionHolds();
    // False only for exactly one allowed value and nothing else that varies.
    bool Varies() const;
    // The one-line summary the diagnostic variable list shows.
    QString GetText() const;

private:
    TQVKExpression MakeExpression(const QString &Text) const;
    TQVKProblem *m_Problem;
};

// The preset values of a variable, chosen by position instead of drawn.
class TQVKInitialValues
{
public:
    explicit TQVKInitialValues(TQVKProblem *AProblem) : m_Problem(AProblem) {}
    std::vector<std::unique_ptr<TQVKExpression>> Items; // BlankIsZero

    void SetProblem(TQVKProblem *AProblem);
    void Add(const QString &Text);
    int Count() const { return int(Items.size()); }
    // "IV[" + the item texts joined by "," + "]".
    QString GetText() const;

private:
    TQVKProblem *m_Problem;
};
