// The problem panel as a student uses it: the button row for each state
// and mode, the status line, and a problem played through Check Answer,
// Continue, Start Over and Done on the panel's own window (offscreen).
#include "answers/QVKInputField.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKXYGraph.h"
#include "page/QVKPageSetup.h"
#include "page/QVKPopupMsg.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"
#include "problem/QVKVariable.h"
#include "shell/FrmVarList.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/Printers.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

const QString Popup = QStringLiteral("Popup message");
const QString CorrectPopup = QStringLiteral("Correct popup");

QString Example(const char *Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Name); }

using B = TQVKProblemPanel::TButton;

class PanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartLedgerly();
    }
    void SetUp() override
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
    }
    void TearDown() override { Panel.reset(); }

    TQVKProblem &P() { return *Panel->Problem(); }
    std::vector<B> Row() const { return Panel->RowButtons(); }
    bool Shown(B Which) const { return !Panel->Button(Which)->isHidden(); }
    bool On(B Which) const { return Panel->Button(Which)->isEnabled(); }
    // The editor of the named field on the page.
    TQVKEqEditorField *Field(const QString &Name)
    {
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == Name)
                if (auto *e = dynamic_cast<TQVKEqEditorField *>(info->Control.data()))
                    return e;
        return nullptr;
    }
    QString Status() const { return Panel->StatusText(); }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

// A small exercise: one field (2 x 3), a pause, and an end.
QByteArray Exercise(const char *Type = "exercise", const char *MaxTries = "3")
{
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"%1\"/><objects>"
               "<field name=\"x\" rule=\"numeric\" maxtries=\"%2\"><solution><expr>6</expr></solution></field></objects>"
               "<windows><window name=\"w\">"
               "<step name=\"ask\"><rvxml><document><text>Two times three: </text><control br=\"0\">x</control>"
               "</document></rvxml></step>"
               "<step name=\"why\" pause=\"1\"><rvxml><document><text>Because.</text></document></rvxml></step>"
               "<step name=\"end\"><rvxml><document><text>Done.</text></document></rvxml></step>"
               "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout><controller>"
               "<display step=\"ask\"/><display step=\"why\"/><display step=\"end\"/></controller></qvk>")
        .arg(QLatin1String(Type), QLatin1String(MaxTries))
        .toUtf8();
}

// The depreciation example played as a student plays it: the expense field
// answered wrong (the popup says so and offers help) and right, Continue
// through the pauses, and the detour that Need Help opens.
TEST_F(PanelTest, DepreciationRightAnswerPlaysToTheEnd)
{
    Panel->LoadFile(Example("depreciation.qvk"), false, false);
    ASSERT_TRUE(Panel->Problem());
    ASSERT_EQ(P().State, qvkWaitingInput);
    EXPECT_EQ(Row(), std::vector<B>{B::btnCheckAnswer});
    EXPECT_FALSE(On(B::btnCheckAnswer)); // nothing typed yet
    QString instruction;
    P().GetInstructionText(instruction);
    EXPECT_EQ(Status(), instruction);
    EXPECT_FALSE(instruction.isEmpty());

    TQVKEqEditorField *f = Field(QStringLiteral("expense"));
    ASSERT_TRUE(f);
    f->TypeText(QStringLiteral("1"));
    EXPECT_TRUE(On(B::btnCheckAnswer));
    Panel->Button(B::btnCheckAnswer)->click();
    EXPECT_EQ(P().State, qvkWaitingInput);
    ASSERT_EQ(Presenter.Count(Popup), 1);
    EXPECT_EQ(Presenter.Last(Popup).Text, QStringLiteral("Please try again."));

    QString expected;
    dynamic_cast<TQVKInputField *>(P().FindObject(QStringLiteral("expense")))->GetCorrectAnswerText(-1, expected);
    f->Clear();
    f->TypeText(expected);
    Presenter.Expect(CorrectPopup, 1);
    Panel->Button(B::btnCheckAnswer)->click();
    // The task pauses; Continue plays the rest (the detour not taken).
    EXPECT_EQ(P().State, qvkPaused);
    EXPECT_EQ(Row(), std::vector<B>{B::btnContinue});
    Panel->Button(B::btnContinue)->click();
    EXPECT_EQ(P().CurrentStep, P().FindStep(QStringLiteral("method")));
    EXPECT_EQ(P().State, qvkComplete);
    EXPECT_TRUE(P().AllCorrect);
    EXPECT_EQ(Status(), TQVKProblemPanel::CompleteText);
    EXPECT_EQ(Panel->StatusImageIndex(), -1);
    // A guided solution played on its own offers nothing more.
    EXPECT_TRUE(Row().empty());
}

TEST_F(PanelTest, DepreciationNeedHelpTakesTheDetourWithContinue)
{
    Panel->LoadFile(Example("depreciation.qvk"), false, false);
    ASSERT_TRUE(Panel->Problem());
    Field(QStringLiteral("expense"))->TypeText(QStringLiteral("12"));
    Panel->Button(B::btnCheckAnswer)->click();
    auto *popup = qobject_cast<TfrmPopupMsg *>(P().PopupMessage.data());
    ASSERT_TRUE(popup);
    ASSERT_FALSE(popup->btnNeedHelp->isHidden());
    popup->btnNeedHelp->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(P().CurrentStep, P().FindStep(QStringLiteral("depr_base")));
    EXPECT_EQ(P().State, qvkPaused);
    EXPECT_EQ(Row(), std::vector<B>{B::btnContinue});
    EXPECT_EQ(Status(), TQVKProblemPanel::PressContinueText);
    EXPECT_EQ(Status(), QStringLiteral("Press Continue to see more."));

    Panel->Button(B::btnContinue)->click();
    EXPECT_EQ(P().CurrentStep, P().FindStep(QStringLiteral("depr_year")));
    // Enter on a paused problem acts as Continue.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Panel->Form(), &enter);
    EXPECT_EQ(P().State, qvkComplete);
    EXPECT_EQ(Presenter.Count(Popup), 1);
}

TEST_F(PanelTest, ExerciseCheckContinueStartOverAndSimilar)
{
    Panel->LoadStream(Exercise(), false, -1, -1, false);
    ASSERT_TRUE(Panel->Problem());
    ASSERT_EQ(P().State, qvkWaitingInput);
    EXPECT_EQ(Row(), (std::vector<B>{B::btnCheckAnswer, B::btnStartOver}));
    EXPECT_FALSE(On(B::btnCheckAnswer));
    EXPECT_FALSE(On(B::btnStartOver));
    for (B b : Row())
        EXPECT_FALSE(Panel->Button(b)->accessibleName().isEmpty());

    TQVKEqEditorField *f = Field(QStringLiteral("x"));
    ASSERT_TRUE(f);
    f->TypeText(QStringLiteral("5"));
    EXPECT_TRUE(On(B::btnCheckAnswer));
    EXPECT_TRUE(On(B::btnStartOver));
    // Start Over empties the answers and the step waits again.
    Panel->Button(B::btnStartOver)->click();
    EXPECT_TRUE(f->GetText().isEmpty());
    EXPECT_FALSE(On(B::btnCheckAnswer));
    EXPECT_FALSE(On(B::btnStartOver));

    f->TypeText(QStringLiteral("6"));
    Presenter.Expect(CorrectPopup, 1);
    // Enter with every answer given checks, once.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Panel->Form(), &enter);
    EXPECT_EQ(P().State, qvkPaused);
    EXPECT_EQ(Row(), std::vector<B>{B::btnContinue});
    EXPECT_EQ(Status(), TQVKProblemPanel::PressContinueText);
    EXPECT_FALSE(Panel->Form()->findChild<QProgressBar *>()->isHidden());
    Panel->Button(B::btnContinue)->click();
    EXPECT_EQ(P().State, qvkComplete);
    EXPECT_EQ(Status(), QStringLiteral("This question is complete."));
    // Complete: Similar Exercise (not homework), no Check Answer.
    EXPECT_EQ(Row(), std::vector<B>{B::btnSimilarExercise});
    EXPECT_FALSE(Shown(B::btnCheckAnswer));
    EXPECT_EQ(Presenter.Count(CorrectPopup), 1);
}

TEST_F(PanelTest, WrongUntilTheTriesRunOutShowsTheRollOverText)
{
    Panel->LoadStream(Exercise("exercise", "1"), false, -1, -1, false);
    ASSERT_TRUE(Panel->Problem());
    Field(QStringLiteral("x"))->TypeText(QStringLiteral("7"));
    Presenter.Expect(Popup, 2);
    Panel->Button(B::btnCheckAnswer)->click();
    EXPECT_TRUE(Presenter.Last(Popup).Text.startsWith(QStringLiteral("Sorry, your answer is not correct.")));
    // The flow moved on: Continue through the pause to the end.
    while (Shown(B::btnContinue))
        Panel->Button(B::btnContinue)->click();
    EXPECT_EQ(P().State, qvkComplete);
    EXPECT_FALSE(P().AllCorrect);
    EXPECT_EQ(Status(), QStringLiteral(
                            "The question is complete. Roll your mouse over the red indicators to see incorrect answers."));
}

TEST_F(PanelTest, CheckIsIgnoredWhileACheckRunsAndInTestMode)
{
    Panel->LoadStream(Exercise(), false, -1, -1, false);
    Field(QStringLiteral("x"))->TypeText(QStringLiteral("6"));
    // The correct popup is up while a second Enter arrives: nothing happens.
    Presenter.Expect(CorrectPopup, [this](QObject *Dialog) {
        const int tries = P().Tries;
        Panel->CheckAnswer();
        EXPECT_EQ(P().Tries, tries);
        // The answer controls read the problem's flag to swallow keys.
        EXPECT_TRUE(P().Busy);
        TScriptedPresenter::Close(Dialog, 1);
        return 1;
    });
    Panel->CheckAnswer();
    EXPECT_EQ(P().State, qvkPaused);
    EXPECT_FALSE(P().Busy);

    Panel->LoadStream(Exercise(), false, -1, -1, false);
    Panel->TestMode = true;
    Field(QStringLiteral("x"))->TypeText(QStringLiteral("6"));
    Panel->CheckAnswer();
    EXPECT_EQ(P().State, qvkWaitingInput);
    EXPECT_EQ(P().Tries, 0);
}

TEST_F(PanelTest, SampleProblemDoneFiresOnDone)
{
    Panel->LoadStream(Exercise("sample"), false, -1, -1, false);
    ASSERT_TRUE(Panel->Problem());
    int done = 0;
    Panel->OnDone = [&done] { ++done; };
    P().ProblemType = qvkSampleProblem;
    Panel->UpdateButtons();
    EXPECT_EQ(Row(), (std::vector<B>{B::btnCheckAnswer, B::btnDone}));
    Panel->Button(B::btnDone)->click();
    EXPECT_EQ(done, 1);
    // Complete: Enter falls through to Done when nothing else is offered.
    P().SetState(qvkComplete);
    Panel->UpdateButtons();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Panel->Form(), &enter);
    EXPECT_EQ(done, 2);
}

TEST_F(PanelTest, StatusTextPerState)
{
    Panel->LoadStream(Exercise(), false, -1, -1, false);
    ASSERT_TRUE(Panel->Problem());
    QString instruction;
    P().GetInstructionText(instruction);
    const struct
    {
        TQVKProblemState State;
        QString Text;
    } table[] = {
        {qvkNotStarted, QString()},
        {qvkWaitingInput, instruction},
        {qvkPaused, QStringLiteral("Press Continue to see more.")},
        {qvkComplete, QStringLiteral("This question is complete.")},
        {qvkWaitingHint, QStringLiteral("Please select a hint to continue.")},
    };
    for (const auto &row : table) {
        P().SetState(row.State);
        Panel->UpdateButtons();
        EXPECT_EQ(Status(), row.Text) << int(row.State);
        EXPECT_EQ(Panel->StatusImageIndex(), -1);
    }
    // Review: the complete text and the result picture.
    P().ReviewMode = true;
    P().SetState(qvkComplete);
    P().AllCorrect = true;
    Panel->UpdateButtons();
    EXPECT_EQ(Status(), QStringLiteral("This question is complete."));
    EXPECT_EQ(Panel->StatusImageIndex(), 1);
    // Not all correct, but no correct answer was shown beside a wrong one
    // (an essay kept for its grade): nothing to roll the mouse over.
    P().AllCorrect = false;
    P().WrongAnswersShown = false;
    Panel->UpdateButtons();
    EXPECT_EQ(Status(), QStringLiteral("This question is complete."));
    EXPECT_EQ(Panel->StatusImageIndex(), 0);
    P().WrongAnswersShown = true;
    Panel->UpdateButtons();
    EXPECT_EQ(Status(), QStringLiteral("Roll your mouse over the red indicators to see incorrect answers."));
    EXPECT_EQ(Panel->StatusImageIndex(), 0);
    // A test preview: the check reports the score and advances nothing.
    P().ReviewMode = false;
    P().SetState(qvkWaitingInput);
    P().TotalAnswerPoints = 4;
    Presenter.ExpectMessage();
    Panel->CheckTestItem();
    EXPECT_TRUE(Presenter.Last(QStringLiteral("Message")).Text.startsWith(QStringLiteral("Your input is incorrect.\r\nScore: ")))
        << Presenter.Last(QStringLiteral("Message")).Text.toStdString();
}

// The button row as a decision table over state, type and mode.
TEST_F(PanelTest, LayoutButtonsDecisionTable)
{
    Panel->LoadStream(Exercise(), false, -1, -1, false);
    ASSERT_TRUE(Panel->Problem());
    struct TRow
    {
        const char *Case;
        TQVKProblemState State;
        TQVKProblemType Type;
        bool Review, Homework, Algorithmic, InPlace, Help, NextEx, NextObj;
        std::vector<B> Expected;
    };
    const TRow table[] = {
        {"waiting", qvkWaitingInput, qvkExercise, false, false, false, false, false, false, false,
         {B::btnCheckAnswer, B::btnStartOver}},
        {"not started", qvkNotStarted, qvkExercise, false, false, false, false, false, false, false, {B::btnStartOver}},
        {"paused", qvkPaused, qvkExercise, false, false, false, false, false, false, false, {B::btnContinue}},
        {"paused in review", qvkPaused, qvkExercise, true, false, false, false, false, true, false,
         {B::btnNextExercise, B::btnSimilarExercise}},
        {"complete", qvkComplete, qvkExercise, false, false, false, false, false, true, false,
         {B::btnNextExercise, B::btnSimilarExercise}},
        {"complete, next objective", qvkComplete, qvkExercise, false, false, false, false, false, false, true,
         {B::btnNextObjective, B::btnSimilarExercise}},
        {"complete homework, fixed values", qvkComplete, qvkExercise, false, true, false, false, false, false, false, {}},
        {"complete homework, algorithmic", qvkComplete, qvkExercise, false, true, true, false, false, false, false,
         {B::btnSimilarExercise}},
        {"guided in place, waiting", qvkWaitingInput, qvkGuidedSolution, false, false, false, true, false, false, false,
         {B::btnCheckAnswer, B::btnBackToEx, B::btnSkipAhead}},
        {"guided in place, complete", qvkComplete, qvkGuidedSolution, false, false, false, true, false, false, false,
         {B::btnBackToEx, B::btnSkipAhead}},
        {"guided in the help window", qvkComplete, qvkGuidedSolution, false, false, false, true, true, false, false,
         {B::btnSkipAhead}},
        {"guided on its own", qvkWaitingInput, qvkGuidedSolution, false, false, false, false, false, false, false,
         {B::btnCheckAnswer}},
        {"sample, waiting", qvkWaitingInput, qvkSampleProblem, false, false, false, false, false, false, false,
         {B::btnCheckAnswer, B::btnDone}},
        {"sample, complete", qvkComplete, qvkSampleProblem, false, false, false, false, false, false, false, {B::btnDone}},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Case);
        P().SetState(row.State);
        P().ProblemType = row.Type;
        P().ReviewMode = row.Review;
        P().IsAlgorithmic = row.Algorithmic;
        Panel->HomeworkMode = row.Homework;
        Panel->GuidedSolutionShown = row.InPlace;
        Panel->HelpPanel = row.Help;
        Panel->EnableNextExercise = row.NextEx;
        Panel->EnableNextObjective = row.NextObj;
        Panel->LayoutButtons();
        EXPECT_EQ(Row(), row.Expected);
        // Buttons left out of the row are hidden; the row runs left to right.
        int x = -1;
        for (int i = 0; i <= int(B::btnShowAnswer); ++i) {
            const auto b = B(i);
            const bool inRow = std::find(row.Expected.begin(), row.Expected.end(), b) != row.Expected.end();
            EXPECT_EQ(Shown(b), inRow) << TQVKProblemPanel::ButtonCaption(b).toStdString();
        }
        for (B b : Row()) {
            EXPECT_GT(Panel->Button(b)->x(), x);
            x = Panel->Button(b)->x() + Panel->Button(b)->width();
        }
        EXPECT_FALSE(Shown(B::btnSubmitTest));
        EXPECT_FALSE(Shown(B::btnClose) && !row.Help);
    }
    Panel->HelpPanel = false;
    Panel->HomeworkMode = false;
    Panel->GuidedSolutionShown = false;

    // Tests: the question arrows only, Submit Test at the right.
    P().ProblemType = qvkExercise;
    P().ReviewMode = false;
    P().SetState(qvkWaitingInput);
    Panel->TestMode = true;
    Panel->ItemProblems.resize(3);
    Panel->ItemIndex = 0;
    Panel->LayoutButtons();
    EXPECT_EQ(Row(), (std::vector<B>{B::btnPrevQuestion, B::btnNextQuestion}));
    EXPECT_FALSE(On(B::btnPrevQuestion));
    EXPECT_TRUE(On(B::btnNextQuestion));
    EXPECT_TRUE(Shown(B::btnSubmitTest));
    EXPECT_EQ(Panel->Button(B::btnSubmitTest)->geometry().right(), Panel->Form()->width() - 9); // at the right
    // A previewed item: its own check, Reload and Show Answer.
    Panel->ItemProblems.clear();
    Panel->PreviewTestItem = true;
    Panel->LayoutButtons();
    EXPECT_EQ(Row(), (std::vector<B>{B::btnCheckAnswerTest, B::btnReload, B::btnShowAnswer}));
    EXPECT_FALSE(Shown(B::btnSubmitTest));
    Panel->PreviewTestItem = false;
    Panel->TestMode = false;
    Panel->ItemIndex = -1;
}

// Show Sample Answer in a test: only for an essay, and only where nobody is
// answering it (a handed-in test reviewed, a previewed item), and not beside
// Show Answer, which opens the same sample answer on a previewed essay.
TEST_F(PanelTest, ShowSampleAnswerOnlyForAnEssayReviewedOrPreviewed)
{
    const QByteArray essay = QByteArrayLiteral(
        "<?xml version=\"1.0\"?><qvk version=\"1.0\"><objects><essay name=\"note\"/></objects>"
        "<windows><window name=\"w\"><step name=\"ask\"><rvxml><document><text>Why?</text>"
        "<control>note</control></document></rvxml></step></window></windows>"
        "<layout type=\"full\"><frame window=\"w\"/></layout><controller><display step=\"ask\"/></controller></qvk>");
    const struct
    {
        const char *Case;
        bool Essay, Review, Preview, Slots;
        bool Shown;
    } table[] = {
        {"a live test's essay", true, false, false, true, false},
        {"a reviewed essay", true, true, false, true, true},
        {"a previewed essay beside Show Answer", true, false, true, false, false},
        {"a previewed essay among the items", true, false, true, true, true},
        {"a reviewed item without an essay", false, true, false, true, false},
        {"a previewed item without an essay", false, false, true, true, false},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Case);
        Panel->LoadStream(row.Essay ? essay : Exercise(), true, -1, -1, false);
        ASSERT_EQ(P().HasEssay(), row.Essay);
        ASSERT_NE(P().State, qvkNotStarted);
        Panel->TestMode = true;
        Panel->ReviewMode = row.Review;
        Panel->PreviewTestItem = row.Preview;
        Panel->ItemProblems.resize(row.Slots ? 3 : 0);
        Panel->ItemIndex = row.Slots ? 0 : -1;
        Panel->LayoutButtons();
        EXPECT_EQ(Shown(B::btnShowSampleAnswer), row.Shown);
    }
    Panel->ItemProblems.clear();
    Panel->ItemIndex = -1;
    Panel->TestMode = Panel->ReviewMode = Panel->PreviewTestItem = false;
}

// The host's preview flag reaches the problem's objects and outlives each
// load: a graph on the page then opens its save and copy menu.
TEST_F(PanelTest, ThePreviewFlagReachesTheGraphsOfEveryLoad)
{
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        Panel->SetPreviewTestItem(preview);
        EXPECT_EQ(P().ObjectManager->PreviewTestItem, preview);
        for (int load = 0; load < 2; ++load) {
            Panel->LoadFile(Example("break-even-graph.qvk"), false, false);
            ASSERT_TRUE(Panel->Problem());
            EXPECT_EQ(P().ObjectManager->PreviewTestItem, preview);
            auto *graph = dynamic_cast<TQVKXYGraph *>(P().FindObject(QStringLiteral("cvp")));
            ASSERT_TRUE(graph);
            ASSERT_TRUE(graph->GetControl());
            EXPECT_EQ(bool(graph->GetControl()->OnPlotRightClick), preview);
        }
    }
}

// Next Exercise and Next Objective follow the exercise list: the item's
// ordinal is held against count - 2.
TEST_F(PanelTest, NextExerciseAndObjectiveFollowTheList)
{
    Panel->LoadStream(Exercise(), false, -1, -1, false);
    for (int objective : {1, 1, 2, 2, 2}) {
        auto item = std::make_unique<TQVKExerciseInfo>();
        item->Ordinal = Panel->GetItemCount();
        item->ObjectiveId = objective;
        item->Title = QString::number(item->Ordinal + 1);
        Panel->AddItem(std::move(item));
    }
    const struct
    {
        int Index;
        bool NextEx, NextObj;
    } table[] = {{0, true, false}, {1, false, true}, {2, true, false}, {3, false, false}, {4, false, false}};
    P().SetState(qvkComplete);
    for (const auto &row : table) {
        SCOPED_TRACE(row.Index);
        Panel->ItemIndex = row.Index;
        Panel->UpdateAll();
        EXPECT_EQ(Shown(B::btnNextExercise), row.NextEx);
        EXPECT_EQ(Shown(B::btnNextObjective), row.NextObj);
    }
    EXPECT_EQ(Panel->Form()->findChild<QLabel *>(QStringLiteral("lblQuestionTitle"))->text(),
              QStringLiteral("Exercise 5"));
    EXPECT_EQ(Panel->Form()->findChild<QLabel *>(QStringLiteral("lblNavTitle"))->text(), QStringLiteral("  Exercises"));
    // In homework the next item is the next exercise, to the list's end.
    Panel->HomeworkMode = true;
    Panel->ItemIndex = 3;
    Panel->UpdateFrame();
    EXPECT_TRUE(Panel->EnableNextExercise);
    EXPECT_FALSE(Panel->EnableNextObjective);
    Panel->ItemIndex = 4;
    Panel->UpdateFrame();
    EXPECT_FALSE(Panel->EnableNextExercise);
    EXPECT_EQ(Panel->Form()->findChild<QLabel *>(QStringLiteral("lblQuestionTitle"))->text(), QStringLiteral("Question 5"));
    Panel->HomeworkMode = false;

    // Enter on a complete problem with Next Exercise acts as Next Exercise.
    int next = 0;
    Panel->OnNextExerciseRequest = [&next] { ++next; };
    Panel->ItemIndex = 0;
    Panel->UpdateAll();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Panel->Form(), &enter);
    EXPECT_EQ(next, 1);
}

TEST_F(PanelTest, ExtraPanelsAndProgressMark)
{
    Panel->LoadStream(Exercise(), false, -1, -1, false);
    auto *top = Panel->Form()->findChild<QWidget *>(QStringLiteral("pnlTop"));
    auto *right = Panel->Form()->findChild<QWidget *>(QStringLiteral("pnlRight"));
    ASSERT_TRUE(top && right);
    EXPECT_FALSE(top->isHidden());
    EXPECT_FALSE(right->isHidden());
    Panel->HideExtraPanels = true;
    Panel->UpdateAll();
    EXPECT_TRUE(top->isHidden());
    EXPECT_TRUE(right->isHidden());
    Panel->HideExtraPanels = false;

    // The progress-hidden mark sticks within a problem and is cleared by
    // the next load.
    auto *bar = Panel->Form()->findChild<QProgressBar *>(QStringLiteral("mtrProgress"));
    ASSERT_TRUE(bar);
    Panel->UpdateAll();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(Panel->ProgressHidden());
    Panel->TestMode = true;
    Panel->UpdateProgress();
    EXPECT_TRUE(Panel->ProgressHidden());
    Panel->TestMode = false;
    Panel->UpdateAll();
    EXPECT_TRUE(bar->isHidden());
    Panel->LoadStream(Exercise(), false, -1, -1, false);
    EXPECT_FALSE(Panel->ProgressHidden());
    EXPECT_FALSE(bar->isHidden());
}

// A previewed test item: the check reports the share earned and nothing
// advances.
TEST_F(PanelTest, PreviewedTestItemCheckReportsTheScore)
{
    QByteArray doc = Exercise();
    doc.replace("<field name=\"x\" rule=\"numeric\" maxtries=\"3\">",
                "<field name=\"y\" rule=\"numeric\" points=\"1\"><solution><expr>1</expr></solution></field>"
                "<field name=\"x\" rule=\"numeric\" maxtries=\"3\" points=\"3\">");
    doc.replace("<control br=\"0\">x</control>", "<control br=\"0\">x</control><control br=\"0\">y</control>");
    Panel->LoadStream(doc, false, -1, -1, false);
    ASSERT_TRUE(Panel->Problem());
    Panel->TestMode = true;
    Panel->PreviewTestItem = true;
    Field(QStringLiteral("x"))->TypeText(QStringLiteral("6"));
    Field(QStringLiteral("y"))->TypeText(QStringLiteral("2"));
    Presenter.ExpectMessage();
    Panel->Button(B::btnCheckAnswerTest)->click();
    EXPECT_EQ(P().TotalAnswerPoints, 4);
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Text, QStringLiteral("Your input is incorrect.\r\nScore: 75%"));
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Box, TMessageKind::Error);
    Field(QStringLiteral("y"))->Clear();
    Field(QStringLiteral("y"))->TypeText(QStringLiteral("1"));
    Presenter.ExpectMessage();
    Panel->CheckTestItem();
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Text, QStringLiteral("Your input is correct.\r\nScore: 100%"));
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Box, TMessageKind::Information);
    EXPECT_EQ(P().State, qvkWaitingInput);
    EXPECT_EQ(P().Tries, 0);
}

TEST_F(PanelTest, LinksWithoutAHostHandlerShowAMessage)
{
    Panel->LoadStream(Exercise(), false, -1, -1, false);
    Presenter.ExpectMessage();
    P().DoLinkClicked(QStringLiteral("glossary"), QStringLiteral("See the glossary"));
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Text,
              QStringLiteral("External link \"glossary\" requested\r\nSee the glossary"));
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Box, TMessageKind::Information);
    QString name;
    Panel->OnLinkClicked = [&name](const QString &Name, const QString &) { name = Name; };
    P().DoLinkClicked(QStringLiteral("web"), QString());
    EXPECT_EQ(name, QStringLiteral("web"));
    EXPECT_EQ(Presenter.Count(QStringLiteral("Message")), 1);
}

TEST_F(PanelTest, DiagnosticMenuEntriesFollowEnableDiag)
{
    auto *menu = Panel->Form()->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_TRUE(menu);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Preferences"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Show Variables"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Display Log"));
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("About"));
    for (bool diag : {false, true, false}) {
        Panel->SetEnableDiag(diag);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(actions[i]->isVisible(), diag) << i;
        EXPECT_TRUE(actions[4]->isVisible());
    }
}

// The help button beside the status line sends the learning aide "help"
// (to the host; a panel without a host handler does nothing with it).
TEST_F(PanelTest, TheHelpButtonSendsTheHelpAide)
{
    Panel->LoadFile(Example("depreciation.qvk"), false, false);
    ASSERT_TRUE(Panel->Problem());
    auto *help = Panel->Form()->findChild<QAbstractButton *>(QStringLiteral("btnHelp"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    auto *status = Panel->Form()->findChild<QLabel *>(QStringLiteral("lblStatus"));
    ASSERT_TRUE(status);
    EXPECT_EQ(help->x(), status->x() + status->width() + 5);
    help->click(); // no host: nothing happens, nothing breaks
    QStringList sent;
    Panel->OnLearningAide = [&](const QString &Keyword) { sent << Keyword; };
    // By keyboard: Tab reaches it after the button row, and Space presses
    // it.
    QApplication::setActiveWindow(Panel->Form());
    ASSERT_FALSE(Row().empty());
    QAbstractButton *last = Panel->Button(Row().back());
    last->setFocus(Qt::TabFocusReason);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(last, &tab);
    EXPECT_TRUE(help->hasFocus());
    help->setFocus(Qt::TabFocusReason);
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(help, &e);
    }
    EXPECT_EQ(sent, QStringList{QStringLiteral("help")});
}

// In preview a graph has a menu of its own: a right click on it opens that
// menu and no other, the panel's does not open over it. A right click
// beside the graph still opens the panel's menu.
TEST_F(PanelTest, ARightClickOpensOneMenu)
{
    Panel->SetPreviewTestItem(true);
    Panel->LoadFile(Example("cost-volume-profit.qvk"), false, false);
    ASSERT_TRUE(Panel->Problem());
    QWidget *form = Panel->Form();
    form->activateWindow();
    QApplication::processEvents();
    auto *panelMenu = form->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_TRUE(panelMenu);
    const auto rightClick = [form](QWidget *Target) {
        const QPoint middle = Target->visibleRegion().boundingRect().center();
        const QPointF local = Target->mapTo(form, middle), global = Target->mapToGlobal(middle);
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &press);
        QApplication::processEvents();
        QWidget *menu = QApplication::activePopupWidget();
        std::vector<QWidget *> shown;
        for (QWidget *w = menu; w; w = QApplication::activePopupWidget()) {
            shown.push_back(w);
            w->close();
        }
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &release);
        QApplication::processEvents();
        return shown;
    };
    QWidget *graph = nullptr;
    for (auto *w : form->findChildren<TKVGraphWidget *>())
        if (w->isVisible() && dynamic_cast<TQVKXYGraphControl *>(w->Graph()))
            graph = w;
    ASSERT_TRUE(graph && !graph->visibleRegion().isEmpty());
    const std::vector<QWidget *> onGraph = rightClick(graph);
    ASSERT_EQ(onGraph.size(), 1u) << "menus opened by one right click on the graph";
    EXPECT_EQ(onGraph.front()->objectName(), QStringLiteral("GraphPopupMenu"));

    const std::vector<QWidget *> beside = rightClick(form->findChild<QWidget *>(QStringLiteral("pnlBottomWhite")));
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(beside.front(), panelMenu);
}

// "About" shows the About box, unless Ctrl, the right Shift key and the
// right mouse button are all held: then the variable list opens instead
// (the left Shift key does not count).
TEST_F(PanelTest, TheAboutGestureOpensTheVariables)
{
    Panel->LoadFile(Example("depreciation.qvk"), false, false);
    ASSERT_TRUE(Panel->Problem());
    auto *menu = Panel->Form()->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_TRUE(menu);
    QAction *about = menu->actions().value(4);
    ASSERT_TRUE(about && about->text() == QStringLiteral("About"));
    QWidget *page = Panel->Form();
    const auto shift = [&](bool Press, quint32 NativeKey, Qt::KeyboardModifiers Mods) {
        QKeyEvent e(Press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift, Mods, 0, NativeKey, 0);
        QApplication::sendEvent(page, &e);
    };
    const auto ctrl = [&](bool Press) {
        QKeyEvent e(Press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                    Press ? Qt::ControlModifier : Qt::NoModifier);
        QApplication::sendEvent(page, &e);
    };
    const auto rightButton = [&](bool Press, Qt::KeyboardModifiers Mods) {
        const QPointF at(10, 10);
        QMouseEvent e(Press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, at, page->mapToGlobal(at),
                      Qt::RightButton, Press ? Qt::RightButton : Qt::NoButton, Mods);
        QApplication::sendEvent(page, &e);
    };
    constexpr quint32 LeftShift = 0xFFE1, RightShift = 0xFFE2;
    struct Case
    {
        const char *Name;
        bool Ctrl;
        quint32 Shift; // 0: none
        bool Button;
        bool Variables;
    } const cases[] = {
        {"nothing held", false, 0, false, false},
        {"Ctrl, right Shift and the right button", true, RightShift, true, true},
        {"the left Shift key instead", true, LeftShift, true, false},
        {"no Ctrl", false, RightShift, true, false},
        {"no right button", true, RightShift, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Qt::KeyboardModifiers mods;
        if (c.Ctrl) {
            ctrl(true);
            mods |= Qt::ControlModifier;
        }
        if (c.Shift) {
            mods |= Qt::ShiftModifier;
            shift(true, c.Shift, mods);
        }
        if (c.Button)
            rightButton(true, mods);
        const int boxes = Presenter.Count(QStringLiteral("Message"));
        if (!c.Variables)
            Presenter.ExpectMessage();
        about->trigger();
        QApplication::processEvents();
        const bool shown = Panel->VarList() && Panel->VarList()->isVisible();
        EXPECT_EQ(shown, c.Variables);
        EXPECT_EQ(Presenter.Count(QStringLiteral("Message")) - boxes, c.Variables ? 0 : 1);
        if (!c.Variables) {
            EXPECT_TRUE(Presenter.Last(QStringLiteral("Message")).Text.startsWith(TQVKProblemPanel::AboutText));
        }
        if (Panel->VarList())
            Panel->VarList()->close();
        QApplication::processEvents();
        if (c.Button)
            rightButton(false, mods);
        if (c.Shift)
            shift(false, c.Shift, mods & ~Qt::ShiftModifier);
        if (c.Ctrl)
            ctrl(false);
    }
}

TEST_F(PanelTest, ProblemsGetTheStandardStyles)
{
    Panel->LoadFile(Example("depreciation.qvk"), false, false);
    ASSERT_TRUE(Panel->Problem());
    QStringList names;
    for (const TQVKTextStyle &t : P().StyleSheet.TextStyles)
        names << t.Name;
    EXPECT_EQ(names.mid(0, 9), (QStringList{"Normal", "Monospaced", "Superscript", "Subscript", "Symbol", "HintHeader",
                                            "Instructions", "_Hyperlink", "Bold"}));
    EXPECT_TRUE(names.contains(QStringLiteral("Heading"))); // the document's own
    EXPECT_EQ(P().StyleSheet.TextStyles[2].VShift, 50);
    EXPECT_TRUE(P().StyleSheet.TextStyles[8].Bold);
    ASSERT_GE(P().StyleSheet.ParaStyles.size(), 3);
    EXPECT_EQ(P().StyleSheet.ParaStyles[1].Name, QStringLiteral("HintHeader"));
    EXPECT_FALSE(P().StyleSheet.ParaStyles[1].BorderTopVisible);
    EXPECT_TRUE(P().StyleSheet.ParaStyles[1].BorderBottomVisible);
}

// A test's summary page has no problem: Review Test only when reviews are
// allowed, Print Summary until the server reports the test handed in.
TEST_F(PanelTest, TestSummaryPageWithoutAProblem)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.qvk"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<qvk");
    file.close();
    Panel->LoadFile(bad, true, false); // does not load: no problem
    ASSERT_FALSE(Panel->Problem());
    Panel->TestMode = true;
    Panel->ItemProblems.resize(4);
    Panel->ItemIndex = -1;
    for (bool allow : {true, false})
        for (bool handedIn : {false, true}) {
            SCOPED_TRACE(testing::Message() << allow << handedIn);
            Panel->AllowReview = allow;
            Panel->ServerHandedIn = handedIn;
            Panel->LayoutButtons();
            EXPECT_EQ(Row(), allow ? std::vector<B>{B::btnReviewTest} : std::vector<B>{});
            EXPECT_EQ(Shown(B::btnPrintSummary), !handedIn);
            EXPECT_TRUE(Shown(B::btnSubmitTest));
        }
    // On a question of the test: the arrows.
    Panel->ItemIndex = 3;
    Panel->LayoutButtons();
    EXPECT_EQ(Row(), (std::vector<B>{B::btnPrevQuestion, B::btnNextQuestion}));
    EXPECT_TRUE(On(B::btnPrevQuestion));
    EXPECT_FALSE(On(B::btnNextQuestion));
    Panel->TestMode = false;
}

TEST_F(PanelTest, LoadErrorPageOffersTryAgain)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.qvk"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<qvk><objects>");
    file.close();
    int reloads = 0;
    Panel->OnReload = [&reloads] { ++reloads; };
    Panel->LoadFile(bad, false, false);
    EXPECT_FALSE(Panel->Problem());
    EXPECT_TRUE(Row().empty());
    auto *text = Panel->Form()->findChild<QLabel *>(QStringLiteral("lblLoadError"));
    auto *button = Panel->Form()->findChild<QAbstractButton *>(QStringLiteral("btnTryAgain"));
    ASSERT_TRUE(text && button);
    EXPECT_EQ(text->text(), TQVKProblemPanelBase::LoadErrorText);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Try Again"));
    button->click();
    EXPECT_EQ(reloads, 0); // posted: the page goes first
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
    // The next load clears the page.
    Panel->LoadStream(Exercise(), false, -1, -1, false);
    EXPECT_FALSE(Panel->Form()->findChild<QLabel *>(QStringLiteral("lblLoadError")));
    EXPECT_EQ(P().State, qvkWaitingInput);
}

TEST_F(PanelTest, DetourRequestsStartAfterTheEventReturns)
{
    Panel->LoadFile(Example("depreciation.qvk"), false, false);
    ASSERT_TRUE(Panel->Problem());
    P().RequestDetour(QStringLiteral("task"));
    EXPECT_EQ(P().CurrentStep, P().FindStep(QStringLiteral("task")));
    QCoreApplication::processEvents();
    EXPECT_EQ(P().CurrentStep, P().FindStep(QStringLiteral("depr_base")));
    EXPECT_EQ(Row(), std::vector<B>{B::btnContinue});
}

TEST_F(PanelTest, TabOrderFollowsTheRow)
{
    Panel->LoadStream(Exercise(), false, -1, -1, false);
    Field(QStringLiteral("x"))->TypeText(QStringLiteral("6"));
    Panel->UpdateButtons();
    QAbstractButton *check = Panel->Button(B::btnCheckAnswer);
    EXPECT_EQ(check->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(check->nextInFocusChain(), Panel->Button(B::btnStartOver));

    // Tab in the answer field goes on to Check Answer, then Start Over.
    QApplication::setActiveWindow(Panel->Form());
    TQVKEqEditorField *f = Field(QStringLiteral("x"));
    f->setFocus();
    ASSERT_TRUE(f->hasFocus());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(f, &tab);
    EXPECT_TRUE(check->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    QApplication::sendEvent(check, &tab);
    EXPECT_TRUE(Panel->Button(B::btnStartOver)->hasFocus());
}

} // namespace
