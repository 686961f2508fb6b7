// What the student does while the course server is slow: a request the
// page started waits in a nested event loop, where clicks, keys and timers
// still arrive. Nothing done meanwhile may free or replace what the
// request's caller goes on with once the reply is in; the player answers
// keys afterwards, and every post the student made arrives once.
#include "CourseSession.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmNavigation.h"
#include "shell/ServerRetryDialogs.h"
#include "support/KeyScript.h"
#include "support/ManualWaitClock.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>

namespace {

using B = TQVKProblemPanel::TButton;

// One field, x = 1, asked in a step that pauses: the first Enter checks
// it, the second goes on, which completes the problem and posts its record
// from inside the field's own key handler.
QByteArray PausingItem()
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
                             "<field name=\"x\" rule=\"numeric\"><solution><expr>1</expr></solution></field>"
                             "</objects><windows><window name=\"w\"><step name=\"ask\" pause=\"1\"><rvxml><document>"
                             "<text>One: </text><control br=\"0\">x</control>"
                             "</document></rvxml></step></window></windows>"
                             "<layout type=\"full\"><frame window=\"w\"/></layout>"
                             "<controller><display step=\"ask\"/></controller></qvk>");
}

const char *const PausingExercises = R"(<navigation>
  <ex id="7" sectionid="4" file="pause.qvk"/>
  <ex id="9" file="b.qvk"/>
</navigation>)";
const char *const PausingHomework = R"(<HomeworkResults>
  <ex id="11" points="2" file="pause.qvk"/>
  <ex id="12" file="b.qvk"/>
</HomeworkResults>)";
const char *const TwoFieldHomework = R"(<HomeworkResults>
  <ex id="11" points="2" file="two.qvk"/>
  <ex id="12" file="b.qvk"/>
</HomeworkResults>)";

class HeldRequest : public CourseSession
{
public:
    void SetUp() override
    {
        CourseSession::SetUp();
        Write(QStringLiteral("pause.qvk"), PausingItem());
        Write(QStringLiteral("two.qvk"), TwoFieldItem(11, 12));
    }

    TQVKProblemPanel &Panel() { return *Form->Panel(); }

    // A fresh server and form on List, the way a student opens it.
    void OpenFresh(const char *List)
    {
        Form.reset();
        Server = std::make_unique<TCourseServer>(Root.path());
        Open(List);
        Form->EmailGraphURL = Server->Url(QStringLiteral("/graph"));
        Form->GetPrintQuestionHeaderURL = Server->Url(QStringLiteral("/header"));
        ShowAsThePlayerOpens(*Form);
    }

    TQVKEqEditorField *FirstField()
    {
        for (const auto &info : Panel().Problem()->ObjectManager->ControlInfos)
            if (auto *field = dynamic_cast<TQVKEqEditorField *>(info->Control.data()))
                return field;
        return nullptr;
    }

    // Checks the pausing item's answer with Enter in its field: the step
    // pauses, nothing is posted yet. The field stays for the next Enter.
    void CheckThePausingStep()
    {
        m_Field = FirstField();
        ASSERT_NE(m_Field, nullptr);
        m_Field->setFocus();
        m_Field->TypeText(QStringLiteral("1"));
        Key(Qt::Key_Return);
        ASSERT_EQ(Panel().Problem()->State, qvkPaused);
        ASSERT_EQ(Posts().size(), 0u);
    }

    // The second Enter in the field: the problem completes and its record
    // is posted from inside the field's key handler.
    void EnterAgainInTheField()
    {
        ASSERT_TRUE(m_Field);
        m_Field->setFocus();
        Key(Qt::Key_Return);
    }

    // Requests to PathSuffix are held; Start makes one, and Action runs
    // once, from inside the wait, while the server holds it. Then the
    // request goes on.
    void WhileHeld(const std::string &PathSuffix, const std::function<void()> &Start,
                   const std::function<void()> &Action)
    {
        Server->Fail(PathSuffix, TFault::StallThenServe);
        TManualWaitClock waitClock; // the held request is never given up
        QTimer pass;
        bool fired = false;
        QObject::connect(&pass, &QTimer::timeout, [&] {
            if (fired || Server->Stalled() == 0)
                return;
            fired = true;
            Action();
            // What the action posted to the event loop (a Try Again, a
            // window's close) runs inside the wait too.
            QCoreApplication::sendPostedEvents();
            Server->Release();
        });
        pass.start(1);
        Start();
        Settle();
        pass.stop();
        EXPECT_TRUE(fired) << "no request to " << PathSuffix << " was held";
    }

    // The keyboard still works: Tab moves the keys on.
    void ExpectKeysAnswered()
    {
        QWidget *before = QApplication::focusWidget();
        ASSERT_NE(before, nullptr) << "no widget has the keyboard";
        Key(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), before) << "Tab did not move the keys";
    }

    QPointer<TQVKEqEditorField> m_Field;
};

// What a student may fire while a request waits: the panel's buttons, the
// navigation bar, the host's item moves, the context menu, the print
// buttons, and the window's close (which waits for the request instead).
struct TAction
{
    const char *Name;
    std::function<void(HeldRequest &, TQVKProblemPanel &, TPlayerActiveForm &)> Fire;
    bool Closes = false;
};

std::vector<TAction> Actions()
{
    const auto button = [](B Which) {
        // Fired whatever the button shows now: a click taken just before
        // the request began arrives in its wait.
        return [=](HeldRequest &, TQVKProblemPanel &P, TPlayerActiveForm &) { Q_EMIT P.Button(Which)->clicked(); };
    };
    return {
        {"the navigation bar's next item", [](HeldRequest &, TQVKProblemPanel &P, TPlayerActiveForm &) {
             P.Navigation()->Button(1)->click();
         }},
        {"the navigation bar's arrows", [](HeldRequest &, TQVKProblemPanel &P, TPlayerActiveForm &) {
             P.Navigation()->NextButton()->click();
             P.Navigation()->PrevButton()->click();
         }},
        {"Similar Exercise", button(B::btnSimilarExercise)},
        {"Back to Exercise", button(B::btnBackToEx)},
        {"Next Exercise", button(B::btnNextExercise)},
        {"Next Question", button(B::btnNextQuestion)},
        {"Previous Question", button(B::btnPrevQuestion)},
        {"Go to (the host's item)", [](HeldRequest &, TQVKProblemPanel &, TPlayerActiveForm &F) { F.SetCurQuestion(2); }},
        {"Start Over", button(B::btnStartOver)},
        {"Try Again", [](HeldRequest &, TQVKProblemPanel &P, TPlayerActiveForm &) { P.TryAgainClicked(); }},
        {"Reload", button(B::btnReload)},
        {"Preferences", [](HeldRequest &, TQVKProblemPanel &P, TPlayerActiveForm &) { P.ShowPreferences(); }},
        {"Print Homework", button(B::btnPrintHomework)},
        {"Print Test", button(B::btnPrintTest)},
        {"Submit Work", button(B::btnSubmitWork)},
        {"Submit Test", button(B::btnSubmitTest)},
        {"the window's close", [](HeldRequest &, TQVKProblemPanel &, TPlayerActiveForm &F) { F.close(); }, true},
    };
}

} // namespace

TEST_F(HeldRequest, EveryLoadingActionDuringARecordPostFromAnAnswersEnter)
{
    struct TList
    {
        const char *Name;
        const char *List;
        const char *ItemParam;
        const char *Item;
    };
    const TList lists[] = {
        {"exercise list", PausingExercises, "exerciseId", "7"},
        {"homework", PausingHomework, "item", "1"},
    };
    for (const TList &list : lists) {
        for (const TAction &action : Actions()) {
            SCOPED_TRACE(std::string(list.Name) + ", " + action.Name);
            OpenFresh(list.List);
            TScriptedPresenter presenter;
            presenter.AnswerPopupsAsRead();
            // Were they to run: the preferences taken, the preview shut, a
            // leave or a hand-in confirmed.
            presenter.Answer(QStringLiteral("Preferences"), QDialog::Accepted);
            presenter.Answer(QStringLiteral("Print Preview"), 0);
            presenter.Answer(TQVKProblemPanelBase::SubmitKind, QMessageBox::Yes);
            int submitted = 0;
            Panel().OnSubmitHomework = [&] { ++submitted; };
            Panel().OnLearningAide = [&](const QString &) { Panel().PrintAssignment(QStringLiteral("preview")); };
            ASSERT_NO_FATAL_FAILURE(CheckThePausingStep());
            TQVKProblem *shown = Panel().Problem();

            WhileHeld("/submit", [&] { EnterAgainInTheField(); }, [&] { action.Fire(*this, Panel(), *Form); });

            const auto posts = Posts();
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_EQ(posts[0].Param(list.ItemParam), list.Item);
            EXPECT_EQ(submitted, 0);
            if (action.Closes) {
                // The close waited for the post, then went.
                EXPECT_FALSE(Form->isVisible());
                continue;
            }
            // The page the post was made from is still the one shown.
            EXPECT_EQ(Panel().Problem(), shown);
            EXPECT_EQ(Panel().ItemIndex, 0);
            EXPECT_EQ(Panel().Problem()->State, qvkComplete);
            EXPECT_TRUE(Form->isVisible());
            ExpectKeysAnswered();
        }
    }
}

// Each kind of request the page makes, held while the student clicks the
// navigation bar's next item: the click does nothing, and the request's
// caller goes on with the page it started from.
TEST_F(HeldRequest, TheNavigationBarDuringEveryKindOfRequest)
{
    struct TCase
    {
        const char *Name;
        const char *List;
        std::string Path;
        // Makes the request (after Prepare).
        std::function<void(HeldRequest &, TPlayerActiveForm &)> Start;
        // The item shown once it is over, and the posts made.
        int ItemIndex;
        std::size_t Posts;
        std::function<void(HeldRequest &, TPlayerActiveForm &)> Prepare = {};
        bool Closes = false;
    };
    const auto typeFour = [](HeldRequest &T, TPlayerActiveForm &) { T.FirstField()->TypeText(QStringLiteral("4")); };
    const TCase cases[] = {
        {"a record post", PausingExercises, "/submit", [](HeldRequest &T, TPlayerActiveForm &) { T.EnterAgainInTheField(); },
         0, 1, [](HeldRequest &T, TPlayerActiveForm &) { T.CheckThePausingStep(); }},
        {"a leave post", TwoFieldHomework, "/submit",
         // Left unfinished: the warning's No reports it, and so does the move.
         [](HeldRequest &, TPlayerActiveForm &F) { F.Panel()->Button(B::btnNextExercise)->click(); }, 1, 2, typeFour},
        {"the close's post", TwoFieldHomework, "/submit", [](HeldRequest &, TPlayerActiveForm &F) { F.close(); }, 0, 1,
         typeFour, true},
        {"a navigation list", PausingExercises, "/list.xml", [](HeldRequest &, TPlayerActiveForm &F) { F.Start(); }, 0, 0},
        // The untouched item left is posted as such.
        {"saved answers", TwoFieldHomework, "/results", [](HeldRequest &, TPlayerActiveForm &F) { F.SelectItem(1); }, 1,
         1},
        {"an item's download", PausingExercises, "/item",
         [](HeldRequest &, TPlayerActiveForm &F) { F.Panel()->Navigation()->Button(1)->click(); }, 1, 0},
        {"a graph image", PausingExercises, "/graph",
         [](HeldRequest &, TPlayerActiveForm &F) {
             QImage graph(8, 8, QImage::Format_RGB32);
             graph.fill(Qt::white);
             F.EmailGraph(graph);
         },
         0, 0},
        {"a print header", PausingExercises, "/header",
         [](HeldRequest &, TPlayerActiveForm &F) {
             QString header;
             F.GetQuestionHeader(0, header);
         },
         0, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        OpenFresh(c.List);
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        presenter.Answer(TQVKProblemPanelBase::LeaveKind, QMessageBox::No);
        presenter.Answer(TPlayerActiveForm::GraphErrorKind, QMessageBox::Ok);
        if (c.Prepare) {
            ASSERT_NO_FATAL_FAILURE(c.Prepare(*this, *Form));
        }
        Server->Reply("/graph", "OK\r\ngraph.gif");
        const int before = Panel().ItemIndex;

        WhileHeld(c.Path, [&] { c.Start(*this, *Form); }, [&] {
            // The button of the item after the one shown when it began.
            Panel().Navigation()->Button(before + 1)->click();
        });

        EXPECT_EQ(Posts().size(), c.Posts);
        if (c.Closes) {
            EXPECT_FALSE(Form->isVisible());
            continue;
        }
        EXPECT_EQ(Panel().ItemIndex, c.ItemIndex);
        ASSERT_NE(Panel().Problem(), nullptr);
        EXPECT_FALSE(Panel().LoadErrorShown());
        ExpectKeysAnswered();
    }
}
