// The fill-in blank's model: choices, order, reading and writing, checking
// and the saved answer. Creating and refreshing its controls is the
// controls kinds table's.

#include "answers/QVKFillIn.h"

#include "answers/AnswerControlKinds.h"
#include "answers/ChoiceOrder.h"
#include "expr/IQVKProblem.h"
#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKCommaText.h"
#include "utils/AttrReaders.h"
#include "utils/Exceptions.h"
#include "utils/KVMath.h"

#include <algorithm>

namespace {

// The position in this table is the stored Align value, so the order has to follow
// TQVKFillInAlign: reading finds the name's position, writing indexes back with it, and "Center"
// stands for 2 both ways.
const char *const AlignNames[] = {"Left", "Right", "Center"};

} // namespace

// The message is made along with the choice, so code that wants to know whether there is feedback
// asks for its step count and does not test the pointer. A choice without an owner gets a message
// without a problem.
TQVKFillInChoice::TQVKFillInChoice(TQVKFillIn *AOwner, const QString &AValue)
    : Owner(AOwner), Value(AValue), Message(std::make_unique<TQVKMessage>(AOwner ? AOwner->Problem : nullptr))
{
}

TQVKFillIn::TQVKFillIn(TQVKObjectHolder *AOwner) : TQVKInputObject(AOwner)
{
    ElementName = QStringLiteral("fillin");
}

TQVKFillIn::~TQVKFillIn() = default;

TQVKFillInChoice *TQVKFillIn::AddChoice(const QString &Text, int Index)
{
    auto *choice = new TQVKFillInChoice(this, Text);
    // An index equal to the count, or beyond it, appends as a negative one does; with two choices,
    // Insert is reached for 0 and 1.
    if (Index < 0 || Index >= Choices.Count())
        Choices.Add(choice);
    else
        Choices.Insert(Index, choice);
    if (Choices.Count() == 1)
        CorrectIndex = 0;
    return choice;
}

void TQVKFillIn::SetCorrectIndex(int I)
{
    if (Choices.Count() > 0)
        CorrectIndex = I < 0 || I >= Choices.Count() ? 0 : I;
    else
        CorrectIndex = I < 0 ? I : 0;
}

void TQVKFillIn::BuildOrder()
{
    const int n = Choices.Count();
    // Just the size is compared. An order restored by LoadResponse or drawn earlier is therefore
    // kept when Evaluate comes here again, and the list does not change its sequence under the
    // student. A new draw needs Order to be cleared first.
    if (int(Order.size()) == n)
        return;
    // Unshuffled, every choice keeps its place.
    const bool shuffle = Shuffle;
    Order = DrawChoiceOrder(n, [shuffle](int) { return !shuffle; });
}

QString TQVKFillIn::ChoiceText(int Index)
{
    // Callers rely on this test: GetResponseValue passes ChosenIndex as it is, and -1 (nothing
    // picked) has to give an empty text.
    if (Index < 0 || Index >= Choices.Count())
        return {};
    const QString &value = Choices[Index]->Value;
    if (!Problem)
        return value;
    return ProblemHost()->ExpandVariablesEx(value, evfPlainNumber | (UseFormulas ? evfSymbolicEq : 0));
}

QString TQVKFillIn::ShownText()
{
    // Outside Socratic problems a finished blank shows the right choice, whatever the student
    // picked. In a Socratic problem the student's own pick stays visible, also after the blank is
    // finished.
    const bool socratic = Problem && ProblemHost()->GetProblemType() == qvkSocraticEx;
    if (Finished && !socratic)
        return ChoiceText(Correct ? ChosenIndex : CorrectIndex);
    // One blank rather than an empty text stands for "nothing picked yet".
    if (ChosenIndex < 0)
        return QStringLiteral(" ");
    return ChoiceText(ChosenIndex);
}

// ---------------------------------------------------------------------------
// XML

void TQVKFillIn::ReadFromXML(TXmlNode Element)
{
    TQVKInputObject::ReadFromXML(Element);
    const QString source = Element.Attribute(QStringLiteral("choicesource"));
    if (!source.isEmpty() && Problem) {
        auto *other = dynamic_cast<TQVKFillIn *>(ProblemHost()->FindObject(source));
        // A blank that names itself as its source is skipped, because Choices.Clear() would empty
        // the very list the loop copies from. Just the texts are taken over: each copy gets a new,
        // empty message, and later changes in the source do not follow.
        if (other && other != this && &other->Choices != &Choices) {
            Choices.Clear();
            for (TQVKFillInChoice *c : other->Choices)
                AddChoice(c->Value);
        }
    }
    Shuffle = AttrToBool(Element.Attribute(QStringLiteral("shuffle")), false);
    UseFormulas = AttrToBool(Element.Attribute(QStringLiteral("useformulas")), false);
    InterpretFunctions = AttrToBool(Element.Attribute(QStringLiteral("interpretfunctions")), false);
    Align = std::uint8_t(
        AttrToEnum(Element.Attribute(QStringLiteral("align")), {AlignNames[0], AlignNames[1], AlignNames[2]}, 0));
    // The element's own choices are added behind the copied ones, so "correct" counts over both:
    // after two copied choices, the first "choice" child has index 2.
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement() || child.Name().compare(QLatin1String("choice"), Qt::CaseInsensitive) != 0)
            continue;
        TQVKFillInChoice *choice = AddChoice(QString(), -1);
        choice->Value = child.Attribute(QStringLiteral("value"));
        for (TXmlNode m = child.FirstChild(); m; m = m.NextSibling())
            if (m.IsElement() && m.Name().compare(QLatin1String("msg"), Qt::CaseInsensitive) == 0)
                choice->Message->ReadFromXML(m);
    }
    // This has to follow the loop, since SetCorrectIndex checks the index against the choices
    // present. A missing attribute comes in as -1 and becomes 0 when there are choices, while an
    // empty list keeps the -1.
    SetCorrectIndex(AttrToInt(Element.Attribute(QStringLiteral("correct")), -1));
}

void TQVKFillIn::WriteToXML(TXmlNode Element)
{
    TQVKInputObject::WriteToXML(Element);
    if (CorrectIndex >= 0)
        Element.SetAttribute(QStringLiteral("correct"), QString::number(CorrectIndex));
    if (Shuffle)
        Element.SetAttribute(QStringLiteral("shuffle"), QStringLiteral("1"));
    if (UseFormulas)
        Element.SetAttribute(QStringLiteral("useformulas"), QStringLiteral("1"));
    if (InterpretFunctions)
        Element.SetAttribute(QStringLiteral("interpretfunctions"), QStringLiteral("1"));
    // The upper bound keeps a stray Align value from indexing past AlignNames; left is what a
    // missing attribute reads as, so it is not written.
    if (Align != qvkfaLeft && Align < 3)
        Element.SetAttribute(QStringLiteral("align"), QLatin1String(AlignNames[Align]));
    // The value is written unexpanded, with its variable references. A message without steps is
    // left out, as reading makes an empty one for each choice anyway.
    for (TQVKFillInChoice *c : Choices) {
        TXmlNode e = Element.AppendElement(QStringLiteral("choice"));
        e.SetAttribute(QStringLiteral("value"), c->Value);
        if (c->Message->GetStepCount() > 0)
            c->Message->WriteToXML(e.AppendElement(QStringLiteral("msg")));
    }
}

TXmlNode TQVKFillIn::SaveResponse(TXmlNode Parent)
{
    TXmlNode data = Parent.OwnerDocument()->CreateElement(QStringLiteral("data"));
    // The saved number is the index in Choices, not the place in the shown list. With the order 2,
    // 0, 1, picking the first entry saves 2, and that still means the same choice under another
    // order.
    data.SetAttribute(QStringLiteral("value"), QString::number(ChosenIndex));
    data.SetAttribute(QStringLiteral("order"), ChoiceOrderText(Order));
    return data;
}

void TQVKFillIn::LoadResponse(TXmlNode Element)
{
    // From now on ResetValue leaves the pick and the order alone, so a reset does not wipe the
    // restored answer. The choices must have been read before this method runs, as both checks
    // below use their count.
    OrderLoaded = true;
    const QString orderText = Element.Attribute(QStringLiteral("order"));
    if (!orderText.isEmpty()) {
        // A list must show every choice once: anything else is drawn again.
        Order = ReadChoiceOrder(orderText, Choices.Count());
    } else {
        // With no saved order, shuffling is switched off for this object, so the next BuildOrder
        // takes the document order instead of drawing one that the saved answer knows nothing
        // about.
        Shuffle = false;
        Order.clear();
    }
    ChosenIndex = AttrToInt(Element.Attribute(QStringLiteral("value")), -1);
    // With three choices, 3 and -2 both become -1, the mark for nothing picked.
    if (ChosenIndex < -1 || ChosenIndex >= Choices.Count())
        ChosenIndex = -1;
}

// ---------------------------------------------------------------------------
// State

void TQVKFillIn::ResetValue()
{
    if (OrderLoaded)
        return;
    // Emptying Order as well is what makes the next BuildOrder draw again.
    ChosenIndex = -1;
    Order.clear();
}

void TQVKFillIn::Clear()
{
    TQVKInputObject::Clear();
    Choices.Clear();
    CorrectIndex = ChosenIndex = -1;
    Order.clear();
}

void TQVKFillIn::ClearResponse()
{
    TQVKInputObject::ClearResponse();
    // The order is kept, unlike in ResetValue: the student tries again on the same list.
    ChosenIndex = -1;
}

int TQVKFillIn::GetMaxTries()
{
    if (MaxTries > 0)
        return MaxTries;
    // With four choices, three wrong picks leave one untried, so a default of 5 is cut to 3. The
    // outer bound gives one try to a list of one choice or none. A limit set on the element itself
    // is taken as it is.
    return std::max(1, std::min(GetDefaultMaxTries(), Choices.Count() - 1));
}

// Gives null for a null Info, for an entry without a control and for a control that is no
// drop-down, such as the label of an "output" reference. The methods below use that as their test.
IQVKChoiceBox *TQVKFillIn::ChoiceBox(TQVKControlInfo *Info) const
{
    return Info ? dynamic_cast<IQVKChoiceBox *>(Info->Control.data()) : nullptr;
}

// Reads Info without testing it, so callers first make sure that ChoiceBox(Info) found a box. The
// baseline is of no use here and is dropped.
void TQVKFillIn::Refresh(TQVKControlInfo *Info)
{
    int baseline = 0;
    UpdateControl(nullptr, Info->Control.data(), baseline);
}

bool TQVKFillIn::IsAnswerControl(TQVKControlInfo *Info) { return ChoiceBox(Info) && Info->PropertyName.isEmpty(); }

bool TQVKFillIn::IsEmpty(TQVKControlInfo *Info)
{
    IQVKChoiceBox *box = ChoiceBox(Info);
    return !box || !box->HasSelection();
}

void TQVKFillIn::CaptureResponse(TQVKControlInfo *Info)
{
    // While answers cannot be edited, the stored pick stands and the box is not read; a text put
    // there by ShowCorrectAnswer thus cannot replace what the student chose.
    if (Problem && !ProblemHost()->AnswersEditable())
        return;
    IQVKChoiceBox *box = ChoiceBox(Info);
    if (!box)
        return;
    ChosenIndex = box->SelectedChoice();
}

TQVKAnswerStatus TQVKFillIn::CheckAnswer(TQVKControlInfo *Info)
{
    TQVKAnswerStatus code = TQVKInputObject::CheckAnswer(Info);
    if (!Problem || ProblemHost()->AnswersEditable())
        CaptureResponse(Info);
    // Choice indices are compared, not texts, so two choices that read the same are still
    // different answers. Without a drop-down the code of the inherited check stands.
    if (ChoiceBox(Info))
        code = ChosenIndex == CorrectIndex ? qvkAnswerCorrect : ChosenIndex == -1 ? qvkAnswerNone : qvkAnswerIncorrect;
    Correct = code == qvkAnswerCorrect;
    EarnedPoints = Correct ? GetPoints() : 0;
    return code;
}

void TQVKFillIn::ShowCorrectAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ShowCorrectAnswer(Info);
    if (Problem)
        ProblemHost()->NoteWrongAnswersShown();
    if (IQVKChoiceBox *box = ChoiceBox(Info)) {
        // ChosenIndex is not changed here: the correct text is just displayed, and SaveResponse
        // still writes the student's own pick.
        box->ShowText(ChoiceText(CorrectIndex));
        Refresh(Info);
    }
}

void TQVKFillIn::ClearAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ClearAnswer(Info);
    // Reset before the refresh below, which draws the control from the object's state.
    ChosenIndex = -1;
    if (IQVKChoiceBox *box = ChoiceBox(Info)) {
        box->ClearSelection();
        Refresh(Info);
    }
}

void TQVKFillIn::PrepareRetry(TQVKControlInfo *Info)
{
    TQVKInputObject::PrepareRetry(Info);
    if (ChoiceBox(Info))
        Refresh(Info);
}

void TQVKFillIn::LockAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::LockAnswer(Info);
    if (ChoiceBox(Info))
        Refresh(Info);
}

bool TQVKFillIn::ShowWrongMessage(TQVKControlInfo *, bool Modal, int &ModalResult)
{
    // Set first, so that the caller has a defined result also when no message is found and false
    // is returned.
    ModalResult = 0;
    if (ChosenIndex >= 0 && ChosenIndex < Choices.Count() && Choices[ChosenIndex]->Message->GetStepCount() > 0) {
        ModalResult = ShowAnswerMessage(Choices[ChosenIndex]->Message.get(), Modal);
        return true;
    }
    if (DefMsgWrong && DefMsgWrong->GetStepCount() > 0) {
        ModalResult = ShowAnswerMessage(DefMsgWrong.get(), Modal);
        return true;
    }
    return false;
}

bool TQVKFillIn::ShowRightMessage(TQVKControlInfo *Info)
{
    if (CorrectIndex >= 0 && CorrectIndex < Choices.Count()) {
        TQVKMessage *message = Choices[CorrectIndex]->Message.get();
        if (message->GetStepCount() > 0) {
            // The flag is raised just for this showing and then put back, so the message keeps its
            // own setting. It is shown modally whatever the caller wants, because the flag has to
            // hold until the call returns.
            const bool was = message->IsCorrectMessage;
            message->IsCorrectMessage = true;
            ShowAnswerMessage(message, true);
            message->IsCorrectMessage = was;
            return true;
        }
    }
    return TQVKInputObject::ShowRightMessage(Info);
}

void TQVKFillIn::GetResponseValue(TQVKValue &Value) { Value = TQVKValue::FromString(ChoiceText(ChosenIndex)); }

void TQVKFillIn::GetCorrectValue(TQVKValue &Value) { Value = TQVKValue::FromString(ChoiceText(CorrectIndex)); }

QObject *TQVKFillIn::CreateControl(QObject *View, const QString &Params, const QString &PropertyName)
{
    return MakeKindControl(*this, View, Params, PropertyName);
}

void TQVKFillIn::UpdateControl(QObject *View, QObject *Control, int &Baseline)
{
    UpdateKindControl(*this, View, Control, Baseline);
}
