#include "problem/QVKMessage.h"

#include "problem/QVKCommaText.h"
#include "problem/QVKElement.h"
#include "problem/QVKProblem.h"

TQVKMessage::TQVKMessage(TQVKProblem *AProblem) : Problem(AProblem), Condition(AProblem)
{
    Condition.BlankIsZero = true;
}

void TQVKMessage::SetProblem(TQVKProblem *AProblem)
{
    Problem = AProblem;
    Condition.Problem = AProblem;
}

void TQVKMessage::Assign(const TQVKMessage &Source)
{
    if (&Source == this)
        return;
    Problem = Source.Problem;
    Steps = Source.Steps;
    Condition.Assign(Source.Condition);
    WidthChars = Source.WidthChars;
    HeightLines = Source.HeightLines;
}

void TQVKMessage::ReadFromXML(TXmlNode Element)
{
    WidthChars = AttrToInt(Element.Attribute(QStringLiteral("cw")), 70);
    HeightLines = AttrToInt(Element.Attribute(QStringLiteral("ch")), 0);
    Steps.clear();
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement()) {
            if (Problem)
                Problem->LogUnknownNode(child);
            continue;
        }
        const QString name = child.Name();
        if (name.compare(QLatin1String("display"), Qt::CaseInsensitive) == 0)
            Steps.append(child.Attribute(QStringLiteral("step")));
        else if (name.compare(QLatin1String("expr"), Qt::CaseInsensitive) == 0)
            Condition.SetText(child.TextContent());
    }
}

void TQVKMessage::WriteToXML(TXmlNode Element)
{
    Element.SetAttribute(QStringLiteral("cw"), QString::number(WidthChars));
    Element.SetAttribute(QStringLiteral("ch"), QString::number(HeightLines));
    if (!Condition.Text().isEmpty())
        Element.AppendElement(QStringLiteral("expr")).AppendText(Condition.Text());
    for (const QString &step : Steps)
        Element.AppendElement(QStringLiteral("display")).SetAttribute(QStringLiteral("step"), step);
}

bool TQVKMessage::IsEmpty() const { return Steps.isEmpty() && TrimText(Condition.Text()).isEmpty(); }

void TQVKMessage::GetStepsCommaText(QString &Text) const { Text = CommaTextOf(Steps); }

void TQVKMessage::RenameStep(const QString &OldName, const QString &NewName)
{
    for (QString &step : Steps)
        if (step.compare(OldName, Qt::CaseInsensitive) == 0)
            step = NewName;
}
