// The value itself (conversions, copies of arrays), the formatted number and
// the ordered pair.

#include "value_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace valuetest;

namespace {

// The range check follows the rounding: 2147483647.4 rounds down to the largest integer and
// passes, while 2147483647.5 rounds to the even 2147483648 and fails. A formatted 7.50 rounds to 8
// here, although integer division truncates such numbers. Text is read as a real first, so "x"
// fails on the way to Double and the message names that step.
TEST(ValueConversions, ToIntegerRoundsHalvesToEven)
{
    struct Case
    {
        TQVKValue Value;
        const char *Expected;
    };
    const Case cases[] = {
        {R(2.5), "2"},
        {R(3.5), "4"},
        {R(-2.5), "-2"},
        {R(-3.5), "-4"},
        {R(2.4999999), "2"},
        {S("6.5"), "6"},
        {D(7.5, "7.50"), "8"},
        {B(true), "-1"},
        {Emp(), "0"},
        {R(2147483647.4), "2147483647"},
        {R(2147483647.5), "!EConvertError Could not convert variant of type (Double) into type (Integer)"},
        {I64(1LL << 40), "!EConvertError Could not convert variant of type (Int64) into type (Integer)"},
        {R(std::nan("")), "!EConvertError Could not convert variant of type (Double) into type (Integer)"},
        {S("x"), "!EConvertError Could not convert variant of type (String) into type (Double)"},
        {Nul(), "!EConvertError Could not convert variant of type (Null) into type (Double)"},
        {P(I(1), I(2)), "!EVariantError Invalid variant type conversion"},
    };
    // ToInteger returns a bare integer, so it is wrapped as a value again for Outcome. The table
    // lists successes as digits alone, and the prefix "Integer " is added to them but not to
    // failures.
    for (const auto &c : cases)
        EXPECT_EQ(Outcome([&] { return I(c.Value.ToInteger()); }),
                  QString::fromUtf8(c.Expected).startsWith(QLatin1Char('!'))
                      ? QString::fromUtf8(c.Expected)
                      : QStringLiteral("Integer ") + QString::fromUtf8(c.Expected))
            << Describe(c.Value).toStdString();
}

// The text form drops the sign of a negative zero, and an empty value reads as the empty string
// where null raises.
TEST(ValueConversions, TextAndBoolean)
{
    EXPECT_EQ(B(true).ToText(), "True");
    EXPECT_EQ(I64(-5).ToText(), "-5");
    EXPECT_EQ(R(-0.0).ToText(), "0");
    EXPECT_EQ(R(1e20).ToText(), "1E20");
    EXPECT_EQ(Emp().ToText(), "");
    EXPECT_THROW(Nul().ToText(), EConvertError);
    EXPECT_THROW(A({}).ToText(), EVariantError);
    // The words are matched without regard to case. Text that is neither word is read as a number,
    // so "2" is true because it is not zero, and "maybe" fails.
    EXPECT_TRUE(S("TRUE").ToBoolean());
    EXPECT_FALSE(S("false").ToBoolean());
    EXPECT_TRUE(S("2").ToBoolean());
    // The number decides, not the text: "0.00" is a non-empty text but stands for 0.
    EXPECT_FALSE(D(0, "0.00").ToBoolean());
    EXPECT_THROW(S("maybe").ToBoolean(), EConvertError);
    EXPECT_THROW(R(1).AsString(), EVariantError); // As* does not convert
}

TEST(ValueArrays, CopiesAreIndependent)
{
    // The copy is taken before the write, so a change through one value must not show in the
    // other.
    TQVKValue a = A({I(1), I(2)});
    const TQVKValue b = a;
    a.SetItem(0, S("x"));
    EXPECT_EQ(Describe(a), "[String x, Integer 2]");
    EXPECT_EQ(Describe(b), "[Integer 1, Integer 2]");
    // The new item comes from the array being changed, so it has to outlive the replacement of the
    // old one.
    a.SetItem(1, a.Item(0)); // an element of the array itself
    EXPECT_EQ(Describe(a), "[String x, String x]");
    // The highest index, not the count: two items give 1. A value that is no array gives -1, so a
    // loop from 0 up to it does not run.
    EXPECT_EQ(a.HighBound(), 1);
    EXPECT_EQ(R(1).HighBound(), -1);
    EXPECT_THROW(a.Item(2), EListError);
    EXPECT_THROW(a.SetItem(-1, I(0)), EListError);
}

// The written form is used when text on the left is joined ("Total: " gains "$5.00") and is
// otherwise dropped from the result. Text on the right is read as a number, with parentheses
// meaning negative: 3 + "(2)" is 3 - 2 = 1.
TEST(FormattedNumber, OperationsGivePlainValues)
{
    struct Case
    {
        const char *Name;
        TQVKValue Left;
        int Op;
        TQVKValue Right;
        const char *Expected;
    };
    const Case cases[] = {
        {"1,234.50 + 1", D(1234.5, "1,234.50"), boAdd, D(1, "1"), "Double 1235.5"},
        {"'Total: ' + $5.00", S("Total: "), boAdd, D(5, "$5.00"), "String Total: $5.00"},
        {"'5' + 3", S("5"), boAdd, D(3, "3"), "String 53"},
        {"3 + '5'", D(3, "3"), boAdd, S("5"), "Double 8"},
        {"3 + 'abc'", D(3, "3"), boAdd, S("abc"), "!EConvertError Could not convert 'abc' into a floating point value"},
        {"3 + '(2)'", D(3, "3"), boAdd, S("(2)"), "Double 1"},
        {"2 * true", D(2, "2"), boMultiply, B(true), "Double -2"},
        {"2 - empty", D(2, "2"), boSubtract, Emp(), "Double 2"},
        {"int64 + literal", I64(3), boAdd, D(0.5, ".5"), "Double 3.5"},
        {"literal or", D(1, "1"), boOr, D(1, "1"), "!EVariantError Invalid variant operation"},
        // The other operand is promoted before "And"/"Or" is refused.
        {"literal and 'abc'", D(1, "1"), boAnd, S("abc"), "!EConvertError Could not convert 'abc' into a floating point value"},
        {"pair or literal", P(I(1), I(2)), boOr, D(1, "1"), "!EVariantError Invalid variant type conversion"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Outcome([&] { return ValueBinaryOp(c.Op, c.Left, c.Right); }), QString::fromUtf8(c.Expected))
            << c.Name;
    // The text is made anew from the number, so neither the trailing zero nor the thousands
    // separator of the operands survives.
    EXPECT_EQ(ValueNegate(D(2.5, "2.50")).ToText(), "-2.5");
    EXPECT_EQ(ValueBinaryOp(boAdd, D(1234.5, "1,234.50"), D(1, "1")).ToText(), "1235.5");
}

TEST(FormattedNumber, SetTextAndConversionIn)
{
    struct Case
    {
        const char *Text;
        const char *Expected; // the number, or the failure
    };
    const Case cases[] = {
        {"1,234.50", "1234.5"},
        {"(12)", "-12"},
        {"@CNUM{1,234}", "1234"},
        {"1 000", "1000"},
        {"-3.5E2", "-350"},
        {"INF", "INF"},
        {"-INF", "-INF"},
        {"", "!Could not convert '' into a floating point value"},
        {"abc", "!Could not convert 'abc' into a floating point value"},
        // The one number reader: without a currency named, the dollar's.
        {"$5", "5"},
        {"-$1,234.5", "-1234.5"},
        {"\u00a35", "!Could not convert '\u00a35' into a floating point value"},
        {"nan", "!Could not convert 'nan' into a floating point value"},
        {"()", "!Could not convert '()' into a floating point value"},
    };
    for (const auto &c : cases) {
        // Starts from a recognisable number and text, so that a failed SetText can be seen to have
        // left the old text in place.
        TQVKData d(7, QStringLiteral("seven"));
        QString got;
        try {
            // On success the text is kept exactly as given while the number is parsed from it:
            // "(12)" stays the text and -12 becomes the number.
            d.SetText(QString::fromUtf8(c.Text));
            got = FloatToStr(d.Number);
            EXPECT_EQ(d.Formatted, QString::fromUtf8(c.Text));
        } catch (const EConvertError &e) {
            got = QLatin1Char('!') + e.Message;
            EXPECT_EQ(d.Formatted, "seven") << "record changed by a failed SetText";
        }
        EXPECT_EQ(got, QString::fromUtf8(c.Expected)) << c.Text;
    }

    // A text in an operation with a formatted number reads the same way.
    EXPECT_EQ(S("$5").ToData().Number, 5);

    // Other values become (x, shortest text of x).
    EXPECT_EQ(R(0.1 + 0.2).ToData().Formatted, "0.3");
    // The text follows the number that true counts as; ToText on the boolean itself would give
    // "True".
    EXPECT_EQ(B(true).ToData().Formatted, "-1");
    EXPECT_THROW(P(I(1), I(2)).ToData(), EVariantError);

    TQVKValue v;
    // Mind the argument order: this one takes the text, the result and then the number, while
    // VarQVKCreateInt takes the number, the text and then the result.
    VarQVKCreate(QStringLiteral("2.50"), v, 2.5);
    EXPECT_TRUE(VarIsQVK(v));
    EXPECT_EQ(Describe(v), "Data 2.50=2.5");
    VarQVKCreateInt(3, QStringLiteral("3"), v);
    EXPECT_EQ(Describe(v), "Data 3=3");
    // The test looks at the value itself, not at the items of an array.
    EXPECT_FALSE(VarIsQVK(A({v})));
}

// Each item contributes its own text, so a formatted 4.50 keeps its zero and a nested pair brings
// its own parentheses. A string on the left of "+" joins that same text.
TEST(OrderedPair, TextForm)
{
    EXPECT_EQ(P(D(3, "3"), D(4, "4")).ToText(), "(3,4)");
    EXPECT_EQ(P(D(3, "3"), D(4.5, "4.50")).ToText(), "(3,4.50)");
    EXPECT_EQ(ValueBinaryOp(boAdd, S("P = "), P(D(3, "3"), D(4, "4"))).ToText(), "P = (3,4)");
    // Items computed by arithmetic read as their own text.
    EXPECT_EQ(P(R(2), B(true)).ToText(), "(2,True)");
    EXPECT_EQ(P(S("a"), P(I(1), I(2))).ToText(), "(a,(1,2))");
}

// The text is cut at the first comma and nothing is trimmed. "1,2,3" leaves "2,3" as the second
// item, and "(3, 4)" gives "(3" and " 4)" with parentheses and space kept. The text form of a pair
// therefore does not read back as the same pair.
TEST(OrderedPair, FromText)
{
    EXPECT_EQ(Outcome([] { return TQVKValue::FromOrderedPair(S("3,4").ToOrderedPair()); }),
              "Pair(String 3; String 4)");
    EXPECT_EQ(Outcome([] { return TQVKValue::FromOrderedPair(S("(3, 4)").ToOrderedPair()); }),
              "Pair(String (3; String  4))");
    EXPECT_EQ(Outcome([] { return TQVKValue::FromOrderedPair(S("1,2,3").ToOrderedPair()); }),
              "Pair(String 1; String 2,3)");
    EXPECT_EQ(Outcome([] { return TQVKValue::FromOrderedPair(S("3;4").ToOrderedPair()); }),
              "!EConvertError Can not convert 3;4 to an ordered pair");
    EXPECT_EQ(Outcome([] { return TQVKValue::FromOrderedPair(I(3).ToOrderedPair()); }),
              "!EVariantError Invalid variant type conversion");

    TQVKValue item;
    // The string is converted to a pair first, then the item is stored in the second argument. A
    // value that is already a pair hands out its item with the kind unchanged.
    VarOrderedPairItem2(S("5,6"), item);
    EXPECT_EQ(Describe(item), "String 6");
    VarOrderedPairItem1(P(I(1), I(2)), item);
    EXPECT_EQ(Describe(item), "Integer 1");
    TQVKValue pair;
    VarOrderedPairCreate(I(1), S("b"), pair);
    EXPECT_TRUE(VarIsOrderedPair(pair));
    // Being convertible is not enough; a string with a comma is still a string.
    EXPECT_FALSE(VarIsOrderedPair(S("1,2")));
}

TEST(OrderedPair, OperationsAndComparisons)
{
    const TQVKValue p34 = P(D(3, "3"), D(4, "4"));
    struct Case
    {
        const char *Name;
        TQVKValue Left;
        int Op;
        TQVKValue Right;
        const char *Expected;
    };
    // Scaling works with the pair on the left and a plain number or numeric text on the right:
    // (3,4) * 2 gives 6 and 8. Which message a failure carries shows how far it got: "1,2"
    // converts to a pair and then the subtraction is refused, whereas "12" already fails to
    // convert.
    const Case cases[] = {
        {"pair * 2", p34, boMultiply, R(2), "Pair(Double 6; Double 8)"},
        {"pair * '2'", p34, boMultiply, S("2"), "Pair(Double 6; Double 8)"},
        // A formatted number's rules convert the pair, which fails.
        {"pair * literal 2", p34, boMultiply, D(2, "2"), "!EVariantError Invalid variant type conversion"},
        {"2 * pair", R(2), boMultiply, p34, "!EVariantError Invalid variant type conversion"},
        {"pair + 1", p34, boAdd, I(1), "!EVariantError Invalid variant type conversion"},
        {"pair + pair", p34, boAdd, p34, "!EVariantError Invalid variant operation"},
        {"pair - '1,2'", p34, boSubtract, S("1,2"), "!EVariantError Invalid variant operation"},
        {"pair + '12'", p34, boAdd, S("12"), "!EConvertError Can not convert 12 to an ordered pair"},
        {"pair ^ 2", p34, boPower, R(2), "!EVariantError Invalid variant type conversion"},
        {"pair mod 2", p34, boMod, I(2), "!EVariantError Invalid variant type conversion"},
        {"null + pair", Nul(), boAdd, p34, "Null"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Outcome([&] { return ValueBinaryOp(c.Op, c.Left, c.Right); }), QString::fromUtf8(c.Expected))
            << c.Name;

    // The string is split and the items are compared one by one. With the string on the left its
    // "3" is matched against the formatted text; with the string on the right it is read as a
    // number.
    EXPECT_TRUE(ValueEquals(S("3,4"), p34));
    EXPECT_TRUE(ValueEquals(p34, S("3,4")));
    EXPECT_FALSE(ValueEquals(S("(3,4)"), p34)); // "(3" against the formatted 3, as text
    EXPECT_FALSE(ValueEquals(p34, P(D(3, "3"), D(4.5, "4.5"))));
    EXPECT_TRUE(ValueEquals(p34, P(R(3), R(4 + 1e-13))));
    // A number cannot become a pair, so the comparison raises instead of answering false.
    EXPECT_THROW(ValueEquals(p34, I(3)), EVariantError);
    EXPECT_THROW(ValueEquals(p34, D(3, "3")), EVariantError);
    // Written out instead of using EXPECT_THROW so that the message can be checked as well. Even a
    // pair compared with itself raises, though ValueEquals accepts pairs.
    try {
        ValueCompare(p34, p34);
        ADD_FAILURE() << "pairs have no order";
    } catch (const EVariantError &e) {
        EXPECT_EQ(e.Message, "Invalid variant operation");
    }
}

} // namespace
