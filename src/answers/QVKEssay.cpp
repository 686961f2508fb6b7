#include "answers/QVKEssay.h"

#include "platform/xml/XmlDom.h"
#include "problem/QVKProblem.h"
#include "utils/Exceptions.h"

TQVKEssay::TQVKEssay(TQVKObjectHolder *AOwner) : TQVKInputObject(AOwner)
{
    ElementName = QStringLiteral("essay");
}

TQVKEssay::~TQVKEssay() = default;

TQVKMessage *TQVKEssay::GetSampleAnswerMsg()
{
    if (!FSampleAnswerMsg)
        FSampleAnswerMsg.reset(CreateMessage());
    return FSampleAnswerMsg.get();
}

bool TQVKEssay::HasSampleAnswer() const { return FSampleAnswerMsg && !FSampleAnswerMsg->IsEmpty(); }

void TQVKEssay::ReadFromXML(TXmlNode Element)
{
    TQVKInputObject::ReadFromXML(Element);
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && child.Name() == QLatin1String("sampleanswermsg")) {
            TQVKMessage *msg = GetSampleAnswerMsg();
            msg->ClearSteps();
            msg->ReadFromXML(child);
        }
}

void TQVKEssay::WriteToXML(TXmlNode Element)
{
    TQVKInputObject::WriteToXML(Element);
    if (FSampleAnswerMsg && FSampleAnswerMsg->GetStepCount() > 0)
        FSampleAnswerMsg->WriteToXML(Element.AppendElement(QStringLiteral("sampleanswermsg")));
}

void TQVKEssay::Clear()
{
    TQVKInputObject::Clear();
    FSampleAnswerMsg.reset();
    EssayXml.clear();
}

void TQVKEssay::ClearResponse()
{
    TQVKInputObject::ClearResponse();
    EssayXml.clear();
}

void TQVKEssay::ElementRenamed(const QString &OldName, const QString &NewName)
{
    TQVKInputObject::ElementRenamed(OldName, NewName);
    if (FSampleAnswerMsg)
        FSampleAnswerMsg->RenameStep(OldName, NewName);
}

void TQVKEssay::GetResponseValue(TQVKValue &)
{
    throw Exception(QStringLiteral("%1 is not a property of object %2.").arg(QStringLiteral("response"), Name()));
}

void TQVKEssay::GetCorrectValue(TQVKValue &)
{
    throw Exception(QStringLiteral("%1 is not a property of object %2.").arg(QStringLiteral("output"), Name()));
}

bool TQVKEssay::HasProperty(const QString &PropName)
{
    const QString n = PropName.toLower();
    return n == QLatin1String("correct") || n == QLatin1String("incorrect");
}

void TQVKEssay::GetProperty(const QString &PropName, TQVKValue &Value)
{
    const QString n = PropName.toLower();
    if (n == QLatin1String("correct") || n == QLatin1String("incorrect")) {
        TQVKInputObject::GetProperty(PropName, Value);
        return;
    }
    // The value itself, its response and its output: the essay has none.
    throw Exception(QStringLiteral("%1 is not a property of object %2.")
                        .arg(PropName.isEmpty() ? QStringLiteral("response") : PropName, Name()));
}

bool TQVKEssay::IsAnswerControl(TQVKControlInfo *) { return true; }

TXmlNode TQVKEssay::SaveResponse(TXmlNode Parent)
{
    TXmlDocument *doc = Parent.OwnerDocument();
    if (!doc || EssayXml.isEmpty())
        return TXmlNode();
    TXmlNode essay;
    try {
        essay = doc->ImportXml(EssayXml);
    } catch (const std::exception &) {
        // Nothing that parses: the writer leaves the essay out rather than
        // store text the reader could not take back.
        return TXmlNode();
    }
    TXmlNode data = doc->CreateElement(QStringLiteral("data"));
    data.AppendChild(essay);
    return data;
}

void TQVKEssay::LoadResponse(TXmlNode Element)
{
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && child.Name().compare(QLatin1String("rvxml"), Qt::CaseInsensitive) == 0) {
            EssayXml = child.ToXml();
            SetEmpty(false);
            return;
        }
}
