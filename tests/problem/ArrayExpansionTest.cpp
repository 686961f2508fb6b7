// Array objects, the expansion of references in texts, and the problem's
// number services.
#include "ValueObjectFixture.h"

#include "support/MessageOf.h"

#include "platform/xml/XmlDom.h"

#include <cmath>

namespace {

// An input field as the expansion sees one: its "output" and "response".
class TFieldStandIn : public TQVKNamedObject
{
public:
    // The element name is the tag under which InputFieldsGiveOutputOrResponse registers this
    // class.
    explicit TFieldStandIn(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner) { ElementName = QStringLiteral("field"); }
    // Only the two whole names match, in any case. A longer word such as "responses" is refused,
    // which is what makes the expansion fall back to the shorter name and keep the rest as text.
    bool HasProperty(const QString &PropName) override
    {
        return PropName.compare(QLatin1String("output"), Qt::CaseInsensitive) == 0 ||
               PropName.compare(QLatin1String("response"), Qt::CaseInsensitive) == 0;
    }
    // The two values differ so that a test can tell which property the expansion asked for.
    void GetProperty(const QString &PropName, TQVKValue &Value) override
    {
        if (PropName.compare(QLatin1String("output"), Qt::CaseInsensitive) == 0)
            Value = TQVKValue::FromString(QStringLiteral("out"));
        else if (PropName.compare(QLatin1String("response"), Qt::CaseInsensitive) == 0)
            Value = TQVKValue::FromString(QStringLiteral("typed"));
        else
            TQVKNamedObject::GetProperty(PropName, Value);
    }
};

} // namespace

using Arrays = ValueObjects;
using Expansion = ValueObjects;

// Entries and values are counted apart: a list entry is one entry but several values. GetItem
// counts values from 0, while the position given to GetProperty counts from 1.
TEST_F(Arrays, EntriesListsAndFormats)
{
    Load(QStringLiteral("<var name=\"two\" type=\"int\"><constraint><incl><expr>2</expr></incl></constraint></var>"
                        "<array name=\"a\"><data expr=\"5\"/><data expr=\"[1, 2, 3]\"/><data expr=\" \"/><data expr=\"\"/></array>"
                        "<array name=\"f\" format=\"#.##\"><data expr=\"2\"/><data expr=\"&quot;abc&quot;\"/><data expr=\"1/\"/>"
                        "<data expr=\"~two\"/></array>"
                        "<array name=\"e\"/>"
                        "<array name=\"mixed\"><data expr=\"1\"/><data expr=\"2.5\"/><data expr=\"&quot;abc&quot;\"/></array>"));
    TQVKArray *a = Arr("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetDataCount(), 2); // trailing blank entries dropped
    // The entry 5 gives one value and [1, 2, 3] gives three, so two entries make a length of 4.
    EXPECT_EQ(a->GetLength(), 4);
    // The array as a whole has no single value, so its text is its own reference. The empty
    // property name used below joins the values instead.
    EXPECT_EQ(Text("a"), "~a");
    QString t;
    a->GetPropertyText(QString(), t);
    EXPECT_EQ(t, "5,1,2,3");

    TQVKValue v;
    Arr("f")->GetItem(0, v);
    EXPECT_TRUE(v.IsData());
    // The format shapes only the text; the number behind it stays 2.
    EXPECT_EQ(v.ToText(), "2.00");
    EXPECT_EQ(v.ToReal(), 2);
    Arr("f")->GetItem(1, v);
    EXPECT_EQ(v.ToText(), "abc");
    // The expression "1/" is incomplete, yet loading and the other entries are not disturbed by
    // it.
    Arr("f")->GetItem(2, v);
    EXPECT_TRUE(std::isnan(v.ToReal())); // an entry that fails is NaN
    // The variable two is 2, and position 2 counted from 1 is the entry "abc", the same one that
    // GetItem reads at index 1.
    Arr("f")->GetProperty(QStringLiteral("~two"), v);
    EXPECT_EQ(v.ToText(), "abc"); // a reference as the position
    // The failed entry still counts, so the four data elements give a length of 4.
    Arr("f")->GetProperty(QStringLiteral("LENGTH"), v);
    EXPECT_EQ(v.ToText(), "4");

    Arr("mixed")->GetPropertyText(QString(), t);
    EXPECT_EQ(t, "1,2.5,abc");
    EXPECT_EQ(Arr("e")->GetLength(), 0);
    Arr("e")->GetPropertyText(QString(), t);
    EXPECT_EQ(t, "");

    // With four values the positions run from 1 to 4, so 0 and 5 lie just outside. Text that is no
    // integer has a message of its own.
    EXPECT_EQ(MessageOf([&] { a->GetProperty(QStringLiteral("0"), v); }), "Array index is out of bounds");
    EXPECT_EQ(MessageOf([&] { a->GetProperty(QStringLiteral("5"), v); }), "Array index is out of bounds");
    EXPECT_EQ(MessageOf([&] { a->GetProperty(QStringLiteral("x"), v); }), "Array index is not an integer");
    a->GetProperty(QStringLiteral("1"), v);
    EXPECT_EQ(v.ToText(), "5");

    // HasProperty looks at the form of the name only: 12 is accepted although the array holds four
    // values. The range is checked when the value is fetched.
    EXPECT_TRUE(a->HasProperty(QStringLiteral("12")));
    EXPECT_TRUE(a->HasProperty(QStringLiteral("Length")));
    EXPECT_FALSE(a->HasProperty(QString()));
    EXPECT_FALSE(a->HasProperty(QStringLiteral("1a")));
}

// Saving must give back the expressions rather than the values, and reading after a new draw must
// give values that fit the new x.
TEST_F(Arrays, RoundTripAndFollowNewValues)
{
    Load(QStringLiteral("<var name=\"x\" type=\"int\"><constraint><limits><limit type=\"ge\">1</limit>"
                        "<limit type=\"le\">1000</limit></limits></constraint></var>"
                        "<array name=\"a\" format=\"#\"><data expr=\"\"/><data expr=\"~x*2\"/></array>"));
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(QStringLiteral("array"));
    doc.SetDocumentElement(root);
    Arr("a")->WriteToXML(root);
    // The name is not among the things written to the node. The blank entry survives because it
    // stands before a filled one; only blanks at the end are dropped.
    EXPECT_EQ(root.ToXml(), "<array format=\"#\"><data expr=\"\"/><data expr=\"~x*2\"/></array>");
    // Each draw may change x, so a value kept from an earlier round would show up here. With x = 7
    // the second entry must be 14; it sits at index 1 because the leading blank holds index 0.
    for (int i = 0; i < 5; ++i) {
        Draw();
        TQVKValue v;
        Arr("a")->GetItem(1, v);
        EXPECT_EQ(v.ToReal(), 2 * Number("x"));
    }
}

TEST_F(Expansion, References)
{
    Load(QStringLiteral("<var name=\"price\" type=\"real\" format=\"#.##\"><constraint><incl><expr>12.5</expr></incl></constraint></var>"
                        "<var name=\"a\" type=\"text\"/><var name=\"b\" type=\"text\"/>"
                        "<var name=\"c\" type=\"int\"><constraint><incl><expr>2</expr></incl></constraint></var>"
                        "<var name=\"ab\" type=\"int\"><constraint><incl><expr>-3</expr></incl></constraint></var>"
                        "<array name=\"arr\"><data expr=\"10\"/><data expr=\"20\"/></array>"));
    // Every row runs against the same loaded values. In "~ab2x" both a and ab fit, so ab gives -3
    // and "2x" follows it, making "-32x". In "~arr.~c" the inner reference gives 2 first, and then
    // arr.2 gives 20. A name that is not found leaves its reference untouched, brackets included.
    struct Case
    {
        const char *Text;
        const char *Expanded;
        int Flags;
    } cases[] = {
        {"Cost: ~price.", "Cost: 12.50.", 0},
        {"~Price", "12.50", 0},
        {"~prices", "12.50s", 0},
        {"~[price]", "12.50", 0},
        {"~[PRICE]!", "12.50!", 0},
        {"~nothing", "~nothing", 0},
        {"~[no such]", "~[no such]", 0},
        {"~a", "~a", 0},           // no endless expansion
        {"~b", "2 + 1", 0},        // expanded again
        {"~ab2x", "-32x", 0},      // the longest name wins
        {"~ab", "(-3)", evfParenthesize},
        {"~arr", "~arr", 0},
        {"~arr.2", "20", 0},
        {"~arr.length", "2", 0},
        {"~arr.~c", "20", 0},
        {"~[arr.1]", "10", 0},
        {"~[arr.x]", "~[arr.x]", 0},
        {"~c.x", "2.x", 0},
        {"tilde ~ alone", "tilde ~ alone", 0},
    };
    // Both texts are set before the loop: a refers to itself, so its expansion has to end, and b
    // leads to c, which gives "2 + 1" as text and is not added up to 3.
    Var("a")->SetValueText(QStringLiteral("~a"));
    Var("b")->SetValueText(QStringLiteral("~c + 1"));
    for (const Case &c : cases)
        EXPECT_EQ(Problem.ExpandVariablesEx(QLatin1String(c.Text), c.Flags), c.Expanded) << c.Text;
    EXPECT_EQ(Problem.ExpandVariables(QStringLiteral("~price")), "12.50");
}

TEST_F(Expansion, PlainNumbersAndSymbolicEquations)
{
    Load(QStringLiteral("<var name=\"big\" type=\"int\" format=\"#,###\"><constraint><incl><expr>1234567</expr></incl></constraint></var>"
                        "<var name=\"s\" type=\"symbolic\"><constraint><incl><expr>2x+1</expr></incl></constraint></var>"));
    // The format groups thousands, and without flags the result carries the bare digits inside
    // @CNUM rather than the formatted text. The flag evfPlainNumber asks for the formatted number
    // itself.
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~big"), 0), "@CNUM{1234567}");
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~big"), evfPlainNumber), "1,234,567");
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~s"), 0), "2x+1");
    QString eq;
    // The expected text comes from the variable, so the test checks that the flag selects this
    // form without fixing what the form looks like.
    Var("s")->GetEqText(eq);
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~s"), evfSymbolicEq), eq);
    // With both flags set the result is the flat text in parentheses, not the equation form.
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~s"), evfSymbolicEq | evfParenthesize), "(2x+1)");
    // This changes the problem for every later expansion, so it has to stay behind the checks that
    // need the newer behaviour.
    Problem.VersionAtLeast4 = false;
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~s"), evfSymbolicEq), "2x+1");
}

TEST_F(Expansion, MathVariablesAndMathText)
{
    Load(QStringLiteral("<var name=\"m\" type=\"math\"><constraint><incl><expr>\"Sin[x]^2\"</expr></incl></constraint></var>"));
    // The display form is taken from the same converter, so the checks below compare routes to it
    // and do not depend on its exact markup.
    const QString display = Problem.MathTextToExprText(QStringLiteral("Sin[x]^2"));
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~m"), evfRawMath), "Sin[x]^2");
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~m"), evfParenthesize), display); // never parenthesised
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~m"), 0), display);
    // The value of a math variable by name is its display form unless raw.
    TQVKValue v;
    Problem.GetObjectValue(QStringLiteral("m"), true, v);
    EXPECT_EQ(v.ToText(), "Sin[x]^2");
    Problem.GetObjectValue(QStringLiteral("m"), false, v);
    EXPECT_EQ(v.ToText(), display);

    // A power of a call is the call in parentheses to that power.
    EXPECT_EQ(Problem.MathTextToExprText(QStringLiteral("Sin[x]^2")), Problem.MathTextToExprText(QStringLiteral("(Sin(x))^2")));
    EXPECT_EQ(Problem.MathTextToExprText(QStringLiteral("HoldForm[a]<=b")), Problem.MathTextToExprText(QStringLiteral("(a)<=b")));
    // The display form is markup, so the two characters of the comparison come out as a single
    // entity.
    EXPECT_TRUE(Problem.MathTextToExprText(QStringLiteral("x<=1")).contains("&le;"));
    EXPECT_TRUE(Problem.MathTextToExprText(QStringLiteral("\\[Alpha]+1")).contains("alpha"));
}

TEST_F(Expansion, MarkupTextOfObjects)
{
    Load(QStringLiteral("<var name=\"c\" type=\"int\"><constraint><incl><expr>2</expr></incl></constraint></var>"
                        "<var name=\"t\" type=\"text\"><constraint><incl><expr>\"1+\"</expr></incl></constraint></var>"));
    QString markup;
    Problem.GetObjectMarkupText(QStringLiteral("c"), markup);
    EXPECT_EQ(markup, "2");
    // The value "1+" lacks its right-hand side, so it fails to parse. The check stops after the
    // fixed beginning of the message and leaves the parser's own wording open.
    EXPECT_TRUE(MessageOf([&] { Problem.GetObjectMarkupText(QStringLiteral("t"), markup); }).startsWith("Error parsing: 1+\r\nError "));
    // Only the part before the dot is looked up as an object, so the message names none and not
    // none.x.
    EXPECT_EQ(MessageOf([&] { Problem.GetObjectMarkupText(QStringLiteral("none.x"), markup); }), "Variable <none> does not exist.");
}

TEST_F(Expansion, NumberServices)
{
    EXPECT_EQ(Problem.GetThousandsSeparator(), ",");
    EXPECT_EQ(Problem.FormatNumber(QStringLiteral("#,###.##"), 1234.5), "1,234.50");
    // From here on the separator is a space, for templates that are written with a comma too, so
    // the order of these checks matters.
    Problem.SetSICommaFormatting(true);
    EXPECT_EQ(Problem.GetThousandsSeparator(), " ");
    EXPECT_EQ(Problem.FormatNumberByTemplate(ParseNumberTemplate(QStringLiteral("#,###")), 1234567), "1 234 567");
    EXPECT_EQ(double(Problem.ParseNumber(QStringLiteral("$12.50"))), 12.5);
    // MessageOf returns this marker when nothing was thrown, so the check passes for an exception
    // with any other message.
    EXPECT_NE(MessageOf([&] { Problem.ParseNumber(QStringLiteral("twelve")); }), "<no exception>");
}

TEST_F(Expansion, InputFieldsGiveOutputOrResponse)
{
    // The factory must be in place before Load meets the field tag. The previous one is kept to be
    // put back at the end.
    const TQVKObjectFactory previous =
        SetObjectFactory(QStringLiteral("field"), [](TQVKObjectHolder *O) { return std::make_unique<TFieldStandIn>(O); });
    Load(QStringLiteral("<field name=\"x\"/>"));
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~x"), 0), "out");
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~x.response"), 0), "typed");
    // No property is called "responses", so "response" is taken and the last letter stays behind
    // as text: "typed" and "s".
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~x.responses"), 0), "typeds");
    // The flag changes only which property a bare name means; a property written out, as in the
    // next check, still wins.
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~x"), evfResponse), "typed");
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~[x.output]"), evfResponse), "out");
    EXPECT_EQ(Problem.ExpandVariablesEx(QStringLiteral("~x"), evfParenthesize), "out"); // only variables
    // The registry outlives this test, so the entry has to be restored. A failed EXPECT does not
    // leave the function, so this line is still reached after one.
    SetObjectFactory(QStringLiteral("field"), previous);
}
