/*
 * Plays a problem's script: each call of Advance shows one step, a detour under way going ahead of
 * the next action, and reports whether the caller should stop or call again. Position stands still
 * while a detour is shown; the detour keeps its own. Steps are referred to by name and shown by
 * the problem, so a renamed step must be passed on through ElementRenamed, or its action would go
 * on asking for the old name.
 */
#include "problem/QVKController.h"

#include "problem/QVKDetour.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"

// ---------------------------------------------------------------------------
// TQVKDisplayAction

void TQVKDisplayAction::ReadFromXML(TXmlNode Element) { StepName = Element.Attribute(QStringLiteral("step")); }

void TQVKDisplayAction::WriteToXML(TXmlNode Element) { Element.SetAttribute(QStringLiteral("step"), StepName); }

bool TQVKDisplayAction::Execute()
{
    TQVKProblem *problem = GetProblem();
    // Without a problem nothing is shown and the answer is false, so the flow does not stop here.
    return problem && problem->ShowStep(StepName, QString(), false);
}

void TQVKDisplayAction::ElementRenamed(const QString &OldName, const QString &NewName)
{
    if (StepName.compare(OldName, Qt::CaseInsensitive) == 0)
        StepName = NewName;
}

// ---------------------------------------------------------------------------
// TQVKController

TQVKController::TQVKController(TQVKElement *AOwner) : TQVKElement(AOwner) {}

TQVKController::~TQVKController() = default;

void TQVKController::ReadFromXML(TXmlNode Element)
{
    TQVKProblem *problem = GetProblem();
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (child.IsElement() && child.Name().compare(QLatin1String("display"), Qt::CaseInsensitive) == 0) {
            auto action = std::make_unique<TQVKDisplayAction>(this);
            action->ReadFromXML(child);
            Actions.push_back(std::move(action));
        } else if (problem) {
            problem->LogUnknownNode(child);
        }
    }
}

void TQVKController::WriteToXML(TXmlNode Element)
{
    for (const auto &action : Actions)
        action->WriteToXML(Element.AppendElement(QStringLiteral("display")));
}

TQVKAction *TQVKController::GetAction(int Index) const
{
    return Index >= 0 && Index < GetActionCount() ? Actions[std::size_t(Index)].get() : nullptr;
}

TQVKDisplayAction *TQVKController::AddDisplayAction(const QString &StepName)
{
    auto action = std::make_unique<TQVKDisplayAction>(this);
    action->StepName = StepName;
    // Taken before the move, which leaves the local pointer empty; Actions stays the owner.
    TQVKDisplayAction *result = action.get();
    Actions.push_back(std::move(action));
    return result;
}

bool TQVKController::Advance()
{
    TQVKProblem *problem = GetProblem();
    if (Position >= GetActionCount()) {
        if (problem)
            problem->SetState(problem->TestMode && !problem->ReviewMode ? qvkWaitingInput : qvkComplete);
        return true;
    }
    bool stops = false;
    if (AdvanceDetour(stops))
        return stops;
    // Runs while Position still names this action; it moves on afterwards, also when the answer
    // was false.
    const bool executed = Actions[std::size_t(Position)]->Execute();
    // The action's own answer counts just in the last branch. With Unroll and three actions the
    // flow runs through positions 0 and 1 and stops at 2.
    if (problem && problem->TestMode)
        // A test shows the whole script at once: the problem's advance loop
        // goes on to the end.
        stops = false;
    else if (problem && problem->Unroll)
        stops = Position >= GetActionCount() - 1;
    else
        stops = executed;
    ++Position;
    return stops;
}

bool TQVKController::AdvanceDetour(bool &Stops)
{
    TQVKProblem *problem = GetProblem();
    while (!DetourStack.empty()) {
        TQVKDetour *detour = DetourStack.back()->GetDetour();
        // Position is the step already shown, so a detour of three steps taken at 0 goes on with 1
        // and 2; at 3 it is popped and the loop looks at the outer one.
        const int next = detour->Position + 1;
        if (next >= 0 && next < detour->GetStepCount()) {
            Stops = problem && problem->ShowStep(detour->GetStep(next)->Name, QString(), false);
            detour->Position = next;
            return true;
        }
        // This detour is done; one taken from inside another goes back to
        // the outer one.
        DetourStack.pop_back();
    }
    return false;
}

int TQVKController::GetProgress() const
{
    const long long done = static_cast<long long>(Position) * 100;
    // The extra one keeps an empty script from dividing by zero. With seven actions the divisor is
    // 8: position 1 gives 12.5 and rounds to 12, position 3 gives 37.5 and rounds to 38.
    const long long count = GetActionCount() + 1;
    long long percent = done / count;
    const long long twice = (done % count) * 2;
    if (twice > count || (twice == count && percent % 2 != 0))
        ++percent;
    return int(percent);
}

int TQVKController::IndexOfStep(const QString &AName) const
{
    for (int i = 0; i < GetActionCount(); ++i)
        if (const auto *display = dynamic_cast<const TQVKDisplayAction *>(Actions[std::size_t(i)].get()))
            if (display->StepName.compare(AName, Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

void TQVKController::RemoveAction(int Index)
{
    if (Index < 0 || Index >= GetActionCount())
        return;
    Actions.erase(Actions.begin() + Index);
    if (TQVKProblem *problem = GetProblem())
        problem->ReorderSteps();
}

// Replaces the list with one name per action, so its indexes match those of Actions.
void TQVKController::GetStepNames(QStringList &List) const
{
    List.clear();
    for (const auto &action : Actions) {
        QString name;
        action->GetStepName(name);
        List.append(name);
    }
}

// Takes the step off the stack without freeing it; its detour keeps the position reached.
TQVKStep *TQVKController::PopDetour()
{
    if (DetourStack.empty())
        return nullptr;
    TQVKStep *step = DetourStack.back();
    DetourStack.pop_back();
    return step;
}

void TQVKController::ElementRenamed(const QString &OldName, const QString &NewName)
{
    for (const auto &action : Actions)
        action->ElementRenamed(OldName, NewName);
}
