#include "answers/QVKEssay.h"

#include "answers/AnswerControlKinds.h"

#include "platform/richtext/XMLTree.h"
#include "platform/text/CodePage1252.h"
#include "platform/xml/XmlDom.h"
#include "problem/IQVKProblemHost.h"
#include "utils/Exceptions.h"

namespace {

// The essay is kept in the rich-text format's own XML, whose character
// references mean code-page bytes inside "text" and characters only inside
// "utext", and whose reader takes bytes as code-page characters. The saved
// answer state is plain XML read by any XML reader. The two are converted
// through the tag tree so that every character means the same on both
// sides: a "€" typed in a code-page run is stored as the euro sign, not as
// the control character 128, and an emoji as one character.

const QString UnicodeTag = QStringLiteral("utext");

void TagToDom(const TXMLTag &Tag, TXmlNode Element)
{
    for (const auto &a : Tag.Attributes)
        Element.SetAttribute(a.first, a.second);
    if (!Tag.Text.isEmpty())
        Element.AppendText(Tag.Text);
    for (const auto &child : Tag.Children)
        TagToDom(*child, Element.AppendElement(child->Name));
}

void DomToTag(TXmlNode Element, TXMLTag &Tag)
{
    for (const QString &name : Element.AttributeNames())
        Tag.AddAttribute(name, Element.Attribute(name));
    const bool unicode = Tag.NameIs(UnicodeTag);
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (child.IsElement()) {
            DomToTag(child, Tag.AddChild(child.Name()));
        } else if (child.Type() == TXmlNodeType::Text || child.Type() == TXmlNodeType::CData) {
            QString text = child.TextContent();
            // Saved states written before the conversion above hold a
            // code-page run's bytes 128 to 159 as the control characters of
            // the same number: they are the code page's characters ("€").
            if (!unicode)
                for (QChar &c : text)
                    if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
                        c = Cp1252ToChar(c.unicode());
            Tag.Text += text;
        }
    }
}

} // namespace

namespace {

// The control the student writes in: the essay placed by its name alone. A
// reference ("output", "response", ...) only shows something, the author's
// sample answer or the essay read-only, and must never be stored as the
// student's essay.
IQVKEssayEditor *AnswerEditorOf(TQVKControlInfo *Info)
{
    auto *editor = Info ? dynamic_cast<IQVKEssayEditor *>(Info->Control.data()) : nullptr;
    return editor && editor->IsStudentEditor() ? editor : nullptr;
}

} // namespace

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

TXmlNode TQVKEssay::SaveResponse(TXmlNode Parent)
{
    TXmlDocument *doc = Parent.OwnerDocument();
    if (!doc || EssayXml.isEmpty())
        return TXmlNode();
    TXmlNode essay;
    try {
        // Parsed as plain XML first: what no XML reader takes is not an
        // essay the saved state can hold.
        TXmlParser parser;
        parser.Parse(EssayXml.toUtf8());
        TXMLTree tree;
        tree.UnicodeTags << UnicodeTag;
        tree.ParseText(EssayXml);
        if (tree.Items.empty())
            return TXmlNode();
        const TXMLTag &root = *tree.Items.front();
        essay = doc->CreateElement(root.Name);
        TagToDom(root, essay);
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
            TXMLTree tree;
            tree.UnicodeTags << UnicodeTag;
            TXMLTag &root = tree.AddRoot(child.Name());
            DomToTag(child, root);
            QByteArray text;
            tree.WriteTag(root, 0, false, text);
            EssayXml = QString::fromUtf8(text);
            SetEmpty(false);
            return;
        }
}

// ---------------------------------------------------------------------------
// The essay's control, through IQVKEssayEditor

bool TQVKEssay::IsAnswerControl(TQVKControlInfo *Info) { return AnswerEditorOf(Info) != nullptr; }

bool TQVKEssay::IsEmpty(TQVKControlInfo *Info)
{
    IQVKEssayEditor *control = AnswerEditorOf(Info);
    return !control || control->IsEditorEmpty();
}

TQVKAnswerStatus TQVKEssay::CheckAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::CheckAnswer(Info);
    IQVKEssayEditor *control = AnswerEditorOf(Info);
    if (!control)
        return qvkAnswerCorrect;
    EssayXml = control->GetXml();
    const bool empty = IsEmpty(Info);
    SetEmpty(empty);
    return empty ? qvkAnswerNone : qvkAnswerNotGradable;
}

void TQVKEssay::CaptureResponse(TQVKControlInfo *Info)
{
    if (Problem && ProblemHost()->AnswersEditable())
        if (IQVKEssayEditor *control = AnswerEditorOf(Info)) {
            EssayXml = control->GetXml();
            SetEmpty(control->IsEditorEmpty());
        }
    Checked = true;
}

void TQVKEssay::ClearAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ClearAnswer(Info);
    if (IQVKEssayEditor *control = AnswerEditorOf(Info))
        control->ClearEditor();
}

QObject *TQVKEssay::CreateControl(QObject *View, const QString &Params, const QString &PropertyName)
{
    return MakeKindControl(*this, View, Params, PropertyName);
}

void TQVKEssay::UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item)
{
    if (!UpdateKindControlItem(*this, View, Item))
        TQVKNamedObject::UpdateControlItem(View, Item);
}
