// Token boundaries of the two scanners: kinds, texts as written, and the
// no-backtracking rule with its invalid tokens.

#include "expr/QVKExprParser.h"
#include "expr/QVKExprParserScanner.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

// "kind:text" for each token up to EOF.
QString Scan(TQVKExprParserScanner &Scanner, const QString &Text, bool Bars = false)
{
    // MarkClosingBars rewrites its argument in place, so it is given a copy and the caller's text
    // stays as it was.
    QString prepared = Text;
    if (Bars)
        TQVKExprParser::MarkClosingBars(prepared);
    Scanner.Load(prepared);
    Scanner.Reset();
    QStringList out;
    // The limit of 100 tokens keeps a scanner that stops advancing from hanging the test; the
    // overlong result then fails the comparison.
    for (int guard = 0; guard < 100; ++guard) {
        const int kind = Scanner.Get();
        // The end token is left out of the result, so an input that ends before its first token
        // gives an empty string, as the table expects for the unterminated 'abc.
        if (kind == QVKTok::EOF_)
            break;
        out << QStringLiteral("%1:%2").arg(kind).arg(Scanner.TokenText(Scanner.Token()));
    }
    Scanner.Clear();
    return out.join(QLatin1Char(' '));
}

struct ScanCase
{
    const char16_t *Text;
    const char16_t *Plain; // tokens of the plain scanner
    const char16_t *X;     // tokens of the X scanner, when they differ
};

// The number before each colon is the token kind, and 120 marks an invalid token. In "EX+" the
// plain scanner has followed a longer keyword too far and returns EX as one invalid token, while
// the X scanner falls back to the single letters E and X. After a complete keyword both go on with
// the rest, so "SINX" is SIN and then X. In "1..2" the first dot is not taken into the number
// because another dot follows: the tokens are 1, "." and ".2".
const ScanCase kCases[] = {
    {u"sin x", u"60:sin 5:x", nullptr},
    {u"SIN x", u"60:SIN 5:x", nullptr},
    {u"Sin x", u"60:Sin 5:x", nullptr},
    {u"E", u"47:E", nullptr},
    {u"e+EXP", u"47:e 26:+ 83:EXP", nullptr},
    {u"EQCASE", u"111:EQCASE", nullptr},
    {u"EX+", u"120:EX 26:+", u"5:E 5:X 26:+"},
    {u"EXY", u"120:EX 5:Y", u"5:E 5:X 5:Y"},
    {u"SINX", u"60:SIN 5:X", nullptr},
    {u"PIR", u"46:PI 5:R", nullptr},
    {u"MA+", u"120:MA 26:+", u"5:M 5:A 26:+"},
    {u"ANX", u"120:AN 5:X", u"5:A 5:N 5:X"},
    {u"MAB", u"120:MA 5:B", u"5:M 5:A 5:B"},
    {u"COX", u"120:CO 5:X", u"5:C 5:O 5:X"},
    {u"XY 2X", u"5:X 5:Y 1:2 5:X", nullptr},
    {u"COSH ARCSINH arcsin", u"67:COSH 80:ARCSINH 77:arcsin", nullptr},
    {u"MIN_ MIN LOGX DIVX GCSR", u"100:MIN_ 53:MIN 108:LOGX 97:DIVX 89:GCSR", nullptr},
    {u"FRAC2MNUM(", u"57:FRAC2MNUM 39:(", nullptr},
    {u"5.", u"2:5.", nullptr},
    {u".5 .", u"2:.5 2:.", nullptr},
    {u"1..2", u"1:1 2:. 2:.2", nullptr},
    {u"12.50x", u"2:12.50 5:x", nullptr},
    {u"1,234", u"1:1 22:, 1:234", nullptr},
    {u"2E3", u"1:2 47:E 1:3", nullptr},
    {u"$", u"3:$", nullptr},
    {u"$Demand(1)", u"8:$Demand 39:( 1:1 40:)", nullptr},
    {u"$5", u"3:$ 1:5", nullptr},
    {u"\u20AC5 \u00A35 \u00A55", u"3:\u20AC 1:5 3:\u00A3 1:5 3:\u00A5 1:5", nullptr},
    {u"~x.~y ~[a.b] ~a.1b ~[a.~b]", u"4:~x.~y 4:~[a.b] 4:~a.1b 4:~[a.~b]", nullptr},
    {u"~Price", u"4:~Price", nullptr},
    {u"~1", u"120:~ 1:1", nullptr},
    {u"~a. ", u"120:~a.", nullptr},
    {u"~[a b]", u"120:~[a 5:b 23:]", nullptr},
    {u"&alpha; &pi; &Times;", u"6:&alpha; 48:&pi; 30:&Times;", nullptr},
    {u"&alpha+", u"120:&alpha 26:+", nullptr},
    {u"&LBRACKET;&RBRACE;", u"42:&LBRACKET; 45:&RBRACE;", nullptr},
    {u"@SUP{ @sup{", u"34:@SUP{ 34:@sup{", nullptr},
    {u"@RT{@ABS{@DIV{@MNUM{@CNUM{@CURR{@NEGP{", u"36:@RT{ 38:@ABS{ 41:@DIV{ 113:@MNUM{ 115:@CNUM{ 116:@CURR{ 117:@NEGP{", nullptr},
    {u"@SUPER @CNUMBER", u"7:@SUPER 7:@CNUMBER", nullptr},
    {u"@SUP(", u"7:@SUP 39:(", nullptr},
    {u"@SUB{", u"74:@SUB 75:{", nullptr},
    {u"@@f.value @a:b.c", u"7:@@f.value 7:@a:b.c", nullptr},
    {u"@1", u"120:@ 1:1", nullptr},
    {u"@a.1", u"120:@a. 1:1", nullptr},
    {u"'it''s' \"a\"\"b\"", u"9:'it''s' 9:\"a\"\"b\"", nullptr},
    {u"'a\nb'", u"9:'a\nb'", nullptr},
    {u"'a\rb'", u"120:'a 5:b", nullptr},
    {u"'abc", u"", nullptr},
    {u"a\u001Ab", u"5:a", nullptr},
    {u"a<=b a<>b", u"5:a 16:<= 5:b 5:a 18:<> 5:b", nullptr},
    {u"a=<b a=>b", u"5:a 13:= 14:< 5:b 5:a 13:= 15:> 5:b", nullptr},
    {u"# % : \\ _ ` \u00E9", u"120:# 120:% 120:: 120:\\ 120:_ 120:` 120:\u00E9", nullptr},
    {u"=[],|?+-*/^!};(){", u"13:= 21:[ 23:] 22:, 24:| 25:? 26:+ 27:- 28:* 29:/ 32:^ 33:! 35:} 37:; 39:( 40:) 75:{", nullptr},
    {u"true FALSE NOT a AND b OR c CONTAINS ONLY", u"118:true 119:FALSE 12:NOT 5:a 11:AND 5:b 10:OR 5:c 19:CONTAINS 20:ONLY", nullptr},
};

TEST(ScannerTest, TokenTable)
{
    for (const ScanCase &c : kCases) {
        const QString text = QString::fromUtf16(c.Text);
        TQVKExprParserScanner plain;
        TQVKExprParserScannerX x;
        EXPECT_EQ(Scan(plain, text), QString::fromUtf16(c.Plain)) << "plain: " << text.toStdString();
        EXPECT_EQ(Scan(x, text), QString::fromUtf16(c.X ? c.X : c.Plain)) << "X: " << text.toStdString();
    }
}

// Numbered objects ("@1.x", a shape's vertices) only when the owner turns
// them on: a whole number with a member is one object token; without a
// member, after "@@" or with the option off, the digit is invalid.
TEST(ScannerTest, NumberedObjectsOnlyWhenAsked)
{
    const struct
    {
        const char16_t *Text, *On, *Off;
    } cases[] = {
        {u"@1.x", u"7:@1.x", u"120:@ 2:1. 5:x"},
        {u"@12.Y>0", u"7:@12.Y 15:> 1:0", u"120:@ 2:12. 5:Y 15:> 1:0"},
        {u"@1", u"120:@1", u"120:@ 1:1"},
        {u"@1(", u"120:@1 39:(", u"120:@ 1:1 39:("},
        {u"@@1.x", u"120:@@ 2:1. 5:x", u"120:@@ 2:1. 5:x"},
        {u"@a.x", u"7:@a.x", u"7:@a.x"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        TQVKExprParserScannerX on;
        // The flag is set before Scan and still holds after the Load and Reset in there. With it
        // off, "@1.x" falls apart into an invalid "@", the decimal "1." and the letter x.
        on.NumberedObjects = true;
        TQVKExprParserScannerX off;
        EXPECT_EQ(Scan(on, text).toStdString(), QString::fromUtf16(c.On).toStdString()) << "on: " << text.toStdString();
        EXPECT_EQ(Scan(off, text).toStdString(), QString::fromUtf16(c.Off).toStdString()) << "off: " << text.toStdString();
    }
}

TEST(ScannerTest, ClosingBarsAreMarkedOutsideQuotes)
{
    TQVKExprParserScannerX x;
    EXPECT_EQ(Scan(x, QStringLiteral("|x|"), true), QStringLiteral("24:| 5:x 25:?"));
    EXPECT_EQ(Scan(x, QStringLiteral("'|'"), true), QStringLiteral("9:'|'"));
    // Outside quotes the bars simply alternate between opening and closing, and a closing one
    // becomes "?". In "||a|+b|" the second bar therefore closes the first, and the bar after a
    // opens again. A double quote inside single quotes starts no string of its own.
    QString text = QStringLiteral("|a|+|b| \"|\" '\"|' ||a|+b|");
    TQVKExprParser::MarkClosingBars(text);
    EXPECT_EQ(text, QStringLiteral("|a?+|b? \"|\" '\"|' |?a|+b?"));
}

TEST(ScannerTest, LinesAndColumns)
{
    TQVKExprParserScannerX x;
    // The letter a is at index 2 and has column 4, two more than its index. On the second line c
    // is at 5 and the break at 4, giving column 1. A CR LF pair counts as one line break, and the
    // column is measured from the CR: d is at 8, the CR at 6, giving column 2.
    x.Load(QStringLiteral("  ab\nc\r\nd"));
    x.Reset();
    struct Expected
    {
        int Line, Col, Pos;
    };
    // The first line's first character has column 2; a new line's column
    // counts from its line break.
    const Expected expected[] = {{1, 4, 2}, {1, 5, 3}, {2, 1, 5}, {3, 2, 8}};
    for (const Expected &e : expected) {
        x.Get();
        EXPECT_EQ(x.Token().Line, e.Line);
        EXPECT_EQ(x.Token().Col, e.Col);
        EXPECT_EQ(x.Token().Pos, e.Pos);
    }
    EXPECT_EQ(x.Get(), QVKTok::EOF_);
    // At the end, LastToken still describes d, the token before EOF.
    EXPECT_EQ(x.LastToken().Pos, 8);
}

TEST(ScannerTest, NulAndCtrlZEndTheInputOnlyBetweenTokens)
{
    TQVKExprParserScannerX x;
    // From quote to quote there are seven characters, control characters included, so left(7)
    // below is the entire literal. The "+1" behind it proves that neither control character ended
    // the input.
    QString inside = QStringLiteral("'a") + QChar(26) + QLatin1Char('b') + QChar(0) + QStringLiteral("c'+1");
    EXPECT_EQ(Scan(x, inside), QStringLiteral("9:") + inside.left(7) + QStringLiteral(" 26:+ 1:1"));
    // Here the NUL stands where a token would start, so scanning stops and the 2 is not reached.
    QString between = QStringLiteral("1+") + QChar(0) + QStringLiteral("2");
    EXPECT_EQ(Scan(x, between), QStringLiteral("1:1 26:+"));
}

TEST(ScannerTest, UnterminatedStringEndsAtItsQuote)
{
    TQVKExprParserScanner s;
    s.Load(QStringLiteral("1+'abc"));
    s.Reset();
    s.Get();
    s.Get();
    EXPECT_EQ(s.Get(), QVKTok::EOF_);
    // The opening quote is at index 2, which is column 4 on the first line. The end token is
    // placed there and not behind the last letter.
    EXPECT_EQ(s.Token().Col, 4);
    EXPECT_EQ(s.Get(), QVKTok::EOF_); // stays at the end
}

TEST(ScannerTest, KindTexts)
{
    EXPECT_EQ(TokenKindText(0), QStringLiteral("EOF"));
    EXPECT_EQ(TokenKindText(9), QStringLiteral("string_"));
    // The name belongs to the kind, not to the spelling in the input: kind 30 reads "&TIMES;"
    // although the table above scans it from "&Times;".
    EXPECT_EQ(TokenKindText(30), QStringLiteral("&TIMES;"));
    EXPECT_EQ(TokenKindText(100), QStringLiteral("MIN_"));
    EXPECT_EQ(TokenKindText(119), QStringLiteral("FALSE"));
}

} // namespace
