// The standard style sheet: names, order and looks of the nine text styles
// and three paragraph styles, for the accounting subject and another.
#include "shell/QVKFactory.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor Rgb(int R, int G, int B) { return TColor(unsigned(R) | (unsigned(G) << 8) | (unsigned(B) << 16)); }

struct TExpected
{
    const char *Name;
    const char *Font;
    int Size;
    int VShift;
    unsigned Style;
    TColor Color;
};

void ExpectTextStyles(const TRVStyle &Sheet, const std::vector<TExpected> &Table)
{
    ASSERT_EQ(Sheet.TextStyles.size(), qsizetype(Table.size()));
    for (std::size_t i = 0; i < Table.size(); ++i) {
        const TFontInfo &f = Sheet.TextStyles[qsizetype(i)];
        SCOPED_TRACE(Table[i].Name);
        EXPECT_EQ(f.StyleName, QLatin1String(Table[i].Name));
        EXPECT_EQ(f.FontName, QLatin1String(Table[i].Font));
        EXPECT_EQ(f.Size, Table[i].Size);
        EXPECT_EQ(f.VShift, Table[i].VShift);
        EXPECT_EQ(f.Style, Table[i].Style);
        EXPECT_EQ(f.Color, Table[i].Color);
    }
}

const TColor Text = TFontInfo().Color;
const int SymbolSize = TFontInfo().Size;

TEST(StyleFactory, AccountingUsesArialTen)
{
    const TQVKFactory factory(3);
    const auto sheet = factory.CreateStyleSheet();
    ExpectTextStyles(*sheet, {
                                 {"Normal", "Arial", 10, 0, 0, Text},
                                 {"Monospaced", "Courier New", 8, 0, 0, Text},
                                 {"Superscript", "Arial", 8, 50, 0, Text},
                                 {"Subscript", "Arial", 8, -33, 0, Text},
                                 {"Symbol", "Symbol", SymbolSize, 0, 0, Text},
                                 {"HintHeader", "Verdana", 8, 0, fsItalic, Rgb(128, 128, 128)},
                                 {"Instructions", "Arial", 10, 0, 0, Rgb(0, 128, 0)},
                                 {"_Hyperlink", "Arial", 10, 0, fsUnderline, Rgb(0, 0, 128)},
                                 {"Bold", "Arial", 10, 0, fsBold, Text},
                             });
    const TFontInfo &symbol = sheet->TextStyles[4];
    EXPECT_EQ(symbol.Charset, 2);
    EXPECT_NE(symbol.Protection & rvprStyleProtect, 0u);
    const TFontInfo &link = sheet->TextStyles[7];
    EXPECT_TRUE(link.Jump);
    EXPECT_EQ(link.HoverColor, Rgb(0, 0, 255));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(sheet->TextStyles[i].Jump, i == 7);

    ASSERT_EQ(sheet->ParaStyles.size(), 3);
    EXPECT_EQ(sheet->ParaStyles[0].StyleName, QStringLiteral("Normal"));
    EXPECT_EQ(sheet->ParaStyles[0], [] {
        TParaInfo p;
        p.StyleName = QStringLiteral("Normal");
        return p;
    }());
    const TParaInfo &header = sheet->ParaStyles[1];
    EXPECT_EQ(header.StyleName, QStringLiteral("HintHeader"));
    EXPECT_EQ(header.SpaceAfter, 6);
    EXPECT_EQ(header.Alignment, TRVAlignment::Right);
    EXPECT_EQ(header.Border.Style, TRVBorderStyle::Single);
    EXPECT_EQ(header.Border.Color, Rgb(128, 128, 128));
    EXPECT_EQ(header.Border.VisibleBorders, (TRVBooleanRect{false, false, false, true}));
    EXPECT_EQ(header.Options, 0u);
    EXPECT_EQ(sheet->ParaStyles[2].StyleName, QStringLiteral("Center"));
    EXPECT_EQ(sheet->ParaStyles[2].Alignment, TRVAlignment::Center);
    EXPECT_EQ(sheet->InactiveSelColor, rvcolors::clNone);
    EXPECT_EQ(sheet->InactiveSelTextColor, rvcolors::clNone);
}

TEST(StyleFactory, OtherSubjectsUseTimesEleven)
{
    for (int subject : {0, 1, 2}) {
        SCOPED_TRACE(subject);
        const auto sheet = TQVKFactory(subject).CreateStyleSheet();
        ExpectTextStyles(*sheet, {
                                     {"Normal", "Times New Roman", 11, 0, 0, Text},
                                     {"Monospaced", "Courier New", 9, 0, 0, Text},
                                     {"Superscript", "Times New Roman", 8, 50, 0, Text},
                                     {"Subscript", "Times New Roman", 8, -33, 0, Text},
                                     {"Symbol", "Symbol", SymbolSize, 0, 0, Text},
                                     {"HintHeader", "Verdana", 8, 0, fsItalic, Rgb(128, 128, 128)},
                                     {"Instructions", "Times New Roman", 11, 0, 0, Rgb(128, 128, 128)},
                                     {"_Hyperlink", "Times New Roman", 11, 0, fsUnderline, Rgb(0, 0, 128)},
                                     {"Bold", "Times New Roman", 11, 0, fsBold, Text},
                                 });
    }
}

// Halves go to the even neighbour: 7.5 -> 8 (S = 10), 8.25 -> 8 and
// 8.8 -> 9 (S = 11); with S = 14, 10.5 -> 10 and 11.2 -> 11.
TEST(StyleFactory, SizesRoundHalvesToEven)
{
    TQVKFactory factory(3);
    factory.FontSize = 14;
    const auto sheet = factory.CreateStyleSheet();
    EXPECT_EQ(sheet->TextStyles[1].Size, 11);
    EXPECT_EQ(sheet->TextStyles[2].Size, 10);
    factory.FontSize = 18; // 13.5 -> 14, 14.4 -> 14
    const auto other = factory.CreateStyleSheet();
    EXPECT_EQ(other->TextStyles[2].Size, 14);
    EXPECT_EQ(other->TextStyles[1].Size, 14);
    EXPECT_EQ(&QVKFactory(), &QVKFactory());
    EXPECT_EQ(QVKFactory().Subject, 3);
}

} // namespace
