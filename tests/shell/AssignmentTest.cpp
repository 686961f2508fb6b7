// Assignments driven through the panel's own window: tests, homework and
// exercise lists made of the examples, with the host's item files answered
// by local copies, its questions answered through the presenter, and the
// results recorded by the test's own OnRecord handler.
#include "answers/controls/QVKInputFieldControls.h"
#include "page/QVKFramePanel.h"
#include "page/QVKPopupMsg.h"
#include "page/QVKPopupStepWindows.h"
#include "platform/zip/ZipFixture.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKProblem.h"
#include "shell/FrmNavigation.h"
#include "shell/FrmTestStats.h"
#include "shell/FrmTestSummary.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/Printers.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using B = TQVKProblemPanel::TButton;

QString Example(const QString &Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + Name; }

const QStringList TestFiles = {QStringLiteral("depreciation.qvk"), QStringLiteral("interest.qvk"),
                               QStringLiteral("inventory.qvk"), QStringLiteral("bank-reconciliation.qvk"),
                               QStringLiteral("capital-budgeting.qvk")};

// A dialog answered by a key, as a person answers it.
TScriptedPresenter::TAction Key(Qt::Key K)
{
    return [K](QObject *Dialog) {
        auto *box = qobject_cast<QDialog *>(Dialog);
        box->show();
        QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        return box->result();
    };
}

class AssignmentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->Clock = [this] { return Ticks; };
        Panel->OnGetItemFile = [this](int Index, QString &Name) {
            ++Asked[Index];
            if (Files.value(Index).isEmpty())
                return;
            // A fresh copy each time, as a download would be.
            Name = Dir.filePath(
                QStringLiteral("item%1-%2-%3").arg(Index).arg(Asked[Index]).arg(QFileInfo(Files[Index]).fileName()));
            QFile::copy(Files[Index].startsWith(QLatin1Char('/')) ? Files[Index] : Example(Files[Index]), Name);
            Handed[Index] = Name;
        };
        // The host's recorder: every problem gets it once shown.
        Panel->OnAfterDisplay = [this] {
            if (TQVKProblem *p = Panel->Problem(); p && !p->OnRecord)
                p->OnRecord = [this](TQVKProblem *, int Code) {
                    Records.push_back({Panel->ItemIndex, Code});
                    if (TQVKExerciseInfo *item = Panel->GetItem(Panel->ItemIndex); item && Code >= 0 && Code <= 1)
                        item->LastCorrect = Code == 1 ? item->Points : 0;
                    return RecordResult;
                };
        };
    }
    void TearDown() override { Panel.reset(); }

    void AddItems(const QStringList &Names, int Points = 10)
    {
        for (const QString &name : Names) {
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Ordinal = Panel->GetItemCount();
            item->Id = 100 + item->Ordinal;
            item->Points = Points;
            item->ChapterId = 3;
            item->SectionId = 2;
            item->ExerciseId = item->Ordinal + 1;
            Files[item->Ordinal] = name;
            Panel->AddItem(std::move(item));
        }
    }
    // The first answer field of the page.
    TQVKEqEditorField *FirstField()
    {
        for (const auto &info : Panel->Problem()->ObjectManager->ControlInfos)
            if (auto *e = dynamic_cast<TQVKEqEditorField *>(info->Control.data()))
                return e;
        return nullptr;
    }
    // Types into the first field; answers the test's leave question with
    // No when the move asks it.
    void TypeAndExpectLeave(const QString &Text)
    {
        TQVKEqEditorField *f = FirstField();
        ASSERT_TRUE(f);
        f->TypeText(Text);
        if (Panel->Problem()->AnyAnswered() && !Panel->Problem()->AllAnswered())
            Presenter.Expect(TQVKProblemPanelBase::LeaveTestKind, QMessageBox::No);
    }
    void Click(B Which)
    {
        QAbstractButton *b = Panel->Button(Which);
        ASSERT_FALSE(b->isHidden()) << TQVKProblemPanel::ButtonCaption(Which).toStdString();
        ASSERT_TRUE(b->isEnabled()) << TQVKProblemPanel::ButtonCaption(Which).toStdString();
        b->click();
    }

    TScriptedPresenter Presenter;
    QTemporaryDir Dir;
    std::unique_ptr<TQVKProblemPanel> Panel;
    QMap<int, QString> Files;
    std::map<int, int> Asked;
    std::map<int, QString> Handed;
    std::vector<std::pair<int, int>> Records;
    bool RecordResult = true;
    qint64 Ticks = 5000;
};

TEST_F(AssignmentTest, StartTestLimitsTheIndexAndNeedsItems)
{
    Panel->StartTest(0);
    EXPECT_FALSE(Panel->TestMode);
    EXPECT_EQ(Panel->ItemIndex, -1);
    EXPECT_TRUE(Asked.empty());

    AddItems(TestFiles);
    Panel->StartTest(7);
    EXPECT_TRUE(Panel->TestMode);
    EXPECT_FALSE(Panel->HomeworkMode);
    EXPECT_EQ(Panel->TestStartTicks, 5000);
    EXPECT_EQ(Panel->ItemIndex, 4);
    EXPECT_EQ(Panel->GetItemProblemCount(), 5);
    ASSERT_TRUE(Panel->Problem());
    EXPECT_EQ(Panel->ProblemSlot(), 4);
    EXPECT_EQ(Panel->Problem()->ExerciseId, QStringLiteral("3.2.5"));
    // The server's copy of a test item goes once it is read.
    EXPECT_FALSE(QFile::exists(Handed[4]));
    EXPECT_TRUE(Panel->TestStats());
    EXPECT_TRUE(Panel->Navigation());
}

// Each test item keeps its problem and the student's input while another
// item is shown; each file is asked for once.
TEST_F(AssignmentTest, TestKeepsEveryItemsAnswers)
{
    AddItems(TestFiles);
    Panel->StartTest(0);
    TQVKProblem *first = Panel->Problem();
    ASSERT_TRUE(first);
    TypeAndExpectLeave(QStringLiteral("123"));
    Click(B::btnNextQuestion);
    EXPECT_EQ(Panel->ItemIndex, 1);
    ASSERT_EQ(Records.size(), 1u); // the item left was graded and reported
    EXPECT_EQ(Records[0].first, 0);
    EXPECT_NE(Panel->Problem(), first);
    EXPECT_EQ(Panel->ItemProblem(0), first);
    Click(B::btnNextQuestion);
    Click(B::btnPrevQuestion);
    Click(B::btnPrevQuestion);
    EXPECT_EQ(Panel->ItemIndex, 0);
    EXPECT_EQ(Panel->Problem(), first);
    EXPECT_EQ(FirstField()->GetText(), QStringLiteral("123"));
    EXPECT_TRUE(FirstField()->isVisibleTo(Panel->Form()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Asked[i], 1) << i;
    // Limited to the slots; the same item again is no move.
    Panel->GoToTestItem(99);
    EXPECT_EQ(Panel->ItemIndex, 4);
    const auto records = Records.size();
    Panel->GoToTestItem(4);
    EXPECT_EQ(Records.size(), records);
    // Going to the item shown by its number shows it again as it is.
    Panel->GoToTestItem(0);
    Panel->GoToItemNumber(1);
    EXPECT_EQ(Panel->Problem(), first);
    EXPECT_EQ(FirstField()->GetText(), QStringLiteral("123"));
    EXPECT_EQ(Asked[0], 1);
}

TEST_F(AssignmentTest, ExerciseListLoadsAfreshAndKeepsTheHostsFile)
{
    AddItems({QStringLiteral("depreciation.qvk"), QStringLiteral("interest.qvk")});
    Panel->StartExerciseList(5);
    EXPECT_EQ(Panel->ItemIndex, 1);
    EXPECT_FALSE(Panel->TestStats()); // only in a test
    EXPECT_FALSE(Panel->TestMode || Panel->HomeworkMode);
    EXPECT_EQ(Panel->GetItemProblemCount(), 0);
    EXPECT_EQ(Panel->ProblemSlot(), -1);
    TQVKProblem *problem = Panel->Problem();
    Panel->GoToExerciseItem(0);
    Panel->GoToExerciseItem(1);
    EXPECT_EQ(Panel->Problem(), problem); // the panel's one problem, loaded again
    EXPECT_EQ(Asked[1], 2);
    EXPECT_TRUE(QFile::exists(Handed[0]));
    EXPECT_TRUE(QFile::exists(Handed[1]));
    Panel->GoToExerciseItem(1); // the same item: nothing
    EXPECT_EQ(Asked[1], 2);
}

// A test started after an exercise list: nothing of the list's problem
// stays on the page under the test's items.
TEST_F(AssignmentTest, TestAfterAnExerciseListStartsOnACleanPage)
{
    AddItems({QStringLiteral("depreciation.qvk"), QStringLiteral("interest.qvk")});
    Panel->StartExerciseList(0);
    ASSERT_TRUE(Panel->Problem());
    QWidget *page = Panel->Form()->findChild<QWidget *>(QStringLiteral("pnlMain"));
    ASSERT_TRUE(page);
    auto stray = [page] {
        int n = 0;
        for (QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            n += !w->property("ItemPage").toBool() && w->objectName() != QLatin1String("pnlArrowMarker");
        return n;
    };
    EXPECT_GT(stray(), 0); // the list's frames
    Panel->StartTest(0);
    EXPECT_EQ(stray(), 0);
    Panel->GoToTestItem(1);
    EXPECT_EQ(stray(), 0);
    // And back to a list: the items' pages go with their problems.
    Panel->StartExerciseList(1);
    ASSERT_TRUE(Panel->Problem());
    EXPECT_EQ(Panel->GetItemProblemCount(), 0);
    for (QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(w->property("ItemPage").toBool());
}

TEST_F(AssignmentTest, HomeworkKeepsPackagesPerItem)
{
    AddItems({QStringLiteral("petty-cash-package.zip"), QStringLiteral("interest.qvk"),
              QStringLiteral("depreciation.qvk")});
    Panel->StartHomework(0);
    EXPECT_TRUE(Panel->HomeworkMode);
    ASSERT_TRUE(Panel->Problem());
    EXPECT_TRUE(Panel->Problem()->HomeworkMode);
    EXPECT_EQ(Panel->ExerciseEntry, QStringLiteral("exercise.qvk"));
    const QString package = Handed[0];
    EXPECT_EQ(Panel->FileName, package);
    TQVKProblem *first = Panel->Problem();

    Panel->GoToHomeworkItem(1);
    EXPECT_EQ(Panel->ItemIndex, 1);
    EXPECT_TRUE(Panel->ExerciseEntry.isEmpty());
    // The package file lives with its record while another item shows.
    EXPECT_TRUE(QFile::exists(package));
    Panel->GoToHomeworkItem(0);
    EXPECT_EQ(Panel->Problem(), first);
    EXPECT_EQ(Panel->FileName, package);
    EXPECT_EQ(Panel->ExerciseEntry, QStringLiteral("exercise.qvk"));
    EXPECT_EQ(Asked[0], 1);
    // Starting again frees every record, and its file with it.
    Panel->StartHomework(2);
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_EQ(Panel->ItemIndex, 2);
}

// The windows an item's popup steps open go when the student moves to
// another item: they would stand over its question and walk the first
// item's steps. Under accounting a popup step plays in a popup step window,
// under the other subjects in a popup message window; a rollover goes too.
TEST_F(AssignmentTest, AnItemsPopupWindowsCloseWhenItIsLeft)
{
    struct TKeepSubject
    {
        TQVKSubject Saved = TQVKProblem::Subject;
        ~TKeepSubject() { TQVKProblem::Subject = Saved; }
    } keep;
    for (const TQVKSubject subject : {qvkSubjectAccounting, qvkSubjectFinance}) {
        SCOPED_TRACE(int(subject));
        TQVKProblem::Subject = subject;
        Files.clear();
        Panel->ClearItems();
        AddItems({QStringLiteral("bank-reconciliation.qvk"), QStringLiteral("interest.qvk")});
        Panel->StartHomework(0);
        ASSERT_EQ(Panel->ItemIndex, 0);
        TQVKPopupStepPanel *terms = nullptr, *rollover = nullptr;
        for (auto *p : Panel->Form()->findChildren<TQVKPopupStepPanel *>()) {
            if (p->PopupStep->Name() == QLatin1String("terms"))
                terms = p;
            else if (p->PopupStep->Name() == QLatin1String("oc_note"))
                rollover = p;
        }
        ASSERT_TRUE(terms);
        ASSERT_TRUE(rollover);
        terms->ShowPopup();
        rollover->ShowPopup();
        QPointer<QWidget> window = subject == qvkSubjectAccounting ? static_cast<QWidget *>(terms->PopupStepWindow)
                                                                   : terms->PopupMessageWindow;
        QPointer<QWidget> under = rollover->RolloverWindow.data();
        ASSERT_TRUE(window);
        ASSERT_TRUE(under);
        window->show();
        ASSERT_TRUE(under->isVisible());

        Panel->GoToHomeworkItem(1);
        ASSERT_EQ(Panel->ItemIndex, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window && window->isVisible());
        EXPECT_FALSE(under && under->isVisible());
        EXPECT_FALSE(rollover->RolloverTimer());
    }
}

// A guided solution shown in place takes its exercise's slot; moving away
// and back finds it, and nothing is freed twice (the sanitizer run).
TEST_F(AssignmentTest, GuidedSolutionInPlaceTakesTheSlot)
{
    const QByteArray exercise = [] {
        QFile f(Example(QStringLiteral("depreciation.qvk")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    const QString package = Dir.filePath(QStringLiteral("gs-package.zip"));
    ASSERT_TRUE(WriteZipFixture(
        package, {{QStringLiteral("_manifest.xml"),
                   "<?xml version=\"1.0\"?><corvpackage type=\"kvx\"><file type=\"qvkex\" name=\"ex.qvk\"/>"
                   "<file type=\"qvkgs\" name=\"gs.qvk\"/></corvpackage>"},
                  {QStringLiteral("ex.qvk"), exercise},
                  {QStringLiteral("gs.qvk"), exercise}}));
    AddItems({package, QStringLiteral("interest.qvk")});
    Panel->StartHomework(0);
    ASSERT_TRUE(Panel->Problem());
    Panel->OpenGuidedSolution(false);
    TQVKProblem *solution = Panel->Problem();
    EXPECT_TRUE(Panel->GuidedSolutionShown);
    EXPECT_EQ(Panel->ProblemSlot(), 0);
    // The exercise is gone, and none of its frames stay on the item's page
    // pointing at it.
    QWidget *itemPage = Panel->Form()->findChild<QWidget *>(QStringLiteral("pnlItem1"));
    ASSERT_TRUE(itemPage);
    const auto frames = itemPage->findChildren<TQVKFramePanel *>(Qt::FindDirectChildrenOnly);
    EXPECT_FALSE(frames.isEmpty());
    for (TQVKFramePanel *frame : frames)
        EXPECT_EQ(frame->Problem(), solution);
    Panel->GoToHomeworkItem(1);
    EXPECT_EQ(Panel->ItemProblem(0), solution);
    Panel->GoToHomeworkItem(0);
    EXPECT_EQ(Panel->Problem(), solution);
    EXPECT_TRUE(Panel->GuidedSolutionShown); // restored with the package state
    Panel->StartTest(0);
    EXPECT_TRUE(Panel->TestStats());
    Panel->StartHomework(1);
    EXPECT_FALSE(Panel->TestStats()); // the status panel goes with the test
}

TEST_F(AssignmentTest, RestartingATestFreesEachProblemOnce)
{
    AddItems(TestFiles);
    Panel->StartTest(0);
    for (int i : {1, 2, 3})
        Panel->GoToTestItem(i);
    Panel->StartTest(0);
    EXPECT_EQ(Panel->GetItemProblemCount(), 5);
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(Panel->ItemProblem(i)) << i;
    EXPECT_EQ(Asked[0], 2);
}

TEST_F(AssignmentTest, ConfirmLeaveTexts)
{
    EXPECT_EQ(TQVKProblemPanelBase::LeaveTestText,
              QStringLiteral("You have not completed all parts of this exercise.\r\n\r\nDo you want to complete this "
                             "exercise now?"));
    EXPECT_EQ(TQVKProblemPanelBase::LeaveText,
              QStringLiteral("Warning! You will not receive credit for this exercise until you have:\r\n\r\n"
                             "             1. Answered all parts\r\n             2. Clicked Check Answer for each "
                             "part\r\n\r\nDo you want to complete this exercise now?"));
}

// Yes keeps the student on the item, No lets them go; Escape backs out of
// leaving, as Yes does.
TEST_F(AssignmentTest, ConfirmLeaveAnswers)
{
    AddItems({QStringLiteral("interest.qvk"), QStringLiteral("depreciation.qvk")});
    Panel->StartHomework(0);
    ASSERT_TRUE(Panel->Problem());
    EXPECT_TRUE(Panel->ConfirmLeave(true)); // nothing entered: no question
    FirstField()->TypeText(QStringLiteral("5"));
    ASSERT_TRUE(Panel->IsNotCompleted());
    const auto kind = TQVKProblemPanelBase::LeaveKind;
    Presenter.Expect(kind, QMessageBox::Yes);
    EXPECT_FALSE(Panel->ConfirmLeave(true));
    EXPECT_TRUE(Records.empty());
    // No in homework with ReportOnLeave: the item is reported first.
    Presenter.Expect(kind, QMessageBox::No);
    EXPECT_TRUE(Panel->ConfirmLeave(true));
    EXPECT_EQ(Records.size(), 1u);
    Presenter.Expect(kind, Key(Qt::Key_Escape));
    EXPECT_FALSE(Panel->ConfirmLeave(true));
    EXPECT_EQ(Records.size(), 1u);
    EXPECT_EQ(Presenter.Last(kind).Text, TQVKProblemPanelBase::LeaveText);
    // Enter takes the default answer, Yes.
    Presenter.Expect(kind, Key(Qt::Key_Return));
    EXPECT_FALSE(Panel->ConfirmLeave(false));
}

TEST_F(AssignmentTest, ConfirmLeaveInATest)
{
    // The examples ask one thing each: this item asks two.
    const QString twoFields = Dir.filePath(QStringLiteral("two-fields.qvk"));
    {
        QFile f(twoFields);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
                "<field name=\"x\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
                "<field name=\"y\" rule=\"numeric\"><solution><expr>8</expr></solution></field></objects>"
                "<windows><window name=\"w\"><step name=\"ask\"><rvxml><document><text>2 x 3 = </text>"
                "<control br=\"0\">x</control><text> and 2 x 4 = </text><control br=\"0\">y</control>"
                "</document></rvxml></step></window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                "<controller><display step=\"ask\"/></controller></qvk>");
    }
    AddItems({TestFiles[0], twoFields, TestFiles[2], TestFiles[3]});
    Panel->StartTest(1);
    ASSERT_TRUE(Panel->Problem());
    EXPECT_TRUE(Panel->ConfirmLeave(true)); // nothing answered: no question
    FirstField()->TypeText(QStringLiteral("5"));
    ASSERT_FALSE(Panel->Problem()->AllAnswered());
    Presenter.Expect(TQVKProblemPanelBase::LeaveTestKind, QMessageBox::Yes);
    Click(B::btnNextQuestion);
    EXPECT_EQ(Panel->ItemIndex, 1); // stays
    Presenter.Expect(TQVKProblemPanelBase::LeaveTestKind, QMessageBox::No);
    Click(B::btnNextQuestion);
    EXPECT_EQ(Panel->ItemIndex, 2);
    // A failed report keeps the student on the item.
    RecordResult = false;
    Click(B::btnPrevQuestion);
    EXPECT_EQ(Panel->ItemIndex, 2);
}

TEST_F(AssignmentTest, SubmitAsksAboutIncompleteQuestions)
{
    const struct
    {
        int Attempted;
        const char *Text;
    } table[] = {
        {3, "You still have 7 incomplete questions.  Are you sure you want to submit your test?"},
        {9, "You still have 1 incomplete question.  Are you sure you want to submit your test?"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Attempted);
        SetUp();
        QStringList names;
        for (int i = 0; i < 10; ++i)
            names << TestFiles[i % 5];
        AddItems(names);
        Panel->StartTest(0);
        RecordResult = true;
        Records.clear();
        // The recorder marks item 0 once it is left; the rest by hand.
        for (int i = 0; i < 10; ++i)
            Panel->Items[std::size_t(i)]->LastCorrect = i < row.Attempted ? 10 : -1;
        Panel->OnAfterDisplay = nullptr;
        Panel->Problem()->OnRecord = [this](TQVKProblem *, int Code) {
            Records.push_back({Panel->ItemIndex, Code});
            return true;
        };
        int submitted = 0;
        Panel->OnSubmitTest = [&] { ++submitted; };
        Presenter.Expect(TQVKProblemPanelBase::SubmitKind, QMessageBox::No);
        Click(B::btnSubmitTest);
        EXPECT_EQ(Presenter.Last(TQVKProblemPanelBase::SubmitKind).Text, QLatin1String(row.Text));
        EXPECT_FALSE(Panel->ReviewMode);
        EXPECT_EQ(submitted, 0);
        Presenter.Expect(TQVKProblemPanelBase::SubmitKind, QMessageBox::Yes);
        Click(B::btnSubmitTest);
        EXPECT_TRUE(Panel->ReviewMode);
        EXPECT_EQ(submitted, 1);
        EXPECT_EQ(Panel->ItemIndex, -1);
        ASSERT_FALSE(Records.empty());
        EXPECT_EQ(Records.back().second, 1000);
    }
}

TEST_F(AssignmentTest, SubmitRecordsOnce)
{
    for (bool timedOut : {true, false}) {
        SCOPED_TRACE(timedOut);
        SetUp();
        Records.clear();
        AddItems(TestFiles);
        Panel->StartTest(2);
        int submitted = 0;
        Panel->OnSubmitTest = [&] { ++submitted; };
        Panel->SubmitTest(timedOut);
        Panel->SubmitTest(timedOut);
        int handIns = 0;
        for (const auto &r : Records)
            if (r.second >= 1000) {
                ++handIns;
                EXPECT_EQ(r.second, timedOut ? 1001 : 1000);
            }
        EXPECT_EQ(handIns, 1);
        EXPECT_EQ(submitted, 1);
        EXPECT_TRUE(Panel->TestSummary());
        EXPECT_FALSE(Panel->Problem());
    }
}

TEST_F(AssignmentTest, ReviewTestGoesToItemOneUnlessHandled)
{
    AddItems(TestFiles);
    Panel->AllowReview = true;
    Panel->StartTest(3);
    Panel->SubmitTest(false);
    bool handle = true;
    int asked = 0;
    Panel->OnReviewTest = [&](bool &Handled) {
        ++asked;
        Handled = handle;
    };
    Click(B::btnReviewTest);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Panel->ItemIndex, -1);
    handle = false;
    Click(B::btnReviewTest);
    EXPECT_EQ(Panel->ItemIndex, 0);
    ASSERT_TRUE(Panel->Problem());
    EXPECT_TRUE(Panel->Problem()->ReviewMode);
    // The bar now shows the scores.
    EXPECT_TRUE(Panel->Navigation()->ReviewMode);
    EXPECT_TRUE(Panel->Navigation()->isVisible());
    EXPECT_FALSE(Panel->TestSummary());
}

// An instructor grades an essay in the status panel after hand-in: Enter in
// the grade field goes to the host, and the summary counts again.
TEST_F(AssignmentTest, GradingAnEssayAfterHandIn)
{
    AddItems({TestFiles[0], TestFiles[1]});
    Panel->Items[0]->Essay = true;
    Panel->Items[0]->LastCorrect = 0; // answered, waiting for its grade
    Panel->Items[1]->LastCorrect = 10;
    Panel->Items[1]->Graded = true;
    Panel->GradeEssay = true;
    Panel->StartTest(1);
    Panel->HandedInText = QStringLiteral("12/12/2026");
    Panel->SubmitTest(false);
    EXPECT_EQ(Panel->ReviewSummary().Ungraded, 1);
    std::vector<double> grades;
    bool accept = true;
    Panel->OnGradeEssay = [&](double Grade) {
        grades.push_back(Grade);
        if (accept) {
            Panel->Items[0]->LastCorrect = Grade;
            Panel->Items[0]->Graded = true;
        }
        return accept;
    };
    Panel->GoToItemNumber(1);
    TfrmTestStats *stats = Panel->TestStats();
    ASSERT_TRUE(stats);
    QLineEdit *field = stats->GradeField();
    ASSERT_TRUE(field->isVisibleTo(Panel->Form()));
    field->setFocus();
    field->setText(QStringLiteral("7.5"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &release);
    EXPECT_EQ(grades, std::vector<double>{7.5});
    EXPECT_EQ(Panel->ReviewSummary().Ungraded, 0);
    EXPECT_EQ(Panel->ReviewSummary().HandedInText, QStringLiteral("12/12/2026")); // kept by the recount
    EXPECT_EQ(stats->Label("lblScore")->text(), QStringLiteral("87.5%"));
    // A grade typed and left unsubmitted is asked about when the item is
    // left; No lets the student go.
    field->setText(QStringLiteral("9"));
    Presenter.Expect(TfrmTestStats::PendingGradeKind, QMessageBox::No);
    Click(B::btnNextQuestion);
    EXPECT_EQ(Panel->ItemIndex, 1);
    EXPECT_EQ(grades.size(), 1u);
    Panel->Form()->grab().save(QStringLiteral(LEDGERLY_BUILD_DIR "/test-review-panel.png"));
}

// An item whose file does not load shows the load-error page and leaves its
// slot empty; coming back loads it again. No file at all: an empty page.
TEST_F(AssignmentTest, ItemsThatDoNotLoad)
{
    const QString bad = Dir.filePath(QStringLiteral("broken.qvk"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<qvk");
    }
    AddItems({QStringLiteral("interest.qvk"), bad, QString()});
    Panel->StartTest(1);
    EXPECT_TRUE(Panel->LoadErrorShown());
    EXPECT_FALSE(Panel->Problem());
    EXPECT_FALSE(Panel->ItemProblem(1));
    Panel->GoToTestItem(0);
    ASSERT_TRUE(Panel->Problem());
    EXPECT_FALSE(Panel->LoadErrorShown());
    Panel->GoToTestItem(1);
    EXPECT_EQ(Asked[1], 2);
    EXPECT_TRUE(Panel->LoadErrorShown());
    Panel->GoToTestItem(2);
    EXPECT_FALSE(Panel->Problem());
    EXPECT_FALSE(Panel->LoadErrorShown());
    EXPECT_EQ(Panel->ItemIndex, 2);
    Panel->GoToTestItem(0);
    EXPECT_TRUE(Panel->Problem());
}

// A click that arrives while an item loads (a nested loop of a download or
// a dialog) starts no second move.
TEST_F(AssignmentTest, NoMoveWhileAnotherRuns)
{
    AddItems(TestFiles);
    auto host = Panel->OnGetItemFile;
    int nested = 0;
    Panel->OnGetItemFile = [&](int Index, QString &Name) {
        if (Index == 2) {
            ++nested;
            Panel->GoToTestItem(4);
            Panel->NextQuestion();
        }
        host(Index, Name);
    };
    Panel->StartTest(0);
    Panel->GoToTestItem(2);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(Panel->ItemIndex, 2);
    EXPECT_EQ(Panel->ProblemSlot(), 2);
    EXPECT_EQ(Asked.count(4), 0u);
    // And after it, moves work again.
    Panel->GoToTestItem(4);
    EXPECT_EQ(Panel->ItemIndex, 4);
}

// After the hand-in the keys land on the score, which a screen reader then
// says, with the counts and the time spent as its description.
TEST_F(AssignmentTest, HandInPutsTheKeysOnTheScore)
{
    AddItems(TestFiles);
    Panel->StartTest(0);
    QApplication::setActiveWindow(Panel->Form()->window());
    Presenter.Expect(TQVKProblemPanelBase::SubmitKind, QMessageBox::Yes);
    Panel->TimeSpent = 754;
    Click(B::btnSubmitTest);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Panel->TestSummary());
    QLabel *score = Panel->TestSummary()->Label("lblScore");
    EXPECT_EQ(QApplication::focusWidget(), score)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "(none)");
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(score);
    ASSERT_TRUE(reader);
    // A reader says a focused label by its name alone: the counts and the
    // time follow the score there, as well as in its description.
    const QString rest = reader->text(QAccessible::Description);
    EXPECT_TRUE(rest.contains(QStringLiteral("# of Questions: 5"))) << rest.toStdString();
    EXPECT_TRUE(rest.contains(QStringLiteral("Time Spent: 00:12:34"))) << rest.toStdString();
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("0% (0 of 50 pts). ") + rest);
}

// A five-item test from the first question to the summary, by the panel's
// buttons and the navigation bar's keys.
TEST_F(AssignmentTest, FiveItemTestToTheSummary)
{
    AddItems(TestFiles);
    Panel->StartTest(0);
    TFrmNavigation *bar = Panel->Navigation();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->GetCount(), 5);
    EXPECT_TRUE(Panel->Button(B::btnSubmitTest)->isVisible());
    EXPECT_EQ(Panel->TestStats()->Label("lblProgress")->text(), QStringLiteral("0 out of 5 questions complete"));
    EXPECT_EQ(Panel->TestStats()->Label("lblWorth")->text(), QStringLiteral(" Worth 10 points"));
    Panel->Form()->grab().save(QStringLiteral(LEDGERLY_BUILD_DIR "/test-taking-panel.png"));
    TypeAndExpectLeave(QStringLiteral("1"));
    Click(B::btnNextQuestion);
    EXPECT_EQ(Panel->TestStats()->Label("lblProgress")->text(), QStringLiteral("1 out of 5 questions complete"));
    // The host opens the item a bar button names.
    Panel->OnNavButton = [this](QObject *, TQVKExerciseInfo *Info) { Panel->GoToTestItem(Info->Ordinal); };
    bar->Button(3)->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(bar->Button(3), &enter);
    EXPECT_EQ(Panel->ItemIndex, 3);
    EXPECT_EQ(bar->Current, 3);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    bar->Button(4)->setFocus();
    QApplication::sendEvent(bar->Button(4), &space);
    QApplication::sendEvent(bar->Button(4), &spaceUp);
    EXPECT_EQ(Panel->ItemIndex, 4);
    EXPECT_FALSE(Panel->Button(B::btnNextQuestion)->isEnabled());

    Presenter.Expect(TQVKProblemPanelBase::SubmitKind, QMessageBox::Yes);
    Ticks += 754000;
    Panel->TimeSpent = 754;
    Panel->HandedInText = QStringLiteral("12/12/2026");
    Click(B::btnSubmitTest);
    ASSERT_TRUE(Panel->TestSummary());
    EXPECT_TRUE(Panel->TestSummary()->isVisible());
    EXPECT_EQ(Panel->TestSummary()->Label("lblScore")->text(), QStringLiteral("0% (0 of 50 pts)"));
    EXPECT_EQ(Panel->TestSummary()->Label("lblSpent")->text(), QStringLiteral("00:12:34"));
    EXPECT_FALSE(Panel->Button(B::btnSubmitTest)->isVisible());
    EXPECT_TRUE(Panel->TestStats()->ReviewShown());
    // Print Summary sits in the button row with the other print buttons, on
    // its right side, overlapping none of them.
    QAbstractButton *printSummary = Panel->Button(B::btnPrintSummary);
    ASSERT_TRUE(printSummary->isVisible());
    const QWidget *row = printSummary->parentWidget();
    EXPECT_TRUE(row->rect().contains(printSummary->geometry()));
    EXPECT_GT(printSummary->x(), row->width() / 2);
    for (QAbstractButton *b : row->findChildren<QAbstractButton *>())
        if (b != printSummary && b->isVisible()) {
            EXPECT_FALSE(b->geometry().intersects(printSummary->geometry())) << b->text().toStdString();
            EXPECT_EQ(b->y(), printSummary->y()) << b->text().toStdString();
        }
    Panel->Form()->grab().save(QStringLiteral(LEDGERLY_BUILD_DIR "/test-summary-page.png"));
}

TEST_F(AssignmentTest, ThreeItemHomeworkByTheBar)
{
    AddItems({QStringLiteral("depreciation.qvk"), QStringLiteral("petty-cash-package.zip"),
              QStringLiteral("interest.qvk")});
    int submitted = 0;
    Panel->OnSubmitHomework = [&] { ++submitted; };
    Panel->OnNavButton = [this](QObject *, TQVKExerciseInfo *Info) { Panel->GoToHomeworkItem(Info->Ordinal); };
    Panel->StartHomework(0);
    EXPECT_FALSE(Panel->TestStats());
    TFrmNavigation *bar = Panel->Navigation();
    ASSERT_TRUE(bar);
    for (int i : {1, 2, 0}) {
        bar->Button(i)->click();
        EXPECT_EQ(Panel->ItemIndex, i);
        EXPECT_TRUE(Panel->Problem());
    }
    EXPECT_EQ(Asked[0], 1);
    Click(B::btnSubmitWork);
    EXPECT_EQ(submitted, 1);
}

} // namespace
