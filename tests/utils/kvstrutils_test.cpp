// Tests of KVStrUtils: number templates (parsing, formatting through the
// nudge, padding, currency and parentheses, exponents, SI separators), the
// typed-number parser, significant digits, URLs, times, rectangles, versions,
// permutations and the small text services.

#include "support/MessageOf.h"
#include "utils/Exceptions.h"
#include "utils/KVStrUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <set>
#include <vector>

namespace {

const long double kInf = std::numeric_limits<long double>::infinity();

} // namespace

// ---------------------------------------------------------------------------
// Templates

TEST(NumberTemplate, Parse)
{
    // Width is the template's length without a point that ends it, and at least 1, so "#." and ""
    // both give 1. Decimals counts the places after the point whether written # or -, while
    // FixedDecimals counts just the #: "#.#-" has 2 and 1.
    const struct {
        const char *tmpl;
        int width, intDigits, decimals, fixedDecimals, expDigits;
        bool comma, exponent, currency, parens;
    } cases[] = {
        {"#,###.##", 8, 4, 2, 2, 0, true, false, false, false},
        {"#.-----", 7, 1, 5, 0, 0, false, false, false, false},
        {"$", 1, 0, 0, 0, 0, false, false, true, false},
        {"#.", 1, 1, 0, 0, 0, false, false, false, false},
        {"#.#-", 4, 1, 2, 1, 0, false, false, false, false},
        {"##.##E##", 8, 2, 2, 2, 2, false, true, false, false},
        {"$(#,###.##)", 11, 4, 2, 2, 0, true, false, true, true},
        {"(#", 2, 1, 0, 0, 0, false, false, false, false},   // '(' alone: no parentheses
        {"#e#", 3, 2, 0, 0, 0, false, false, false, false},  // lower-case e is no exponent
        {"", 1, 0, 0, 0, 0, false, false, false, false},
        {".", 1, 0, 0, 0, 0, false, false, false, false},
    };
    for (const auto &c : cases) {
        TKVNumberTemplate T;
        // The three SI settings start with values a fresh template does not have, so the checks
        // below prove that parsing resets them. Callers therefore have to set them after parsing.
        T.SIComma = true;
        T.SICommaChar = QLatin1Char('.');
        T.SICommaDecimal = true;
        ParseNumberTemplate(QString::fromLatin1(c.tmpl), T);
        SCOPED_TRACE(c.tmpl);
        EXPECT_TRUE(T.Parsed);
        EXPECT_EQ(T.Width, c.width);
        EXPECT_EQ(T.IntDigits, c.intDigits);
        EXPECT_EQ(T.Decimals, c.decimals);
        EXPECT_EQ(T.FixedDecimals, c.fixedDecimals);
        EXPECT_EQ(T.ExpDigits, c.expDigits);
        EXPECT_EQ(T.HasComma, c.comma);
        EXPECT_EQ(T.HasExponent, c.exponent);
        EXPECT_EQ(T.HasCurrency, c.currency);
        EXPECT_EQ(T.NegParens, c.parens);
        EXPECT_FALSE(T.SIComma);
        EXPECT_EQ(T.SICommaChar, QLatin1Char(' '));
        EXPECT_FALSE(T.SICommaDecimal);
    }
}

struct FormatCase
{
    const char *tmpl;
    // Rows written without the L suffix pass a double widened to long double, error included; that
    // is what puts 2.675 and 1.005 just below their halves.
    long double value;
    // UTF-16 literals, because the pound, euro and yen signs lie outside ASCII.
    const char16_t *expected;
    TCurrencyType currency = currDollar;
};

TEST(NumberTemplate, Format)
{
    // Padding fills the integer part to the number of # before the point, and a minus sign uses up
    // one place: "#,###.##" writes 12.5 with two blanks, "###" writes -7 with one. In scientific
    // form the # before the point set how many digits stand there, again less one for a minus:
    // "##.##E##" turns 12345.678 into 12.35E3 but -12345.678 into -1.23E4. Rounding can carry into
    // the exponent, so 9.999 becomes 1.00E1.
    const FormatCase cases[] = {
        // Grouping, fixed decimals, padding to IntDigits.
        {"#,###.##", 1234.5L, u"1,234.50"},
        {"#,###.##", 12.5L, u"  12.50"},
        {"#,###.##", 0, u"   0.00"},
        {"#,###", 1234567, u"1,234,567"},
        {"#,###", -1234567, u"-1,234,567"},
        {"#,###", 1e12L, u"1,000,000,000,000"},
        // Large values keep their digits: read at 15 significant digits, not
        // pushed up by a fixed nudge.
        {"#,###", 1e15L, u"1,000,000,000,000,000"},
        {"#,###.##", 123456789012.34, u"123,456,789,012.34"},
        {"#,###.##", -98765432109.87, u"-98,765,432,109.87"},
        {"##", 7, u" 7"},
        {"##", -7, u"-7"},
        {"###", -7, u" -7"},
        {"#", 123, u"123"},
        // Optional decimals.
        {"#.-----", 2.5L, u"2.5"},
        {"#.-----", 3, u"3"},
        {"#.-----", 1.0L / 3, u"0.33333"},
        {"#.-----", 0, u"0"},
        {"#.#-", 2, u"2.0"},
        {"#.#-", 2.25L, u"2.25"},
        {"#.#-", 2.2L, u"2.2"},
        {"#.", 2.6L, u"3"},
        {"#,###.--", 1234, u"1,234"},
        // Halves away from zero, also for halves a double stores just below.
        {"#.##", 2.675, u"2.68"},
        {"#.##", -2.675, u"-2.68"},
        {"#.##", 1.005, u"1.01"},
        {"#", 0.5L, u"1"},
        {"#", -0.5L, u"-1"},
        {"#", 2.5L, u"3"},
        {"#.##", 9.999L, u"10.00"},
        // Negative values that round to zero carry no sign, no parentheses
        // and no currency sign.
        {"#.##", -0.001L, u"0.00"},
        {"$#.##", -0.001L, u"0.00"},
        {"$(#.##)", -0.001L, u"0.00"},
        {"#", -0.4L, u"0"},
        // Currency and parentheses.
        {"$", 5, u"$5"},
        {"$#,###.##", 1234.5L, u"$1,234.50"},
        {"$#,###.##", -1234.5L, u"-$1,234.50"},
        {"$(#,###.##)", -1234.5L, u"$(1,234.50)"},
        {"$(#,###.##)", 1234.5L, u"$1,234.50"},
        {"(#,###)", -1234, u"(1,234)"},
        {"(#,###)", 1234, u"1,234"},
        {"$(#,###.##)", -5, u"$  (5.00)"},    // padding blanks stay outside
        {"$#,###.##", 5, u"$   5.00"},        // the sign goes before the padding
        {"$#,###.##", 1234.5L, u"\u00A31,234.50", currPound},
        {"$#,###.##", -1234.5L, u"-\u20AC1,234.50", currEuro},
        {"$(#,###)", -1234, u"\u00A5(1,234)", currYen},
        // Scientific form.
        {"##.##E##", 12345.678L, u"12.35E3"},
        {"##.##E##", -12345.678L, u"-1.23E4"},
        {"##.##E##", 0.00012345L, u"12.35E-5"},
        {"#.##E##", 12345.678L, u"1.23E4"},
        {"#.##E##", 0.000123L, u"1.23E-4"},
        {"#.##E##", 0, u"0.00E0"},
        {"#.#-E#", 2500, u"2.5E3"},
        {"#.#-E#", 2550, u"2.55E3"},
        {"##E##", 12345, u"12E3"},
        {"#E#", 12345, u"1E4"},
        {"#.##E##", 9.999L, u"1.00E1"},
        {"#.##E##", 1e-300L, u"1.00E-300"},
        {"#.##E##", 1.5e-12L, u"1.50E-12"},
        {"#.###", 1e-12L, u"0.000"},
        // Non-finite values.
        {"#.##", kInf, u"INF"},
        {"#.##", -kInf, u"-INF"},
        {"#.##", std::numeric_limits<long double>::quiet_NaN(), u"NAN"},
        {"$(#.##)", -kInf, u"$(INF)"},
    };
    for (const FormatCase &c : cases) {
        const QString expected = QString::fromUtf16(c.expected);
        EXPECT_EQ(FormatNumberText(QString::fromLatin1(c.tmpl), c.currency, c.value), expected)
            << c.tmpl << " with " << static_cast<double>(c.value);
        // The form that takes a parsed template and an output string must agree with the one that
        // takes the template's text.
        QString out;
        FormatNumberByTemplate(ParseNumberTemplate(QString::fromLatin1(c.tmpl)), c.currency, out, c.value);
        EXPECT_EQ(out, expected) << c.tmpl;
    }
}

TEST(NumberTemplate, SISeparators)
{
    TKVNumberTemplate T = ParseNumberTemplate(QStringLiteral("#,###.##"));
    // Set after parsing, which would have cleared them.
    T.SIComma = true;
    T.SICommaChar = QLatin1Char(' ');
    EXPECT_EQ(FormatNumberByTemplate(T, currDollar, 1234567.5L), QStringLiteral("1 234 567.50"));
    T.SICommaDecimal = true;
    EXPECT_EQ(FormatNumberByTemplate(T, currDollar, 1234567.5L), QStringLiteral("1 234 567,50"));

    // With '.' as the thousands separator the first '.' is a separator: the
    // padding counts the digits before it and the decimal comma replaces it.
    T.SICommaChar = QLatin1Char('.');
    // 1234.5 is first grouped as 1.234.50. One digit stands before the first point, so three
    // blanks are added to reach four, and then that same point becomes the comma. The result looks
    // like US grouping, but comes from the decimal replacement hitting the separator.
    EXPECT_EQ(FormatNumberByTemplate(T, currDollar, 1234.5L), QStringLiteral("   1,234.50"));

    TKVNumberTemplate D = ParseNumberTemplate(QStringLiteral("#.##"));
    // The decimal comma does not depend on SIComma, which parsing left false.
    D.SICommaDecimal = true;
    EXPECT_EQ(FormatNumberByTemplate(D, currDollar, 2.5L), QStringLiteral("2,50"));

    // FormatNumberText parses afresh: the SI settings are off.
    EXPECT_EQ(FormatNumberText(QStringLiteral("#,###.##"), currDollar, 1234.5L), QStringLiteral("1,234.50"));
}

TEST(NumberTemplate, CurrencyCharacters)
{
    EXPECT_EQ(CurrencyChar(currDollar), QLatin1Char('$'));
    EXPECT_EQ(CurrencyChar(currPound), QChar(0x00A3));
    EXPECT_EQ(CurrencyChar(currEuro), QChar(0x20AC));
    EXPECT_EQ(CurrencyChar(currYen), QChar(0x00A5));
}

// ---------------------------------------------------------------------------
// Typed numbers

TEST(ParseNumberText, ReadsTypedNumbers)
{
    // Blanks and grouping commas are dropped and an @CNUM{...} wrapper is taken off. Parentheses
    // negate what they hold, so "(-5)" is negated twice and gives 5. The last field is the
    // currency whose sign may stand in the text.
    const struct { const char16_t *text; long double value; TCurrencyType currency; } cases[] = {
        {u"$1,234.50", 1234.5L, currDollar},
        {u"(12)", -12, currDollar},
        {u"@CNUM{1,234}", 1234, currDollar},
        {u"1 000", 1000, currDollar},
        {u"1.5E3", 1500, currDollar},
        {u"-3", -3, currDollar},
        {u"$(1,234.50)", -1234.5L, currDollar},
        {u"( 5 )", -5, currDollar},
        {u"@CNUM{(5)}", -5, currDollar},
        {u"(-5)", 5, currDollar},
        {u"\u00A312", 12, currPound},
        {u"\u20AC1,000.25", 1000.25L, currEuro},
        {u"\u00A5 7", 7, currYen},
        {u"0.1", 0.1L, currDollar},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Compared as doubles, within gtest's four units in the last place, since 0.1 has no exact
        // binary form and long doubles could differ in their last bits.
        EXPECT_DOUBLE_EQ(static_cast<double>(ParseNumberText(text, c.currency)), static_cast<double>(c.value))
            << text.toStdString();
    }
    // Infinity is compared exactly, and is read in just the spelling the formatter writes.
    EXPECT_EQ(ParseNumberText(QStringLiteral("INF")), kInf);
    EXPECT_EQ(ParseNumberText(QStringLiteral("-INF")), -kInf);
}

TEST(ParseNumberText, RejectsWhatIsNotANumber)
{
    // The words are strict: "inf", "Infinity" and "NAN" are refused although INF is read, and
    // StrToFloat does take NAN. A currency sign is accepted only if it belongs to the currency
    // asked for, and a sign without digits is no number.
    const char16_t *bad[] = {
        u"", u"()", u"abc", u"@CNUM{1}2}", u"1.2.3", u"$", u"\u00A312" /* not the dollar's sign */, u"12abc",
        u"inf", u"NAN", u"nan", u"Infinity", u"(INF)", u"1e", u"e5",
    };
    for (const char16_t *text : bad)
        EXPECT_THROW(ParseNumberText(QString::fromUtf16(text), currDollar), EConvertError)
            << QString::fromUtf16(text).toStdString();
}

TEST(ParseNumberText, ReadsBackWhatTemplatesWrite)
{
    const char *templates[] = {"#,###.##", "$#,###.##", "$(#,###.##)", "#.-----", "##.##E##", "(#,###)"};
    const long double values[] = {0, 1, -1, 1234.5L, -1234.5L, 0.25L, 98765.4321L, -0.125L};
    for (const char *t : templates) {
        const TKVNumberTemplate T = ParseNumberTemplate(QString::fromLatin1(t));
        for (long double v : values) {
            const QString text = FormatNumberByTemplate(T, currDollar, v);
            // The second text is compared with the first, not the number with v, because a
            // template may drop digits: "#,###.##" writes 98765.4321 as 98,765.43. Formatting what
            // was read must then change nothing more.
            const QString again = FormatNumberByTemplate(T, currDollar, ParseNumberText(text, currDollar));
            EXPECT_EQ(again, text) << t << " " << static_cast<double>(v);
        }
    }
}

// ---------------------------------------------------------------------------
// Significant digits

TEST(FormatSignificant, Cases)
{
    // Digits count from the first nonzero one, so 0.012345 at 3 keeps 0.0123. Above the point
    // dropped digits become zeros, 1234.5678 giving 1230; after the point trailing zeros are left
    // off, 2.5 at 4 staying 2.5. A carry may lengthen the number, as 999.9 at 3 becomes 1000.
    const struct { int digits; long double value; const char *expected; } cases[] = {
        {3, 1234.5678L, "1230"},
        {3, 0.012345L, "0.0123"},
        {4, 2.5L, "2.5"},
        {2, 9.99L, "10"},
        {3, 0, "0"},
        {3, -0.5L, "-0.5"},
        {2, 125, "120"},          // ties to even above the point
        {2, 135, "140"},
        {1, 0.25L, "0.3"},        // halves away from zero below it
        {1, -0.25L, "-0.3"},
        {3, 999.9L, "1000"},
        {1, 0.05L, "0.05"},
        {6, 1.0L / 3, "0.333333"},
        {15, 0.1L, "0.1"},
        {1, 7, "7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatSignificant(c.digits, c.value), QString::fromLatin1(c.expected))
            << c.digits << " digits of " << static_cast<double>(c.value);
    // NaN gives an empty text here, unlike the templates, which write NAN.
    EXPECT_EQ(FormatSignificant(3, std::numeric_limits<long double>::quiet_NaN()), QString());
    // At least one digit must be asked for; a count far beyond the precision of the type, as in
    // the next check, is accepted.
    EXPECT_THROW(FormatSignificant(0, 1.5L), Exception);
    EXPECT_EQ(FormatSignificant(1000, 0.5L), QStringLiteral("0.5"));
    // Starts filled, to show that the result replaces the old text and is not appended to it.
    QString out = QStringLiteral("x");
    FormatSignificant(3, out, 2.5L);
    EXPECT_EQ(out, QStringLiteral("2.5"));
}

// ---------------------------------------------------------------------------
// URLs

TEST(Url, Encode)
{
    // Just letters and digits pass unchanged; even - _ . and ~ are escaped. Each character becomes
    // one byte of Windows-1252, not UTF-8: the euro sign is %80 and the curly apostrophe %92. A
    // character that code page lacks is sent as a question mark, %3F.
    const struct { const char16_t *text, *encoded; } cases[] = {
        {u"AZaz09", u"AZaz09"},
        {u"a b&c", u"a%20b%26c"},
        {u"-_.~", u"%2D%5F%2E%7E"},
        {u"\u20AC", u"%80"},
        {u"\u00E9", u"%E9"},
        {u"\u2019", u"%92"},
        {u"\u4E2D", u"%3F"},
        {u"", u""},
        {u"x=1?", u"x%3D1%3F"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrlEncode(QString::fromUtf16(c.text)), QString::fromUtf16(c.encoded));
}

TEST(Url, SetParam)
{
    // With list false, url is an address and its parameters start after the '?', which is added if
    // missing. With list true, the whole string is parameters. A new parameter is joined with '&'
    // even when nothing stands before it, so "p?" gives "p?&x=1" and an empty list gives "&a=1".
    // An empty value keeps the name: "y=".
    const struct { const char *url, *name, *value, *expected; bool list; } cases[] = {
        {"p?x=1&y=2", "x", "5", "p?x=5&y=2", false},
        {"p?x=1&y=2", "y", "5", "p?x=1&y=5", false},
        {"p?x=1&y=2", "z", "5", "p?x=1&y=2&z=5", false},
        {"p", "x", "1", "p?x=1", false},
        {"p?", "x", "1", "p?&x=1", false},
        {"p?a=1&y=2", "y", "", "p?a=1&y=", false},
        // A name matches only as a whole parameter name.
        {"p?xname=1", "name", "5", "p?xname=1&name=5", false},
        {"p?brand=a&rand=b", "rand", "c", "p?brand=a&rand=c", false},
        {"p?brand=a", "rand", "c", "p?brand=a&rand=c", false},
        {"p?a=rand=1", "rand", "2", "p?a=rand=1&rand=2", false},
        // Case-sensitive, and only from the '?' on.
        {"p?X=1", "x", "2", "p?X=1&x=2", false},
        {"x=1/p?y=2", "x", "3", "x=1/p?y=2&x=3", false},
        // Parameter lists.
        {"a=1&b=2", "a", "9", "a=9&b=2", true},
        {"a=1&b=2", "b", "9", "a=1&b=9", true},
        {"ba=1", "a", "2", "ba=1&a=2", true},
        {"", "a", "1", "&a=1", true},
    };
    for (const auto &c : cases) {
        const QString url = QString::fromLatin1(c.url), name = QString::fromLatin1(c.name), value = QString::fromLatin1(c.value);
        EXPECT_EQ(SetUrlParam(url, name, value, c.list), QString::fromLatin1(c.expected)) << c.url << " " << c.name;
        // SetParamListValue has to give the same result as SetUrlParam with its list flag set.
        if (c.list) {
            EXPECT_EQ(SetParamListValue(url, name, value), QString::fromLatin1(c.expected)) << c.url;
        }
    }
}

// ---------------------------------------------------------------------------
// Times

TEST(Times, SecondsToTimeText)
{
    // Hours do not wrap into days: 90000 seconds are 25 * 3600 and give 25:00:00. Two digits are
    // the least width, not the most, so 360000 gives 100:00:00.
    const struct { int seconds; const char *text; } cases[] = {
        {0, "00:00:00"}, {59, "00:00:59"}, {60, "00:01:00"}, {3600, "01:00:00"}, {3661, "01:01:01"},
        {90000, "25:00:00"}, {360000, "100:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SecondsToTimeText(c.seconds), QString::fromLatin1(c.text));
}

TEST(Times, UtcTimestamp)
{
    const QByteArray oldTz = qgetenv("TZ");
    // qgetenv returns an empty array both for an unset variable and for an empty one, so this flag
    // decides at the end whether TZ is set again or removed.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    const QDateTime local(QDate(2009, 3, 5), QTime(17, 4, 9), Qt::LocalTime);

    qputenv("TZ", "UTC0");
    // The C library may keep the old zone until tzset makes it read TZ again, so the call follows
    // each change, including the restore.
    tzset();
    EXPECT_EQ(FormatUtcTimestamp(local), QStringLiteral("2009-03-05T17:04:09Z"));

    // A zone five hours behind UTC without daylight time.
    qputenv("TZ", "EST5");
    tzset();
    const QDateTime noon(QDate(2009, 3, 5), QTime(12, 4, 9), Qt::LocalTime);
    // 12:04:09 plus five hours is 17:04:09. In a POSIX TZ value a positive offset lies west of
    // Greenwich.
    EXPECT_EQ(FormatUtcTimestamp(noon), QStringLiteral("2009-03-05T17:04:09Z"));
    const QDateTime lateEvening(QDate(2009, 12, 31), QTime(22, 30, 0), Qt::LocalTime);
    // 22:30 plus five hours passes midnight, and the day, month and year must all carry over.
    EXPECT_EQ(FormatUtcTimestamp(lateEvening), QStringLiteral("2010-01-01T03:30:00Z"));

    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
    tzset();
}

TEST(FormatSettings, UnitedStates)
{
    // Changes the process-wide settings and the default QLocale, which the two QLocale checks
    // below read back. Nothing here restores them, so tests that run later in this program see the
    // US forms.
    UseUSFormatSettings();
    UseUSFormatSettings(); // idempotent
    const TFormatSettings &s = FormatSettings();
    EXPECT_EQ(s.CurrencyString, QStringLiteral("$"));
    EXPECT_EQ(s.CurrencyFormat, 0);
    EXPECT_EQ(s.NegCurrFormat, 0);
    EXPECT_EQ(s.ThousandSeparator, QLatin1Char(','));
    EXPECT_EQ(s.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(s.CurrencyDecimals, 2);
    EXPECT_EQ(s.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(s.ShortDateFormat, QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(s.LongDateFormat, QStringLiteral("dddd, MMMM dd, yyyy"));
    EXPECT_EQ(s.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(s.TimeAMString, QStringLiteral("AM"));
    EXPECT_EQ(s.TimePMString, QStringLiteral("PM"));
    EXPECT_EQ(s.ListSeparator, QLatin1Char(','));
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    EXPECT_EQ(QLocale().groupSeparator(), QStringLiteral(","));

    EXPECT_EQ(LongTimeText(QTime(15, 4, 9)), QStringLiteral("3:04:09 PM"));
    // On the 12-hour clock midnight is 12 AM and noon 12 PM, never 0. The hour has no leading
    // zero, minutes and seconds do.
    EXPECT_EQ(LongTimeText(QTime(0, 5, 0)), QStringLiteral("12:05:00 AM"));
    EXPECT_EQ(LongTimeText(QTime(12, 0, 1)), QStringLiteral("12:00:01 PM"));
    EXPECT_EQ(ShortTimeText(QTime(9, 7, 0)), QStringLiteral("9:07 AM"));
    EXPECT_EQ(ShortDateText(QDate(2009, 3, 5)), QStringLiteral("3/5/2009"));
}

// ---------------------------------------------------------------------------
// Rectangles

TEST(Rectangles, RoundTrip)
{
    QRect r;
    // Four different numbers, so that a swapped pair would show. The text puts top before left and
    // bottom before right, hence "2,1,4,3". Right and bottom are written as coordinates, not as a
    // width and height.
    r.setCoords(1, 2, 3, 4); // left, top, right, bottom
    EXPECT_EQ(RectToStr(r), QStringLiteral("2,1,4,3"));
    const QRect back = StrToRect(QStringLiteral("2,1,4,3"));
    EXPECT_EQ(back, r);
    EXPECT_EQ(RectToStr(StrToRect(QStringLiteral("-5,0,10,20"))), QStringLiteral("-5,0,10,20"));

    // The number of parts is checked apart from their content: "1,,3,4" has four parts, one of
    // them empty, so it fails as an invalid integer and not for the count.
    const QString needFour = QStringLiteral("Rectangle string needs four comma delimitted integers.");
    const QString badInteger = QStringLiteral("Invalid integer inside rectangle string.");
    EXPECT_EQ(MessageOf([] { StrToRect(QStringLiteral("1,2,3")); }), needFour);
    EXPECT_EQ(MessageOf([] { StrToRect(QStringLiteral("1,2,3,4,5")); }), needFour);
    EXPECT_EQ(MessageOf([] { StrToRect(QString()); }), needFour);
    EXPECT_EQ(MessageOf([] { StrToRect(QStringLiteral("1,2,3,x")); }), badInteger);
    EXPECT_EQ(MessageOf([] { StrToRect(QStringLiteral("1,,3,4")); }), badInteger);
    EXPECT_THROW(StrToRect(QStringLiteral("1,2")), EConvertError);
}

// ---------------------------------------------------------------------------
// Versions

TEST(Versions, ParseAndCompare)
{
    const TKVVersion v = ParseVersion(QStringLiteral("1.2.3.4"));
    EXPECT_EQ(v.Major, 1);
    EXPECT_EQ(v.Minor, 2);
    EXPECT_EQ(v.Release, 3);
    EXPECT_EQ(v.Build, 4);
    // A part that is no number counts as 0 without disturbing the parts after it, and a missing
    // part is 0 as well.
    const TKVVersion w = ParseVersion(QStringLiteral("1.x.3"));
    EXPECT_EQ(w.Major, 1);
    EXPECT_EQ(w.Minor, 0);
    EXPECT_EQ(w.Release, 3);
    EXPECT_EQ(w.Build, 0);

    // Parts are compared as numbers, so 1.2 comes before 1.10, which a comparison of texts would
    // reverse. A fifth part is ignored.
    const struct { const char *a, *b; int sign; } cases[] = {
        {"1.2", "1.2.0.0", 0}, {"1.2", "1.10", -1}, {"2.0", "1.9.9.9", 1}, {"1.2.3.4", "1.2.3.5", -1},
        {"", "0.0.0.0", 0}, {"1.2.3.4.5", "1.2.3.4", 0},
    };
    for (const auto &c : cases) {
        const int r = CompareVersions(ParseVersion(QString::fromLatin1(c.a)), ParseVersion(QString::fromLatin1(c.b)));
        // Reduces the result to -1, 0 or 1, since only its sign is relied on.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// ---------------------------------------------------------------------------
// Permutations

TEST(Permutations, VisitEveryOrderingOnce)
{
    std::vector<std::uint8_t> items(4);
    InitPermutation(items, 1);
    EXPECT_EQ(items, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    std::set<std::vector<std::uint8_t>> seen{items};
    std::vector<std::uint8_t> previous = items;
    int count = 1;
    // Each step must give the next larger ordering, so nothing can repeat. Counting the starting
    // order as 1, four different items give 4! = 24. On the highest ordering the call returns
    // false and leaves the items alone, so it does not wrap round to the first.
    while (NextPermutation(items)) {
        EXPECT_LT(previous, items);
        EXPECT_TRUE(seen.insert(items).second);
        previous = items;
        ++count;
    }
    EXPECT_EQ(count, 24);
    EXPECT_EQ(items, (std::vector<std::uint8_t>{4, 3, 2, 1})); // unchanged by the last call

    std::vector<std::uint8_t> one{7};
    EXPECT_FALSE(NextPermutation(one));
    std::vector<std::uint8_t> none;
    EXPECT_FALSE(NextPermutation(none));

    // Three items from 254 would need 254, 255 and 256, and 256 does not fit in a byte.
    std::vector<std::uint8_t> tooHigh(3);
    EXPECT_THROW(InitPermutation(tooHigh, 254), ERangeError);
}

// ---------------------------------------------------------------------------
// Small texts

TEST(SmallTexts, StartsWithText)
{
    // The text comes first, then the prefix. Case is ignored, and an empty prefix matches.
    EXPECT_TRUE(StartsWithText(QStringLiteral("Hello"), QStringLiteral("he")));
    EXPECT_TRUE(StartsWithText(QStringLiteral("Hello"), QStringLiteral("HELLO")));
    EXPECT_FALSE(StartsWithText(QStringLiteral("He"), QStringLiteral("hello")));
    EXPECT_TRUE(StartsWithText(QStringLiteral("abc"), QString()));
    EXPECT_FALSE(StartsWithText(QStringLiteral("abc"), QStringLiteral("b")));
}

TEST(SmallTexts, SplitLinesAtEveryKindOfBreak)
{
    // There is one line more than there are breaks, so an empty text gives one empty line and a
    // final break leaves an empty line at the end. CR LF together is a single break, but LF CR is
    // two.
    const struct { const char *in; QStringList out; } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},    // LF then CR: two breaks
        {"a\r\r\nb", {"a", "", "b"}}, // a lone CR, then CR LF
        {"a\n", {"a", ""}},
        {"\r\n", {"", ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitLines(QString::fromLatin1(c.in)), c.out) << c.in;
}

TEST(SmallTexts, DequoteText)
{
    // Either quote sign may enclose the text, and the other one is then ordinary. A doubled quote
    // inside stands for one, what follows the closing quote is dropped, and a missing closing
    // quote is tolerated. An empty pair followed by more text is left as it stands, as is text
    // that does not begin with a quote.
    const struct { const char *in, *out; } cases[] = {
        {"\"abc\"", "abc"}, {"'a''b'", "a'b"}, {"\"\"", ""}, {"''", ""}, {"abc", "abc"},
        {"\"abc\"tail", "abc"}, {"\"abc", "abc"}, {"\"\"x", "\"\"x"}, {"", ""}, {"'say \"hi\"'", "say \"hi\""},
        {"x\"y\"", "x\"y\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DequoteText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(SmallTexts, EscapeEquationText)
{
    // Entity names match whatever their case, as &TILDE; shows. Square brackets turn into entities
    // while the brace entities turn into plain braces. A backslash before a quote is removed. The
    // ampersand itself is not escaped, so "&lt;" passes through unchanged.
    const struct { const char *in, *out; } cases[] = {
        {"a<b>c", "a&lt;b&gt;c"},
        {"[x]", "&lbracket;x&rbracket;"},
        {"~", "&lognot;"},
        {"&TILDE;", "&lognot;"},
        {"&hyphen;", "-"},
        {"&LBrace;x&rbrace;", "{x}"},
        {"it\\'s", "it's"},
        {"say \\\"x\\\"", "say \"x\""},
        {"&lt;", "&lt;"},
        {"plain text 1+2", "plain text 1+2"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeEquationText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(SmallTexts, CreateScratchFolder)
{
    // The same prefix twice must give two folders, so a second caller never shares the first one's
    // files.
    const QString a = CreateScratchFolder(QStringLiteral("kvtest"));
    const QString b = CreateScratchFolder(QStringLiteral("kvtest"));
    EXPECT_NE(a, b);
    for (const QString &path : {a, b}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.isDir()) << path.toStdString();
        // absolutePath is the folder that holds the entry, here the system's temporary folder.
        EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("kvtest")));
        EXPECT_TRUE(QDir(path).isEmpty());
        // rmdir removes just an empty folder, so this both cleans up and confirms the check before
        // it.
        EXPECT_TRUE(QDir().rmdir(path));
    }
    // The prefix names a parent folder that is expected not to exist, which makes the creation
    // fail.
    const QString message = MessageOf([] { CreateScratchFolder(QStringLiteral("no-such-folder-kv/x")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not create a scratch folder at "))) << message.toStdString();
}

TEST(SmallTexts, CloneComponent)
{
    QTimer source;
    // Each value differs from a new QTimer's own (no name, interval 0, repeating), so a property
    // that was not copied would show in the target.
    source.setObjectName(QStringLiteral("clock"));
    source.setInterval(250);
    source.setSingleShot(true);
    QTimer target;
    // The second argument is filled and returned; no new object is handed back for the caller to
    // own.
    EXPECT_EQ(CloneComponent(&source, &target), &target);
    EXPECT_EQ(target.objectName(), QStringLiteral("clock"));
    EXPECT_EQ(target.interval(), 250);
    EXPECT_TRUE(target.isSingleShot());
}

TEST(SmallTexts, IfThenStr)
{
    EXPECT_EQ(IfThenStr(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_EQ(IfThenStr(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
}
