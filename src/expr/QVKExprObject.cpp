#include "expr/QVKExprObject.h"

#include "expr/IQVKProblem.h"

namespace {

TQVKValue ArgumentValue(const TQVKExprList_t &Args)
{
    if (Args.empty())
        return TQVKValue();
    TQVKValueArray values;
    values.reserve(Args.size());
    for (const TQVKExprPtr &arg : Args)
        values.push_back(arg->Eval());
    return TQVKValue::FromArray(std::move(values));
}

QString JoinArgs(const TQVKExprList_t &Args, bool Markup, bool KeepVariables)
{
    if (Args.empty())
        return QString();
    QString text = QStringLiteral("(");
    for (size_t i = 0; i < Args.size(); ++i) {
        if (i)
            text += QLatin1Char(',');
        text += Markup ? Args[i]->AsMarkup(KeepVariables) : Args[i]->AsText();
    }
    return text + QLatin1Char(')');
}

TQVKExpr *ArgAt(const TQVKExprList_t &Args, int Index)
{
    if (Index < 0 || Index >= int(Args.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return Args[size_t(Index)].get();
}

const char *const kRuleNames[11] = {
    "Accept any form",
    "Accept similar form",
    "Accept only specified answer",
    "Text comparison",
    "Fully-Reduced Number, Fraction or Mixed Number",
    "Any Numeric",
    "Numeric Fraction no operations",
    "Numeric with multiplication only",
    "Single non-reduced fraction",
    "Any non-reduced fraction",
    "Do not accept decimal equivalents",
};

} // namespace

const char *const QVKAnswerRuleKeys[11] = {"anyform",     "similarform",  "exact",        "text",
                                           "reducednum",  "numeric",      "numericfrac",  "numericmult",
                                           "noevalfrac",  "noreducefrac", "nodecimalequiv"};

// ---------------------------------------------------------------------------
// Object call

TQVKExprObject::TQVKExprObject(const QString &TokenText)
{
    const qsizetype dot = TokenText.indexOf(QLatin1Char('.'));
    Name = dot < 0 ? TokenText : TokenText.left(dot);
    Member = dot < 0 ? QString() : TokenText.mid(dot + 1, 9999);
    if (Name.startsWith(QLatin1Char('@')))
        Name.remove(0, 1);
    if (Name.startsWith(QLatin1Char('@')))
        Name[0] = QLatin1Char('$');
}

void TQVKExprObject::AddArg(TQVKExprPtr Node)
{
    if (Node)
        Args.push_back(std::move(Node));
}

TQVKExpr *TQVKExprObject::GetArg(int Index) const { return ArgAt(Args, Index); }

void TQVKExprObject::CheckReference()
{
    if (CheckHandler)
        CheckHandler(this, Name, Member, ArgCount());
}

void TQVKExprObject::Evaluate(TQVKValue &Result) const
{
    if (EvalHandler) {
        EvalHandler(this, Name, Member, ArgumentValue(Args), Result);
        return;
    }
    if (Member.isEmpty()) {
        Result = TQVKValue::FromString(QLatin1Char('@') + Name);
        return;
    }
    throw EQVKExprError(QStringLiteral("No event setup for object <%1.%2>").arg(Name, Member));
}

void TQVKExprObject::ToText(QString &Text) const
{
    Text = QLatin1Char('@') + Name;
    if (!Member.isEmpty())
        Text += QLatin1Char('.') + Member;
    Text += JoinArgs(Args, false, false);
}

bool TQVKExprObject::Equals(const TQVKExpr *) const { return false; }

TQVKExprPtr TQVKExprObject::Clone() const
{
    // The token form is rebuilt so that the copy splits the same way.
    QString token = Name.startsWith(QLatin1Char('$')) ? QStringLiteral("@@") + Name.mid(1) : QLatin1Char('@') + Name;
    if (!Member.isEmpty())
        token += QLatin1Char('.') + Member;
    return std::make_unique<TQVKExprObject>(token);
}

void TQVKExprObject::ToMarkup(bool KeepVariables, QString &Text) const
{
    Text = QLatin1Char('@') + Name;
    if (!Member.isEmpty())
        Text += QLatin1Char('.') + Member;
    Text += JoinArgs(Args, true, KeepVariables);
}

// ---------------------------------------------------------------------------
// Model call

void TQVKExprModel::AddArg(TQVKExprPtr Node)
{
    if (Node)
        Args.push_back(std::move(Node));
}

TQVKExpr *TQVKExprModel::GetArg(int Index) const { return ArgAt(Args, Index); }

void TQVKExprModel::CheckArgCount()
{
    const int count = Problem ? Problem->GetModelArgCount(Name) : 0;
    const int given = ArgCount();
    if (count < 0 && given < -count)
        throw EQVKExprError(QStringLiteral("Model %1 requires a minimum of %2 argument(s).  Only %3 arguments specified")
                                .arg(Name)
                                .arg(-count)
                                .arg(given));
    if (count >= 0 && given != count)
        throw EQVKExprError(QStringLiteral("Model %1 expected %2 arguments.  Only %3 arguments specified")
                                .arg(Name)
                                .arg(count)
                                .arg(given));
}

void TQVKExprModel::Evaluate(TQVKValue &Result) const
{
    const TQVKValue args = ArgumentValue(Args);
    if (!Problem)
        throw EQVKExprError(QStringLiteral("No problem has been assigned to Model manager"));
    Problem->EvaluateModel(Name, args, Result);
}

void TQVKExprModel::ToText(QString &Text) const { Text = Name + JoinArgs(Args, false, false); }

bool TQVKExprModel::Equals(const TQVKExpr *) const { return false; }

TQVKExprPtr TQVKExprModel::Clone() const { return std::make_unique<TQVKExprModel>(Problem, Name); }

void TQVKExprModel::ToMarkup(bool KeepVariables, QString &Text) const { Text = Name + JoinArgs(Args, true, KeepVariables); }

// ---------------------------------------------------------------------------
// MATH and MEVAL

void TQVKExprMath::Evaluate(TQVKValue &Result) const
{
    QString text = Operand->Eval().ToText();
    if (!Problem) {
        // No document, no math server: the failure reads like a failed request.
        Result = TQVKValue::FromString(QStringLiteral("Error: Math Server not available."));
        return;
    }
    text = Problem->ExpandVariablesEx(text, evfParenthesize);
    Result = TQVKValue::FromString(Problem->RequestMathText(text, IsEvaluate));
}

void TQVKExprMath::ToText(QString &Text) const { Text = Eval().ToText(); }

bool TQVKExprMath::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprMath *>(Other);
    return other && other->IsEvaluate == IsEvaluate && Operand->Equals(other->Operand.get());
}

TQVKExprPtr TQVKExprMath::Clone() const { return std::make_unique<TQVKExprMath>(Problem, IsEvaluate, Operand->Clone()); }

void TQVKExprMath::ToMarkup(bool KeepVariables, QString &Text) const
{
    if (KeepVariables)
        Text = (IsEvaluate ? QStringLiteral("meval(") : QStringLiteral("math(")) + Operand->AsMarkup(true) +
               QLatin1Char(')');
    else
        Text = Eval().ToText();
}

// ---------------------------------------------------------------------------
// REDUCE

TQVKExprPtr TQVKExprReduce::GetSimplified() const { return Operand->Simplify(Problem, Template); }

void TQVKExprReduce::Evaluate(TQVKValue &Result) const
{
    TQVKValue v;
    Operand->Evaluate(v);
    Result = v.IsComplex() ? ComplexReduce(v) : v;
}

void TQVKExprReduce::ToText(QString &Text) const
{
    Text = QStringLiteral("Reduce[") + Operand->AsMarkup(false) + QLatin1Char(']');
}

int TQVKExprReduce::GetChildCount() const { return 1; }

TQVKExpr *TQVKExprReduce::GetChild(int Index) const
{
    if (Index != 0)
        QVKExprIndexError();
    return Operand.get();
}

void TQVKExprReduce::SetChild(int Index, TQVKExprPtr Node)
{
    if (Index != 0)
        QVKExprIndexError();
    Operand = std::move(Node);
}

bool TQVKExprReduce::IsNumber() const { return Operand->IsNumber(); }
bool TQVKExprReduce::IsConstant() const { return Operand->IsConstant(); }
bool TQVKExprReduce::IsSimpleQuotient() const { return Operand->IsSimpleQuotient(); }
bool TQVKExprReduce::IsFraction() const { return Operand->IsFraction(); }
bool TQVKExprReduce::IsReducedFraction() const { return Operand->IsReducedFraction(); }
bool TQVKExprReduce::IsNumericProduct() const { return Operand->IsNumericProduct(); }
bool TQVKExprReduce::IsInteger() const { return Operand->IsInteger(); }
bool TQVKExprReduce::HasRequiredCommas() const { return Operand->HasRequiredCommas(); }
bool TQVKExprReduce::IsMixedNumber() const { return Operand->IsMixedNumber(); }
const TQVKExpr *TQVKExprReduce::FindDivision() const { return Operand->FindDivision(); }
const TQVKExpr *TQVKExprReduce::FindOrderedPair() const { return Operand->FindOrderedPair(); }

bool TQVKExprReduce::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprReduce *>(Other);
    return other && Operand->Equals(other->Operand.get());
}

bool TQVKExprReduce::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    const auto *other = dynamic_cast<const TQVKExprReduce *>(Other);
    return other && Operand->IsSimilar(other->Operand.get(), Option);
}

TQVKExprPtr TQVKExprReduce::Clone() const { return std::make_unique<TQVKExprReduce>(Problem, Template, Operand->Clone()); }

TQVKExprPtr TQVKExprReduce::Normalize() const { return Operand->Normalize(); }

void TQVKExprReduce::ToMarkup(bool KeepVariables, QString &Text) const
{
    const TQVKExprPtr simplified = GetSimplified();
    Text = simplified ? simplified->AsMarkup(KeepVariables) : QString();
}

// ---------------------------------------------------------------------------
// SYMEQ

TQVKExprSimEq::TQVKExprSimEq(IQVKProblem *AProblem, const QString &AResponseText, const QString &ASolutionText,
                             const QString &ARuleName)
    : ResponseText(AResponseText), SolutionText(ASolutionText), RuleName(ARuleName), Problem(AProblem)
{
    for (int i = 0; i < 11; ++i)
        if (RuleName.compare(QLatin1String(QVKAnswerRuleKeys[i]), Qt::CaseInsensitive) == 0) {
            Rule = std::uint8_t(i);
            return;
        }
    QString message = QLatin1Char('"') + RuleName + QStringLiteral("\" is not a valid answer rule.  Valid rules are:\r\n");
    for (int i = 0; i < 11; ++i) {
        const QString key = QLatin1Char('"') + QLatin1String(QVKAnswerRuleKeys[i]) + QLatin1Char('"');
        message += QStringLiteral("\r\n  ") + key.leftJustified(22) + QStringLiteral("\t- ") +
                   QLatin1String(kRuleNames[i]);
    }
    throw EQVKExprError(message);
}

void TQVKExprSimEq::Evaluate(TQVKValue &Result) const
{
    bool correct = false;
    if (Problem) {
        try {
            correct = Problem->CheckSymbolicEquation(Problem->ExpandVariablesEx(ResponseText, evfResponse),
                                                     Problem->ExpandVariablesEx(SolutionText, evfResponse), Rule);
        } catch (const Exception &) {
            correct = false; // bad answer texts make it false
        }
    }
    Result = TQVKValue::FromBoolean(correct);
}

void TQVKExprSimEq::ToText(QString &Text) const
{
    Text = QStringLiteral("SYMEQ[\"%1\",\"%2\",\"%3\"]").arg(ResponseText, SolutionText, RuleName);
}

bool TQVKExprSimEq::Equals(const TQVKExpr *) const { return false; }

TQVKExprPtr TQVKExprSimEq::Clone() const
{
    return std::make_unique<TQVKExprSimEq>(Problem, ResponseText, SolutionText, RuleName);
}

void TQVKExprSimEq::ToMarkup(bool, QString &Text) const { Text.clear(); }
