// Socratic exercises and the rendering of shown steps: the hints' XML and
// point values, the problem's points, taken hints and path, navigation by
// Continue and by hints (with their headers), link hints, the solution hint
// that completes, cycles of targets, the replay of a saved path, and the
// rendering of every shown step (a taken detour, taken hints) into views of
// their own, the play state left as it was.

#include "PageTestSupport.h"
#include "support/ScriptedPresenter.h"

#include "AnswerTestKind.h"
#include "problem/QVKSocratic.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace pagetest;

namespace {

QString View(TQVKFramePanel *Panel)
{
    QString text;
    const TRVItemContainer &items = Panel->RichDocument().Items;
    for (int i = 0; i < items.Count(); ++i)
        if (items.Item(i).IsText() && !items.Item(i).ItemText.isEmpty())
            text += items.Item(i).ItemText + QLatin1Char('|');
    return text;
}

QString Step(const QString &Name, const QString &Items, const QString &Socratic = QString(),
             const QString &Attrs = QString())
{
    return QStringLiteral("<step name=\"%1\"%2>").arg(Name, Attrs) + Socratic + Rvxml(Items)
           + QStringLiteral("</step>");
}

QString Text(const QString &T) { return QStringLiteral("<text>%1</text>").arg(T); }

// intro -> ask (a1) -> ask2 (a3) -> fin; from ask2 the hint "via" leads to
// via -> back (a2) -> fin. "sol" is the solution step, a dead end.
QString SocraticDoc()
{
    const QString soln = QStringLiteral(" solnstep=\"sol\" solnpts=\"40\"");
    const QString steps =
        Step("intro", Text("Intro"), "<socratic navto=\"ask\"/>")
        + Step("ask", Text("Ask") + "<control br=\"0\">a1</control>",
               "<socratic navto=\"ask2\"" + soln + ">"
               "<hint text=\"Go via\" summary=\"Via\" nav=\"via\" points=\"10\" group=\"g\"/>"
               "<hint text=\"Formula please\" summary=\"Formula\" nav=\"formula\" points=\"5\" link=\"1\"/>"
               "</socratic>")
        + Step("ask2", Text("Ask again") + "<control br=\"0\">a3</control>",
               "<socratic navto=\"fin\"" + soln + "><hint text=\"Go via\" summary=\"Via\" nav=\"via\" points=\"10\"/>"
               "<hintinc text=\"Loop\" nav=\"cyA\" points=\"3\"/></socratic>")
        + Step("via", Text("Via step"), "<socratic navto=\"back\"" + soln + "/>")
        + Step("back", Text("Back") + "<control br=\"0\">a2</control>", "<socratic navto=\"fin\"" + soln + "/>")
        + Step("fin", Text("Finished"))
        + Step("formula", Text("The formula"))
        + Step("sol", Text("Solution"), "<socratic/>")
        + Step("cyA", Text("Cycle A"), "<socratic navto=\"cyB\"/>")
        + Step("cyB", Text("Cycle B"), "<socratic navto=\"cyA\"/>");
    return QStringLiteral("<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"socratic\"/><objects>"
                          "<testans name=\"a1\"/><testans name=\"a2\"/><testans name=\"a3\"/></objects>"
                          "<windows><window name=\"w\">")
           + steps
           + QStringLiteral("</window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                            "<controller><display step=\"intro\"/><display step=\"ask\"/></controller></qvk>");
}

class Socratic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallQVKFramePanels();
        Page.resize(812, 600);
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Hints play only under the finance subject; set before the problem
    // reads its steps, put back after every test.
    struct TSubject
    {
        TQVKSubject Saved = TQVKProblem::Subject;
        explicit TSubject(TQVKSubject S) { TQVKProblem::Subject = S; }
        ~TSubject() { TQVKProblem::Subject = Saved; }
    } Finance{qvkSubjectFinance};

    void Play(TQVKProblem &P, QWidget &OnPage, const QByteArray &Review = QByteArray())
    {
        LoadText(P, SocraticDoc());
        ASSERT_TRUE(!P.LoadMessages || P.LoadMessages->isEmpty()) << P.LoadMessages->join('\n').toStdString();
        if (!Review.isEmpty()) {
            P.LoadReviewDataFromStream(Review);
            P.HomeworkMode = true;
        }
        P.Display(&OnPage);
    }
    TQVKFramePanel *Frame(TQVKProblem &P) const
    {
        return qobject_cast<TQVKFramePanel *>(P.LayoutManager->GetFrame(0)->PanelObject.data());
    }
    TQVKStep *Current() { return dynamic_cast<TQVKStep *>(Problem.CurrentStep); }
    TQVKSocraticHint *Hint(const QString &Target) { return Current()->Socratic->FindHint(Target); }

    TTestKinds Kinds;
    TTestAnswerKind Answers;
    TScriptedPresenter Presenter;
    QWidget Page;
    TQVKProblem Problem;
};

} // namespace

TEST_F(Socratic, HintsAreReadAndWrittenBack)
{
    LoadText(Problem, QStringLiteral("<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"socratic\"/><windows>"
                                     "<window name=\"w\"><step name=\"s\"><socratic navto=\"S\"/></step>"
                                     "<step name=\"t\"><socratic navto=\"s\" solnpts=\"x\" solntext=\"All of it\">"
                                     "<hint text=\"A\" summary=\"\" cond=\"~v>1\" nav=\"s\" points=\"7\" link=\"yes\" group=\"g\"/>"
                                     "<other/><hintinc nav=\"&lt;restart&gt;\" points=\"zz\"/></socratic></step>"
                                     "</window></windows></qvk>"));
    TQVKStep *s = Problem.FindStep("s");
    TQVKStep *t = Problem.FindStep("t");
    ASSERT_TRUE(s && s->Socratic && t && t->Socratic);
    EXPECT_EQ(s->Socratic->NavTo, ""); // its own name, in another case
    EXPECT_EQ(s->Socratic->SolutionHint->Target, "");
    EXPECT_EQ(s->Socratic->SolutionHint->Points, 100);
    EXPECT_EQ(s->Socratic->SolutionHint->GetText(), "Show the complete solution");
    EXPECT_EQ(s->Socratic->SolutionHint->GetSummary(), "Solution");
    EXPECT_EQ(s->Socratic->RestartHint->GetText(), "Restart with new numbers for a maximum of 50 points");
    EXPECT_EQ(s->Socratic->FindHint("<RESTART>"), s->Socratic->RestartHint.get());

    auto *sock = t->Socratic.get();
    EXPECT_EQ(sock->NavTo, "s");
    EXPECT_EQ(sock->SolutionHint->Points, 100); // unreadable: the default
    EXPECT_EQ(sock->SolutionHint->GetText(), "All of it");
    ASSERT_EQ(sock->GetHintCount(), 1);
    ASSERT_EQ(sock->GetIncHintCount(), 1);
    const TQVKSocraticHint *a = sock->GetHint(0);
    EXPECT_EQ(a->Condition.Text(), "~v>1");
    EXPECT_TRUE(a->Link);
    EXPECT_EQ(a->GetSummary(), "A");
    EXPECT_EQ(sock->GetIncHint(0)->Points, 0);
    // A listed hint with the restart target comes before the restart hint.
    EXPECT_EQ(sock->FindHint("<restart>"), sock->GetIncHint(0));
    EXPECT_EQ(sock->FindHint("S"), a);

    const QString xml = QString::fromUtf8(Problem.SaveToBytes()).simplified().replace("> <", "><");
    EXPECT_TRUE(xml.contains("<socratic/>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<socratic navto=\"s\" solntext=\"All of it\"><hint text=\"A\" cond=\"~v&gt;1\" "
                             "nav=\"s\" group=\"g\" points=\"7\" link=\"1\"/><hintinc nav=\"&lt;restart&gt;\"/>"
                             "</socratic>"))
        << xml.toStdString();
}

TEST_F(Socratic, PointValuesGroupsAndPointsLeft)
{
    for (auto [in, out] : std::vector<std::pair<double, int>>{{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {0.5, 0}})
        EXPECT_EQ(RoundHalfEven(in), out) << in;

    Play(Problem, Page);
    TQVKSocraticStep *sock = Current()->Socratic.get();
    TQVKSocraticHint *h10 = sock->AddHint();
    h10->Points = 10;
    h10->Group = "g2";
    TQVKSocraticHint *h6 = sock->AddHint();
    h6->Points = 6;
    h6->Group = "g2";
    Problem.AddGroupPoints("g2", h10->GetPointValue());
    EXPECT_EQ(h6->GetPointValue(), 0);
    Problem.UsedGroupPoints.clear();
    Problem.AddGroupPoints("g2", h6->GetPointValue());
    Problem.AddGroupPoints("g2", 99); // the first booking stays
    EXPECT_EQ(h10->GetPointValue(), 4);
    EXPECT_EQ(Problem.GetGroupPoints("g2"), 6);
    EXPECT_EQ(Problem.GetGroupPoints("nope"), 0);

    // The solution hint: 40 points at half value is worth at most 20.
    Problem.PointMultiplier = 0.5;
    Problem.SocMaxPoints = 100;
    EXPECT_EQ(sock->SolutionHint->GetPointValue(), 20);
    Problem.SocMaxPoints = 15;
    EXPECT_EQ(sock->SolutionHint->GetPointValue(), 15);

    Problem.MaxPoints = 100;
    EXPECT_EQ(Problem.GetSocraticMaxPoints(), 50);
    Problem.AddTakenHint("a", 30);
    Problem.AddTakenHint("b", 40);
    EXPECT_EQ(Problem.GetSocraticPointsLeft(), 0);
    EXPECT_EQ(Problem.GetTakenHint(1).Text, "b");
    EXPECT_EQ(Problem.GetTakenHint(5).Points, 0);
    Problem.ClearTakenHints();
    EXPECT_EQ(Problem.GetTakenHintCount(), 0);

    Problem.SocraticHistory.reset();
    Problem.RecordSocraticNavigation("x");
    Problem.RecordSocraticNavigation("<nextstep>");
    Problem.RecordSocraticNavigation("<restart>");
    ASSERT_TRUE(Problem.SocraticHistory);
    EXPECT_TRUE(Problem.SocraticHistory->isEmpty());
    Problem.ResetSocraticMaxPoints();
    EXPECT_EQ(Problem.SocMaxPoints, 0);
    EXPECT_EQ(Problem.SocLastSolStep, "");
}

TEST_F(Socratic, ContinueAndHintsNavigateAndCostPoints)
{
    Play(Problem, Page);
    EXPECT_EQ(Current()->Name, "ask");
    EXPECT_EQ(Problem.State, qvkWaitingInput);
    EXPECT_EQ(View(Frame(Problem)), "Intro|Ask|");
    // The maximum follows the solution step from the first shown step on.
    EXPECT_EQ(Problem.SocLastSolStep, "sol");
    EXPECT_EQ(Problem.SocMaxPoints, 40);

    Problem.NextStep();
    EXPECT_EQ(Current()->Name, "ask2");
    EXPECT_EQ(Problem.State, qvkWaitingInput);
    ASSERT_TRUE(Problem.SocraticHistory);
    EXPECT_EQ(*Problem.SocraticHistory, QStringList{"<nextstep>"});

    Hint("via")->Select();
    EXPECT_EQ(Current()->Name, "back");
    EXPECT_EQ(View(Frame(Problem)), "Intro|Ask|Ask again|Via(10 points)|Via step|Back|");
    EXPECT_EQ(*Problem.SocraticHistory, (QStringList{"<nextstep>", "via"}));
    ASSERT_EQ(Problem.GetTakenHintCount(), 1);
    EXPECT_EQ(Problem.GetTakenHint(0).Text, "Go via");
    EXPECT_EQ(Problem.GetTakenHint(0).Points, 10);
    EXPECT_EQ(Problem.SocMaxPoints, 30);
    EXPECT_EQ(Problem.GetSocraticPointsLeft(), 90);
    EXPECT_TRUE(Problem.Attempted);
    // The left answer was kept for a link hint to bring back.
    ASSERT_EQ(Problem.ObjectManager->SavedControlInfos.size(), 0u); // dropped: "back" has answers of its own
    EXPECT_EQ(Problem.ObjectManager->GetControlInfoCount(), 1);

    // The solution hint completes at its dead end.
    EXPECT_EQ(Hint("sol")->GetPointValue(), 30);
    Hint("sol")->Select();
    EXPECT_EQ(Current()->Name, "sol");
    EXPECT_EQ(Problem.State, qvkComplete);
    EXPECT_TRUE(View(Frame(Problem)).endsWith("Back|Solution(30 points)|Solution|"));
}

TEST_F(Socratic, ALinkHintAddsItsLinkAndGivesTheAnswersBack)
{
    Play(Problem, Page);
    // A final wrong answer leaves the step (its answer kept) and waits for
    // a hint.
    Problem.NavigateSocratic(QString(), 0, QString(), false);
    EXPECT_EQ(Problem.ObjectManager->GetControlInfoCount(), 0);
    EXPECT_EQ(Problem.ObjectManager->SavedControlInfos.size(), 1u);
    EXPECT_EQ(Current()->Name, "ask");

    TQVKSocraticHint *formula = Hint("formula");
    formula->Select();
    EXPECT_TRUE(formula->Taken);
    EXPECT_EQ(Current()->Name, "ask");
    EXPECT_EQ(Problem.State, qvkWaitingInput);
    EXPECT_EQ(Problem.Tries, 0);
    EXPECT_EQ(Problem.ObjectManager->GetControlInfoCount(), 1);
    EXPECT_EQ(View(Frame(Problem)), "Intro|Ask|Formula(5 points)|Formula|");
    EXPECT_EQ(*Problem.SocraticHistory, QStringList{"formula"});
    EXPECT_EQ(formula->HeaderXml(5),
              "<rvxml><document><text textstyle=\"HintHeader\" parastyle=\"HintHeader\">Formula(5 points)</text>"
              "<text textstyle=\"_Hyperlink\" hint=\"formula\">Formula</text></document></rvxml>");
    // Showing the step again forgets that a hint was taken.
    Problem.ShowStep("ask", QString(), false);
    EXPECT_FALSE(formula->Taken);
}

TEST_F(Socratic, ACycleOfTargetsEndsAtTheFirstNameMetTwice)
{
    Play(Problem, Page);
    Problem.NextStep();
    Hint("cyA")->Select();
    EXPECT_EQ(View(Frame(Problem)), "Intro|Ask|Ask again|Loop(3 points)|Cycle A|Cycle B|");
    EXPECT_EQ(Current()->Name, "cyB");
    // A Continue along the same circle ends as well.
    Problem.NextStep();
    EXPECT_TRUE(View(Frame(Problem)).endsWith("Loop(3 points)|Cycle A|Cycle B|Cycle A|Cycle B|"));
}

TEST_F(Socratic, ASavedPathIsReplayed)
{
    Play(Problem, Page);
    Problem.NextStep();
    Hint("via")->Select();
    Problem.NextStep();
    EXPECT_EQ(Current()->Name, "fin");
    EXPECT_EQ(*Problem.SocraticHistory, (QStringList{"<nextstep>", "via", "<nextstep>"}));
    const QByteArray review = Problem.SaveReviewData();
    const QString saved = QString::fromUtf8(review).simplified().replace("> <", "><");
    EXPECT_TRUE(saved.contains("<socraticsteps><socstep navto=\"&lt;nextstep&gt;\"/><socstep navto=\"via\"/>"
                               "<socstep navto=\"&lt;nextstep&gt;\"/></socraticsteps>"))
        << saved.toStdString();

    QWidget page2;
    page2.resize(812, 600);
    TQVKProblem replayed;
    replayed.RecordAnswerStats = true;
    Play(replayed, page2, review);
    EXPECT_EQ(View(Frame(replayed)), View(Frame(Problem)));
    EXPECT_TRUE(replayed.Attempted);
    EXPECT_FALSE(replayed.Replaying);
    ASSERT_TRUE(replayed.SocraticHistory);
    EXPECT_EQ(*replayed.SocraticHistory, *Problem.SocraticHistory);
    EXPECT_EQ(replayed.GetTakenHintCount(), 1);
    ASSERT_TRUE(replayed.ReplayTrace);
    EXPECT_EQ(*replayed.ReplayTrace, (QStringList{"ask", "ask2", "Go via", "back"}));

    // A path whose hint is gone ends with a warning; the steps shown stay.
    QByteArray broken = review;
    broken.replace("navto=\"via\"", "navto=\"gone\"");
    QWidget page3;
    page3.resize(812, 600);
    TQVKProblem partial;
    Presenter.ExpectMessage();
    Play(partial, page3, broken);
    EXPECT_EQ(Presenter.Last("Message").Text,
              "The hint you previously selected which was stored for playback can not be found anymore.  Your "
              "playback may not be representative of how you left the problem.");
    EXPECT_EQ(View(Frame(partial)), "Intro|Ask|Ask again|");
    EXPECT_FALSE(partial.Replaying);
}

TEST_F(Socratic, ARestartInTheSavedPathEmptiesWhatWasReadBefore)
{
    LoadText(Problem, SocraticDoc());
    Problem.LoadReviewDataFromStream("<kvxreviewdata><socraticsteps><socstep navto=\"a\"/><socstep navto=\"&lt;restart&gt;\"/>"
                                     "<socstep navto=\"b\"/></socraticsteps></kvxreviewdata>");
    ASSERT_TRUE(Problem.SocraticHistory);
    EXPECT_EQ(*Problem.SocraticHistory, QStringList{"b"});
}

TEST_F(Socratic, RenderingAPlayedExerciseGivesThePageAndLeavesThePlay)
{
    Play(Problem, Page);
    Problem.NextStep();
    Hint("via")->Select();
    const QString page = View(Frame(Problem));
    const int placed = Problem.ObjectManager->GetControlInfoCount();
    const QStringList history = *Problem.SocraticHistory;

    TQVKFramePanel print;
    print.SetProblem(&Problem);
    Problem.RenderShownSteps({{&print.RichDocument(), print.ViewObject()}});
    EXPECT_EQ(View(&print), page);
    EXPECT_EQ(Current()->Name, "back");
    EXPECT_EQ(Problem.State, qvkWaitingInput);
    EXPECT_EQ(Problem.SocMaxPoints, 30);
    EXPECT_EQ(Problem.GetTakenHintCount(), 1);
    EXPECT_EQ(*Problem.SocraticHistory, history);
    EXPECT_EQ(Problem.ObjectManager->GetControlInfoCount(), placed);

    // RenderAll goes on past the steps that stop: the whole path the
    // targets lead along, however the student went.
    TQVKFramePanel all;
    all.SetProblem(&Problem);
    Problem.RenderAll = true;
    Problem.RenderShownSteps({{&all.RichDocument(), all.ViewObject()}});
    EXPECT_EQ(View(&all), "Intro|Ask|Ask again|Finished|");
    Problem.RenderAll = false;
}

// A printout takes the path's hints again from nothing booked: each shows
// the cost the student saw (a hint of a group whose points are used, the
// solution after a hint), and the play keeps its bookings.
TEST_F(Socratic, RenderedHintsCostWhatThePageShowedAndThePointsStay)
{
    Play(Problem, Page);
    Hint("via")->Select(); // group "g", 10 points
    Hint("sol")->Select(); // what is left on the solution step: 30
    const QString page = View(Frame(Problem));
    ASSERT_EQ(page, "Intro|Ask|Via(10 points)|Via step|Back|Solution(30 points)|Solution|");
    const int max = Problem.SocMaxPoints;
    const QString last = Problem.SocLastSolStep;
    const auto groups = Problem.UsedGroupPoints;
    const int left = Problem.GetSocraticPointsLeft();

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TQVKFramePanel print;
        print.SetProblem(&Problem);
        Problem.RenderShownSteps({{&print.RichDocument(), print.ViewObject()}});
        EXPECT_EQ(View(&print), page);
        EXPECT_EQ(Problem.SocMaxPoints, max);
        EXPECT_EQ(Problem.SocLastSolStep, last);
        EXPECT_EQ(Problem.UsedGroupPoints, groups);
        EXPECT_EQ(Problem.GetSocraticPointsLeft(), left);
    }
}

TEST_F(Socratic, RenderingAGuidedSolutionWalksTheTakenDetour)
{
    const QString doc =
        QStringLiteral("<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"guided\"/><objects/><windows>"
                       "<window name=\"w\">")
        + Step("s1", Text("One")) + Step("s2", Text("Two"), "<detour><step name=\"d1\"/><step name=\"d2\"/></detour>", " pause=\"1\"")
        + Step("d1", Text("Detour one"), QString(), " pause=\"1\"") + Step("d2", Text("Detour two"), QString(), " pause=\"1\"")
        + Step("s3", Text("Three"), QString(), " pause=\"1\"") + Step("s4", Text("Four"))
        + QStringLiteral("</window><window name=\"other\">") + Step("o1", Text("Elsewhere"))
        + QStringLiteral("</window></windows><layout type=\"topbottom\"><frame window=\"w\"/><frame window=\"other\"/>"
                         "</layout><controller><display step=\"s1\"/><display step=\"s2\"/><display step=\"o1\"/><display step=\"s3\"/>"
                         "<display step=\"s4\"/></controller></qvk>");
    LoadText(Problem, doc);
    Problem.Display(&Page);
    EXPECT_EQ(View(Frame(Problem)), "One|Two|");
    Problem.StartDetour("s2");
    Problem.NextStep();
    EXPECT_EQ(View(Frame(Problem)), "One|Detour one|Detour two|");
    Problem.NextStep();
    EXPECT_EQ(Problem.CurrentStep->Name, "s3");

    TQVKFramePanel print;
    print.SetProblem(&Problem);
    Problem.RenderShownSteps({{&print.RichDocument(), print.ViewObject()}});
    // The detour's steps in place of the step that offered it, the step of
    // a frame without a view left out, and nothing after the current step.
    EXPECT_EQ(View(&print), "One|Detour one|Detour two|Three|");
    EXPECT_EQ(Problem.CurrentStep->Name, "s3");

    // Before the detour was taken the step itself is rendered.
    TQVKProblem fresh;
    QWidget page2;
    page2.resize(812, 600);
    LoadText(fresh, doc);
    fresh.Display(&page2);
    TQVKFramePanel first;
    first.SetProblem(&fresh);
    fresh.RenderShownSteps({{&first.RichDocument(), first.ViewObject()}});
    EXPECT_EQ(View(&first), "One|Two|");
}

TEST_F(Socratic, TheExamplePlaysWithItsHintsAndPoints)
{
    // The example's input fields stand in as test answers here.
    const TQVKObjectFactory old = SetObjectFactory(
        QStringLiteral("field"), [](TQVKObjectHolder *O) { return std::make_unique<TTestAnswer>(O); });
    Problem.LoadFromFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/socratic-cogs.qvk"));
    Problem.Display(&Page);
    EXPECT_EQ(Current()->Name, "ask");
    EXPECT_EQ(Problem.State, qvkWaitingInput);
    TQVKSocraticHint *avail = Hint("avail_step");
    ASSERT_TRUE(avail);
    EXPECT_EQ(avail->GetPointValue(), 20);
    avail->Select();
    EXPECT_EQ(Current()->Name, "avail_step");
    EXPECT_TRUE(View(Frame(Problem)).contains("Goods available for sale(20 points)|"));
    Problem.NextStep();
    EXPECT_EQ(Current()->Name, "ask_again");
    // The solution is worth what is left on the solution step: 60 less 20.
    EXPECT_EQ(Hint("solution")->GetPointValue(), 40);
    Hint("solution")->Select();
    EXPECT_EQ(Problem.State, qvkComplete);
    EXPECT_EQ(Problem.GetSocraticPointsLeft(), 40);
    SetObjectFactory(QStringLiteral("field"), old);
}

TEST_F(Socratic, OtherSubjectsDoNotReadTheSocraticElement)
{
    TSubject accounting(qvkSubjectAccounting);
    TQVKProblem problem;
    Play(problem, Page);
    for (const char *name : {"intro", "ask", "ask2", "sol"}) {
        ASSERT_TRUE(problem.FindStep(name)) << name;
        EXPECT_FALSE(problem.FindStep(name)->Socratic) << name;
    }
    // Without navigation targets the exercise ends after the script's steps.
    EXPECT_EQ(dynamic_cast<TQVKStep *>(problem.CurrentStep)->Name, "ask");
    problem.NextStep();
    EXPECT_EQ(problem.State, qvkComplete);
}

TEST_F(Socratic, TheLastWrongTryWaitsForAHint)
{
    Play(Problem, Page);
    AnswerOf(Problem, "a1")->Status = qvkAnswerIncorrect;
    AnswerOf(Problem, "a1")->MaxTries = 1;
    // The last wrong try asks for a hint and leaves the step with its
    // answers kept: the page has no answer, so the problem must wait for a
    // hint, not for input (Check Answer would move on with none taken).
    Presenter.Expect(QStringLiteral("Popup message"), 1);
    EXPECT_FALSE(Problem.CheckAnswers());
    EXPECT_FALSE(Current()->HasAnswerControls);
    EXPECT_EQ(Problem.ObjectManager->GetControlInfoCount(), 0);
    EXPECT_EQ(Problem.State, qvkWaitingHint);

    // A hint taken then gives the answers back, and the step waits again.
    Hint("formula")->Select();
    EXPECT_EQ(Problem.State, qvkWaitingInput);
    EXPECT_EQ(Problem.ObjectManager->GetControlInfoCount(), 1);
}
