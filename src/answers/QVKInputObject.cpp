/*
 * Gives answer objects their solutions, their right and wrong messages, and the flags that track
 * an attempt. TQVKInputObject builds a short-lived TQVKAnswerFeedback over its own members
 * whenever messages are read, written, renamed or shown, so the work lands in the object itself.
 * For a wrong answer the conditional messages are tried first and the default one after them. Both
 * end in ShowAnswerMessage, which calls the function installed through SetAnswerMessageShower;
 * with none installed nothing is shown and the result is 0.
 */
#include "answers/QVKInputObject.h"

#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "utils/AttrReaders.h"
#include "utils/QVKStrings.h"

#include <QVariant>

// ---------------------------------------------------------------------------
// TQVKSolution

TQVKSolution::TQVKSolution(TQVKProblem *AProblem) : TQVKExpression(ProblemHostOf(AProblem)), OwnerProblem(AProblem) {}

// Takes the text of "expr" children in any letter case. Other elements are passed over silently,
// while non-element nodes are logged if there is a problem to log to.
void TQVKSolution::ReadFromXML(TXmlNode Element)
{
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement()) {
            if (OwnerProblem)
                ProblemHostOf(OwnerProblem)->LogUnknownNode(child);
            continue;
        }
        if (child.Name().compare(QLatin1String("expr"), Qt::CaseInsensitive) == 0)
            SetText(child.TextContent());
    }
}

void TQVKSolution::WriteToXML(TXmlNode Element)
{
    Element.AppendElement(QStringLiteral("expr")).AppendText(Text());
}

// ---------------------------------------------------------------------------
// Message display

namespace {

TQVKAnswerMessageShower &Shower()
{
    // Built on first use, so a shower can be installed even during static initialisation of
    // another unit.
    static TQVKAnswerMessageShower shower;
    return shower;
}

} // namespace

// Hands back the replaced function so that the caller can reinstall it later; passing an empty one
// turns message display off.
TQVKAnswerMessageShower SetAnswerMessageShower(TQVKAnswerMessageShower NewShower)
{
    TQVKAnswerMessageShower previous = std::move(Shower());
    Shower() = std::move(NewShower);
    return previous;
}

int ShowAnswerMessage(TQVKMessage *Message, bool Modal)
{
    return Shower() ? Shower()(Message, Modal) : 0;
}

// Name "f1" with property "output" gives a data attribute of name='f1.output'. Both arguments go
// in with one arg call, so a "%2" inside Name is not substituted.
QString AnswerControlMarkup(const QString &Name, const QString &Property)
{
    return QStringLiteral("<control br=\"0\" data=\"name='%1.%2'\"/>").arg(Name, Property);
}

// A message without a condition always applies. A condition that raises an Exception counts as not
// met, so the search moves on to the next message.
bool AnswerMessageApplies(TQVKMessage *Message)
{
    if (Message->Condition.IsEmpty())
        return true;
    try {
        TQVKValue value;
        Message->Condition.Evaluate(value);
        return value.ToBoolean();
    } catch (const Exception &) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// TQVKInputObject

TQVKInputObject::TQVKInputObject(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner) {}
TQVKInputObject::~TQVKInputObject() = default;

// ---------------------------------------------------------------------------
// TQVKAnswerFeedback

TQVKMessage *TQVKAnswerFeedback::RightMessage()
{
    if (!MsgRight) {
        MsgRight.reset(MakeMessage());
        // Set at creation because this is the one place here that makes the right message.
        MsgRight->IsCorrectMessage = true;
    }
    return MsgRight.get();
}

TQVKMessage *TQVKAnswerFeedback::DefaultWrongMessage()
{
    if (!DefMsgWrong)
        DefMsgWrong.reset(MakeMessage());
    return DefMsgWrong.get();
}

// Appends to the lists without emptying them first, so reading into a filled object adds to it. A
// repeated "msgright" or "defmsgwrong" is read into the same message again.
void TQVKAnswerFeedback::ReadChildren(TXmlNode Element, bool KeepEmptyMsgWrong)
{
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement()) {
            if (Problem)
                ProblemHostOf(Problem)->LogUnknownNode(child);
            continue;
        }
        const QString name = child.Name().toLower();
        if (name == QLatin1String("solution")) {
            auto *s = new TQVKSolution(Problem);
            Solutions.Add(s);
            s->ReadFromXML(child);
        } else if (name == QLatin1String("msgright")) {
            RightMessage()->ReadFromXML(child);
        } else if (name == QLatin1String("defmsgwrong")) {
            DefaultWrongMessage()->ReadFromXML(child);
        } else if (name == QLatin1String("msgwrong")) {
            std::unique_ptr<TQVKMessage> m(MakeMessage());
            m->ReadFromXML(child);
            // A message with no steps and a blank condition is dropped unless the caller keeps
            // such entries. With an empty condition it would match every time in ShowMatchingWrong
            // and keep the default message from showing. One with a condition but no steps stays.
            if (KeepEmptyMsgWrong || m->GetStepCount() > 0 || !m->Condition.Text().trimmed().isEmpty())
                MsgWrongs.Add(m.release());
        }
    }
}

// Right and default messages without steps are left out, so one merely created on request by its
// getter adds nothing to the XML. Wrong messages keep their list order, which decides the one that
// matches first.
void TQVKAnswerFeedback::WriteChildren(TXmlNode Element) const
{
    for (TQVKSolution *s : Solutions)
        s->WriteToXML(Element.AppendElement(QStringLiteral("solution")));
    if (MsgRight && MsgRight->GetStepCount() > 0)
        MsgRight->WriteToXML(Element.AppendElement(QStringLiteral("msgright")));
    if (DefMsgWrong && DefMsgWrong->GetStepCount() > 0)
        DefMsgWrong->WriteToXML(Element.AppendElement(QStringLiteral("defmsgwrong")));
    for (TQVKMessage *m : MsgWrongs)
        m->WriteToXML(Element.AppendElement(QStringLiteral("msgwrong")));
}

void TQVKAnswerFeedback::RenameStep(const QString &OldName, const QString &NewName)
{
    if (MsgRight)
        MsgRight->RenameStep(OldName, NewName);
    if (DefMsgWrong)
        DefMsgWrong->RenameStep(OldName, NewName);
    for (TQVKMessage *m : MsgWrongs)
        m->RenameStep(OldName, NewName);
}

// The first match in list order wins and ends the search. The return value tells whether a message
// matched; ModalResult may be 0 either way.
bool TQVKAnswerFeedback::ShowMatchingWrong(bool Modal, int &ModalResult)
{
    ModalResult = 0;
    for (TQVKMessage *m : MsgWrongs)
        if (AnswerMessageApplies(m)) {
            ModalResult = ShowAnswerMessage(m, Modal);
            return true;
        }
    return false;
}

bool TQVKAnswerFeedback::ShowDefaultWrong(bool Modal, int &ModalResult)
{
    ModalResult = 0;
    if (!DefMsgWrong || DefMsgWrong->GetStepCount() == 0)
        return false;
    ModalResult = ShowAnswerMessage(DefMsgWrong.get(), Modal);
    return true;
}

// Always asks for a modal display and drops its result.
bool TQVKAnswerFeedback::ShowRight()
{
    if (!MsgRight || MsgRight->GetStepCount() == 0)
        return false;
    ShowAnswerMessage(MsgRight.get(), true);
    return true;
}

TQVKMessage *TQVKInputObject::CreateMessage() { return new TQVKMessage(Problem); }

void TQVKInputObject::GetSolutionsText(QString &Text)
{
    QStringList lines;
    for (TQVKSolution *s : Solutions)
        lines.append(s->Text());
    Text = lines.join(QStringLiteral("\r\n"));
}

// Evaluates the solutions at the time of the call. If one raises, the exception reaches the caller
// and Text keeps its old content.
void TQVKInputObject::GetSolutionValuesText(QString &Text)
{
    QStringList lines;
    for (TQVKSolution *s : Solutions) {
        TQVKValue value;
        s->Evaluate(value);
        lines.append(value.ToText());
    }
    Text = lines.join(QStringLiteral("\r\n"));
}

void TQVKInputObject::GetOutputMarkup(QString &Xml) { Xml = AnswerControlMarkup(Name(), QStringLiteral("output")); }
void TQVKInputObject::GetResponseMarkup(QString &Xml) { Xml = AnswerControlMarkup(Name(), QStringLiteral("response")); }

void TQVKInputObject::ElementRenamed(const QString &OldName, const QString &NewName)
{
    Feedback().RenameStep(OldName, NewName);
}

void TQVKInputObject::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    MaxTries = AttrToInt(Element.Attribute(QStringLiteral("maxtries")), 0);
    Feedback().ReadChildren(Element, false);
}

void TQVKInputObject::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    // Zero or less means "use the default" in GetMaxTries, and a missing attribute reads back as
    // 0, so only positive limits are written.
    if (MaxTries > 0)
        Element.SetAttribute(QStringLiteral("maxtries"), QString::number(MaxTries));
    Feedback().WriteChildren(Element);
}

void TQVKInputObject::Clear()
{
    TQVKNamedObject::Clear();
    Solutions.Clear();
    MsgWrongs.Clear();
    MsgRight.reset();
    DefMsgWrong.reset();
    // Comes last so that a host told of the change finds the lists already emptied.
    SetEmpty(true);
}

// Sets Empty directly instead of through SetEmpty, so the host gets no AnswerChanged call.
void TQVKInputObject::ClearResponse()
{
    Finished = Correct = Checked = false;
    Empty = true;
}

// Correct and Empty keep their values, unlike in ClearResponse.
void TQVKInputObject::ResetProgress() { Finished = Checked = false; }

int TQVKInputObject::GetMaxTries() { return MaxTries > 0 ? MaxTries : GetDefaultMaxTries(); }

// A control bound to a property, such as "output", only displays and is not an answer control; nor
// is any control once the object is finished.
bool TQVKInputObject::IsAnswerControl(TQVKControlInfo *Info) { return Info->PropertyName.isEmpty() && !IsFinished(); }
bool TQVKInputObject::IsEmpty(TQVKControlInfo *) { return Empty; }

TQVKAnswerStatus TQVKInputObject::CheckAnswer(TQVKControlInfo *Info)
{
    Checked = true;
    return TQVKNamedObject::CheckAnswer(Info);
}

// Revealing the answer ends the attempt as not correct, whatever Correct held before.
void TQVKInputObject::ShowCorrectAnswer(TQVKControlInfo *)
{
    Correct = false;
    Finished = Checked = true;
}

void TQVKInputObject::ClearAnswer(TQVKControlInfo *) { Correct = Finished = Checked = false; }
void TQVKInputObject::PrepareRetry(TQVKControlInfo *) { Correct = Finished = Checked = false; }

bool TQVKInputObject::ShowWrongMessage(TQVKControlInfo *, bool Modal, int &ModalResult)
{
    TQVKAnswerFeedback f = Feedback();
    // The default is tried only if no conditional message matched. A matching message without
    // steps therefore still suppresses it.
    return f.ShowMatchingWrong(Modal, ModalResult) || f.ShowDefaultWrong(Modal, ModalResult);
}

bool TQVKInputObject::ShowDefaultWrongMessage(TQVKControlInfo *, bool Modal, int &ModalResult)
{
    return Feedback().ShowDefaultWrong(Modal, ModalResult);
}

bool TQVKInputObject::ShowRightMessage(TQVKControlInfo *) { return Feedback().ShowRight(); }

void TQVKInputObject::LockAnswer(TQVKControlInfo *) { Finished = true; }

bool TQVKInputObject::HasProperty(const QString &PropName)
{
    const QString n = PropName.toLower();
    return n.isEmpty() || n == QLatin1String("response") || n == QLatin1String("output") ||
           n == QLatin1String("correct") || n == QLatin1String("incorrect");
}

// "incorrect" is the plain negation of Correct, so it is also true before any check has been made.
void TQVKInputObject::GetProperty(const QString &PropName, TQVKValue &Value)
{
    const QString n = PropName.toLower();
    if (n.isEmpty() || n == QLatin1String("response"))
        GetResponseValue(Value);
    else if (n == QLatin1String("output"))
        GetCorrectValue(Value);
    else if (n == QLatin1String("correct"))
        Value = TQVKValue::FromBoolean(Correct);
    else if (n == QLatin1String("incorrect"))
        Value = TQVKValue::FromBoolean(!Correct);
    else
        TQVKNamedObject::GetProperty(PropName, Value);
}

void TQVKInputObject::GetPropertyText(const QString &PropName, QString &Text)
{
    TQVKValue value;
    // An empty name means the correct answer here, whereas GetProperty takes it as the student's
    // response.
    GetProperty(PropName.isEmpty() ? QStringLiteral("output") : PropName, value);
    Text = value.ToText();
}

// The pointer outlives the temporary feedback because the message is stored in this object's
// MsgRight. Calling this creates the message if it is missing.
TQVKMessage *TQVKInputObject::GetMsgRight() { return Feedback().RightMessage(); }

TQVKMessage *TQVKInputObject::GetDefMsgWrong() { return Feedback().DefaultWrongMessage(); }

// The result refers to this object's members and its message maker captures this, so it must not
// outlive the object.
TQVKAnswerFeedback TQVKInputObject::Feedback()
{
    return {Problem, Solutions, MsgWrongs, MsgRight, DefMsgWrong, [this] { return CreateMessage(); }};
}

// Notifies only on a real change, and after Empty is stored, so a host that reads it back sees the
// new value.
void TQVKInputObject::SetEmpty(bool Value)
{
    if (Value == Empty)
        return;
    Empty = Value;
    if (Problem && ProblemHost()->HasObjects())
        ProblemHost()->AnswerChanged();
}

// Makes the current size the minimum, so a layout cannot shrink the control below it. Null and
// non-widget objects are ignored.
void TQVKInputObject::UpdateControlLayout(QObject *Control)
{
    // Through the widget's properties, so that the model names no widget
    // class.
    if (Control && Control->isWidgetType())
        Control->setProperty("minimumSize", Control->property("size"));
}

// Codes without a case here give an empty string, meaning there is no text to show.
QString AnswerCodeFeedback(std::uint8_t Code, const QString &Message)
{
    switch (Code) {
    case qvkAnswerNone:
    case qvkAnswerIncomplete:
        return LoadQVKString(sqvkIncompleteExpression);
    case qvkAnswerParens:
        return LoadQVKString(sqvkMismatchedParens);
    case qvkAnswerWrongForm:
        // The wrong-form text always comes first, followed by Message or, when that is empty, by
        // the "fully simplified" wording.
        return LoadQVKString(sqvkWrongForm) + (Message.isEmpty() ? LoadQVKString(sqvkFullySimplified) : Message);
    case qvkAnswerIncorrectMsg:
    case qvkAnswerWrongCount:
        return Message;
    default:
        return QString();
    }
}
