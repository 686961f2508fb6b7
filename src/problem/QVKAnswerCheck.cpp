// Checking the answers of a step and the walks over the placed answer
// controls: the feedback a check shows (decided by the first wrong status,
// the tries left and the problem's type), the final wrong-answer message,
// the problem-wide status, finishing, clearing, storing and retrying, the
// answer statistics and the instruction line under the problem.

#include "problem/QVKAnswerKind.h"
#include "problem/QVKMessage.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"

#include "utils/QVKStrings.h"

IQVKAnswerKind *AnswerKindInterface(TQVKNamedObject *Object) { return dynamic_cast<IQVKAnswerKind *>(Object); }

TQVKAnswerKind AnswerKindOf(TQVKNamedObject *Object)
{
    IQVKAnswerKind *kind = AnswerKindInterface(Object);
    return kind ? kind->AnswerKind() : TQVKAnswerKind::Other;
}

namespace {

QString Wrapped(const QString &Text) { return QStringLiteral("<text>") + Text + QStringLiteral("</text>"); }

// An answer that is given but cannot be graded (an essay) is kept for the
// instructor; it is not a wrong answer, so it neither fails a step nor lowers
// the recorded result.
bool Accepted(std::uint8_t Status) { return Status == qvkAnswerCorrect || Status == qvkAnswerNotGradable; }

bool IsDetourLink(const TQVKNamedObject *Object)
{
    return Object && Object->ElementName.compare(QLatin1String("detourlink"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool TQVKObjectManager::IsAnswerInfo(TQVKControlInfo *Info) const
{
    return Info && Info->Object && Info->Object->IsAnswerControl(Info);
}

int TQVKObjectManager::ShowText(int StringId, bool Modal)
{
    TQVKProblem *problem = GetProblem();
    return problem ? problem->ShowPopupMessage(Wrapped(LoadQVKString(StringId)), Modal, 0) : 0;
}

bool TQVKObjectManager::CheckStep()
{
    TQVKProblem *problem = GetProblem();
    if (!problem)
        return true;
    // Controls may be placed while feedback is shown (a message's steps can
    // hold objects): walk a snapshot of the answer controls.
    std::vector<TQVKControlInfo *> answers;
    for (const auto &info : ControlInfos)
        if (IsAnswerInfo(info.get()))
            answers.push_back(info.get());
    int maxTries = 0;
    for (TQVKControlInfo *info : answers)
        maxTries = std::max(maxTries, info->Object->GetMaxTries());
    const int count = int(answers.size());

    std::uint8_t status = qvkAnswerCorrect;
    TQVKControlInfo *first = nullptr;
    bool graded = false;
    for (TQVKControlInfo *info : answers) {
        const std::uint8_t s = info->Object->CheckAnswer(info);
        graded = graded || s == qvkAnswerCorrect;
        if (!Accepted(s) && !first) {
            status = s;
            first = info;
        }
    }
    auto *step = dynamic_cast<TQVKStep *>(problem->CurrentStep);
    const bool socratic = problem->ProblemType == qvkSocraticEx;

    if (!first) {
        // Praise needs a graded answer: a step of essays alone is kept
        // without being called right.
        if (count > 0 && graded) {
            problem->ClosePopupMessage();
            bool shown = false;
            for (TQVKControlInfo *info : answers)
                if (info->Object->ShowRightMessage(info)) {
                    shown = true;
                    break;
                }
            if (!shown) {
                if (step && step->HasCorrectMessage() && step->GetCorrectMessage()->GetStepCount() > 0)
                    step->GetCorrectMessage()->Show(true);
                else
                    problem->ShowCorrectPopup();
            }
        }
        if (!problem->HoldStep)
            for (const auto &info : ControlInfos)
                if (info->Object)
                    info->Object->LockAnswer(info.get());
        return true;
    }

    const bool final = !problem->HoldStep && (maxTries <= 1 || problem->Tries >= maxTries);
    if (maxTries > 1 && problem->Tries >= maxTries) {
        if (socratic) {
            ShowText(sqvkSelectHint, true);
            problem->NavigateSocratic(QString(), 0, QString(), false);
            return false;
        }
        const int r = ShowFinalWrongMessage();
        FinishAfterMessage(r);
        return r != 123;
    }

    int r = 0;
    // The end of every path: the step is finished when no try is left. A
    // detour the student chose instead (123) holds the step, as it does on
    // the last try.
    auto done = [&]() {
        if (final)
            FinishAfterMessage(r);
        return final && r != 123;
    };
    switch (status) {
    case qvkAnswerNone:
    case qvkAnswerIncomplete:
        r = ShowText(sqvkIncompleteExpression, final);
        return done();
    case qvkAnswerParens:
        ShowText(sqvkMismatchedParens, false);
        r = 0;
        return done();
    default:
        break;
    }
    if ((status == qvkAnswerWrongForm || status == qvkAnswerIncorrectMsg) && count == 1) {
        IQVKAnswerKind *kind = AnswerKindInterface(first->Object);
        if (kind && kind->AnswerKind() == TQVKAnswerKind::InputField && kind->ShowMatchingMsgWrong(first, final, r))
            return done();
        if (ShowStepWrongMessage(final, r))
            return done();
        if (status == qvkAnswerWrongForm) {
            const QString tail = first->Message.isEmpty() ? LoadQVKString(sqvkFullySimplified) : first->Message;
            r = problem->ShowPopupMessage(Wrapped(LoadQVKString(sqvkWrongForm) + tail), final, 0);
            return done();
        }
        if (!first->Message.isEmpty()) {
            r = problem->ShowPopupMessage(Wrapped(first->Message), final, 0);
            return done();
        }
        // Status 6 without a text of its own: an empty window tells the
        // student nothing, so it takes the general path below.
    }

    // Statuses 5, 7, 8, and 4 or 6 with several answer controls (or 6
    // without a text).
    const bool objectMessage = status == qvkAnswerWrongCount ? first->Object->ShowDefaultWrongMessage(first, final, r)
                                                             : first->Object->ShowWrongMessage(first, final, r);
    if (objectMessage)
        return done();
    if (!ShowStepWrongMessage(final, r)) {
        if (status == qvkAnswerWrongCount && !first->Message.isEmpty()) {
            r = problem->ShowPopupMessage(Wrapped(first->Message), final, 0);
            return done();
        }
        if (socratic)
            r = ShowText(maxTries > 1 ? sqvkTryAgainOrHint : sqvkSelectHint, final);
        else if (maxTries > 1)
            r = problem->ShowTryAgain(final);
        else
            r = ShowFinalWrongMessage();
    }
    if (socratic && final) {
        problem->NavigateSocratic(QString(), 0, QString(), false);
        return false;
    }
    return done();
}

void TQVKObjectManager::FinishAfterMessage(int R)
{
    TQVKProblem *problem = GetProblem();
    if (!problem)
        return;
    if (R != 123) {
        for (const auto &info : ControlInfos) {
            if (IsAnswerInfo(info.get())) {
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
        const bool sample = AnswerKindInterface(object)->IsSampleAnswer();
        lines << QStringLiteral("<table rows=\"2\" cols=\"2\" borderhspacing=\"0\" cellpadding=\"0\" cellhspacing=\"0\">"
                                "<row><cell>")
                     + (sample ? QStringLiteral("<text>A sample correct answer: </text>")
                               : QStringLiteral("<text>Correct answer: </text>"))
                     + QStringLiteral("</cell><cell><text>Your answer: </text></cell></row><row><cell>") + output
                     + QStringLiteral("</cell><cell>") + response + QStringLiteral("</cell></row></table>");
        width = 71;
    } else {
        const bool one = answers.size() < 2;
        const QString separator = QStringLiteral("<text br=\"0\">, </text>");
        lines << (one ? QStringLiteral("<text>Correct answer: </text>") : QStringLiteral("<text>Correct answers: </text>"));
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

// An essay answered but not gradable counts as right here: it lowers no
// result. 8 is left for a page where such an essay stands beside a wrong
// answer.
std::uint8_t TQVKObjectManager::AnswerStatus()
{
    bool allCorrect = true, allEmpty = true, notGradable = false;
    for (const auto &info : ControlInfos) {
        if (!IsAnswerInfo(info.get()))
            continue;
        const std::uint8_t s = info->Object->CheckAnswer(info.get());
        allCorrect = allCorrect && Accepted(s);
        allEmpty = allEmpty && s == qvkAnswerNone;
        notGradable = notGradable || s == qvkAnswerNotGradable;
    }
    if (allCorrect)
        return qvkAnswerCorrect;
    if (allEmpty)
        return qvkAnswerNone;
    return notGradable ? qvkAnswerNotGradable : qvkAnswerIncorrect;
}

void TQVKObjectManager::FinishAll()
{
    TQVKProblem *problem = GetProblem();
    if (!problem)
        return;
    const std::uint8_t hintFlag = problem->AnswerStats.empty() ? 1 : 0;
    for (const auto &info : ControlInfos) {
        if (!info->Object)
            continue;
        const std::uint8_t s = info->Object->CheckAnswer(info.get());
        if (problem->RecordAnswerStats && IsAnswerInfo(info.get()))
            RecordAnswerStat(info->Object, hintFlag);
        if (!Accepted(s)) {
            if (problem->ProblemType != qvkSocraticEx)
                info->Object->ShowCorrectAnswer(info.get());
            problem->AllCorrect = false;
        }
        info->Object->LockAnswer(info.get());
    }
}

void TQVKObjectManager::FinishStepForReview()
{
    if (TQVKProblem *problem = GetProblem())
        problem->AllCorrect = true;
    FinishAll();
}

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

void TQVKObjectManager::PrepareRetryAll()
{
    for (const auto &info : ControlInfos)
        if (info->Object)
            info->Object->PrepareRetry(info.get());
}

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
    SavedControlInfos.clear();
    TQVKProblem *problem = GetProblem();
    for (const auto &info : ControlInfos)
        if (IsAnswerInfo(info.get())) {
            info->Object->LeaveStep(info.get());
            if (problem && problem->ProblemType == qvkSocraticEx)
                SavedControlInfos.push_back(info->Clone());
        }
}

void TQVKObjectManager::RestoreSavedControlInfos()
{
    TQVKProblem *problem = GetProblem();
    if (!SavedControlInfos.empty()) {
        ControlInfos.clear();
        for (const auto &info : SavedControlInfos)
            ControlInfos.push_back(info->Clone());
        SavedControlInfos.clear();
        if (problem) {
            problem->SetState(qvkWaitingInput);
            if (auto *step = dynamic_cast<TQVKStep *>(problem->CurrentStep))
                step->HasAnswerControls = true;
        }
    }
    if (problem)
        problem->PrepareRetry();
}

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
    auto own = [&](TQVKControlInfo *Info, const QList<TQVKNamedObject *> &All) {
        AnswerKindInterface(Info->Object)->GetInstructionText(Info, All, test, Text);
    };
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

QObject *TQVKObjectManager::GetFocusedControl()
{
    if (!TQVKProblem::FocusHooks.HasFocus)
        return nullptr;
    for (const auto &info : ControlInfos)
        if (info->Control && TQVKProblem::FocusHooks.HasFocus(info->Control))
            return info->Control;
    return nullptr;
}

void TQVKObjectManager::FocusNextAnswer(QObject *Control)
{
    bool after = false;
    for (const auto &info : ControlInfos) {
        if (after && IsAnswerInfo(info.get()) && info->Control) {
            if (TQVKProblem::FocusHooks.SetFocus)
                TQVKProblem::FocusHooks.SetFocus(info->Control);
            return;
        }
        if (info->Control == Control)
            after = true;
    }
}
