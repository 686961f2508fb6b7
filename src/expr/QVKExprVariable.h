#pragma once
// Nodes that stand for something outside the expression: a reference to a
// named object or variable of the problem ("~name", "~name.property"), a
// symbolic variable (a letter standing for an unknown quantity), and a
// string constant whose text may itself contain references. They keep no
// state between evaluations: each evaluation asks the problem again, so a
// reference always gives the object's current value (a symbol bound to a
// symbol table keeps only where its value lives). Problem is not owned and
// may be null (an expression parsed without a problem).

#include "expr/QVKExpr.h"

#include <cstdint>

class TQVKExprVariable : public TQVKExpr
{
public:
    // Every "[" and "]" is removed from AName, so "~[a.b]" and "~a.b" give
    // the same node.
    TQVKExprVariable(IQVKProblem *AProblem, const QString &AName);

    QString Name;
    IQVKProblem *Problem;
    bool RawMath = false; // a math variable's value is taken as its raw text

    // Without a problem: "Object or variable <%s> not found.".
    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    // 1 when the name is an input field judged as text, 2 for any other
    // input field, else 0; never raises.
    int GetEqualityMode() const override;
    void GetDisplayValue(TQVKValue &Result) const override;
    bool Equals(const TQVKExpr *Other) const override;
    TQVKExprPtr Clone() const override;
    // Without KeepVariables and without a problem: "QVKProblem object not
    // set for variable <name>".
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

// A table of symbols whose values are reals kept in places of their own,
// such as the letters of an answer check. A symbolic variable bound to a
// table looks its name up once and from then on reads the value in its
// place, instead of calling a handler that searches by name on every
// evaluation (a check evaluates both texts at many random points).
class IQVKSymbolTable
{
public:
    // Where the current value of the symbol Name is kept, valid as long as
    // SymbolGeneration stays the same; raises when there is no such symbol.
    virtual const double *SymbolValuePlace(const QString &Name) = 0;
    // Unique to this table and its present symbols: it changes, to a
    // number no table has had, whenever places handed out before may have
    // gone (the symbols were forgotten). Never 0.
    std::uint64_t SymbolGeneration() const { return m_SymbolGeneration; }

protected:
    IQVKSymbolTable();
    ~IQVKSymbolTable() = default;
    // Tells the bound symbols to look their names up again.
    void SymbolsChanged();

private:
    std::uint64_t m_SymbolGeneration;
};

class TQVKExprSymbolicVar final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::SymbolicVar;
    TQVKExprSymbolicVar(IQVKProblem *AProblem, const QString &AName)
        : TQVKExpr(Kind), Name(AName), Problem(AProblem)
    {
    }

    QString Name;
    IQVKProblem *Problem;
    // Supplies the symbol's value; without it the symbol evaluates to its
    // own name as a string. A clone does not keep it.
    TQVKSymbolicValueEvent OnSymbolicValue;
    // Not owned. When set, the symbol's value is the real in the table's
    // place for Name, and OnSymbolicValue is not asked. The place found is
    // kept in the node until the table's generation changes, or another
    // table is set. A clone does not keep it.
    IQVKSymbolTable *SymbolTable = nullptr;

    void Evaluate(TQVKValue &Result) const override;
    TQVKFastValue EvaluateFast(TQVKValue &Scratch) const override;
    void ToText(QString &Text) const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimpleTerm() const override;
    TQVKExprPtr Clone() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;

    // Where the value was found, while the table's generation holds; null
    // before the first evaluation, or once the table changed. Never raises.
    const double *KnownPlace() const
    {
        return SymbolTable && m_PlaceGeneration == SymbolTable->SymbolGeneration() ? m_Place : nullptr;
    }

private:
    const double *Place() const
    {
        if (m_PlaceGeneration != SymbolTable->SymbolGeneration()) [[unlikely]]
            FindPlace();
        return m_Place;
    }
    void FindPlace() const;

    // The only state a node keeps between evaluations: where its value was
    // found, and in which generation of which table.
    mutable const double *m_Place = nullptr;
    mutable std::uint64_t m_PlaceGeneration = 0;
};

class TQVKExprStringLiteral : public TQVKExpr
{
public:
    TQVKExprStringLiteral(IQVKProblem *AProblem, const QString &AText, bool ARawMath = false)
        : Problem(AProblem), Text(AText), RawMath(ARawMath)
    {
    }

    IQVKProblem *Problem;
    QString Text;        // as written, without its quotes
    bool RawMath;        // references expand with values in parentheses and raw math text

    // The text with the problem's references expanded (unchanged without a
    // problem).
    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    bool Equals(const TQVKExpr *Other) const override;
    TQVKExprPtr Clone() const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};
