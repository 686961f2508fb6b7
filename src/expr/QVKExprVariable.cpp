/*
 * Gives expression leaves their value, text and markup by asking something outside the tree: the
 * problem for named references and string constants, a symbol table or a handler for symbols.
 * Named references and strings ask again on each evaluation. A bound symbol instead caches a
 * pointer to its real and compares generation numbers before reading it, so a table must draw a
 * new number before its old places go away.
 */
#include "expr/QVKExprVariable.h"

#include "expr/IQVKProblem.h"

#include <atomic>

TQVKExprVariable::TQVKExprVariable(IQVKProblem *AProblem, const QString &AName) : Name(AName), Problem(AProblem)
{
    Name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
}

void TQVKExprVariable::Evaluate(TQVKValue &Result) const
{
    if (!Problem)
        throw EQVKExprError(QStringLiteral("Object or variable <%1> not found.").arg(Name));
    Problem->GetObjectValue(Name, RawMath, Result);
}

void TQVKExprVariable::ToText(QString &Text) const { Text = QLatin1Char('~') + Name; }

int TQVKExprVariable::GetEqualityMode() const
{
    if (!Problem)
        return 0;
    int rule = 0;
    // A lookup that fails counts as no input field, and rule is read only after a successful find.
    try {
        if (!Problem->FindInputField(Name, rule))
            return 0;
    } catch (const Exception &) {
        return 0;
    }
    return rule == QVKAnswerRuleText ? 1 : 2;
}

void TQVKExprVariable::GetDisplayValue(TQVKValue &Result) const
{
    if (!Problem)
        throw EQVKExprError(QStringLiteral("Object or variable <%1> not found.").arg(Name));
    Problem->GetObjectExprValue(Name, Result);
}

bool TQVKExprVariable::Equals(const TQVKExpr *Other) const
{
    // Compares names, not values: two differently named references are unequal even when both
    // currently hold 5.
    const auto *other = dynamic_cast<const TQVKExprVariable *>(Other);
    return other && other->Name.compare(Name, Qt::CaseInsensitive) == 0;
}

TQVKExprPtr TQVKExprVariable::Clone() const { return std::make_unique<TQVKExprVariable>(Problem, Name); }

void TQVKExprVariable::ToMarkup(bool KeepVariables, QString &Text) const
{
    if (KeepVariables) {
        Text = QLatin1Char('~') + Name;
        return;
    }
    if (!Problem)
        throw EQVKExprError(QStringLiteral("QVKProblem object not set for variable ") + Name);
    Problem->GetObjectMarkupText(Name, Text);
}

namespace {

// Generations are drawn from one counter, so that no two tables, nor two
// states of one table, ever share one.
std::uint64_t NextSymbolGeneration()
{
    // Atomic, so tables made on different threads still draw different numbers. The increment
    // comes first, so the first number is 1 and 0 stays free for a node that has not looked up its
    // place yet.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace

IQVKSymbolTable::IQVKSymbolTable() : m_SymbolGeneration(NextSymbolGeneration()) {}

void IQVKSymbolTable::SymbolsChanged() { m_SymbolGeneration = NextSymbolGeneration(); }

// Reached through Place() when the generations differ; SymbolTable must be set.
void TQVKExprSymbolicVar::FindPlace() const
{
    // The generation is read first: a lookup that raises leaves nothing
    // behind, and the next evaluation looks again.
    const std::uint64_t generation = SymbolTable->SymbolGeneration();
    m_Place = SymbolTable->SymbolValuePlace(Name);
    m_PlaceGeneration = generation;
}

void TQVKExprSymbolicVar::Evaluate(TQVKValue &Result) const
{
    // The table wins over the handler, and the symbol's own name is the last resort.
    if (SymbolTable)
        Result = TQVKValue::FromReal(*Place());
    else if (OnSymbolicValue)
        OnSymbolicValue(this, Name, Result);
    else
        Result = TQVKValue::FromString(Name);
}

TQVKFastValue TQVKExprSymbolicVar::EvaluateFast(TQVKValue &Scratch) const
{
    // Symbols are most of the leaves of a plotted or checked formula, so
    // this spares them the detour through Evaluate.
    if (SymbolTable)
        return {nullptr, *Place()};
    if (!OnSymbolicValue) {
        Scratch = TQVKValue::FromString(Name);
        return {&Scratch, 0.0};
    }
    OnSymbolicValue(this, Name, Scratch);
    return FastAnswer(Scratch);
}

void TQVKExprSymbolicVar::ToText(QString &Text) const { Text = Name; }

bool TQVKExprSymbolicVar::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprSymbolicVar *>(Other);
    return other && other->Name.compare(Name, Qt::CaseInsensitive) == 0;
}

// Being simple lets markup skip brackets: a power gives x@SUP{2} and a minus gives -x.
bool TQVKExprSymbolicVar::IsSimpleTerm() const { return true; }

TQVKExprPtr TQVKExprSymbolicVar::Clone() const { return std::make_unique<TQVKExprSymbolicVar>(Problem, Name); }

void TQVKExprSymbolicVar::ToMarkup(bool, QString &Text) const { Text = Name; }

void TQVKExprStringLiteral::Evaluate(TQVKValue &Result) const
{
    if (!Problem) {
        Result = TQVKValue::FromString(Text);
        return;
    }
    // Expanded text becomes a string value and is not parsed as an expression here.
    Result = TQVKValue::FromString(Problem->ExpandVariablesEx(Text, RawMath ? evfParenthesize | evfRawMath : 0));
}

void TQVKExprStringLiteral::ToText(QString &AText) const { AText = Eval().ToText(); }

bool TQVKExprStringLiteral::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprStringLiteral *>(Other);
    if (!other)
        return false;
    try {
        // Compares expanded texts, so a reference that expands to 5 equals the constant "5". Each
        // side expands through its own Problem.
        return other->Eval().ToText().compare(Eval().ToText(), Qt::CaseInsensitive) == 0;
    } catch (const Exception &) {
        return false; // a reference that cannot be expanded equals nothing
    }
}

TQVKExprPtr TQVKExprStringLiteral::Clone() const { return std::make_unique<TQVKExprStringLiteral>(Problem, Text); }

void TQVKExprStringLiteral::ToMarkup(bool KeepVariables, QString &AText) const
{
    if (KeepVariables) {
        // Inner quotes are doubled so that they do not read as the closing one: a"b is written
        // "a""b".
        AText = QLatin1Char('"') + QString(Text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return;
    }
    AText = Eval().ToText();
}
