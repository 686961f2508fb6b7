/*
 * Pins down how attribute texts turn into booleans, integers, floats, enumeration positions,
 * strings and colours, and when the default is returned instead. Outside the boolean table the
 * defaults differ from every value a valid text is expected to give, so a fallback cannot pass for
 * a successful read. Booleans and integers also go through the figure readers, and colour names
 * through the rich text routines, which must give the same results. The tests share no state.
 */
#include "utils/AttrReaders.h"
#include "problem/QVKElement.h"
#include "platform/richtext/RVColor.h"

#include <gtest/gtest.h>

// Only blank text takes the default. Any other text that is not a known word for true is false,
// even against a default of true, as "Y" and "2" show.
TEST(AttributeReaders, Booleans)
{
    const struct {
        const char *Text;
        bool Default;
        bool Expected;
    } cases[] = {
        {" yes ", false, true}, {"YES", false, true}, {"True", false, true}, {"\tOn\r\n", false, true},
        {"1", false, true},     {"Y", true, false},   {"T", true, false},    {"2", true, false},
        {"no", true, false},    {"", true, true},     {"  ", true, true},    {"", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AttrToBool(QString::fromLatin1(c.Text), c.Default), c.Expected) << c.Text;
        EXPECT_EQ(ParseFigureBool(QString::fromLatin1(c.Text), c.Default), c.Expected) << c.Text;
    }
}

TEST(AttributeReaders, Integers)
{
    // Spaces may lead but not trail, and a leading tab is refused. Hexadecimal text may fill all
    // 32 bits, so $FFFFFFFF is -1, while the decimal 2147483648 is one past the largest int and
    // gives the default.
    const int D = -99;
    const struct {
        const char *Text;
        int Expected;
    } cases[] = {
        {" 12", 12},       {"12 ", D},        {"12px", D},        {"$1F", 31},          {"-7", -7},
        {"+5", 5},         {"0x1f", 31},      {"0X1F", 31},       {"x1F", 31},          {"X10", 16},
        {"-$10", -16},     {"$FFFFFFFF", -1}, {"$100000000", D},  {"2147483647", 2147483647},
        {"2147483648", D}, {"-2147483648", -2147483647 - 1},      {"99999999999", D},   {"", D},
        {"   ", D},        {"-", D},          {"$", D},           {"0x", D},            {"1 2", D},
        {"\t12", D},       {"1.0", D},        {"007", 7},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AttrToInt(QString::fromLatin1(c.Text), D), c.Expected) << c.Text;
        EXPECT_EQ(ParseFigureInt(QString::fromLatin1(c.Text), D), c.Expected) << c.Text;
    }
    // Percent: one trailing sign is dropped first.
    EXPECT_EQ(AttrToIntPercent(QStringLiteral("75%"), D), 75);
    EXPECT_EQ(AttrToIntPercent(QStringLiteral("40"), D), 40);
    // Dropping the sign leaves "75 ", which fails for its trailing space. In the same way "%"
    // leaves nothing and "75%%" leaves "75%".
    EXPECT_EQ(AttrToIntPercent(QStringLiteral("75 %"), D), D);
    EXPECT_EQ(AttrToIntPercent(QStringLiteral("%"), D), D);
    EXPECT_EQ(AttrToIntPercent(QStringLiteral("75%%"), D), D);
}

TEST(AttributeReaders, Floats)
{
    // Unlike integers, floats may have spaces on both sides. The decimal sign is a point whatever
    // the locale, and a number too large for a double, such as 1e999, gives the default.
    const double D = -1.25;
    const struct {
        const char *Text;
        double Expected;
    } cases[] = {
        {"1.5e3", 1500},  {"1,5", D},     {" 2.25 ", 2.25}, {"-.5", -0.5}, {"3.", 3},     {"+4E-2", 0.04},
        {"1e", D},        {"INF", D},     {"NAN", D},       {"", D},       {".", D},      {"1.5.2", D},
        {"1e999", D},     {"0x10", D},    {"\t1", D},       {"  ", D},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(AttrToFloat(QString::fromLatin1(c.Text), D), c.Expected) << c.Text;
}

TEST(AttributeReaders, EnumerationsAndStrings)
{
    // The result is the position in the list counted from 0, found without regard to case but
    // without trimming, so " right" misses.
    EXPECT_EQ(AttrToEnum(QStringLiteral("RIGHT"), {"left", "right", "center"}, 7), 1);
    EXPECT_EQ(AttrToEnum(QStringLiteral(" right"), {"left", "right", "center"}, 7), 7);
    EXPECT_EQ(AttrToEnum(QString(), {"left", "right", "center"}, 7), 7);
    // Empty text is compared like any other, so it matches an empty name in the list before the
    // default is considered.
    EXPECT_EQ(AttrToEnum(QString(), {"a", "", "b"}, 7), 1);
    EXPECT_EQ(AttrToStr(QString(), QStringLiteral("d")), "d");
    // Only empty text takes the default; a single space is a value and comes back unchanged.
    EXPECT_EQ(AttrToStr(QStringLiteral(" "), QStringLiteral("d")), " ");
}

TEST(AttributeReaders, ColoursByNameAndNumber)
{
    const TColor D = 0x123456;
    // Red sits in the lowest byte, so pure red is 0x0000FF and equals the decimal 255 used below.
    EXPECT_EQ(AttrToColor(QStringLiteral("clred"), D), 0x0000FFu);
    EXPECT_EQ(AttrToColor(QStringLiteral("$000000FF"), D), 0x0000FFu);
    EXPECT_EQ(AttrToColor(QStringLiteral("255"), D), 0x0000FFu);
    EXPECT_EQ(AttrToColor(QStringLiteral("red"), D), D);
    EXPECT_EQ(AttrToColor(QString(), D), D);
    EXPECT_EQ(AttrToColor(QStringLiteral("CLMONEYGREEN"), D), RGBColor(192, 220, 192));
    EXPECT_EQ(AttrToColor(QStringLiteral("clNone"), D), 0x1FFFFFFFu);
    EXPECT_EQ(AttrToColor(QStringLiteral("clDefault"), D), 0x20000000u);
    // System colours carry the top bit and an index in the low byte: 0x0F is index 15, and 0x1A
    // below is index 26.
    EXPECT_EQ(AttrToColor(QStringLiteral("clBtnFace"), D), 0x8000000Fu);
    EXPECT_EQ(AttrToColor(QStringLiteral("clHotLight"), D), 0x8000001Au);
    EXPECT_EQ(AttrToColor(QStringLiteral("clMenuBar"), D), 0x8000001Eu);

    // The bytes are written blue, green, red: 217, 226, 241 are D9, E2, F1 in hexadecimal, which
    // gives 00F1E2D9.
    EXPECT_EQ(ColorToAttr(RGBColor(217, 226, 241)), "$00F1E2D9");
    EXPECT_EQ(ColorToAttr(RGBColor(255, 0, 0)), "clRed");
    EXPECT_EQ(ColorToAttr(0x80000019u), "$80000019"); // index 25 has no name

    // Every one of the 52 names reads as itself and is written back by name.
    const char *names[] = {
        "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray", "clSilver",
        "clRed", "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite", "clMoneyGreen", "clSkyBlue",
        "clCream", "clMedGray", "clNone", "clDefault", "clScrollBar", "clBackground", "clActiveCaption",
        "clInactiveCaption", "clMenu", "clWindow", "clWindowFrame", "clMenuText", "clWindowText", "clCaptionText",
        "clActiveBorder", "clInactiveBorder", "clAppWorkSpace", "clHighlight", "clHighlightText", "clBtnFace",
        "clBtnShadow", "clGrayText", "clBtnText", "clInactiveCaptionText", "clBtnHighlight", "cl3DDkShadow",
        "cl3DLight", "clInfoText", "clInfoBk", "clHotLight", "clGradientActiveCaption",
        "clGradientInactiveCaption", "clMenuHighlight", "clMenuBar"};
    ASSERT_EQ(std::size(names), 52u);
    for (const char *name : names) {
        const TColor c = AttrToColor(QString::fromLatin1(name), D);
        // The default is not the number of any named colour, so getting it back means the name was
        // not recognised.
        EXPECT_NE(c, D) << name;
        EXPECT_EQ(ColorToAttr(c), QString::fromLatin1(name));
        // The rich text inside a problem reads and writes colours with its
        // own routines: a name must mean the same number in both, or a
        // colour passed from one to the other loses its name or its value.
        TColor rich = D;
        EXPECT_TRUE(StringToColor(QString::fromLatin1(name), rich)) << name;
        EXPECT_EQ(rich, c) << name;
        EXPECT_EQ(ColorToString(c), QString::fromLatin1(name));
    }
}
