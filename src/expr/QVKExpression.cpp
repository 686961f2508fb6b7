/*
 * Turns expression text into a tree on first use and keeps that tree for later calls. Evaluation,
 * markup and display value each go through Parse first, which rebuilds the tree if it was dropped
 * or if the expanded references now read differently. They then run the tree and rethrow its
 * failures with the expression's text in front.
 */
#include "expr/QVKExpression.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKExprParser.h"

namespace {

bool IsBlank(const QString &Text)
{
    // Tabs, line breaks and other control characters count as blank too, and so does empty text; a
    // no-break space does not.
    for (const QChar c : Text)
        if (c.unicode() > u' ')
            return false;
    return true;
}

} // namespace

TQVKExpression::TQVKExpression(IQVKProblem *AProblem) : Problem(AProblem) {}

TQVKExpression::TQVKExpression(IQVKProblem *AProblem, const QString &AText) : Problem(AProblem)
{
    SetText(AText);
}

TQVKExpression TQVKExpression::CreateWithVariables(IQVKProblem *AProblem)
{
    TQVKExpression expression(AProblem);
    expression.SubstituteVariables = true;
    expression.BlankIsZero = true;
    return expression;
}

TQVKExpression::~TQVKExpression() = default;

TQVKExpression::TQVKExpression(const TQVKExpression &Source) : Problem(Source.Problem) { Assign(Source); }

TQVKExpression &TQVKExpression::operator=(const TQVKExpression &Source)
{
    if (this != &Source)
        Assign(Source);
    return *this;
}

void TQVKExpression::Assign(const TQVKExpression &Source)
{
    Problem = Source.Problem;
    m_Text = Source.m_Text;
    BlankIsZero = Source.BlankIsZero;
    SubstituteVariables = Source.SubstituteVariables;
    // The tree is not shared or cloned; the target parses for itself when next used.
    Clear();
}

void TQVKExpression::SetText(const QString &AText)
{
    // Setting the same text again keeps the parsed tree.
    if (AText != m_Text)
        Clear();
    m_Text = AText;
}

void TQVKExpression::Clear()
{
    m_ExpandedText.clear();
    m_Tree.reset();
}

bool TQVKExpression::IsEmpty() const { return IsBlank(m_Text); }

void TQVKExpression::SetObjectEvalHandler(TQVKObjectEvalEvent Handler)
{
    m_ObjectEvalHandler = std::move(Handler);
    // The parser receives the handlers while it builds the tree, so a tree made with the old ones
    // has to go.
    Clear();
}

void TQVKExpression::SetObjectCheckHandler(TQVKObjectCheckEvent Handler)
{
    m_ObjectCheckHandler = std::move(Handler);
    Clear();
}

void TQVKExpression::Parse()
{
    const int flags = (ParenthesizeValues ? evfParenthesize : 0) | (RawMath ? evfRawMath : 0);
    const bool expand = SubstituteVariables && Problem;
    QString expanded;
    if (expand) {
        // Expansion runs on every call, even with a tree in place, because the objects may have
        // changed. If ~a+1 expanded to 2+1 before and now gives 3+1, the old tree is dropped.
        expanded = Problem->ExpandVariablesEx(m_Text, flags);
        if (expanded.compare(m_ExpandedText, Qt::CaseInsensitive) != 0)
            Clear();
    }
    // Options such as MarkFunctionPowers are read only below, so changing one does not affect a
    // tree already kept.
    if (m_Tree)
        return;
    // Tests the text as written, so a reference that expands to nothing still goes to the parser.
    if (BlankIsZero && IsBlank(m_Text)) {
        m_Tree = std::make_unique<TQVKExprLiteral>(TQVKValue::FromInteger(0));
        return;
    }
    m_ExpandedText = expand ? expanded : m_Text;
    // Bars are marked in a copy, since m_ExpandedText must stay comparable with the next plain
    // expansion.
    QString prepared = m_ExpandedText;
    TQVKExprParser::MarkClosingBars(prepared);

    TQVKExprParserX parser;
    parser.Problem = Problem;
    parser.RawMath = RawMath;
    parser.MarkFunctionPowers = MarkFunctionPowers;
    parser.NumberedObjects = TQVKNumberedObjectsScope::Covers(this);
    parser.OnSymbolicVariable = OnSymbolicVariable;
    parser.OnSymbolicValue = OnSymbolicValue;
    parser.ObjectEvalHandler = m_ObjectEvalHandler;
    parser.ObjectCheckHandler = m_ObjectCheckHandler;
    parser.OnError = [this](TQVKExprParser *P, const TQVKParseError &E) { OnParseError(P, E); };
    parser.Load(prepared);
    parser.Execute();
    // Assigned last: an exception leaving Execute keeps m_Tree null, and the next call parses
    // again.
    m_Tree = std::move(parser.Root);
}

void TQVKExpression::OnParseError(TQVKExprParser *, const TQVKParseError &Error)
{
    // Passing all arguments in one arg call keeps a "%2" inside the user's text from being
    // replaced. The column shown is one less than the parser's: 5 is reported as 4.
    throw TQVKParseException(QStringLiteral("Error in expression: %1\r\n%2 near column %3")
                                 .arg(m_Text, TQVKExprParser::ErrorMessage(Error.Number, Error.Data),
                                      QString::number(Error.Col - 1)));
}

void TQVKExpression::RaiseEvalError(const Exception &Failure) const
{
    throw EQVKEvalError(QStringLiteral("Error evaluating expression: %1\r\n%2").arg(m_Text, Failure.Message));
}

void TQVKExpression::Evaluate(TQVKValue &Value)
{
    // Stays outside the try, so a syntax error keeps its own message and is not wrapped as an
    // evaluation error.
    Parse();
    if (!m_Tree) {
        Value = TQVKValue::Null();
        return;
    }
    try {
        const TQVKArrayBudget budget;
        m_Tree->Evaluate(Value);
    } catch (const Exception &e) {
        RaiseEvalError(e);
    }
}

void TQVKExpression::GetMarkup(QString &AText)
{
    Parse();
    if (!m_Tree) {
        AText.clear();
        return;
    }
    try {
        const TQVKArrayBudget budget;
        // False asks for references to be written as their objects' markup rather than as ~name.
        m_Tree->ToMarkup(false, AText);
    } catch (const Exception &e) {
        RaiseEvalError(e);
    }
}

void TQVKExpression::GetDisplayValue(TQVKValue &Value)
{
    Parse();
    if (!m_Tree) {
        Value = TQVKValue::Null();
        return;
    }
    try {
        const TQVKArrayBudget budget;
        // Differs from Evaluate for a lone reference, which here asks the problem for
        // GetObjectExprValue instead of GetObjectValue.
        m_Tree->GetDisplayValue(Value);
    } catch (const Exception &e) {
        RaiseEvalError(e);
    }
}
