/*
 * Drives a problem's controller one Advance at a time and checks which step is shown, whether the
 * flow stops and what state the problem reaches. TScriptedProblem turns step names into markup,
 * loads it and then hooks StepDisplay, so each Advance that shows a step calls back into the
 * fixture. The hook records the name and answers whether that step stops. Advance returns true
 * when the flow stops, at such a step or at the end of the script, and false when it may go on.
 */
#include "ProblemTestKinds.h"

#include "problem/QVKController.h"
#include "problem/QVKWindow.h"

#include <gtest/gtest.h>

namespace {

// A problem whose page display is faked: every step shown is recorded, and
// the steps named in Stopping stop the flow.
class TScriptedProblem
{
public:
    explicit TScriptedProblem(const QString &Type, const QStringList &Script, const QString &Windows = QString())
    {
        QString displays;
        for (const QString &s : Script)
            displays += QStringLiteral("<display step=\"%1\"/>").arg(s);
        // The three texts go in with one call to arg, so a percent sign and digit inside the
        // windows or displays is not taken for a placeholder.
        LoadText(Problem, QStringLiteral("<qvk><meta name=\"problemtype\" value=\"%1\"/><windows>%2</windows>"
                                         "<controller>%3</controller></qvk>")
                              .arg(Type, Windows, displays));
        // The hook keeps a pointer to this object, so the object must not be copied or moved while
        // the problem can still call it.
        Problem.StepDisplay = [this](const QString &Name, const QString &Prefix, bool NewLine) {
            EXPECT_TRUE(Prefix.isEmpty());
            EXPECT_FALSE(NewLine);
            Shown << Name;
            return Stopping.contains(Name);
        };
    }
    TQVKController &Controller() { return *Problem.Controller; }

    TQVKProblem Problem;
    QStringList Shown;
    // Read at each step shown, so a test may fill it after construction, as long as it does so
    // before the Advance concerned.
    QStringList Stopping;
};

} // namespace

TEST(ControllerScript, EmptyScriptEndsAtOnce)
{
    struct Case
    {
        bool Test, Review;
        TQVKProblemState State;
    };
    // An empty script reaches its end on the first call. Only test mode without review then waits
    // for input; the other two cases are complete.
    for (const Case c : {Case{false, false, qvkComplete}, Case{true, false, qvkWaitingInput}, Case{true, true, qvkComplete}}) {
        TScriptedProblem p("exercise", {});
        p.Problem.TestMode = c.Test;
        p.Problem.ReviewMode = c.Review;
        EXPECT_TRUE(p.Controller().Advance());
        EXPECT_EQ(p.Problem.State, c.State);
        EXPECT_TRUE(p.Shown.isEmpty());
    }
}

TEST(ControllerScript, StopsWhereTheStepSaysAndCompletes)
{
    TScriptedProblem p("exercise", {"a", "b", "c"});
    p.Stopping = QStringList{"b"};
    EXPECT_FALSE(p.Controller().Advance());
    // One of three steps is shown, and the end counts as one more part: 1 / 4 is 25 percent. After
    // the third step it is 3 / 4, so the script alone never reaches 100.
    EXPECT_EQ(p.Controller().GetProgress(), 25);
    EXPECT_TRUE(p.Controller().Advance());
    EXPECT_FALSE(p.Controller().Advance());
    EXPECT_EQ(p.Controller().GetProgress(), 75);
    EXPECT_EQ(p.Shown, QStringList({"a", "b", "c"}));
    // Showing the last step does not finish the problem. It takes one more Advance, which finds
    // nothing left and sets the state.
    EXPECT_EQ(p.Problem.State, qvkNotStarted);
    EXPECT_TRUE(p.Controller().Advance());
    EXPECT_EQ(p.Problem.State, qvkComplete);
    EXPECT_EQ(p.Problem.GetProgressPercent(), 100);

    // Restart moves the position back but keeps the loaded actions.
    p.Controller().Restart();
    EXPECT_EQ(p.Controller().Position, 0);
    EXPECT_EQ(p.Controller().GetActionCount(), 3);
}

TEST(ControllerScript, ProgressRoundsHalvesToEven)
{
    struct Case
    {
        int Actions, Position, Percent;
    };
    // 1 of 1: 100 / 2 = 50; 1 of 7: 12.5 -> 12; 3 of 7: 37.5 -> 38;
    // 1 of 2: 33.3 -> 33; 2 of 2: 66.7 -> 67; none: 0.
    for (const Case c : {Case{1, 1, 50}, Case{7, 1, 12}, Case{7, 3, 38}, Case{2, 1, 33}, Case{2, 2, 67}, Case{0, 0, 0}}) {
        // Progress depends on the position and the number of actions only, so the controller can
        // do without a problem here.
        TQVKController controller(nullptr);
        for (int i = 0; i < c.Actions; ++i)
            controller.AddDisplayAction(QStringLiteral("s%1").arg(i));
        controller.Position = c.Position;
        EXPECT_EQ(controller.GetProgress(), c.Percent) << c.Actions << " " << c.Position;
    }
}

TEST(ControllerScript, UnrollAndTestModeShowEveryStep)
{
    // Unrolled: every step waits for answers, yet only the last stops.
    TScriptedProblem unrolled("exercise", {"a", "b", "c"});
    unrolled.Problem.Unroll = true;
    unrolled.Stopping = QStringList{"a", "b", "c"};
    EXPECT_FALSE(unrolled.Controller().Advance());
    EXPECT_FALSE(unrolled.Controller().Advance());
    // The first two calls return false although the hook asked to stop; only the answer at the
    // last step is true.
    EXPECT_TRUE(unrolled.Controller().Advance());
    EXPECT_EQ(unrolled.Shown, QStringList({"a", "b", "c"}));

    // Unrolled, the last step stops even when it would not.
    TScriptedProblem last("exercise", {"a", "b"});
    last.Problem.Unroll = true;
    EXPECT_FALSE(last.Controller().Advance());
    // Stopping is empty here, so the true result comes from the controller and not from the hook.
    EXPECT_TRUE(last.Controller().Advance());

    // In test mode nothing stops until the script is done, unrolled or not.
    TScriptedProblem test("exercise", {"a", "b"});
    test.Problem.TestMode = true;
    test.Problem.Unroll = true;
    test.Stopping = QStringList{"a", "b"};
    EXPECT_FALSE(test.Controller().Advance());
    EXPECT_FALSE(test.Controller().Advance());
    // The third call finds the script at its end; the two before it showed a and b and went on
    // despite the hook.
    EXPECT_TRUE(test.Controller().Advance());
    EXPECT_EQ(test.Problem.State, qvkWaitingInput);
}

TEST(ControllerScript, DetoursComeBeforeTheScript)
{
    // The detour of s is d1, d2, and d1 has a detour of its own, e1, e2, so one can be entered
    // while the other is unfinished.
    TScriptedProblem p("guided", {"s", "t", "u"},
                       "<window name=\"w\"><step name=\"s\"><detour><step name=\"d1\"/><step name=\"d2\"/></detour></step>"
                       "<step name=\"d1\"><detour><step name=\"e1\"/><step name=\"e2\"/></detour></step>"
                       "<step name=\"d2\"/><step name=\"e1\"/><step name=\"e2\"/><step name=\"t\"/><step name=\"u\"/></window>");
    p.Stopping = QStringList{"d2", "e2"};
    EXPECT_FALSE(p.Controller().Advance()); // s
    // The problem takes the detour of s: it shows d1 and sets the position.
    TQVKStep *s = p.Problem.FindStep("s");
    p.Controller().PushDetour(s);
    // Position 0 marks the first step of the detour as already shown, so the next Advance takes
    // index 1. Without it the controller would not know that d1 is done.
    s->GetDetour()->Position = 0;
    // A detour taken from d1 runs first, then the outer one goes on.
    TQVKStep *d1 = p.Problem.FindStep("d1");
    p.Controller().PushDetour(d1);
    d1->GetDetour()->Position = 0;
    EXPECT_EQ(p.Controller().TopDetour(), d1);

    // The newest detour is on top, at index 0, so this call moves to index 1 and shows e2, which
    // stops.
    EXPECT_TRUE(p.Controller().Advance()); // e2
    // The detour of d1 has no step left, so it is taken off and the outer one goes from index 0 to
    // 1, all within this call.
    EXPECT_TRUE(p.Controller().Advance()); // d2 after e's detour ran out
    EXPECT_EQ(p.Controller().TopDetour(), s);
    // Now the outer detour is used up as well, and the script resumes at its own position 1,
    // leaving it at 2.
    EXPECT_FALSE(p.Controller().Advance()); // s's detour done: t
    EXPECT_EQ(p.Controller().TopDetour(), nullptr);
    EXPECT_EQ(p.Shown, QStringList({"s", "e2", "d2", "t"}));
    // Leaving a detour does not reset its position.
    EXPECT_EQ(s->GetDetour()->Position, 1);
    EXPECT_EQ(p.Controller().Position, 2);
    // Taking from an empty stack gives null.
    EXPECT_EQ(p.Controller().PopDetour(), nullptr);
}

TEST(ControllerScript, ReadsDisplaysAndReportsOtherNodes)
{
    TQVKProblem problem;
    // The tag name matches in any case, and comments and loose text are passed over silently. The
    // goto element is reported, and a display without a step still makes an action, with an empty
    // name.
    LoadText(problem, QStringLiteral("<qvk><controller><DISPLAY step=\"a\"/><!-- note -->text<goto step=\"b\"/>"
                                     "<display/></controller></qvk>"));
    QStringList names;
    problem.GetScriptStepNames(names);
    EXPECT_EQ(names, QStringList({"a", ""}));
    // Fatal on purpose, because the next line reads through LoadMessages.
    ASSERT_TRUE(problem.LoadMessages);
    EXPECT_EQ(*problem.LoadMessages, QStringList({"[Unknown Element]", "<goto step=\"b\"/>"}));
    // Step names are looked up without regard to case. The step b was named only by the goto
    // element, so it never became an action.
    EXPECT_EQ(problem.Controller->IndexOfStep("A"), 0);
    EXPECT_EQ(problem.Controller->IndexOfStep("b"), -1);

    // Without a page display a step shown becomes the current step and the
    // flow goes on.
    LoadText(problem, QStringLiteral("<qvk><windows><window name=\"w\"><step name=\"a\"/></window></windows>"
                                     "<controller><display step=\"a\"/></controller></qvk>"));
    EXPECT_FALSE(problem.Controller->Advance());
    EXPECT_EQ(problem.CurrentStep, problem.FindStep("a"));
}
