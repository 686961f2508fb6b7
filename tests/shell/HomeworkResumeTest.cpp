// Homework left part way and opened again in a later session, through the
// real panel: the steps already done come back with their answers marked and
// locked, the student is on the step the work was saved on, with the tries
// already used on it counted.
#include "answers/QVKInputField.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using B = TQVKProblemPanel::TButton;

const QString Popup = QStringLiteral("Popup message");
const QString CorrectPopup = QStringLiteral("Correct popup");

// Two questions of two tries each, then a closing step.
const QByteArray Homework = QByteArrayLiteral(
    "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
    "<field name=\"a\" rule=\"numeric\" maxtries=\"2\"><solution><expr>6</expr></solution></field>"
    "<field name=\"b\" rule=\"numeric\" maxtries=\"2\"><solution><expr>20</expr></solution></field></objects>"
    "<windows><window name=\"w\">"
    "<step name=\"first\"><rvxml><document><text>Two times three: </text><control br=\"0\">a</control>"
    "</document></rvxml></step>"
    "<step name=\"second\"><rvxml><document><text>Four times five: </text><control br=\"0\">b</control>"
    "</document></rvxml></step>"
    "<step name=\"end\"><rvxml><document><text>Done.</text></document></rvxml></step>"
    "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout><controller>"
    "<display step=\"first\"/><display step=\"second\"/><display step=\"end\"/></controller></qvk>");

class HomeworkResume : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    // Opens the homework as the course player does: the saved answer state
    // (when ReviewFile names one) is read before the problem is shown.
    void Open(bool Review = false)
    {
        Panel.reset();
        Settle();
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->OnGetReviewData = [this, Review](int, QString &FileName) {
            FileName = ReviewFile;
            Panel->Problem()->ReviewMode = Review;
        };
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->Form()->activateWindow();
        Panel->LoadStream(Homework, false, -1, -1, true);
        ASSERT_TRUE(Panel->Problem());
        Settle();
    }
    void Save(const QByteArray &Xml)
    {
        ReviewFile = Dir.filePath(QStringLiteral("review.xml"));
        QFile out(ReviewFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Xml);
    }
    TQVKProblem &P() { return *Panel->Problem(); }
    TQVKEqEditorField *Field(const QString &Name)
    {
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == Name)
                return dynamic_cast<TQVKEqEditorField *>(info->Control.data());
        return nullptr;
    }
    TQVKInputField *Object(const char *Name)
    {
        return dynamic_cast<TQVKInputField *>(P().FindObject(QLatin1String(Name)));
    }
    void Check() { Panel->Button(B::btnCheckAnswer)->click(), Settle(); }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    QTemporaryDir Dir;
    QString ReviewFile;
};

// First session: the first question right, the second wrong once, then a
// new (still wrong) answer typed and left unchecked when the session ends.
TEST_F(HomeworkResume, SavedOnTheSecondStepWithOneTryResumesThereWithItsTries)
{
    Open();
    ASSERT_FALSE(P().ReviewDataLoaded);
    ASSERT_EQ(P().CurrentStep, P().FindStep(QStringLiteral("first")));
    ASSERT_TRUE(Field(QStringLiteral("a")));
    Field(QStringLiteral("a"))->setFocus();
    Type(QStringLiteral("6"));
    Presenter.Expect(CorrectPopup, 1);
    Check();
    ASSERT_EQ(P().CurrentStep, P().FindStep(QStringLiteral("second")));
    // The next question has the keyboard.
    ASSERT_TRUE(Field(QStringLiteral("b")));
    EXPECT_EQ(QApplication::focusWidget(), Field(QStringLiteral("b")));
    Field(QStringLiteral("b"))->setFocus();
    Type(QStringLiteral("21"));
    Check();
    EXPECT_EQ(Presenter.Last(Popup).Text.trimmed(), QStringLiteral("Please try again."));
    EXPECT_EQ(P().Tries, 1);
    Save(P().SaveReviewData());

    // Second session.
    Open();
    ASSERT_TRUE(P().ReviewDataLoaded);
    EXPECT_EQ(P().CurrentStep, P().FindStep(QStringLiteral("second")));
    EXPECT_EQ(P().State, qvkWaitingInput);
    EXPECT_EQ(P().Tries, 1);
    EXPECT_TRUE(P().Attempted);
    EXPECT_TRUE(P().Answered);
    EXPECT_TRUE(P().AllCorrect);
    // The first step's answer is back, marked right and locked.
    EXPECT_TRUE(Object("a")->IsCorrect());
    EXPECT_TRUE(Object("a")->IsFinished());
    // The second step is open again with the answer it was left with.
    TQVKEqEditorField *b = Field(QStringLiteral("b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetText(), QStringLiteral("21"));
    EXPECT_FALSE(Object("b")->IsFinished());
    EXPECT_EQ(Panel->RowButtons(), (std::vector<B>{B::btnCheckAnswer, B::btnStartOver}));

    // The try used in the first session counts: a second wrong answer is
    // the last one, and the correct answer is shown.
    b->setFocus();
    b->Clear();
    Type(QStringLiteral("22"));
    Presenter.Expect(Popup, 2);
    Check();
    EXPECT_TRUE(Presenter.Last(Popup).Text.startsWith(QStringLiteral("Sorry, your answer is not correct.")));
    EXPECT_EQ(P().State, qvkComplete);
    EXPECT_FALSE(P().AllCorrect);
}

// Saved answer states written by hand: where the play resumes and what it
// leaves marked, for each saved step and state.
TEST_F(HomeworkResume, SavedStepAndStateDecideWhereThePlayResumes)
{
    struct TCase
    {
        const char *Name;
        const char *Attributes;
        bool Review;
        const char *Step;
        TQVKProblemState State;
        int Tries;
        bool AllCorrect;
        bool SecondLocked;
    };
    const TCase cases[] = {
        // A finished problem ("$$$" names no step) plays to its end; the
        // wrong second answer is marked.
        {"finished", "state=\"complete\" attempted=\"1\" step=\"$$$\"", false, "end", qvkComplete, 0, false, true},
        // A step name no longer in the script plays to the end as well.
        {"gone", "state=\"waitinginput\" step=\"renamed\" tries=\"1\"", false, "end", qvkComplete, 0, false, true},
        // Step names are matched without regard to case.
        {"case", "state=\"waitinginput\" step=\"SECOND\" tries=\"1\"", false, "second", qvkWaitingInput, 1, true,
         false},
        // Saved paused: the step's answers are marked and the play waits
        // for Continue.
        {"paused", "state=\"paused\" step=\"second\"", false, "second", qvkPaused, 0, false, true},
        // An instructor reviewing work left part way sees the open step's
        // answers marked too.
        {"review", "state=\"waitinginput\" step=\"second\" tries=\"1\"", true, "second", qvkWaitingInput, 1, false,
         true},
        // No saved step: the homework starts at the beginning.
        {"fresh", "state=\"notstarted\"", false, "first", qvkWaitingInput, 0, true, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Save(QStringLiteral("<kvxreviewdata version=\"1.0\" %1>"
                            "<data name=\"a\" value=\"6\"/><data name=\"b\" value=\"21\"/></kvxreviewdata>")
                 .arg(QLatin1String(c.Attributes))
                 .toUtf8());
        Open(c.Review);
        ASSERT_TRUE(P().ReviewDataLoaded);
        EXPECT_EQ(P().CurrentStep, P().FindStep(QLatin1String(c.Step)));
        EXPECT_EQ(P().State, c.State);
        EXPECT_EQ(P().Tries, c.Tries);
        EXPECT_EQ(P().AllCorrect, c.AllCorrect);
        if (QLatin1String(c.Step) != QLatin1String("first")) {
            EXPECT_TRUE(Object("a")->IsFinished());
            EXPECT_TRUE(Object("a")->IsCorrect());
            EXPECT_EQ(Object("b")->IsFinished(), c.SecondLocked);
        }
    }
}

} // namespace
