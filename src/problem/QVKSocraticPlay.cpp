// The problem's side of socratic exercises (points, taken hints, the path
// walked, navigation and its replay) and the rendering of every step shown
// so far into views of their own, which printing uses.

#include "problem/QVKProblem.h"

#include "problem/QVKController.h"
#include "problem/QVKLayoutManager.h"
#include "problem/QVKStep.h"
#include "problem/QVKWindow.h"

#include "platform/richtext/RVDocument.h"
#include "utils/HostHooks.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Entries of SocraticHistory are hint targets or this marker, which stands for a move made without
// taking a hint. Both walks over the history compare against it to choose between taking a hint
// and simply going on.
const QString NextStepEntry = QStringLiteral("<nextstep>");
const QString RestartEntry = QStringLiteral("<restart>");

// The cast gives null for a null element as well as for one that is not a step, so callers need a
// single test.
TQVKStep *AsStep(TQVKElement *Element) { return dynamic_cast<TQVKStep *>(Element); }

// A target is looked up on the current step alone. A recorded entry therefore finds its hint only
// when the walk stands on the step that offered it, which is why the history must be walked in
// order.
TQVKSocraticHint *FindCurrentHint(TQVKElement *Current, const QString &Target)
{
    TQVKStep *step = AsStep(Current);
    return step && step->Socratic ? step->Socratic->FindHint(Target) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Bookkeeping

void TQVKProblem::RecordSocraticNavigation(const QString &Target)
{
    if (!SocraticHistory)
        SocraticHistory = std::make_unique<QStringList>();
    // A restart empties the list but leaves it allocated: after "a", "<nextstep>", "<restart>" it
    // is an empty list, not null. ReplaySocraticHistory tells the two apart.
    if (Target == RestartEntry)
        SocraticHistory->clear();
    else
        SocraticHistory->append(Target);
}

void TQVKProblem::AddTakenHint(const QString &Text, int Points)
{
    if (!TakenHints)
        TakenHints = std::make_unique<std::vector<TQVKSocPointInfo>>();
    TakenHints->push_back({Text, Points});
}

TQVKSocPointInfo TQVKProblem::GetTakenHint(int Index) const
{
    // The dereference below relies on the count being 0 while TakenHints is null; an index outside
    // the range gives an entry without text and with 0 points.
    if (Index < 0 || Index >= GetTakenHintCount())
        return {};
    return (*TakenHints)[std::size_t(Index)];
}

void TQVKProblem::ResetSocraticMaxPoints()
{
    SocMaxPoints = 0;
    SocLastSolStep.clear();
}

// Keeps what the solution hint may still cost while successive steps share one solution step. If
// it starts at 10 and a hint of 3 is taken, the call made before the move lowers it to 7. The call
// with -1 after the move charges nothing, but adopts the new step's solution hint when its target
// differs.
void TQVKProblem::UpdateSocraticMaxPoints(int Points)
{
    TQVKStep *current = AsStep(CurrentStep);
    if (!current || !current->Socratic)
        return;
    TQVKElement *solution = current->Socratic->GetSolutionStep();
    if (!solution)
        return;
    if (SocLastSolStep.compare(solution->Name, Qt::CaseInsensitive) == 0) {
        if (Points > 0)
            SocMaxPoints -= Points;
    } else {
        // A new solution step starts from its own hint's points, and Points is ignored here.
        // SolutionHint is not null at this point, since GetSolutionStep found an element through
        // it.
        SocMaxPoints = current->Socratic->SolutionHint->GetAvailablePoints();
        SocLastSolStep = solution->Name;
    }
}

// With MaxPoints 5 and a multiplier of 0.5, the product 2.5 gives 2, because halves go to the even
// neighbour.
int TQVKProblem::GetSocraticMaxPoints() const { return RoundHalfEven(MaxPoints * PointMultiplier); }

bool TQVKProblem::SellsHints() const { return ProblemType == qvkSocraticEx && TQVKStep::HasSocraticData(); }

int TQVKProblem::GetSocraticPointsLeft() const
{
    // Only a hint lowers the points; with none to buy, a wrong answer that
    // ended a step (AllCorrect cleared) was not paid for, so nothing is
    // earned, as in any exercise.
    if (!SellsHints() && !AllCorrect)
        return 0;
    // Costs are taken off the rounded maximum and the result is held at 0: a maximum of 10 with
    // hints of 4 and 7 would give -1 and returns 0.
    int left = GetSocraticMaxPoints();
    if (TakenHints)
        for (const auto &hint : *TakenHints)
            left -= hint.Points;
    return std::max(0, left);
}

void TQVKProblem::AddGroupPoints(const QString &Group, int Points)
{
    // try_emplace keeps the first booking of a group: after 3, a later call with 5 changes nothing
    // and GetGroupPoints still returns 3.
    UsedGroupPoints.try_emplace(Group, Points);
}

int TQVKProblem::GetGroupPoints(const QString &Group) const
{
    const auto it = UsedGroupPoints.find(Group);
    return it == UsedGroupPoints.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------
// Navigation

void TQVKProblem::FollowSocraticNavigation()
{
    // The move is recorded before the target is known, so one that merely completes the problem is
    // in the history too.
    RecordSocraticNavigation(NextStepEntry);
    TQVKStep *current = AsStep(CurrentStep);
    QString target = current ? current->SocraticNavTo() : QString();
    if (target.isEmpty()) {
        State = qvkComplete;
        return;
    }
    // Targets that lead round in a circle end at the first name met twice.
    QSet<QString> visited;
    bool stop = false;
    do {
        // Names go in lower case because step names are compared without case. With a leading to b
        // and b back to a, the loop shows a and b once each and ends. A target that leaves
        // CurrentStep unchanged ends it the same way.
        visited.insert(target.toLower());
        stop = ShowStep(target, QString(), false);
        current = AsStep(CurrentStep);
        target = current ? current->SocraticNavTo() : QString();
    } while (!stop && !target.isEmpty() && !visited.contains(target.toLower()));
    current = AsStep(CurrentStep);
    // The state depends on the step the walk ended at, not on the one it started from.
    State = current && current->HasAnswerControls ? qvkWaitingInput : qvkComplete;
}

// Charges a link hint and adds its link to the current step without moving, so no second
// UpdateSocraticMaxPoints call is needed. While printing, the student's Answered and Attempted
// flags stay as they are.
void TQVKProblem::ShowHintLink(const QString &Xml, int Points)
{
    UpdateSocraticMaxPoints(Points);
    if (!Printing) {
        Answered = true;
        Attempted = true;
    }
    AppendToCurrentStep(Xml);
    if (!Replaying)
        ObjectManager->RestoreSavedControlInfos();
    RefreshFrames();
}

void TQVKProblem::NavigateSocratic(const QString &Target, int Points, const QString &HeaderXml, bool Complete)
{
    // This must run before the move, as it reads the solution step of the step being left.
    UpdateSocraticMaxPoints(Points);
    Answered = true;
    Attempted = true;
    ObjectManager->LeaveStepAll();
    ObjectManager->ClearControlInfos();
    Tries = 0;

    QStringList visited;
    QString name = Target;
    bool first = true;
    for (;;) {
        visited.append(name.toLower());
        // The header belongs above the first step reached; the steps that follow through their own
        // targets are shown without it.
        const bool stop = ShowStep(name, first ? HeaderXml : QString(), false);
        first = false;
        TQVKStep *current = AsStep(CurrentStep);
        name = current ? current->SocraticNavTo() : QString();
        if (stop || name.isEmpty() || visited.contains(name.toLower()))
            break;
    }
    // CurrentStep is now the step reached. The -1 charges nothing, but a different solution step
    // resets the maximum to its own hint's points.
    UpdateSocraticMaxPoints(-1);
    // A replay makes many such moves, so AfterAdvance, the report and the change notice are held
    // back here; ReplaySocraticHistory calls AfterAdvance and NotifyChange once at its end.
    if (!Replaying)
        AfterAdvance();
    TQVKStep *current = AsStep(CurrentStep);
    // A step read without socratic data (the subject reads none) offers no
    // hint and, without answers, waits for nothing: the play ends there
    // rather than asking for a hint it cannot give.
    const bool offersNothing = current && !current->Socratic && !current->HasAnswerControls;
    if (current && ((Complete && current->IsSocraticDeadEnd()) || offersNothing)) {
        State = qvkComplete;
        if (!Replaying)
            ReportIfDue();
    }
    if (!Replaying)
        NotifyChange();
}

// Brings a reopened problem back to where it was by taking the recorded moves again from the
// current step, then puts the saved state and tries over the result. Select books the points anew,
// so the hints taken are rebuilt along with the path.
void TQVKProblem::ReplaySocraticHistory()
{
    if (RecordAnswerStats)
        ReplayTrace = std::make_unique<QStringList>();
    if (SocraticHistory) {
        Replaying = true;
        // The replay takes the hints again, and they record a new history.
        std::unique_ptr<QStringList> history = std::move(SocraticHistory);
        // Clears Replaying on every way out of this block, including the break for a missing hint
        // and an exception. A flag left set would silence the notices of later moves.
        struct TEndReplay
        {
            bool &Flag;
            ~TEndReplay() { Flag = false; }
        } endReplay{Replaying};
        for (const QString &entry : *history) {
            TQVKStep *current = AsStep(CurrentStep);
            TQVKSocraticHint *hint = FindCurrentHint(CurrentStep, entry);
            // The trace gets the step's name for each entry and, for a hint, its text after it; a
            // "<nextstep>" entry adds the name alone.
            if (RecordAnswerStats && current && ReplayTrace)
                ReplayTrace->append(current->Name);
            if (entry != NextStepEntry) {
                // Later entries were recorded on steps reached through this hint, so the replay
                // cannot go on without it and the rest is dropped.
                if (!hint) {
                    if (IMessagePresenter *presenter = MessagePresenter())
                        presenter->ShowMessage(QStringLiteral(
                            "The hint you previously selected which was stored for playback can not be found "
                            "anymore.  Your playback may not be representative of how you left the problem."));
                    break;
                }
                if (RecordAnswerStats && ReplayTrace)
                    ReplayTrace->append(hint->GetText());
                hint->Select();
            } else {
                ObjectManager->FinishAll();
                ObjectManager->ClearControlInfos();
                NextStep();
            }
        }
        // Tests the old list, so the flags are set even when the replay broke off at its first
        // entry.
        if (!history->isEmpty()) {
            Answered = true;
            Attempted = true;
        }
    } else {
        Answered = AnyAnswered();
    }
    // The moves above end in a state of their own. A problem saved while paused or waiting for a
    // hint has its controls finished and their infos cleared before the saved state is put back.
    if (SavedState == qvkPaused || SavedState == qvkWaitingHint) {
        ObjectManager->FinishAll();
        if (SavedState == qvkWaitingHint)
            ObjectManager->LeaveStepAll();
        ObjectManager->ClearControlInfos();
        State = SavedState;
        NotifyChange();
    }
    // NavigateSocratic sets Tries to 0 on each move, so the saved count can be put back only after
    // the replay, and it matters only while an answer is awaited.
    if (State == qvkWaitingInput)
        Tries = SavedTries;
    AfterAdvance();
    NotifyChange();
}

// ---------------------------------------------------------------------------
// Rendering the shown steps

namespace {

// The view of the frame showing Window, or null when no frame does.
const TQVKProblem::TRenderView *ViewOfWindow(const TQVKLayoutManager &Layout,
                                             const std::vector<TQVKProblem::TRenderView> &Views, TQVKWindow *Window)
{
    if (!Window)
        return nullptr;
    // Views[i] belongs to frame i, so both lists must be in the same order. The first frame
    // showing Window decides, and a view without a document counts as none.
    for (int i = 0; i < Layout.GetFrameCount() && i < int(Views.size()); ++i)
        if (Layout.GetFrame(i)->GetWindow() == Window)
            return Views[std::size_t(i)].Document ? &Views[std::size_t(i)] : nullptr;
    return nullptr;
}

} // namespace

// Renders one step into a view and returns true when the walk should end there: at a pause, at
// answer controls, or when there is no document or no such step. An empty name with a prefix
// writes the prefix alone and leaves CurrentStep unchanged.
bool TQVKProblem::ShowStepInView(const TRenderView &View, const QString &StepName, const QString &Prefix)
{
    if (!View.Document)
        return true;
    TRVDocument &doc = *View.Document;
    if (StepName.isEmpty() && !Prefix.isEmpty()) {
        AppendRichText(doc, View.View, Prefix, false, qvkNextLine);
        return true;
    }
    TQVKStep *step = FindStep(StepName);
    if (!step)
        return true;
    // The flag is cleared so that the result reflects this rendering alone, then put back, because
    // it describes the step in the running play.
    const bool had = step->HasAnswerControls;
    step->HasAnswerControls = false;
    if (step->ClearFrame)
        doc.Items.Clear();
    CurrentStep = step;
    if (!Prefix.isEmpty()) {
        // The prefix takes over the step's way of joining the text before it, and the step's own
        // text then starts on the next line below the prefix.
        AppendRichText(doc, View.View, Prefix, false, step->NewlineMode);
        AppendRichText(doc, View.View, step->RichText, false, qvkNextLine);
    } else {
        AppendRichText(doc, View.View, step->RichText, false, step->NewlineMode);
    }
    const bool result = step->Pause || step->HasAnswerControls;
    step->HasAnswerControls = had;
    return result;
}

void TQVKProblem::RenderHintLink(TRVDocument &Document, QObject *View, const QString &Xml, int Points)
{
    UpdateSocraticMaxPoints(Points);
    AppendRichText(Document, View, Xml, false, qvkNextLine);
}

// The rendering counterpart of NavigateSocratic, with the same two maximum updates around the
// walk. The steps it reaches go into the one given document, and it sets none of Answered,
// Attempted, Tries or State itself.
void TQVKProblem::RenderSocraticSteps(TRVDocument &Document, QObject *View, const QString &Target,
                                      const QString &HeaderXml, int Points)
{
    UpdateSocraticMaxPoints(Points);
    const TRenderView view{&Document, View};
    QStringList visited;
    QString name = Target;
    bool first = true;
    for (;;) {
        visited.append(name.toLower());
        const bool stop = ShowStepInView(view, name, first ? HeaderXml : QString());
        first = false;
        TQVKStep *current = AsStep(CurrentStep);
        name = current ? current->SocraticNavTo() : QString();
        if (stop || name.isEmpty() || visited.contains(name.toLower()))
            break;
    }
    UpdateSocraticMaxPoints(-1);
}

void TQVKProblem::RenderShownSteps(const std::vector<TRenderView> &Views)
{
    // Rendering makes controls in the given views; the page's placed
    // controls are what they were before, whatever happens here.
    const std::size_t placedBefore = ObjectManager->ControlInfos.size();
    struct TForgetRendered
    {
        TQVKObjectManager &Manager;
        std::size_t Count;
        ~TForgetRendered()
        {
            // Cutting the list back to its old length assumes that rendering adds its controls at
            // the end. Being in a destructor, it also covers the early return of the socratic
            // branch and exceptions.
            if (Manager.ControlInfos.size() > Count)
                Manager.ControlInfos.resize(Count);
        }
    } forget{*ObjectManager, placedBefore};

    if (ProblemType == qvkSocraticEx) {
        // The path is walked again from the start, taking its hints again:
        // every hint then costs what it cost when the student took it only
        // if nothing is booked yet (no hint taken, no group's points used,
        // no solution step followed). The play's bookings are set aside and
        // put back afterwards, so printing leaves the points as they were.
        TQVKElement *const savedCurrent = CurrentStep;
        const TQVKProblemState savedState = State;
        const int savedMax = std::exchange(SocMaxPoints, 0);
        const QString savedLast = std::exchange(SocLastSolStep, QString());
        std::map<QString, int> savedGroups = std::exchange(UsedGroupPoints, {});
        std::unique_ptr<std::vector<TQVKSocPointInfo>> savedHints = std::move(TakenHints);
        std::unique_ptr<QStringList> history = std::move(SocraticHistory);
        // Groups, Hints and History refer to the locals above, which must be declared before
        // restore so that they still exist when its destructor moves them back. What the walk
        // booked and recorded meanwhile is overwritten.
        struct TRestore
        {
            TQVKProblem &P;
            TQVKElement *Current;
            TQVKProblemState State;
            int Max;
            QString Last;
            std::map<QString, int> &Groups;
            std::unique_ptr<std::vector<TQVKSocPointInfo>> &Hints;
            std::unique_ptr<QStringList> &History;
            ~TRestore()
            {
                P.TakenHints = std::move(Hints);
                P.SocraticHistory = std::move(History);
                P.CurrentStep = Current;
                P.SetState(State);
                P.SocMaxPoints = Max;
                P.SocLastSolStep = Last;
                P.UsedGroupPoints = std::move(Groups);
            }
        } restore{*this, savedCurrent, savedState, savedMax, savedLast, savedGroups, savedHints, history};
        // With no current step, the first renderSteps call takes the branch that runs the
        // controller's script.
        CurrentStep = nullptr;

        auto viewOfCurrent = [&]() -> const TRenderView * {
            TQVKStep *current = AsStep(CurrentStep);
            return current ? ViewOfWindow(*LayoutManager, Views, current->GetWindow()) : nullptr;
        };
        auto followTargets = [&]() {
            TQVKStep *current = AsStep(CurrentStep);
            QString target = current ? current->SocraticNavTo() : QString();
            QSet<QString> visited;
            while (!target.isEmpty() && !visited.contains(target.toLower())) {
                visited.insert(target.toLower());
                // The view is that of the step being left, so a target is drawn where the step
                // leading to it was shown.
                const TRenderView *view = viewOfCurrent();
                if (!view)
                    break;
                // Normally the walk ends at the first step that pauses or has answer controls;
                // RenderAll carries it past such steps until the targets run out or repeat.
                if (ShowStepInView(*view, target, QString()) && !RenderAll)
                    break;
                current = AsStep(CurrentStep);
                target = current ? current->SocraticNavTo() : QString();
            }
        };
        auto renderSteps = [&]() {
            if (CurrentStep) {
                followTargets();
            } else {
                for (int i = 0; i < Controller->GetActionCount(); ++i) {
                    QString name;
                    Controller->GetAction(i)->GetStepName(name);
                    TQVKStep *step = FindStep(name);
                    // A step that does not exist or whose window no frame shows is passed over,
                    // and the script goes on with the next action.
                    const TRenderView *view = step ? ViewOfWindow(*LayoutManager, Views, step->GetWindow()) : nullptr;
                    if (!view)
                        continue;
                    if (ShowStepInView(*view, name, QString()))
                        break;
                }
                if (RenderAll)
                    followTargets();
            }
            // As after every move of the play: the solution step now
            // followed sets what its hint is worth.
            UpdateSocraticMaxPoints(-1);
        };

        renderSteps();
        if (history) {
            for (const QString &entry : *history) {
                if (entry != NextStepEntry) {
                    TQVKSocraticHint *hint = FindCurrentHint(CurrentStep, entry);
                    const TRenderView *view = viewOfCurrent();
                    if (!hint || !view)
                        break;
                    hint->SelectInto(*view->Document, view->View);
                } else {
                    // Goes into the temporary history of this walk, which restore replaces with
                    // the saved one.
                    RecordSocraticNavigation(NextStepEntry);
                    renderSteps();
                }
            }
        }
        return;
    }

    // The script in order, walking into every detour that was taken in
    // place of the step that offered it, until the current step.
    TQVKDetour *detour = nullptr;
    int position = -1;
    int action = 0;
    QSet<TQVKStep *> visited; // a detour that lists its own step is walked once
    // Detours that list each other's owners would lead round for ever.
    for (int guard = 0; guard < 100000; ++guard) {
        TQVKStep *candidate = nullptr;
        if (detour) {
            ++position;
            if (position >= detour->GetStepCount()) {
                // A finished detour returns to the detour that lists its owner, if there is one.
                // If the outer one lists a, b, c and b's detour has ended, position becomes 1 and
                // the increment above moves on to c. Otherwise the script resumes at the action
                // after the last one read.
                TQVKStep *owner = detour->Step;
                TQVKStep *outer = FindStepWithDetourStep(owner->GetWindow(), owner->Name);
                if (outer && outer != owner && outer->HasDetour()) {
                    detour = outer->GetDetour();
                    position = detour->IndexOfStep(owner->Name);
                } else {
                    detour = nullptr;
                }
                continue;
            }
            candidate = FindStep(detour->GetStep(position)->Name);
        } else {
            if (action >= Controller->GetActionCount())
                break;
            QString name;
            Controller->GetAction(action++)->GetStepName(name);
            candidate = FindStep(name);
        }
        if (!candidate || visited.contains(candidate))
            continue;
        visited.insert(candidate);
        // The detour stands in for its owner, so the owner's text is not drawn. Position starts at
        // -1 because it is raised before each use.
        if (candidate->DetourTaken && candidate->HasDetour()) {
            detour = candidate->GetDetour();
            position = -1;
            continue;
        }
        if (const TRenderView *view = ViewOfWindow(*LayoutManager, Views, candidate->GetWindow())) {
            if (candidate->ClearFrame)
                view->Document->Items.Clear();
            AppendRichText(*view->Document, view->View, candidate->RichText, false, candidate->NewlineMode);
        }
        // Tested after drawing, so the current step is included, even when its window has no view.
        if (candidate == CurrentStep)
            break;
    }
}
