// Checking the answers of a step and the walks over the placed answer
// controls: the grade of a step and the feedback that shows its verdict
// (the verdict itself is decided in QVKGrade.cpp), the final wrong-answer message,
// the problem-wide status, finishing, clearing, storing and retrying, the
// answer statistics and the instruction line under the problem.

#include "problem/QVKAnswerKind.h"
#include "problem/QVKMessage.h"
#include "problem/QVKModalResult.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"
#include "problem/QVKVerdictHeader.h"

#include "utils/QVKStrings.h"

#include <optional>

// The cast goes sideways, from the named object to an interface that its class implements next to
// TQVKNamedObject. It gives null for a null object as well as for one without the interface, so
// AnswerKindOf needs no test of its own.
IQVKAnswerKind *AnswerKindInterface(TQVKNamedObject *Object) { return dynamic_cast<IQVKAnswerKind *>(Object); }

TQVKAnswerKind AnswerKindOf(TQVKNamedObject *Object)
{
    IQVKAnswerKind *kind = AnswerKindInterface(Object);
    return kind ? kind->AnswerKind() : TQVKAnswerKind::Other;
}

namespace {

QString Wrapped(const QString &Text) { return QStringLiteral("<text>") + Text + QStringLiteral("</text>"); }

// An answer that is given but cannot be graded (an essay) is kept for the
// instructor; it is not a wrong answer, so it never fails a step. It is not
// a right one either: the problem is not all correct, and the score leaves
// its points to the instructor's grade.
bool Accepted(TQVKAnswerStatus Status) { return Status == qvkAnswerCorrect || Status == qvkAnswerNotGradable; }

// The tag is compared without regard to case, and null gives false, so the loops below may pass
// info->Object untested.
bool IsDetourLink(const TQVKNamedObject *Object)
{
    return Object && Object->ElementName.compare(QLatin1String("detourlink"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The object decides for each control whether it is an answer. A true result also proves that Info
// and its Object are not null, which is why the loops below use info->Object without testing it
// again.
bool TQVKObjectManager::IsAnswerInfo(TQVKControlInfo *Info) const
{
    return Info && Info->Object && Info->Object->IsAnswerControl(Info);
}

// Returns the popup's result, or 0 when there is no problem to show it on.
int TQVKObjectManager::ShowText(int StringId, bool Modal)
{
    TQVKProblem *problem = GetProblem();
    return problem ? problem->ShowPopupMessage(Wrapped(LoadQVKString(StringId)), Modal, 0) : 0;
}

// Takes the answers, grades them and hands the verdict to GiveFeedback. True means an accepted
// step or one finished with wrong answers; false means another try, a detour or the Socratic
// hints. Without a problem the result is true and nothing is graded.
bool TQVKObjectManager::CheckStep()
{
    if (!GetProblem())
        return true;
    // Controls may be placed while feedback is shown (a message's steps can
    // hold objects): grade and show over a snapshot of the answer controls.
    std::vector<TQVKControlInfo *> answers;
    // The snapshot holds plain pointers into ControlInfos. It stands up to entries being added
    // while feedback is shown, but not to entries being removed.
    for (const auto &info : ControlInfos)
        if (IsAnswerInfo(info.get()))
            answers.push_back(info.get());
    TQVKControlInfo *first = nullptr;
    const TQVKVerdict verdict = GradeStep(answers, first);
    // An essay kept on a step that goes on leaves the problem not all
    // correct, as any answer that is not right does, without a word against
    // it; one beside a wrong answer with tries left waits for the retry.
    TQVKProblem *problem = GetProblem();
    if (problem && verdict.Status == qvkAnswerCorrect && verdict.Kept)
        problem->AllCorrect = false;
    return GiveFeedback(verdict, answers, first);
}

// Gathers the facts of the step and leaves the decision to DecideFeedback. FirstWrong comes back
// as the first wrong answer in placement order, else the first ungradable one, else null. For the
// grades correct, not gradable, incorrect it is the third answer. The largest try limit counts for
// the whole step: limits of 1 and 3 give 3.
TQVKVerdict TQVKObjectManager::GradeStep(const std::vector<TQVKControlInfo *> &Answers, TQVKControlInfo *&FirstWrong)
{
    TQVKProblem *problem = GetProblem();
    TQVKGradeFacts facts;
    facts.Count = int(Answers.size());
    FirstWrong = nullptr;
    // Every answer is graded, also after the first wrong one: each check
    // records the answer's correct flag and points.
    for (TQVKControlInfo *info : Answers)
        facts.MaxTries = std::max(facts.MaxTries, info->Object->GetMaxTries());
    TQVKControlInfo *firstKept = nullptr;
    for (TQVKControlInfo *info : Answers) {
        const TQVKAnswerStatus s = info->Object->CheckAnswer(info);
        // Tells a step with at least one answer proven right from one that holds nothing but kept
        // essays.
        facts.Graded = facts.Graded || s == qvkAnswerCorrect;
        if (s == qvkAnswerNotGradable && !firstKept)
            firstKept = info;
        // Only the first wrong answer sets the status: qvkAnswerNone followed by
        // qvkAnswerIncorrect leaves qvkAnswerNone. Later ones are still checked but do not change
        // the feedback.
        if (!Accepted(s) && !FirstWrong) {
            facts.Status = s;
            FirstWrong = info;
        }
    }
    // A wrong answer decides the feedback; with none, the first answer kept
    // ungraded may have a message of its own.
    if (!FirstWrong && firstKept) {
        // From here on FirstWrong may point to an answer that is not wrong; Kept is what tells the
        // two cases apart.
        facts.Kept = true;
        FirstWrong = firstKept;
    } else if (FirstWrong) {
        // These two facts are about a wrong answer only and keep their defaults for a kept one.
        facts.FirstIsInputField = AnswerKindOf(FirstWrong->Object) == TQVKAnswerKind::InputField;
        facts.FirstHasText = !FirstWrong->Message.isEmpty();
    }
    if (problem) {
        facts.Tries = problem->Tries;
        facts.Hold = problem->HoldStep;
        // Sent to the hints only when there are hints to take.
        facts.Socratic = problem->SellsHints();
    }
    return DecideFeedback(facts);
}

// Shows the feedback and acts on its follow-up. The step that FirstShown returns decides what
// happens next; when it returns none, the verdict's own follow-up applies.
bool TQVKObjectManager::GiveFeedback(const TQVKVerdict &Verdict, const std::vector<TQVKControlInfo *> &Answers,
                                     TQVKControlInfo *FirstWrong)
{
    TQVKProblem *problem = GetProblem();
    if (!problem)
        return true;
    // Praise replaces whatever popup an earlier try left open.
    if (Verdict.Status == qvkAnswerCorrect && !Verdict.Feedback.empty())
        problem->ClosePopupMessage();
    // ShowFeedback writes r on every call, also when it shows nothing, so afterwards r belongs to
    // the last step tried.
    int r = qvkModalNone;
    const TQVKFeedbackStep *shown = Verdict.FirstShown(
        [&](const TQVKFeedbackStep &Step) { return ShowFeedback(Step, Answers, FirstWrong, r); });
    switch (shown ? shown->Then : Verdict.Then) {
    case TQVKFollowUp::Accept:
        // Runs over the live list and not the snapshot, so controls placed while the feedback was
        // shown are locked too, and so are objects that are not answers.
        for (const auto &info : ControlInfos)
            if (info->Object)
                info->Object->LockAnswer(info.get());
        return true;
    // Accepted like the case above, but the controls stay unlocked.
    case TQVKFollowUp::AcceptHeld:
        return true;
    case TQVKFollowUp::Retry:
        return false;
    case TQVKFollowUp::Finish:
        // After a detour FinishAfterMessage neither reveals nor locks anything, and the step is
        // not accepted.
        FinishAfterMessage(r);
        return r != qvkModalDetour;
    case TQVKFollowUp::Socratic:
        problem->NavigateSocratic(QString(), 0, QString(), false);
        return false;
    }
    return false;
}

// Shows one kind of feedback and tells whether it was shown. The cases that depend on a message of
// the step or the object can return false; the others leave shown at true, whatever the window
// returns. The problem must exist, which GiveFeedback has tested, and FirstWrong must be set for
// the cases that read its object or message.
bool TQVKObjectManager::ShowFeedback(const TQVKFeedbackStep &Step, const std::vector<TQVKControlInfo *> &Answers,
                                     TQVKControlInfo *FirstWrong, int &ModalResult)
{
    TQVKProblem *problem = GetProblem();
    auto *step = dynamic_cast<TQVKStep *>(problem->CurrentStep);
    int r = qvkModalNone;
    bool shown = true;
    // On a right verdict a wrong message can only be a kept answer's (an
    // answered essay's): it is shown as the author wrote it, with no verdict
    // over it.
    std::optional<TQVKNoVerdictScope> noVerdict;
    // The optional lets the scope begin under a condition and still last until the function
    // returns, past the whole switch.
    if (Step.Then == TQVKFollowUp::Accept || Step.Then == TQVKFollowUp::AcceptHeld)
        noVerdict.emplace();
    switch (Step.Show) {
    case TQVKFeedback::RightMessage:
        // The search stops at the first answer that reports a shown message, so the answers behind
        // it are not asked.
        shown = std::any_of(Answers.begin(), Answers.end(),
                            [](TQVKControlInfo *Info) { return Info->Object->ShowRightMessage(Info); });
        break;
    case TQVKFeedback::StepCorrectMessage:
        // A message without steps counts as none, so no empty window is opened for it.
        shown = step && step->HasCorrectMessage() && step->GetCorrectMessage()->GetStepCount() > 0;
        if (shown)
            r = step->GetCorrectMessage()->Show(Step.Modal);
        break;
    case TQVKFeedback::CorrectPopup:
        problem->ShowCorrectPopup();
        break;
    case TQVKFeedback::MatchingMessage: {
        // An object without the interface shows nothing here, and neither does a kind that keeps
        // the interface's default ShowMatchingMsgWrong.
        IQVKAnswerKind *kind = AnswerKindInterface(FirstWrong->Object);
        shown = kind && kind->ShowMatchingMsgWrong(FirstWrong, Step.Modal, r);
        break;
    }
    case TQVKFeedback::StepWrongMessage:
        shown = ShowStepWrongMessage(Step.Modal, r);
        break;
    case TQVKFeedback::ObjectWrongMessage:
        shown = FirstWrong->Object->ShowWrongMessage(FirstWrong, Step.Modal, r);
        break;
    case TQVKFeedback::ObjectDefaultWrongMessage:
        shown = FirstWrong->Object->ShowDefaultWrongMessage(FirstWrong, Step.Modal, r);
        break;
    case TQVKFeedback::IncompleteText:
        r = ShowText(sqvkIncompleteExpression, Step.Modal);
        break;
    case TQVKFeedback::ParensText:
        r = ShowText(sqvkMismatchedParens, Step.Modal);
        break;
    case TQVKFeedback::WrongFormText: {
        // The answer's own message replaces only the ending; the opening about the wrong form
        // stays in both cases.
        const QString tail = FirstWrong->Message.isEmpty() ? LoadQVKString(sqvkFullySimplified) : FirstWrong->Message;
        r = problem->ShowPopupMessage(Wrapped(LoadQVKString(sqvkWrongForm) + tail), Step.Modal, 0);
        break;
    }
    case TQVKFeedback::OwnText:
        r = problem->ShowPopupMessage(Wrapped(FirstWrong->Message), Step.Modal, 0);
        break;
    case TQVKFeedback::TryAgain:
        r = problem->ShowTryAgain(Step.Modal);
        break;
    case TQVKFeedback::TryAgainOrHintText:
        r = ShowText(sqvkTryAgainOrHint, Step.Modal);
        break;
    case TQVKFeedback::SelectHintText:
        r = ShowText(sqvkSelectHint, Step.Modal);
        break;
    case TQVKFeedback::FinalWrongMessage:
        r = ShowFinalWrongMessage();
        break;
    }
    // Only a window the student had to close answers anything.
    ModalResult = Step.Modal ? r : int(qvkModalNone);
    return shown;
}

// Closes the step after its last wrong-answer message. R is that window's result; a window that
// was not modal arrives as qvkModalNone and so finishes the step at once. On a detour the answers
// are neither revealed nor locked, but the problem still stops being all correct.
void TQVKObjectManager::FinishAfterMessage(int R)
{
    TQVKProblem *problem = GetProblem();
    if (!problem)
        return;
    if (R != qvkModalDetour) {
        for (const auto &info : ControlInfos) {
            if (IsAnswerInfo(info.get())) {
                // IsCorrect gives what the last check recorded, so the answers must have been
                // graded before this runs. A Socratic exercise does not reveal the correct answer,
                // yet its answers are locked all the same.
                if (problem->ProblemType != qvkSocraticEx && !info->Object->IsCorrect())
                    info->Object->ShowCorrectAnswer(info.get());
                info->Object->LockAnswer(info.get());
            } else if (IsDetourLink(info->Object)) {
                info->Object->LockAnswer(info.get());
            }
        }
    }
    problem->AllCorrect = false;
}

// Shows the first message in the order of WrongMessages whose condition holds, and no other, so
// the order matters when several conditions hold at once. The result is set to 0 at the start,
// which leaves it defined on each false return.
bool TQVKObjectManager::ShowStepWrongMessage(bool Modal, int &ModalResult)
{
    ModalResult = 0;
    TQVKProblem *problem = GetProblem();
    auto *step = problem ? dynamic_cast<TQVKStep *>(problem->CurrentStep) : nullptr;
    if (!step)
        return false;
    for (const auto &message : step->WrongMessages)
        if (message->ConditionHolds()) {
            ModalResult = message->Show(Modal);
            return true;
        }
    return false;
}

// Shows the step's own final message if it has steps, and otherwise builds one from the placed
// answers: a notice for accounting tables, a side-by-side table for a single graph answer, or
// lists of correct and given answers. The window is modal in each case; ShowFeedback passes its
// result on only when the feedback step is modal too.
int TQVKObjectManager::ShowFinalWrongMessage()
{
    TQVKProblem *problem = GetProblem();
    if (!problem)
        return 0;
    if (auto *step = dynamic_cast<TQVKStep *>(problem->CurrentStep))
        if (step->HasFinalMessage() && step->GetFinalMessage()->GetStepCount() > 0)
            return step->GetFinalMessage()->Show(true);

    std::vector<TQVKControlInfo *> answers;
    bool table = false;
    for (const auto &info : ControlInfos)
        if (IsAnswerInfo(info.get())) {
            answers.push_back(info.get());
            // One table among the answers is enough to choose the table notice, whatever else
            // stands on the step.
            table = table || AnswerKindOf(info->Object) == TQVKAnswerKind::AccountingTable;
        }
    QStringList lines{QStringLiteral("<text>Sorry, your answer is not correct.</text>")};
    int width = 0;
    if (table) {
        lines << QStringLiteral("<text/>")
              << QStringLiteral("<text>You have exceeded the maximum amount of tries.  Incorrect items will be marked "
                                "with red arrows. You can view your answer by hovering over the incorrect cell.</text>");
    } else if (answers.size() == 1 && AnswerKindOf(answers.front()->Object) == TQVKAnswerKind::GraphAnswer) {
        TQVKNamedObject *object = answers.front()->Object;
        QString output, response;
        object->GetOutputMarkup(output);
        object->GetResponseMarkup(response);
        // The kind GraphAnswer can only have come through the interface, so the pointer is not
        // null here.
        const bool sample = AnswerKindInterface(object)->IsSampleAnswer();
        lines << QStringLiteral("<table rows=\"2\" cols=\"2\" borderhspacing=\"0\" cellpadding=\"0\" cellhspacing=\"0\">"
                                "<row><cell>")
                     + (sample ? QStringLiteral("<text>A sample correct answer: </text>")
                               : QStringLiteral("<text>Correct answer: </text>"))
                     + QStringLiteral("</cell><cell><text>Your answer: </text></cell></row><row><cell>") + output
                     + QStringLiteral("</cell><cell>") + response + QStringLiteral("</cell></row></table>");
        // Only this layout asks for a width; the others pass 0.
        width = 71;
    } else {
        // This also covers a step without answers, which gets the singular headings with nothing
        // after them.
        const bool one = answers.size() < 2;
        const QString separator = QStringLiteral("<text br=\"0\">, </text>");
        lines << (one ? QStringLiteral("<text>Correct answer: </text>") : QStringLiteral("<text>Correct answers: </text>"));
        // Both lists follow the order of placement, so the second correct answer matches the
        // second given one. Two answers give a heading, the first markup, the separator and the
        // second markup.
        for (std::size_t i = 0; i < answers.size(); ++i) {
            QString markup;
            answers[i]->Object->GetOutputMarkup(markup);
            if (i > 0)
                lines << separator;
            lines << markup;
        }
        lines << (one ? QStringLiteral("<text>Your answer: </text>") : QStringLiteral("<text>Your answers: </text>"));
        for (std::size_t i = 0; i < answers.size(); ++i) {
            QString markup;
            answers[i]->Object->GetResponseMarkup(markup);
            if (i > 0)
                lines << separator;
            lines << markup;
        }
    }
    return problem->ShowPopupMessage(lines.join(QStringLiteral("\r\n")), true, width);
}

// The page's status for a record: right only when every answer is right,
// so a page holding an answered essay (8) is recorded as not all correct.
TQVKAnswerStatus TQVKObjectManager::AnswerStatus()
{
    // Both "all" flags start true, so a page without answer controls comes out correct. One
    // correct and one empty answer give qvkAnswerIncorrect; an ungradable answer gives
    // qvkAnswerNotGradable whatever stands beside it.
    bool allCorrect = true, allEmpty = true, notGradable = false;
    for (const auto &info : ControlInfos) {
        if (!IsAnswerInfo(info.get()))
            continue;
        // This grades anew and does not read a stored status: each check also records the object's
        // correct flag and points.
        const TQVKAnswerStatus s = info->Object->CheckAnswer(info.get());
        allCorrect = allCorrect && s == qvkAnswerCorrect;
        allEmpty = allEmpty && s == qvkAnswerNone;
        notGradable = notGradable || s == qvkAnswerNotGradable;
    }
    if (allCorrect)
        return qvkAnswerCorrect;
    if (allEmpty)
        return qvkAnswerNone;
    return notGradable ? qvkAnswerNotGradable : qvkAnswerIncorrect;
}

// Grades, records, reveals and locks in one pass. The check runs on every placed object, so the
// status of one that is not an answer counts towards AllCorrect too. That flag is only cleared
// here, never set.
void TQVKObjectManager::FinishAll()
{
    TQVKProblem *problem = GetProblem();
    if (!problem)
        return;
    // Read once before the loop, because recording adds statistics as it goes. All answers
    // recorded in one call thus get the same flag: 1 if there were no statistics before, else 0.
    const std::uint8_t hintFlag = problem->AnswerStats.empty() ? 1 : 0;
    for (const auto &info : ControlInfos) {
        if (!info->Object)
            continue;
        // The check must come before the record, which takes its grade from IsCorrect.
        const TQVKAnswerStatus s = info->Object->CheckAnswer(info.get());
        if (problem->RecordAnswerStats && IsAnswerInfo(info.get()))
            RecordAnswerStat(info->Object, hintFlag);
        if (s != qvkAnswerCorrect) {
            // An essay kept ungraded has no correct answer to show, but the
            // page holding it is not all correct.
            if (problem->ProblemType != qvkSocraticEx && !Accepted(s))
                info->Object->ShowCorrectAnswer(info.get());
            problem->AllCorrect = false;
        }
        info->Object->LockAnswer(info.get());
    }
}

// The flag is set first because FinishAll can only clear it. Afterwards it speaks for this step
// alone, whatever earlier steps had left in it.
void TQVKObjectManager::FinishStepForReview()
{
    if (TQVKProblem *problem = GetProblem())
        problem->AllCorrect = true;
    FinishAll();
}

// Does the same work as the loop in FinishAfterMessage, but also reveals answers in a Socratic
// exercise and leaves AllCorrect alone. Nothing is graded here, so IsCorrect still reflects the
// last check.
void TQVKObjectManager::ShowCorrectAnswers()
{
    for (const auto &info : ControlInfos) {
        if (IsAnswerInfo(info.get())) {
            if (!info->Object->IsCorrect())
                info->Object->ShowCorrectAnswer(info.get());
            info->Object->LockAnswer(info.get());
        } else if (IsDetourLink(info->Object)) {
            info->Object->LockAnswer(info.get());
        }
    }
}

void TQVKObjectManager::ClearAnswers()
{
    for (const auto &info : ControlInfos)
        if (IsAnswerInfo(info.get()))
            info->Object->ClearAnswer(info.get());
}

// Goes to every object and not just to the answers, because locking reaches further as well:
// detour links are locked with a finished step, and all objects with an accepted one.
void TQVKObjectManager::PrepareRetryAll()
{
    for (const auto &info : ControlInfos)
        if (info->Object)
            info->Object->PrepareRetry(info.get());
}

// Keeps what was entered without grading it, so a statistic recorded here carries the grade of an
// earlier check. Its hint flag is 0 even for the first record, unlike in FinishAll.
void TQVKObjectManager::StoreAnswers()
{
    TQVKProblem *problem = GetProblem();
    for (const auto &info : ControlInfos)
        if (IsAnswerInfo(info.get())) {
            info->Object->CaptureResponse(info.get());
            if (problem && problem->RecordAnswerStats)
                RecordAnswerStat(info->Object, 0);
        }
}

// Without answer controls this is true while AnyAnswered is false, so neither can stand in for the
// negation of the other.
bool TQVKObjectManager::AllAnswered()
{
    for (const auto &info : ControlInfos)
        if (IsAnswerInfo(info.get()) && info->Object->IsEmpty(info.get()))
            return false;
    return true;
}

bool TQVKObjectManager::AnyAnswered()
{
    for (const auto &info : ControlInfos)
        if (IsAnswerInfo(info.get()) && !info->Object->IsEmpty(info.get()))
            return true;
    return false;
}

void TQVKObjectManager::LeaveStepAll()
{
    // Cleared for every problem type, so copies from an earlier step cannot be restored into a
    // later one.
    SavedControlInfos.clear();
    TQVKProblem *problem = GetProblem();
    for (const auto &info : ControlInfos)
        if (IsAnswerInfo(info.get())) {
            // LeaveStep runs before the copy is taken, so the clone holds the info as LeaveStep
            // left it.
            info->Object->LeaveStep(info.get());
            if (problem && problem->ProblemType == qvkSocraticEx)
                SavedControlInfos.push_back(info->Clone());
        }
}

// Puts back the answer infos that LeaveStepAll saved; infos of other objects are not among them.
// Replacing the list ends the life of its old entries, so no pointer into ControlInfos may be used
// after this call. With nothing saved, only the retry is prepared.
void TQVKObjectManager::RestoreSavedControlInfos()
{
    TQVKProblem *problem = GetProblem();
    if (!SavedControlInfos.empty()) {
        ControlInfos.clear();
        for (const auto &info : SavedControlInfos)
            ControlInfos.push_back(info->Clone());
        // A saved set serves once: a second call finds it empty and leaves ControlInfos as it is.
        SavedControlInfos.clear();
        if (problem) {
            // The infos come back as copies and no control is placed here, so the waiting state
            // and the step's flag are set by hand.
            problem->SetState(qvkWaitingInput);
            if (auto *step = dynamic_cast<TQVKStep *>(problem->CurrentStep))
                step->HasAnswerControls = true;
        }
    }
    if (problem)
        problem->PrepareRetry();
}

// Copies the object's name, texts and grade into a record for the problem. The grade is the one
// the object holds at this moment; nothing is checked here.
void TQVKObjectManager::RecordAnswerStat(TQVKNamedObject *Object, std::uint8_t HintFlag)
{
    TQVKProblem *problem = GetProblem();
    if (!problem || !Object)
        return;
    TQVKAnswerStatInfo stat;
    stat.Name = Object->Name();
    stat.HintFlag = HintFlag;
    // Statistics never stop the check: a kind without these properties
    // records empty texts.
    if (Object->HasProperty(QStringLiteral("output")))
        Object->GetPropertyText(QStringLiteral("output"), stat.OutputText);
    if (Object->HasProperty(QStringLiteral("response")))
        Object->GetPropertyText(QStringLiteral("response"), stat.ResponseText);
    stat.Correct = Object->IsCorrect();
    problem->AddAnswerStat(stat);
}

// Counts the answers by kind, then takes a fixed text or asks one object for its own line. The
// first matching test wins, so their order is the rule: a cursor beside a graph answer gives the
// cursor's line in a test and the graph's line otherwise.
void TQVKObjectManager::GetInstructionText(QString &Text)
{
    Text.clear();
    TQVKProblem *problem = GetProblem();
    const bool test = problem && problem->TestMode;
    int f = 0, m = 0, x = 0, n = 0, g = 0, e = 0;
    TQVKControlInfo *xyInfo = nullptr, *lineInfo = nullptr, *graphInfo = nullptr;
    QList<TQVKNamedObject *> tables;
    TQVKControlInfo *tableInfo = nullptr;
    for (const auto &info : ControlInfos) {
        if (!IsAnswerInfo(info.get()))
            continue;
        switch (AnswerKindOf(info->Object)) {
        case TQVKAnswerKind::InputField: ++f; break;
        case TQVKAnswerKind::MultipleChoice: ++m; break;
        // Of several cursors or graph answers the last one placed gives the line; of several
        // tables it is the first.
        case TQVKAnswerKind::XYCursor: ++x; xyInfo = info.get(); break;
        case TQVKAnswerKind::NumberLineCursor: ++n; lineInfo = info.get(); break;
        case TQVKAnswerKind::GraphAnswer: ++g; graphInfo = info.get(); break;
        case TQVKAnswerKind::Essay: ++e; break;
        case TQVKAnswerKind::AccountingTable:
            tables.append(info->Object);
            if (!tableInfo)
                tableInfo = info.get();
            break;
        case TQVKAnswerKind::Other: break;
        }
    }
    const int t = int(tables.size());
    // Called only with infos whose kind came through the interface, so the pointer is not null.
    // The list stays empty except when there are several tables.
    auto own = [&](TQVKControlInfo *Info, const QList<TQVKNamedObject *> &All) {
        AnswerKindInterface(Info->Object)->GetInstructionText(Info, All, test, Text);
    };
    // With no cursors, graphs, tables or essays, two fields and no choice give the plural field
    // text, while one field and one choice match none of the special cases and end at the mixed
    // text.
    if (test) {
        if ((x > 0 || n > 0) && (f > 0 || m > 0))
            Text = LoadQVKString(sqvkInstrGraphCursorMixedTest);
        else if (x > 0)
            own(xyInfo, {});
        else if (n > 0)
            own(lineInfo, {});
        else if (g > 0)
            own(graphInfo, {});
        else if (t == 1)
            own(tableInfo, {});
        else if (t > 1)
            own(tableInfo, tables);
        else if (f == 1 && m == 0)
            Text = LoadQVKString(sqvkInstrFieldTest);
        else if (f > 1 && m == 0)
            Text = LoadQVKString(sqvkInstrFieldsTest);
        else if (f == 0 && m > 0)
            Text = LoadQVKString(sqvkInstrChoiceTest);
        else if (e == 1)
            Text = LoadQVKString(sqvkInstrEssayTest);
        else
            Text = LoadQVKString(sqvkInstrMixedTest);
        return;
    }
    // Here the graph answer comes before the cursors, and essays have no line of their own: a
    // single essay gets the mixed text.
    if ((x > 0 || n > 0) && (f > 0 || m > 0))
        Text = LoadQVKString(sqvkInstrGraphCursorMixed);
    else if (g > 0)
        own(graphInfo, {});
    else if (x > 0)
        own(xyInfo, {});
    else if (n > 0)
        own(lineInfo, {});
    else if (t == 1)
        own(tableInfo, {});
    else if (t > 1)
        own(tableInfo, tables);
    else if (f == 1 && m == 0)
        Text = LoadQVKString(sqvkInstrField);
    else if (f > 1 && m == 0)
        Text = LoadQVKString(sqvkInstrFields);
    else if (f == 0 && m > 0)
        Text = LoadQVKString(sqvkInstrChoice);
    else
        Text = LoadQVKString(sqvkInstrMixed);
}

// Focus is asked through hooks that may not be set; without HasFocus no control counts as focused.
// All placed controls are looked at, not just answers as in GetFocusedAnswerLine.
QObject *TQVKObjectManager::GetFocusedControl()
{
    if (!TQVKProblem::FocusHooks.HasFocus)
        return nullptr;
    for (const auto &info : ControlInfos)
        if (info->Control && TQVKProblem::FocusHooks.HasFocus(info->Control))
            return info->Control;
    return nullptr;
}

// The outputs are reset first, so each early return leaves them defined. Found is up to the
// object's GetFocusOffset: Control can be set while Found stays false.
void TQVKObjectManager::GetFocusedAnswerLine(QObject *&Control, int &Y, bool &Found)
{
    Control = nullptr;
    Y = 0;
    Found = false;
    const auto &hooks = TQVKProblem::FocusHooks;
    if (!hooks.HasFocus || !hooks.FocusControl)
        return;
    for (const auto &info : ControlInfos)
        if (info->Control && IsAnswerInfo(info.get()) && hooks.HasFocus(info->Control)) {
            // The object that FocusControl names is reported, which need not be the placed control
            // itself.
            Control = hooks.FocusControl(info->Control);
            if (Control)
                info->Object->GetFocusOffset(info.get(), Control, Y, Found);
            return;
        }
}

// Follows the order of placement and does not wrap: after the last answer, or for a control that
// is not placed here, the focus stays where it is. The starting control need not be an answer.
void TQVKObjectManager::FocusNextAnswer(QObject *Control)
{
    bool after = false;
    for (const auto &info : ControlInfos) {
        // Tested before the comparison below, so the entry that matches Control is not taken as
        // its own successor.
        if (after && IsAnswerInfo(info.get()) && info->Control) {
            if (TQVKProblem::FocusHooks.SetFocus)
                TQVKProblem::FocusHooks.SetFocus(info->Object ? info->Object->KeysTarget(info.get(), info->Control)
                                                              : info->Control.data());
            return;
        }
        if (info->Control == Control)
            after = true;
    }
}
