#pragma once
// Character routines and the fixed tables of the equation editor: the
// code page 1252 mapping that the character classes are defined on, the
// currency characters, the operator table and the symbol table, and the
// entity lookups that the parser, the typing and the rich-text symbols use.

#include "platform/paint/Paint.h"
#include "platform/text/CodePage1252.h"
#include "utils/EqTextParser.h"

#include <QChar>
#include <QString>

// ---------------------------------------------------------------------------
// Code page 1252

// The character class code the equation text rules are written in: the
// code page 1252 byte of C, or 256 for a character that has none (such a
// character is treated like the upper text characters).
int EqCharCode(QChar C);

// ---------------------------------------------------------------------------
// Font rules of operators and symbols

enum TKVEqFontRule {
    efrBySymbolSetting, // Symbol face when the document's UseSymbolFont is on
    efrAlwaysSymbol,
    efrNeverSymbol,
    efrLucida // the Unicode character in "Lucida Sans Unicode"
};

struct TKVEqOpInfo
{
    QString Text;      // written form and entity ("+", "&le;")
    char16_t Unicode;  // drawn character
    quint8 SymbolChar; // character of the Symbol face
    TKVEqFontRule Rule;
};

struct TKVEqSymbolInfo
{
    const char *Name;     // entity name, without "&" and ";"
    quint8 SymbolChar;    // character of the Symbol face
    char16_t Unicode;     // drawn character
    const char *CharName; // character name, "" when none
    TKVEqFontRule Rule;
};

constexpr int EqOpCount = 22;
constexpr int EqSymbolCount = 88;
// Operator codes the other units name.
constexpr int eqopEmpty = 0, eqopBlank = 1, eqopPlus = 2, eqopMinus = 3, eqopLt = 8, eqopLe = 10;

const TKVEqOpInfo &EqOp(int Code);          // Code outside the table gives row 0
const TKVEqSymbolInfo &EqSymbol(int Row);   // Row outside the table gives row 0

// ---------------------------------------------------------------------------
// Character routines

namespace KVEqUtils {

bool IsBracketChar(QChar C);
// Characters that start or continue a typed text run.
bool IsTextChar(QChar C);
// The typed operator characters: + - * / = ^ > <.
bool CharToOp(QChar C, int &Code);
QSize GetTextExtent(const TKVEqFont &Font, const QString &Text, TKVEqMeasurer *Measurer = nullptr);
int EmWidth(const TKVEqFont &Font, TKVEqMeasurer *Measurer = nullptr);
// The text reaches below the baseline: a character below ".", above "z",
// or one of Q g j p q y.
bool HasDescender(const QString &Text);

// Entity lookups; all answer false when nothing matches.
bool FindOpByText(const QString &Text, int &Code);
bool FindSymbolByName(const QString &Name, int &Row);
bool FindSymbolBySymbolChar(int C, int &Row);
bool FindSymbolByCharName(const QString &Name, int &Row);
bool FindBracketByEntity(const QString &Text, QChar &C);

// The Unicode character a character of the Symbol face stands for, through
// the symbol table; the character itself when the table does not have it.
QChar SymbolCharToUnicode(int C);

} // namespace KVEqUtils
