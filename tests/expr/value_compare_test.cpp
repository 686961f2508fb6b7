// The value ordering and mode-0 equality that relations, "min" and "max"
// build on: tolerances, kinds compared as numbers or as texts, and the
// comparisons that fail.

#include "value_helpers.h"

#include <gtest/gtest.h>

using namespace valuetest;

namespace {

// The ordering as one character ('<', '=', '>') or the failure.
QString Order(const TQVKValue &l, const TQVKValue &r)
{
    try {
        const int c = ValueCompare(l, r);
        return c < 0 ? QStringLiteral("<") : (c > 0 ? QStringLiteral(">") : QStringLiteral("="));
    } catch (const EConvertError &e) {
        return QStringLiteral("!EConvertError ") + e.Message;
    } catch (const EVariantError &e) {
        return QStringLiteral("!EVariantError ") + e.Message;
    }
}

QString Equal(const TQVKValue &l, const TQVKValue &r)
{
    try {
        return ValueEquals(l, r) ? QStringLiteral("true") : QStringLiteral("false");
    } catch (const EConvertError &e) {
        return QStringLiteral("!EConvertError ") + e.Message;
    } catch (const EVariantError &e) {
        return QStringLiteral("!EVariantError ") + e.Message;
    }
}

struct OrderCase
{
    const char *Name;
    TQVKValue Left, Right;
    const char *Expected; // the ordering; equality follows from it
};

TEST(ValueCompare, OrderingAcrossKinds)
{
    const OrderCase cases[] = {
        // Plain reals: equal within 1e-8 of the smaller magnitude; 0 is exact.
        {"1e6 vs 1e6+0.001 reals", R(1000000), R(1000000.001), "="},
        {"1.000000001 vs 1", R(1.000000001), R(1), "="},
        {"1.0000001 vs 1", R(1.0000001), R(1), ">"},
        {"0 vs 1e-12 reals", R(0), R(1e-12), "<"},
        {"-1 vs 1", R(-1), R(1), "<"},
        // Formatted numbers: 1e-12.
        {"1e6 vs 1e6+0.001 literals", D(1000000), D(1000000.001), "<"},
        {"1 vs 1+1e-13 literals", D(1), D(1 + 1e-13), "="},
        {"0 vs 1e-300 literals", D(0), D(1e-300), "<"},
        {"literal vs real", D(2.5, "2.50"), R(2.5), "="},
        // Integers compare exactly, also beyond double precision.
        {"int vs int64", I(2147483647), I64(2147483648LL), "<"},
        {"2^53+1 vs 2^53", I64(9007199254740993LL), I64(9007199254740992LL), ">"},
        // Booleans count as -1 against numbers; false before true.
        {"true vs 0", B(true), I(0), "<"},
        {"true vs -1.0", B(true), R(-1), "="},
        {"false vs true", B(false), B(true), "<"},
        // Strings by character code; against numbers as numbers.
        {"'10' vs '9'", S("10"), S("9"), "<"},
        {"'ab' vs 'abc'", S("ab"), S("abc"), "<"},
        {"'B' vs 'a'", S("B"), S("a"), "<"},
        // In the order of the single-byte code page, not of Unicode.
        {"euro vs pound", S("\u20AC5"), S("\u00A35"), "<"},
        {"curly quote vs e-acute", S("\u2019"), S("\u00E9"), "<"},
        {"y-diaeresis vs pi", S("\u00FF"), S("\u03C0"), "<"},
        {"'5' vs 5", S("5"), I(5), "="},
        {"5 vs '5.0'", I(5), S("5.0"), "="},
        {"'abc' vs 5", S("abc"), I(5), "!EConvertError Could not convert variant of type (String) into type (Double)"},
        // Empty is 0 or the empty string.
        {"empty vs 0", Emp(), I(0), "="},
        {"empty vs -0.5", Emp(), R(-0.5), ">"},
        {"empty vs ''", Emp(), S(""), "="},
        {"empty vs 'a'", Emp(), S("a"), "<"},
        // Null sorts first.
        {"null vs null", Nul(), Nul(), "="},
        {"null vs 0", Nul(), I(0), "<"},
        // What cannot be ordered.
        {"arrays", A({I(1), I(2)}), A({I(1), I(2)}), "!EVariantError Invalid variant operation"},
        {"array vs 1", A({I(1)}), I(1), "!EVariantError Invalid variant operation"},
        {"complex", C(1, 1), I(1), "!EVariantError Invalid variant operation"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Order(c.Left, c.Right), QString::fromUtf8(c.Expected)) << c.Name;

    // Equality agrees with the ordering wherever the ordering is defined.
    for (const auto &c : cases) {
        const QString order = Order(c.Left, c.Right);
        if (order.startsWith(QLatin1Char('!')) || c.Left.IsNull() || c.Right.IsNull())
            continue;
        EXPECT_EQ(Equal(c.Left, c.Right) == QLatin1String("true"), order == QLatin1String("=")) << c.Name;
    }
}

TEST(ValueEquals, ComplexNullAndFailures)
{
    // Complex parts are equal within max(1e-9, 1e-9 * |left part|).
    EXPECT_EQ(Equal(C(1, 2), C(1 + 1e-10, 2)), "true");
    EXPECT_EQ(Equal(C(1e6, 2), C(1e6 + 1e-4, 2)), "true");
    EXPECT_EQ(Equal(C(1, 2), C(1, 2.001)), "false");
    EXPECT_EQ(Equal(C(2, 0), D(2)), "true"); // a number meets a complex value as x + 0i
    EXPECT_EQ(Equal(I(2), C(0, 2)), "false");
    // Null equals only null.
    EXPECT_EQ(Equal(Nul(), Nul()), "true");
    EXPECT_EQ(Equal(Nul(), I(0)), "false");
    EXPECT_EQ(Equal(S(""), Nul()), "false");
    // A whole array cannot be compared (relations unwrap single items first).
    EXPECT_EQ(Equal(A({I(1), I(2)}), A({I(1), I(2)})), "!EVariantError Invalid variant operation");
}

TEST(ValueCompare, FormattedNumberAgainstText)
{
    // Text on the left compares with the formatted text; text on the right is
    // read as a number.
    EXPECT_EQ(Order(S("abc"), D(5)), ">");
    EXPECT_EQ(Order(S("\u00A35"), D(5, "\u20AC5")), ">");
    EXPECT_EQ(Order(D(5), S("abc")), "!EConvertError Could not convert 'abc' into a floating point value");
    EXPECT_EQ(Equal(S("3.0"), D(3, "3")), "false");
    EXPECT_EQ(Equal(D(3, "3"), S("3.0")), "true");
    EXPECT_EQ(Equal(D(1234.5, "1,234.50"), S("1,234.5")), "true");
    EXPECT_EQ(Equal(S("1,234.50"), D(1234.5, "1,234.50")), "true");
}

} // namespace
