/*
 * Converts colours and character sets between their numbers and their stored names, and turns a
 * colour into one Qt can paint. Two constant tables serve both directions by linear search, so a
 * row added to a table is both written and read from then on. Reading a colour tries the names
 * first and then RVStrToInt, whose hexadecimal branch takes back the eight digits ColorToString
 * writes. The parsers return false on failure and set their output only on success.
 */
#include "platform/richtext/RVColor.h"

#include <array>
#include <utility>

namespace {

using namespace rvcolors;

struct NamedColor
{
    TColor Value;
    const char *Name;
};

// Searched from the top, so if two rows shared a value the first one's name would be written,
// while both would still be read. System index 25 has no row, so that colour is stored as
// "$80000019".
const NamedColor kColors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
    {clActiveBorder, "clActiveBorder"}, {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"}, {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"}, {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"}, {clInfoText, "clInfoText"},
    {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"}, {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"}, {clNone, "clNone"}, {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
};

struct NamedCharset
{
    int Value;
    const char *Name;
};

const NamedCharset kCharsets[] = {
    {0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"}, {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"},
    {134, "GB2312_CHARSET"}, {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},
    {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"}, {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"}, {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"}, {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString ColorToIdent(TColor C)
{
    for (const auto &n : kColors)
        if (n.Value == C)
            return QString::fromLatin1(n.Name);
    return {};
}

bool IdentToColor(const QString &Ident, TColor &C)
{
    for (const auto &n : kColors)
        if (Ident.compare(QLatin1String(n.Name), Qt::CaseInsensitive) == 0) {
            C = n.Value;
            return true;
        }
    return false;
}

QString ColorToString(TColor C)
{
    const QString ident = ColorToIdent(C);
    if (!ident.isEmpty())
        return ident;
    // The unsigned cast gives a system colour, negative as a TColor, its plain 32-bit pattern;
    // zero padding turns 0x123456 into "$00123456".
    return QStringLiteral("$") + QStringLiteral("%1").arg(uint32_t(C), 8, 16, QLatin1Char('0')).toUpper();
}

bool StringToColor(const QString &S, TColor &C)
{
    if (IdentToColor(S, C))
        return true;
    int v = 0;
    if (!RVStrToInt(S, v))
        return false;
    C = v;
    return true;
}

bool RVStrToInt(const QString &S, int &Value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < S.size() && (S[i] == u'-' || S[i] == u'+')) {
        negative = S[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < S.size() && S[i] == u'$') {
        hex = true;
        ++i;
    }
    // An empty string, a lone sign or a lone "$" has no digits and is refused rather than read as
    // 0.
    if (i >= S.size())
        return false;
    uint64_t v = 0;
    for (; i < S.size(); ++i) {
        const int d = hex ? HexDigit(S[i]) : (S[i] >= u'0' && S[i] <= u'9' ? S[i].unicode() - '0' : -1);
        if (d < 0)
            return false;
        v = v * (hex ? 16 : 10) + uint64_t(d);
        // Checked after each digit, so v is at most 0xFFFFFFFF before the next step and the 64-bit
        // product can't wrap, however long the string is.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (hex) {
        // Hexadecimal gives the 32-bit pattern, so "$FFFFFFFF" is -1.
        const uint32_t bits = uint32_t(v);
        // Negation in unsigned arithmetic is modulo 2^32: "-$1" gives 0xFFFFFFFF, which is -1.
        Value = int32_t(negative ? 0u - bits : bits);
        return true;
    }
    // The negative side reaches one further: "-2147483648" is accepted and "2147483648" is not,
    // though "$80000000" is, as a bit pattern.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull)
        return false;
    // Negated in 64 bits, because 2147483648 doesn't fit an int until its sign is applied.
    Value = negative ? int(-int64_t(v)) : int(v);
    return true;
}

QString CharsetToIdent(int Charset)
{
    for (const auto &n : kCharsets)
        if (n.Value == Charset)
            return QString::fromLatin1(n.Name);
    return QString::number(Charset);
}

// Matches names alone: the decimal number CharsetToIdent gives for an unlisted set returns false
// here.
bool IdentToCharset(const QString &Ident, int &Charset)
{
    for (const auto &n : kCharsets)
        if (Ident.compare(QLatin1String(n.Name), Qt::CaseInsensitive) == 0) {
            Charset = n.Value;
            return true;
        }
    return false;
}

QColor RVToQColor(TColor C, const QColor &Fallback)
{
    // Must come before the RGB path: both values are positive, so clNone (0x1FFFFFFF) would
    // otherwise paint white and clDefault (0x20000000) black.
    if (C == rvcolors::clNone || C == rvcolors::clDefault)
        return Fallback;
    // A system colour has its top bit set and its index in the low byte
    // (0x80000000 plus the index); any other value with the top bit set is
    // resolved by its low byte the same way rather than painted as garbage.
    if (C < 0) {
        // Index: scroll bar, background, active caption, inactive caption,
        // menu, window, window frame, menu text, window text, caption text,
        // active border, inactive border, app work space, highlight,
        // highlight text, button face, button shadow, grey text, button text,
        // inactive caption text, button highlight, dark shadow, light,
        // info text, info background, (none), hot light, two gradients,
        // menu highlight, menu bar.
        static const uint32_t palette[] = {
            0xC8C8C8, 0x000000, 0x0054E3, 0x7A96DF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000,
            0x000000, 0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x316AC5, 0xFFFFFF, 0xECE9D8,
            0xACA899, 0xACA899, 0x000000, 0xD8E4F8, 0xFFFFFF, 0x716F64, 0xF1EFE2, 0x000000,
            0xFFFFE1, 0xB5B5B5, 0x000080, 0x3D95FF, 0x9DB9EB, 0x316AC5, 0xECE9D8,
        };
        const uint32_t index = uint32_t(C) & 0xFFu;
        // The palette covers indexes 0 to 30: 0x8000000F takes entry 15, 0xECE9D8, while
        // 0x8000001F gives 31 and so Fallback.
        if (index >= sizeof palette / sizeof palette[0])
            return Fallback;
        // Palette entries are RRGGBB, the order fromRgb takes, not the BBGGRR of a TColor.
        return QColor::fromRgb(palette[index]);
    }
    const uint32_t v = uint32_t(C);
    // Red is the low byte: clNavy, 0x800000, gives red 0, green 0, blue 128. The top byte is
    // dropped.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
