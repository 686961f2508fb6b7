// The cursors' correct points: reading "pt" children, evaluating blank and
// variable coordinates, and writing them back.

#include "graphs/QVKPointList.h"

#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include <gtest/gtest.h>

namespace {

// Writes the list into a fresh root element and returns the saved text from that element on, so
// whatever Save puts before it does not matter. The line break at the end of the saved text stays
// and is part of the expected strings.
QString written(const TQVKPointList &List)
{
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(QStringLiteral("points"));
    doc.SetDocumentElement(root);
    List.WriteToXML(root);
    QString s = QString::fromUtf8(doc.Save());
    return s.mid(s.indexOf(QLatin1String("<points")));
}

} // namespace

TEST(XYPointList, ReadsPtChildrenOnly)
{
    struct Case
    {
        const char *name;
        const char *xml;
        // Flat list with two texts per point, which is why the count is doubled in the comparison.
        // A missing attribute is expected as an empty text.
        QStringList texts; // x, y pairs
    };
    const Case cases[] = {
        {"pt and note give one point", "<points><pt x=\"1\" y=\"2\"/><note>hi</note></points>", {"1", "2"}},
        {"a pt without y", "<points><pt x=\"3\"/></points>", {"3", ""}},
        {"any letter case, in order",
         "<points><PT x=\"a\" y=\"b\"/><Pt x=\"c\" y=\"d\"/></points>",
         {"a", "b", "c", "d"}},
        {"nested pt is not a child", "<points><group><pt x=\"1\" y=\"1\"/></group></points>", {}},
        {"empty", "<points/>", {}},
    };
    for (const Case &k : cases) {
        TXmlDocument doc;
        TXmlNode e = doc.ImportXml(QString::fromUtf8(k.xml));
        // This list has no problem attached, which is enough for reading raw texts because nothing
        // is evaluated here.
        TQVKPointList list;
        list.ReadFromXML(e);
        // Must stop the test on a mismatch, since the loop indexes texts by the list's own count.
        ASSERT_EQ(list.Count() * 2, k.texts.size()) << k.name;
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.GetPoint(i)->X.Text(), k.texts[2 * i]) << k.name;
            EXPECT_EQ(list.GetPoint(i)->Y.Text(), k.texts[2 * i + 1]) << k.name;
        }
    }
}

TEST(XYPointList, BlankIsZeroAndVariablesExpand)
{
    RegisterProblemObjectKinds();
    TQVKProblem problem;
    problem.LoadFromStream("<qvk><objects><var name=\"price\" type=\"int\"><constraint><incl><expr>12</expr></incl>"
                           "</constraint></var></objects></qvk>");
    // The variable is evaluated before the points use it: with price = 12, ~price*2 gives 24 and
    // ~price/2 gives 6.
    problem.ObjectManager->EvaluateAll();
    TQVKPointList list(&problem);
    TXmlDocument doc;
    list.ReadFromXML(
        doc.ImportXml(QStringLiteral("<points><pt x=\"~price*2\"/><pt x=\" \" y=\"~price/2\"/></points>")));
    ASSERT_EQ(list.Count(), 2);
    // A missing y and an x made only of a space both count as blank and evaluate to 0.
    EXPECT_EQ(list.GetPoint(0)->EvaluateY(), 0);
    EXPECT_EQ(list.GetPoint(1)->EvaluateX(), 0);
    EXPECT_DOUBLE_EQ(list.GetPoint(0)->EvaluateX(), 24);
    EXPECT_DOUBLE_EQ(list.GetPoint(1)->EvaluateY(), 6);
    // A point made later belongs to the list's problem too.
    TQVKPoint *p = list.AddPoint(0);
    EXPECT_EQ(p->Problem(), &problem);
    EXPECT_EQ(list.GetPoint(0), p);
    p->X.SetText(QStringLiteral("~price"));
    EXPECT_DOUBLE_EQ(p->EvaluateX(), 12);
}

TEST(XYPointList, WritesOnePtPerPointInOrder)
{
    TQVKPointList list;
    TXmlDocument doc;
    list.ReadFromXML(doc.ImportXml(QStringLiteral("<points><pt x=\"1\" y=\"2\"/><note/><pt x=\"~a\"/></points>")));
    // Inserted at index 1, between the two points read. Its y is never set, yet the attribute is
    // still written, as an empty text.
    list.AddPoint(1)->X.SetText(QStringLiteral("5"));
    // The note element is not kept, and ~a comes out as the expression itself, not as a value.
    EXPECT_EQ(written(list),
              QStringLiteral("<points><pt x=\"1\" y=\"2\"/><pt x=\"5\" y=\"\"/><pt x=\"~a\" y=\"\"/></points>\n"));
    list.Clear();
    EXPECT_EQ(written(list), QStringLiteral("<points/>\n"));
}
