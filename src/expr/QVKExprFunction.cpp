#include "expr/QVKExprFunction.h"

#include <QStringList>

namespace {
const char *const FunctionNames[QVKFunctionCount] = {
    "abs",    "sin",     "cos",     "tan",       "arcsin",  "arccos",    "arctan",   "exp",     "log",
    "sqrt",   "ln",      "floor",   "ceil",      "logx",    "rtx",       "gcf",      "div",     "mod",
    "min",    "max",     "perm",    "comb",      "simpab",  "simpba",    "gcs",      "gcsr",    "lcm",
    "trunc",  "round",   "fact",    "divx",      "sec",     "csc",       "cot",      "arcsec",  "arccsc",
    "arccot", "IfThen",  "FillArray", "SubArray", "Frac2Mnum", "EqCase", "NEqCase",  "sinh",    "cosh",
    "tanh",   "csch",    "sech",    "coth",      "arcsinh", "arccosh",   "arctanh",  "arccsch", "arcsech",
    "arccoth"};
} // namespace

QString QVKFunctionName(int Code)
{
    if (Code < 0 || Code >= QVKFunctionCount)
        return {};
    return QString::fromLatin1(FunctionNames[Code]);
}

int QVKFunctionCode(const QString &Name)
{
    for (int i = 0; i < QVKFunctionCount; ++i)
        if (Name == QLatin1String(FunctionNames[i]))
            return i;
    return -1;
}

TQVKExprFunction::TQVKExprFunction(int ACode, TQVKExprList_t AArgs) : Code(std::uint8_t(ACode))
{
    for (auto &a : AArgs)
        AddArg(std::move(a));
}

void TQVKExprFunction::AddArg(TQVKExprPtr Node)
{
    if (Node)
        Args.push_back(std::move(Node));
}

void TQVKExprFunction::Evaluate(TQVKValue &Result) const
{
    TQVKValue a = Args.empty() ? TQVKValue() : Args[0]->Eval();
    Result = Compute(a, TQVKValue::FromInteger(0), TQVKValue::FromInteger(0));
}

TQVKValue TQVKExprFunction::Compute(const TQVKValue &, const TQVKValue &, const TQVKValue &) const
{
    throw EQVKExprError(QStringLiteral("function not yet implemented"));
}

TQVKValue TQVKExprFunction::MinMax() const
{
    throw EQVKExprError(QStringLiteral("function not yet implemented"));
}

void TQVKExprFunction::ToText(QString &Text) const
{
    QStringList parts;
    for (const auto &a : Args)
        parts << a->AsText();
    Text = Name() + QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

int TQVKExprFunction::GetChildCount() const
{
    return int(Args.size());
}

TQVKExpr *TQVKExprFunction::GetChild(int Index) const
{
    if (Index < 0 || Index >= int(Args.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return Args[size_t(Index)].get();
}

void TQVKExprFunction::SetChild(int Index, TQVKExprPtr Node)
{
    if (Index >= 0 && Index < int(Args.size()))
        Args[size_t(Index)] = std::move(Node);
    else if (Index == int(Args.size()))
        Args.push_back(std::move(Node));
    else
        throw EQVKExprError(QStringLiteral("Can not add expression at position %1").arg(Index));
}

bool TQVKExprFunction::HasRequiredCommas() const
{
    for (const auto &a : Args)
        if (!a->HasRequiredCommas())
            return false;
    return true;
}

bool TQVKExprFunction::Equals(const TQVKExpr *Other) const
{
    const auto *o = dynamic_cast<const TQVKExprFunction *>(Other);
    if (!o || o->Code != Code || o->Args.size() != Args.size())
        return false;
    for (size_t i = 0; i < Args.size(); ++i)
        if (!o->Args[i]->Equals(Args[i].get()))
            return false;
    return true;
}

bool TQVKExprFunction::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    const auto *o = dynamic_cast<const TQVKExprFunction *>(Other);
    if (!o || o->Code != Code || o->Args.size() != Args.size())
        return false;
    for (size_t i = 0; i < Args.size(); ++i)
        if (!Args[i]->IsSimilar(o->Args[i].get(), Option))
            return false;
    return true;
}

bool TQVKExprFunction::IsSimpleTerm() const
{
    return true;
}

TQVKExprPtr TQVKExprFunction::Clone() const
{
    auto f = std::make_unique<TQVKExprFunction>(Code);
    for (const auto &a : Args)
        f->AddArg(a->Clone());
    return f;
}

TQVKExprPtr TQVKExprFunction::Normalize() const
{
    return Clone();
}

TQVKExprPtr TQVKExprFunction::Simplify(IQVKProblem *, const QString &) const
{
    return Clone();
}

QString TQVKExprFunction::ArgumentMarkup(bool KeepVariables) const
{
    QStringList parts;
    for (const auto &a : Args)
        parts << a->AsMarkup(KeepVariables);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

void TQVKExprFunction::ToMarkup(bool KeepVariables, QString &Text) const
{
    Text = Name() + ArgumentMarkup(KeepVariables);
}

TQVKExprFunction::TMixedParts TQVKExprFunction::MixedNumberParts() const
{
    return {0, 0, 1};
}
