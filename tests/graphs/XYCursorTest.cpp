// The XY cursor answer without its controls: the element and its write
// conditions, the starting point, grading by tolerant equality, the saved
// answer and the texts the answer gives.

#include "XYGraphProblem.h"

#include "expr/QVKValue.h"
#include "graphs/QVKXYCursor.h"
#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The range does not limit what can be graded here: the tests set the answer's values directly, up
// to about 1e9.
const QString Axes = QStringLiteral("<xaxis min=\"0\" max=\"10\" tickspacing=\"1\"/>"
                                    "<yaxis min=\"0\" max=\"10\" tickspacing=\"1\"/>");

// A problem of the graph g, the variables Objects and the answer "a".
struct Fixture
{
    XYGraphProblem P;
    // Objects is put in front of the answer, so the variables come before the element that refers
    // to them. The result is null when no XY cursor named "a" was loaded.
    TQVKXYCursor *Load(const QString &Answer, const QString &Objects = QString())
    {
        P.Load(Axes, QString(), Objects + Answer);
        return dynamic_cast<TQVKXYCursor *>(P.Find(QStringLiteral("a")));
    }
};

// Without a body the element has no points, so no answer can be right.
QString Cursor(const QString &Attrs, const QString &Body = QString())
{
    return QStringLiteral("<xycursor name=\"a\" graph=\"g\" %1>%2</xycursor>").arg(Attrs, Body);
}

const QString TwoPoints = QStringLiteral("<points><pt x=\"1\" y=\"2\"/><pt x=\"3\" y=\"4\"/></points>");

// Puts the point straight into the answer and passes a null control, so the grading is tested with
// no widget involved.
std::uint8_t Check(TQVKXYCursor *A, double X, double Y)
{
    A->ValueX = X;
    A->ValueY = Y;
    TQVKControlInfo info(nullptr, A, nullptr, QString(), 0, 0);
    return A->CheckAnswer(&info);
}

// The element the answer writes, as text.
QString Written(TQVKXYCursor *A)
{
    TXmlDocument doc;
    TXmlNode e = doc.CreateElement(QStringLiteral("xycursor"));
    doc.SetDocumentElement(e);
    A->WriteToXML(e);
    QString s = QString::fromUtf8(doc.Save());
    // Saving gives a whole document; whatever stands before the element is cut off, and so is the
    // white space at the end.
    return s.mid(s.indexOf(QLatin1String("<xycursor"))).trimmed();
}

// The caller owns Doc, so the document is still there while the returned node is being read.
TXmlNode Data(TXmlDocument &Doc, const QString &Attrs)
{
    return Doc.ImportXml(QStringLiteral("<data %1/>").arg(Attrs));
}

} // namespace

TEST(XYCursorAnswer, ChecksByTolerantEqualityOfXThenY)
{
    struct Case
    {
        const char *name;
        QString points;
        double x, y;
        int code;
    };
    // At 1e9 a relative tolerance of 1e-8 allows a difference of 10, so 5 more counts as equal and
    // 20 more does not.
    const QString big = QStringLiteral("<points><pt x=\"1000000000\" y=\"1000000000\"/></points>");
    // Both coordinates have to match the same point: (3,2) and (1,4) use only accepted numbers and
    // are still wrong.
    const Case cases[] = {
        {"the second point", TwoPoints, 3, 4, 0},
        {"the first point", TwoPoints, 1, 2, 0},
        {"x of one, y of the other", TwoPoints, 3, 2, 5},
        {"y of one, x of the other", TwoPoints, 1, 4, 5},
        {"within 1e-8 of a small value", TwoPoints, 1 + 5e-9, 2 - 5e-9, 0},
        {"relative tolerance of a large value: +5 is equal", big, 1e9 + 5, 1e9, 0},
        {"relative tolerance of a large value: +20 is not", big, 1e9 + 20, 1e9, 5},
        {"no points: nothing is right", QString(), 0, 0, 5},
        {"a blank y is 0", QStringLiteral("<points><pt x=\"4\"/></points>"), 4, 0, 0},
        {"points of variables", QStringLiteral("<points><pt x=\"~u\" y=\"~u*2\"/></points>"), 7, 14, 0},
    };
    // The constraint leaves 7 as the only value, so "~u" is 7 and "~u*2" is 14 in each run.
    const QString vars =
        QStringLiteral(R"(<var name="u" type="int"><constraint><incl><expr>7</expr></incl></constraint></var>)");
    for (const Case &c : cases) {
        Fixture f;
        TQVKXYCursor *a = f.Load(Cursor(QString(), c.points), vars);
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(Check(a, c.x, c.y), c.code) << c.name;
        EXPECT_EQ(a->Correct, c.code == 0) << c.name;
        // Checked tells that grading took place, not that it went well, so it is true for wrong
        // answers too.
        EXPECT_TRUE(a->Checked) << c.name;
    }
}

TEST(XYCursorAnswer, ReadsTheElement)
{
    Fixture f;
    // The two points elements hold two points and one, three in all. The start mixes a variable
    // that can only be 3 with a blank y.
    TQVKXYCursor *a = f.Load(Cursor(QStringLiteral("format=\"#.0\" startx=\"~u\" starty=\" \" clear=\"yes\""),
                                    TwoPoints + QStringLiteral("<points><pt x=\"5\" y=\"6\"/></points>")),
                             QStringLiteral(R"(<var name="u" type="int"><constraint><incl><expr>3</expr>)"
                                            R"(</incl></constraint></var>)"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Graph, QLatin1String("g"));
    EXPECT_TRUE(a->GetXYGraph());
    EXPECT_EQ(a->Format, QLatin1String("#.0"));
    EXPECT_TRUE(a->ClearGraph);
    EXPECT_FALSE(a->Show) << "an element without \"show\" hides the field";
    EXPECT_EQ(a->Points.Count(), 3) << "several points children add up";
    // The start: a variable, and a blank that is 0.
    EXPECT_EQ(a->ValueX, 3);
    EXPECT_EQ(a->ValueY, 0);
    QString text;
    a->GetValueText(text);
    // The start values are already in place, yet the value text gives question marks and not
    // "(3,0)".
    EXPECT_EQ(text, QLatin1String("(?,?)"));

    // Made in code the field shows.
    Fixture g;
    TQVKXYCursor *b = g.Load(Cursor(QString()));
    // The default for Show depends on where the object comes from: true when constructed, false
    // once an element without the attribute has been read.
    TQVKXYCursor made(nullptr);
    EXPECT_TRUE(made.Show);
    EXPECT_FALSE(b->Show);
    // Custom texts are read only when the custom answer is on.
    Fixture h;
    TQVKXYCursor *c = h.Load(Cursor(QStringLiteral("customanswerx=\"a\" customanswery=\"b\"")));
    // The element does have a customanswerx, but without customcorrectanswer it is ignored.
    EXPECT_TRUE(c->CustomAnswerX.isEmpty());
}

TEST(XYCursorAnswer, WritesOnlyWhatIsSet)
{
    struct Case
    {
        const char *name;
        QString attrs, body;
        QString expected; // the attributes after name and graph, and the children
    };
    // Blank means nothing but spaces, and such a text is dropped, while " 2 " keeps its spaces.
    // Flags read from "true" or "on" are written back as "1".
    const Case cases[] = {
        {"nothing set", QString(), QString(), QString()},
        {"blank texts are left out", QStringLiteral("format=\" \" startx=\"  \""), QString(), QString()},
        {"texts as stored", QStringLiteral("format=\"#.##\" startx=\" 2 \" starty=\"~u\""), QString(),
         QStringLiteral(" format=\"#.##\" startx=\" 2 \" starty=\"~u\"")},
        {"flags", QStringLiteral("clear=\"true\" show=\"on\""), QString(), QStringLiteral(" clear=\"1\" show=\"1\"")},
        {"the custom texts always with the flag", QStringLiteral("customcorrectanswer=\"1\""), QString(),
         QStringLiteral(" customcorrectanswer=\"1\" customanswerx=\"\" customanswery=\"\"")},
        {"points", QString(), TwoPoints,
         QStringLiteral("><points><pt x=\"1\" y=\"2\"/><pt x=\"3\" y=\"4\"/></points></xycursor>")},
    };
    for (const Case &c : cases) {
        Fixture f;
        TQVKXYCursor *a = f.Load(Cursor(c.attrs, c.body));
        ASSERT_TRUE(a) << c.name;
        // The object manager writes the name; the answer starts at "graph".
        const QString head = QStringLiteral("<xycursor graph=\"g\"");
        const QString w = Written(a);
        ASSERT_TRUE(w.startsWith(head)) << c.name << ": " << w.toStdString();
        QString rest = w.mid(head.size());
        // An element without children closes itself, so its two last characters are removed. With
        // points the rest begins with ">" and includes the closing tag, as the expected text does.
        if (c.body.isEmpty())
            rest.chop(2); // "/>"
        EXPECT_EQ(rest, c.expected) << c.name;

        // What is written reads back to the same element.
        Fixture g;
        // "<xycursor" is 9 characters long. Replacing it puts the name back, which the answer does
        // not write itself and which Load needs to find it.
        TQVKXYCursor *b = g.Load(QString(w).replace(0, 9, QStringLiteral("<xycursor name=\"a\"")));
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(Written(b), w) << c.name;
    }
}

TEST(XYCursorAnswer, SavedAnswerReadsUntilAValueFails)
{
    struct Case
    {
        const char *name;
        QString attrs;
        double x, y;
        bool checked;
    };
    // x is read before y and the first failure ends the reading. So a bad y leaves the new x with
    // the old y, 9, while a bad x leaves (8,9) even though valuey="4" is a good number.
    const Case cases[] = {
        {"both", QStringLiteral("valuex=\"2.5\" valuey=\"-3\""), 2.5, -3, true},
        {"a y that is no number", QStringLiteral("valuex=\"2\" valuey=\"abc\""), 2, 9, false},
        {"an x that is no number", QStringLiteral("valuex=\"abc\" valuey=\"4\""), 8, 9, false},
        {"no y", QStringLiteral("valuex=\"2\""), 2, 9, false},
        {"exponents", QStringLiteral("valuex=\"1E9\" valuey=\"1e-20\""), 1e9, 1e-20, true},
    };
    for (const Case &c : cases) {
        Fixture f;
        // The start (8,9) appears in none of the saved values, so a coordinate that was not loaded
        // can be told apart.
        TQVKXYCursor *a = f.Load(Cursor(QStringLiteral("startx=\"8\" starty=\"9\"")));
        TXmlDocument doc;
        a->LoadResponse(Data(doc, c.attrs));
        EXPECT_EQ(a->ValueX, c.x) << c.name;
        EXPECT_EQ(a->ValueY, c.y) << c.name;
        EXPECT_EQ(a->Checked, c.checked) << c.name;
        // Unchecked, the next evaluation puts the start back; checked, the
        // loaded point stays.
        a->Evaluate();
        // With valuex="2" and a bad y, x is 2 after loading but 8 again after the evaluation, so
        // half an answer does not survive.
        EXPECT_EQ(a->ValueX, c.checked ? c.x : 8) << c.name;
    }
    // Saved in the general form, 15 digits, and read back exactly.
    Fixture f;
    TQVKXYCursor *a = f.Load(Cursor(QString()));
    TXmlDocument doc;
    TXmlNode parent = doc.CreateElement(QStringLiteral("r"));
    doc.SetDocumentElement(parent);
    a->ValueX = 0.1;
    a->ValueY = -1234567.5;
    // The data node belongs to doc and not to the fixture, so it can still be read after f is
    // loaded again.
    TXmlNode data = a->SaveResponse(parent);
    EXPECT_EQ(data.Name(), QLatin1String("data"));
    EXPECT_EQ(data.Attribute(QStringLiteral("valuex")), QLatin1String("0.1"));
    EXPECT_EQ(data.Attribute(QStringLiteral("valuey")), QLatin1String("-1234567.5"));
    // A freshly loaded answer, so the values checked below can only have come from the saved data.
    TQVKXYCursor *b = f.Load(Cursor(QString()));
    b->LoadResponse(data);
    EXPECT_EQ(b->ValueX, 0.1);
    EXPECT_EQ(b->ValueY, -1234567.5);
}

TEST(XYCursorAnswer, TextsOfTheAnswer)
{
    Fixture f;
    TQVKXYCursor *a = f.Load(Cursor(QStringLiteral("format=\"#.#\""),
                                    QStringLiteral("<points><pt x=\"~u\" y=\"2.25\"/><pt x=\"3\"/></points>")),
                             QStringLiteral(R"(<var name="u" type="int"><constraint><incl><expr>7</expr>)"
                                            R"(</incl></constraint></var>)"));
    QString text;
    a->GetSolutionsText(text);
    // The solutions are given as they were written: the reference is not expanded and the missing
    // y stays empty.
    EXPECT_EQ(text, QStringLiteral("(~u,2.25)\r\n(3,)"));
    a->GetSolutionValuesText(text);
    // The same points by value: "~u" becomes 7.0 and the missing y 0.0. 2.25 lies exactly between
    // two results at one decimal and goes up to 2.3.
    EXPECT_EQ(text, QStringLiteral("(7.0,2.3)\r\n(3.0,0.0)"));
    a->ValueX = 1.25;
    a->ValueY = 4;
    TQVKValue v;
    a->GetResponseValue(v);
    ASSERT_TRUE(v.IsOrderedPair());
    EXPECT_EQ(v.ToText(), QStringLiteral("(1.3,4.0)"));
    a->GetCorrectValue(v);
    // Only the first of the two points counts as the correct value, whatever the student's point
    // is.
    EXPECT_EQ(v.ToText(), QStringLiteral("(7.0,2.3)"));
    // Without a format, whole numbers.
    Fixture g;
    TQVKXYCursor *b = g.Load(Cursor(QString()));
    // The values are rounded and not cut off: 2.4 gives 2 and 7.6 gives 8.
    EXPECT_EQ(b->PointText(2.4, 7.6), QStringLiteral("(2,8)"));
    b->GetCorrectValue(v);
    EXPECT_EQ(v.ToText(), QStringLiteral("(0,0)")) << "no points";
    // The custom answer expands its references.
    Fixture h;
    TQVKXYCursor *c = h.Load(Cursor(QStringLiteral("customcorrectanswer=\"1\" customanswerx=\"~u units\" "
                                                   "customanswery=\"any\"")),
                             QStringLiteral(R"(<var name="u" type="int"><constraint><incl><expr>7</expr>)"
                                            R"(</incl></constraint></var>)"));
    // The custom parts are texts, not numbers: only "~u" is replaced, and the words around it
    // remain.
    EXPECT_EQ(c->CustomText(), QStringLiteral("(7 units,any)"));
}
