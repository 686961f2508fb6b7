// Posting records to the course server: the bodies as the server decodes
// them, what each failure gives the student and the host, item scores,
// essay grades, print headers and graph images.
#include "CourseSession.h"

#include "shell/ServerRetryDialogs.h"
#include "support/ManualWaitClock.h"
#include "support/ScriptedPresenter.h"
#include "utils/FloatText.h"
#include "utils/KVStrUtils.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace {

using TRequest = TCourseServer::TRequest;

class PostingTest : public CourseSession
{
protected:
    TQVKProblem *Problem() const { return Form->Panel()->Problem(); }
    static std::string Encoded(const QString &Text) { return UrlEncode(Text).toStdString(); }
    // The body with the saved answers' value as "DATA" (they carry the
    // moment they were written); the answers themselves must be the
    // problem's saved-answer document.
    static std::string WithoutData(const TRequest &Post)
    {
        EXPECT_NE(Post.Param("data").find("<kvxreviewdata"), std::string::npos);
        std::string body = Post.Body;
        const std::size_t from = body.find("data=");
        if (from == std::string::npos)
            return body;
        const std::size_t to = body.find('&', from);
        return body.replace(from + 5, (to == std::string::npos ? body.size() : to) - from - 5, "DATA");
    }
};

} // namespace

// ---- bodies -----------------------------------------------------------------------------

TEST_F(PostingTest, HomeworkRecordsPostTheItemsStateAsPlainText)
{
    Open(HomeworkList);
    Problem()->Attempted = true;
    Clock.Jump(3500);
    EXPECT_TRUE(Form->RecordResult(Problem(), 1));
    ASSERT_EQ(Posts().size(), 1u);
    const TRequest post = Posts()[0];
    EXPECT_EQ(post.Method, "POST");
    EXPECT_EQ(post.ContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(post.Cookie, "student=demo");
    EXPECT_EQ(post.Param("rand"), "1_4500");
    EXPECT_EQ(WithoutData(post), "course=demo&time=3&result=1&item=1&data=DATA&sourceId=" +
                                     Encoded(Problem()->SourceId) + "&state=1&plaintext=1");
    ASSERT_EQ(Posted.size(), 1u);
    EXPECT_EQ(Posted[0], std::make_pair(QStringLiteral("3"), QStringLiteral("1")));
    const TQVKExerciseInfo &item = *Form->Panel()->Items[0];
    EXPECT_EQ(item.LastCorrect, 3);
    EXPECT_EQ(item.InProgress, 0);
}

// The saved answers name the player that wrote them (subject and the
// version the control reports), and the About box, an information box,
// shows the same version.
TEST_F(PostingTest, SavedAnswersAndTheAboutBoxCarryThePlayersVersion)
{
    Open(HomeworkList);
    EXPECT_TRUE(Form->RecordResult(Problem(), 2));
    ASSERT_EQ(Posts().size(), 1u);
    EXPECT_NE(Posts()[0].Param("data").find(" player=\"accounting_4.6.4.0\""), std::string::npos)
        << Posts()[0].Param("data");

    auto *menu = Form->Panel()->Form()->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_TRUE(menu);
    QAction *about = menu->actions().value(4);
    ASSERT_TRUE(about && about->text() == QStringLiteral("About"));
    TScriptedPresenter presenter;
    presenter.ExpectMessage();
    about->trigger();
    EXPECT_TRUE(presenter.Last(QStringLiteral("Message")).Text.endsWith(QStringLiteral("\nVersion 4.6.4.0")))
        << presenter.Transcript().toStdString();
    // It tells; it warns of nothing.
    EXPECT_EQ(presenter.Last(QStringLiteral("Message")).Box, TMessageKind::Information);
}

TEST_F(PostingTest, AnUntouchedHomeworkProblemPostsStateZeroAndTellsTheHostNothingWasDone)
{
    Open(HomeworkList);
    ASSERT_FALSE(Problem()->Attempted);
    Clock.Jump(1000);
    EXPECT_TRUE(Form->RecordResult(Problem(), 0));
    ASSERT_EQ(Posts().size(), 1u);
    EXPECT_EQ(Posts()[0].Param("result"), "0");
    EXPECT_EQ(Posts()[0].Param("state"), "0");
    ASSERT_EQ(Posted.size(), 1u);
    EXPECT_EQ(Posted[0].second, QStringLiteral("-1"));
    EXPECT_EQ(Form->Panel()->Items[0]->LastCorrect, -1);
    EXPECT_EQ(Form->Panel()->Items[0]->InProgress, 0);
}

TEST_F(PostingTest, TestItemsAreScrambledUnlessTheListAsksForPlainText)
{
    struct TCase
    {
        const char *Root;
        bool Scrambled;
    };
    for (const TCase c : {TCase{"<testresults>", true}, TCase{"<testresults useplaintext=\"yes\">", false}}) {
        SCOPED_TRACE(c.Root);
        Open(QByteArray(c.Root) + R"(<ex id="1" file="a.qvk"/><ex id="2" file="b.qvk"/></testresults>)");
        const std::size_t before = Posts().size();
        Clock.Jump(2000);
        EXPECT_TRUE(Form->RecordResult(Problem(), 0));
        ASSERT_EQ(Posts().size(), before + 1);
        const TRequest post = Posts().back();
        // An empty parameter list gets "&" once more before the first pair.
        const std::string body = "course=demo&&duration=2&item=1&correct=0&data=DATA";
        EXPECT_EQ(post.Scrambled, c.Scrambled);
        EXPECT_EQ(post.ContentType, c.Scrambled ? "application/x-binary" : "application/x-www-form-urlencoded");
        EXPECT_EQ(WithoutData(post), c.Scrambled ? body : body + "&plaintext=1");
        EXPECT_EQ(post.Param("rand"), "1_" + std::to_string(Clock.TickCount()));
        EXPECT_EQ(post.Param("item"), "1");
    }
}

TEST_F(PostingTest, TheHandInPostsOnlyTheServerParameters)
{
    struct TCase
    {
        const char *Params;
        int Code;
        std::string Body;
        std::string RandPrefix;
    };
    const TCase cases[] = {
        {"course=demo", 1000, "course=demo&", ""},
        {"", 1000, "", ""},
        {"course=demo", 1001, "course=demo&&outoftime=yes", "outoftime_"},
        {"", 1001, "&outoftime=yes", "outoftime_"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.Params) + " " + std::to_string(c.Code));
        Open(TestList, QLatin1String(c.Params));
        const double before = Form->Panel()->Items[0]->LastCorrect;
        EXPECT_TRUE(Form->RecordResult(Problem(), c.Code));
        const TRequest post = Posts().back();
        EXPECT_TRUE(post.Scrambled);
        EXPECT_EQ(post.Body, c.Body);
        EXPECT_EQ(post.Param("rand"), c.RandPrefix + std::to_string(Clock.TickCount()));
        // The hand-in is no item's result.
        EXPECT_EQ(Form->Panel()->Items[0]->LastCorrect, before);
    }
}

// The body carries the server parameters as every request's address does:
// a course server that files work by them sees one course, however the
// page spelled it. ASCII and escapes already written (by the page, or by
// UrlEncode) pass as they are, so a page of ASCII parameters posts what it
// always posted; scrambled or plain, the same bytes are sent.
TEST_F(PostingTest, ServerParametersArePostedAsTheRequestsCarryThem)
{
    struct TCase
    {
        const char *List;
        QString Params;
        std::string Body; // what the parameters become in the body
    };
    const QString polish = QStringLiteral("kurs=Rachunkowość-Łódź&grupa=ąę ż");
    const std::string escaped = "kurs=Rachunkowo%C5%9B%C4%87-%C5%81%C3%B3d%C5%BA&grupa=%C4%85%C4%99%20%C5%BC";
    const QString written = QStringLiteral("kurs=Rachunkowo%C5%9B&klasa=") + UrlEncode(QStringLiteral("Société 3"));
    const TCase cases[] = {
        {HomeworkList, polish, escaped},
        {TestList, polish, escaped},
        {HomeworkList, written, written.toStdString()},
        {TestList, written, written.toStdString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Params.toStdString() + " " + c.List);
        Open(c.List, c.Params);
        Problem()->Attempted = true;
        EXPECT_TRUE(Form->RecordResult(Problem(), 1));
        const TRequest post = Posts().back();
        EXPECT_EQ(post.Body.substr(0, c.Body.size() + 1), c.Body + "&");
        // Decoded, the same parameters as the item's request carried.
        const TRequest item = Server->Requests("/item").back();
        for (const char *name : {"kurs", "grupa", "klasa"})
            EXPECT_EQ(post.Param(name), item.Param(name)) << name;
    }
    EXPECT_EQ(Posts().front().Param("grupa"), "ąę ż");
}

TEST_F(PostingTest, ExerciseListsPostTheItemAndSocraticPoints)
{
    Open(ExerciseList);
    Clock.Jump(4000);
    EXPECT_TRUE(Form->RecordResult(Problem(), 1));
    EXPECT_EQ(Posts().back().Body, "course=demo&sId=4&exerciseId=7&time=4&result=1&plaintext=1");
    // The host can read back what the record sent, by name in any case.
    const TQVKProblemPanel &panel = *Form->Panel();
    EXPECT_EQ(panel.ResultsParams,
              (QStringList{"course=demo", "sId=4", "exerciseId=7", "time=4", "result=1"}));
    EXPECT_EQ(panel.ResultsParam(QStringLiteral("EXERCISEID")), QStringLiteral("7"));
    EXPECT_EQ(panel.ResultsParam(QStringLiteral("result")), QStringLiteral("1"));
    EXPECT_EQ(panel.ResultsParam(QStringLiteral("plaintext")), QString());
    EXPECT_EQ(panel.ResultsParam(QStringLiteral("missing")), QString());

    Form->SelectItem(1);
    ASSERT_NE(Problem(), nullptr);
    ASSERT_EQ(Problem()->ProblemType, qvkSocraticEx);
    const int left = Problem()->GetSocraticPointsLeft();
    EXPECT_TRUE(Form->RecordResult(Problem(), 0));
    // Every point still there is a correct result, whatever the code.
    EXPECT_EQ(Posts().back().Body, "course=demo&sId=-1&exerciseId=9&socratic=1&ptsremaining=" +
                                       std::to_string(left) + "&time=0&result=" + (left == 100 ? "1" : "0") +
                                       "&plaintext=1");
}

TEST_F(PostingTest, SocraticHomeworkScoresByPointsLeftAndNamesInitialValues)
{
    Open(R"(<HomeworkResults><ex id="1" file="s.qvk"/></HomeworkResults>)");
    ASSERT_EQ(Problem()->ProblemType, qvkSocraticEx);
    Problem()->Attempted = true;
    Problem()->AddTakenHint(QStringLiteral("hint"), 0);
    const int left = Problem()->GetSocraticPointsLeft();
    Problem()->SetUsingInitialValues(qvkRandomValues);
    EXPECT_TRUE(Form->RecordResult(Problem(), 0));
    EXPECT_EQ(Posts().back().Param("result"), FloatToStr(left / 100.0).toStdString());
    EXPECT_FALSE(Posts().back().Has("initialvalues"));
    Problem()->SetUsingInitialValues(qvkDefaultInitialValues);
    EXPECT_TRUE(Form->RecordResult(Problem(), 0));
    EXPECT_EQ(Posts().back().Param("initialvalues"), "1");
    EXPECT_NE(Posts().back().Body.find("&initialvalues=1&state=1&"), std::string::npos);
}

// ---- item scores ------------------------------------------------------------------------

TEST_F(PostingTest, ItemScoresFollowTheCode)
{
    struct TCase
    {
        const char *List;
        int Code;
        bool Partial;
        double LastCorrect;
        int InProgress;
    };
    // Item 1 has 2 points in the test, 3 in the homework; the problem is
    // untouched, so its share of points earned is 0.
    const TCase cases[] = {
        {TestList, -1, false, -1, 0},
        {TestList, 1, false, 2, 0},
        {TestList, 0, false, 0, 0},
        {TestList, 0, true, 0, 0},
        {HomeworkList, 2, false, -1, 1},
        {HomeworkList, 1, false, 3, 0},
        {HomeworkList, 0, false, 0, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.List).substr(0, 20) + " code " + std::to_string(c.Code));
        Open(c.List);
        Form->Panel()->PartialCredit = c.Partial;
        Problem()->Attempted = true; // a homework item with work on it
        Form->Panel()->Items[0]->InProgress = 0;
        EXPECT_TRUE(Form->RecordResult(Problem(), c.Code));
        EXPECT_EQ(Form->Panel()->Items[0]->LastCorrect, c.LastCorrect);
        EXPECT_EQ(Form->Panel()->Items[0]->InProgress, c.InProgress);
    }
}

// ---- failures ---------------------------------------------------------------------------

namespace {

constexpr int Retry = TdlgServerRetry::RetryResult;
constexpr int TryLater = TdlgServerRetry::TryLaterResult;

// Closes the retry dialog's window as a person would.
int CloseWindow(QObject *Dialog)
{
    auto *dialog = qobject_cast<QDialog *>(Dialog);
    dialog->show();
    dialog->close();
    return dialog->result();
}

struct TFailureCase
{
    const char *Name;
    std::function<void(TCourseServer &)> Arrange;
    // The student's answer to each retry dialog, in order.
    std::vector<std::function<int(QObject *)>> Answers;
    bool Final;
    std::size_t Posts;
    bool Result;
};

std::function<int(QObject *)> Answer(int Result)
{
    return [Result](QObject *Dialog) {
        TScriptedPresenter::Close(Dialog, Result);
        return Result;
    };
}

std::function<void(TCourseServer &)> Replying(std::string Body, TCourseServer::TFault Fault, bool WithFault = true)
{
    return [Body, Fault, WithFault](TCourseServer &S) {
        S.Reply("/submit", Body, -1);
        if (WithFault)
            S.Fail("/submit", Fault, -1);
    };
}

std::function<void(TCourseServer &)> Saying(std::string Body)
{
    return Replying(std::move(Body), TCourseServer::TFault::Empty, false);
}

} // namespace

TEST_F(PostingTest, EachFailureGivesTheRetryDialogsAndTheFinalMessage)
{
    using F = TCourseServer::TFault;
    const auto fail = [](F Fault, int Times) { return [=](TCourseServer &S) { S.Fail("/submit", Fault, Times); }; };
    const auto twice = std::vector{Answer(Retry), Answer(Retry)};
    const TFailureCase cases[] = {
        {"accepted", [](TCourseServer &) {}, {}, false, 1, true},
        {"refused", [](TCourseServer &S) { S.Stop(); }, twice, true, 0, false},
        {"500 saying OK", Replying("OK", F::ServerErrorWithBody), twice, true, 3, false},
        {"404", fail(F::NotFound, -1), twice, true, 3, false},
        {"stalled past the time-out", fail(F::Stall, -1), twice, true, 3, false},
        {"cut off after OK", Replying("OK\r\nTIME:10:31 AM\r\n" + std::string(400, ' '), F::Truncated), twice, true, 3,
         false},
        {"empty", Saying(""), twice, true, 3, false},
        {"HTML", Saying("<html><body>OK</body></html>"), twice, true, 3, false},
        {"lower case", Saying("ok"), twice, true, 3, false},
        {"another error", Saying("ERROR:NOTLOGGEDIN"), twice, true, 3, false},
        {"byte-order mark", Saying("\xEF\xBB\xBFOK"), twice, true, 3, false},
        {"retry then accepted", fail(F::ServerError, 2), twice, false, 3, true},
        {"try later", fail(F::ServerError, -1), {Answer(TryLater)}, true, 1, false},
        {"window closed", fail(F::ServerError, -1), {CloseWindow}, true, 1, false},
    };
    for (const TFailureCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Server = std::make_unique<TCourseServer>(Root.path());
        Open(TestList);
        Posted.clear();
        c.Arrange(*Server);

        // A stalled post is given up at the time-out, which the wait's
        // clock reaches once the server holds the request.
        TManualWaitClock waitClock;
        QTimer pass;
        std::size_t advanced = 0;
        QObject::connect(&pass, &QTimer::timeout, [&] {
            if (waitClock.PendingAlarms() > 0 && Server->Stalled() > advanced) {
                ++advanced;
                waitClock.Advance(std::chrono::seconds(DownloadTimeout + 1));
            }
        });
        pass.start(1);

        TScriptedPresenter presenter;
        for (const auto &answer : c.Answers)
            presenter.Expect(TdlgServerRetry::Kind, answer);
        if (c.Final)
            presenter.Expect(TdlgServerRetryFinal::Kind, 1);
        EXPECT_EQ(Form->RecordResult(Problem(), 0), c.Result);
        EXPECT_EQ(Posts().size(), c.Posts);
        EXPECT_EQ(presenter.Count(TdlgServerRetry::Kind), int(c.Answers.size()));
        // The host hears of every record, saved or not.
        EXPECT_EQ(Posted.size(), 1u);
        if (c.Final) {
            const QSize size = presenter.Last(TdlgServerRetryFinal::Kind).Size;
            EXPECT_EQ(size.width(), 450);
            EXPECT_GE(size.height(), 223);
        }
        if (!c.Answers.empty()) {
            EXPECT_EQ(presenter.Last(TdlgServerRetry::Kind).Size, QSize(375, 134));
        }
        // The form's own last report is not this case's.
        Form->SubmitURL.clear();
        Form.reset();
    }
}

TEST_F(PostingTest, AFailedRecordKeepsTheStudentOnTheItem)
{
    Open(TestList);
    Server->Fail("/submit", TFault::ServerError, -1);
    TScriptedPresenter presenter;
    presenter.Expect(TdlgServerRetry::Kind, TryLater);
    presenter.Expect(TdlgServerRetryFinal::Kind, 1);
    TQVKProblem *first = Problem();
    Form->SelectItem(1);
    EXPECT_EQ(Form->Panel()->ItemIndex, 0);
    EXPECT_EQ(Problem(), first);
    // Once the server is back the same move goes through.
    Server->ClearFaults();
    Form->SelectItem(1);
    EXPECT_EQ(Form->Panel()->ItemIndex, 1);
    EXPECT_EQ(Posts().back().Param("item"), "1");
}

TEST_F(PostingTest, TheServersHandedInClosesTheTestWithoutTellingTheHost)
{
    Open(TestList);
    int submitted = 0;
    Form->Panel()->OnSubmitTest = [&] { ++submitted; };
    Server->Reply("/submit", "ERROR:HANDEDIN");
    TScriptedPresenter presenter; // no dialog
    EXPECT_FALSE(Form->RecordResult(Problem(), 0));
    EXPECT_TRUE(Posted.empty());
    EXPECT_TRUE(Form->Panel()->ServerHandedIn);
    EXPECT_FALSE(Form->Panel()->AllowReview);
    EXPECT_FALSE(Form->Panel()->ShowPrint);
    QCoreApplication::processEvents(); // the posted hand-in message
    EXPECT_TRUE(Form->Panel()->ReviewMode);
    EXPECT_EQ(Form->Panel()->ItemIndex, -1);
    EXPECT_EQ(submitted, 1);
}

TEST_F(PostingTest, NothingIsPostedInReviewOrWithoutAnAddress)
{
    Open(TestList);
    Form->Panel()->ReviewMode = true;
    EXPECT_TRUE(Form->RecordResult(Problem(), 1));
    EXPECT_TRUE(Posts().empty());
    EXPECT_TRUE(Posted.empty());

    Form->Panel()->ReviewMode = false;
    Form->SubmitURL.clear();
    EXPECT_TRUE(Form->RecordResult(Problem(), 1));
    EXPECT_TRUE(Posts().empty());
    EXPECT_EQ(Posted.size(), 1u);
    EXPECT_EQ(Form->Panel()->Items[0]->LastCorrect, 2);
}

TEST_F(PostingTest, AFailedHandInStillEndsOnTheSummary)
{
    Open(TestList);
    Server->Fail("/submit", TFault::ServerError, -1);
    TScriptedPresenter presenter;
    // The item's post first, then the hand-in: each asks twice and fails.
    for (int record = 0; record < 2; ++record) {
        presenter.Expect(TdlgServerRetry::Kind, Retry);
        presenter.Expect(TdlgServerRetry::Kind, Retry);
        presenter.Expect(TdlgServerRetryFinal::Kind, 1);
    }
    Form->Panel()->SubmitTest(false);
    EXPECT_TRUE(Form->Panel()->ReviewMode);
    EXPECT_EQ(Form->Panel()->ItemIndex, -1);
    EXPECT_EQ(Posts().size(), 6u);
    EXPECT_EQ(Posted.size(), 2u);
}

TEST_F(PostingTest, TheHandInsReplyCarriesTheTimeAndTheTimeSpent)
{
    struct TCase
    {
        const char *Reply;
        QString HandedIn; // empty: the default stamp
        int TimeSpent;
    };
    const TCase cases[] = {
        {"OK\r\nTIME:10:31 AM\r\nTIMESPENT:1800", QStringLiteral("10:31 AM"), 1800},
        {"OK\nTIMESPENT:1800\nTIME:10:31 AM\n", QStringLiteral("10:31 AM"), 1800},
        {"OK\r\nTIMESPENT:abc", QString(), 42},
        {"OK\r\nTIMESPENT:18.5", QString(), 42},
        // Only the lines after the first count.
        {"OK TIME:10:31 AM", QString(), 42},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Reply);
        Open(R"(<testresults timespent="42"><ex id="1" file="a.qvk"/></testresults>)");
        Server->Reply("/submit", c.Reply);
        EXPECT_TRUE(Form->RecordResult(Problem(), 1000));
        EXPECT_EQ(Form->Panel()->TimeSpent, c.TimeSpent);
        if (c.HandedIn.isEmpty()) {
            // The short date, a blank and the long time.
            static const QRegularExpression Stamp(
                QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d{2}:\\d{2} (AM|PM)$"));
            EXPECT_TRUE(Stamp.match(Form->Panel()->HandedInText).hasMatch())
                << Form->Panel()->HandedInText.toStdString();
        } else {
            EXPECT_EQ(Form->Panel()->HandedInText, c.HandedIn);
        }
    }
}

TEST_F(PostingTest, TheSubmitResultIsShownWhenAsked)
{
    Open(TestList);
    Form->ShowSubmitResult = true;
    Server->Reply("/submit", "OK saved");
    TScriptedPresenter presenter;
    presenter.Expect(TPlayerActiveForm::SubmitResultKind, int(QMessageBox::Ok));
    EXPECT_TRUE(Form->RecordResult(Problem(), 0));
    EXPECT_EQ(presenter.Last(TPlayerActiveForm::SubmitResultKind).Text, QStringLiteral("OK saved"));
    Form->ShowSubmitResult = false; // the form's last report shows nothing
}

// ---- the dialogs --------------------------------------------------------------------------

TEST(ServerRetryDialog, EnterAndEscapeRetryTabAndSpaceTryLater)
{
    struct TCase
    {
        const char *Name;
        std::vector<int> Keys; // Tab moves on; Space presses the focused button
        int Result;
    };
    const TCase cases[] = {
        {"Enter", {Qt::Key_Return}, TdlgServerRetry::RetryResult},
        {"Escape", {Qt::Key_Escape}, TdlgServerRetry::RetryResult},
        {"Space on Retry", {Qt::Key_Space}, TdlgServerRetry::RetryResult},
        {"Tab, Space", {Qt::Key_Tab, Qt::Key_Space}, TdlgServerRetry::TryLaterResult},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TdlgServerRetry dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Communication Error."));
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(dialog.RetryButton()->isDefault());
        dialog.show();
        dialog.activateWindow();
        dialog.setResult(-1);
        for (int key : c.Keys) {
            QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier,
                              key == Qt::Key_Space ? QStringLiteral(" ") : QString());
            QApplication::sendEvent(target, &release);
        }
        EXPECT_EQ(dialog.result(), c.Result);
    }
    // A resize does not hide the buttons: the client area is fixed.
    TdlgServerRetry dialog;
    dialog.resize(800, 600);
    EXPECT_EQ(dialog.size(), QSize(375, 134));
}

TEST(ServerRetryDialog, TheFinalDialogClosesWithEnter)
{
    TdlgServerRetryFinal dialog;
    // Its own size, made taller when the type needs it.
    EXPECT_EQ(dialog.width(), 450);
    EXPECT_GE(dialog.height(), 223);
    EXPECT_TRUE(TdlgServerRetryFinal::Text.startsWith(QStringLiteral("CLOSE ASSIGNMENT\n\nBecause")));
    dialog.show();
    dialog.setResult(-1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.focusWidget() ? dialog.focusWidget() : &dialog, &press);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog.isVisible());
}

// Every line of a dialog's text can be read: shown whole in the dialog,
// or, when the dialog cannot be tall enough, reachable by its scroll bar.
void ExpectTextReadable(QDialog &Dialog)
{
    auto *text = Dialog.findChild<QLabel *>(QStringLiteral("lblText"));
    ASSERT_TRUE(text);
    const int needed = text->heightForWidth(text->width());
    EXPECT_GE(text->height(), needed) << "the text is cut off";
    const QRect shown = text->visibleRegion().boundingRect();
    if (shown.height() >= needed)
        return;
    auto *scroll = Dialog.findChild<QScrollArea *>();
    ASSERT_TRUE(scroll) << "part of the text is hidden and nothing scrolls";
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GE(scroll->verticalScrollBar()->maximum(), needed - shown.height());
}

// The dialogs keep their size while their text fits; larger type makes them
// taller, as far as the screen allows, and beyond that the text scrolls. The
// buttons are always whole inside the dialog.
TEST(ServerRetryDialog, EveryLineOfTheTextCanBeReadAtAnyTypeSize)
{
    const QFont saved = QApplication::font();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (int pixels : {0, 20, 60}) {
        SCOPED_TRACE(pixels);
        if (pixels) {
            QFont f = saved;
            f.setPixelSize(pixels);
            QApplication::setFont(f);
        }
        TdlgServerRetry retry;
        TdlgServerRetryFinal final;
        const struct
        {
            QDialog *Dialog;
            QSize Own;
            std::vector<QPushButton *> Buttons;
        } dialogs[] = {{&retry, {375, 134}, {retry.RetryButton(), retry.TryLaterButton()}},
                       {&final, {450, 223}, {final.CloseButton()}}};
        for (const auto &d : dialogs) {
            SCOPED_TRACE(d.Dialog->objectName().toStdString());
            d.Dialog->show();
            QApplication::processEvents();
            EXPECT_EQ(d.Dialog->width(), d.Own.width());
            EXPECT_GE(d.Dialog->height(), d.Own.height());
            EXPECT_LE(d.Dialog->height(), screen.height());
            EXPECT_TRUE(screen.contains(d.Dialog->geometry())) << "off screen";
            ExpectTextReadable(*d.Dialog);
            // Grown only by what the text needs.
            if (d.Dialog->height() > d.Own.height()) {
                auto *text = d.Dialog->findChild<QLabel *>(QStringLiteral("lblText"));
                auto *scroll = d.Dialog->findChild<QScrollArea *>();
                ASSERT_TRUE(text && scroll);
                EXPECT_LE(scroll->viewport()->height(), text->heightForWidth(text->width()));
            }
            for (QPushButton *b : d.Buttons)
                EXPECT_TRUE(d.Dialog->rect().contains(QRect(b->mapTo(d.Dialog, QPoint(0, 0)), b->size())))
                    << b->text().toStdString();
            d.Dialog->hide();
        }
        QApplication::setFont(saved);
    }
}

// ---- essay grades, headers, graph images ------------------------------------------------

TEST_F(PostingTest, AnEssayGradeIsRetriedWithAFreshTimeAndKeptOnSuccess)
{
    Open(R"(<testresults><ex id="1" file="a.qvk" essay="yes" lastcorrect="1"/></testresults>)");
    Form->GradeEssayURL = Server->Url(QStringLiteral("/grade"));
    Form->Panel()->GradeEssay = true;
    Server->Fail("/grade", TFault::ServerError);
    TScriptedPresenter presenter;
    presenter.Expect(TPlayerActiveForm::RetryKind, [&](QObject *Dialog) {
        Clock.Jump(5000); // the student takes a while to answer
        TScriptedPresenter::Close(Dialog, QMessageBox::Retry);
        return int(QMessageBox::Retry);
    });
    presenter.Expect(TPlayerActiveForm::GradeSubmittedKind, int(QMessageBox::Ok));
    EXPECT_TRUE(Form->PostEssayGrade(0.5));
    const auto grades = Server->Requests("/grade");
    ASSERT_EQ(grades.size(), 2u);
    for (const TRequest &r : grades) {
        EXPECT_EQ(r.Method, "GET");
        EXPECT_EQ(r.Param("course"), "demo");
        EXPECT_EQ(r.Param("item"), "1");
        EXPECT_EQ(r.Param("grade"), "0.5");
    }
    EXPECT_NE(grades[0].Param("time"), grades[1].Param("time"));
    EXPECT_EQ(presenter.Last(TPlayerActiveForm::GradeSubmittedKind).Text,
              QStringLiteral("Your grade has been submitted successfully."));
    EXPECT_EQ(Form->Panel()->Items[0]->LastCorrect, 0.5);
    EXPECT_TRUE(Form->Panel()->Items[0]->Graded);
}

TEST_F(PostingTest, AnEssayGradeThatNeverArrivesKeepsTheOldScore)
{
    Open(R"(<testresults><ex id="1" file="a.qvk" essay="yes" lastcorrect="1"/></testresults>)");
    Form->GradeEssayURL = Server->Url(QStringLiteral("/grade"));
    Form->Panel()->GradeEssay = true;
    Server->Fail("/grade", TFault::ServerError, -1);
    TScriptedPresenter presenter;
    // The warning follows every failed try, the third too; no final box.
    for (int i = 0; i < 3; ++i)
        presenter.Expect(TPlayerActiveForm::RetryKind, int(QMessageBox::Retry));
    EXPECT_FALSE(Form->PostEssayGrade(2));
    EXPECT_EQ(Server->Requests("/grade").size(), 3u);
    EXPECT_EQ(Form->Panel()->Items[0]->LastCorrect, 1);
    EXPECT_FALSE(Form->Panel()->Items[0]->Graded);

    // Outside grading and review nothing is sent.
    Form->Panel()->GradeEssay = false;
    EXPECT_FALSE(Form->PostEssayGrade(2));
    EXPECT_EQ(Server->Requests("/grade").size(), 3u);
}

TEST_F(PostingTest, AQuestionHeaderIsTakenOnlyAsRichText)
{
    Open(TestList);
    Form->GetPrintQuestionHeaderURL = Server->Url(QStringLiteral("/header"));
    struct TCase
    {
        const char *Reply;
        bool Used;
    };
    for (const TCase c : {TCase{"<rvxml><p>Part A</p></rvxml>", true}, TCase{"<html>Part A</html>", false},
                          TCase{" <rvxml></rvxml>", false}, TCase{"", false}}) {
        SCOPED_TRACE(c.Reply);
        Server->Reply("/header", c.Reply);
        QString text = QStringLiteral("old");
        Form->GetQuestionHeader(1, text);
        EXPECT_EQ(text, c.Used ? QString::fromLatin1(c.Reply) : QString());
        EXPECT_EQ(Server->Requests("/header").back().Param("item"), "2");
        EXPECT_EQ(Server->Requests("/header").back().Param("course"), "demo");
    }
    Server->Fail("/header", TFault::ServerError);
    Server->Reply("/header", "<rvxml></rvxml>");
    QString text;
    Form->GetQuestionHeader(0, text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(PostingTest, AGraphImageIsPostedAsGifAndItsNameGoesToTheHost)
{
    Open(TestList);
    Form->EmailGraphURL = Server->Url(QStringLiteral("/graph"));
    QStringList names;
    Form->OnEmailGraph = [&](const QString &Name) { names << Name; };
    QImage graph(60, 40, QImage::Format_RGB32);
    graph.fill(Qt::white);
    for (int x = 0; x < 60; ++x)
        graph.setPixel(x, x * 2 / 3, qRgb(200, 0, 0));

    Server->Reply("/graph", "OK\r\ngraph7.gif\r\n");
    Form->EmailGraph(graph);
    EXPECT_EQ(names, QStringList{QStringLiteral("graph7.gif")});
    const TRequest post = Server->Requests("/graph").back();
    EXPECT_EQ(post.ContentType, "application/x-binary");
    const QImage sent = QImage::fromData(QByteArray::fromStdString(post.Body), "GIF");
    ASSERT_FALSE(sent.isNull());
    EXPECT_EQ(sent.convertToFormat(QImage::Format_RGB32), graph);

    // A bare "OK" names nothing: tried again, then the connection error
    // and the graph's own message.
    Server->Reply("/graph", "OK", -1);
    TScriptedPresenter presenter;
    presenter.Expect(TPlayerActiveForm::RetryKind, int(QMessageBox::Retry));
    presenter.Expect(TPlayerActiveForm::RetryKind, int(QMessageBox::Retry));
    presenter.Expect(TPlayerActiveForm::LoadFailedKind, int(QMessageBox::Ok));
    presenter.Expect(TPlayerActiveForm::GraphErrorKind, int(QMessageBox::Ok));
    Form->EmailGraph(graph);
    EXPECT_EQ(Server->Requests("/graph").size(), 4u);
    EXPECT_EQ(presenter.Last(TPlayerActiveForm::GraphErrorKind).Text,
              QStringLiteral("Error posting graph image to server"));
    EXPECT_EQ(names.size(), 1);
}

TEST_F(PostingTest, ClosingTheWindowWaitsForTheRunningPost)
{
    Open(TestList);
    Server->Fail("/submit", TFault::StallThenServe);
    TManualWaitClock waitClock; // the held post is never given up
    QTimer pass;
    bool closedDuringPost = false;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        if (closedDuringPost || Server->Stalled() == 0)
            return;
        closedDuringPost = true;
        EXPECT_TRUE(Form->ServerBusy());
        EXPECT_FALSE(Form->close());
        EXPECT_TRUE(Form->isVisible());
        Server->Release();
    });
    pass.start(1);
    EXPECT_TRUE(Form->RecordResult(Problem(), 0));
    pass.stop();
    ASSERT_TRUE(closedDuringPost);
    EXPECT_TRUE(Form->isVisible());
    // The close held back comes now, and posts the item it leaves.
    for (int i = 0; i < 3 && Form->isVisible(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(Form->isVisible());
    // The record, then the close's own post of the item.
    EXPECT_EQ(Posts().size(), 2u);
}
