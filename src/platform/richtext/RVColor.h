#pragma once
// Colours of the rich-text model. A colour is a 32-bit value: either an RGB
// value stored as 00BBGGRR, or one of the named system colours (0x80000000
// plus the platform's index, the same value problem documents and their
// attribute readers use) that the view resolves against its palette when it
// paints, or one of the two special values clNone and clDefault. Stored rich
// text names colours by identifier where one exists, so the identifiers are
// part of the format: a system colour read as a number ("$8000000F") is
// written back by its name ("clBtnFace").

#include <QString>

#include <cstdint>

using TColor = int32_t;

namespace rvcolors {
constexpr TColor clSystemColor = TColor(0x80000000u);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor SystemColor(int Index) { return TColor(uint32_t(clSystemColor) | uint32_t(Index)); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);
} // namespace rvcolors

// The identifier of C ("clRed"), or an empty string when C has none.
QString ColorToIdent(TColor C);
// The colour an identifier names, compared without regard to case.
bool IdentToColor(const QString &Ident, TColor &C);
// The stored form: the identifier, else "$" and eight upper-case hex digits.
QString ColorToString(TColor C);
// An identifier, a decimal number or "$" and hex digits; false leaves C.
bool StringToColor(const QString &S, TColor &C);

// Whole numbers as stored text reads them: optional sign, then decimal
// digits or "$" and hexadecimal digits; anything else (also an overflow of
// 32 bits) is not a number.
bool RVStrToInt(const QString &S, int &Value);

// Character sets named by their identifiers ("ANSI_CHARSET").
QString CharsetToIdent(int Charset);
bool IdentToCharset(const QString &Ident, int &Charset);
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;

#include <QColor>
// The colour a view paints for C: RGB values as they are, the system colours
// from one fixed palette (the classic desktop colours, so that a page looks
// the same on every machine and in every test), clNone and clDefault as
// Fallback.
QColor RVToQColor(TColor C, const QColor &Fallback = QColor(0, 0, 0));
