// The multiple choice's model: reading and writing, the order, labels,
// properties, checking and the saved answer. Its controls are made and
// filled by the controls kinds table and reached through IQVKChoiceButtons.

#include "answers/QVKMultChoice.h"

#include "answers/AnswerControlKinds.h"
#include "answers/ChoiceOrder.h"
#include "answers/QVKInputObject.h"
#include "expr/QVKValue.h"
#include "platform/richtext/XMLTree.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKCommaText.h"
#include "utils/AttrReaders.h"
#include "utils/Exceptions.h"
#include "utils/KVMath.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const char *const DistractorKeys[] = {"none", "letter", "number"};

QString Letter(int Position) { return QString(QChar(65 + Position)); }

bool IsTrue(const QString &Text) { return AttrToBool(Text, false); }

// An item of a saved order; a damaged file raises the platform's conversion
// error to the review-data reader.
} // namespace

const char *const TQVKMultChoice::OrdinalNames[10] = {"first", "second",  "third", "fourth", "fifth",
                                                       "sixth", "seventh", "eigth", "nineth", "tenth"};

// ---------------------------------------------------------------------------
// TQVKMCAnswer

TQVKMCAnswer::TQVKMCAnswer(TQVKMultChoice *AOwner)
    : Owner(AOwner), Message(std::make_unique<TQVKMessage>(AOwner ? AOwner->Problem : nullptr))
{
}

void TQVKMCAnswer::ReadFromXML(TXmlNode Element)
{
    Correct = IsTrue(Element.Attribute(QStringLiteral("correct")));
    Fixed = IsTrue(Element.Attribute(QStringLiteral("fixed")));
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement())
            continue;
        const QString name = child.Name().toLower();
        if (name == QLatin1String("rvxml"))
            Content = child.ToXml();
        else if (name == QLatin1String("msg"))
            Message->ReadFromXML(child);
    }
}

void TQVKMCAnswer::WriteToXML(TXmlNode Element)
{
    if (Correct)
        Element.SetAttribute(QStringLiteral("correct"), QStringLiteral("1"));
    if (Fixed)
        Element.SetAttribute(QStringLiteral("fixed"), QStringLiteral("1"));
    if (!Content.isEmpty()) {
        try {
            Element.AppendChild(Element.OwnerDocument()->ImportXml(Content));
        } catch (const std::exception &) {
            // Content that is no longer one element is not written: the
            // rest of the object still is.
        }
    }
    if (Message->GetStepCount() > 0)
        Message->WriteToXML(Element.AppendElement(QStringLiteral("msg")));
}

// ---------------------------------------------------------------------------
// TQVKMultChoice

TQVKMultChoice::TQVKMultChoice(TQVKObjectHolder *AOwner)
    : TQVKNamedObject(AOwner), DefMsg(std::make_unique<TQVKMessage>(nullptr)),
      MsgRight(std::make_unique<TQVKMessage>(nullptr))
{
    ElementName = QStringLiteral("multchoice");
    MsgRight->IsCorrectMessage = true;
    for (int i = 0; i < 4; ++i)
        AddAnswer();
}

TQVKMultChoice::~TQVKMultChoice() = default;

TQVKMCAnswer *TQVKMultChoice::AddAnswer(int Index)
{
    auto *answer = new TQVKMCAnswer(this);
    if (Index < 0 || Index >= Answers.Count())
        Answers.Add(answer);
    else
        Answers.Insert(Index, answer);
    if (Answers.Count() == 1)
        answer->Correct = true;
    return answer;
}

int TQVKMultChoice::IndexOfAnswer(const TQVKMCAnswer *Answer) const { return Answers.IndexOf(Answer); }

void TQVKMultChoice::SetProblem(TQVKProblem *AProblem)
{
    TQVKNamedObject::SetProblem(AProblem);
    DefMsg->SetProblem(AProblem);
    MsgRight->SetProblem(AProblem);
    for (TQVKMCAnswer *a : Answers)
        a->Message->SetProblem(AProblem);
}

void TQVKMultChoice::ElementRenamed(const QString &OldName, const QString &NewName)
{
    MsgRight->RenameStep(OldName, NewName);
    DefMsg->RenameStep(OldName, NewName);
    for (TQVKMCAnswer *a : Answers)
        a->Message->RenameStep(OldName, NewName);
}

void TQVKMultChoice::ClearHeldValue()
{
    Held = false;
    Order.clear();
}

void TQVKMultChoice::ResetValue()
{
    if (!Held)
        Order.clear();
}

void TQVKMultChoice::Clear()
{
    TQVKNamedObject::Clear();
    while (Answers.Count() > 0)
        Answers.Delete(Answers.Count() - 1);
    Order.clear();
}

void TQVKMultChoice::ClearResponse()
{
    Selected = -1;
    Finished = Correct = false;
    for (TQVKMCAnswer *a : Answers)
        a->Chosen = false;
}

// ---------------------------------------------------------------------------
// XML

void TQVKMultChoice::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    while (Answers.Count() > 0)
        Answers.Delete(Answers.Count() - 1);
    Order.clear();
    Columns = AttrToInt(Element.Attribute(QStringLiteral("columns")), 1);
    Distractor = std::uint8_t(AttrToEnum(Element.Attribute(QStringLiteral("distractor")),
                                         {DistractorKeys[0], DistractorKeys[1], DistractorKeys[2]}, qvkdLetter));
    MaxTries = AttrToInt(Element.Attribute(QStringLiteral("maxtries")), 0);
    DistPosTop = Element.Attribute(QStringLiteral("distpos")).compare(QLatin1String("top"), Qt::CaseInsensitive) == 0;
    DistAlignCenterLeft =
        Element.Attribute(QStringLiteral("distalignment")).compare(QLatin1String("centerleft"), Qt::CaseInsensitive) ==
        0;
    MultiAnswers = AttrToBool(Element.Attribute(QStringLiteral("multianswers")), false);
    bool capped = false;
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement())
            continue;
        const QString name = child.Name().toLower();
        if (name == QLatin1String("answer")) {
            // Each choice is a rich-text view on the page: past a few hundred
            // no student can read them, and every one costs a widget.
            if (Answers.Count() >= MaxChoiceAnswers) {
                if (!capped && Problem)
                    ProblemHost()->LogWarning(
                        QStringLiteral("Multiple choice %1 keeps at most %2 answers; the rest is left out.")
                            .arg(Name())
                            .arg(MaxChoiceAnswers));
                capped = true;
                continue;
            }
            AddAnswer()->ReadFromXML(child);
        } else if (name == QLatin1String("msgright"))
            MsgRight->ReadFromXML(child);
        else if (name == QLatin1String("defmsg"))
            DefMsg->ReadFromXML(child);
    }
}

void TQVKMultChoice::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    if (Columns != 1)
        Element.SetAttribute(QStringLiteral("columns"), QString::number(Columns));
    if (Distractor != qvkdLetter && Distractor < 3)
        Element.SetAttribute(QStringLiteral("distractor"), QLatin1String(DistractorKeys[Distractor]));
    if (MaxTries > 0)
        Element.SetAttribute(QStringLiteral("maxtries"), QString::number(MaxTries));
    if (DistPosTop)
        Element.SetAttribute(QStringLiteral("distpos"), QStringLiteral("top"));
    if (DistAlignCenterLeft)
        Element.SetAttribute(QStringLiteral("distalignment"), QStringLiteral("centerleft"));
    if (MultiAnswers)
        Element.SetAttribute(QStringLiteral("multianswers"), QStringLiteral("1"));
    if (DefMsg->GetStepCount() > 0)
        DefMsg->WriteToXML(Element.AppendElement(QStringLiteral("defmsg")));
    if (MsgRight->GetStepCount() > 0)
        MsgRight->WriteToXML(Element.AppendElement(QStringLiteral("msgright")));
    for (TQVKMCAnswer *a : Answers)
        a->WriteToXML(Element.AppendElement(QStringLiteral("answer")));
}

TXmlNode TQVKMultChoice::SaveResponse(TXmlNode Parent)
{
    TXmlNode data = Parent.OwnerDocument()->CreateElement(QStringLiteral("data"));
    data.SetAttribute(QStringLiteral("order"), ChoiceOrderText(Order));
    if (MultiAnswers)
        data.SetAttribute(QStringLiteral("multiresponses"), MultiResponsesText());
    else
        data.SetAttribute(QStringLiteral("value"), QString::number(Selected));
    return data;
}

void TQVKMultChoice::LoadResponse(TXmlNode Element)
{
    Held = true;
    const QString orderText = Element.Attribute(QStringLiteral("order"));
    // Anything but a permutation of the choices is dropped, and a new order
    // drawn.
    if (!orderText.isEmpty())
        Order = ReadChoiceOrder(orderText, Answers.Count());
    if (MultiAnswers) {
        for (TQVKMCAnswer *a : Answers)
            a->Chosen = false;
        for (const QString &item : ParseCommaText(Element.Attribute(QStringLiteral("multiresponses")))) {
            bool ok = false;
            const int i = item.trimmed().toInt(&ok);
            if (ok && i >= 0 && i < Answers.Count())
                Answers[i]->Chosen = true;
        }
    } else {
        Selected = AttrToInt(Element.Attribute(QStringLiteral("value")), -1);
        if (Selected < -1 || Selected >= Answers.Count())
            Selected = -1;
    }
}

void TQVKMultChoice::ObjectRenamed(const QString &OldName, const QString &NewName)
{
    if (OldName.isEmpty())
        return;
    // A control reference in rich text is the element "control" whose text
    // is the object's name, maybe followed by "." and a property.
    const QRegularExpression reference(QStringLiteral("(<control\\b[^>]*>)\\s*") +
                                           QRegularExpression::escape(OldName) +
                                           QStringLiteral("(\\.[^<]*)?\\s*(</control>)"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (TQVKMCAnswer *a : Answers)
        a->Content.replace(reference, QStringLiteral("\\1") + NewName + QStringLiteral("\\2\\3"));
}

// ---------------------------------------------------------------------------
// Order and labels

int TQVKMultChoice::GetCorrectIndex() const
{
    for (int i = Answers.Count() - 1; i >= 0; --i)
        if (Answers[i]->Correct)
            return i;
    return 0;
}

void TQVKMultChoice::BuildOrder()
{
    const int n = Answers.Count();
    if (int(Order.size()) == n)
        return;
    Order = DrawChoiceOrder(n, [this](int Choice) { return Answers[Choice]->Fixed; });
}

int TQVKMultChoice::GetDisplayPosition(const TQVKMCAnswer *Answer)
{
    BuildOrder();
    const int index = IndexOfAnswer(Answer);
    for (int p = 0; p < int(Order.size()); ++p)
        if (Order[size_t(p)] == index)
            return p;
    return -1;
}

QString TQVKMultChoice::DistractorLabel(const TQVKMCAnswer *Answer)
{
    const int p = GetDisplayPosition(Answer);
    switch (Distractor) {
    case qvkdLetter:
        return Letter(p);
    case qvkdNumber:
        return QString::number(p + 1);
    default:
        if (p >= 0 && p < 10)
            return QStringLiteral("the ") + QLatin1String(OrdinalNames[p]) + QStringLiteral(" choice");
        return QStringLiteral("the ") + QString::number(p + 1) + QStringLiteral("th choice");
    }
}

QString TQVKMultChoice::CorrectLabels()
{
    BuildOrder();
    QStringList labels;
    for (int i : Order)
        if (i >= 0 && i < Answers.Count() && Answers[i]->Correct)
            labels << DistractorLabel(Answers[i]);
    return labels.isEmpty() ? QStringLiteral("<select no choices>") : labels.join(QStringLiteral(", "));
}

QString TQVKMultChoice::ChosenLabels()
{
    BuildOrder();
    QStringList labels;
    for (int i : Order)
        if (i >= 0 && i < Answers.Count() && Answers[i]->Chosen)
            labels << DistractorLabel(Answers[i]);
    return labels.join(QStringLiteral(", "));
}

QString TQVKMultChoice::MultiResponsesText() const
{
    QStringList items;
    for (int i = 0; i < Answers.Count(); ++i)
        if (Answers[i]->Chosen)
            items << QString::number(i);
    return items.join(QLatin1Char(','));
}

QString TQVKMultChoice::AnswerContentMarkup(const TQVKMCAnswer *Answer) const
{
    if (!Answer)
        return {};
    TXMLTree tree;
    try {
        tree.ParseText(Answer->Content);
    } catch (const std::exception &) {
        return {};
    }
    if (tree.Items.empty() || !tree.Items.front()->NameIs(QStringLiteral("rvxml")))
        return {};
    const TXMLTag &root = *tree.Items.front();
    if (root.ChildCount() == 0 || !root.Child(0).NameIs(QStringLiteral("document")))
        return {};
    const TXMLTag &document = root.Child(0);
    QByteArray out;
    for (int i = 0; i < document.ChildCount(); ++i) {
        if (i == 0) {
            std::unique_ptr<TXMLTag> first = document.Child(0).Copy();
            bool set = false;
            for (auto &attribute : first->Attributes)
                if (attribute.first.compare(QLatin1String("br"), Qt::CaseInsensitive) == 0) {
                    attribute.second = QStringLiteral("0");
                    set = true;
                }
            if (!set)
                first->AddAttribute(QStringLiteral("br"), QStringLiteral("0"));
            tree.WriteTag(*first, 0, false, out);
        } else {
            tree.WriteTag(document.Child(i), 0, false, out);
        }
    }
    return QString::fromUtf8(out);
}

QString TQVKMultChoice::SummaryLabel(int Position) const
{
    switch (Distractor) {
    case qvkdLetter:
        return Letter(Position) + QLatin1Char('.');
    case qvkdNumber:
        return QString::number(Position + 1) + QLatin1Char('.');
    default:
        return {};
    }
}

QString TQVKMultChoice::GetSummaryXml()
{
    static const QString nothing = QStringLiteral("<rvxml><document><text>nothing</text></document></rvxml>");
    if (!Finished)
        return nothing;
    BuildOrder();
    QString rows;
    int count = 0;
    for (int p = 0; p < int(Order.size()); ++p) {
        const int i = Order[size_t(p)];
        if (i < 0 || i >= Answers.Count())
            continue;
        const bool chosen = MultiAnswers ? Answers[i]->Chosen : i == Selected;
        if (!chosen)
            continue;
        ++count;
        if (Distractor != qvkdNone)
            rows += QStringLiteral("<row><cell width=\"16\"><text>") + SummaryLabel(p) + QStringLiteral("</text></cell>");
        else
            rows += QStringLiteral("<row><cell width=\"16\"></cell>");
        rows += QStringLiteral("<cell>") + AnswerContentMarkup(Answers[i]) + QStringLiteral("</cell></row>");
    }
    if (count == 0)
        return nothing;
    return QStringLiteral("<rvxml><document><table rows=\"%1\" cols=\"2\" color=\"$00BBFFFF\">").arg(count) + rows +
           QStringLiteral("</table></document></rvxml>");
}

QString TQVKMultChoice::LockHintText()
{
    if (Distractor == qvkdNone)
        return {};
    if (MultiAnswers) {
        const QString chosen = ChosenLabels();
        return chosen.isEmpty() ? QStringLiteral("You answered nothing")
                                : QStringLiteral("You answered ") + chosen + QLatin1Char('.');
    }
    if (Selected < 0 || Selected >= Answers.Count())
        return QStringLiteral("You answered nothing.");
    return QStringLiteral("You answered ") + DistractorLabel(Answers[Selected]) + QLatin1Char('.');
}

QString TQVKMultChoice::LabelText(const QString &PropertyName)
{
    if (PropertyName.compare(QLatin1String("response"), Qt::CaseInsensitive) == 0) {
        QString text;
        if (MultiAnswers)
            text = ChosenLabels();
        else if (Selected >= 0 && Selected < Answers.Count())
            text = DistractorLabel(Answers[Selected]);
        return text.isEmpty() ? QStringLiteral("nothing") : text;
    }
    if (PropertyName.compare(QLatin1String("output"), Qt::CaseInsensitive) == 0) {
        QString text;
        GetPropertyText(QStringLiteral("output"), text);
        return text;
    }
    return Name() + QLatin1Char('.') + PropertyName;
}

// ---------------------------------------------------------------------------
// Properties

void TQVKMultChoice::GetResponseValue(TQVKValue &Value)
{
    if (MultiAnswers) {
        Value = TQVKValue::FromString(ChosenLabels());
        return;
    }
    if (Selected < 0) {
        Value = TQVKValue::FromString(QString());
        return;
    }
    // The document index on purpose: the response names the choice, not
    // the place where this drawing showed it.
    Value = TQVKValue::FromString(Distractor == qvkdLetter ? Letter(Selected) : QString::number(Selected + 1));
}

void TQVKMultChoice::GetValueText(QString &Text)
{
    TQVKValue value;
    GetProperty(QString(), value);
    Text = QLatin1Char('"') + value.ToText().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool TQVKMultChoice::HasProperty(const QString &PropName)
{
    static const char *const names[] = {"", "response", "output", "correct", "incorrect"};
    for (const char *n : names)
        if (PropName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TQVKMultChoice::GetProperty(const QString &PropName, TQVKValue &Value)
{
    const QString name = PropName.toLower();
    if (name.isEmpty() || name == QLatin1String("response")) {
        GetResponseValue(Value);
    } else if (name == QLatin1String("output")) {
        if (MultiAnswers) {
            BuildOrder();
            QStringList labels;
            for (int i : Order)
                if (i >= 0 && i < Answers.Count() && Answers[i]->Correct)
                    labels << DistractorLabel(Answers[i]);
            Value = TQVKValue::FromString(labels.join(QStringLiteral(", ")));
        } else {
            Value = TQVKValue::FromString(Answers.Count() > 0 ? DistractorLabel(Answers[GetCorrectIndex()]) : QString());
        }
    } else if (name == QLatin1String("correct")) {
        Value = TQVKValue::FromBoolean(Correct);
    } else if (name == QLatin1String("incorrect")) {
        Value = TQVKValue::FromBoolean(!Correct);
    } else {
        TQVKNamedObject::GetProperty(PropName, Value);
    }
}

void TQVKMultChoice::GetPropertyText(const QString &PropName, QString &Text)
{
    TQVKValue value;
    GetProperty(PropName.isEmpty() ? QStringLiteral("output") : PropName, value);
    Text = value.ToText();
}

void TQVKMultChoice::GetOutputMarkup(QString &Xml)
{
    if (MultiAnswers)
        Xml = QStringLiteral("<text br=\"0\">") + CorrectLabels() + QStringLiteral("</text>");
    else if (Answers.Count() == 0)
        Xml.clear();
    else if (Distractor != qvkdNone)
        Xml = QStringLiteral("<text br=\"0\">") + DistractorLabel(Answers[GetCorrectIndex()]) + QStringLiteral("</text>");
    else
        Xml = AnswerContentMarkup(Answers[GetCorrectIndex()]);
}

void TQVKMultChoice::GetResponseMarkup(QString &Xml)
{
    const bool selected = Selected >= 0 && Selected < Answers.Count();
    if (Distractor == qvkdNone && selected && !MultiAnswers) {
        Xml = AnswerContentMarkup(Answers[Selected]);
        return;
    }
    QString text;
    if (MultiAnswers) {
        text = ChosenLabels();
        if (text.isEmpty())
            text = QStringLiteral("empty");
    } else {
        text = selected ? DistractorLabel(Answers[Selected]) : QStringLiteral("empty");
    }
    Xml = QStringLiteral("<text br=\"0\">") + text + QStringLiteral("</text>");
}

// ---------------------------------------------------------------------------
// Checking

int TQVKMultChoice::TypeAllowance() const
{
    if (!Problem)
        return 3;
    return ProblemHost()->GetProblemType() == qvkGuidedSolution ? 2 : 3;
}

int TQVKMultChoice::GetMaxTries()
{
    if (MaxTries > 0)
        return MaxTries;
    return std::max(1, std::min(Answers.Count() - 1, TypeAllowance()));
}

IQVKChoiceButtons *TQVKMultChoice::ChoiceControl(TQVKControlInfo *Info) const
{
    return Info ? dynamic_cast<IQVKChoiceButtons *>(Info->Control.data()) : nullptr;
}

bool TQVKMultChoice::IsAnswerControl(TQVKControlInfo *Info) { return ChoiceControl(Info) != nullptr; }

bool TQVKMultChoice::IsEmpty(TQVKControlInfo *Info)
{
    IQVKChoiceButtons *control = ChoiceControl(Info);
    if (!control)
        return true;
    if (MultiAnswers) {
        for (int p = 0; p < control->ButtonCount(); ++p)
            if (control->IsTicked(p))
                return false;
        return true;
    }
    return control->PressedButton() < 0;
}

void TQVKMultChoice::CaptureResponse(TQVKControlInfo *Info)
{
    IQVKChoiceButtons *control = ChoiceControl(Info);
    if (!control)
        return;
    BuildOrder();
    if (MultiAnswers) {
        for (int p = 0; p < control->ButtonCount() && p < int(Order.size()); ++p) {
            const int i = Order[size_t(p)];
            if (i >= 0 && i < Answers.Count())
                Answers[i]->Chosen = control->IsTicked(p);
        }
    } else {
        const int p = control->PressedButton();
        Selected = p >= 0 && p < int(Order.size()) ? Order[size_t(p)] : -1;
    }
}

TQVKAnswerStatus TQVKMultChoice::CheckAnswer(TQVKControlInfo *Info)
{
    IQVKChoiceButtons *control = ChoiceControl(Info);
    TQVKAnswerStatus code;
    if (!control) {
        code = qvkAnswerIncorrect;
    } else {
        CaptureResponse(Info);
        if (MultiAnswers) {
            bool any = false, differs = false;
            for (int p = 0; p < int(Order.size()); ++p) {
                const int i = Order[size_t(p)];
                if (i < 0 || i >= Answers.Count())
                    continue;
                any = any || Answers[i]->Chosen;
                differs = differs || Answers[i]->Chosen != Answers[i]->Correct;
            }
            code = !any ? qvkAnswerNone : differs ? qvkAnswerIncorrect : qvkAnswerCorrect;
        } else if (Selected < 0) {
            code = qvkAnswerNone;
        } else {
            code = Answers[Selected]->Correct ? qvkAnswerCorrect : qvkAnswerIncorrect;
        }
    }
    Correct = code == qvkAnswerCorrect;
    EarnedPoints = Correct ? GetPoints() : 0;
    return code;
}

bool TQVKMultChoice::ShowRightMessage(TQVKControlInfo *)
{
    if (Answers.Count() > 0) {
        TQVKMessage *message = Answers[GetCorrectIndex()]->Message.get();
        if (message->GetStepCount() > 0) {
            const bool was = message->IsCorrectMessage;
            message->IsCorrectMessage = true;
            ShowAnswerMessage(message, true);
            message->IsCorrectMessage = was;
            return true;
        }
    }
    if (MsgRight->GetStepCount() > 0) {
        ShowAnswerMessage(MsgRight.get(), true);
        return true;
    }
    return false;
}

bool TQVKMultChoice::ShowWrongMessage(TQVKControlInfo *Info, bool Modal, int &ModalResult)
{
    ModalResult = 0;
    IQVKChoiceButtons *control = ChoiceControl(Info);
    const int pressed = control ? control->PressedButton() : -1;
    if (control && !MultiAnswers && pressed >= 0 && pressed < int(Order.size())) {
        const int i = Order[size_t(pressed)];
        if (i >= 0 && i < Answers.Count() && Answers[i]->Message->GetStepCount() > 0) {
            ModalResult = ShowAnswerMessage(Answers[i]->Message.get(), Modal);
            return true;
        }
    }
    if (DefMsg->GetStepCount() > 0) {
        ModalResult = ShowAnswerMessage(DefMsg.get(), Modal);
        return true;
    }
    return false;
}

void TQVKMultChoice::ShowCorrectAnswer(TQVKControlInfo *Info)
{
    Correct = false;
    Finished = true;
    // The status line then points the student at the marks shown.
    if (Problem && ProblemHost()->GetProblemType() != qvkSocraticEx)
        ProblemHost()->NoteWrongAnswersShown();
    if (IQVKChoiceButtons *control = ChoiceControl(Info))
        control->ShowMarks();
}

void TQVKMultChoice::ClearAnswer(TQVKControlInfo *Info)
{
    Correct = Finished = false;
    Selected = -1;
    for (TQVKMCAnswer *a : Answers)
        a->Chosen = false;
    if (IQVKChoiceButtons *control = ChoiceControl(Info)) {
        control->ReleaseAll();
        control->EnableButtons();
        control->SetButtonImages();
    }
}

void TQVKMultChoice::PrepareRetry(TQVKControlInfo *Info)
{
    Correct = Finished = false;
    if (IQVKChoiceButtons *control = ChoiceControl(Info)) {
        control->SetButtonImages();
        control->EnableButtons();
    }
}

void TQVKMultChoice::GetFocusOffset(TQVKControlInfo *, QObject *, int &Y, bool &Found)
{
    Y = 0;
    Found = false;
}

void TQVKMultChoice::LockAnswer(TQVKControlInfo *Info)
{
    Finished = true;
    if (IQVKChoiceButtons *control = ChoiceControl(Info)) {
        control->ShowMarks();
        control->SetLockHint(LockHintText());
    }
}

QObject *TQVKMultChoice::CreateControl(QObject *View, const QString &Params, const QString &PropertyName)
{
    return MakeKindControl(*this, View, Params, PropertyName);
}

void TQVKMultChoice::UpdateControl(QObject *View, QObject *Control, int &Baseline)
{
    UpdateKindControl(*this, View, Control, Baseline);
}

void TQVKMultChoice::UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item)
{
    if (!UpdateKindControlItem(*this, View, Item))
        TQVKNamedObject::UpdateControlItem(View, Item);
}
