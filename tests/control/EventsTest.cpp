// The control's events as a host's sink receives them during a session
// against the course server on loopback: the problem loaded (also for a
// sink that connects late), results posted, the test handed in, a key the
// host changes, the panel's actions and the form's own events.
#include "ControlFixture.h"
#include "control/LedgerlyImpl.h"
#include "support/CourseServer.h"
#include "support/ManualSessionClock.h"
#include "support/ScriptedPresenter.h"
#include "shell/ServerRetryDialogs.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>

namespace {

QString Example(const QString &Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + Name; }

} // namespace

class EventsTest : public ControlFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        QFile::copy(Example(QStringLiteral("interest.qvk")), Root.filePath(QStringLiteral("a.qvk")));
        QFile::copy(Example(QStringLiteral("depreciation.qvk")), Root.filePath(QStringLiteral("b.qvk")));
        QFile list(Root.filePath(QStringLiteral("test.xml")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("<testresults timelimit=\"600\"><ex id=\"1\" points=\"2\" file=\"a.qvk\"/>"
                   "<ex id=\"2\" points=\"2\" file=\"b.qvk\"/></testresults>");
        list.close();
        Server = std::make_unique<TCourseServer>(Root.path());
    }
    void TearDown() override
    {
        ControlFixture::TearDown();
        Server.reset();
    }

    QList<QPair<QString, QString>> TestPage() const
    {
        return {{QStringLiteral("GetNavigationListURL"), Server->Url(QStringLiteral("/test.xml"))},
                {QStringLiteral("GetExerciseURL"), Server->Url(QStringLiteral("/item?list=test.xml"))},
                {QStringLiteral("GetResultsURL"), Server->Url(QStringLiteral("/results?list=test.xml"))}};
    }

    TLedgerlyX *Impl() const { return dynamic_cast<TLedgerlyX *>(Window()); }

    QTemporaryDir Root;
    std::unique_ptr<TCourseServer> Server;
};

TEST_F(EventsTest, ProblemLoadedReachesEarlyAndLateSinks)
{
    Create();
    Connect();
    ASSERT_EQ(Load(TestPage()), S_OK);
    EXPECT_EQ(Sink->Named(QStringLiteral("OnProblemLoaded")).size(), 1);
    // Moving to the second item shows another problem.
    ASSERT_EQ(Put(QStringLiteral("CurQuestion"), TComVariant::Long(2)), S_OK);
    EXPECT_EQ(Get(QStringLiteral("CurQuestion")).AsLong(), 2);
    EXPECT_EQ(Sink->Named(QStringLiteral("OnProblemLoaded")).size(), 2);
    Disconnect();
    Control.Reset();

    // A host that connects after the start hears of the problem shown.
    Create();
    ASSERT_EQ(Load(TestPage()), S_OK);
    Connect();
    EXPECT_EQ(Sink->Named(QStringLiteral("OnProblemLoaded")).size(), 1);
}

TEST_F(EventsTest, NothingIsFiredBeforeTheStartToALateSink)
{
    Create();
    Connect();
    EXPECT_TRUE(Sink->Named(QStringLiteral("OnProblemLoaded")).isEmpty());
}

TEST_F(EventsTest, ResultsPostedCarriesTheSecondsAndTheScoreAsText)
{
    TManualSessionClock clock;
    Create();
    Connect();
    auto page = TestPage();
    page.append({QStringLiteral("SubmitURL"), Server->Url(QStringLiteral("/submit"))});
    ASSERT_EQ(Load(page), S_OK);
    ASSERT_TRUE(Impl()->Panel()->Problem());
    Sink->Events.clear();
    // 75 seconds after the start the student's unanswered item is recorded.
    clock.Advance(75000);
    ASSERT_TRUE(Impl()->RecordResult(Impl()->Panel()->Problem(), TPlayerActiveForm::rcNotAllCorrect));
    EXPECT_EQ(Sink->Events.filter(QStringLiteral("OnResultsPosted")), QStringList{QStringLiteral("OnResultsPosted|75|0")});
}

TEST_F(EventsTest, ReleasedDuringAPostTheControlGoesOnceThePostIsOver)
{
    Create();
    auto page = TestPage();
    page.append({QStringLiteral("SubmitURL"), Server->Url(QStringLiteral("/submit"))});
    ASSERT_EQ(Load(page), S_OK);
    TLedgerlyX *impl = Impl();
    QPointer<QWidget> control(impl);
    Server->Fail("/submit", TCourseServer::TFault::ServerError);
    // The host lets the control go while the post's retry dialog is up.
    TScriptedPresenter presenter;
    presenter.Expect(TdlgServerRetry::Kind, [&](QObject *) {
        Control.Reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(control) << "the post runs inside the control";
        return int(TdlgServerRetry::RetryResult);
    });
    EXPECT_TRUE(impl->RecordResult(impl->Panel()->Problem(), TPlayerActiveForm::rcNotAllCorrect));
    EXPECT_TRUE(control);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(control);
}

TEST_F(EventsTest, HandedInTestFiresSubmitTest)
{
    Create();
    Connect();
    ASSERT_EQ(Load(TestPage()), S_OK);
    // What the form hears when the server answers a post with
    // "ERROR:HANDEDIN".
    QCoreApplication::postEvent(Window(), new QEvent(WM_QVK_HANDEDIN));
    QCoreApplication::sendPostedEvents(Window(), WM_QVK_HANDEDIN);
    EXPECT_EQ(Sink->Named(QStringLiteral("OnSubmitTest")).size(), 1);
    EXPECT_TRUE(Get(QStringLiteral("ReviewMode")).AsBool());
}

TEST_F(EventsTest, HostSeesAndMayChangeEachKey)
{
    Create();
    Connect();
    struct TCase
    {
        const char *What;
        std::int16_t Answer; // -1: leave the key as it is
        bool Eaten;
    };
    const TCase cases[] = {
        {"left alone, the key goes on to the page", -1, false},
        {"0 eats the key", 0, true},
    };
    for (const TCase &c : cases) {
        Sink->Events.clear();
        Sink->OnEvent = [&c](DISPID Id, std::vector<TComVariant> &Args) {
            if (Id == DISPID_OnKeyPress && c.Answer >= 0)
                *Args[0].ShortPointer() = c.Answer;
        };
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        press.setAccepted(false);
        QApplication::sendEvent(Window(), &press);
        EXPECT_EQ(Sink->Named(QStringLiteral("OnKeyPress")), QStringList{QStringLiteral("OnKeyPress|97")}) << c.What;
        EXPECT_EQ(press.isAccepted(), c.Eaten) << c.What;
    }
    // A key without a character is not offered to the host.
    Sink->Events.clear();
    QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(Window(), &arrow);
    EXPECT_TRUE(Sink->Named(QStringLiteral("OnKeyPress")).isEmpty());
}

TEST_F(EventsTest, PanelActionsReachTheHost)
{
    Create();
    Connect();
    TQVKProblemPanel *panel = Impl()->Panel();
    panel->LinkClicked(QStringLiteral("http://example.com/ch3"), QStringLiteral("Chapter 3"));
    panel->DoLearningAide(QStringLiteral("glossary"));
    bool handled = false;
    panel->OnReviewTest(handled);
    EXPECT_TRUE(handled) << "the review is the host's";
    EXPECT_EQ(Sink->Events, (QStringList{QStringLiteral("OnLinkClicked|http://example.com/ch3|Chapter 3"),
                                         QStringLiteral("OnLearningAide|glossary"), QStringLiteral("OnReviewTest")}));
}

TEST_F(EventsTest, FormEventsFollowTheWindow)
{
    Create();
    Connect();
    QWidget *window = Window();
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    EXPECT_FALSE(Sink->Named(QStringLiteral("OnActivate")).isEmpty());
    // The control's destruction is announced before it goes.
    Disconnect();
    Sink->Events.clear();
    Connect();
    Point.Reset();
    Control.Reset();
    EXPECT_EQ(Sink->Named(QStringLiteral("OnDestroy")).size(), 1);
}
