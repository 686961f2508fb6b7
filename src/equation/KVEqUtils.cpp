/*
 * Holds the two constant tables of operators and symbols, and the lookups and character tests that
 * work on them. A lookup turns written text, an entity name or a Symbol face character into a row
 * number, and EqOp or EqSymbol turns that number back into the row with its drawn character and
 * font rule. Row numbers are therefore the shared currency between the functions. The searches run
 * from the top and stop at the first hit, so row order decides between duplicates. Text measuring
 * goes through a measurer the caller may supply, and nothing here keeps changing state.
 */
#include "equation/KVEqUtils.h"

#include "utils/KVStrUtils.h"

#include <array>

int EqCharCode(QChar C)
{
    // A negative result means code page 1252 has no byte for C. 256 lies just above the byte
    // range, so it cannot be confused with a real byte.
    const int b = CharToCp1252(C);
    return b < 0 ? 256 : b;
}

// The position of a row is its operator code, so rows must not be moved or inserted in between:
// CharToOp and the eqop constants rely on it, for example eqopLe = 10 is the "&le;" row. A new row
// goes at the end together with a higher EqOpCount. If the count grows without a row, the array is
// silently padded with an entry whose text is empty.
static const std::array<TKVEqOpInfo, EqOpCount> kOps = {{
    {QStringLiteral("&emptyop;"), 0x0000, 0x00, efrBySymbolSetting},
    {QStringLiteral(" "), 0x0020, 0x20, efrBySymbolSetting},
    {QStringLiteral("+"), 0x002B, 0x2B, efrBySymbolSetting},
    {QStringLiteral("-"), 0x2212, 0x2D, efrBySymbolSetting},
    {QStringLiteral("*"), 0x2219, 0xD7, efrBySymbolSetting},
    {QStringLiteral("/"), 0x002F, 0x2F, efrBySymbolSetting},
    {QStringLiteral("="), 0x003D, 0x3D, efrBySymbolSetting},
    {QStringLiteral("^"), 0x005E, 0x5E, efrBySymbolSetting},
    {QStringLiteral("&lt;"), 0x003C, 0x3C, efrBySymbolSetting},
    {QStringLiteral("&gt;"), 0x003E, 0x3E, efrBySymbolSetting},
    {QStringLiteral("&le;"), 0x2264, 0xA3, efrBySymbolSetting},
    {QStringLiteral("&ge;"), 0x2265, 0xB3, efrBySymbolSetting},
    {QStringLiteral("&ne;"), 0x2260, 0xB9, efrBySymbolSetting},
    {QStringLiteral("&div;"), 0x00F7, 0xB8, efrBySymbolSetting},
    {QStringLiteral("&times;"), 0x00D7, 0xB4, efrBySymbolSetting},
    {QStringLiteral("&star;"), 0x002A, 0x2A, efrBySymbolSetting},
    {QStringLiteral("&approx;"), 0x2248, 0xBB, efrBySymbolSetting},
    {QStringLiteral("&cong;"), 0x2245, 0x40, efrAlwaysSymbol},
    {QStringLiteral("&plusminus;"), 0x00B1, 0xB1, efrBySymbolSetting},
    {QStringLiteral("&compfn;"), 0x25E6, 0x00, efrNeverSymbol},
    {QStringLiteral("&precedes;"), 0x227A, 0x00, efrLucida},
    {QStringLiteral("&follows;"), 0x227B, 0x00, efrLucida},
}};

// Where rows share a value, the upper one wins the searches: "infin" and "inf" both carry 0xA5 and
// "Infinity", so looking up either gives row 28, "infin", and never row 39. Names are compared
// without regard to case, so a capital letter needs a name of its own: "Delta" finds the small
// delta, "cdelta" the capital.
static const std::array<TKVEqSymbolInfo, EqSymbolCount> kSymbols = {{
    {"null", 0x00, 0x0000, "", efrBySymbolSetting},
    {"alpha", 0x61, 0x03B1, "Alpha", efrBySymbolSetting},
    {"beta", 0x62, 0x03B2, "Beta", efrBySymbolSetting},
    {"gamma", 0x67, 0x03B3, "Gamma", efrBySymbolSetting},
    {"delta", 0x64, 0x03B4, "Delta", efrBySymbolSetting},
    {"epsi", 0x65, 0x03B5, "Epsilon", efrBySymbolSetting},
    {"zeta", 0x7a, 0x03B6, "Zeta", efrBySymbolSetting},
    {"eta", 0x68, 0x03B7, "Eta", efrBySymbolSetting},
    {"theta", 0x71, 0x03B8, "Theta", efrBySymbolSetting},
    {"iota", 0x69, 0x03B9, "Iota", efrBySymbolSetting},
    {"kappa", 0x6b, 0x03BA, "Kappa", efrBySymbolSetting},
    {"lambda", 0x6c, 0x03BB, "Lambda", efrBySymbolSetting},
    {"mu", 0x6d, 0x03BC, "Mu", efrBySymbolSetting},
    {"nu", 0x6e, 0x03BD, "Nu", efrBySymbolSetting},
    {"xi", 0x78, 0x03BE, "Xi", efrBySymbolSetting},
    {"omicron", 0x6f, 0x03BF, "Omicron", efrBySymbolSetting},
    {"pi", 0x70, 0x03C0, "Pi", efrBySymbolSetting},
    {"rho", 0x72, 0x03C1, "Rho", efrBySymbolSetting},
    {"sigma", 0x73, 0x03C3, "Sigma", efrBySymbolSetting},
    {"tau", 0x74, 0x03C4, "Tau", efrBySymbolSetting},
    {"upsi", 0x75, 0x03C5, "Upsilon", efrBySymbolSetting},
    {"phi", 0x66, 0x03C6, "Phi", efrAlwaysSymbol},
    {"chi", 0x63, 0x03C7, "Chi", efrBySymbolSetting},
    {"psi", 0x79, 0x03C8, "Psi", efrBySymbolSetting},
    {"omega", 0x77, 0x03C9, "Omega", efrBySymbolSetting},
    {"le", 0xa3, 0x2264, "LessEqual", efrBySymbolSetting},
    {"ge", 0xb3, 0x2265, "GreaterEqual", efrBySymbolSetting},
    {"ne", 0xb9, 0x2260, "NotEqual", efrBySymbolSetting},
    {"infin", 0xa5, 0x221E, "Infinity", efrBySymbolSetting},
    {"cap", 0xc7, 0x2229, "Cap", efrAlwaysSymbol},
    {"cup", 0xc8, 0x222A, "Cup", efrAlwaysSymbol},
    {"and", 0xd9, 0x2227, "And", efrAlwaysSymbol},
    {"or", 0xda, 0x2228, "Or", efrAlwaysSymbol},
    {"notin", 0xcf, 0x2209, "NotElement", efrAlwaysSymbol},
    {"in", 0xce, 0x2208, "Element", efrAlwaysSymbol},
    {"sube", 0xcd, 0x2286, "SubsetEqual", efrAlwaysSymbol},
    {"deg", 0xb0, 0x00B0, "Degree", efrBySymbolSetting},
    {"cent", 0x00, 0x00A2, "Cent", efrNeverSymbol},
    {"rangle", 0xf1, 0x232A, "RightAngleBracket", efrAlwaysSymbol},
    {"inf", 0xa5, 0x221E, "Infinity", efrBySymbolSetting},
    {"empty", 0xc6, 0x2205, "EmptySet", efrAlwaysSymbol},
    {"uparrow", 0xad, 0x2191, "UpArrow", efrBySymbolSetting},
    {"downarrow", 0xaf, 0x2193, "DownArrow", efrBySymbolSetting},
    {"leftarrow", 0xac, 0x2190, "LeftArrow", efrBySymbolSetting},
    {"rightarrow", 0xae, 0x2192, "RightArrow", efrBySymbolSetting},
    {"leftrightarrow", 0xab, 0x2194, "LeftRightArrow", efrBySymbolSetting},
    {"langle", 0xe1, 0x2329, "LeftAngleBracket", efrAlwaysSymbol},
    {"angle", 0xd0, 0x2220, "Angle", efrAlwaysSymbol},
    {"sqrt", 0xd6, 0x221A, "Sqrt", efrBySymbolSetting},
    {"cdelta", 0x44, 0x0394, "CapitalDelta", efrBySymbolSetting},
    {"lognot", 0xd8, 0x00AC, "Not", efrBySymbolSetting},
    {"subset", 0xcd, 0x2286, "SubsetEqual", efrAlwaysSymbol},
    {"notsubset", 0xcd, 0x2288, "NotSubsetEqual", efrAlwaysSymbol},
    {"propsubset", 0xcc, 0x2282, "Subset", efrAlwaysSymbol},
    {"notpropsubset", 0xcb, 0x2284, "NotSubset", efrAlwaysSymbol},
    {"cgamma", 0x47, 0x0393, "CapitalGamma", efrBySymbolSetting},
    {"clambda", 0x4c, 0x039B, "CapitalLambda", efrBySymbolSetting},
    {"comega", 0x57, 0x03A9, "CapitalOmega", efrBySymbolSetting},
    {"cphi", 0x46, 0x03A6, "CapitalPhi", efrBySymbolSetting},
    {"phiv", 0x6a, 0x03C6, "CurlyPhi", efrBySymbolSetting},
    {"cpi", 0x50, 0x03A0, "CapitalPi", efrBySymbolSetting},
    {"piv", 0x76, 0x03D6, "CurlyPi", efrAlwaysSymbol},
    {"cpsi", 0x59, 0x03A8, "CapitalPsi", efrBySymbolSetting},
    {"csigma", 0x53, 0x03A3, "CapitalSigma", efrBySymbolSetting},
    {"sigmav", 0x56, 0x03C2, "FinalSigma", efrBySymbolSetting},
    {"ctheta", 0x51, 0x0398, "CapitalTheta", efrBySymbolSetting},
    {"thetav", 0x4a, 0x03D1, "CurlyTheta", efrAlwaysSymbol},
    {"cupsi", 0xa1, 0x03D2, "CapitalUpsilon", efrAlwaysSymbol},
    {"cxi", 0x58, 0x039E, "CapitalXi", efrBySymbolSetting},
    {"prime", 0xa2, 0x2032, "Prime", efrAlwaysSymbol},
    {"prime2", 0xa2, 0x2032, "DoublePrime", efrAlwaysSymbol},
    {"prime3", 0xa2, 0x2032, "TriplePrime", efrAlwaysSymbol},
    {"tilde", 0x7e, 0x007E, "Tilde", efrNeverSymbol},
    {"otimes", 0xc4, 0x2297, "CircleTimes", efrAlwaysSymbol},
    {"oplus", 0xc5, 0x2295, "CirclePlus", efrAlwaysSymbol},
    {"forall", 0x22, 0x2200, "ForAll", efrAlwaysSymbol},
    {"exists", 0x24, 0x2203, "Exists", efrAlwaysSymbol},
    {"supset", 0xc9, 0x2283, "Superset", efrAlwaysSymbol},
    {"supseteq", 0xca, 0x2287, "SupersetEqual", efrAlwaysSymbol},
    {"compfn", 0x00, 0x25E6, "EmptySmallCircle", efrNeverSymbol},
    {"hyphen", 0x2d, 0x002D, "Dash", efrBySymbolSetting},
    {"pound", 0x00, 0x00A3, "", efrNeverSymbol},
    {"yen", 0x00, 0x00A5, "Yen", efrNeverSymbol},
    {"euro", 0x00, 0x20AC, "", efrNeverSymbol},
    {"mdash", 0xbe, 0x2014, "LongDash", efrBySymbolSetting},
    {"grad", 0xd1, 0x2207, "Del", efrAlwaysSymbol},
    {"partiald", 0xb6, 0x2202, "PartialD", efrBySymbolSetting},
    {"equiv", 0xba, 0x2261, "", efrBySymbolSetting},
}};

const TKVEqOpInfo &EqOp(int Code)
{
    // Clamping to row 0 keeps the array access in range, but a caller cannot tell a bad code from
    // eqopEmpty by the result. The reference points into the static table and stays valid while
    // the program runs.
    return kOps[Code >= 0 && Code < EqOpCount ? Code : 0];
}

const TKVEqSymbolInfo &EqSymbol(int Row)
{
    return kSymbols[Row >= 0 && Row < EqSymbolCount ? Row : 0];
}

namespace KVEqUtils {

bool IsBracketChar(QChar C)
{
    return QStringView(u"()[]{}").contains(C);
}

bool IsTextChar(QChar C)
{
    const char16_t u = C.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    if (u == '$' || u == ',' || u == '.' || u == '~')
        return true;
    // The currency signs are tested by their 1252 byte: 128 is the euro, whose Unicode value is
    // U+20AC, 163 the pound and 165 the yen. A character without a byte gives a negative number
    // and matches none of them.
    const int b = CharToCp1252(C);
    return b == 128 || b == 163 || b == 165;
}

// The codes are row numbers of kOps and must follow that table: '-' gives 3, whose row draws
// U+2212 rather than the typed hyphen. A blank has a row too but is not accepted here. Code is
// left untouched when the answer is false.
bool CharToOp(QChar C, int &Code)
{
    switch (C.unicode()) {
    case '+': Code = 2; return true;
    case '-': Code = 3; return true;
    case '*': Code = 4; return true;
    case '/': Code = 5; return true;
    case '=': Code = 6; return true;
    case '^': Code = 7; return true;
    case '>': Code = 9; return true;
    case '<': Code = 8; return true;
    default: return false;
    }
}

QSize GetTextExtent(const TKVEqFont &Font, const QString &Text, TKVEqMeasurer *Measurer)
{
    return (Measurer ? Measurer : DefaultEqMeasurer())->GetTextExtent(Font, Text);
}

// The em is the measured width of a small "m" in this font. TKVEqRow sizes its margin and empty
// box from it, so an em of 12 gives a box of 2 * 12 / 3 = 8 before the margin.
int EmWidth(const TKVEqFont &Font, TKVEqMeasurer *Measurer)
{
    return GetTextExtent(Font, QStringLiteral("m"), Measurer).width();
}

bool HasDescender(const QString &Text)
{
    for (QChar c : Text) {
        const char16_t u = c.unicode();
        // This goes by code range, not by glyph shape: "x2" answers false, but "a b" answers true
        // because a blank lies below ".", and so does any accented letter, being above "z". Empty
        // text answers false.
        if (u < '.' || u > 'z')
            return true;
        if (QStringView(u"Qgjpqy").contains(c))
            return true;
    }
    return false;
}

// Text must be the whole written form, such as "+" or "&le;" with its "&" and ";". Code 0 is a
// genuine hit for "&emptyop;", so callers must go by the returned bool; on false, Code keeps its
// old value.
bool FindOpByText(const QString &Text, int &Code)
{
    for (int i = 0; i < EqOpCount; ++i)
        if (QString::compare(kOps[i].Text, Text, Qt::CaseInsensitive) == 0) {
            Code = i;
            return true;
        }
    return false;
}

// Unlike FindOpByText, this expects the bare name: "alpha" gives row 1, while "&alpha;" finds
// nothing.
bool FindSymbolByName(const QString &Name, int &Row)
{
    for (int i = 0; i < EqSymbolCount; ++i)
        if (QString::compare(QLatin1String(kSymbols[i].Name), Name, Qt::CaseInsensitive) == 0) {
            Row = i;
            return true;
        }
    return false;
}

bool FindSymbolBySymbolChar(int C, int &Row)
{
    // Several symbols can share one face character, so the way back is not unique: "sube" and
    // "subset" both have 0xCD, and the search answers "sube". A C of 0 matches row 0, since rows
    // with no Symbol face character store 0. Values outside 0 to 255 match nothing.
    for (int i = 0; i < EqSymbolCount; ++i)
        if (kSymbols[i].SymbolChar == C) {
            Row = i;
            return true;
        }
    return false;
}

bool FindSymbolByCharName(const QString &Name, int &Row)
{
    if (Name.isEmpty()) // rows without a character name are not found by it
        return false;
    for (int i = 0; i < EqSymbolCount; ++i)
        if (QString::compare(QLatin1String(kSymbols[i].CharName), Name, Qt::CaseInsensitive) == 0) {
            Row = i;
            return true;
        }
    return false;
}

// Takes the entity with its "&" and ";", as FindOpByText does. C is written only on a match.
bool FindBracketByEntity(const QString &Text, QChar &C)
{
    static const struct { const char *Entity; char Bracket; } kEntities[] = {
        {"&lbracket;", '['}, {"&rbracket;", ']'}, {"&lbrace;", '{'}, {"&rbrace;", '}'}};
    for (const auto &e : kEntities)
        if (QString::compare(QLatin1String(e.Entity), Text, Qt::CaseInsensitive) == 0) {
            C = QLatin1Char(e.Bracket);
            return true;
        }
    return false;
}

QChar SymbolCharToUnicode(int C)
{
    int row = 0;
    // Zero is kept out of the search because it would hit the "null" row and pass for a symbol.
    // Otherwise 0x61 becomes U+03B1, the alpha, while 0x41 is in no row and falls through to its
    // code page 1252 character, "A".
    if (C != 0 && FindSymbolBySymbolChar(C, row))
        return QChar(kSymbols[row].Unicode);
    return Cp1252ToChar(C);
}

} // namespace KVEqUtils
