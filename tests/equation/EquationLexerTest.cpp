// The plain-text lexer, TextToNumber, and the fixed tables and lookups.

#include "EqTestSupport.h"

#include "equation/KVEqUtils.h"
#include "utils/EqTextParser.h"

#include <gtest/gtest.h>

namespace {

// Checks how plain text is split into tokens and numbers, then spot-checks the operator, symbol
// and character tables and the settings of a fresh document. The LexCase rows go through Tokens(),
// which sets up a lexer, drains it and flattens the stream into one string to compare with the
// row. TextToNumber is run on many of the same inputs with the same option flags, so a change to a
// number rule usually touches both lists of cases. The table tests address rows by number, so
// inserting or reordering rows in those tables breaks them.
struct LexCase
{
    const char *Text;
    // Flags joined with a bitwise or. 0 switches them all off, so "1,234" then gives 1, a comma
    // and 234.
    unsigned Options;
    const char *Tokens; // "kind:token=value" joined by blanks
};

// Options, names and text are all set before the first token is asked for. Names is handed on as a
// plain pointer, so the caller's list has to live through the call. With the default null, the
// letters of "apples" come out one by one as text.
QString Tokens(const QString &Text, unsigned Options, TKVEqNameList *Names = nullptr)
{
    TKVEqTextParser lexer;
    lexer.SetNumberOptions(Options);
    lexer.SetNames(Names);
    lexer.SetText(Text);
    QStringList out;
    while (lexer.HasMore()) {
        const TKVEqTokenKind kind = lexer.NextToken();
        // Three letters of the kind's name keep the expected strings short: "text" becomes "tex".
        QString t = EqTokenKindName(kind).left(3) + QLatin1Char(':') + lexer.Token();
        // Value() is read for the two number kinds alone. Fifteen significant digits in 'g' format
        // print 1234.5 and -100 without trailing zeros.
        if (kind == etkInteger || kind == etkFloat)
            t += QLatin1Char('=') + QString::number(lexer.Value(), 'g', 15);
        out << t;
    }
    // A token that is itself a blank leaves two blanks side by side, as in "tex:  tex:a" for the
    // gap in "12 apples".
    return out.join(QLatin1Char(' '));
}

// The base option of these tests; further flags are or-ed onto it.
constexpr unsigned C = ttnCommaNumbers;

// The instantiation prefix makes the parameterized suite "Numbers/EquationLexer", so it does not
// clash with the plain TESTs named EquationLexer below, which run on a different fixture class.
// GoogleTest fails a suite whose tests mix fixture classes.
class EquationLexer : public ::testing::TestWithParam<LexCase> {};

TEST_P(EquationLexer, SplitsText)
{
    EXPECT_EQ(Tokens(QString::fromLatin1(GetParam().Text), GetParam().Options), QString::fromLatin1(GetParam().Tokens));
}

// A comma joins digits only as a proper thousands group: "1,2345" stops after "1,234" and the 5
// starts a new integer, while in "12345,678" the first group is too long and the comma stands
// alone. A sign or bracket allowed by its flag can form a number token without digits or a
// partner: "$" and a lone "-" count as 0, and "(100" is 100, since the closing bracket is what
// makes it negative. The decimal comma needs both the comma flag and ttnSIComma, so "3,5" splits
// in the two rows that lack one.
INSTANTIATE_TEST_SUITE_P(
    Numbers, EquationLexer,
    ::testing::Values(
        LexCase{"1,234.5", C, "flo:1,234.5=1234.5"},
        LexCase{"1,2345", C, "int:1,234=1234 int:5=5"},
        LexCase{"12345,678", C, "int:12345=12345 com:, int:678=678"},
        LexCase{"1,23", C, "int:1=1 com:, int:23=23"},
        LexCase{"1,234,567", C, "int:1,234,567=1234567"},
        LexCase{"1,234", 0, "int:1=1 com:, int:234=234"},
        LexCase{"1.2.3", C, "flo:1.2=1.2 tex:. int:3=3"},
        LexCase{"$1,000", C | ttnDollarNumbers, "int:$1,000=1000"},
        LexCase{"5$", C | ttnDollarNumbers, "int:5$=5"},
        LexCase{"$", C | ttnDollarNumbers, "int:$=0"},
        LexCase{"$5", C, "tex:$ int:5=5"},
        LexCase{"(100)", C | ttnNegParens, "int:(100)=-100"},
        LexCase{"(100", C | ttnNegParens, "int:(100=100"},
        LexCase{")", C | ttnNegParens, "tex:)"},
        LexCase{"-5", C | ttnLeadingMinus, "int:-5=-5"},
        LexCase{"5-", C | ttnLeadingMinus, "int:5=5 int:-=0"},
        LexCase{"--5", C | ttnLeadingMinus, "int:-=0 int:-5=-5"},
        LexCase{"1 234", C | ttnSIComma, "int:1 234=1234"},
        LexCase{"1 234,5", C | ttnSIComma | ttnSIDecimalComma, "flo:1 234,5=1234.5"},
        LexCase{"3,5", C | ttnSIDecimalComma, "int:3=3 com:, int:5=5"},
        LexCase{"3,5", ttnSIDecimalComma, "int:3=3 com:, int:5=5"},
        LexCase{".5", C | ttnLeadingPoint, "flo:.5=0.5"},
        LexCase{".5", C, "tex:. int:5=5"},
        LexCase{"12 apples", C, "int:12=12 tex:  tex:a tex:p tex:p tex:l tex:e tex:s"}));

TEST(EquationLexer, FunctionNamesTakeTheLongestMatch)
{
    // Declared before the lexer is made inside Tokens(), which borrows its address.
    TKVEqNameList names(EqDefaultFunctionNames());
    EXPECT_EQ(Tokens(QStringLiteral("sinh2x"), C, &names), QStringLiteral("fun:sinh int:2=2 tex:x"));
    // Case is ignored for this name, but the token keeps the spelling that was typed.
    EXPECT_EQ(Tokens(QStringLiteral("Sin"), C, &names), QStringLiteral("fun:Sin"));
    // The constants e and i are names only in lower case.
    EXPECT_EQ(Tokens(QStringLiteral("E"), C, &names), QStringLiteral("tex:E"));
    // The name e also matches at the first letter; taking it would leave "xp" behind as text.
    EXPECT_EQ(Tokens(QStringLiteral("exp"), C, &names), QStringLiteral("fun:exp"));
    // No name covers both letters, so the search starts again after i.
    EXPECT_EQ(Tokens(QStringLiteral("ie"), C, &names), QStringLiteral("fun:i fun:e"));
    EXPECT_EQ(Tokens(QStringLiteral("arccotx"), C, &names), QStringLiteral("fun:arccot tex:x"));
}

TEST(EquationLexer, VariablesAskTheHost)
{
    TKVEqTextParser lexer;
    // The callback treats BufStart as a position counted from 1, hence the -1 for mid(). For the
    // first variable it is 2, the character after the tilde. NCount returns the length of the name
    // without the tilde, so 4 gives the five-character token "~rate".
    lexer.OnVarExists = [](const QString &Buf, int BufStart, int &NCount) {
        if (Buf.mid(BufStart - 1, 4) != QLatin1String("rate"))
            return false;
        NCount = 4;
        return true;
    };
    // The host refuses the second name, so its tilde and its x come back as two text tokens.
    lexer.SetText(QStringLiteral("~rate+~x"));
    QStringList out;
    while (lexer.HasMore()) {
        const int kind = lexer.NextToken();
        out << EqTokenKindName(kind) + QLatin1Char(':') + lexer.Token();
    }
    EXPECT_EQ(out.join(QLatin1Char(' ')), QStringLiteral("variable:~rate text:+ text:~ text:x"));
}

TEST(EquationLexer, TextToNumber)
{
    // Success means that the whole text is a single number. "1,2345" and "--5" each lex as two
    // integers, and "12 apples" has text left over, so they fail, as does empty text. "$" succeeds
    // with 0, just as it lexes.
    const struct
    {
        const char *Text;
        unsigned Options;
        bool Ok;
        double Value;
    } cases[] = {
        {"1,234.5", C, true, 1234.5},   {"$", C | ttnDollarNumbers, true, 0},
        {"$1,000", C | ttnDollarNumbers, true, 1000},
        {"(100)", C | ttnNegParens, true, -100}, {"(100", C | ttnNegParens, true, 100},
        {"--5", C | ttnLeadingMinus, false, 0},  {"-5", C | ttnLeadingMinus, true, -5},
        {"1,2345", C, false, 0},                 {"12 apples", C, false, 0},
        {"", C, false, 0},                       {"1 234,5", C | ttnSIComma | ttnSIDecimalComma, true, 1234.5},
        {"3,5", C | ttnSIDecimalComma, false, 0}, {".5", ttnLeadingPoint, true, 0.5},
    };
    for (const auto &c : cases) {
        // No row expects -999, so a call that reports success without storing a result is caught.
        // After a failure the value is not looked at.
        double value = -999;
        EXPECT_EQ(TextToNumber(QString::fromLatin1(c.Text), value, eqcDollar, c.Options), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
        }
    }
    // The currency sign is the one of the currency asked for.
    double value = 0;
    // Byte 128 of code page 1252 is the euro sign; the same byte in Latin-1 is a control
    // character, so the text is built through the mapping function.
    const QString euro = QString(Cp1252ToChar(128)) + QStringLiteral("12");
    EXPECT_TRUE(TextToNumber(euro, value, eqcEuro, C | ttnDollarNumbers));
    EXPECT_FALSE(TextToNumber(euro, value, eqcDollar, C | ttnDollarNumbers));
}

// ---------------------------------------------------------------------------
// Tables

TEST(EquationTables, OperatorTable)
{
    // Stops the test here if the table has changed size, before rows up to 21 are indexed.
    ASSERT_EQ(EqOpCount, 22);
    const struct
    {
        int Code;
        const char *Text;
        char16_t Unicode;
        int SymbolChar;
        TKVEqFontRule Rule;
    } rows[] = {{0, "&emptyop;", 0, 0, efrBySymbolSetting},      {3, "-", 0x2212, 0x2D, efrBySymbolSetting},
                {4, "*", 0x2219, 0xD7, efrBySymbolSetting},      {15, "&star;", 0x2A, 0x2A, efrBySymbolSetting},
                {17, "&cong;", 0x2245, 0x40, efrAlwaysSymbol},   {19, "&compfn;", 0x25E6, 0, efrNeverSymbol},
                {20, "&precedes;", 0x227A, 0, efrLucida},        {21, "&follows;", 0x227B, 0, efrLucida}};
    for (const auto &r : rows) {
        const TKVEqOpInfo &op = EqOp(r.Code);
        EXPECT_EQ(op.Text, QLatin1String(r.Text)) << r.Code;
        EXPECT_EQ(op.Unicode, r.Unicode) << r.Code;
        EXPECT_EQ(op.SymbolChar, r.SymbolChar) << r.Code;
        EXPECT_EQ(op.Rule, r.Rule) << r.Code;
    }
    // Starts at a value that is no operator code, so the first lookup has to store one.
    int code = -1;
    EXPECT_TRUE(KVEqUtils::FindOpByText(QStringLiteral("&GE;"), code));
    EXPECT_EQ(code, 11);
    // The lookup by text refuses "<", though CharToOp below accepts the same character and gives
    // 8.
    EXPECT_FALSE(KVEqUtils::FindOpByText(QStringLiteral("<"), code));
    const char typed[] = "+-*/=^><";
    // The last two are not in rising order: ">" is 9 and "<" is 8.
    const int codes[] = {2, 3, 4, 5, 6, 7, 9, 8};
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(KVEqUtils::CharToOp(QLatin1Char(typed[i]), code));
        EXPECT_EQ(code, codes[i]);
    }
    EXPECT_FALSE(KVEqUtils::CharToOp(QLatin1Char(','), code));
}

TEST(EquationTables, SymbolTable)
{
    ASSERT_EQ(EqSymbolCount, 88);
    const struct
    {
        int Row;
        const char *Name;
        int SymbolChar;
        char16_t Unicode;
        // Empty where a row has no such name. EXPECT_STREQ compares the characters, not the
        // pointers.
        const char *CharName;
        TKVEqFontRule Rule;
    } rows[] = {
        {1, "alpha", 0x61, 0x03B1, "Alpha", efrBySymbolSetting}, {15, "omicron", 0x6f, 0x03BF, "Omicron", efrBySymbolSetting},
        {21, "phi", 0x66, 0x03C6, "Phi", efrAlwaysSymbol},       {37, "cent", 0, 0x00A2, "Cent", efrNeverSymbol},
        {52, "notsubset", 0xcd, 0x2288, "NotSubsetEqual", efrAlwaysSymbol},
        {70, "prime2", 0xa2, 0x2032, "DoublePrime", efrAlwaysSymbol}, {83, "euro", 0, 0x20AC, "", efrNeverSymbol},
        {87, "equiv", 0xba, 0x2261, "", efrBySymbolSetting}};
    for (const auto &r : rows) {
        const TKVEqSymbolInfo &s = EqSymbol(r.Row);
        EXPECT_STREQ(s.Name, r.Name);
        EXPECT_EQ(s.SymbolChar, r.SymbolChar) << r.Name;
        EXPECT_EQ(s.Unicode, r.Unicode) << r.Name;
        EXPECT_STREQ(s.CharName, r.CharName);
        EXPECT_EQ(s.Rule, r.Rule) << r.Name;
    }
    int row = -1;
    // The table spells it "infin", so the search ignores case.
    EXPECT_TRUE(KVEqUtils::FindSymbolByName(QStringLiteral("INFIN"), row));
    EXPECT_EQ(row, 28);
    // Lookups give the first row: infin before inf, sube before subset.
    EXPECT_TRUE(KVEqUtils::FindSymbolBySymbolChar(0xa5, row));
    EXPECT_EQ(row, 28);
    EXPECT_TRUE(KVEqUtils::FindSymbolBySymbolChar(0xcd, row));
    EXPECT_EQ(row, 35);
    EXPECT_TRUE(KVEqUtils::FindSymbolByCharName(QStringLiteral("capitaldelta"), row));
    EXPECT_EQ(row, 49);
    // Rows 83 and 87 have an empty CharName, yet an empty search must not find them.
    EXPECT_FALSE(KVEqUtils::FindSymbolByCharName(QString(), row));
    EXPECT_FALSE(KVEqUtils::FindSymbolByName(QStringLiteral("nosuch"), row));
    QChar bracket;
    EXPECT_TRUE(KVEqUtils::FindBracketByEntity(QStringLiteral("&LBrace;"), bracket));
    EXPECT_EQ(bracket, QLatin1Char('{'));
    EXPECT_EQ(KVEqUtils::SymbolCharToUnicode(0x67), QChar(0x03B3)); // gamma
}

// The round trip can hold for all 256 bytes only if no two of them share a character, including
// the bytes that code page 1252 leaves undefined. A character outside the page gives -1.
TEST(EquationTables, CharacterClasses)
{
    // Code page 1252 round trip through the one mapping table.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(CharToCp1252(Cp1252ToChar(b)), b) << b;
    EXPECT_EQ(Cp1252ToChar(150), QChar(0x2013)); // en dash
    EXPECT_EQ(CharToCp1252(QChar(0x03B1)), -1);
    EXPECT_EQ(EqCurrencyChar(eqcDollar), QLatin1Char('$'));
    EXPECT_EQ(EqCurrencyChar(eqcPound), QChar(0x00A3));
    EXPECT_EQ(EqCurrencyChar(eqcEuro), QChar(0x20AC));
    EXPECT_EQ(EqCurrencyChar(eqcYen), QChar(0x00A5));

    for (QChar c : QStringLiteral("$,.09AZaz~") + QChar(0x20AC) + QChar(0xA3) + QChar(0xA5))
        EXPECT_TRUE(KVEqUtils::IsTextChar(c)) << int(c.unicode());
    // The cent sign is not a text character, unlike the euro, pound and yen signs above.
    for (QChar c : QStringLiteral(" -+(&@_") + QChar(0xA2))
        EXPECT_FALSE(KVEqUtils::IsTextChar(c)) << int(c.unicode());

    EXPECT_TRUE(KVEqUtils::HasDescender(QStringLiteral("gyp")));
    EXPECT_FALSE(KVEqUtils::HasDescender(QStringLiteral("abc")));
    // One descending character anywhere is enough, and brackets and capital Q count as well as
    // letters such as g.
    EXPECT_TRUE(KVEqUtils::HasDescender(QStringLiteral("a(")));
    EXPECT_TRUE(KVEqUtils::HasDescender(QStringLiteral("Q")));
}

TEST(EquationTables, DocumentDefaults)
{
    // Built directly with nothing set, so the values checked are those of the class itself.
    TKVEqDocument doc;
    EXPECT_FALSE(doc.ItalicizeVariables());
    EXPECT_FALSE(doc.UseSymbolFont());
    EXPECT_FALSE(doc.ColorTokens());
    EXPECT_EQ(doc.NumberCOlor, QColor(0, 0, 255));
    EXPECT_EQ(doc.VarCOlor, QColor(255, 0, 255));
    EXPECT_EQ(doc.UnMatchedParenColor, QColor(255, 0, 0));
    EXPECT_TRUE(doc.AllowCommaNumbers);
    EXPECT_FALSE(doc.AllowDollarNumbers);
    EXPECT_FALSE(doc.AllowNegParens);
    EXPECT_FALSE(doc.InterpretFunctions());
    EXPECT_FALSE(doc.Editable);
    EXPECT_FALSE(doc.Authoring);
    EXPECT_EQ(doc.CurrencyType, eqcDollar);
    EXPECT_FALSE(doc.SIComma);
    EXPECT_EQ(doc.SICommaChar, QLatin1Char(' '));
    EXPECT_FALSE(doc.SICommaDecimal);
    EXPECT_EQ(doc.Container, nullptr);
    EXPECT_EQ(doc.GetFont().Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(doc.GetFont().Size, 20);
    // An assertion, because first() and last() must not be called on an empty list.
    ASSERT_EQ(doc.FunctionList.Count(), 30);
    EXPECT_EQ(doc.FunctionList.Names().first(), QStringLiteral("abs"));
    EXPECT_EQ(doc.FunctionList.Names().last(), QStringLiteral("tanh"));

    // The comma character is the SI one only with both settings.
    EXPECT_EQ(doc.CommaChar(), QLatin1Char(','));
    doc.SIComma = true;
    doc.SICommaChar = QLatin1Char('\'');
    EXPECT_EQ(doc.CommaChar(), QLatin1Char('\''));
    // SIComma is still on here, so it is AllowCommaNumbers alone that brings the plain comma back.
    doc.AllowCommaNumbers = false;
    EXPECT_EQ(doc.CommaChar(), QLatin1Char(','));
}

} // namespace
