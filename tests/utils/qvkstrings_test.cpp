// Tests of the player message texts: lookup by identifier, and the
// characters that are easy to lose when texts are copied (double blanks,
// the trailing blank, CR LF, quotes, backslashes and markup).

#include "utils/QVKStrings.h"

#include <gtest/gtest.h>

#include <algorithm>

// Pins the message table to exact wording through its four entry points: the list of identifiers,
// the presence check, the lookup and the formatter. The first test fixes which identifiers exist,
// and a later one walks the same list from QVKStringIds to look for stray line breaks. The others
// look up single texts, by number or by constant, and compare them whole or by telling fragments.
// Each test only reads the table, so they can run in any order.
TEST(QVKStrings, TableHoldsTheSixtySixIdentifiers)
{
    // Three runs with gaps between them: 64864 to 64872 (9), 64880 to 64927 (48) and 64935 to
    // 64943 (9), which add up to 66.
    const QList<int> expected = {
        64864, 64865, 64866, 64867, 64868, 64869, 64870, 64871, 64872, 64880, 64881, 64882, 64883, 64884,
        64885, 64886, 64887, 64888, 64889, 64890, 64891, 64892, 64893, 64894, 64895, 64896, 64897, 64898,
        64899, 64900, 64901, 64902, 64903, 64904, 64905, 64906, 64907, 64908, 64909, 64910, 64911, 64912,
        64913, 64914, 64915, 64916, 64917, 64918, 64919, 64920, 64921, 64922, 64923, 64924, 64925, 64926,
        64927, 64935, 64936, 64937, 64938, 64939, 64940, 64941, 64942, 64943,
    };
    // Guards the list above against a slip in typing; the comparison after it is sensitive to
    // order, so QVKStringIds must return ascending numbers.
    ASSERT_EQ(expected.size(), 66);
    EXPECT_EQ(QVKStringIds(), expected);
    for (int id : expected) {
        EXPECT_TRUE(HasQVKString(id)) << id;
        const QString text = LoadQVKString(id);
        EXPECT_FALSE(text.isEmpty()) << id;
        // No text starts with a blank, and only 64940 ends with one.
        EXPECT_FALSE(text.startsWith(QLatin1Char(' '))) << id;
        // Comparing two truth values checks both directions: 64940 must keep its trailing blank,
        // and every other entry must have none.
        EXPECT_EQ(text.endsWith(QLatin1Char(' ')), id == 64940) << id;
    }
}

TEST(QVKStrings, UnknownIdentifiersGiveAnEmptyText)
{
    // Besides 0, -1 and 65535, these are the numbers just outside each run, such as 64873 and
    // 64879 at the two ends of the first gap, so a range check that is off by one fails here.
    for (int id : {0, -1, 64863, 64873, 64879, 64928, 64934, 64944, 65535}) {
        EXPECT_FALSE(HasQVKString(id)) << id;
        // Known entries are never empty, so an empty result is enough to tell an unknown
        // identifier.
        EXPECT_TRUE(LoadQVKString(id).isEmpty()) << id;
    }
}

TEST(QVKStrings, LookupByName)
{
    EXPECT_EQ(LoadQVKString(sqvkTryAgain), QStringLiteral("Please try again."));
    // Ties the constant to its number, so renumbering it fails even if the wording still matches.
    EXPECT_EQ(LoadQVKString(64935), LoadQVKString(sqvkTryAgain));
    EXPECT_EQ(LoadQVKString(sqvkFullySimplified), QStringLiteral("make sure your answer is fully simplified."));
    EXPECT_EQ(LoadQVKString(sqvkPanelContinue), QStringLiteral("Press Continue to see more."));
    EXPECT_EQ(LoadQVKString(sqvkGraphDrawEnlarge),
              QStringLiteral("To pop up your graph, click the Click to enlarge graph button."));
    // The two texts worded alike are two entries.
    EXPECT_EQ(LoadQVKString(sqvkFormNoEvalFracParts), LoadQVKString(sqvkFormNoReduceFracParts));
    EXPECT_EQ(LoadQVKString(sqvkInstrGraphCursorMixed), LoadQVKString(sqvkInstrLineCursorMixed));
}

TEST(QVKStrings, DoubleBlanksAfterFullStops)
{
    // Each fragment spans the end of one sentence and the start of the next, so one blank or three
    // would fail to match. 64872 is listed twice because it has two such places.
    const struct { int id; const char *fragment; } cases[] = {
        {64938, "format.  Please"},
        {64939, "complete.  Make"},
        {64940, "problem.  If"},
        {64942, "decimal.  Note:"},
        {64915, "fraction.  It"},
        {64916, "fraction.  It"},
        {64923, "fraction.  Make"},
        {64924, "fraction.  Make"},
        {64927, "pair.  Make"},
        {64872, "submitted.  The"},
        {64872, "correct.  You"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(LoadQVKString(c.id).contains(QLatin1String(c.fragment))) << c.id << " " << c.fragment;
    // ... and single blanks where the texts have them.
    EXPECT_TRUE(LoadQVKString(64940).contains(QLatin1String("form. Be sure")));
    EXPECT_TRUE(LoadQVKString(64919).contains(QLatin1String("fraction. Do not")));
    EXPECT_TRUE(LoadQVKString(64896).contains(QLatin1String("problem. If there")));
    EXPECT_TRUE(LoadQVKString(64885).contains(QLatin1String("point. Enter")));
}

TEST(QVKStrings, WrongFormSentenceJoinsWithOneBlank)
{
    // The first text supplies the blank and the second starts directly with "make", so trimming
    // the first would run the words together as "instructions,make".
    const QString joined = LoadQVKString(sqvkWrongForm) + LoadQVKString(sqvkFullySimplified);
    EXPECT_TRUE(joined.endsWith(QLatin1String("If there are no special instructions, make sure your answer is fully simplified.")));
    EXPECT_FALSE(joined.contains(QLatin1String("instructions,  make")));
}

TEST(QVKStrings, LineBreaksAreCarriageReturnLineFeed)
{
    const QString text = LoadQVKString(sqvkPanelUpdatedByPublisher);
    EXPECT_EQ(text,
              QStringLiteral("This problem has been updated by the Publisher since your\r\n"
                             "student's test was submitted.  The student's answer is now\r\n"
                             "accepted as correct.  You may want to change his or her grade."));
    // The three counts together rule out a lone CR or LF: an extra bare LF would leave the pairs
    // at 2 but raise the LF count to 3.
    EXPECT_EQ(text.count(QLatin1String("\r\n")), 2);
    EXPECT_EQ(text.count(QLatin1Char('\n')), 2);
    EXPECT_EQ(text.count(QLatin1Char('\r')), 2);
    for (int id : QVKStringIds())
        if (id != sqvkPanelUpdatedByPublisher) {
            EXPECT_FALSE(LoadQVKString(id).contains(QLatin1Char('\n'))) << id;
            EXPECT_FALSE(LoadQVKString(id).contains(QLatin1Char('\r'))) << id;
        }
}

TEST(QVKStrings, QuotesBackslashesAndMarkup)
{
    EXPECT_EQ(LoadQVKString(64865),
              QStringLiteral("Choose from any drop-down list, then click \"Next Question\" or \"Previous Question.\""));
    EXPECT_EQ(LoadQVKString(64867),
              QStringLiteral("Enter any number in the edit fields, then click \"Next Question\" or \"Previous Question.\""));
    EXPECT_EQ(LoadQVKString(64869),
              QStringLiteral("Choose from any list or enter any number in the input fields, then click \"Next Question\" or \"Previous Question.\""));
    // The entry closes a text element it did not open and leaves another one open at its end, so
    // it is balanced only when placed inside such an element.
    EXPECT_EQ(LoadQVKString(sqvkFormMixedNumber),
              QStringLiteral("make sure your answer is in the form of a mixed number </text><qvksym br=\"0\">"
                             "(for \\exampl\\e, @MNUM{2;3;4})</qvksym><text br=\"0\">."));
    // The doubled backslashes in the literal above are C++ escapes; the text itself holds two
    // single ones, before "exampl" and before "e".
    EXPECT_EQ(LoadQVKString(sqvkFormMixedNumber).count(QLatin1Char('\\')), 2);
}

TEST(QVKStrings, ThousandsMessageTakesTwoArguments)
{
    // The first argument names the separator and the second is the separator itself, put between 1
    // and 000 in the sample number.
    EXPECT_EQ(FormatQVKString(sqvkFormThousands, {QStringLiteral("commas"), QStringLiteral(",")}),
              QStringLiteral("numbers equal to or greater than 1000 need to be specified with commas (for example, 1,000)."));
    EXPECT_EQ(FormatQVKString(sqvkFormThousands, {QStringLiteral("spaces"), QStringLiteral(" ")}),
              QStringLiteral("numbers equal to or greater than 1000 need to be specified with spaces (for example, 1 000)."));
    // With no arguments, a text without places to fill comes back unchanged.
    EXPECT_EQ(FormatQVKString(sqvkTryAgain, {}), QStringLiteral("Please try again."));
}
