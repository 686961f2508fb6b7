/*
 * Moves a step's text, flow settings and feedback between XML and memory, and passes renames and
 * deletions of elements on to the parts that refer to them. The messages and the detour are made
 * on demand by their getters, which reading uses, while writing looks at the members directly so
 * that it creates nothing. The problem's type decides whether a detour or socratic data counts:
 * reading ignores detours outside a guided solution, and writing leaves out socratic data outside
 * a socratic exercise.
 */
#include "problem/QVKStep.h"

#include "problem/QVKProblem.h"
#include "problem/QVKWindow.h"
#include "utils/Exceptions.h"

namespace {

bool Is(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

// Indexed by TQVKNewlineMode for both reading and writing, so the order must match the enum:
// qvkSameLine is 2 and gives "sameline".
const char *const NewlineNames[] = {"addblank", "nextline", "sameline"};

} // namespace

void ForgetElement(TQVKElement *Element)
{
    TQVKProblem *problem = Element->GetProblem();
    if (!problem || Element->Name.isEmpty())
        return;
    const QString key = Element->Name.toLower();
    // The entry is removed only if it is this very element; another element registered under the
    // same name keeps its place. Keys are in lower case.
    if (problem->ElementDictionary.value(key) == Element)
        problem->ElementDictionary.remove(key);
}

TQVKStep::TQVKStep(TQVKWindow *AOwner) : TQVKElement(AOwner)
{
    if (HasSocraticData())
        Socratic = std::make_unique<TQVKSocraticStep>(this);
}

bool TQVKStep::HasSocraticData()
{
    return TQVKProblem::Subject == qvkSubjectFinance;
}

bool TQVKStep::IsSocraticDeadEnd() const
{
    // A NavTo naming the step itself counts as no target, in whatever case it is written.
    return Socratic && Socratic->Hints.empty() && Socratic->IncHints.empty() && !HasAnswerControls
           && (Socratic->NavTo.isEmpty() || Socratic->NavTo.compare(Name, Qt::CaseInsensitive) == 0);
}

void TQVKStep::ResetSocraticHints()
{
    if (Socratic)
        Socratic->ResetTaken();
}

// Called from the destructor's body, while the name and owner can still be read to find the
// dictionary entry.
TQVKStep::~TQVKStep() { ForgetElement(this); }

// The cast holds because the constructor accepts nothing but a TQVKWindow as owner.
TQVKWindow *TQVKStep::GetWindow() const { return static_cast<TQVKWindow *>(Owner); }

TQVKMessage *TQVKStep::GetWrongMessage(int Index) const
{
    return Index >= 0 && Index < GetWrongMessageCount() ? WrongMessages[std::size_t(Index)].get() : nullptr;
}

TQVKMessage *TQVKStep::GetFinalMessage()
{
    if (!m_FinalMessage)
        m_FinalMessage = std::make_unique<TQVKMessage>(GetProblem());
    return m_FinalMessage.get();
}

TQVKMessage *TQVKStep::GetCorrectMessage()
{
    if (!m_CorrectMessage) {
        m_CorrectMessage = std::make_unique<TQVKMessage>(GetProblem());
        m_CorrectMessage->IsCorrectMessage = true;
    }
    return m_CorrectMessage.get();
}

TQVKDetour *TQVKStep::GetDetour()
{
    // Asking for the detour creates an empty one, so use HasDetour to test for it: that needs at
    // least one step in it and a guided solution.
    if (!m_Detour)
        m_Detour = std::make_unique<TQVKDetour>(this);
    return m_Detour.get();
}

bool TQVKStep::HasDetour()
{
    TQVKProblem *problem = GetProblem();
    return problem && problem->ProblemType == qvkGuidedSolution && m_Detour && m_Detour->GetStepCount() > 0;
}

void TQVKStep::ReadFromXML(TXmlNode Element)
{
    SetName(Element.Attribute(QStringLiteral("name")));
    Pause = AttrToBool(Element.Attribute(QStringLiteral("pause")), false);
    ClearFrame = AttrToBool(Element.Attribute(QStringLiteral("clear")), false);
    Import = AttrToBool(Element.Attribute(QStringLiteral("import")), false);
    NewlineMode = TQVKNewlineMode(AttrToEnum(Element.Attribute(QStringLiteral("newline")),
                                             {NewlineNames[0], NewlineNames[1], NewlineNames[2]}, qvkAddBlank));
    TQVKProblem *problem = GetProblem();
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement())
            continue;
        const QString name = child.Name();
        if (Is(name, "rvxml")) {
            // The whole element is kept as text, tag included; if there are several, the last one
            // wins.
            RichText = child.ToXml();
        } else if (Is(name, "msgwrong")) {
            // Messages are added to those already present, as the list is not cleared first, and
            // their order in the document becomes their index.
            WrongMessages.push_back(std::make_unique<TQVKMessage>(problem));
            WrongMessages.back()->ReadFromXML(child);
        } else if (Is(name, "msgfinal")) {
            GetFinalMessage()->ReadFromXML(child);
        } else if (Is(name, "msgcorrect")) {
            GetCorrectMessage()->ReadFromXML(child);
        } else if (Is(name, "detour")) {
            // Only a guided solution takes detours; an exercise's are
            // ignored.
            if (problem && problem->ProblemType == qvkGuidedSolution)
                GetDetour()->ReadFromXML(child);
        } else if (Is(name, "socratic")) {
            // The constructor made this only if the subject allowed it at that time, so it is
            // checked again here. Data that already exists is read whatever the subject is now.
            if (!Socratic && HasSocraticData())
                Socratic = std::make_unique<TQVKSocraticStep>(this);
            if (Socratic)
                Socratic->ReadFromXML(child);
        }
    }
}

void TQVKStep::WriteToXML(TXmlNode Element)
{
    Element.SetAttribute(QStringLiteral("name"), Name);
    // Settings are written only when they differ from the defaults used in reading, so a plain
    // step carries just its name.
    if (Pause)
        Element.SetAttribute(QStringLiteral("pause"), QStringLiteral("1"));
    if (ClearFrame)
        Element.SetAttribute(QStringLiteral("clear"), QStringLiteral("1"));
    if (Import)
        Element.SetAttribute(QStringLiteral("import"), QStringLiteral("1"));
    if (NewlineMode != qvkAddBlank)
        Element.SetAttribute(QStringLiteral("newline"), QLatin1String(NewlineNames[NewlineMode]));
    // Empty messages are left out, which shifts the later ones: of three with the second empty,
    // the third is read back at index 1.
    for (const auto &message : WrongMessages)
        if (!message->IsEmpty())
            message->WriteToXML(Element.AppendElement(QStringLiteral("msgwrong")));
    if (m_FinalMessage && !m_FinalMessage->IsEmpty())
        m_FinalMessage->WriteToXML(Element.AppendElement(QStringLiteral("msgfinal")));
    if (m_CorrectMessage && !m_CorrectMessage->IsEmpty())
        m_CorrectMessage->WriteToXML(Element.AppendElement(QStringLiteral("msgcorrect")));
    if (HasDetour())
        m_Detour->WriteToXML(Element.AppendElement(QStringLiteral("detour")));
    // Under the finance subject the constructor gives a step this data in any type of problem, so
    // the type is tested before writing.
    if (Socratic && GetProblem() && GetProblem()->ProblemType == qvkSocraticEx)
        Socratic->WriteToXML(Element.AppendElement(QStringLiteral("socratic")));

    // A step that never had text still gets its (empty) element, so the
    // document stays readable.
    if (TrimText(RichText).isEmpty()) {
        Element.AppendElement(QStringLiteral("rvxml"));
        return;
    }
    TXmlDocument *doc = Element.OwnerDocument();
    if (!doc)
        return;
    try {
        // The text is parsed into a node of the same document. A parse error is raised again with
        // the step's name, so that the faulty step can be found.
        Element.AppendChild(doc->ImportXml(RichText));
    } catch (const EXmlParseError &e) {
        throw Exception(QStringLiteral("The text of step <%1> is not valid rich-text XML: %2").arg(Name, e.Message));
    }
}

void TQVKStep::ElementRenamed(const QString &OldName, const QString &NewName)
{
    if (m_FinalMessage)
        m_FinalMessage->RenameStep(OldName, NewName);
    if (m_CorrectMessage)
        m_CorrectMessage->RenameStep(OldName, NewName);
    for (const auto &message : WrongMessages)
        message->RenameStep(OldName, NewName);
    // HasDetour also guards against a null m_Detour, which the call below would otherwise
    // dereference.
    if (HasDetour())
        m_Detour->RenameStep(OldName, NewName);
}

void TQVKStep::ElementDeleted(const QString &AName)
{
    if (HasDetour())
        m_Detour->RemoveStep(AName);
}
