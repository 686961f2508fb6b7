// Reading and writing equation text: the tree each text gives, the text
// each tree writes, and the errors with their columns.

#include "EqTestSupport.h"

#include "equation/EqParser.h"
#include "utils/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Follows equation text through the parser into a node tree and back out again. Reading is checked
// with Dump(), writing with GetText() after EnsureLayout(), because layout can change what is
// written. Failures are caught by RaisedMessage(), which hands back the message as a string, empty
// when nothing was raised. SetText() keeps state between calls: it remembers its text and leaves
// the tree alone when the same text comes again, unless the tree was edited or cleared or the last
// reading failed. Tests that reuse a document depend on this.
struct ReadCase
{
    const char *Text;
    // Nodes are separated by blanks. A construct shows its name and then its arguments in
    // brackets, parted by "|": "@DIV[[tex'1']|[tex'2']]". An empty argument is "[]", and a sign
    // without limits is "@INTEGRAL[]".
    const char *Tree; // Dump of the document right after reading
};

class EquationRead : public ::testing::TestWithParam<ReadCase> {};

// There is no layout before the dump, so the tree is what reading alone produced. UTF-8 is needed
// for the no-break space in one of the rows.
TEST_P(EquationRead, BuildsTree)
{
    auto doc = FakeDocument();
    doc->SetText(QString::fromUtf8(GetParam().Text));
    EXPECT_EQ(Dump(doc.get()), QString::fromUtf8(GetParam().Tree));
}

// Rows and groups are flattened into one list of arguments: "@MAT{{1;2};{3}}" gives three entries
// in reading order and no trace of the row lengths. For @CHECK the title comes first and the
// entries of both groups follow, so {10;20} and {5} make three entries and a fourth, empty one is
// added. Case is ignored in command and entity names, and nodes are dumped under a fixed spelling.
INSTANTIATE_TEST_SUITE_P(
    Forms, EquationRead,
    ::testing::Values(
        ReadCase{"", ""},
        // Blanks stay in the runs.
        ReadCase{"x + y", "tex'x ' op+ tex' y'"},
        ReadCase{"a-b*c/d=e", "tex'a' op- tex'b' op* tex'c' op/ tex'd' op= tex'e'"},
        // Operator characters outside the table are text.
        ReadCase{"a<b,c", "tex'a' tex'<' tex'b' tex',' tex'c'"},
        ReadCase{"$5", "tex'$' tex'5'"},
        ReadCase{"(x)[y]", "br( tex'x' br) br[ tex'y' br]"},
        ReadCase{"a{b}c", "tex'a' tex'b' tex'c'"},
        ReadCase{"a@NUM{b}c", "tex'a' tex'b' tex'c'"},
        ReadCase{"@div{1;2}", "@DIV[[tex'1']|[tex'2']]"},
        ReadCase{"@DIVSM{1;2}", "@DIVSM[[tex'1']|[tex'2']]"},
        ReadCase{"x^{2}_{i}", "tex'x' @Sup[[tex'2']] @Sub[[tex'i']]"},
        ReadCase{"@RT{x}", "@RT[[tex'x']]"},
        ReadCase{"@RT{x;3}", "@RT[[tex'x']|[tex'3']]"},
        ReadCase{"@OVERUNDR{a;b;c}", "@OVERUNDER[[tex'a']|[tex'b']|[tex'c']]"},
        ReadCase{"@MAT{{1;2};{3}}", "@MAT[[tex'1']|[tex'2']|[tex'3']]"},
        ReadCase{"@CHECK{Cash;{10;20};{5}}", "@CHECK[[tex'Cash']|[tex'10']|[tex'20']|[tex'5']|[]]"},
        ReadCase{"@CHECK{T;{};{}}", "@CHECK[[tex'T']|[]|[]]"},
        // Entries pair by position across the groups; an odd count gets one
        // empty entry at the end.
        ReadCase{"@CHECK{T;{1;2;3};{4}}", "@CHECK[[tex'T']|[tex'1']|[tex'2']|[tex'3']|[tex'4']]"},
        ReadCase{"@CHECK{T;{1};{2;3}}", "@CHECK[[tex'T']|[tex'1']|[tex'2']|[tex'3']|[]]"},
        ReadCase{"@INPUT{f1}", "input:f1"},
        ReadCase{"@SUPSUB{x;2;i}", "@SupSub[[tex'x']|[tex'2']|[tex'i']]"},
        ReadCase{"@PRIME2{f}", "@PRIME2[[tex'f']]"},
        ReadCase{"@i{x}@B{y}", "@i[[tex'x']] @b[[tex'y']]"},
        ReadCase{"@ARROWR{v}@NORML{v}@HBRACEB{v}", "@ARROWR[[tex'v']] @NORML[[tex'v']] @HBRACEB[[tex'v']]"},
        ReadCase{"@LDIVQ{a;b;c}@SYNDIV{a;b}", "@LDivQ[[tex'a']|[tex'b']|[tex'c']] @SYNDIV[[tex'a']|[tex'b']]"},
        // Entities: operators first, then symbols, brackets, signs, text.
        ReadCase{"&LE;&alpha;&le;&compfn;", "op&le; sym&alpha op&le; op&compfn;"},
        ReadCase{"&lbracket;&RBRACE;", "br[ br}"},
        ReadCase{"&foo;", "tex'&foo;'"},
        ReadCase{"&integral;&sum;", "@INTEGRAL[] @SUM[]"},
        ReadCase{"@INTEGRAL{;}@SUM{0;n}", "@INTEGRAL[] @SUM[[tex'0']|[tex'n']]"},
        // Literals.
        ReadCase{"\\;\\{\\@", "ch; ch{ ch@"},
        // Number forms.
        ReadCase{"@CNUM{1234.50}", "tex'1,234.50'"},
        ReadCase{"@CNUM{-1234}", "op- tex'1,234'"},
        ReadCase{"@CNUM{$(1234)}", "tex'$' br( tex'1,234' br)"},
        ReadCase{"@CNUM{12345.5}", "tex'12,345.5'"},
        ReadCase{"@CURR{}", "tex'$' tex''"},
        ReadCase{"@CURR{-(5)}", "op- tex'$' br( tex'5' br)"},
        ReadCase{"@CURR{ 12 }", "tex'$' tex'12'"},
        // Only blanks are trimmed; a no-break space stays in the amount.
        ReadCase{"@NEGP{ 5\u00a0}", "br( tex'5\u00a0' br)"},
        ReadCase{"@NEGP{5}", "br( tex'5' br)"},
        ReadCase{"@NEGP{-5}", "tex'5'"},
        ReadCase{"NUM('12')", "tex'12'"},
        ReadCase{"num(\"1\"\"2\")", "tex'1\"2'"},
        ReadCase{"NUM('-12')", "tex'-12'"},
        ReadCase{"xNUM(", "tex'xNUM' br("},
        // Mixed numbers outside authoring: the whole number, then a fraction.
        ReadCase{"@MNUM{1;2;3}", "tex'1' @DIV[[tex'2']|[tex'3']]"},
        ReadCase{"@SIZE{x}", "@SIZE[[tex'x']]"},
        // Control characters between tokens are skipped; NUL and Ctrl-Z end
        // the text.
        ReadCase{"1\t+\r\n2", "tex'1' op+ tex'2'"},
        ReadCase{"1+2\x1a+3", "tex'1' op+ tex'2'"}));

TEST(EquationRead, NulEndsText)
{
    auto doc = FakeDocument();
    // Joined from parts because a C string in the table above would end at the NUL. The closing
    // braces after it would raise an error if they were read.
    doc->SetText(QStringLiteral("1+2") + QChar(0) + QStringLiteral("}}}"));
    EXPECT_EQ(Dump(doc.get()), QStringLiteral("tex'1' op+ tex'2'"));
}

TEST(EquationRead, CommandsFollowTheLongestSpelling)
{
    // A command needs no delimiter; a partial spelling is no command.
    const struct
    {
        const char *Text;
        // The number of the command token, or eqtInvalid. "@DIVX" gives @DIV and leaves the X, but
        // "@DIVSX" is invalid: once the S has started the longer @DIVSM, the scanner does not fall
        // back to @DIV. "@TABLX" works because "@TABL" is a command in its own right.
        int FirstToken;
        // The spelling as typed, so "@supsub" stays in lower case. An empty string means the text
        // is not checked.
        QString FirstText;
    } cases[] = {
        {"@DIVX", 13, QStringLiteral("@DIV")},  {"@TABLX", 99, QStringLiteral("@TABL")},
        {"@DIVSX", eqtInvalid, QString()},      {"@OVERUX", eqtInvalid, QString()},
        {"@INX", eqtInvalid, QString()},        {"@supsub", 16, QStringLiteral("@supsub")},
        {"@I{", 106, QStringLiteral("@I")},     {"@PRIME3", 71, QStringLiteral("@PRIME3")},
        {"@", eqtInvalid, QString()},           {"&amp", eqtInvalid, QString()},
        {"\\(", eqtInvalid, QString()},         {"\\\\", eqtLiteral, QStringLiteral("\\\\")},
    };
    for (const auto &c : cases) {
        TKVEqParserScanner scanner(QString::fromLatin1(c.Text));
        scanner.Reset();
        const TKVEqToken tok = scanner.Scan();
        EXPECT_EQ(tok.Kind, c.FirstToken) << c.Text;
        if (!c.FirstText.isEmpty()) {
            EXPECT_EQ(tok.Text, c.FirstText) << c.Text;
        }
    }
}

TEST(EquationRead, CommandTableHasEveryToken)
{
    // Tokens 12-107 except the punctuation and NUM( are commands, each once.
    QList<int> tokens;
    for (const TKVEqCommand &c : EqCommandTable())
        tokens << c.Token;
    for (int t = 12; t <= 107; ++t) {
        // The four numbers in this range that must have no entry in the command table.
        const bool punctuation = t == 14 || t == 76 || t == 82 || t == 84;
        // Counting instead of searching catches a token entered twice as well as one left out.
        EXPECT_EQ(tokens.count(t), punctuation ? 0 : 1) << t;
    }
}

TEST(EquationRead, MixedNumberInAuthoringIsOneConstruct)
{
    auto doc = FakeDocument();
    // Set before SetText(), because the choice is made while reading. With authoring off, the same
    // text gives a text node and a @DIV.
    doc->Authoring = true;
    doc->SetText(QStringLiteral("@MNUM{1;2;3}"));
    EXPECT_EQ(Dump(doc.get()), QStringLiteral("@MNUM[[tex'1']|[tex'2']|[tex'3']]"));
    doc->EnsureLayout();
    EXPECT_EQ(doc->GetText(), QStringLiteral("@MNUM{1;2;3}"));
}

TEST(EquationRead, SizeArgument)
{
    const struct
    {
        const char *Text;
        // Without a second argument the size grows by 1. The plus sign is optional, so "+3" and
        // "4" are both increases.
        int Points;
    } cases[] = {{"@SIZE{x}", 1}, {"@SIZE{x;+3}", 3}, {"@SIZE{x;-2}", -2}, {"@SIZE{x;4}", 4}};
    for (const auto &c : cases) {
        auto doc = FakeDocument();
        doc->SetText(QString::fromLatin1(c.Text));
        // The same class serves growing and shrinking; a negative Points value makes the
        // difference.
        auto *size = dynamic_cast<TKVEqBigger *>(doc->GetChild(0));
        ASSERT_NE(size, nullptr) << c.Text;
        EXPECT_EQ(size->Points, c.Points) << c.Text;
    }
}

// ---------------------------------------------------------------------------
// Errors

struct ErrorCase
{
    const char *Text;
    // The part after the line break. What comes before it is the same for each row and is put
    // together in the test.
    const char *Message; // the message and column after the text
};

class EquationErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(EquationErrors, ReportsFirstError)
{
    auto doc = FakeDocument();
    const QString text = QString::fromLatin1(GetParam().Text);
    const QString raised = RaisedMessage([&] { doc->SetText(text); });
    // The whole message is compared, so the heading, the full source text and the line break are
    // part of what callers can expect.
    EXPECT_EQ(raised, QStringLiteral("Error in expression: ") + text + QStringLiteral("\r\n") +
                          QString::fromLatin1(GetParam().Message));
}

// On the first line columns count from 1, and an error at the end of the text points one past it:
// "@DIV{1;2" has 8 characters and reports 9. After a break the count starts from 0. The line feed
// of a CR LF pair counts as a character, so "x\r\n}" reports 1 while "x\ny\n}" reports 0, and in
// "x\r\n\t y}" the line feed, tab, blank and y make 4.
INSTANTIATE_TEST_SUITE_P(
    Grammar, EquationErrors,
    ::testing::Values(ErrorCase{"@DIV{1;2", "\"}\" expected near column 9"},
                      ErrorCase{"@DIV{1}", "\";\" expected near column 7"},
                      ErrorCase{"1}", "Text after end of valid expression near column 2"},
                      ErrorCase{"@FOO{1}", "Text after end of valid expression near column 1"},
                      ErrorCase{"x;y", "Text after end of valid expression near column 2"},
                      ErrorCase{"&foo", "Text after end of valid expression near column 1"},
                      ErrorCase{"a\\(", "Text after end of valid expression near column 2"},
                      ErrorCase{"@DIVX", "\"{\" expected near column 5"},
                      ErrorCase{"@SUP{x@QQ}", "\"}\" expected near column 7"},
                      ErrorCase{"@INPUT{}", "text_ expected near column 8"},
                      ErrorCase{"@NEGP{}", "text_ expected near column 7"},
                      ErrorCase{"@CNUM{(}", "text_ expected near column 8"},
                      ErrorCase{"@CNUM{(5}", "rparen_ expected near column 9"},
                      ErrorCase{"NUM('1'", "rparen_ expected near column 8"},
                      ErrorCase{"@CNUM{}", "invalid EqNum2 near column 7"},
                      ErrorCase{"@CURR{-;}", "invalid EqNum3 near column 8"},
                      ErrorCase{"@SIZE{x;}", "text_ expected near column 9"},
                      ErrorCase{"@MAT{1}", "\"{\" expected near column 6"},
                      ErrorCase{"@CHECK{t;{a}}", "\";\" expected near column 13"},
                      ErrorCase{"@MAT{;{1}}", "\"{\" expected near column 6"},
                      // After a line break the column counts the characters
                      // between the break and the token.
                      ErrorCase{"x\r\n}", "Text after end of valid expression near column 1"},
                      ErrorCase{"x\ny\n}", "Text after end of valid expression near column 0"},
                      ErrorCase{"x\r\n\t y}", "Text after end of valid expression near column 4"},
                      ErrorCase{"x\r@DIV{1;2", "\"}\" expected near column 8"}));

TEST(EquationErrors, RaisedFailuresKeepTheirOwnMessages)
{
    const struct
    {
        const char *Text;
        // These come without the "Error in expression" heading and without a column. Null means
        // that any message will do.
        const char *Message;
    } cases[] = {{"@CNUM{1,234}", "Argument of CNUM must be a number"},
                 {"@SIZE{x;\\*3}", nullptr},
                 {"@SIZE{x;*3}", "Invalid parameter for number of points in @SIZE."},
                 {"@SIZE{x;+a}", "Invalid parameter for number of points in @SIZE."}};
    for (const auto &c : cases) {
        auto doc = FakeDocument();
        const QString raised = RaisedMessage([&] { doc->SetText(QString::fromLatin1(c.Text)); });
        if (c.Message) {
            EXPECT_EQ(raised, QString::fromLatin1(c.Message)) << c.Text;
        } else {
            EXPECT_FALSE(raised.isEmpty()) << c.Text;
        }
    }
    auto doc = FakeDocument();
    // The blank between the brackets is no quoted string, so this has to raise as well.
    EXPECT_FALSE(RaisedMessage([&] { doc->SetText(QStringLiteral("NUM( )")); }).isEmpty());
}

TEST(EquationErrors, NodesReadBeforeTheErrorStay)
{
    auto doc = FakeDocument();
    const QString text = QStringLiteral("a+@DIV{1;2");
    EXPECT_FALSE(RaisedMessage([&] { doc->SetText(text); }).isEmpty());
    // The @DIV is kept with both arguments although its closing brace is missing, so after a
    // failure the document is not empty.
    EXPECT_EQ(Dump(doc.get()), QStringLiteral("tex'a' op+ @DIV[[tex'1']|[tex'2']]"));
    EXPECT_EQ(doc->RememberedText(), text);
    // The same failed text is read again and fails again.
    EXPECT_FALSE(RaisedMessage([&] { doc->SetText(text); }).isEmpty());
}

TEST(EquationErrors, DeepNestingIsRefused)
{
    // The reader has to give up on the way down: the error is at column 257 of a text of 20001
    // characters.
    const QString deep = QString(10000, QLatin1Char('{')) + QLatin1Char('x') + QString(10000, QLatin1Char('}'));
    auto doc = FakeDocument();
    const QString raised = RaisedMessage([&] { doc->SetText(deep); });
    // The message repeats the whole text, so the end alone is compared and the failure output is
    // cut to 80 characters.
    EXPECT_TRUE(raised.endsWith(QStringLiteral("\r\nEquation is nested too deeply near column 257"))) << raised.right(80).toStdString();

    // 256 levels are still read.
    const QString ok = QString(255, QLatin1Char('{')) + QLatin1Char('x') + QString(255, QLatin1Char('}'));
    doc->SetText(ok);
    EXPECT_EQ(Dump(doc.get()), QStringLiteral("tex'x'"));

    // Arguments of commands count as levels in the same way as bare braces. None of the 300 is
    // closed, yet the depth is what gets reported, because the limit is reached before the end of
    // the text.
    QString sups;
    for (int i = 0; i < 300; ++i)
        sups += QStringLiteral("@SUP{");
    EXPECT_TRUE(RaisedMessage([&] { doc->SetText(sups); }).contains(QStringLiteral("nested too deeply")));
}

TEST(EquationErrors, ParserReportsEveryErrorAtItsDistance)
{
    // Without a raising handler the parse runs to the end; an error right
    // after another is not reported.
    TKVEqDocument doc;
    // The parser is used directly here, without SetText(), so that the test can supply its own
    // error handler.
    TKVEqParser parser(&doc, QStringLiteral("@DIV{1}}"));
    QList<int> seen;
    // The handler just notes the number and returns, which lets Execute() go on.
    parser.OnError = [&](int Number, int, int) { seen << Number; };
    parser.Execute();
    // The closing brace in column 7 stands where a semicolon is expected. The second brace follows
    // at once, so nothing is reported for it.
    EXPECT_EQ(seen, (QList<int>{eqtSemicolon}));
    EXPECT_FALSE(parser.Succeeded());
    EXPECT_EQ(TKVEqParser::Version(), QStringLiteral("0.0.0.166"));
}

// ---------------------------------------------------------------------------
// Writing

struct RoundTrip
{
    const char *Text;
    // Null stands for unchanged, which keeps it apart from an empty string as the expected result.
    const char *Written; // after reading and laying out; null when unchanged
};

class EquationWrite : public ::testing::TestWithParam<RoundTrip> {};

// The written form has to be stable: it may differ from the input, but reading and writing it once
// more must not change it. A second document is used so that nothing remembered from the first can
// help.
TEST_P(EquationWrite, WritesBack)
{
    auto doc = FakeDocument();
    doc->SetText(QString::fromUtf8(GetParam().Text));
    // Some rewriting depends on the layout, so GetText() is called after it, here and in the
    // second pass.
    doc->EnsureLayout();
    const QString expected = QString::fromUtf8(GetParam().Written ? GetParam().Written : GetParam().Text);
    EXPECT_EQ(doc->GetText(), expected);
    // What was written reads back to the same text.
    auto again = FakeDocument();
    again->SetText(expected);
    again->EnsureLayout();
    EXPECT_EQ(again->GetText(), expected);
}

// @CHECK entries are dealt out again in two equal halves: {1;2;3} and {4} make four entries and
// come back as {1;2} and {3;4}, while {a} and {b;c} are filled up to four and give {a;b} and {c;}.
// A number is rewritten when its commas are in place, so "1,234" becomes @CNUM but "12,34" stays
// as it is. In "+{n}um(3)" the braces keep "num(" from being read as a command; in "xnum(" the x
// before it already does that, so the braces are dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, EquationWrite,
    ::testing::Values(
        RoundTrip{"", nullptr}, RoundTrip{"x + y", nullptr}, RoundTrip{"@DIV{1;2}", nullptr},
        RoundTrip{"@div{1;2}", "@DIV{1;2}"}, RoundTrip{"x@Sup{2}", nullptr}, RoundTrip{"x^{2}_{i}", "x@Sup{2}@Sub{i}"},
        RoundTrip{"@RT{x;3}", nullptr}, RoundTrip{"@OVERUNDR{a;b;c}", "@OVERUNDER{a;b;c}"},
        RoundTrip{"@LDIV{a;b}", "@LDiv{a;b}"}, RoundTrip{"@I{x}@b{y}", "@i{x}@b{y}"},
        RoundTrip{"@MAT{{1;2};{3}}", "@MAT{{1;2};{3;}}"}, RoundTrip{"@CHECK{T;{a;b};{c;d}}", nullptr},
        RoundTrip{"@CHECK{T;{a;b};{c}}", "@CHECK{T;{a;b};{c;}}"},
        RoundTrip{"@CHECK{T;{a};{b;c}}", "@CHECK{T;{a;b};{c;}}"},
        RoundTrip{"@CHECK{T;{1;2;3};{4}}", "@CHECK{T;{1;2};{3;4}}"},
        RoundTrip{"@INTEGRAL{;}", nullptr}, RoundTrip{"&integral;&contourintegral;&sum;", nullptr},
        RoundTrip{"@INTEGRAL{0;1}x", nullptr}, RoundTrip{"@SIZE{x}", "@SIZE{x;1}"},
        RoundTrip{"@SIZE{x;-3}", nullptr}, RoundTrip{"@INPUT{f1}", nullptr},
        RoundTrip{"&le;&alpha;&lbracket;&rbrace;()", nullptr}, RoundTrip{"\\;\\{\\}\\@\\&\\\\\\^\\_\\'", nullptr},
        // A text run with "&" is written escaped and reads back as
        // the run, the character and the run.
        RoundTrip{"a\\&b", nullptr}, RoundTrip{"&foo;", "\\&foo\\;"},
        // Numbers: thousands separators as @CNUM.
        RoundTrip{"1,234", "@CNUM{1234}"}, RoundTrip{"@CNUM{1234.50}", "@CNUM{1234.50}"},
        RoundTrip{"1234", nullptr}, RoundTrip{"12,34", nullptr},
        // Mixed numbers are written as @MNUM outside authoring.
        RoundTrip{"@MNUM{1;2;3}", nullptr}, RoundTrip{"1 @DIV{2;3}", "@MNUM{1;2;3}"},
        RoundTrip{"1@DIV{x;3}", nullptr}, RoundTrip{"@DIV{2;3}", nullptr},
        RoundTrip{"sin(x)", nullptr},
        // A name "num" before a bracket must not turn into the NUM( form.
        RoundTrip{"+{n}um(3)", nullptr}, RoundTrip{"&alpha;{N}um(", nullptr}, RoundTrip{"x{num}(", "xnum("},
        // A run begins after an escaped character too, quote or not.
        RoundTrip{"\\'{n}um(5)", nullptr}, RoundTrip{"\\\"{n}um(", nullptr}, RoundTrip{"\\;{N}UM('1')", nullptr},
        // A no-break space is text, not a blank of the mixed number.
        RoundTrip{"1{\u00a0}@DIV{2;3}", "1\u00a0@DIV{2;3}"}, RoundTrip{"1{ }@DIV{2;3}", "@MNUM{1;2;3}"}));

TEST(EquationWrite, LogBeforeXKeepsItsBlank)
{
    auto doc = FakeDocument();
    // Switched on before the text is set, so that "log" becomes a function node and x a text node
    // of its own.
    doc->SetInterpretFunctions(true);
    doc->SetText(QStringLiteral("logx"));
    doc->EnsureLayout();
    EXPECT_EQ(Dump(doc.get()), QStringLiteral("fun'log' tex'x'"));
    // The dump above shows no blank in either node, so the blank is added while writing.
    EXPECT_EQ(doc->GetText(), QStringLiteral("log x"));
}

TEST(EquationWrite, NumberRunsFollowTheDocumentSettings)
{
    // The flags of the document decide what counts as a number. "$100" is written as @CURR when
    // dollar numbers are allowed and stays plain when they are not. A thousands separator leads to
    // @CNUM instead, with the sign or brackets inside it: "$1,000" gives "@CNUM{$1000}" and
    // "(1,000)" gives "@CNUM{(1000)}". With the SI settings "1 234,5" is written with a point, as
    // 1234.5.
    const struct
    {
        const char *Text;
        bool Dollar, NegParens, SIComma, SIDecimal;
        const char *Written;
    } cases[] = {
        {"$1,000", true, false, false, false, "@CNUM{$1000}"},
        {"$100", true, false, false, false, "@CURR{100}"},
        {"$100", false, false, false, false, "$100"},
        {"(100)", false, true, false, false, "@NEGP{100}"},
        {"(1,000)", false, true, false, false, "@CNUM{(1000)}"},
        {"1 234,5", false, false, true, true, "@CNUM{1234.5}"},
        {"1 234", false, false, true, false, "@CNUM{1234}"},
        // Forms that would not read back are written as plain text.
        {"1,000$", true, false, false, false, "@CNUM{1000}@CURR{}"},
        {"($1,000)", true, true, false, false, "($1,000)"},
        {"(5$)", true, true, false, false, "@CURR{(5)}"},
    };
    for (const auto &c : cases) {
        auto doc = FakeDocument();
        // Set before layout and writing, which work from the document's own settings and not from
        // arguments.
        doc->AllowDollarNumbers = c.Dollar;
        doc->AllowNegParens = c.NegParens;
        doc->SIComma = c.SIComma;
        doc->SICommaDecimal = c.SIDecimal;
        // A typed run: the text format itself reads brackets as brackets.
        doc->Add(std::make_unique<TKVEqText>(QString::fromLatin1(c.Text)));
        doc->EnsureLayout();
        EXPECT_EQ(doc->GetText(), QString::fromLatin1(c.Written)) << c.Text;
        // Whatever form was chosen must be readable again; an empty message means nothing was
        // raised.
        EXPECT_EQ(RaisedMessage([&] { doc->SetText(doc->GetText()); }), QString()) << c.Text;
    }
}

TEST(EquationWrite, CurrencyFollowsTheDocument)
{
    // Byte 163 of code page 1252 is the pound sign.
    const QString pound = QString(Cp1252ToChar(163));
    auto doc = FakeDocument();
    doc->CurrencyType = eqcPound;
    doc->SetText(QStringLiteral("@CURR{5}"));
    // The text names no currency; the sign is filled in from CurrencyType while reading.
    EXPECT_EQ(Dump(doc.get()), QStringLiteral("tex'") + pound + QStringLiteral("' tex'5'"));
    // Despite its name the flag covers the document's own currency, here the pound. With it on,
    // the sign and the 5 are taken together and written as @CURR.
    doc->AllowDollarNumbers = true;
    doc->EnsureLayout();
    EXPECT_EQ(doc->GetText(), QStringLiteral("@CURR{5}"));
    // The same text with the euro sign is read as text by a pound document.
    doc->SetText(QString(Cp1252ToChar(128)) + QStringLiteral("5"));
    doc->EnsureLayout();
    EXPECT_EQ(doc->GetText(), QString(Cp1252ToChar(128)) + QStringLiteral("5"));
}

TEST(EquationWrite, RoundTripExceptions)
{
    // Nodes that do not come back as themselves, though their text does.
    auto doc = FakeDocument();
    // The nodes are added by hand because reading would not produce them: a letter is read as
    // text, a blank stays in its run, "&le;" becomes an operator and "^" starts a superscript.
    doc->Add(std::make_unique<TKVEqSymbol>(QLatin1Char('a')));
    doc->Add(std::make_unique<TKVEqOp>(eqopBlank));
    doc->Add(std::make_unique<TKVEqSymbolW>(25)); // le
    doc->Add(std::make_unique<TKVEqOp>(7));       // ^ as an operator
    doc->Add(std::make_unique<TKVEqCheck>());
    doc->Add(std::make_unique<TKVEqItalic>(2));
    // Taken without a layout, so it shows what the nodes write on their own.
    const QString text = doc->GetText();
    EXPECT_EQ(text, QStringLiteral("a &le;^@CHECK{;{};{}}@u{}"));
    // Empties the document before the failing text is read.
    doc->Clear();
    EXPECT_NE(RaisedMessage([&] { doc->SetText(text); }), QString()); // "@u" is no command
    // Not quite the text written above: "^" gets an argument and "@u{}" is left out, so that it
    // can be read.
    doc->SetText(QStringLiteral("a &le;^{x}@CHECK{;{};{}}"));
    EXPECT_EQ(Dump(doc.get()), QStringLiteral("tex'a ' op&le; @Sup[[tex'x']] @CHECK[[]|[]|[]]"));
}

TEST(EquationText, SetTextTwiceKeepsTheTree)
{
    auto doc = FakeDocument();
    doc->SetText(QStringLiteral("x+1"));
    doc->EnsureLayout();
    // Kept for comparing addresses. The document owns the node, so the pointer must not be
    // followed once the tree has been rebuilt.
    TKVEqNode *first = doc->GetChild(0);
    doc->SetText(QStringLiteral("x+1"));
    // The same address shows that the second call left the tree as it was.
    EXPECT_EQ(doc->GetChild(0), first);
    // After an edit the same text is read again.
    doc->Add(std::make_unique<TKVEqText>(QStringLiteral("z")));
    doc->SetText(QStringLiteral("x+1"));
    EXPECT_EQ(Dump(doc.get()), QStringLiteral("tex'x' op+ tex'1'"));
    // And after Clear.
    doc->Clear();
    doc->SetText(QStringLiteral("x+1"));
    // Three nodes again: x, the plus sign and 1. Had the remembered text outlived Clear(), the
    // document would have stayed empty.
    EXPECT_EQ(doc->GetCount(), 3);
}

} // namespace
