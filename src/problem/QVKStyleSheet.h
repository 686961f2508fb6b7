#pragma once
// The character and paragraph styles a problem's rich text is drawn with,
// as plain data: the shell's standard styles first, then the styles a
// document adds in its "styles" element. Properties keep the units of the
// rich-text engine (sizes in points, offsets and indents in pixels, scales
// and line spacing in percent). Styles refer to other styles by number (an
// index into their own list); -1 is none.

#include "problem/QVKElement.h"

#include "platform/paint/Paint.h"
#include "platform/richtext/RVStyle.h"

#include <QList>
#include <QString>

struct TQVKTabStop
{
    int Position = 0;
    int Align = 0; // 0 left, 1 right, 2 center
    QString Leader;
    bool operator==(const TQVKTabStop &) const = default;
};

struct TQVKTextStyle
{
    QString Name = QStringLiteral("Font Style");
    // A standard style comes with the shell; a document only adds others.
    bool Standard = false;
    int BaseStyleNo = -1;
    QString FontName = QStringLiteral("Arial");
    TColor BackColor = clNone;
    int CharScale = 100;
    int CharSpacing = 0;
    int Charset = 1; // DEFAULT_CHARSET
    TColor Color = TColor(0x80000008u); // clWindowText
    int NextStyleNo = -1;
    int Size = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool Overline = false;
    bool AllCaps = false;
    bool Unicode = false;
    int VShift = 0;
    // What the view does with the text rather than how it looks: a
    // hyperlink's jump and hover colours, protection against editing,
    // direction and export options. Never read from or written to a
    // document; they come with the shell's standard styles.
    bool Jump = false;
    TColor HoverColor = clNone;
    TColor HoverBackColor = clNone;
    unsigned Protection = 0;
    unsigned Options = 0;
    int BiDiMode = 0; // none, left to right, right to left
    bool operator==(const TQVKTextStyle &) const = default;
};

struct TQVKParaStyle
{
    QString Name = QStringLiteral("Paragraph Style");
    bool Standard = false;
    int BaseStyleNo = -1;
    int Alignment = 0; // left, right, center, justify
    int BackLeftOffset = 0;
    int BackRightOffset = 0;
    int BackTopOffset = 0;
    int BackBottomOffset = 0;
    TColor BackColor = clNone;
    int BorderLeftOffset = 0;
    int BorderRightOffset = 0;
    int BorderTopOffset = 0;
    int BorderBottomOffset = 0;
    TColor BorderColor = TColor(0x80000008u); // clWindowText
    int BorderIntWidth = 1;
    int BorderStyle = 0; // none, single, double, triple, thickinside, thickoutside
    bool BorderLeftVisible = true;
    bool BorderRightVisible = true;
    bool BorderTopVisible = true;
    bool BorderBottomVisible = true;
    int BorderWidth = 1;
    int FirstIndent = 0;
    int LineSpacing = 100;
    int LineSpacingType = 0; // percent, absolute
    int LeftIndent = 0;
    int NextParaNo = -1;
    bool NoWrap = false;
    int RightIndent = 0;
    bool KeepLinesTogether = false;
    bool KeepWithNext = false;
    int SpaceAfter = 0;
    int SpaceBefore = 0;
    QList<TQVKTabStop> Tabs;
    // The view's matter, as for text styles: kept, never read or written.
    bool ReadOnly = false;
    bool StyleProtect = false;
    bool DoNotWantReturns = false;
    int BiDiMode = 0;
    bool operator==(const TQVKParaStyle &) const = default;
};

struct TQVKStyleSheet
{
    QList<TQVKTextStyle> TextStyles;
    QList<TQVKParaStyle> ParaStyles;
    // The selection colours of the views that show the problem.
    TColor SelColor = rvcolors::clHighlight;
    TColor SelTextColor = rvcolors::clHighlightText;
    TColor InactiveSelColor = rvcolors::clHighlight;
    TColor InactiveSelTextColor = rvcolors::clHighlightText;

    // A copy of a view's style sheet that loses nothing: turned back into
    // a view style by ToViewStyle, every text and paragraph style and the
    // selection colours compare equal to the originals (list styles are
    // not the problem's and are left out).
    static TQVKStyleSheet FromViewStyle(const TRVStyle &Style);
    static TQVKTextStyle FromFontInfo(const TFontInfo &Font);
    static TQVKParaStyle FromParaInfo(const TParaInfo &Para);
    static TFontInfo ToFontInfo(const TQVKTextStyle &Style);
    static TParaInfo ToParaInfo(const TQVKParaStyle &Style);

    // The name, size and style of the first text style, for the equations
    // that show values and answers in the text (their colour comes from the
    // item that hosts them); the equation default when there is none.
    TKVEqFont FirstStyleFont() const;

    // Drops every style that is not standard, or whose name begins with
    // "EX_" (letter case significant); the others keep their order.
    void Clean();
    // Index of the first style of that name (case ignored), -1 when none.
    int FindTextStyle(const QString &Name) const;
    int FindParaStyle(const QString &Name) const;
    // Gives the added styles the name of their base, a full stop and a
    // number (Normal.1, Normal.2, ...), so that names are unique.
    void NormalizeStyleNames();

    // The "styles" element: cleans the sheet, then appends one style per
    // "font" or "para" child. A "tab" position that is not an integer
    // raises the conversion error.
    void ReadStyles(TXmlNode Element);
    // One "font" or "para" child per style that is not standard.
    void WriteStyles(TXmlNode Element);
};
