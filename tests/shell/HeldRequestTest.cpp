// What the student does while the course server is slow: a request the
// page started waits in a nested event loop, where clicks, keys and timers
// still arrive. Nothing done meanwhile may free or replace what the
// request's caller goes on with once the reply is in; the player answers
// keys afterwards, and every post the student made arrives once.
#include "CourseSession.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "graphkit/GraphManager.h"
#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKSDGrapherControls.h"
#include "page/QVKPopupStepWindows.h"
#include "platform/net/URL_Loader.h"
#include "platform/zip/ZipFixture.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKModalResult.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKProblem.h"
#include "problem/QVKSocratic.h"
#include "shell/FrmNavigation.h"
#include "shell/FrmPrintPreview.h"
#include "shell/ServerRetryDialogs.h"
#include "support/KeyScript.h"
#include "support/ManualWaitClock.h"
#include "support/MathServer.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#ifdef LEDGERLY_TEST_XCB
#include <xcb/xcb.h>
#endif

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

// The pausing item with a math image beside its field and another in the
// step Continue shows: the page asks the math server for each as its step
// is shown (the load, Continue, Similar Exercise), a random value in it.
QByteArray MathPausingItem()
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
                             "<var name=\"a\" type=\"int\"><constraint><limits><limit type=\"ge\">2</limit>"
                             "<limit type=\"le\">9</limit></limits></constraint></var>"
                             "<field name=\"x\" rule=\"numeric\"><solution><expr>1</expr></solution></field>"
                             "<mathimage name=\"m\" expr=\"~a*x\"/><mathimage name=\"n\" expr=\"~a+x\"/>"
                             "</objects><windows><window name=\"w\"><step name=\"ask\" pause=\"1\"><rvxml><document>"
                             "<text>One: </text><control br=\"0\">x</control><text>Math: </text><control br=\"0\">m</control>"
                             "</document></rvxml></step>"
                             "<step name=\"more\"><rvxml><document><text>Then: </text><control br=\"0\">n</control></document></rvxml></step>"
                             "</window></windows>"
                             "<layout type=\"full\"><frame window=\"w\"/></layout>"
                             "<controller><display step=\"ask\"/><display step=\"more\"/></controller></qvk>");
}

// The math pausing item with a popup step's link beside its field.
QByteArray PopupStepItem()
{
    QByteArray item = MathPausingItem();
    item.replace("<mathimage name=\"m\"",
                 "<popupstep name=\"p\" ishyperlink=\"1\" hyperlinktext=\"why\"><message><display step=\"note\"/>"
                 "</message></popupstep><mathimage name=\"m\"");
    item.replace("<text>Math: </text>", "<text>Read </text><control br=\"0\">p</control><text>Math: </text>");
    item.replace("</window></windows>", "<step name=\"note\"><rvxml><document><text>Note.</text></document></rvxml></step>"
                                        "</window></windows>");
    return item;
}

// The same, its steps shown by mouse-over (a rollover).
QByteArray RolloverItem()
{
    QByteArray item = PopupStepItem();
    item.replace("ishyperlink=\"1\"", "ishyperlink=\"1\" rollover=\"1\"");
    return item;
}

// A guided solution whose first step, which pauses, has a detour link.
QByteArray DetourItem()
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"guided\"/>"
                             "<objects><detourlink name=\"d\"/></objects>"
                             "<windows><window name=\"w\"><step name=\"intro\" pause=\"1\"><rvxml><document>"
                             "<text>First: </text><control br=\"0\">d</control></document></rvxml>"
                             "<detour><step name=\"why\"/></detour></step>"
                             "<step name=\"why\" pause=\"1\"><rvxml><document><text>Why.</text></document></rvxml></step>"
                             "<step name=\"end\"><rvxml><document><text>End.</text></document></rvxml></step>"
                             "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                             "<controller><display step=\"intro\"/><display step=\"end\"/></controller></qvk>");
}

// One socratic step with a hint of 20 points (read under finance only).
QByteArray HintItem()
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"socratic\"/>"
                             "<objects><field name=\"x\" rule=\"numeric\"><solution><expr>6</expr></solution></field></objects>"
                             "<windows><window name=\"w\">"
                             "<step name=\"ask\"><rvxml><document><text>Two times three: </text><control br=\"0\">x</control>"
                             "</document></rvxml><socratic navto=\"help\"><hint text=\"Add\" nav=\"help\" points=\"20\"/>"
                             "</socratic></step>"
                             "<step name=\"help\"><rvxml><document><text>Add three twice.</text></document></rvxml></step>"
                             "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout><controller>"
                             "<display step=\"ask\"/></controller></qvk>");
}

// A package: Exercise with a guided solution.
void WritePackage(const QString &Path, const QByteArray &Exercise)
{
    const QByteArray solution =
        "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"guided\"/><objects/>"
        "<windows><window name=\"w\"><step name=\"s\"><rvxml><document><text>Put 1.</text></document></rvxml></step>"
        "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
        "<controller><display step=\"s\"/></controller></qvk>";
    ASSERT_TRUE(WriteZipFixture(Path, {{QStringLiteral("_manifest.xml"),
                                        "<?xml version=\"1.0\"?>\n<corvpackage type=\"kvx\"><file type=\"qvkex\" "
                                        "name=\"ex.qvk\"/><file type=\"qvkgs\" name=\"gs.qvk\"/></corvpackage>"},
                                       {QStringLiteral("ex.qvk"), Exercise},
                                       {QStringLiteral("gs.qvk"), solution}}));
}

struct TFinance
{
    TQVKSubject Saved = TQVKProblem::Subject;
    explicit TFinance(bool On)
    {
        if (On)
            TQVKProblem::Subject = qvkSubjectFinance;
    }
    ~TFinance() { TQVKProblem::Subject = Saved; }
};

const char *const PausingExercises = R"(<navigation>
  <ex id="7" sectionid="4" file="pause.qvk"/>
  <ex id="9" file="b.qvk"/>
</navigation>)";
const char *const PausingHomework = R"(<HomeworkResults>
  <ex id="11" points="2" file="pause.qvk"/>
  <ex id="12" file="b.qvk"/>
</HomeworkResults>)";
const char *const PausingTest = R"(<testresults timelimit="600">
  <ex id="1" points="2" file="pause.qvk"/>
  <ex id="2" points="2" file="b.qvk"/>
</testresults>)";
const char *const DrawingHomework = R"(<HomeworkResults>
  <ex id="11" points="3" file="draw.qvk"/>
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
        QFile::copy(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/break-even-graph.qvk"), Root.filePath(QStringLiteral("draw.qvk")));
    }

    TQVKProblemPanel &Panel() { return *Form->Panel(); }

    // A fresh server and form on List, the way a student opens it.
    void OpenFresh(const char *List)
    {
        Form.reset();
        Server = std::make_unique<TCourseServer>(Root.path());
        Math = std::make_unique<TMathServer>();
        MathServer = Math->Url();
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

    // As WhileHeld, for the math server: every request of Start to it is
    // held until Action has run inside the first; what Action asks of the
    // server itself is answered at once.
    void WhileMathHeld(const std::function<void()> &Start, const std::function<void()> &Action)
    {
        TManualWaitClock waitClock;
        Math->Hold(true);
        QTimer pass;
        bool fired = false;
        QObject::connect(&pass, &QTimer::timeout, [&] {
            if (fired || Math->Held() == 0)
                return;
            fired = true;
            Math->Hold(false);
            Action();
            QCoreApplication::sendPostedEvents();
            Math->ReleaseHeld();
        });
        pass.start(1);
        Start();
        Settle();
        pass.stop();
        Math->Hold(false);
        Math->ReleaseHeld();
        EXPECT_TRUE(fired) << "no math request was held";
    }

    QPointer<TQVKEqEditorField> m_Field;
    std::unique_ptr<TMathServer> Math;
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
        // As the course page answers the button: the print dialog.
        {"Print Question", [](HeldRequest &, TQVKProblemPanel &P, TPlayerActiveForm &) { P.PrintProblem(QString()); }},
        {"the window's close", [](HeldRequest &, TQVKProblemPanel &, TPlayerActiveForm &F) { F.close(); }, true},
    };
}

// What a page of a kind of its own offers: they are fired in a wait on
// such a page.
const TAction HelpMeSolveThis{"Help Me Solve This", [](HeldRequest &, TQVKProblemPanel &P, TPlayerActiveForm &) {
                                  ASSERT_TRUE(P.CanOpenGuidedSolution());
                                  P.DoLearningAide(QStringLiteral("guidedsolution"));
                              }};
const TAction Hints{"the hint menu and a hint's purchase", [](HeldRequest &, TQVKProblemPanel &P, TPlayerActiveForm &) {
                        const std::vector<TQVKSocraticHint *> offered = P.OfferedHints();
                        ASSERT_EQ(offered.size(), 1u);
                        P.ShowHintsMenu();
                        EXPECT_FALSE(P.HintsMenu()->isVisible()) << "the hint menu opened inside the wait";
                        P.HintsMenu()->close();
                        // As a choice in a menu opened before the wait.
                        EXPECT_FALSE(P.TakeHint(offered.front())) << "a hint was bought inside the wait";
                    }};
const TAction DetourLink{"a detour link", [](HeldRequest &, TQVKProblemPanel &P, TPlayerActiveForm &F) {
                             auto *link = F.findChild<TQVKDetourLinkControl *>();
                             ASSERT_TRUE(link && link->isVisible());
                             TQVKProblem *problem = P.Problem();
                             const TQVKElement *step = problem->CurrentStep;
                             link->click();
                             // The detour starts from the event loop, which the wait runs.
                             QCoreApplication::sendPostedEvents();
                             EXPECT_EQ(P.Problem(), problem);
                             EXPECT_EQ(problem->CurrentStep, step) << "a detour started inside the wait";
                         }};
const TAction PopupStepLink{"a popup step's link", [](HeldRequest &, TQVKProblemPanel &, TPlayerActiveForm &F) {
                                auto *step = F.findChild<TQVKPopupStepPanel *>();
                                ASSERT_TRUE(step && step->Label() && step->Label()->isVisible());
                                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                                QApplication::sendEvent(step->Label(), &enter);
                                EXPECT_FALSE(step->PopupStepWindow) << "a popup step's window opened inside the wait";
                            }};
const TAction RolloverLink{"a popup step's link by mouse-over", [](HeldRequest &, TQVKProblemPanel &, TPlayerActiveForm &F) {
                               auto *step = F.findChild<TQVKPopupStepPanel *>();
                               ASSERT_TRUE(step && step->Label() && step->Label()->isVisible());
                               ASSERT_TRUE(step->PopupStep->Rollover);
                               QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), step->Label()->mapToGlobal(QPointF(1, 1)));
                               QApplication::sendEvent(step->Label(), &enter);
                               EXPECT_FALSE(step->RolloverWindow) << "a rollover's steps opened inside the wait";
                           }};

} // namespace

// A point of a graph's value, clicked on its window.
void ClickGraphAt(QWidget *W, TKVCustomGraph *G, double X, double Y)
{
    const QPoint at(G->AxisX()->ValueToPixel(X), G->AxisY()->ValueToPixel(Y));
    for (const auto &[type, buttons] : {std::pair{QEvent::MouseMove, Qt::MouseButtons(Qt::NoButton)},
                                        std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                        std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent e(type, QPointF(at), W->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(W, &e);
    }
}

// One rule for every wait: whatever holds the page (the course server's
// post of a record or of an item left, the math server's reply for a math
// image that Continue or Similar Exercise asked for), nothing fired in the
// wait frees, reloads or replaces the page its caller goes on with, opens
// a window that takes an answer already posted, opens a dialog that would
// hold the wait open, or shows or takes away a step of the page (a hint, a
// detour, a popup step's window). Every post arrives once.
TEST_F(HeldRequest, EveryActionDuringEveryKindOfWait)
{
    struct TWait
    {
        const char *Name;
        const char *List;
        bool Math; // the math server holds, else the course server's "/submit"
        std::function<void(HeldRequest &)> Prepare;
        std::function<void(HeldRequest &)> Start;
        // Afterwards: the item shown, its state, the posts made (each of
        // the item first shown).
        int ItemIndex;
        TQVKProblemState State;
        std::size_t Posts;
        // The only action fired in this wait; none: every one.
        std::vector<TAction> Only = {};
        // Writes the item "pause.qvk" instead of the pausing item.
        std::function<void(HeldRequest &)> WriteItem = {};
        // The item is read under the finance subject (socratic hints).
        bool Finance = false;
    };
    const auto checkPausing = [](HeldRequest &T) { T.CheckThePausingStep(); };
    const auto enterAgain = [](HeldRequest &T) { T.EnterAgainInTheField(); };
    const auto similar = [](HeldRequest &T) { Q_EMIT T.Panel().Button(B::btnSimilarExercise)->clicked(); };
    const auto nextItem = [](HeldRequest &T) { T.Panel().Navigation()->Button(1)->click(); };
    const auto write = [this](QByteArray (*Make)()) {
        return [this, Make](HeldRequest &) { Write(QStringLiteral("pause.qvk"), Make()); };
    };
    const auto package = [this](QByteArray (*Exercise)()) {
        return [this, Exercise](HeldRequest &) { WritePackage(Root.filePath(QStringLiteral("pause.qvk")), Exercise()); };
    };
    const TAction enlarge{"the drawing's enlarge button", [](HeldRequest &, TQVKProblemPanel &, TPlayerActiveForm &F) {
                              auto *button = F.findChild<TQVKSDGrapherButton *>();
                              ASSERT_TRUE(button);
                              button->click();
                          }};
    TAction printQuestion{};
    for (const TAction &a : Actions())
        if (std::string(a.Name) == "Print Question")
            printQuestion = a;
    const TWait waits[] = {
        {"exercise list, a record post", PausingExercises, false, checkPausing, enterAgain, 0, qvkComplete, 1},
        {"homework, a record post", PausingHomework, false, checkPausing, enterAgain, 0, qvkComplete, 1},
        {"exercise list, Continue's math request", PausingExercises, true, checkPausing, enterAgain, 0, qvkComplete, 1},
        {"homework, Continue's math request", PausingHomework, true, checkPausing, enterAgain, 0, qvkComplete, 1},
        // Similar Exercise twice among them.
        {"homework, Similar Exercise's math request", PausingHomework, true, {}, similar, 0, qvkWaitingInput, 1},
        {"homework, a drawing item's leave post", DrawingHomework, false, {}, nextItem, 1, qvkWaitingInput, 1, {enlarge}},
        {"a timed test, an item's leave post", PausingTest, false, {}, nextItem, 1, qvkWaitingInput, 1, {printQuestion}},
        // The page's own links and aides.
        {"exercise list, a package's record post", PausingExercises, false, checkPausing, enterAgain, 0, qvkComplete, 1,
         {HelpMeSolveThis}, package(PausingItem)},
        {"homework, Continue's math request, Help Me Solve This", PausingHomework, true, checkPausing, enterAgain, 0,
         qvkComplete, 1, {HelpMeSolveThis}, package(MathPausingItem)},
        {"homework, a socratic item's leave post", PausingHomework, false, {}, nextItem, 1, qvkWaitingInput, 1, {Hints},
         write(HintItem), true},
        {"a timed test, a guided solution's leave post", PausingTest, false, {}, nextItem, 1, qvkWaitingInput, 1,
         {DetourLink}, write(DetourItem)},
        {"homework, Continue's math request, a popup step", PausingHomework, true, checkPausing, enterAgain, 0,
         qvkComplete, 1, {PopupStepLink}, write(PopupStepItem)},
        {"homework, Continue's math request, a rollover popup step", PausingHomework, true, checkPausing, enterAgain, 0,
         qvkComplete, 1, {RolloverLink}, write(RolloverItem)},
    };
    for (const TWait &wait : waits) {
        if (wait.WriteItem) {
            ASSERT_NO_FATAL_FAILURE(wait.WriteItem(*this));
        } else
            Write(QStringLiteral("pause.qvk"), wait.Math ? MathPausingItem() : PausingItem());
        const TFinance finance(wait.Finance);
        for (const TAction &action : wait.Only.empty() ? Actions() : wait.Only) {
            SCOPED_TRACE(std::string(wait.Name) + ", " + action.Name);
            OpenFresh(wait.List);
            const std::string itemParam = wait.List == PausingExercises ? "exerciseId" : "item";
            const std::string item = wait.List == PausingExercises ? "7" : "1";
            TScriptedPresenter presenter;
            presenter.AnswerPopupsAsRead();
            // Were they to run: the preferences taken, the preview shut, a
            // leave or a hand-in confirmed, the print dialog cancelled, a
            // line drawn in the Graph Window and taken by OK.
            presenter.Answer(QStringLiteral("Preferences"), QDialog::Accepted);
            presenter.Answer(QStringLiteral("Print Preview"), 0);
            presenter.Answer(QStringLiteral("Print"), QDialog::Rejected);
            presenter.Answer(TQVKProblemPanelBase::SubmitKind, QMessageBox::Yes);
            presenter.Answer(TQVKProblemPanelBase::LeaveTestKind, QMessageBox::No);
            presenter.Answer(QStringLiteral("Hint confirmation"), qvkModalOK);
            bool drew = false;
            presenter.Answer(QStringLiteral("Graph Window"), [&](QObject *Dialog) {
                auto *window = qobject_cast<TfrmSDGrapher *>(Dialog);
                EXPECT_TRUE(window);
                if (!window)
                    return int(QDialog::Rejected);
                window->show();
                Settle();
                window->GraphControl->Manager()->SelectTool(2);
                ClickGraphAt(window->GraphWidget, window->GraphControl, 1, 4);
                ClickGraphAt(window->GraphWidget, window->GraphControl, 8, 32);
                drew = window->GraphControl->Manager()->GetObjectCount() > 0;
                window->accept();
                return int(QDialog::Accepted);
            });
            int submitted = 0;
            Panel().OnSubmitHomework = [&] { ++submitted; };
            Panel().OnLearningAide = [&](const QString &) { Panel().PrintAssignment(QStringLiteral("preview")); };
            if (wait.Prepare) {
                ASSERT_NO_FATAL_FAILURE(wait.Prepare(*this));
            }
            TQVKProblem *shown = Panel().Problem();
            ASSERT_NE(shown, nullptr);

            const auto start = [&] { wait.Start(*this); };
            const auto fire = [&] { action.Fire(*this, Panel(), *Form); };
            if (wait.Math)
                WhileMathHeld(start, fire);
            else
                WhileHeld("/submit", start, fire);

            // A close posts the homework item it leaves unfinished, once
            // the wait is over.
            const auto posts = Posts();
            ASSERT_EQ(posts.size(), wait.Posts + (action.Closes && wait.State != qvkComplete ? 1 : 0));
            if (!posts.empty()) {
                EXPECT_EQ(posts[0].Param(itemParam), item);
            }
            EXPECT_EQ(submitted, 0);
            EXPECT_EQ(presenter.Count(QStringLiteral("Print")), 0) << "a print dialog opened inside the wait";
            // A drawing taken after its item was posted goes with a later
            // post of that item, or was never taken.
            if (drew) {
                bool posted = false;
                for (std::size_t i = 1; i < posts.size(); ++i)
                    posted = posted || (posts[i].Param(itemParam) == item && posts[i].Param("data").find("line") != std::string::npos);
                EXPECT_TRUE(posted) << "a line drawn in the Graph Window during the post went nowhere";
            }
            if (action.Closes) {
                // The close waited for the wait, then went.
                EXPECT_FALSE(Form->isVisible());
                continue;
            }
            // The page the wait was made from is still the one shown (or
            // the one its caller moved to).
            if (wait.ItemIndex == 0) {
                EXPECT_EQ(Panel().Problem(), shown);
            }
            EXPECT_EQ(Panel().ItemIndex, wait.ItemIndex);
            ASSERT_NE(Panel().Problem(), nullptr);
            EXPECT_EQ(Panel().Problem()->State, wait.State);
            EXPECT_FALSE(Panel().LoadErrorShown());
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

// Saved answers that do not read are reported while their item loads, with
// no request running: the window's close and the server's report of a
// hand-in that come while that message is up (its own event loop runs
// them) wait for the load as they wait for a request, and go on once the
// page is built: the window closes, the summary shows.
TEST_F(HeldRequest, TheCloseAndTheHandInReportWaitForALoad)
{
    Write(QStringLiteral("broken.xml"), "<kvxreviewdata step=");
    const char *const list = R"(<testresults><ex id="1" points="2" file="pause.qvk" answers="broken.xml"/>
  <ex id="2" points="2" file="b.qvk"/></testresults>)";
    const struct
    {
        const char *Name;
        std::function<void(TPlayerActiveForm &)> Fire;
        bool Closes;
    } cases[] = {
        {"the window's close", [](TPlayerActiveForm &F) { EXPECT_FALSE(F.close()); }, true},
        {"the server's report of a hand-in",
         [](TPlayerActiveForm &F) { QCoreApplication::postEvent(&F, new QEvent(WM_QVK_HANDEDIN)); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedPresenter presenter;
        int submitted = 0;
        bool fired = false;
        presenter.Expect(QStringLiteral("Message"), [&](QObject *) {
            fired = true;
            c.Fire(*Form);
            QCoreApplication::sendPostedEvents();
            EXPECT_TRUE(Form->isVisible()) << "the window closed while its item loaded";
            EXPECT_EQ(submitted, 0) << "the summary came while the item loaded";
            EXPECT_TRUE(Posts().empty());
            return 0;
        });
        Form.reset();
        Server = std::make_unique<TCourseServer>(Root.path());
        Write(QStringLiteral("list.xml"), list);
        Form = std::make_unique<TPlayerActiveForm>();
        Form->resize(900, 640);
        Form->GetNavigationListURL = Server->Url(QStringLiteral("/list.xml"));
        Form->GetExerciseURL = Server->Url(QStringLiteral("/item?list=list.xml"));
        Form->GetResultsURL = Server->Url(QStringLiteral("/results?list=list.xml"));
        Form->SubmitURL = Server->Url(QStringLiteral("/submit"));
        Form->Panel()->OnSubmitTest = [&submitted] { ++submitted; };
        ShowAsThePlayerOpens(*Form);
        Form->Start();
        ASSERT_TRUE(fired) << "the saved answers read";
        for (int i = 0; i < 20 && (c.Closes ? Form->isVisible() : submitted == 0); ++i)
            Settle();
        if (c.Closes) {
            // Unread saved answers: nothing of the item is posted until the
            // student works on it.
            EXPECT_FALSE(Form->isVisible());
            EXPECT_TRUE(Posts().empty());
        } else {
            EXPECT_EQ(submitted, 1);
            EXPECT_NE(Form->Panel()->TestSummary(), nullptr);
        }
    }
}

#ifdef LEDGERLY_TEST_XCB
namespace {

xcb_atom_t Atom(xcb_connection_t *C, const char *Name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, std::uint16_t(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Asks a window to close as a window manager's close button asks it
// (WM_DELETE_WINDOW, through a connection of its own). Done once the
// program has had the message: the test looks from its event loop, never
// waiting inside a handler of its own.
class TWindowManagerClose : public QAbstractNativeEventFilter
{
public:
    TWindowManagerClose() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~TWindowManagerClose() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    void Ask(QWidget *Window)
    {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(c));
        m_Protocols = Atom(c, "WM_PROTOCOLS");
        m_Delete = Atom(c, "WM_DELETE_WINDOW");
        m_Id = xcb_window_t(Window->windowHandle()->winId());
        xcb_client_message_event_t close = {};
        close.response_type = XCB_CLIENT_MESSAGE;
        close.format = 32;
        close.window = m_Id;
        close.type = m_Protocols;
        close.data.data32[0] = m_Delete;
        close.data.data32[1] = XCB_CURRENT_TIME;
        // Checked: the server has sent the message on once the check
        // returns. A request only flushed before the connection closes can
        // be dropped with it, and the window never hears of the close.
        xcb_generic_error_t *error = xcb_request_check(
            c, xcb_send_event_checked(c, 0, m_Id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&close)));
        EXPECT_EQ(error, nullptr) << "the X server refused the close: error " << int(error->error_code);
        std::free(error);
        xcb_disconnect(c);
    }
    bool Done() const { return m_Done; }

    bool nativeEventFilter(const QByteArray &Type, void *Message, qintptr *) override
    {
        const auto *e = static_cast<const xcb_client_message_event_t *>(Message);
        if (m_Id && Type == "xcb_generic_event_t" && (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && e->window == m_Id
            && e->type == m_Protocols && e->data.data32[0] == m_Delete) {
            // The program's own filters (installed before this one) see it
            // after this one, in the same dispatch: they have once the
            // test's next look comes.
            m_Done = true;
        }
        return false;
    }

private:
    xcb_window_t m_Id = 0;
    xcb_atom_t m_Protocols = 0, m_Delete = 0;
    bool m_Done = false;
};

// How many looks from the event loop the test gives the close to reach
// the program before it says so and lets go, rather than hang: far more
// than any machine needs (each look is at least a millisecond apart).
constexpr int CloseLooks = 60000;

} // namespace

// The window manager's close while a modal window blocks the page (Qt
// drops a close asked then): while an answered praise popup is still up
// over the next step's math request, the close waits for the request and
// then goes; while Print Homework's preview is open, the printout stops as
// by the preview's Close and the close posts the student's item once. Real
// windows, real modal loops: an X display only.
TEST_F(HeldRequest, TheWindowManagersCloseUnderAModalWindow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the window manager's close is asked on an X display only";

    {
        SCOPED_TRACE("an answered praise popup over Continue's math request");
        // The step goes on at once to the one with a math image.
        QByteArray item = MathPausingItem();
        item.replace(" pause=\"1\"", "");
        Write(QStringLiteral("pause.qvk"), item);
        OpenFresh(PausingHomework);
        TManualWaitClock waitClock;
        Math->Hold(true);
        QPointer<QWidget> praise;
        TWindowManagerClose close;
        bool asked = false, released = false;
        int looks = 0;
        QTimer pass;
        QObject::connect(&pass, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!praise && modal && modal != Form->window()) {
                // The student answers the praise; it stays up, answered,
                // while the page goes on.
                praise = modal;
                QMetaObject::invokeMethod(modal, "done", Qt::DirectConnection, Q_ARG(int, 1));
                return;
            }
            if (!asked && Math->Held() > 0) {
                asked = true;
                ASSERT_TRUE(praise && praise->isVisible() && QApplication::activeModalWidget() == praise)
                    << "no answered popup over the request";
                close.Ask(Form.get());
            } else if (asked && !released && (close.Done() || ++looks > CloseLooks)) {
                released = true;
                EXPECT_TRUE(close.Done()) << "the window manager's close never reached the program";
                EXPECT_TRUE(Form->isVisible()) << "the close did not wait for the request";
                Math->Hold(false);
                Math->ReleaseHeld();
            }
        });
        pass.start(1);
        // The right answer checked: the praise, then the next step.
        TQVKEqEditorField *field = FirstField();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->TypeText(QStringLiteral("1"));
        Key(Qt::Key_Return);
        pass.stop();
        Math->Hold(false);
        Math->ReleaseHeld();
        ASSERT_TRUE(asked) << "no math request was held";
        for (int i = 0; i < 20 && Form->isVisible(); ++i)
            Settle();
        EXPECT_FALSE(Form->isVisible()) << "the window manager's close was dropped";
        ASSERT_EQ(Posts().size(), 1u);
        EXPECT_EQ(Posts()[0].Param("item"), "1");
    }
    {
        SCOPED_TRACE("Print Homework's preview");
        Write(QStringLiteral("pause.qvk"), PausingItem());
        OpenFresh(TwoFieldHomework);
        TQVKProblemPanel &panel = Panel();
        panel.ShowPrintHomework = true;
        panel.UpdateAll();
        panel.OnLearningAide = [&panel](const QString &) { panel.PrintAssignment(QStringLiteral("preview")); };
        FirstField()->TypeText(QStringLiteral("4321"));
        TWindowManagerClose close;
        bool asked = false;
        int looks = 0;
        QTimer pass;
        QObject::connect(&pass, &QTimer::timeout, [&] {
            auto *preview = qobject_cast<TfrmPrintPreview *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            if (!asked) {
                asked = true;
                close.Ask(Form.get());
            } else if (close.Done() || ++looks > CloseLooks) {
                ADD_FAILURE() << (close.Done() ? "the preview stayed open" : "the window manager's close never reached the program");
                preview->reject();
            }
        });
        pass.start(1);
        panel.Button(B::btnPrintHomework)->click();
        pass.stop();
        ASSERT_TRUE(asked) << "no preview opened";
        for (int i = 0; i < 20 && Form->isVisible(); ++i)
            Settle();
        EXPECT_FALSE(Form->isVisible()) << "the window manager's close was dropped";
        EXPECT_FALSE(panel.PrintoutRunning());
        // Item 12 only as the printout itself reports a homework item it
        // opened, never as the close's.
        std::vector<TCourseServer::TRequest> student;
        for (const auto &post : Posts())
            if (post.Param("item") == "1")
                student.push_back(post);
        ASSERT_EQ(student.size(), 1u);
        EXPECT_NE(student[0].Param("data").find("4321"), std::string::npos) << student[0].Param("data");
    }
}
#endif
