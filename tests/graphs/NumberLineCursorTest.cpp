// The number line cursor answer as a document object: its element read and
// written back, the tolerance it checks with, the saved value (infinities
// included) and the check, without any window.

#include "NumberLineCursorWorld.h"

#include "../support/WrittenXml.h"
#include "expr/QVKValue.h"
#include "graphs/QVKPointList.h"
#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// Puts Value straight into the answer, with no cursor or control involved, and returns the code of
// the check. The answer keeps what the check left in it (Correct, Checked, EarnedPoints), which
// the callers read afterwards.
std::uint8_t Check(TQVKNumberLineCursor *A, double Value)
{
    A->Value = Value;
    TQVKControlInfo info(nullptr, A, nullptr, QString(), 0, 0);
    return A->CheckAnswer(&info);
}

} // namespace

TEST(NumberLineCursorDocument, ElementsReadAndWriteBack)
{
    struct Case
    {
        const char *Name;
        const char *Attrs;
        const char *Points;
        const char *Out;
    };
    // Out is compared as exact text, so it fixes the writer's attribute order whatever the order
    // in Attrs. Flags are normalised (clear="yes" comes back as "1"), "~lo" stays an unevaluated
    // text, and a pt without y is written with y="". The graph="line" in each Out is not given by
    // any Attrs here.
    const Case cases[] = {
        {"every attribute",
         R"(format="#.##" start="~lo" increment="0.25" tolerance="0.5" clear="yes" show="1" points="3")",
         R"(<pt x="1" y="2"/><pt x="~lo"/>)",
         R"(<nlcursor points="3" graph="line" format="#.##" start="~lo" increment="0.25" tolerance="0.5")"
         R"( clear="1" show="1"><points><pt x="1" y="2"/><pt x="~lo" y=""/></points></nlcursor>)"},
        {"blank texts and unset flags are left out, and so are no points",
         R"(format=" " start="" increment="  " show="0")",
         "",
         R"(<nlcursor graph="line"/>)"},
        {"only pt children count, in any case",
         "",
         R"(<PT x="2"/><note x="9"/><pt x="3"/>)",
         R"(<nlcursor graph="line"><points><pt x="2" y=""/><pt x="3" y=""/></points></nlcursor>)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        NumberLineCursorWorld w;
        ASSERT_TRUE(w.Load(QString::fromUtf8(c.Attrs), QString::fromUtf8(c.Points)));
        EXPECT_EQ(Written(w.Answer).toStdString(), c.Out);
    }
}

TEST(NumberLineCursorDocument, SeveralPointsElementsAddUpAndShowIsOnlyForAnObjectMadeWithoutAnElement)
{
    NumberLineCursorWorld w;
    // The text closes the points element it is put into and opens a second one, so the answer
    // reads two lists of one point each.
    ASSERT_TRUE(w.Load(QString(), QStringLiteral(R"(<pt x="1"/></points><points><pt x="2"/>)")));
    EXPECT_EQ(w.Answer->Points->Count(), 2);
    EXPECT_FALSE(w.Answer->Show);
    EXPECT_TRUE(TQVKNumberLineCursor(nullptr).Show);
    QString text;
    w.Answer->GetValueText(text);
    EXPECT_EQ(text, QLatin1String("?"));
}

// The tolerance: the expression when there is one, else a unit of the
// format's last decimal, else the relative default (0).
TEST(NumberLineCursorDocument, TheCheckComparesWithTheToleranceOfTheFormat)
{
    // Listed becomes the second point of the answer, and Tol is what GetTolerance must return,
    // where 0 means that the relative default decides.
    struct Case
    {
        const char *Format;
        const char *Tolerance;
        const char *Listed;
        double Tol;
        double Value;
        bool Right;
    };
    // "#.##" has two decimals, so the tolerance is 0.01: 2.505 is 0.005 away and right, 2.52 is
    // 0.02 away and wrong. A format without decimals gives 0, not 1, even when it ends in a point.
    // In "#.#-" the character after the last # counts as a place too, hence 0.01. A tolerance text
    // wins over the format and is worked out, so "1/4" is 0.25 and 2.4 is too far from 2.
    const Case cases[] = {
        {"#.##", "", "2.5", 0.01, 2.505, true},
        {"#.##", "", "2.5", 0.01, 2.52, false},
        {"#", "", "2.5", 0, 2.5 + 1e-9, true},
        {"#", "", "2.5", 0, 2.51, false},
        {"", "", "2.5", 0, 2.5 + 1e-9, true},
        {"#.#-", "", "1", 0.01, 1.009, true},
        {"$#,###.", "", "1000", 0, 1000.5, false},
        {"#.##", "0.5", "2", 0.5, 2.4, true},
        {"#.##", "1/4", "2", 0.25, 2.4, false},
        // A value past an end is an infinity: equal to the same infinity only.
        {"#.#", "", "4", 0.1, Inf, false},
        // The default tolerance is relative to the smaller value.
        {"", "", "1000000000", 0, 1e9 + 5, true},
        {"", "", "1000000000", 0, 1e9 + 20, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Format) + " / " + c.Tolerance + " / " + c.Listed + " / " + std::to_string(c.Value));
        NumberLineCursorWorld w;
        // The point at 0.5 comes first, so a right case passes only if the check looks beyond the
        // first point of the list.
        ASSERT_TRUE(w.Load(QStringLiteral(R"(format="%1" tolerance="%2" points="3")")
                               .arg(QString::fromUtf8(c.Format), QString::fromUtf8(c.Tolerance)),
                           QStringLiteral(R"(<pt x="0.5"/><pt x="%1"/>)").arg(QString::fromUtf8(c.Listed))));
        EXPECT_DOUBLE_EQ(w.Answer->GetTolerance(), c.Tol);
        EXPECT_EQ(Check(w.Answer, c.Value), c.Right ? qvkAnswerCorrect : qvkAnswerIncorrect);
        EXPECT_EQ(w.Answer->Correct, c.Right);
        EXPECT_TRUE(w.Answer->Checked);
        // The points are all or nothing: the 3 of the element, or 0 for a wrong answer, which
        // still counts as checked.
        EXPECT_EQ(w.Answer->EarnedPoints, c.Right ? 3 : 0);
    }
}

TEST(NumberLineCursorDocument, WithoutPointsNothingIsRightAndTheCorrectValueIsZero)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QString(), QString()));
    // The value tried is the very 0 that GetCorrectValue reports below; that 0 is a fallback for
    // an empty list and does not make 0 a right answer.
    EXPECT_EQ(Check(w.Answer, 0), qvkAnswerIncorrect);
    TQVKValue v;
    w.Answer->GetCorrectValue(v);
    EXPECT_EQ(v.ToReal(), 0);
}

// Saved as the general number text; the infinities as "INF" and "-INF",
// read back in any letter case. A value that is no number changes nothing.
TEST(NumberLineCursorDocument, TheValueIsSavedAndReadBack)
{
    struct Case
    {
        double Value;
        const char *Saved;
    };
    // In doubles 0.1 + 0.2 is slightly more than 0.3, yet "0.3" is saved, so the text is rounded
    // and a saved value need not come back bit for bit. The exponent is a capital E without
    // padding.
    const Case saves[] = {{1.8, "1.8"}, {Inf, "INF"}, {-Inf, "-INF"}, {0.1 + 0.2, "0.3"}, {-2.5e-7, "-2.5E-7"}};
    for (const Case &c : saves) {
        NumberLineCursorWorld w;
        ASSERT_TRUE(w.Load(QString()));
        w.Answer->Value = c.Value;
        TXmlDocument doc;
        TXmlNode root = doc.CreateElement(QStringLiteral("review"));
        doc.SetDocumentElement(root);
        TXmlNode data = w.Answer->SaveResponse(root);
        EXPECT_EQ(data.Name(), QLatin1String("data"));
        EXPECT_EQ(data.Attribute(QStringLiteral("value")), QLatin1String(c.Saved));
    }

    struct Load
    {
        const char *Data;
        double Value; // NaN: unchanged
    };
    const double unchanged = std::nan("");
    // Blanks around a number are accepted, but a decimal comma is not, and "NAN" is refused
    // although the infinities are read.
    const Load loads[] = {
        {R"(<data value="INF"/>)", Inf},       {R"(<data value="inf"/>)", Inf},
        {R"(<data value="-iNf"/>)", -Inf},     {R"(<data value=" 2.5 "/>)", 2.5},
        {R"(<data value="-1E-3"/>)", -0.001},  {R"(<data value="abc"/>)", unchanged},
        {R"(<data value=""/>)", unchanged},    {R"(<data/>)", unchanged},
        {R"(<data value="NAN"/>)", unchanged}, {R"(<data value="1,5"/>)", unchanged},
    };
    for (const Load &c : loads) {
        SCOPED_TRACE(c.Data);
        NumberLineCursorWorld w;
        // The start of 3 differs from every value in the table, so an ignored load can be told
        // from one that took effect.
        ASSERT_TRUE(w.Load(QStringLiteral(R"(start="3")")));
        w.Answer->Evaluate();
        ASSERT_EQ(w.Answer->Value, 3);
        TXmlDocument doc;
        w.Answer->LoadResponse(doc.ImportXml(QString::fromUtf8(c.Data)));
        // NaN equals nothing, itself included, so the marker has to be found with isnan.
        if (std::isnan(c.Value)) {
            EXPECT_EQ(w.Answer->Value, 3);
            EXPECT_FALSE(w.Answer->Checked);
        } else {
            EXPECT_EQ(w.Answer->Value, c.Value);
            // This mark is what keeps the next Evaluate from putting the start, 3, back over the
            // loaded value.
            EXPECT_TRUE(w.Answer->Checked);
            // A loaded value is the student's: evaluating keeps it.
            w.Answer->Evaluate();
            EXPECT_EQ(w.Answer->Value, c.Value);
        }
    }
}

TEST(NumberLineCursorDocument, ValuesAreShownInTheFormatAndTheInfinitiesAsTheirSign)
{
    struct Case
    {
        const char *Format;
        double Value;
        const char *Text;
    };
    // Without a format 1.8 is rounded to a whole "2", while "#.##" pads 1.5 to "1.50". An infinity
    // gives the same sign text under either format.
    const Case cases[] = {
        {"", 1.8, "2"},       {"#.#", 1.8, "1.8"},        {"#.##", 1.5, "1.50"},
        {"#.#", Inf, "&inf;"}, {"#.#", -Inf, "-&inf;"}, {"", Inf, "&inf;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Format);
        NumberLineCursorWorld w;
        ASSERT_TRUE(w.Load(QStringLiteral(R"(format="%1")").arg(QString::fromUtf8(c.Format))));
        EXPECT_EQ(w.Answer->FormatValue(c.Value), QLatin1String(c.Text));
        w.Answer->Value = c.Value;
        TQVKValue v;
        // The response value carries the formatted text, not the bare number, so it must match
        // FormatValue.
        w.Answer->GetResponseValue(v);
        EXPECT_EQ(v.ToText(), QLatin1String(c.Text));
    }
}

TEST(NumberLineCursorDocument, SolutionTextsListEachPointThenTheSolutions)
{
    NumberLineCursorWorld w;
    // The second point has no y and an x that names an unknown variable, so one list covers both a
    // missing and a failing coordinate.
    ASSERT_TRUE(w.Load(QStringLiteral(R"(format="#.#")"), QStringLiteral(R"(<pt x="3/2" y="0"/><pt x="2.5*~nosuch"/>)")));
    QString raw, values;
    w.Answer->GetSolutionsText(raw);
    w.Answer->GetSolutionValuesText(values);
    // The raw text keeps the expressions as written and leaves the missing y empty; the values
    // text below works 3/2 out to 1.5 and shows the missing y as 0.0. Points are parted by CR LF,
    // with none after the last.
    EXPECT_EQ(raw, QLatin1String("(3/2,0)\r\n(2.5*~nosuch,)"));
    // A value that cannot be worked out shows as 0, and the log says why.
    EXPECT_EQ(values, QLatin1String("(1.5,0.0)\r\n(0.0,0.0)"));
    EXPECT_FALSE(w.Problem.Log.isEmpty());
}

// The start is the value until the answer is checked or loaded.
TEST(NumberLineCursorDocument, EvaluatingPutsTheStartUntilTheAnswerIsChecked)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1.5")")));
    // Set directly, without a check, so Evaluate is free to replace it by the start.
    w.Answer->Value = 3;
    w.Answer->Evaluate();
    EXPECT_EQ(w.Answer->Value, 1.5);
    // Whether 2 is right does not matter here; being checked is enough to keep it.
    Check(w.Answer, 2);
    w.Answer->Evaluate();
    EXPECT_EQ(w.Answer->Value, 2);
}
