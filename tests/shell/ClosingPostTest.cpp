// Closing the window with work on the item shown: the close posts it while
// the window is still up, with the retry dialogs and the final message of
// every post, and the window goes once the post was delivered or the
// student was told it was not.
#include "CourseSession.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKObjectManager.h"
#include "shell/ServerRetryDialogs.h"
#include "support/ScriptedPresenter.h"

#include <QCoreApplication>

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
