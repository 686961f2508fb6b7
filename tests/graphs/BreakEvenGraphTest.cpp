// The break-even drawing example graded over many plays: the right drawing,
// each kind of mistake with its own rule's feedback, the wrong counts, and
// the saved drawing.

#include "XYGraphProblem.h"

#include "graphs/QVKSDGrapher.h"
#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

namespace {

QString ExampleFile() { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/break-even-graph.qvk"); }

// Holds one play's five figures and turns them into the XML of drawn objects, so a case can shift
// one figure and leave the rest right.
struct Drawing
{
    double Price, Vc, Fixed, Bex, Bey;
    QString Line(const char *Label, double Y0, double Slope) const
    {
        // Two points fix the line, at x = 0 and x = 10: a start of 100 and a slope of 4 give (0,
        // 100) and (10, 140).
        return QStringLiteral("<object type=\"line\" label=\"%1\"><point x=\"0\" y=\"%2\"/><point x=\"10\" y=\"%3\"/>"
                              "</object>")
            .arg(QLatin1String(Label))
            .arg(Y0)
            .arg(Y0 + 10 * Slope);
    }
    QString Point(double X, double Y) const
    {
        return QStringLiteral("<object type=\"point\"><point x=\"%1\" y=\"%2\"/></object>").arg(X).arg(Y);
    }
    QString Revenue(double Slope) const { return Line("Total revenue", 0, Slope); }
    QString Cost(double Y0, double Slope) const { return Line("Total cost", Y0, Slope); }
};

// Grades the objects as a loaded response; the text comes back through the info object. The cases
// run in turn on one grapher, so their counts hold only if each load replaces the drawing before
// it.
std::uint8_t Check(TQVKSDGrapher *A, const QString &Objects, QString &Message)
{
    TXmlDocument doc;
    A->LoadResponse(doc.ImportXml(QStringLiteral("<data>") + Objects + QStringLiteral("</data>")));
    TQVKControlInfo info(nullptr, A, nullptr, QString(), 0, 0);
    const std::uint8_t code = A->CheckAnswer(&info);
    Message = info.Message;
    return code;
}

} // namespace

TEST(BreakEvenGraphExample, RightAndWrongDrawingsOverManyPlays)
{
    XYGraphProblem p;
    for (int play = 0; play < 20; ++play) {
        ASSERT_TRUE(p.LoadFile(ExampleFile(), QStringLiteral("cvp")));
        auto *a = dynamic_cast<TQVKSDGrapher *>(p.Find(QStringLiteral("draw")));
        ASSERT_TRUE(a);
        // Read from the loaded problem itself, so the right drawing follows whatever figures this
        // play has.
        Drawing d{a->EvaluatePointText("~price"), a->EvaluatePointText("~vc"), a->EvaluatePointText("~fixed"),
                  a->EvaluatePointText("~bex"), a->EvaluatePointText("~bey")};
        SCOPED_TRACE(QStringLiteral("price %1 fixed %2 bex %3").arg(d.Price).arg(d.Fixed).arg(d.Bex).toStdString());
        const QString rev = d.Revenue(d.Price), cost = d.Cost(d.Fixed, d.Vc), be = d.Point(d.Bex, d.Bey);
        struct Case
        {
            QString Objects;
            // 0 accepts the drawing, 5 is a failed rule, 7 a wrong number of objects and 1 an
            // empty drawing.
            int Code;
            QString Step;    // the failing rule's feedback
            QString Message; // the check's own text
        };
        // Each rule case changes one thing, to single out one rule: price + 1 still starts at the
        // origin, while the line starting at 1 keeps the right slope.
        const Case cases[] = {
            {rev + cost + be, 0, {}, {}},
            {be + cost + rev, 0, {}, {}}, // any drawing order
            {d.Revenue(d.Price + 1) + cost + be, 5, "fb_rev_slope", {}},
            {d.Line("Total revenue", 1, d.Price) + cost + be, 5, "fb_rev_origin", {}},
            {rev + d.Cost(d.Fixed + 1, d.Vc) + be, 5, "fb_cost_fixed", {}},
            {rev + cost + d.Point(d.Bex + 1, d.Bey), 5, "fb_be", {}},
            {rev + cost, 7, {}, "Not enough objects have been drawn."},
            {rev + cost + be + be, 7, {}, "Too many objects have been drawn."},
            {{}, 1, {}, {}},
        };
        for (const Case &c : cases) {
            QString message;
            EXPECT_EQ(Check(a, c.Objects, message), c.Code) << c.Objects.toStdString();
            EXPECT_EQ(message, c.Message);
            if (!c.Step.isEmpty()) {
                ASSERT_TRUE(a->FailedRule) << c.Objects.toStdString();
                // value(0) gives an empty string for an empty list, so missing feedback fails the
                // comparison instead of reading past the end.
                EXPECT_EQ(a->FailedRule->Message->Steps.value(0), c.Step);
            }
        }
        // The saved drawing restores it, and it checks the same again.
        QString message;
        // The last case left nothing drawn, so the right drawing is loaded again before saving.
        ASSERT_EQ(Check(a, rev + cost + be, message), 0);
        TXmlDocument doc;
        TXmlNode saved = a->SaveResponse(doc.ImportXml(QStringLiteral("<r/>")));
        // Emptied first, so that the three objects counted below come from the saved node.
        a->DrawnObjects.clear();
        a->LoadResponse(saved);
        ASSERT_EQ(a->DrawnObjects.size(), 3u);
        TQVKControlInfo info(nullptr, a, nullptr, QString(), 0, 0);
        EXPECT_EQ(a->CheckAnswer(&info), 0);
        EXPECT_TRUE(p.LogLines().isEmpty()) << p.LogLines().join('\n').toStdString();
    }
}
