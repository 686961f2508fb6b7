// Time keeping of a timed test: counting by the session clock's ticks, the
// warning, the time-up hand-in, a time-up that falls inside a post, and one
// that falls while the test is being printed.
#include "CourseSession.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmPrintPreview.h"
#include "shell/FrmTestSummary.h"
#include "support/KeyScript.h"
#include "support/ManualWaitClock.h"
#include "support/ScriptedPresenter.h"
#include "utils/KVStrUtils.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace {

class TimeKeepingTest : public CourseSession
{
protected:
    // A test of three items with the root's attributes Attributes.
    void OpenTest(const char *Attributes)
    {
        Open(QByteArray("<testresults ") + Attributes +
             R"(><ex id="1" file="a.qvk"/><ex id="2" file="b.qvk"/><ex id="3" file="c.qvk"/></testresults>)");
    }
    void Ticks(int Count) { Clock.Advance(quint32(200 * Count)); }
    TQVKProblemPanel &Panel() const { return *Form->Panel(); }
};

} // namespace

TEST(TimeKeeping, RemainingTimeTextNamesTheWarningLimit)
{
    struct TCase
    {
        int Seconds;
        const char *Text;
    };
    const TCase cases[] = {{90, "1 minute 30 seconds"}, {300, "5 minutes"}, {61, "1 minute 1 second"},
                           {1, "1 second"}, {59, "59 seconds"}, {120, "2 minutes"}, {0, ""}};
    TManualSessionClock clock;
    TPlayerActiveForm form;
    for (const TCase &c : cases) {
        form.SetWarningLimit(c.Seconds);
        EXPECT_EQ(form.RemainingTimeText(), QLatin1String(c.Text)) << c.Seconds;
    }
}

TEST_F(TimeKeepingTest, CountingWorksOnTheFirstTickAfterTheListAndThenEveryFifth)
{
    OpenTest(R"(timelimit="-1" timespent="7")");
    Clock.Jump(3000);
    Ticks(1);
    EXPECT_EQ(Panel().TimeSpent, 10);
    Clock.Jump(2000);
    Ticks(4); // ticks 2 to 5 only count on
    EXPECT_EQ(Panel().TimeSpent, 10);
    Ticks(1);
    EXPECT_EQ(Panel().TimeSpent, 13); // 6.2 s after the list, and 7 before
    EXPECT_EQ(Form->TimeSpent(), 13);
}

TEST_F(TimeKeepingTest, TheBoxesFollowTheLimits)
{
    struct TCase
    {
        const char *Attributes;
        int Seconds; // moved on in ticks
        int Warnings;
        bool TimeUp;
        // The time shown at the end (the last counting tick comes 0.8 s
        // before it) or when the time was up.
        int Shown;
    };
    const TCase cases[] = {
        {R"(timelimit="-1")", 30, 0, false, 29},
        {R"(timelimit="0" warninglimit="10")", 30, 0, false, 29},
        {R"(timelimit="60" warninglimit="0")", 55, 0, false, 54},
        {R"(timelimit="60" warninglimit="-1")", 55, 0, false, 54},
        {R"(timelimit="60" warninglimit="10")", 55, 1, false, 54},
        {R"(timelimit="60" timespent="60")", 1, 0, true, 60},
        // The warning and the time-up on one tick: the time-up only.
        {R"(timelimit="10" warninglimit="5" timespent="12")", 1, 0, true, 10},
        {R"(timelimit="5" warninglimit="2")", 10, 1, true, 5},
        // Handed in: nothing counts.
        {R"(timelimit="60" timespent="30" handedin="3/4/2005 2:05:07 PM")", 10, 0, false, 30},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Attributes);
        OpenTest(c.Attributes);
        TScriptedPresenter presenter;
        for (int i = 0; i < c.Warnings; ++i)
            presenter.Expect(TPlayerActiveForm::TimeWarningKind, int(QMessageBox::Ok));
        int shownAtTimeUp = -1;
        if (c.TimeUp)
            presenter.Expect(TPlayerActiveForm::TimeUpKind, [&](QObject *Box) {
                shownAtTimeUp = Panel().TimeSpent;
                TScriptedPresenter::Close(Box, QMessageBox::Ok);
                return int(QMessageBox::Ok);
            });
        int maxShown = 0;
        for (int i = 0; i < c.Seconds * 5; ++i) {
            Ticks(1);
            maxShown = std::max(maxShown, Panel().TimeSpent);
        }
        EXPECT_EQ(presenter.Count(TPlayerActiveForm::TimeWarningKind), c.Warnings);
        if (c.Warnings > 0) {
            EXPECT_EQ(presenter.Last(TPlayerActiveForm::TimeWarningKind).Text,
                      TPlayerActiveForm::TimeWarningFormat.arg(Form->RemainingTimeText()));
        }
        if (c.TimeUp) {
            EXPECT_EQ(shownAtTimeUp, c.Shown);
            EXPECT_EQ(presenter.Last(TPlayerActiveForm::TimeUpKind).Text,
                      QStringLiteral("Your time is up.  Click OK to submit your test."));
            // Submitted as timed out, and over.
            ASSERT_FALSE(Posts().empty());
            EXPECT_EQ(Posts().back().Param("outoftime"), "yes");
            EXPECT_TRUE(Panel().ReviewMode);
        } else {
            EXPECT_EQ(Panel().TimeSpent, c.Shown);
        }
        if (Panel().TimeLimit > 0) {
            EXPECT_LE(maxShown, Panel().TimeLimit);
        }
    }
}

TEST_F(TimeKeepingTest, TheServersTimeSpentAfterTheHandInIsKept)
{
    OpenTest(R"(timelimit="2")");
    Server->Reply("/submit", "OK");                      // the item left
    Server->Reply("/submit", "OK\r\nTIMESPENT:1800\r\n"); // the hand-in
    TScriptedPresenter presenter;
    presenter.Expect(TPlayerActiveForm::TimeUpKind, int(QMessageBox::Ok));
    Ticks(20);
    EXPECT_TRUE(Panel().ReviewMode);
    EXPECT_EQ(Panel().TimeSpent, 1800);
    Ticks(20);
    EXPECT_EQ(Panel().TimeSpent, 1800);
    ASSERT_NE(Panel().TestSummary(), nullptr);
}

TEST_F(TimeKeepingTest, ATimeUpDuringAStalledPostWaitsForItAndNothingIsLost)
{
    OpenTest(R"(timelimit="10")");
    // The item's post is held by the server; meanwhile the test's time runs
    // out, then the post goes through.
    Server->Fail("/submit", TFault::StallThenServe);
    TManualWaitClock waitClock; // the held post is never given up
    TScriptedPresenter presenter;
    QTimer pass;
    bool released = false;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        if (released || Server->Stalled() == 0)
            return;
        released = true;
        Ticks(100); // 20 s of ticks inside the wait: shown, no box
        EXPECT_EQ(Panel().TimeSpent, 10);
        EXPECT_EQ(presenter.Shown.size(), 0u);
        Server->Release();
    });
    pass.start(1);
    Form->SelectItem(1);
    pass.stop();
    ASSERT_TRUE(released);
    EXPECT_EQ(Panel().ItemIndex, 1);
    EXPECT_EQ(presenter.Shown.size(), 0u);

    // The first counting tick after the post has ended hands the test in.
    presenter.Expect(TPlayerActiveForm::TimeUpKind, int(QMessageBox::Ok));
    Ticks(5);
    const auto posts = Posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].Param("item"), "1");
    EXPECT_EQ(posts[1].Param("item"), "2");
    EXPECT_FALSE(posts[1].Has("outoftime"));
    EXPECT_EQ(posts[2].Param("outoftime"), "yes");
    EXPECT_EQ(posts[2].Param("rand").rfind("outoftime_", 0), 0u);
    EXPECT_TRUE(Panel().ReviewMode);
    EXPECT_NE(Panel().TestSummary(), nullptr);
}

// A question about leaving the item or handing in, left open until the
// time runs out: the time-up hands the test in and closes the question
// unanswered, and whatever the student then does with it, the summary
// stays. This test allows no review, so no item opens again.
TEST_F(TimeKeepingTest, AQuestionOpenAtTheTimeUpClosesAndOpensNoItem)
{
    struct TCase
    {
        const char *Name;
        bool Leave; // Next Question on an unfinished item, else Submit Test
        int Answer; // what the student clicks once the time-up has passed
    };
    const TCase cases[] = {
        {"leave warning, No", true, QMessageBox::No},
        {"leave warning, Yes", true, QMessageBox::Yes},
        {"submit confirmation, Yes", false, QMessageBox::Yes},
        {"submit confirmation, No", false, QMessageBox::No},
    };
    Write(QStringLiteral("f.qvk"), TwoFieldItem(6, 6));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(R"(<testresults timelimit="40">
  <ex id="1" points="2" file="f.qvk"/><ex id="2" points="2" file="f.qvk"/><ex id="3" points="2" file="f.qvk"/>
</testresults>)");
        ShowAsThePlayerOpens(*Form);
        ASSERT_FALSE(Panel().AllowReview);
        if (c.Leave) {
            // One of the two fields: "not completed all parts".
            for (const auto &info : Panel().Problem()->ObjectManager->ControlInfos)
                if (auto *field = dynamic_cast<TQVKEqEditorField *>(info->Control.data())) {
                    field->setFocus();
                    TypeText(QStringLiteral("6"));
                    break;
                }
        }
        const std::size_t postsBefore = Posts().size();
        TScriptedPresenter presenter;
        int submitted = 0;
        Panel().OnSubmitTest = [&submitted] { ++submitted; };
        bool closedByTimeUp = false;
        presenter.Expect(c.Leave ? TQVKProblemPanelBase::LeaveTestKind : TQVKProblemPanelBase::SubmitKind,
                         [&](QObject *Box) {
                             presenter.Expect(TPlayerActiveForm::TimeUpKind, int(QMessageBox::Ok));
                             Clock.Advance(45000);
                             EXPECT_FALSE(presenter.Pending()) << "no time-up";
                             EXPECT_TRUE(Panel().ReviewMode);
                             closedByTimeUp = qobject_cast<QDialog *>(Box)->result() == QMessageBox::No;
                             return c.Answer;
                         });
        QAbstractButton *button =
            Panel().Button(c.Leave ? TQVKProblemPanel::btnNextQuestion : TQVKProblemPanel::btnSubmitTest);
        ASSERT_TRUE(button->isVisible() && button->isEnabled());
        button->click();
        Settle();
        EXPECT_TRUE(closedByTimeUp) << "the question outlived the time-up";
        EXPECT_EQ(Panel().ItemIndex, -1);
        EXPECT_EQ(Panel().Problem(), nullptr) << "an item opened after the hand-in";
        EXPECT_NE(Panel().TestSummary(), nullptr);
        EXPECT_EQ(submitted, 1);
        const auto posts = Posts();
        int handIns = 0;
        for (std::size_t i = postsBefore; i < posts.size(); ++i)
            handIns += posts[i].Has("outoftime");
        EXPECT_EQ(handIns, 1);
        EXPECT_EQ(posts.back().Param("outoftime"), "yes");
        Form.reset();
    }
}

namespace {

// A test of three items of two fields each (a point each, both answered 6)
// with 40 seconds, printed from its Print Test button as a course page
// answers it: a preview of the whole test.
class TimeUpDuringPrintout : public TimeKeepingTest
{
protected:
    void SetUp() override
    {
        TimeKeepingTest::SetUp();
        Write(QStringLiteral("f.qvk"), TwoFieldItem(6, 6));
        Open(R"(<testresults timelimit="40">
  <ex id="1" points="2" file="f.qvk"/><ex id="2" points="2" file="f.qvk"/><ex id="3" points="2" file="f.qvk"/>
</testresults>)");
        Panel().ShowPrintTest = true;
        Panel().UpdateAll();
        Panel().OnLearningAide = [this](const QString &Keyword) {
            if (Keyword == QLatin1String("printtest"))
                Panel().PrintAssignment(QStringLiteral("preview"));
        };
        ShowAsThePlayerOpens(*Form);
        Student = Panel().Problem();
        // Item 1's right answers, typed.
        int typed = 0;
        for (const auto &info : Student->ObjectManager->ControlInfos)
            if (auto *field = dynamic_cast<TQVKEqEditorField *>(info->Control.data())) {
                field->setFocus();
                TypeText(QStringLiteral("6"));
                ++typed;
            }
        ASSERT_EQ(typed, 2);
        Clock.Advance(30000);
        ASSERT_EQ(Panel().TimeSpent, 29);
        ASSERT_TRUE(Posts().empty());
    }

    void PressPrintTest()
    {
        QAbstractButton *print = Panel().Button(TQVKProblemPanel::btnPrintTest);
        ASSERT_TRUE(print->isVisible());
        print->click();
        Settle();
    }

    // The time-up box, answered OK; records the window it stood on.
    void ExpectTimeUp(TScriptedPresenter &Presenter)
    {
        Presenter.Expect(TPlayerActiveForm::TimeUpKind, [this](QObject *Box) {
            auto *box = qobject_cast<QWidget *>(Box);
            BoxOver = box ? box->parentWidget() : nullptr;
            BoxOnTop = box && box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // Nothing is handed in while the box is open.
            EXPECT_TRUE(Posts().empty());
            TScriptedPresenter::Close(Box, QMessageBox::Ok);
            return int(QMessageBox::Ok);
        });
    }

    // The student's item 1 is recorded with their answers, then the test is
    // handed in as out of time; the summary counts item 1.
    void ExpectItem1HandedIn()
    {
        EXPECT_FALSE(Panel().PrintoutRunning());
        ASSERT_TRUE(Panel().ReviewMode);
        const auto posts = Posts();
        ASSERT_EQ(posts.size(), 2u);
        EXPECT_EQ(posts[0].Param("item"), "1");
        EXPECT_EQ(posts[0].Param("correct"), "1");
        EXPECT_FALSE(posts[0].Has("outoftime"));
        EXPECT_EQ(posts[1].Param("outoftime"), "yes");
        EXPECT_EQ(posts[1].Param("rand").rfind("outoftime_", 0), 0u);
        EXPECT_EQ(Panel().ItemIndex, -1);
        ASSERT_NE(Panel().TestSummary(), nullptr);
        EXPECT_EQ(Panel().ReviewSummary().Correct, 1);
        EXPECT_EQ(Panel().ReviewSummary().EarnedPoints, 2.0);
        EXPECT_EQ(Panel().ReviewSummary().Incomplete, 2);
    }

    TQVKProblem *Student = nullptr;
    QPointer<QWidget> BoxOver;
    bool BoxOnTop = false;
};

} // namespace

TEST_F(TimeUpDuringPrintout, InThePreviewClosesItThenHandsInTheStudentsItem)
{
    TScriptedPresenter presenter;
    presenter.AnswerPopupsAsRead();
    QPointer<QDialog> preview;
    presenter.Expect(QStringLiteral("Print Preview"), [&](QObject *Window) {
        preview = qobject_cast<QDialog *>(Window);
        // Left open past the limit: the program's timer ticks inside it.
        ExpectTimeUp(presenter);
        Clock.Advance(15000);
        EXPECT_FALSE(presenter.Pending());
        // The box stood over the preview, which it closed as Close does;
        // the page is still the printout's until the preview has gone.
        EXPECT_EQ(BoxOver, preview);
        EXPECT_EQ(preview->result(), int(QDialog::Rejected));
        EXPECT_TRUE(Panel().PrintoutRunning());
        EXPECT_TRUE(Posts().empty());
        return preview->result();
    });
    PressPrintTest();
    EXPECT_TRUE(BoxOnTop);
    ExpectItem1HandedIn();
}

TEST_F(TimeUpDuringPrintout, WhileItIsBuiltCancelsItThenHandsInTheStudentsItem)
{
    TScriptedPresenter presenter;
    presenter.AnswerPopupsAsRead();
    // Item 2's download is held while the time runs out: no box over a
    // download. The first counting tick after it (the program's timer ticks
    // between the items) brings the box over "Building Printout", which then
    // stops as its Cancel stops it; no preview opens.
    Server->Fail("/item", TFault::StallThenServe);
    TManualWaitClock waitClock;
    QTimer pass;
    bool released = false, ticked = false;
    QPointer<QWidget> progress;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        if (!released && Server->Stalled() > 0) {
            released = true;
            Clock.Advance(15000);
            EXPECT_EQ(Panel().TimeSpent, 40);
            EXPECT_EQ(presenter.Count(TPlayerActiveForm::TimeUpKind), 0);
            Server->Release();
        } else if (released && !ticked && !Form->ServerBusy() && Panel().PrintoutRunning()) {
            ticked = true;
            progress = Panel().PrintProgress();
            ExpectTimeUp(presenter);
            Clock.Advance(1000);
            EXPECT_FALSE(presenter.Pending());
            EXPECT_NE(progress, nullptr);
            EXPECT_EQ(BoxOver, progress);
        }
    });
    pass.start(0);
    PressPrintTest();
    pass.stop();
    ASSERT_TRUE(ticked);
    EXPECT_TRUE(progress.isNull()); // the run is over
    EXPECT_TRUE(BoxOnTop);
    ExpectItem1HandedIn();
}

namespace {

// The program's own ticker with a tick count the test moves: the ticks
// come from the event loop as in the program, the time from the test.
class TRealTickerClock final : public TSessionClock
{
public:
    TRealTickerClock() : m_Previous(SetSessionClock(this)) {}
    ~TRealTickerClock() override { SetSessionClock(m_Previous); }
    quint32 TickCount() const override { return Now; }
    std::unique_ptr<TTicker> StartTicker(int IntervalMs, std::function<void()> Tick) override
    {
        return StartEventLoopTicker(IntervalMs, [this, Tick = std::move(Tick)] {
            ++Ticks;
            Tick();
        });
    }
    quint32 Now = 5000;
    // How many ticks the timers have delivered.
    int Ticks = 0;

private:
    TSessionClock *m_Previous;
};

} // namespace

TEST(TimeKeepingEndToEnd, ATimedTestHandsItselfInByTheProgramsTimer)
{
    StartLedgerly();
    QTemporaryDir root;
    const QString examples = QStringLiteral(LEDGERLY_TEST_DATA "/../examples/");
    for (const char *name : {"depreciation.qvk", "interest.qvk", "inventory.qvk"})
        QFile::copy(examples + QLatin1String(name), root.filePath(QLatin1String(name)));
    {
        QFile list(root.filePath(QStringLiteral("test.xml")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(R"(<testresults timelimit="3" timespent="0" showtime="yes">
            <ex id="1" file="depreciation.qvk"/><ex id="2" file="interest.qvk"/><ex id="3" file="inventory.qvk"/>
            </testresults>)");
    }
    TCourseServer server(root.path());
    TRealTickerClock clock;
    TScriptedPresenter presenter;
    auto form = std::make_unique<TPlayerActiveForm>();
    form->GetNavigationListURL = server.Url(QStringLiteral("/test.xml"));
    form->GetExerciseURL = server.Url(QStringLiteral("/item?list=test.xml"));
    form->GetResultsURL = server.Url(QStringLiteral("/results?list=test.xml"));
    form->SubmitURL = server.Url(QStringLiteral("/submit"));
    form->show();
    form->StartFromPropertyBag();
    ASSERT_NE(form->Panel()->Problem(), nullptr);
    form->Panel()->Problem()->Attempted = true;
    form->SelectItem(1);
    ASSERT_EQ(form->Panel()->ItemIndex, 1);

    // The time runs out; the program's own timer notices.
    presenter.Expect(TPlayerActiveForm::TimeUpKind, int(QMessageBox::Ok));
    clock.Now += 3000;
    // The hand-in is due at the first tick after the time is up; a few ticks
    // more are allowed, counted in ticks rather than in time, so that a slow
    // machine takes longer but never fails.
    const int start = clock.Ticks;
    while (!form->Panel()->ReviewMode && clock.Ticks - start < 5)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(form->Panel()->ReviewMode);
    const auto posts = server.Requests("/submit");
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].Param("item"), "1");
    EXPECT_EQ(posts[1].Param("item"), "2");
    EXPECT_EQ(posts[2].Param("outoftime"), "yes");
    EXPECT_NE(form->Panel()->TestSummary(), nullptr);
    form.reset();
}

// While the time warning is open and waits for the student, the program's
// timer goes on ticking and "Time Remaining" follows the count second by
// second (the box is answered only after three more seconds).
TEST(TimeKeepingEndToEnd, TheTimeShownKeepsAdvancingWhileAWarningIsOpen)
{
    StartLedgerly();
    QTemporaryDir root;
    QFile::copy(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/depreciation.qvk"),
                root.filePath(QStringLiteral("a.qvk")));
    {
        QFile list(root.filePath(QStringLiteral("test.xml")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(R"(<testresults timelimit="60" warninglimit="30" timespent="0" showtime="yes">
            <ex id="1" file="a.qvk"/><ex id="2" file="a.qvk"/></testresults>)");
    }
    TCourseServer server(root.path());
    TRealTickerClock clock;
    TScriptedPresenter presenter;
    auto form = std::make_unique<TPlayerActiveForm>();
    form->GetNavigationListURL = server.Url(QStringLiteral("/test.xml"));
    form->GetExerciseURL = server.Url(QStringLiteral("/item?list=test.xml"));
    form->SubmitURL = server.Url(QStringLiteral("/submit"));
    form->show();
    form->StartFromPropertyBag();
    ASSERT_NE(form->Panel()->Problem(), nullptr);
    auto *shown = form->Panel()->Form()->findChild<QLabel *>(QStringLiteral("lblTimeRow"));
    ASSERT_TRUE(shown);

    // Runs the event loop until Done or until another timer of the
    // program's interval has fired Bound times: counted in ticks, so a slow
    // machine waits longer but never fails.
    const auto runUntil = [](const std::function<bool()> &Done, int Bound) {
        QTimer watch;
        int fired = 0;
        QObject::connect(&watch, &QTimer::timeout, [&fired] { ++fired; });
        watch.start(200);
        while (!Done() && fired < Bound)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    QStringList seen;
    presenter.Expect(TPlayerActiveForm::TimeWarningKind, [&](QObject *Box) {
        seen << shown->text();
        for (int second = 0; second < 3; ++second) {
            clock.Now += 1000;
            const QString before = shown->text();
            // A counting tick comes within five ticks.
            runUntil([&] { return shown->text() != before; }, 25);
            seen << shown->text();
        }
        TScriptedPresenter::Close(Box, QMessageBox::Ok);
        return int(QMessageBox::Ok);
    });
    clock.Now += 30000;
    runUntil([&] { return !presenter.Pending(); }, 25);
    ASSERT_FALSE(presenter.Pending()) << "the warning never came";
    EXPECT_EQ(seen, QStringList(
                        {SecondsToTimeText(30), SecondsToTimeText(29), SecondsToTimeText(28), SecondsToTimeText(27)}));
    form.reset();
}

// A test's time is the student's from its first question: while the first
// item cannot be shown (its download fails, or its file does not read) the
// load-error page counts nothing and nothing runs out, however long it
// stays; Try Again shows the item with the whole time left (or what a
// resumed test had left), and the warning and the time-up come at their
// times from then.
TEST_F(TimeKeepingTest, TheTimeWaitsForTheFirstItemShown)
{
    struct TCase
    {
        const char *Name;
        bool BrokenFile; // else the download fails
        int SpentBefore;
    };
    const TCase cases[] = {
        {"the item's download fails", false, 0},
        {"the item's file does not read", true, 0},
        {"a resumed test whose item's download fails", false, 12},
    };
    QFile good(Root.filePath(QStringLiteral("a.qvk")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray item = good.readAll();
    good.close();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.BrokenFile)
            Write(QStringLiteral("a.qvk"), "<qvk version=\"1.0\"><objects>");
        else
            Server->Fail("/item", TFault::ServerError);
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        int warnedAt = -1, upAt = -1, second = 0;
        presenter.Expect(TPlayerActiveForm::TimeWarningKind, [&](QObject *Box) {
            warnedAt = second;
            TScriptedPresenter::Close(Box, QMessageBox::Ok);
            return int(QMessageBox::Ok);
        });
        presenter.Expect(TPlayerActiveForm::TimeUpKind, [&](QObject *Box) {
            upAt = second;
            EXPECT_EQ(Panel().TimeSpent, 40);
            TScriptedPresenter::Close(Box, QMessageBox::Ok);
            return int(QMessageBox::Ok);
        });
        Open(QStringLiteral("<testresults timelimit=\"40\" warninglimit=\"10\" timespent=\"%1\">"
                            "<ex id=\"1\" file=\"a.qvk\"/><ex id=\"2\" file=\"b.qvk\"/></testresults>")
                 .arg(c.SpentBefore)
                 .toUtf8(),
             QStringLiteral("course=demo"), false);
        ASSERT_TRUE(Panel().LoadErrorShown());
        // A minute on the error page, past the limit.
        Ticks(5 * 60);
        EXPECT_EQ(warnedAt, -1);
        EXPECT_EQ(upAt, -1);
        EXPECT_EQ(Panel().TimeSpent, c.SpentBefore);

        if (c.BrokenFile)
            Write(QStringLiteral("a.qvk"), item);
        auto *again = Panel().Form()->findChild<QAbstractButton *>(QStringLiteral("btnTryAgain"));
        ASSERT_TRUE(again);
        again->setFocus();
        Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        Settle();
        ASSERT_FALSE(Panel().LoadErrorShown());
        ASSERT_NE(Panel().Problem(), nullptr);
        Ticks(1);
        EXPECT_EQ(Panel().TimeSpent, c.SpentBefore);
        EXPECT_FALSE(Panel().ReviewMode);
        // Then a second at a time (the counting tick comes first in each).
        for (second = 1; second <= 40 && upAt < 0; ++second)
            Ticks(5);
        EXPECT_EQ(warnedAt, 30 - c.SpentBefore);
        EXPECT_EQ(upAt, 40 - c.SpentBefore);
        EXPECT_TRUE(Panel().ReviewMode);
        Form.reset();
        Server->ClearFaults();
    }
}
