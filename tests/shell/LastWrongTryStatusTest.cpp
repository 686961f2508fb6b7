// The status line after a question's last wrong try, for every kind of
// answer that shows its correct answer then: the student is told to roll
// the mouse over the red indicators, whatever the answer's kind. Each kind
// is answered wrong as a student does it, in the real panel, and checked
// with Check Answer on its only try.
#include "graphkit/GraphManager.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKSDGrapher.h"
#include "platform/xml/XmlDom.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using B = TQVKProblemPanel::TButton;

const QString RollOver =
    QStringLiteral("The question is complete. Roll your mouse over the red indicators to see incorrect answers.");
const QString RollOverCells = QStringLiteral(
    "This question is complete. Roll your mouse over the cells with red arrows to see incorrect answers.");

// A problem whose one step shows Controls (object names) and asks for the
// answer Objects defines, on a single try.
QByteArray OneTry(const QString &Objects, const QStringList &Controls)
{
    QString shown;
    for (const QString &c : Controls)
        shown += QStringLiteral("<control br=\"0\">%1</control>").arg(c);
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"exercise\"/>"
               "<objects>%1</objects><windows><window name=\"w\">"
               "<step name=\"ask\"><rvxml><document><text>Answer: </text>%2</document></rvxml></step>"
               "<step name=\"end\"><rvxml><document><text>Done.</text></document></rvxml></step>"
               "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
               "<controller><display step=\"ask\"/><display step=\"end\"/></controller></qvk>")
        .arg(Objects, shown)
        .toUtf8();
}

const QString Graph = QStringLiteral("<xygraph name=\"g\" grid=\"1\"><xaxis min=\"0\" max=\"10\" tickspacing=\"1\"/>"
                                     "<yaxis min=\"0\" max=\"10\" tickspacing=\"1\"/></xygraph>");

class LastWrongTry : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Presenter.AnswerPopupsAsRead();
        Panel = std::make_unique<TQVKProblemPanel>();
        ShowAsThePlayerOpens(*Panel->Form());
    }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

} // namespace

TEST_F(LastWrongTry, EveryAnswerKindPointsAtWhatItShowed)
{
    struct TCase
    {
        const char *Kind;
        QString Objects;
        QStringList Controls;
        // Gives the wrong answer as a student does, in Panel.
        std::function<void(TQVKProblemPanel &)> AnswerWrong;
        QString Status;
    };
    // The first answer of the page has the keys when the problem opens.
    const auto typed = [](const char *Text) { return [Text](TQVKProblemPanel &) { Type(QLatin1String(Text)); }; };
    const auto asPlotted = [](TQVKProblemPanel &) {}; // a cursor starts on the graph, away from the answer
    const TCase table[] = {
        {"field",
         QStringLiteral(
             "<field name=\"a\" rule=\"numeric\" maxtries=\"1\"><solution><expr>6</expr></solution></field>"),
         {"a"},
         typed("7"),
         RollOver},
        {"fill-in",
         QStringLiteral("<fillin name=\"a\" correct=\"1\" maxtries=\"1\"><choice value=\"Cash\"/>"
                        "<choice value=\"Supplies\"/></fillin>"),
         {"a"},
         [](TQVKProblemPanel &) { Key(Qt::Key_Down); },
         RollOver},
        {"accounting table",
         QStringLiteral("<acctable name=\"a\" maxtries=\"1\"><columns><col widthm=\"6\"/></columns>"
                        "<rows><row><cell type=\"inputfield\" text=\"6\"/></row></rows></acctable>"),
         {"a"},
         typed("7"),
         RollOverCells},
        {"multiple choice",
         QStringLiteral(
             "<multchoice name=\"a\">"
             "<answer fixed=\"1\"><rvxml><document><text>Cash</text></document></rvxml></answer>"
             "<answer correct=\"1\" fixed=\"1\"><rvxml><document><text>Payable</text></document></rvxml></answer>"
             "</multchoice>"),
         {"a"},
         [](TQVKProblemPanel &) { Key(Qt::Key_Space); },
         RollOver},
        {"drawing",
         Graph
             + QStringLiteral("<sdgrapher name=\"a\" graph=\"g\" maxtries=\"1\"><reqobject name=\"p\" type=\"point\"/>"
                              "<rule><expr>@p.HasPoint(5, 5)</expr></rule>"
                              "<answer><object type=\"point\"><point x=\"5\" y=\"5\"/></object></answer>"
                              "</sdgrapher>"),
         {"g", "a"},
         [](TQVKProblemPanel &P) {
             auto *answer = dynamic_cast<TQVKSDGrapher *>(P.Problem()->FindObject(QStringLiteral("a")));
             ASSERT_TRUE(answer && answer->GetGraphControl());
             // A point drawn at (2, 2), as a saved drawing brings it.
             TXmlDocument drawn;
             answer->LoadResponse(drawn.ImportXml(
                 QStringLiteral(R"(<data><object type="point"><point x="2" y="2"/></object></data>)")));
             P.UpdateAll();
             Settle();
         },
         RollOver},
        {"XY cursor",
         Graph
             + QStringLiteral("<xycursor name=\"a\" graph=\"g\" show=\"1\" points=\"1\" maxtries=\"1\">"
                              "<points><pt x=\"5\" y=\"5\"/></points></xycursor>"),
         {"g", "a"},
         asPlotted,
         RollOver},
        {"number-line cursor",
         QStringLiteral("<numberline name=\"n\"><axis min=\"0\" max=\"4\" tickspacing=\"0.5\"/></numberline>"
                        "<nlcursor name=\"a\" graph=\"n\" start=\"1\" increment=\"0.5\" show=\"1\" maxtries=\"1\">"
                        "<points><pt x=\"3\"/></points></nlcursor>"),
         {"n", "a"},
         asPlotted,
         RollOver},
    };
    for (const TCase &c : table) {
        SCOPED_TRACE(c.Kind);
        Panel->LoadStream(OneTry(c.Objects, c.Controls), false, -1, -1, false);
        ASSERT_TRUE(Panel->Problem());
        Settle();
        c.AnswerWrong(*Panel);
        QAbstractButton *check = Panel->Button(B::btnCheckAnswer);
        ASSERT_TRUE(check->isEnabled()) << "nothing to check";
        check->click();
        Settle();
        EXPECT_TRUE(Panel->Problem()->WrongAnswersShown);
        while (Panel->Problem()->State == qvkPaused)
            Panel->Button(B::btnContinue)->click();
        EXPECT_EQ(Panel->Problem()->State, qvkComplete);
        EXPECT_FALSE(Panel->Problem()->AllCorrect);
        EXPECT_EQ(Panel->StatusText(), c.Status);
    }
}
