/*
 * Keeps a piece of equation markup, reads and writes it, and expands its variables on request.
 * Expr holds the markup as written; ExpandedExpr works on it anew at each call, so a change of
 * variables does not reach what WriteToXML saves. Reading refuses markup whose input box names the
 * formula itself, before a control can be built from it. Making and refreshing the control is
 * handed to the shared kind functions.
 */
#include "answers/QVKFormula.h"

#include "answers/AnswerControlKinds.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "utils/AttrReaders.h"
#include "utils/Exceptions.h"

namespace {

// True when Expr embeds the input of the object called Name: showing it
// would make a control that holds itself, without end.
bool EmbedsItself(const QString &Expr, const QString &Name)
{
    // "@INPUT", any case, blanks, then the name in braces.
    const QLatin1String tag("@INPUT");
    for (qsizetype at = Expr.indexOf(tag, 0, Qt::CaseInsensitive); at >= 0;
         at = Expr.indexOf(tag, at + 1, Qt::CaseInsensitive)) {
        qsizetype open = at + tag.size();
        while (open < Expr.size() && Expr.at(open).isSpace())
            ++open;
        // A tag without a brace is no input box; the search goes on behind it.
        if (open == Expr.size() || Expr.at(open) != QLatin1Char('{'))
            continue;
        const qsizetype close = Expr.indexOf(QLatin1Char('}'), open + 1);
        // With no closing brace from here to the end, a later tag cannot have one either.
        if (close < 0)
            break;
        QString embedded = Expr.sliced(open + 1, close - open - 1).trimmed();
        at = close;
        // A property of the object ("f.output") is still the object.
        const qsizetype dot = embedded.indexOf(QLatin1Char('.'));
        // In a formula called "f", the text "@INPUT { F.output }" yields "F.output", is cut to "F"
        // and matches, as case is ignored. A formula without a name matches nothing.
        if (dot >= 0)
            embedded.truncate(dot);
        if (!Name.isEmpty() && embedded.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

TQVKFormula::TQVKFormula(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner)
{
    ElementName = QStringLiteral("formula");
    // This default holds for a formula made in code; ReadFromXML replaces it, and there a missing
    // "dofunc" means false.
    DoFunc = !IQVKProblemHost::SubjectIsEconomics();
}

void TQVKFormula::Assign(const TQVKNamedObject *Source)
{
    if (const auto *f = dynamic_cast<const TQVKFormula *>(Source)) {
        Comments = f->Comments;
        Expr = f->Expr;
        DoFunc = f->DoFunc;
        CommaNumbers = f->CommaNumbers;
        // A problem already set is kept, so a copy made for another problem stays there. The name
        // is not copied.
        if (!Problem)
            Problem = f->Problem;
        return;
    }
    TQVKNamedObject::Assign(Source);
}

void TQVKFormula::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    DoFunc = AttrToBool(Element.Attribute(QStringLiteral("dofunc")), false);
    CommaNumbers = AttrToBool(Element.Attribute(QStringLiteral("commanumbers")), false);
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement()) {
            if (Problem)
                ProblemHost()->LogUnknownNode(child);
            continue;
        }
        // When there are several "expr" children, the last one wins.
        if (child.Name().compare(QLatin1String("expr"), Qt::CaseInsensitive) == 0)
            Expr = child.TextContent();
    }
    // The test needs the name, which the inherited reading has set by now. Expr is already filled
    // when this throws, so the caller must drop the object rather than go on with it.
    if (EmbedsItself(Expr, Name()))
        throw EConvertError(QStringLiteral("Formula %1 embeds its own input; it is left out.").arg(Name()));
}

void TQVKFormula::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    if (DoFunc)
        Element.SetAttribute(QStringLiteral("dofunc"), QStringLiteral("1"));
    if (CommaNumbers)
        Element.SetAttribute(QStringLiteral("commanumbers"), QStringLiteral("1"));
    Element.AppendElement(QStringLiteral("expr")).AppendText(Expr);
}

void TQVKFormula::GetProperty(const QString &PropName, TQVKValue &Value)
{
    if (PropName.isEmpty())
        Value = TQVKValue::FromString(Expr);
    else
        TQVKNamedObject::GetProperty(PropName, Value);
}

QString TQVKFormula::ExpandedExpr() { return Problem ? ProblemHost()->ExpandVariablesEx(Expr, evfSymbolicEq) : Expr; }

bool TQVKFormula::HasInput(const QString &Markup) { return Markup.contains(QLatin1String("@INPUT"), Qt::CaseInsensitive); }

QObject *TQVKFormula::CreateControl(QObject *View, const QString &Params, const QString &PropertyName)
{
    return MakeKindControl(*this, View, Params, PropertyName);
}

void TQVKFormula::UpdateControl(QObject *View, QObject *Control, int &Baseline)
{
    UpdateKindControl(*this, View, Control, Baseline);
}
