/*
 * Picks a base font by subject and builds style sheets from it, with the other sizes derived from
 * the base size. The constructor fixes the font, and each later call of CreateStyleSheet reads it
 * and hands the caller a separate sheet. One shared factory is made on first use.
 */
#include "shell/QVKFactory.h"

#include "problem/QVKProblem.h"

#include <cmath>

namespace {

// Nearest integer, halves to the even neighbour (9.5 -> 10, 8.5 -> 8).
int RoundEven(double Value) { return int(std::nearbyint(Value)); }

// The character set of the symbol font.
constexpr int SymbolCharset = 2;

} // namespace

TQVKFactory::TQVKFactory(int ASubject) : Subject(ASubject)
{
    // The font is chosen only here: changing Subject afterwards alters the colour of
    // "Instructions" but not the font.
    if (Subject == 3) {
        FontName = QStringLiteral("Arial");
        FontSize = 10;
    } else {
        FontName = QStringLiteral("Times New Roman");
        FontSize = 11;
    }
}

std::unique_ptr<TRVStyle> TQVKFactory::CreateStyleSheet() const
{
    auto sheet = std::make_unique<TRVStyle>();
    // Emptied first, so that "Normal" gets number 0 in both lists.
    sheet->TextStyles.clear();
    sheet->ParaStyles.clear();
    const int S = FontSize;
    // Returns the style held by the sheet, not the local f, so that settings made on the result
    // reach the sheet. Finish with the reference before adding another style, which may move the
    // list's elements.
    auto text = [&](const char *Name, const QString &Font, int Size) -> TFontInfo & {
        TFontInfo f;
        f.StyleName = QString::fromLatin1(Name);
        f.FontName = Font;
        f.Size = Size;
        sheet->AddTextStyle(f);
        return sheet->TextStyles.last();
    };
    text("Normal", FontName, S);
    text("Monospaced", QStringLiteral("Courier New"), RoundEven(S * 0.8));
    // Size 10 gives 7.5, rounded to 8; size 11 gives 8.25, also 8.
    text("Superscript", FontName, RoundEven(S * 0.75)).VShift = 50;
    text("Subscript", FontName, RoundEven(S * 0.75)).VShift = -33;
    {
        // The symbol font keeps the component's default size.
        TFontInfo &symbol = text("Symbol", QStringLiteral("Symbol"), TFontInfo().Size);
        symbol.Charset = SymbolCharset;
        symbol.Protection = rvprStyleProtect;
    }
    {
        TFontInfo &hint = text("HintHeader", QStringLiteral("Verdana"), RoundEven(S * 0.75));
        hint.Style = fsItalic;
        hint.Color = RGBColor(128, 128, 128);
    }
    text("Instructions", FontName, S).Color = Subject == 3 ? RGBColor(0, 128, 0) : RGBColor(128, 128, 128);
    {
        TFontInfo &link = text("_Hyperlink", FontName, S);
        link.Style = fsUnderline;
        link.Color = RGBColor(0, 0, 128);
        link.HoverColor = RGBColor(0, 0, 255);
        link.Jump = true;
    }
    // The ninth text style, number 8. One inserted before it would shift the numbers that follow.
    text("Bold", FontName, S).Style = fsBold;

    TParaInfo normal;
    normal.StyleName = QStringLiteral("Normal");
    sheet->AddParaStyle(normal);
    TParaInfo header;
    header.StyleName = QStringLiteral("HintHeader");
    header.SpaceAfter = 6;
    header.Alignment = TRVAlignment::Right;
    header.Border.Style = TRVBorderStyle::Single;
    header.Border.Color = RGBColor(128, 128, 128);
    header.Border.VisibleBorders = TRVBooleanRect{false, false, false, true};
    sheet->AddParaStyle(header);
    TParaInfo center;
    center.StyleName = QStringLiteral("Center");
    center.Alignment = TRVAlignment::Center;
    sheet->AddParaStyle(center);

    sheet->InactiveSelColor = rvcolors::clNone;
    sheet->InactiveSelTextColor = rvcolors::clNone;
    return sheet;
}

TQVKFactory &QVKFactory()
{
    // The subject is read once, at the first call; a later change to it does not reach this
    // factory.
    static TQVKFactory factory{int(TQVKProblem::Subject)};
    return factory;
}
