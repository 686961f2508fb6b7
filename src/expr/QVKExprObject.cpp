/*
 * Works out, prints and copies expression nodes that mostly get their value from outside the tree:
 * an object call asks its handler, while a model call, a math request and a SYMEQ check ask the
 * problem. The Reduce node instead wraps one operand and simplifies it when markup is made. Object
 * and model calls share the helpers that turn an argument list into one array value or a
 * parenthesised text. Their arguments must be added before the reference or count is checked.
 * Without a problem a model call raises, a math request yields an error text and SYMEQ yields
 * false.
 */
#include "expr/QVKExprObject.h"
#include "expr/QVKExprProgram.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKAnswerRules.h"

namespace {

// No arguments give a default value, not an empty array, while a single argument still arrives as
// an array of one element. The receiver can therefore index its arguments the same way for one as
// for several.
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

// An empty list yields no parentheses at all; arguments 1 and 2 yield "(1,2)". KeepVariables
// matters only when Markup is set.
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
    // The test runs on the signed index, before the cast: -1 cast to size_t would become a huge
    // position. The pointer handed back still belongs to the list.
    if (Index < 0 || Index >= int(Args.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return Args[size_t(Index)].get();
}

TQVKExprList_t CloneArgs(const TQVKExprList_t &Args)
{
    TQVKExprList_t copies;
    copies.reserve(Args.size());
    for (const TQVKExprPtr &arg : Args)
        copies.push_back(arg->Clone());
    return copies;
}

} // namespace

// ---------------------------------------------------------------------------
// Object call

TQVKExprObject::TQVKExprObject(const QString &TokenText) : TQVKExpr(Kind)
{
    // Only the first dot splits, so "@@a.b.c" starts as the name "@@a" and the member "b.c". One
    // "@" is then dropped and a second one becomes "$", which leaves the name "$a".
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
    // Null nodes are dropped here because evaluation, text and cloning dereference the entries
    // without a test.
    if (Node)
        Args.push_back(std::move(Node));
}

TQVKExpr *TQVKExprObject::GetArg(int Index) const { return ArgAt(Args, Index); }

void TQVKExprObject::CheckReference()
{
    // The count is taken at this moment, so call this after the last AddArg. Without a handler the
    // reference is accepted unchecked.
    if (CheckHandler)
        CheckHandler(this, Name, Member, ArgCount());
}

void TQVKExprObject::Evaluate(TQVKValue &Result) const
{
    // The handler comes first, even for a name without a member, and the arguments are evaluated
    // before it is called.
    if (EvalHandler) {
        EvalHandler(this, Name, Member, ArgumentValue(Args), Result);
        return;
    }
    // With no handler a bare name stands for its own text. Arguments are neither evaluated nor
    // shown here: "@a(1)" gives "@a".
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

// Not even a node and its own clone compare equal: the value rests with the handler, so matching
// names and arguments prove nothing about it.
bool TQVKExprObject::Equals(const TQVKExpr *) const { return false; }

TQVKExprPtr TQVKExprObject::Clone() const
{
    // A copy that lost its arguments or handlers would evaluate to something
    // else (or raise "No event setup"), which breaks every caller that
    // clones a tree to rework it, so the copy keeps both.
    auto copy = std::make_unique<TQVKExprObject>(QString());
    // The parts are set directly after building from an empty token, so a stored name or member is
    // not split and stripped a second time.
    copy->Name = Name;
    copy->Member = Member;
    copy->Args = CloneArgs(Args);
    copy->EvalHandler = EvalHandler;
    copy->CheckHandler = CheckHandler;
    return copy;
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
    // Without a problem there is no model manager to ask (model formulas are
    // parsed that way): the call is accepted here and fails when evaluated,
    // with the message that says why.
    if (!Problem)
        return;
    // The sign carries the kind of limit: -2 means at least two arguments, so one raises and five
    // pass; 3 means exactly three, so four raise as well. Zero means no arguments, not a minimum
    // of zero.
    const int count = Problem->GetModelArgCount(Name);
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
    // Arguments are evaluated before the problem is tested, so an error inside an argument is
    // raised ahead of the missing problem.
    const TQVKValue args = ArgumentValue(Args);
    if (!Problem)
        throw EQVKExprError(QStringLiteral("No problem has been assigned to Model manager"));
    Problem->EvaluateModel(Name, args, Result);
}

void TQVKExprModel::ToText(QString &Text) const { Text = Name + JoinArgs(Args, false, false); }

bool TQVKExprModel::Equals(const TQVKExpr *) const { return false; }

TQVKExprPtr TQVKExprModel::Clone() const
{
    // Without its arguments the copy would ask the model for a value of
    // nothing; it keeps them, as the object call does.
    auto copy = std::make_unique<TQVKExprModel>(Problem, Name);
    copy->Args = CloneArgs(Args);
    return copy;
}

void TQVKExprModel::ToMarkup(bool KeepVariables, QString &Text) const { Text = Name + JoinArgs(Args, true, KeepVariables); }

// ---------------------------------------------------------------------------
// MATH and MEVAL

void TQVKExprMath::Evaluate(TQVKValue &Result) const
{
    QString text = Operand->Eval().ToText();
    if (!Problem) {
        // No document, no math server: the failure reads like a failed
        // request, and like one it is not raised.
        Result = TQVKValue::FromString(QStringLiteral("Error: Math Server not available."));
        return;
    }
    // Variables are expanded before the comparison below, so a changed variable value changes the
    // text and leads to a new request.
    text = Problem->ExpandVariablesEx(text, evfParenthesize);
    // Nothing remembered reads as the empty text answered for the empty
    // request, so an empty text never goes to the server.
    if (text != m_LastRequest) {
        // The request text is stored only after the answer has arrived. If the call raises, the
        // old pair stays intact and the next evaluation asks again.
        m_LastAnswer = Problem->RequestMathText(text, IsEvaluate);
        m_LastRequest = text;
    }
    Result = TQVKValue::FromString(m_LastAnswer);
}

// Printing evaluates the node, so it may send a request.
void TQVKExprMath::ToText(QString &Text) const { Text = Eval().ToText(); }

bool TQVKExprMath::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprMath *>(Other);
    return other && other->IsEvaluate == IsEvaluate && Operand->Equals(other->Operand.get());
}

// The remembered answer is not handed to the copy, which makes its own first request.
TQVKExprPtr TQVKExprMath::Clone() const { return std::make_unique<TQVKExprMath>(Problem, IsEvaluate, Operand->Clone()); }

void TQVKExprMath::ToMarkup(bool KeepVariables, QString &Text) const
{
    // Keeping variables writes the call itself without evaluating it; otherwise the answer takes
    // its place.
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
    // Evaluation does not simplify the operand tree; only a complex value is reduced, and other
    // values pass through unchanged.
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
    // The operand must not be null, since the other methods use it without a test.
    TQVKExprEdited();
    Operand = std::move(Node);
}

// These queries describe the operand as written, not its simplified form: for a wrapped 2/4,
// IsReducedFraction asks about 2/4 and not about 1/2.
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
    // A wrapped operand does not equal the same operand unwrapped. The template and the problem
    // play no part in the comparison.
    const auto *other = dynamic_cast<const TQVKExprReduce *>(Other);
    return other && Operand->Equals(other->Operand.get());
}

bool TQVKExprReduce::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    const auto *other = dynamic_cast<const TQVKExprReduce *>(Other);
    return other && Operand->IsSimilar(other->Operand.get(), Option);
}

TQVKExprPtr TQVKExprReduce::Clone() const { return std::make_unique<TQVKExprReduce>(Problem, Template, Operand->Clone()); }

// The wrapper is dropped, and its template with it: the result is the normalized operand alone.
TQVKExprPtr TQVKExprReduce::Normalize() const { return Operand->Normalize(); }

void TQVKExprReduce::ToMarkup(bool KeepVariables, QString &Text) const
{
    // The simplified tree is temporary and built anew on each call; a null result gives empty
    // markup.
    const TQVKExprPtr simplified = GetSimplified();
    Text = simplified ? simplified->AsMarkup(KeepVariables) : QString();
}

// ---------------------------------------------------------------------------
// SYMEQ

std::function<void(const QString &Text)> TQVKExprSimEq::CopyToClipboard;

TQVKExprSimEq::TQVKExprSimEq(IQVKProblem *AProblem, const QString &AResponseText, const QString &ASolutionText,
                             const QString &ARuleName)
    : ResponseText(AResponseText), SolutionText(ASolutionText), RuleName(ARuleName), Problem(AProblem)
{
    // The rule name is resolved once, here. An unknown name raises from the constructor, so an
    // existing node holds an index that ToText can use in the rule table.
    const int rule = FindAnswerRule(RuleName);
    if (rule >= 0) {
        Rule = std::uint8_t(rule);
        return;
    }
    QString message = QLatin1Char('"') + RuleName + QStringLiteral("\" is not a valid answer rule.  Valid rules are:\r\n");
    for (const TQVKAnswerRuleInfo &info : QVKAnswerRules) {
        // The quoted key is padded to 22 characters to line up the names: a key of 4 letters takes
        // 6 with its quotes and gets 16 spaces.
        const QString key = QLatin1Char('"') + QLatin1String(info.Key) + QLatin1Char('"');
        message += QStringLiteral("\r\n  ") + key.leftJustified(22) + QStringLiteral("\t- ") + QLatin1String(info.Name);
    }
    if (CopyToClipboard) {
        try {
            CopyToClipboard(message);
        } catch (...) {
            // The copy is a convenience; the parse error below is what counts.
        }
    }
    throw EQVKExprError(message);
}

void TQVKExprSimEq::Evaluate(TQVKValue &Result) const
{
    bool correct = false;
    try {
        QString response = ResponseText;
        QString solution = SolutionText;
        if (Problem) {
            // Expansion works on local copies at each evaluation, so the stored texts keep their
            // variables and the verdict follows the current values.
            response = Problem->ExpandVariablesEx(response, evfResponse);
            solution = Problem->ExpandVariablesEx(solution, evfResponse);
        }
        // The problem judges with the answer evaluator, which never raises
        // for the texts themselves; a reference that cannot be expanded is a
        // bad text all the same. Without a problem there is no judge.
        correct = Problem && Problem->CheckSymbolicEquation(response, solution, Rule);
    } catch (const Exception &) {
        correct = false;
    }
    Result = TQVKValue::FromBoolean(correct);
}

void TQVKExprSimEq::ToText(QString &Text) const
{
    // The three texts go in through one arg call, which replaces the markers in a single pass;
    // with chained calls a "%2" inside the response would be taken for a marker.
    Text = QStringLiteral("SYMEQ[\"%1\",\"%2\",\"%3\"]")
               .arg(ResponseText, SolutionText, QLatin1String(QVKAnswerRules[Rule].Key));
}

bool TQVKExprSimEq::Equals(const TQVKExpr *) const { return false; }

TQVKExprPtr TQVKExprSimEq::Clone() const
{
    // The constructor looks the rule up again from its name, which already resolved when this node
    // was built.
    return std::make_unique<TQVKExprSimEq>(Problem, ResponseText, SolutionText, RuleName);
}

// The check leaves no trace in markup; its result is available only through evaluation.
void TQVKExprSimEq::ToMarkup(bool, QString &Text) const { Text.clear(); }
