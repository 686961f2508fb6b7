// The members of ILedgerly, one row each in interface order (the order a
// property-bag load assigns them in): the member as the interface declares
// it, and what a call does. The dispatcher checks a call against the
// declaration (kind, access, argument count and kinds) before the body runs,
// so a body reads its arguments without checking them again.

#include "control/LedgerlyImpl.h"

#include "control/LedgerlyIds.h"
#include "shell/FileVersion.h"
#include "shell/QVKPrinter.h"
#include "shell/ShellDialogs.h"
#include "utils/HostHooks.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextStream>

namespace {

// Couples each scriptable member with the code that answers it, and supplies the helpers and the
// longer bodies that this code relies on. A call arrives as a TMemberCall that carries Put, the
// arguments, the Panel and a Problem that may be null; the row's lambda acts on these and leaves
// its answer in Result. State is split between the control, which holds the URLs and other host
// texts, and the panel, which holds the button and aide switches and is refreshed after a put.
// LedgerlyMembers copies the declarations out of the same rows, so a declaration and its body are
// edited in one place. Saving and printing text run modal dialogs from the control itself.
constexpr TComMember::TKind P = TComMember::Property;
constexpr TComMember::TKind M = TComMember::Method;

// Indexed directly by a problem's ProblemType, with no range check, so the order and length must
// match that type's values: value 2 reads back as "sample". Hosts see these words through the
// ProblemType property.
const char *const ProblemTypeNames[] = {"exercise", "guided", "sample", "socratic"};
// Indexed directly by a problem's State in the same way: value 3 reads back as "complete". A new
// state needs its word at the matching position, or the ProblemState property reads the wrong
// entry or runs past the end.
const char *const ProblemStateNames[] = {"notstarted", "waitinginput", "paused", "complete", "waitinghint"};

} // namespace

// A property-get reads into Result; a property-put writes from the one
// argument.
void TLedgerlyX::TMemberCall::BoolField(bool &Field)
{
    // Argument 0 exists only on a put. A get is declared without arguments, so it must not reach
    // Bool(0).
    if (Put)
        Field = Bool(0);
    else
        Result = TComVariant::Bool(Field);
}

// Empty text is stored like any other, so a host clears a setting by putting an empty string.
void TLedgerlyX::TMemberCall::TextField(QString &Field)
{
    if (Put)
        Field = Text(0);
    else
        Result = TComVariant::Text(Field);
}

// Serves numbers that sit behind a getter and setter instead of a plain field. The pointers are
// typed on TPlayerActiveForm: a row may write &TLedgerlyX::ExerciseId because an inherited member
// keeps its base class in the pointer type. A pair declared in TLedgerlyX itself would not convert
// and would not compile.
void TLedgerlyX::TMemberCall::LongField(TLedgerlyX &Self, int (TPlayerActiveForm::*Get)() const,
                                        void (TPlayerActiveForm::*Set)(int))
{
    if (Put)
        (Self.*Set)(Long(0));
    else
        Result = TComVariant::Long((Self.*Get)());
}

// For panel flags that the buttons depend on. The flag is stored first and the buttons are updated
// second, so the update sees the new value.
void TLedgerlyX::TMemberCall::PanelSwitch(bool &Field)
{
    BoolField(Field);
    // A get changes nothing, so it skips the refresh. A put refreshes even when the new value
    // equals the old one.
    if (Put)
        Panel->UpdateButtons();
}

// Works as PanelSwitch does, but follows the put with UpdateLearningAides; UpdateButtons is not
// called from here.
void TLedgerlyX::TMemberCall::AideSwitch(bool &Field)
{
    BoolField(Field);
    if (Put)
        Panel->UpdateLearningAides();
}

// The rows are built on the first call and shared from then on, so the returned reference stays
// good until the process tears down its statics. The lambdas capture nothing and get the control
// and the call as arguments, which lets one table serve every instance of the control.
const std::vector<TLedgerlyX::TMemberRow> &TLedgerlyX::MemberRows()
{
    // The columns are name, member number, kind, value type, readable, writable, argument types
    // and argument names. Rows follow interface order and not the numbers: AllowReview, 26, stands
    // after TimeSpent, 28. Sorting them would change the order in which a property bag is
    // assigned. A row that is readable but not writable never looks at Put, since the dispatcher
    // turns such a put away first.
    static const std::vector<TMemberRow> Rows{
        {{"Visible", 1, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             // Qt's isVisible is also false while a parent window is hidden, so a host that puts
             // true may still read false until the parent is shown.
             if (C.Put)
                 X.setVisible(C.Bool(0));
             else
                 C.Result = TComVariant::Bool(X.isVisible());
         }},
        {{"Active", 9, P, VT_BOOL, true, false, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.Result = TComVariant::Bool(X.isActiveWindow()); }},
        {{"Enabled", -514, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             // The same holds here: isEnabled stays false under a disabled parent, whatever was
             // put.
             if (C.Put)
                 X.setEnabled(C.Bool(0));
             else
                 C.Result = TComVariant::Bool(X.isEnabled());
         }},
        {{"Source", 18, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.TextField(X.Source); }},
        {{"OpenGuidedSolution", 2, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             // A guided solution that is already shown is not opened a second time.
             if (!C.Panel->GuidedSolutionShown)
                 C.Panel->OpenGuidedSolution(false);
             // Runs in both cases, so a repeated call still brings the panel forward even though
             // it opens nothing.
             X.ActivatePanel();
         }},
        {{"OpenSampleProblem", 3, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Panel->OpenSampleProblem(QString()); }},
        {{"OpenExercise", 4, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Panel->OpenExercise(); }},
        {{"CanOpenSampleProblem", 5, P, VT_BOOL, true, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Result = TComVariant::Bool(C.Panel->CanOpenSampleProblem()); }},
        {{"CanOpenGuidedSolution", 6, P, VT_BOOL, true, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Result = TComVariant::Bool(C.Panel->CanOpenGuidedSolution()); }},
        {{"SubmitURL", 7, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             // Stored before the panel is told, because the next step derives its flag from the
             // new text.
             C.TextField(X.SubmitURL);
             // HasSubmitURL has to follow each put: a non-empty URL sets it, an empty one clears
             // it. The same text decides InPreview, so a put here also switches ShowVarList and
             // ForceAnswer between allowed and refused.
             if (C.Put)
                 C.Panel->HasSubmitURL = !X.SubmitURL.isEmpty();
         }},
        {{"ShowSubmitResult", 8, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.BoolField(X.ShowSubmitResult); }},
        {{"ServerParams", 10, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.TextField(X.ServerParams); }},
        {{"ProblemType", 11, P, VT_BSTR, true, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             // With no problem loaded the answer is empty text, not an error, which a host can
             // tell apart from the four type words.
             const TQVKProblem *p = C.Problem;
             C.Result = TComVariant::Text(p ? QString::fromLatin1(ProblemTypeNames[p->ProblemType]) : QString());
         }},
        {{"EnableNextExercise", 12, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->EnableNextExercise); }},
        {{"EnableNextObjective", 13, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->EnableNextObjective); }},
        {{"LoadProblem", 14, M, VT_EMPTY, false, false, {VT_BSTR}, {"url"}},
         [](TLedgerlyX &X, TMemberCall &C) { X.LoadProblem(C.Text(0)); }},
        {{"GetMediaCount", 15, M, VT_I4, false, false, {VT_BSTR}, {"ContentType"}},
         [](TLedgerlyX &, TMemberCall &C) { C.Result = TComVariant::Long(C.Panel->GetMediaCount(C.Text(0))); }},
        {{"GetMedia", 16, M, VT_BSTR, false, false, {VT_BSTR, VT_I4}, {"ContentType", "Index"}},
         [](TLedgerlyX &, TMemberCall &C) {
             // GetMedia answers through its last argument. The text starts empty, so a lookup that
             // leaves it alone yields an empty string.
             QString text;
             C.Panel->GetMedia(C.Text(0), C.Long(1), text);
             C.Result = TComVariant::Text(text);
         }},
        {{"SubmitTest", 21, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Panel->SubmitTest(false); }},
        {{"GetResultsURL", 22, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.TextField(X.GetResultsURL); }},
        {{"GetResultsParam", 23, M, VT_BSTR, false, false, {VT_BSTR}, {"ParamName"}},
         [](TLedgerlyX &X, TMemberCall &C) { C.Result = TComVariant::Text(X.ResultsParam(C.Text(0))); }},
        {{"ShowVarList", 24, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             // A refusal is shown to the user by InPreview and the call then ends normally: the
             // host gets no error to act on.
             if (X.InPreview(QStringLiteral("Answers can only be displayed during preview.")))
                 C.Panel->ShowVariables();
         }},
        {{"ForceAnswer", 25, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             if (X.InPreview(QStringLiteral("Answers can only be forced during preview.")))
                 C.Panel->ForceAnswer();
         }},
        {{"WarningLimit", 27, P, VT_I4, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             if (C.Put) {
                 X.SetWarningLimit(C.Long(0));
             } else {
                 C.Result = TComVariant::Long(X.WarningLimit);
             }
         }},
        {{"TimeSpent", 28, P, VT_I4, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             // The row is declared writable, so a put reaches this body, but only a get does
             // anything: the time comes from TimeSpent() and a put leaves it as it was.
             if (!C.Put)
                 C.Result = TComVariant::Long(X.TimeSpent());
         }},
        {{"AllowReview", 26, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->AllowReview); }},
        {{"PreviewTestItem", 29, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             // The control keeps its own copy and passes it on to the panel. A get reads the
             // control's copy, so both must be set together on a put.
             if (C.Put) {
                 X.PreviewTestItem = C.Bool(0);
                 C.Panel->SetPreviewTestItem(X.PreviewTestItem);
             } else {
                 C.Result = TComVariant::Bool(X.PreviewTestItem);
             }
         }},
        {{"StoreQuestion", 30, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Panel->LeaveItem(); }},
        {{"MoreButtons", 31, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             // The panel hands the list to its palette and keeps no copy: the
             // control remembers what the host set, to read it back.
             C.TextField(X.m_MoreButtons);
             // By now TextField has stored the new list, so the panel receives the new text. On a
             // get the palette must be left alone.
             if (C.Put)
                 C.Panel->SetMoreButtons(X.m_MoreButtons);
         }},
        {{"EnableDiag", 32, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             if (C.Put)
                 C.Panel->SetEnableDiag(C.Bool(0));
             else
                 C.Result = TComVariant::Bool(C.Panel->EnableDiag);
         }},
        {{"Version", 33, P, VT_BSTR, true, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Result = TComVariant::Text(QString::fromLatin1(LedgerlyFileVersion)); }},
        {{"ProblemState", 34, P, VT_BSTR, true, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             // Empty text stands for no loaded problem, as in ProblemType; "notstarted" is
             // reported only for a problem that exists.
             const TQVKProblem *p = C.Problem;
             C.Result = TComVariant::Text(p ? QString::fromLatin1(ProblemStateNames[p->State]) : QString());
         }},
        {{"NotCompleted", 35, P, VT_BOOL, true, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Result = TComVariant::Bool(C.Panel->IsNotCompleted()); }},
        {{"BannerTitle", 36, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.TextField(X.m_BannerTitle); }},
        {{"GetNavigationListURL", 37, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.TextField(X.GetNavigationListURL); }},
        {{"GetExerciseURL", 38, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.TextField(X.GetExerciseURL); }},
        {{"ExerciseId", 39, P, VT_I4, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.LongField(X, &TLedgerlyX::ExerciseId, &TLedgerlyX::SetExerciseId); }},
        {{"ShowVideo", 40, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowVideo); }},
        {{"ShowTextBook", 41, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowTextBook); }},
        {{"ShowAnimation", 42, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowAnimation); }},
        {{"ShowAskInstructor", 43, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowAskInstructor); }},
        {{"ShowPrint", 44, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowPrint); }},
        {{"CheckProblemComplete", 45, M, VT_BOOL, false, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Result = TComVariant::Bool(C.Panel->ConfirmLeave(true)); }},
        {{"ShowGrapher", 46, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowGrapher); }},
        {{"ShowTime", 48, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             if (!C.Put)
                 C.Result = TComVariant::Bool(C.Panel->ShowTime);
         }},
        {{"TimeLimit", 49, P, VT_I4, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             if (!C.Put)
                 C.Result = TComVariant::Long(C.Panel->TimeLimit);
         }},
        {{"StandAloneGrapher", 50, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.BoolField(X.StandAloneGrapher); }},
        {{"Cookies", 51, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.TextField(X.Cookies); }},
        {{"EmailGraphURL", 52, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.TextField(X.EmailGraphURL); }},
        {{"PrintHeader", 53, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             // The header is kept by the panel's printer object, not by the control, so both
             // directions go through Printer().
             if (C.Put)
                 C.Panel->Printer().SetPrintHeader(C.Text(0));
             else
                 C.Result = TComVariant::Text(C.Panel->Printer().PrintHeader());
         }},
        {{"PrintFull", 54, M, VT_EMPTY, false, false, {VT_BSTR}, {"options"}},
         [](TLedgerlyX &X, TMemberCall &C) {
             // The callback is set before printing starts, so that PrintAssignment can ask the
             // control for each question's header. It holds the control by reference and this body
             // does not take it back afterwards, so the control must outlive any use the panel
             // makes of it.
             C.Panel->OnGetQuestionHeader = [&X](int Index, QString &Text) { X.GetQuestionHeader(Index, Text); };
             C.Panel->PrintAssignment(C.Text(0));
         }},
        {{"ShowSpreadSheet", 56, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowSpreadSheet); }},
        {{"ReviewMode", 47, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ReviewMode); }},
        {{"GetMeta", 55, M, VT_BSTR, false, false, {VT_BSTR}, {"name"}},
         [](TLedgerlyX &, TMemberCall &C) {
             // A host that asks before a problem is loaded gets empty text.
             C.Result = TComVariant::Text(C.Problem ? C.Problem->MetaValue(C.Text(0)) : QString());
         }},
        {{"PrintProblem", 57, M, VT_EMPTY, false, false, {VT_BSTR}, {"options"}},
         [](TLedgerlyX &, TMemberCall &C) {
             if (C.Problem)
                 C.Panel->PrintProblem(C.Text(0));
         }},
        {{"HoldStep", 58, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             // The flag lives in the problem. With none loaded a put is dropped without an error
             // and a get answers false, so a host has to set it after loading: a value put earlier
             // is not remembered.
             if (C.Put) {
                 if (C.Problem)
                     C.Problem->HoldStep = C.Bool(0);
             } else {
                 C.Result = TComVariant::Bool(C.Problem && C.Problem->HoldStep);
             }
         }},
        {{"ClearInputs", 59, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             if (C.Problem)
                 C.Problem->ClearAnswers();
         }},
        {{"ReviewData", 60, P, VT_BSTR, true, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             // Stays empty when no problem is loaded, and that is then the answer.
             QString text;
             if (C.Problem) {
                 // Grading comes before saving, so the review data is written from the graded
                 // state. Reading this property is therefore not a plain read: each get grades the
                 // problem again.
                 C.Problem->GradeAndReport(true);
                 C.Problem->SaveReviewDataToString(text);
             }
             C.Result = TComVariant::Text(text);
         }},
        {{"GetPrintQuestionHeaderURL", 61, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.TextField(X.GetPrintQuestionHeaderURL); }},
        {{"UsePlainText", 62, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) {
             if (!C.Put)
                 C.Result = TComVariant::Bool(X.UsePlainText);
         }},
        {{"StartOver", 63, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Panel->StartOver(); }},
        {{"AlwaysShowSpreadSheet", 64, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.AideSwitch(C.Panel->AlwaysShowSpreadSheet); }},
        {{"ShowPrintTest", 65, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowPrintTest); }},
        {{"ShowPrintHomework", 66, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowPrintHomework); }},
        {{"MathServer", 67, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             if (C.Put)
                 C.Panel->SetMathServer(C.Text(0));
             else
                 C.Result = TComVariant::Text(C.Panel->MathServer);
         }},
        {{"ResetStartTime", 68, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &X, TMemberCall &) { X.ResetStartTime(); }},
        {{"SaveTextFile", 69, M, VT_BSTR, false, false, {VT_BSTR, VT_BSTR}, {"filename", "text"}},
         [](TLedgerlyX &X, TMemberCall &C) { C.Result = TComVariant::Text(X.SaveTextFile(C.Text(0), C.Text(1))); }},
        {{"PrintText", 70, M, VT_BOOL, false, false, {VT_BSTR}, {"text"}},
         [](TLedgerlyX &X, TMemberCall &C) {
             X.PrintText(C.Text(0));
             C.Result = TComVariant::Bool(false);
         }},
        {{"ObjectiveId", 71, P, VT_I4, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.LongField(X, &TLedgerlyX::ObjectiveId, &TLedgerlyX::SetObjectiveId); }},
        {{"CurQuestion", 17, P, VT_I4, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.LongField(X, &TLedgerlyX::CurQuestion, &TLedgerlyX::SetCurQuestion); }},
        {{"GradeEssay", 19, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->GradeEssay); }},
        {{"GradeEssayURL", 20, P, VT_BSTR, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.TextField(X.GradeEssayURL); }},
        {{"SectionId", 72, P, VT_I4, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.LongField(X, &TLedgerlyX::SectionId, &TLedgerlyX::SetSectionId); }},
        {{"HideExtraPanels", 73, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->HideExtraPanels); }},
        {{"ShowCalcualtor", 74, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowCalculator); }},
        {{"SourceId", 75, P, VT_BSTR, true, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             C.Result = TComVariant::Text(C.Problem ? C.Problem->SourceId : QString());
         }},
        {{"ShowDemoDoc", 76, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowDemoDoc); }},
        {{"AggressiveRecording", 77, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             if (C.Put)
                 C.Panel->SetAggressiveRecording(C.Bool(0));
             else
                 C.Result = TComVariant::Bool(C.Panel->AggressiveRecording);
         }},
        {{"RandomInitialValues", 78, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             if (C.Put)
                 C.Panel->SetRandomInitialValues(C.Bool(0));
             else
                 C.Result = TComVariant::Bool(C.Panel->RandomInitialValues);
         }},
        {{"HideGuidedSolution", 79, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.AideSwitch(C.Panel->HideGuidedSolution); }},
        {{"HideSampleProblem", 80, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.BoolField(X.m_HideSampleProblem); }},
        {{"HideAskMyInstructor", 81, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.AideSwitch(C.Panel->HideAskMyInstructor); }},
        {{"ShowStatExplore", 82, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowStatExplore); }},
        {{"LoadGuidedSolution", 83, M, VT_EMPTY, false, false, {VT_BSTR}, {"url"}},
         [](TLedgerlyX &X, TMemberCall &C) { X.LoadGuidedSolution(C.Text(0)); }},
        {{"LoadSampleProblem", 84, M, VT_EMPTY, false, false, {VT_BSTR, VT_BSTR}, {"url", "title"}},
         [](TLedgerlyX &X, TMemberCall &C) { X.LoadSampleProblem(C.Text(0), C.Text(1)); }},
        {{"ShowKeyConcepts", 85, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowKeyConcepts); }},
        {{"ExerciseDisplayName", 86, P, VT_BSTR, true, false, {}, {}},
         [](TLedgerlyX &X, TMemberCall &C) { C.Result = TComVariant::Text(X.ExerciseDisplayName()); }},
        {{"useSI", 87, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) {
             // One switch drives two panel settings. Either value, true or false, also turns the
             // comma decimal off, while a get reports the comma formatting alone.
             if (C.Put) {
                 C.Panel->SetSICommaFormatting(C.Bool(0));
                 C.Panel->SetSICommaDecimal(false);
             } else {
                 C.Result = TComVariant::Bool(C.Panel->SICommaFormatting);
             }
         }},
        {{"ShowToolPalette", 88, M, VT_EMPTY, false, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Panel->ShowToolPalette(); }},
        {{"CanShowToolPalette", 89, P, VT_BOOL, true, false, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.Result = TComVariant::Bool(C.Panel->HasToolButtons()); }},
        {{"ShowStepByStep", 90, P, VT_BOOL, true, true, {}, {}},
         [](TLedgerlyX &, TMemberCall &C) { C.PanelSwitch(C.Panel->ShowStepByStep); }},
    };
    return Rows;
}

// Gives the dispatcher's view of the rows, the declarations without the bodies. The members are
// copied once, on the first call, in row order; a row added to MemberRows appears here with no
// further edit.
const TComMemberTable &LedgerlyMembers()
{
    // The lambda is called on the spot so that the table can be a const static filled by a loop.
    // Initialising a static local is thread-safe in C++, so two first calls cannot build it twice.
    static const TComMemberTable Table([] {
        std::vector<TComMember> members;
        for (const TLedgerlyX::TMemberRow &row : TLedgerlyX::MemberRows())
            members.push_back(row.Member);
        return members;
    }());
    return Table;
}

// Guards members that reveal or fill in answers. An empty SubmitURL counts as preview and gives
// true with no message; otherwise the user sees the refusal text in an error box and the caller
// must do nothing more.
bool TLedgerlyX::InPreview(const QString &Refusal)
{
    if (SubmitURL.isEmpty())
        return true;
    ShowErrorBox(this, QStringLiteral("Error"), Refusal);
    return false;
}

// Returns the path that was written, or empty text if the user cancels the dialog or declines to
// replace a file. A file that cannot be opened ends in an exception instead, so empty text means
// the user's choice and not a failure.
QString TLedgerlyX::SaveTextFile(const QString &FileName, const QString &Text)
{
    // Qt's own overwrite question would not go through the presenter:
    // the control asks it itself.
    QFileDialog dialog(this, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The host's name is only a suggestion. The user may pick another, so everything below works
    // with the chosen path and not with FileName.
    dialog.selectFile(FileName);
    QString chosen;
    // The path is taken only from an accepted dialog; in any other case it stays empty and both
    // blocks below are skipped.
    if (RunModalDialog(&dialog, QStringLiteral("Save As"), FileName) == QDialog::Accepted
        && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().first();
    // Only an existing file needs the question. Answering no clears the path, which skips the
    // writing and makes the result the same as a cancelled dialog.
    if (!chosen.isEmpty() && QFileInfo::exists(chosen)) {
        const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(chosen);
        if (!AskYesNoBox(this, QStringLiteral("Confirm Save As"), question, TYesNo::No))
            chosen.clear();
    }
    if (!chosen.isEmpty()) {
        // Opening empties an existing file, so this must come after the user has agreed to replace
        // it.
        QFile file(chosen);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(chosen, file.errorString()));
        // Declared after the file, so it is destroyed first: the stream flushes its buffered text
        // while the file is still open, and the file then closes. Both are done before the path is
        // returned.
        QTextStream out(&file);
        out << Text;
    }
    return chosen;
}

// Prints plain text line by line on the printer the user picks. Cancelling the dialog, or a
// printer on which painting cannot start, ends the call without output and without a message.
void TLedgerlyX::PrintText(const QString &Text)
{
    // Created before the dialog, which writes the user's choices into it; the painter then draws
    // with those settings.
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (RunModalDialog(&dialog, QStringLiteral("Print"), QString()) == QDialog::Accepted) {
        QPainter painter;
        if (painter.begin(&printer)) {
            // A fixed-width font keeps columns made with spaces aligned. It must be set before the
            // metrics are read, as the line height and ascent below depend on it.
            painter.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            // Taken through the painter, so the metrics are in the printer's units and can be
            // compared with the viewport height.
            const int lineHeight = painter.fontMetrics().lineSpacing();
            const int pageHeight = painter.viewport().height();
            // drawText places text by its baseline, not its top. Starting one ascent down keeps
            // the top of the first line on the page.
            int y = painter.fontMetrics().ascent();
            // Splitting keeps empty parts, so blank lines take up their height on paper.
            for (const QString &line : Text.split(QLatin1Char('\n'))) {
                // Checked before drawing, so a page is started only when there is a line to put on
                // it. With an ascent of 15, a line height of 20 and a page of 100, baselines fall
                // at 15, 35, 55, 75 and 95; the sixth would be 115, so it opens a new page at 15.
                if (y > pageHeight) {
                    printer.newPage();
                    y = painter.fontMetrics().ascent();
                }
                QString text = line;
                // Text with Windows line ends leaves a carriage return on each piece: "a\r\nb"
                // splits into "a\r" and "b". It is removed so that it is not drawn as a character.
                if (text.endsWith(QLatin1Char('\r')))
                    text.chop(1);
                painter.drawText(0, y, text);
                y += lineHeight;
            }
            // Finishes the print job while the printer object still exists.
            painter.end();
        }
    }
}
