// Closing the window with work on the item shown: the close posts it while
// the window is still up, with the retry dialogs and the final message of
// every post, and the window goes once the post was delivered or the
// student was told it was not.
#include "CourseSession.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKObjectManager.h"
#include "shell/FrmNavigation.h"
#include "shell/ServerRetryDialogs.h"
#include "support/KeyScript.h"
#include "support/ManualWaitClock.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

using TFault = TCourseServer::TFault;
constexpr int Retry = TdlgServerRetry::RetryResult;
constexpr int TryLater = TdlgServerRetry::TryLaterResult;

class ClosingPost : public CourseSession
{
protected:
    // Types Text into the first answer field of the item shown.
    void TypeIntoFirstField(const QString &Text)
    {
        for (const auto &info : Form->Panel()->Problem()->ObjectManager->ControlInfos)
            if (auto *field = dynamic_cast<TQVKEqEditorField *>(info->Control.data())) {
                field->TypeText(Text);
                return;
            }
        ADD_FAILURE() << "no answer field";
    }
};

// Two items, the first an exercise of two fields (a guided solution, as
// the sessions' first item is, never records).
const char *const TwoItemTest = R"(<testresults><ex id="1" points="2" file="two.qvk"/>
  <ex id="2" points="2" file="b.qvk"/></testresults>)";
const char *const TwoItemHomework = R"(<HomeworkResults><ex id="11" points="2" file="two.qvk"/>
  <ex id="12" file="b.qvk"/></HomeworkResults>)";

struct TCloseCase
{
    const char *Name;
    const char *List;
    // Breaks the server before the close.
    std::function<void(TCourseServer &)> Break;
    // Mends it while the second retry dialog is up (nothing for a fault
    // that runs out by itself).
    std::function<void(TCourseServer &)> Mend;
    // The student's answers to the retry dialogs, in order; a final message
    // follows when the post was not delivered.
    std::vector<int> Answers;
    bool Delivered;
    // Posts that reach the server (a refused one never does); the last is
    // the one delivered.
    std::size_t Reached;
};

} // namespace

TEST_F(ClosingPost, TheCloseDeliversTheItemOnceWithTheRetriesOrTellsTheStudent)
{
    const auto failTwice = [](TFault Fault) { return [=](TCourseServer &S) { S.Fail("/submit", Fault, 2); }; };
    const auto sayTwice = [](TCourseServer &S) { S.Reply("/submit", "ERROR:NOTSAVED", 2); };
    const auto refuse = [](TCourseServer &S) { S.Stop(); };
    const auto listen = [](TCourseServer &S) { ASSERT_TRUE(S.Restart()); };
    const auto nothing = [](TCourseServer &) {};
    const TCloseCase cases[] = {
        {"test, status 500", TwoItemTest, failTwice(TFault::ServerError), nothing, {Retry, Retry}, true, 3},
        {"test, ERROR:", TwoItemTest, sayTwice, nothing, {Retry, Retry}, true, 3},
        {"test, refused", TwoItemTest, refuse, listen, {Retry, Retry}, true, 1},
        {"homework, status 500", TwoItemHomework, failTwice(TFault::ServerError), nothing, {Retry, Retry}, true, 3},
        {"homework, ERROR:", TwoItemHomework, sayTwice, nothing, {Retry, Retry}, true, 3},
        {"homework, refused", TwoItemHomework, refuse, listen, {Retry, Retry}, true, 1},
        {"homework, try later", TwoItemHomework, [](TCourseServer &S) { S.Fail("/submit", TFault::ServerError, -1); },
         nothing, {TryLater}, false, 1},
    };
    for (const TCloseCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Server = std::make_unique<TCourseServer>(Root.path());
        Write(QStringLiteral("two.qvk"), TwoFieldItem(1, 2));
        Open(c.List);
        TypeIntoFirstField(QStringLiteral("4321"));
        c.Break(*Server);
        const std::size_t before = Posts().size();

        TScriptedPresenter presenter;
        for (std::size_t i = 0; i < c.Answers.size(); ++i)
            presenter.Expect(TdlgServerRetry::Kind, [&, i](QObject *Dialog) {
                // The student answers with the window and the work still up.
                EXPECT_TRUE(Form->isVisible());
                EXPECT_EQ(Form->Panel()->ItemIndex, 0);
                if (i == 1)
                    c.Mend(*Server);
                TScriptedPresenter::Close(Dialog, c.Answers[i]);
                return c.Answers[i];
            });
        if (!c.Delivered)
            presenter.Expect(TdlgServerRetryFinal::Kind, [&](QObject *Dialog) {
                EXPECT_TRUE(Form->isVisible());
                TScriptedPresenter::Close(Dialog, 1);
                return 1;
            });

        // The close waits for the post, which runs from the event loop.
        EXPECT_FALSE(Form->close());
        EXPECT_TRUE(Form->isVisible());
        QCoreApplication::processEvents();
        EXPECT_FALSE(Form->isVisible());
        EXPECT_FALSE(presenter.Pending()) << presenter.Transcript().toStdString();

        const std::vector<TCourseServer::TRequest> posts = Posts();
        ASSERT_EQ(posts.size(), before + c.Reached);
        // What was posted is the item with the student's work on it.
        EXPECT_EQ(posts.back().Param("item"), "1");
        EXPECT_NE(posts.back().Param("data").find("4321"), std::string::npos) << posts.back().Param("data");
        // The form going after the close posts nothing more.
        Form.reset();
        EXPECT_EQ(Posts().size(), posts.size());
    }
}

// Nothing to post (a review, or no address to post to): the window closes
// at once.
TEST_F(ClosingPost, NothingToPostClosesAtOnce)
{
    Write(QStringLiteral("two.qvk"), TwoFieldItem(1, 2));
    Open(TwoItemHomework);
    Form->SubmitURL.clear();
    TScriptedPresenter presenter;
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Form->isVisible());
}

// While the close's post waits (and between its tries), the page takes no
// answer and no action: what the student sees is what was posted. The
// retry dialog still reaches the student over it.
TEST_F(ClosingPost, NothingTypedOrClickedWhileTheClosesPostWaitsIsLost)
{
    Write(QStringLiteral("two.qvk"), TwoFieldItem(11, 12));
    Open(TwoItemHomework);
    ShowAsThePlayerOpens(*Form);
    std::vector<TQVKEqEditorField *> fields;
    for (const auto &info : Form->Panel()->Problem()->ObjectManager->ControlInfos)
        if (auto *field = dynamic_cast<TQVKEqEditorField *>(info->Control.data()))
            fields.push_back(field);
    ASSERT_EQ(fields.size(), 2u);
    fields[0]->TypeText(QStringLiteral("11"));
    fields[1]->TypeText(QStringLiteral("7"));
    fields[1]->setFocus();

    // The first try fails; the Retry's try is held while the student goes
    // on working.
    Server->Fail("/submit", TFault::ServerError);
    Server->Fail("/submit", TFault::StallThenServe);
    TManualWaitClock waitClock; // the held post is never given up
    TScriptedPresenter presenter;
    presenter.Expect(TdlgServerRetry::Kind, Retry);
    QTimer pass;
    bool held = false;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        if (held || Server->Stalled() == 0)
            return;
        held = true;
        TQVKProblemPanel &panel = *Form->Panel();
        // A key goes where a person's key goes: to the widget with the
        // keys, else to the active window.
        const auto press = [](int Code, const QString &Text) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            ASSERT_NE(target, nullptr);
            QKeyEvent down(QEvent::KeyPress, Code, Qt::NoModifier, Text);
            QApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, Code, Qt::NoModifier, Text);
            QApplication::sendEvent(target, &up);
        };
        fields[1]->setFocus();
        press(Qt::Key_9, QStringLiteral("9"));
        panel.Button(TQVKProblemPanel::btnCheckAnswer)->click();
        panel.Navigation()->Button(1)->click();
        press(Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::sendPostedEvents();
        // Shown greyed while it waits.
        EXPECT_FALSE(panel.Form()->isEnabled());
        EXPECT_TRUE(Form->isVisible());
        Server->Release();
    });
    pass.start(1);
    EXPECT_FALSE(Form->close());
    Settle();
    pass.stop();
    ASSERT_TRUE(held);
    EXPECT_FALSE(presenter.Pending()) << presenter.Transcript().toStdString();
    // Nothing else opened: no check's popup, no leaving's warning.
    EXPECT_EQ(presenter.Shown.size(), 1u) << presenter.Transcript().toStdString();
    EXPECT_FALSE(Form->isVisible());

    const auto posts = Posts();
    ASSERT_EQ(posts.size(), 2u);
    // The item as the student left it at the close, unfinished: "7", not
    // "79", and no check made in the wait.
    const std::string data = posts.back().Param("data");
    EXPECT_NE(data.find("value=\"7\" name=\"y\""), std::string::npos) << data;
    EXPECT_EQ(data.find("79"), std::string::npos) << data;
    EXPECT_EQ(posts.back().Param("state"), "1");
    EXPECT_EQ(Form->Panel()->ItemIndex, 0);
    Form.reset();
    EXPECT_EQ(Posts().size(), 2u);
}

// The window closed while Print Homework or Print Test builds its printout
// (an item's file held by the server): the printout stops, the student's
// item comes back, and the close posts that item once, with what the
// student typed; the close posts none of the printout's items.
TEST_F(ClosingPost, ACloseDuringAPrintoutPostsTheStudentsItemOnce)
{
    const struct
    {
        const char *Name;
        const char *List;
        TQVKProblemPanel::TButton Button;
    } cases[] = {
        {"Print Homework", R"(<HomeworkResults><ex id="11" points="2" file="two.qvk"/>
  <ex id="12" file="b.qvk"/><ex id="13" file="c.qvk"/></HomeworkResults>)",
         TQVKProblemPanel::btnPrintHomework},
        {"Print Test, timed", R"(<testresults timelimit="600"><ex id="1" points="2" file="two.qvk"/>
  <ex id="2" points="2" file="b.qvk"/><ex id="3" points="2" file="c.qvk"/></testresults>)",
         TQVKProblemPanel::btnPrintTest},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Form.reset();
        Server = std::make_unique<TCourseServer>(Root.path());
        Write(QStringLiteral("two.qvk"), TwoFieldItem(1, 2));
        Open(c.List);
        TQVKProblemPanel &panel = *Form->Panel();
        panel.ShowPrintHomework = panel.ShowPrintTest = true;
        panel.UpdateAll();
        panel.OnLearningAide = [&panel](const QString &) { panel.PrintAssignment(QStringLiteral("preview")); };
        ShowAsThePlayerOpens(*Form);
        TypeIntoFirstField(QStringLiteral("4321"));
        ASSERT_TRUE(Posts().empty());

        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        // Reached only by a printout the close did not stop.
        presenter.Answer(QStringLiteral("Print Preview"), 0);
        // Item 2's file is held; the student closes the window meanwhile.
        Server->Fail("/item", TFault::StallThenServe);
        TManualWaitClock waitClock; // the held download is never given up
        QTimer pass;
        bool closed = false;
        QObject::connect(&pass, &QTimer::timeout, [&] {
            if (closed || Server->Stalled() == 0)
                return;
            closed = true;
            EXPECT_FALSE(Form->close());
            QCoreApplication::sendPostedEvents();
            Server->Release();
        });
        pass.start(1);
        QAbstractButton *print = panel.Button(c.Button);
        ASSERT_TRUE(print->isVisible());
        print->click();
        pass.stop();
        ASSERT_TRUE(closed) << "no item's file was held";
        for (int i = 0; i < 20 && Form->isVisible(); ++i)
            Settle();
        EXPECT_FALSE(Form->isVisible());
        EXPECT_FALSE(panel.PrintoutRunning());
        EXPECT_EQ(presenter.Count(QStringLiteral("Print Preview")), 0);

        const auto posts = Posts();
        const auto of = [&posts](const char *Item) {
            std::vector<TCourseServer::TRequest> out;
            for (const auto &post : posts)
                if (post.Param("item") == Item)
                    out.push_back(post);
            return out;
        };
        const auto student = of("1");
        ASSERT_EQ(student.size(), 1u);
        EXPECT_NE(student[0].Param("data").find("4321"), std::string::npos) << student[0].Param("data");
        // Item 2 only as the printout itself reports a homework item it
        // opened (never as the close's), and nothing of item 3, which the
        // stopped printout never reached.
        EXPECT_LE(of("2").size(), 1u);
        EXPECT_TRUE(of("3").empty());
        EXPECT_EQ(panel.ItemIndex, 0);
        Form.reset();
        EXPECT_EQ(Posts().size(), posts.size());
    }
}
