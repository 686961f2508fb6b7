#include "ProblemTestKinds.h"

#include "problem/QVKController.h"
#include "problem/QVKWindow.h"
#include "support/MessageOf.h"

#include <gtest/gtest.h>

namespace {

QString Problem(const QString &Type, const QString &Windows, const QString &Script)
{
    return QStringLiteral("<qvk><meta name=\"problemtype\" value=\"%1\"/><windows>%2</windows>"
                          "<controller>%3</controller></qvk>")
        .arg(Type, Windows, Script);
}

QString Display(const QStringList &Steps)
{
    QString xml;
    for (const QString &s : Steps)
        xml += QStringLiteral("<display step=\"%1\"/>").arg(s);
    return xml;
}

QStringList StepOrder(TQVKWindow *Window)
{
    QStringList names;
    for (const auto &s : Window->Steps)
        names << s->Name + QLatin1Char(':') + QString::number(s->DetourDepth);
    return names;
}

// The written document without the layout's indentation.
QString Compact(const QByteArray &Xml)
{
    return QString::fromUtf8(Xml).replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
}

QStringList Script(TQVKProblem &P)
{
    QStringList names;
    P.GetScriptStepNames(names);
    return names;
}

// A guided solution: step a leaves for the detour d1, d2; b follows a.
const char *const GuidedWindows = "<window name=\"w\">"
                                  "<step name=\"b\"><rvxml/></step>"
                                  "<step name=\"d2\"><rvxml/></step>"
                                  "<step name=\"a\"><detour><step name=\"d1\"/><step name=\"d2\"/></detour><rvxml/></step>"
                                  "<step name=\"d1\"><rvxml/></step>"
                                  "</window>";

} // namespace

TEST(WindowsSteps, StepAttributesAndChildren)
{
    struct Case
    {
        const char *Xml;
        bool Pause, Clear, Import;
        TQVKNewlineMode Mode;
    };
    const Case cases[] = {
        {"<step name=\"s\"/>", false, false, false, qvkAddBlank},
        {"<step name=\"s\" pause=\"1\" clear=\"yes\" import=\"TRUE\" newline=\"SameLine\"/>", true, true, true, qvkSameLine},
        {"<step name=\"s\" newline=\"nextline\"/>", false, false, false, qvkNextLine},
        {"<step name=\"s\" newline=\"other\" pause=\"0\"/>", false, false, false, qvkAddBlank},
    };
    for (const Case &c : cases) {
        TQVKProblem problem;
        LoadText(problem, Problem("exercise", QStringLiteral("<window name=\"w\">%1</window>").arg(c.Xml), ""));
        TQVKStep *step = problem.FindStep("S");
        ASSERT_TRUE(step) << c.Xml;
        EXPECT_EQ(step->Pause, c.Pause) << c.Xml;
        EXPECT_EQ(step->ClearFrame, c.Clear) << c.Xml;
        EXPECT_EQ(step->Import, c.Import) << c.Xml;
        EXPECT_EQ(step->NewlineMode, c.Mode) << c.Xml;
    }

    TQVKProblem problem;
    LoadText(problem, Problem("exercise",
                              "<window name=\"w\"><step name=\"s\">"
                              "<msgwrong cw=\"wide\"><display step=\"h1\"/><display step=\"h2\"/></msgwrong>"
                              "<msgwrong ch=\"3\"><expr>x &gt; 1</expr></msgwrong>"
                              "<msgcorrect><display step=\"ok\"/></msgcorrect>"
                              "<other/><rvxml><p>Hello <b>you</b></p></rvxml></step></window>",
                              ""));
    TQVKStep *step = problem.FindStep("s");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->RichText, "<rvxml><p>Hello <b>you</b></p></rvxml>");
    ASSERT_EQ(step->GetWrongMessageCount(), 2);
    EXPECT_EQ(step->GetWrongMessage(0)->Steps, QStringList({"h1", "h2"}));
    EXPECT_EQ(step->GetWrongMessage(0)->WidthChars, 70);
    EXPECT_EQ(step->GetWrongMessage(1)->HeightLines, 3);
    EXPECT_EQ(step->GetWrongMessage(1)->Condition.Text(), "x > 1");
    EXPECT_FALSE(step->HasFinalMessage());
    EXPECT_TRUE(step->GetCorrectMessage()->IsCorrectMessage);
    EXPECT_EQ(step->GetWindow(), problem.WindowManager->GetWindow(0));
    EXPECT_EQ(problem.FindElement("w"), problem.WindowManager->GetWindow(0));
    // A window is an element but not a step.
    EXPECT_EQ(problem.FindStep("w"), nullptr);
}

TEST(WindowsSteps, WriteOrderAndRoundTrip)
{
    TQVKProblem problem;
    LoadText(problem, Problem("guided",
                              "<window name=\"w\"><step name=\"s\" newline=\"nextline\" pause=\"yes\">"
                              "<rvxml><p>caf\xc3\xa9 &amp; tea</p></rvxml>"
                              "<detour><step name=\"d\"/><step/></detour>"
                              "<msgcorrect><display step=\"ok\"/></msgcorrect>"
                              "<msgfinal/>"
                              "<msgwrong><display step=\"h\"/></msgwrong><msgwrong/>"
                              "</step><step name=\"d\"/><step name=\"ok\"/><step name=\"h\"/></window>"
                              "<window name=\"v\"/>",
                              Display({"s", "d"})));
    const QByteArray first = problem.SaveToBytes();
    const QString xml = Compact(first);
    // Attributes, messages that are not empty, the detour without its
    // unnamed step, and the rich text last; an empty window stays.
    EXPECT_TRUE(xml.contains(
        "<window name=\"w\"><step name=\"s\" pause=\"1\" newline=\"nextline\">"
        "<msgwrong cw=\"70\" ch=\"0\"><display step=\"h\"/></msgwrong>"
        "<msgcorrect cw=\"70\" ch=\"0\"><display step=\"ok\"/></msgcorrect>"
        "<detour><step name=\"d\"/></detour>"
        "<rvxml><p>caf\xc3\xa9 &amp; tea</p></rvxml></step>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<window name=\"v\"/>")) << xml.toStdString();
    // The detour's step left the script when the problem was read.
    EXPECT_TRUE(xml.contains("<controller><display step=\"s\"/></controller>")) << xml.toStdString();

    TQVKProblem copy;
    copy.LoadFromStream(first);
    // Windows, steps and the script come back unchanged (the meta lines
    // find their own order at the first save).
    const auto parts = [](const QByteArray &Xml) {
        const QString text = QString::fromUtf8(Xml);
        return text.mid(text.indexOf("<windows>")).toStdString();
    };
    EXPECT_EQ(parts(copy.SaveToBytes()), parts(first));
}

TEST(WindowsSteps, EmptyRichTextWritesEmptyElement)
{
    TQVKProblem problem;
    LoadText(problem, Problem("exercise", "<window name=\"w\"><step name=\"s\"/></window>", ""));
    const QString xml = Compact(problem.SaveToBytes());
    EXPECT_TRUE(xml.contains("<step name=\"s\"><rvxml/></step>")) << xml.toStdString();

    // Text that is not XML is refused, never written half.
    problem.FindStep("s")->RichText = "<rvxml><p>";
    EXPECT_TRUE(MessageOf([&] { problem.SaveToBytes(); }).startsWith("The text of step <s> is not valid rich-text XML: "));

    // An entity the document declared reads as its text, so the step's text
    // stands on its own and is written with it.
    LoadText(problem, QStringLiteral("<!DOCTYPE qvk [<!ENTITY who \"world\">]><qvk><windows><window name=\"w\">"
                                     "<step name=\"e\"><rvxml><p>hello &who;</p></rvxml></step></window></windows></qvk>"));
    EXPECT_EQ(problem.FindStep("e")->RichText, "<rvxml><p>hello world</p></rvxml>");
    const QString saved = Compact(problem.SaveToBytes());
    EXPECT_TRUE(saved.contains("<step name=\"e\"><rvxml><p>hello world</p></rvxml></step>")) << saved.toStdString();
}

TEST(WindowsSteps, DuplicateNamesRaise)
{
    TQVKProblem problem;
    EXPECT_EQ(MessageOf([&] {
                  LoadText(problem, Problem("exercise", "<window name=\"w\"><step name=\"a\"/><step name=\"A\"/></window>", ""));
              }),
              "Element with name A already exists.");
    // A reload forgets the steps of the document before.
    LoadText(problem, Problem("exercise", "<window name=\"a\"/>", ""));
    EXPECT_EQ(problem.FindStep("a"), nullptr);
    EXPECT_TRUE(problem.FindElement("a"));
}

TEST(WindowsSteps, ReorderPlacesDetoursAfterTheirStep)
{
    TQVKProblem problem;
    LoadText(problem, Problem("guided", GuidedWindows, Display({"a", "d1", "b", "d2"})));
    EXPECT_EQ(StepOrder(problem.WindowManager->GetWindow(0)), QStringList({"a:0", "d1:1", "d2:1", "b:0"}));
    EXPECT_EQ(Script(problem), QStringList({"a", "b"}));
    EXPECT_TRUE(problem.FindStep("a")->HasDetour());

    // In an exercise the detour is not read: the script and the order of
    // the script stand.
    TQVKProblem exercise;
    LoadText(exercise, Problem("exercise", GuidedWindows, Display({"a", "d1", "b", "d2"})));
    EXPECT_FALSE(exercise.FindStep("a")->HasDetour());
    EXPECT_EQ(StepOrder(exercise.WindowManager->GetWindow(0)), QStringList({"a:0", "d1:0", "b:0", "d2:0"}));
    EXPECT_EQ(Script(exercise), QStringList({"a", "d1", "b", "d2"}));
    EXPECT_FALSE(QString::fromUtf8(exercise.SaveToBytes()).contains("<detour"));
}

TEST(WindowsSteps, ReorderKeepsOtherWindowsAndUnplacedSteps)
{
    TQVKProblem problem;
    LoadText(problem, Problem("guided",
                              "<window name=\"w1\"><step name=\"x\"/><step name=\"c\"/><step name=\"a\">"
                              "<detour><step name=\"n\"/><step name=\"d\"/></detour></step><step name=\"d\"/></window>"
                              "<window name=\"w2\"><step name=\"n\"/><step name=\"b\"/></window>",
                              Display({"b", "a", "c"})));
    // The detour's step in another window is not placed in this one; x is
    // never shown by the script and goes last.
    EXPECT_EQ(StepOrder(problem.WindowManager->GetWindow(0)), QStringList({"a:0", "d:1", "c:0", "x:0"}));
    EXPECT_EQ(StepOrder(problem.WindowManager->GetWindow(1)), QStringList({"b:0", "n:0"}));
    // The last window is searched first.
    EXPECT_EQ(problem.WindowManager->FindStep("N")->GetWindow()->Name, "w2");
    EXPECT_EQ(FindStepWithDetourStep(problem.WindowManager->GetWindow(0), "D")->Name, "a");
    EXPECT_EQ(FindStepWithDetourStep(problem.WindowManager->GetWindow(0), "c"), nullptr);
}

TEST(WindowsSteps, DetourCyclesEndAndAreLogged)
{
    TQVKProblem problem;
    LoadText(problem, Problem("guided",
                              "<window name=\"w\"><step name=\"b\"/>"
                              "<step name=\"a\"><detour><step name=\"a\"/><step name=\"c\"/></detour></step>"
                              "<step name=\"c\"><detour><step name=\"a\"/><step name=\"e\"/></detour></step>"
                              "<step name=\"e\"/></window>",
                              Display({"a", "a", "a", "b"})));
    // Each detour naming a took one "a" out of the script; the one left
    // leads the window.
    EXPECT_EQ(Script(problem), QStringList({"a", "b"}));
    EXPECT_EQ(StepOrder(problem.WindowManager->GetWindow(0)), QStringList({"a:0", "c:1", "e:2", "b:0"}));
    const QString log = problem.Log.join('\n');
    EXPECT_TRUE(log.contains("The detour of step <a> leads back to step <a>; the step is shown once.")) << log.toStdString();
    EXPECT_TRUE(log.contains("The detour of step <c> leads back to step <a>; the step is shown once.")) << log.toStdString();
}

TEST(WindowsSteps, RenameAndDeleteReachEveryHolder)
{
    TQVKProblem problem;
    LoadText(problem, Problem("guided",
                              "<window name=\"w\"><step name=\"a\"><msgwrong><display step=\"D1\"/><display step=\"d1\"/>"
                              "</msgwrong><detour><step name=\"d1\"/><step name=\"x\"/><step name=\"d1\"/></detour></step>"
                              "<step name=\"d1\"/><step name=\"x\"/></window>",
                              Display({"a", "zz"})));
    problem.FindStep("d1")->SetName("help");
    TQVKStep *a = problem.FindStep("a");
    EXPECT_EQ(a->GetWrongMessage(0)->Steps, QStringList({"help", "help"}));
    TQVKDetour *detour = a->GetDetour();
    ASSERT_EQ(detour->GetStepCount(), 3);
    EXPECT_EQ(detour->GetStep(0)->Name, "help");
    EXPECT_EQ(detour->GetStep(2)->Name, "help");
    EXPECT_EQ(problem.FindStep("d1"), nullptr);
    EXPECT_EQ(problem.FindStep("HELP")->Name, "help");

    problem.FindStep("a")->SetName("start");
    EXPECT_EQ(Script(problem), QStringList({"start", "zz"}));

    problem.ElementDeleted("help");
    ASSERT_EQ(detour->GetStepCount(), 2);
    EXPECT_EQ(detour->GetStep(0)->Name, "x");
    EXPECT_EQ(detour->GetStep(1)->Name, "help");

    // A name another element has is refused and nothing changes.
    EXPECT_EQ(MessageOf([&] { problem.FindStep("x")->SetName("W"); }), "Element with name W already exists.");
    EXPECT_TRUE(problem.FindStep("x"));
}
