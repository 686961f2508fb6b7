#include "answers/QVKFormula.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKValue.h"
#include "problem/QVKProblem.h"
#include "utils/AttrReaders.h"

TQVKFormula::TQVKFormula(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner)
{
    ElementName = QStringLiteral("formula");
    DoFunc = TQVKProblem::Subject != qvkSubjectEcon;
}

void TQVKFormula::Assign(const TQVKNamedObject *Source)
{
    if (const auto *f = dynamic_cast<const TQVKFormula *>(Source)) {
        Comments = f->Comments;
        Expr = f->Expr;
        DoFunc = f->DoFunc;
        CommaNumbers = f->CommaNumbers;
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
                Problem->LogUnknownNode(child);
            continue;
        }
        if (child.Name().compare(QLatin1String("expr"), Qt::CaseInsensitive) == 0)
            Expr = child.TextContent();
    }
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

QString TQVKFormula::ExpandedExpr() { return Problem ? Problem->ExpandVariablesEx(Expr, evfSymbolicEq) : Expr; }

bool TQVKFormula::HasInput(const QString &Markup) { return Markup.contains(QLatin1String("@INPUT"), Qt::CaseInsensitive); }
