/*
 * Pins how doubles are written as text and how text is read back as doubles. Tables of value and
 * text pairs drive both directions, further cases cover infinities, NaN, the default locale and
 * refused input, and a last test joins the two functions by writing, reading and writing again.
 * The throwing and the non-throwing reader are held to the same answers.
 */
#include "utils/Exceptions.h"
#include "utils/FloatText.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FloatCase
{
    // What FloatToStr is given in one table, and what StrToFloat must return in the other.
    double Value;
    const char *Text;
};

TEST(FloatToStr, GeneralFormatWithFifteenDigits)
{
    // Fixed notation runs from 0.00001 up to 15 digits before the point. 1e15 has 16 digits and
    // turns into 1E15; 0.0000099 lies below the lower bound and becomes 9.9E-6.
    const FloatCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.25, "0.25"},
        {1235.5, "1235.5"},
        {0.1 + 0.2, "0.3"},                    // 0.30000000000000004 at 17 digits
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456789012345.0, "123456789012345"}, // 15 digits before the point: still fixed
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {-1e20, "-1E20"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},                   // smallest fixed
        {0.000015, "0.000015"},
        {-0.00005, "-0.00005"},
        {0.0000099, "9.9E-6"},
        {1.5e-7, "1.5E-7"},
        {-1.5e-7, "-1.5E-7"},
        {9.999999999999999e22, "1E23"},         // rounding carries into the exponent
        {0.99999999999999999, "1"},
        {1e-300, "1E-300"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {2147483648.0, "2147483648"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.Value), QString::fromLatin1(c.Text)) << c.Text;
}

TEST(FloatToStr, NonFiniteValues)
{
    EXPECT_EQ(FloatToStr(HUGE_VAL), QStringLiteral("INF"));
    EXPECT_EQ(FloatToStr(-HUGE_VAL), QStringLiteral("-INF"));
    EXPECT_EQ(FloatToStr(std::nan("")), QStringLiteral("NAN"));
}

TEST(FloatToStr, IgnoresTheDefaultLocale)
{
    // A default-constructed QLocale takes the current default, so this keeps it for restoring. The
    // checks between are EXPECTs, which go on after a failure, so the restore is still reached.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToStr(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(StrToFloat(QStringLiteral("1234.5")), 1234.5);
    QLocale::setDefault(saved);
}

TEST(StrToFloat, ReadsThePlainForm)
{
    const FloatCase cases[] = {
        {0.0, "0"},
        {12.0, "12"},
        {-12.5, "-12.5"},
        {12.5, "+12.5"},
        {0.5, ".5"},
        {5.0, "5."},
        {1500.0, "1.5E3"},
        {1.5e-7, "1.5e-7"},
        {2.0, "  2  "},
        {0.0, "1e-400"}, // below the smallest double: zero
        {0.0, "1e-99999999999999999999"},
        {0.0, "0.0000000001e-320"},
        {0.0, "1000e-99999999999999999999"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StrToFloat(QString::fromLatin1(c.Text)), c.Value) << c.Text;
        // No row expects -1, so a call that returned true without storing a value would show.
        double v = -1.0;
        EXPECT_TRUE(TryStrToFloat(QString::fromLatin1(c.Text), v)) << c.Text;
        EXPECT_EQ(v, c.Value) << c.Text;
    }
}

TEST(StrToFloat, RejectsWhatIsNotAPlainNumber)
{
    // Exponents far beyond the double range, or beyond any integer type,
    // are too large, not wrapped round into small numbers.
    const char *bad[] = {"",   " ",  "abc", "1,234", "1.2.3", "1e",     "e5",    "-",
                         ".",  "0x10", "1 2", "$5",  "1e400", "12abc", "0.0001e400",
                         "1e99999999999999999999", "1e9223372036854775808", "-0.001e99999999999999999999"};
    for (const char *t : bad) {
        double v = 7.0;
        EXPECT_FALSE(TryStrToFloat(QString::fromLatin1(t), v)) << t;
        EXPECT_EQ(v, 7.0) << t; // untouched on failure
        EXPECT_THROW(StrToFloat(QString::fromLatin1(t)), EConvertError) << t;
    }
    // The loop above already requires the throw for this text; here the wording is pinned, with
    // the input quoted in it.
    try {
        StrToFloat(QStringLiteral("abc"));
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Could not convert 'abc' into a floating point value"));
    }
}

TEST(StrToFloat, RoundTripsFloatToStr)
{
    const double values[] = {0.1, -2.5, 1.0 / 3.0, 1e20, 1.5e-7, 123456.789, 1e-300, HUGE_VAL, -HUGE_VAL};
    for (double v : values) {
        // Texts are compared, not doubles: 1/3 is written as 0.333333333333333, which reads back
        // as a slightly different double but prints the same again.
        const QString text = FloatToStr(v);
        // 15 digits: the value comes back within the last printed digit.
        EXPECT_EQ(FloatToStr(StrToFloat(text)), text);
    }
    // NaN is unequal to itself, so it needs isnan.
    EXPECT_TRUE(std::isnan(StrToFloat(QStringLiteral("NAN"))));
}

} // namespace
