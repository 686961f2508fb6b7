/*
 * Reads, writes and plays a feedback message that holds step names, not text. LoadIntoRichView
 * looks the names up in the problem each time it runs, so it shows the steps as they are then, and
 * RenameStep has to keep the names current. Show does not test the condition; a caller that cares
 * asks ConditionHolds first. The end of the file keeps the program-wide flag for the verdict
 * header, which a scope object switches off.
 */
#include "problem/QVKMessage.h"
#include "problem/QVKVerdictHeader.h"

#include "problem/QVKCommaText.h"
#include "problem/QVKElement.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"

#include "expr/QVKValue.h"
#include "platform/richtext/RVDocument.h"

TQVKMessage::TQVKMessage(TQVKProblem *AProblem) : Problem(AProblem), Condition(AProblem)
{
    // Matters for a condition of blanks only: ConditionHolds takes just the empty text as true, so
    // blanks are evaluated.
    Condition.BlankIsZero = true;
}

void TQVKMessage::SetProblem(TQVKProblem *AProblem)
{
    Problem = AProblem;
    // The condition keeps its own problem pointer, so both must change together.
    Condition.Problem = AProblem;
}

void TQVKMessage::Assign(const TQVKMessage &Source)
{
    if (&Source == this)
        return;
    // The copy now points to the source's problem; a holder in another problem calls SetProblem
    // afterwards.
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

bool TQVKMessage::ConditionHolds()
{
    if (Condition.Text().isEmpty())
        return true;
    try {
        TQVKValue value;
        Condition.Evaluate(value);
        return value.ToBoolean();
    } catch (...) {
        // An author's condition that fails is a message that does not apply.
        return false;
    }
}

int TQVKMessage::Show(bool Modal)
{
    if (!Problem)
        return 0;
    // Comes before the hook test, so an open popup closes even when no new one can be shown.
    Problem->ClosePopupMessage();
    if (!TQVKProblem::PopupHooks.ShowPopupMessage)
        return 0;
    return TQVKProblem::PopupHooks.ShowPopupMessage(*Problem, this, QString(), IsCorrectMessage, WidthChars, Modal);
}

void TQVKMessage::LoadIntoRichView(TRVDocument &Target, QObject *View)
{
    if (!Problem)
        return;
    // An editor's content is replaced, while any other target keeps its items and the steps follow
    // them.
    if (Target.IsEditor)
        Target.Items.Clear();
    for (const QString &name : Steps) {
        auto *step = dynamic_cast<TQVKStep *>(Problem->FindElement(name));
        if (!step)
            continue;
        // The newline mode joins each step to what is there already; the
        // problem's loader does exactly that when told the step's mode.
        const bool editor = Target.IsEditor;
        // The editor flag is off only while a step is appended, and comes back on both ways out,
        // so an exception cannot leave an editor marked as a viewer.
        Target.IsEditor = false;
        try {
            Problem->AppendRichText(Target, View, step->RichText, false, step->NewlineMode);
        } catch (...) {
            Target.IsEditor = editor;
            throw;
        }
        Target.IsEditor = editor;
    }
    // Controls are placed once, after the last step, and formatting comes last so that it measures
    // them too.
    Problem->PlaceControls(Target, View, nullptr);
    Target.Format();
}

namespace {
bool VerdictHeaderShown = true;
} // namespace

bool QVKVerdictHeaderShown() { return VerdictHeaderShown; }

// Saving the old value lets scopes nest: an inner scope saves false and puts false back, and only
// the outer one restores true.
TQVKNoVerdictScope::TQVKNoVerdictScope() : m_Previous(VerdictHeaderShown) { VerdictHeaderShown = false; }
TQVKNoVerdictScope::~TQVKNoVerdictScope() { VerdictHeaderShown = m_Previous; }
