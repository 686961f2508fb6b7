// Every kind of answer that is graded earns its points when it is right: the
// problem's earned points, and so the score a previewed test item shows,
// the posted record and the grade picture, add each answer's points. An
// essay is not graded and has no right answer, so it is not among them.
#include "platform/xml/XmlDom.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/ScriptedPresenter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class RightAnswerPoints : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }

    // A problem of one step that shows Objects' answer "a" (and whatever
    // else Shown names), in a panel.
    static std::unique_ptr<TQVKProblemPanel> Load(const QString &Objects, const QString &Shown)
    {
        const QString doc =
            QStringLiteral("<?xml version=\"1.0\"?><qvk version=\"1.0\"><objects>") + Objects
            + QStringLiteral("</objects><windows><window name=\"main\"><step name=\"ask\"><rvxml><document>") + Shown
            + QStringLiteral("</document></rvxml></step></window></windows>"
                             "<layout type=\"full\"><frame window=\"main\"/></layout>"
                             "<controller><display step=\"ask\"/></controller></qvk>");
        auto panel = std::make_unique<TQVKProblemPanel>();
        panel->Form()->resize(882, 600);
        panel->Form()->show();
        panel->LoadStream(doc.toUtf8(), false, -1, -1, false);
        QCoreApplication::processEvents();
        return panel;
    }

    TScriptedPresenter Presenter;
};

} // namespace

TEST_F(RightAnswerPoints, EveryKindOnItsRightAnswerEarnsItsPoints)
{
    const struct
    {
        const char *Kind;
        QString Objects;
        QString Shown;
        // The student's right answer as a saved answer gives it; empty
        // where the answer starts right (a cursor on its starting point).
        QString Saved;
    } cases[] = {
        {"acctable",
         QStringLiteral(R"(<acctable name="a" points="3"><columns><col widthm="6"/><col widthm="6"/></columns>)"
                        R"(<rows><row><cell text="Cash"/><cell type="inputfield" text="42" align="Right"/></row>)"
                        R"(</rows></acctable>)"),
         QStringLiteral("<control>a</control>"), QStringLiteral(R"(<data><cell value="42" row="0" col="1"/></data>)")},
        {"xycursor",
         QStringLiteral(R"(<xygraph name="g"><xaxis min="0" max="10" tickspacing="1"/>)"
                        R"(<yaxis min="0" max="10" tickspacing="1"/></xygraph>)"
                        R"(<xycursor name="a" graph="g" show="1" points="3" startx="2" starty="3">)"
                        R"(<points><pt x="2" y="3"/></points></xycursor>)"),
         QStringLiteral("<control>g</control><control br=\"0\">a</control>"), QString()},
        {"nlcursor",
         QStringLiteral(R"(<numberline name="g"><axis min="0" max="4" tickspacing="0.5"/></numberline>)"
                        R"(<nlcursor name="a" graph="g" show="1" points="3" start="1.5" increment="0.5">)"
                        R"(<points><pt x="1.5"/></points></nlcursor>)"),
         QStringLiteral("<control>g</control><control br=\"0\">a</control>"), QString()},
        {"sdgrapher",
         QStringLiteral(R"(<xygraph name="g"><xaxis min="0" max="10" tickspacing="1"/>)"
                        R"(<yaxis min="0" max="10" tickspacing="1"/></xygraph>)"
                        R"(<sdgrapher name="a" graph="g" points="3"><reqobject name="p" type="point"/>)"
                        R"(<rule><expr>@p.HasPoint(2, 3)</expr></rule></sdgrapher>)"),
         QStringLiteral("<control>g</control><control br=\"0\">a</control>"),
         QStringLiteral(R"(<data><object type="point"><point x="2" y="3"/></object></data>)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Kind);
        auto panel = Load(c.Objects, c.Shown);
        TQVKProblem *problem = panel->Problem();
        ASSERT_TRUE(problem);
        TQVKNamedObject *answer = problem->FindObject(QStringLiteral("a"));
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->ElementName, QLatin1String(c.Kind));
        if (!c.Saved.isEmpty()) {
            TXmlDocument saved;
            answer->LoadResponse(saved.ImportXml(c.Saved));
            panel->UpdateAll();
        }
        EXPECT_EQ(problem->TotalAnswerPoints, 3);

        // Checked as a previewed test item is: the answer is right and the
        // whole of its points are earned.
        Presenter.ExpectMessage();
        panel->PreviewTestItem = true;
        panel->CheckTestItem();
        EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Text,
                  QStringLiteral("Your input is correct.\r\nScore: 100%"));
        EXPECT_EQ(problem->GetEarnedPoints(), 3);
    }
}
