// The assignment side of TQVKProblemPanelBase: items, modes, moving between
// items, submitting and the summary's counts.
#include "shell/QVKProblemPanelBase.h"

#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include "utils/Exceptions.h"
#include "utils/HostHooks.h"

#include <QFile>

#include <chrono>

const QString TQVKProblemPanelBase::LeaveTestKind = QStringLiteral("Incomplete test item");
const QString TQVKProblemPanelBase::LeaveTestText =
    QStringLiteral("You have not completed all parts of this exercise.\r\n\r\nDo you want to complete this exercise now?");
const QString TQVKProblemPanelBase::LeaveKind = QStringLiteral("Incomplete exercise");
const QString TQVKProblemPanelBase::LeaveText = QStringLiteral(
    "Warning! You will not receive credit for this exercise until you have:\r\n\r\n"
    "             1. Answered all parts\r\n"
    "             2. Clicked Check Answer for each part\r\n\r\n"
    "Do you want to complete this exercise now?");
const QString TQVKProblemPanelBase::SubmitKind = QStringLiteral("Submit test");
const QString TQVKProblemPanelBase::SubmitFormat =
    QStringLiteral("You still have %1 incomplete question%2.  Are you sure you want to submit your test?");

namespace {

int Limit(int Index, int Count) { return std::max(0, std::min(Index, Count - 1)); }

// Marks a move between items for its length: a click that arrives while a
// load or a leave runs (a nested event loop of a dialog or a download) is
// dropped instead of starting a second move over the first.
class TMoveGuard
{
public:
    explicit TMoveGuard(bool &Flag) : m_Flag(Flag), m_Owner(!Flag) { m_Flag = true; }
    ~TMoveGuard()
    {
        if (m_Owner)
            m_Flag = false;
    }
    bool Busy() const { return !m_Owner; }
    TMoveGuard(const TMoveGuard &) = delete;
    TMoveGuard &operator=(const TMoveGuard &) = delete;

private:
    bool &m_Flag;
    bool m_Owner;
};

} // namespace

TQVKExerciseInfo *TQVKProblemPanelBase::GetItem(int Index)
{
    if (Items.empty()) {
        m_SpareItem = std::make_unique<TQVKExerciseInfo>();
        m_SpareItem->Id = Index + 1;
        return m_SpareItem.get();
    }
    if (Index < 0 || Index >= int(Items.size()))
        return nullptr;
    return Items[std::size_t(Index)].get();
}

TQVKExerciseInfo *TQVKProblemPanelBase::GetCurrentItem()
{
    if (ItemIndex < 0 || ItemIndex >= int(Items.size()))
        return nullptr;
    return Items[std::size_t(ItemIndex)].get();
}

int TQVKProblemPanelBase::GetAttemptedCount() const
{
    int n = 0;
    for (const auto &item : Items)
        n += item->LastCorrect >= 0;
    return n;
}

void TQVKProblemPanelBase::AddItem(std::unique_ptr<TQVKExerciseInfo> Info)
{
    if (Info)
        Items.push_back(std::move(Info));
}

void TQVKProblemPanelBase::ClearItems() { Items.clear(); }

TQVKProblem *TQVKProblemPanelBase::ItemProblem(int Index) const
{
    if (Index < 0 || Index >= int(ItemProblems.size()))
        return nullptr;
    if (Index == m_ProblemSlot)
        return m_Problem.get();
    return ItemProblems[std::size_t(Index)].get();
}

const TQVKReviewSummary &TQVKProblemPanelBase::ReviewSummary()
{
    if (!m_ReviewSummary)
        m_ReviewSummary = std::make_unique<TQVKReviewSummary>();
    return *m_ReviewSummary;
}

// ---------------------------------------------------------------------------
// Ownership of the item problems

void TQVKProblemPanelBase::ParkProblem()
{
    // A page put away takes its popup windows with it: kept open, they
    // would stand over the next item and walk this one's steps.
    if (m_Problem)
        m_Problem->ObjectManager->RefreshPopupStepPanels();
    if (m_ProblemSlot >= 0 && m_ProblemSlot < int(ItemProblems.size())) {
        // Kept with its page: the form must not clear what it leaves.
        m_Parking = true;
        std::unique_ptr<TQVKProblem> current = SetProblem(nullptr);
        m_Parking = false;
        if (current)
            ItemProblems[std::size_t(m_ProblemSlot)] = std::move(current);
    } else {
        // The panel's own problem goes, and the form clears its page.
        SetProblem(nullptr);
    }
    m_ProblemSlot = -1;
}

void TQVKProblemPanelBase::FreeItemProblems()
{
    ParkProblem();
    // The problems first, then the pages their controls live on.
    ItemProblems.clear();
    ItemPagesFreed();
}

QString TQVKProblemPanelBase::ItemFile(int Index)
{
    QString name;
    if (OnGetItemFile)
        OnGetItemFile(Index, name);
    return name;
}

bool TQVKProblemPanelBase::ProblemIsHandedInCopy() const { return m_Problem && m_Problem->HandedInCopy; }

void TQVKProblemPanelBase::SetItemGuidedSolutionShown(bool Value)
{
    if (ItemIndex >= 0 && ItemIndex < int(ItemPackages.size()) && ItemPackages[std::size_t(ItemIndex)])
        ItemPackages[std::size_t(ItemIndex)]->GuidedSolutionShown = Value;
}

void TQVKProblemPanelBase::RestoreItemPackage()
{
    if (ItemIndex < 0 || ItemIndex >= int(ItemPackages.size()) || !ItemPackages[std::size_t(ItemIndex)])
        return;
    const TQVKProblemInfo &info = *ItemPackages[std::size_t(ItemIndex)];
    FileName = info.FileName;
    ExerciseEntry = info.ExerciseEntry;
    GuidedSolutionEntry = info.GuidedSolutionEntry;
    SampleProblemEntry = info.SampleProblemEntry;
    GuidedSolutionShown = info.GuidedSolutionShown;
    TQVKProblemInfo::CopyMediaGroups(info.MediaGroups, MediaGroups);
}

// ---------------------------------------------------------------------------
// Starting a mode

void TQVKProblemPanelBase::StartExerciseList(int Index)
{
    // Items are loaded afresh into the panel's own problem: no slot may
    // still hold (or have lent) one.
    if (!ItemProblems.empty() || m_ProblemSlot >= 0)
        FreeItemProblems();
    ItemPackages.clear();
    TestMode = false;
    HomeworkMode = false;
    ItemIndex = Items.empty() ? -1 : Limit(Index, int(Items.size()));
    BuildNavigation();
    UpdateScores();
    if (ItemIndex >= 0)
        ShowExerciseItem();
}

void TQVKProblemPanelBase::StartHomework(int Index)
{
    if (Items.empty())
        return;
    TMoveGuard guard(m_Moving);
    FreeItemProblems();
    ItemPackages.clear();
    ItemIndex = Limit(Index, int(Items.size()));
    ItemProblems.resize(Items.size());
    ItemPackages.resize(Items.size());
    TestMode = false;
    HomeworkMode = true;
    BuildNavigation();
    UpdateScores();
    ShowHomeworkItem();
}

void TQVKProblemPanelBase::StartTest(int Index)
{
    if (Items.empty())
        return;
    TMoveGuard guard(m_Moving);
    TestStartTicks = Now();
    FreeItemProblems();
    ItemPackages.clear();
    ItemIndex = Limit(Index, int(Items.size()));
    ItemProblems.resize(Items.size());
    TestMode = true;
    HomeworkMode = false;
    BuildNavigation();
    UpdateScores();
    ShowTestItem();
    UpdateFrame();
}

qint64 TQVKProblemPanelBase::Now() const
{
    if (Clock)
        return Clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---------------------------------------------------------------------------
// Showing an item

void TQVKProblemPanelBase::ShowExerciseItem()
{
    if (ItemIndex < 0 || ItemIndex >= int(Items.size()) || !OnGetItemFile)
        return;
    const QString name = ItemFile(ItemIndex);
    // The host's file stays: it is the package the guided solution and the
    // sample problem are opened from later.
    if (!name.isEmpty())
        LoadFile(name, false, false);
}

void TQVKProblemPanelBase::ShowHomeworkItem()
{
    if (ItemIndex < 0 || ItemIndex >= int(ItemProblems.size()))
        return;
    // The item shown already is lent to the panel, not in its slot: it is
    // shown again, never loaded a second time over the student's work.
    std::unique_ptr<TQVKProblem> held = std::move(ItemProblems[std::size_t(ItemIndex)]);
    if (!held && !(m_ProblemSlot == ItemIndex && m_Problem)) {
        LoadHomeworkItem(ItemIndex);
        return;
    }
    if (held) {
        ParkProblem();
        m_ProblemSlot = ItemIndex;
        SetProblem(std::move(held));
    }
    RestoreItemPackage();
    m_Problem->HomeworkMode = true;
    HomeworkMode = true;
    ShowItemPage(m_ProblemSlot);
    ClearPage();
    Redisplay();
}

void TQVKProblemPanelBase::ShowTestItem()
{
    if (ItemIndex < 0) {
        ParkProblem();
        ShowItemPage(-1);
        ClearPage();
        BuildReviewSummary(HandedInText, TimeSpent);
        ShowSummaryPage();
        UpdateAll();
        SetupToolPalette();
        UpdateTime();
        return;
    }
    if (ItemIndex >= int(ItemProblems.size()))
        return;
    std::unique_ptr<TQVKProblem> held = std::move(ItemProblems[std::size_t(ItemIndex)]);
    if (held || (m_ProblemSlot == ItemIndex && m_Problem)) {
        if (held) {
            ParkProblem();
            m_ProblemSlot = ItemIndex;
            SetProblem(std::move(held));
        }
        // Played before the hand-in: its page has not been marked yet.
        const bool firstReview = ReviewMode && !m_Problem->ReviewMode;
        m_Problem->ReviewMode = ReviewMode;
        ShowItemPage(m_ProblemSlot);
        if (ReviewMode) {
            // Kept from the play with its page: its answers take no input
            // from now on, as those of an item loaded for the review; the
            // refresh lets the graphs' palettes and the cursors' points
            // follow. Then they are marked as those are, wrong ones beside
            // their correct answers, once: a page marked keeps its marks.
            // Marked after the refresh, as a loaded page is marked after its
            // answers were placed read-only.
            m_Problem->ObjectManager->LockAnswerControls();
            m_Problem->RefreshFrames();
            if (firstReview) {
                m_Problem->MarkReviewAnswers();
                m_Problem->RefreshAnswerLabels();
            }
        }
        ClearPage();
        Redisplay();
        return;
    }
    LoadTestItem(ItemIndex);
}

void TQVKProblemPanelBase::LoadHomeworkItem(int Index) { LoadAssignmentItem(Index, false); }

void TQVKProblemPanelBase::LoadTestItem(int Index) { LoadAssignmentItem(Index, true); }

void TQVKProblemPanelBase::LoadAssignmentItem(int Index, bool Test)
{
    if (Index < 0 || Index >= int(ItemProblems.size()))
        return;
    try {
        ParkProblem();
        m_ProblemSlot = Index;
        SetProblem(CreateProblem());
        m_Problem->ReviewMode = Test ? ReviewMode : false;
        // A homework item loaded after hand-in is the handed-in copy:
        // read-only.
        m_Problem->HandedInCopy = !Test && ReviewMode;
        m_Problem->HomeworkMode = !Test;
        if (TQVKExerciseInfo *item = GetItem(Index))
            m_Problem->ExerciseId =
                QStringLiteral("%1.%2.%3").arg(item->ChapterId).arg(item->SectionId).arg(item->ExerciseId);
        ShowItemPage(m_ProblemSlot);
        const QString name = ItemFile(Index);
        if (name.isEmpty()) {
            // Nothing to show: the slot stays empty and the page blank.
            ParkProblem();
            if (!Printing) {
                ClearPage();
                UpdateAll();
            }
            return;
        }
        LoadFile(name, Test, !Test);
        if (Test) {
            // A test item's file is the server's copy: it goes once read.
            QFile::remove(name);
        } else {
            auto info = std::make_unique<TQVKProblemInfo>();
            info->FileName = name;
            info->ExerciseEntry = ExerciseEntry;
            info->GuidedSolutionEntry = GuidedSolutionEntry;
            info->SampleProblemEntry = SampleProblemEntry;
            TQVKProblemInfo::CopyMediaGroups(MediaGroups, info->MediaGroups);
            if (Index < int(ItemPackages.size())) {
                std::unique_ptr<TQVKProblemInfo> &slot = ItemPackages[std::size_t(Index)];
                // A host that hands out the same file again keeps it: the old
                // record must not delete what the new one holds.
                if (slot && slot->FileName == name)
                    slot->FileName.clear();
                slot = std::move(info);
            }
        }
        // A failed load left no problem: the slot stays empty and the next
        // visit loads again.
        if (!m_Problem)
            m_ProblemSlot = -1;
    } catch (const Exception &) {
        // LoadFile reports a document that does not load on the page itself;
        // what arrives here is the host's download of the item failing after
        // its own retry dialogs have told the student. The item stays as it
        // is and the student can move on.
    }
}

void TQVKProblemPanelBase::LendSlotProblem(int Slot)
{
    ParkProblem();
    if (Slot < 0 || Slot >= int(ItemProblems.size()) || !ItemProblems[std::size_t(Slot)])
        return;
    std::unique_ptr<TQVKProblem> held = std::move(ItemProblems[std::size_t(Slot)]);
    m_ProblemSlot = Slot;
    SetProblem(std::move(held));
}

void TQVKProblemPanelBase::Redisplay()
{
    // The slot's problem kept its page with every answer on it: it is shown
    // again as it was left, laid out for the page's size now.
    m_Problem->Relayout();
    SetupToolPalette();
    AfterDisplay();
}

// ---------------------------------------------------------------------------
// Moving between items

void TQVKProblemPanelBase::GoToExerciseItem(int Index)
{
    TMoveGuard guard(m_Moving);
    if (guard.Busy() || RequestRunning())
        return;
    if (Index != ItemIndex || !m_Problem) {
        ItemIndex = Index;
        ShowExerciseItem();
    }
}

void TQVKProblemPanelBase::GoToHomeworkItem(int Index)
{
    TMoveGuard guard(m_Moving);
    if (guard.Busy() || RequestRunning())
        return;
    if (Index == ItemIndex && m_Problem)
        return;
    if (m_Problem && !ReviewMode)
        CloseLeftItemWindows();
    if (!m_Problem || ItemIndex < 0 || ReviewMode || m_Problem->State == qvkComplete || ReportHomeworkItem()) {
        ItemIndex = Index;
        ShowHomeworkItem();
    }
}

void TQVKProblemPanelBase::GoToTestItem(int Index)
{
    TMoveGuard guard(m_Moving);
    if (guard.Busy() || RequestRunning() || ItemProblems.empty())
        return;
    Index = Limit(Index, int(ItemProblems.size()));
    if (Index != ItemIndex || !m_Problem) {
        if (!m_Problem || LeaveItem()) {
            ItemIndex = Index;
            ShowTestItem();
        }
    }
}

void TQVKProblemPanelBase::GoToItemNumber(int Number)
{
    TMoveGuard guard(m_Moving);
    if (guard.Busy() || RequestRunning())
        return;
    if (m_Problem && !LeaveItem())
        return;
    ItemIndex = Number - 1;
    ShowTestItem();
}

void TQVKProblemPanelBase::NextQuestion()
{
    TMoveGuard guard(m_Moving);
    if (guard.Busy() || RequestRunning())
        return;
    if (ItemIndex < int(ItemProblems.size()) - 1 && (!TestMode || ConfirmLeave(true)) && LeaveItem()) {
        ++ItemIndex;
        ShowTestItem();
    }
}

void TQVKProblemPanelBase::PrevQuestion()
{
    TMoveGuard guard(m_Moving);
    if (guard.Busy() || RequestRunning())
        return;
    if (ItemIndex > 0 && (!TestMode || ConfirmLeave(true)) && LeaveItem()) {
        --ItemIndex;
        ShowTestItem();
    }
}

bool TQVKProblemPanelBase::LeaveItem()
{
    // What was done in the item's windows belongs in its record.
    if (m_Problem && !ReviewMode)
        CloseLeftItemWindows();
    if (m_Problem && !ReviewMode && TestMode)
        return m_Problem->GradeAndReport(false);
    return true;
}

bool TQVKProblemPanelBase::ConfirmLeave(bool ReportOnLeave)
{
    if (TestMode) {
        if (ReviewMode || !m_Problem || !m_Problem->AnyAnswered() || m_Problem->AllAnswered())
            return true;
        // Escape stays, as Yes does: the key that backs out must not be
        // the one that records an unfinished item.
        const bool stay = AskYesNo(LeaveTestKind, LeaveTestText, TYesNo::Yes);
        // Handed in while the question was open (the time ran out): the
        // student stays on the summary, whatever the answer.
        return !stay && !ReviewMode;
    }
    if (!IsNotCompleted())
        return true;
    // Escape stays, as Yes does: No is what posts the unfinished item (or
    // hands the homework in), never the key that backs out.
    if (AskYesNo(LeaveKind, LeaveText, TYesNo::Yes))
        return false;
    if (HomeworkMode && m_Problem && m_Problem->State != qvkComplete && ReportOnLeave) {
        CloseLeftItemWindows();
        ReportHomeworkItem();
    }
    return true;
}

bool TQVKProblemPanelBase::IsNotCompleted()
{
    return m_Problem && m_Problem->State != qvkComplete && m_Problem->Answered && !IsHomeworkReview();
}

bool TQVKProblemPanelBase::ReportHomeworkItem()
{
    if (HomeworkMode && !ReviewMode && m_Problem)
        return m_Problem->ReportHomeworkResult();
    return false;
}

bool TQVKProblemPanelBase::IsHomeworkReview() const { return HomeworkMode && m_Problem && ReviewMode; }

bool TQVKProblemPanelBase::AskYesNo(const QString &Kind, const QString &Text, TYesNo BackOut)
{
    (void)Kind;
    (void)Text;
    (void)BackOut;
    return false;
}

// ---------------------------------------------------------------------------
// Submitting

void TQVKProblemPanelBase::ConfirmSubmitTest()
{
    if (m_Moving || RequestRunning())
        return;
    const bool handedIn = ReviewMode;
    if (TestMode && !ConfirmLeave(true))
        return;
    {
        TMoveGuard guard(m_Moving);
        LeaveItem();
    }
    const int attempted = GetAttemptedCount();
    const int itemCount = GetItemProblemCount();
    if (attempted < itemCount) {
        const int left = itemCount - attempted;
        if (!AskYesNo(SubmitKind, SubmitFormat.arg(left).arg(left >= 2 ? QStringLiteral("s") : QString()),
                      TYesNo::No))
            return;
        // Handed in while the question was open: nothing is left to submit.
        if (ReviewMode && !handedIn)
            return;
    }
    SubmitTest(false);
}

void TQVKProblemPanelBase::SubmitTest(bool TimedOut)
{
    // The hand-in could not be posted while another request runs, and the
    // test would close as handed in without it.
    if (RequestRunning())
        return;
    TMoveGuard guard(m_Moving);
    if (!ReviewMode)
        CloseItemWindows();
    if (m_Problem)
        LeaveItem();
    if (!ReviewMode) {
        // The hand-in goes through the problem's recorder, as every result.
        TQVKProblem *problem = m_Problem.get();
        if (problem && problem->OnRecord)
            problem->OnRecord(problem, TimedOut ? 1001 : 1000);
        if (OnSubmitTest)
            OnSubmitTest();
        ReviewMode = true;
        CloseQuestion();
    }
    ItemIndex = -1;
    ShowTestItem();
}

void TQVKProblemPanelBase::CloseItemWindows()
{
    if (m_Problem)
        m_Problem->CloseWindows();
}

void TQVKProblemPanelBase::CloseLeftItemWindows() { CloseItemWindows(); }

void TQVKProblemPanelBase::ShowHandedInSummary()
{
    CloseItemWindows();
    ReviewMode = true;
    CloseQuestion();
    ItemIndex = -1;
    ShowTestItem();
}

void TQVKProblemPanelBase::ReviewTest()
{
    if (RequestRunning())
        return;
    bool handled = false;
    if (OnReviewTest)
        OnReviewTest(handled);
    if (!handled)
        GoToItemNumber(1);
}

void TQVKProblemPanelBase::DoSubmitHomework()
{
    if (OnSubmitHomework && !RequestRunning())
        OnSubmitHomework();
}

void TQVKProblemPanelBase::BuildReviewSummary(const QString &AHandedInText, int ATimeSpent)
{
    if (!m_ReviewSummary)
        m_ReviewSummary = std::make_unique<TQVKReviewSummary>();
    m_ReviewSummary->Build(Items, PartialCredit, AHandedInText, ATimeSpent);
}

bool TQVKProblemPanelBase::SubmitGrade(double Grade)
{
    if (!OnGradeEssay)
        return false;
    const bool ok = OnGradeEssay(Grade);
    if (ok) {
        BuildReviewSummary(QString(), -1);
        UpdateAll();
    }
    return ok;
}

void TQVKProblemPanelBase::DoNextExercise()
{
    if (OnNextExerciseRequest && !RequestRunning())
        OnNextExerciseRequest();
}

void TQVKProblemPanelBase::DoNextObjective()
{
    if (OnNextObjective && !RequestRunning())
        OnNextObjective();
}

void TQVKProblemPanelBase::DoPrevObjective()
{
    if (OnPrevObjective && !RequestRunning())
        OnPrevObjective();
}

void TQVKProblemPanelBase::NavButtonClick(QObject *Button, TQVKExerciseInfo *Info)
{
    if (OnNavButton && !RequestRunning())
        OnNavButton(Button, Info);
}
