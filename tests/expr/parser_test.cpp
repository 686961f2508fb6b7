// The grammar: which tree each construct builds, the error numbers and
// columns, the number markup forms, and the limits that keep hostile input
// from exhausting the stack.

#include "expr_test_util.h"
#include "support/FakeProblem.h"
#include "utils/KVStrUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

struct TreeCase
{
    const char *Text;
    const char *Tree;
};

const TreeCase kTrees[] = {
    // juxtaposition, signs and powers
    {"2x", "Multiply[2,x]"},
    {"2 3", "Multiply[2,3]"},
    {"x y", "Multiply[x,y]"},
    {"2(x+1)", "Multiply[2,Add[x,1]]"},
    {"2-3", "Subtract[2,3]"},
    {"2 -3", "Subtract[2,3]"},
    {"-2^2", "Minus[Power[2,2]]"},
    {"--2", "2"},
    {"---2", "Minus[2]"},
    {"2^-1", "Power[2,Minus[1]]"},
    {"2^3^2", "Power[2,Power[3,2]]"},
    {"2@SUP{3}", "Power[2,3]"},
    {"a-b-c", "Subtract[Subtract[a,b],c]"},
    {"a/b*c", "Multiply[Divide[a,b],c]"},
    {"1+2*3", "Add[1,Multiply[2,3]]"},
    // the X scanner's one-letter rule
    {"MAB", "Multiply[Multiply[M,A],B]"},
    {"EXY", "Multiply[Multiply[E,X],Y]"},
    {"2e", "Multiply[2,e]"},
    // brackets, pairs and lists
    {"(1,234)", "Pair[1,234]"},
    {"[1,234]", "List[1,234]"},
    {"[[1],2]", "List[List[1],2]"},
    {"&lbracket;a+b&rbracket;c", "Multiply[Add[a,b],c]"},
    {"&lbrace;a&rbrace;", "a"},
    // relations and logic
    {"(a<b)=TRUE", "EQ[LT[a,b],True]"},
    {"a<>b", "NE[a,b]"},
    {"a>=b", "GE[a,b]"},
    {"[1,2] CONTAINS [2]", "CONTAINS[List[1,2],List[2]]"},
    {"[1] ONLY [1]", "ONLY[List[1],List[1]]"},
    {"a OR b OR c", "Or[Or[a,b],c]"},
    {"a AND b OR c", "Or[And[a,b],c]"},
    {"NOT NOT a=b", "Not[Not[EQ[a,b]]]"},
    // functions
    {"(max_(1,2))^2", "Power[max[1,2],2]"},
    {"sqrt(x)^2", "sqrt[Power[x,2]]"},
    {"sin 2x", "sin[Multiply[2,x]]"},
    {"sin x^2", "sin[Power[x,2]]"},
    {"sin(x)y", "sin[Multiply[x,y]]"},
    {"sin x cos x", "Multiply[sin[x],cos[x]]"},
    {"sin^2 x", "Power^fp[sin[x],2]"},
    {"sin^-1 x", "arcsin~inv[x]"},
    {"sin^(-1) x", "arcsin~inv[x]"},
    {"sin@SUP{-1}x", "arcsin~inv[x]"},
    {"sech^-1 x", "arcsech~inv[x]"},
    {"cos^-2 x", "Power^fp[cos[x],Minus[2]]"},
    {"LOG @SUB{2} 8", "logx[2,8]"},
    {"LOG @SUB{b} 8", "logx[b,8]"},
    {"LOG 100", "log[100]"},
    {"LOG(100)", "log[100]"},
    {"ln x + 1", "Add[ln[x],1]"},
    {"min(1,2,3)", "min[1,2,3]"},
    {"MOD(7,2)", "mod[7,2]"},
    {"EqCase('a','A')", "EqCase['a','A']"},
    {"IFTHEN(a>1,2,3)", "IfThen[GT[a,1],2,3]"},
    {"FILLARRAY(3,1,1)", "FillArray[3,1,1]"},
    {"SubArray([1,2],0)", "SubArray[List[1,2],0]"},
    {"frac2mnum(7,4)", "Frac2Mnum[7,4]"},
    {"3!", "fact[3]"},
    {"|x|", "abs[x]"},
    {"|a|+|b|", "Add[abs[a],abs[b]]"},
    {"@ABS{x}", "abs[x]"},
    {"@RT{8;3}", "rtx[3,8]"},
    {"@RT{9}", "sqrt[9]"},
    {"@DIV{1;2}", "Divide[1,2]"},
    {"@MNUM{2;1;2}", "Mnum[2,1,2]"},
    // constants, references, strings, special nodes
    {"pi &pi; e &exp; &inf;", "Multiply[Multiply[Multiply[Multiply[&pi;,&pi;],e],e],&inf;]"},
    {"&alpha;", "&alpha;"},
    {"~price*2", "Multiply[~price,2]"},
    {"~[a.b]", "~a.b"},
    {"'it''s'", "'it's'"},
    {"\"say \"\"hi\"\"\"", "'say \"hi\"'"},
    {"NUM('1,234')", "1,234"},
    {"12.", "12"},
    {"a\x1A+", "a"},
    {"0.50", "0.50"},
    {"@obj.val(1,x)", "Object[obj|val,1,x]"},
    {"@@name", "Object[$name|]"},
    {"@a.member.sub", "Object[a|member.sub]"},
    {"MATH(x)", "Math[x]"},
    {"MEVAL('x')", "Meval['x']"},
    {"REDUCE(1/2)", "Reduce[Divide[1,2],#.-----]"},
    {"REDUCE(x, '#.##')", "Reduce[x,#.##]"},
    {"SYMEQ('1/2','0.5','EXACT')", "SymEq[1/2,0.5,2]"},
};

TEST(ParserTest, BuildsTheTreesOfTheGrammar)
{
    for (const TreeCase &c : kTrees) {
        ParseResult r = ParseText(QString::fromUtf8(c.Text));
        ASSERT_FALSE(r.Failed) << c.Text << ": error " << r.Number << " at " << r.Column;
        EXPECT_EQ(Dump(r.Root.get()), QString::fromUtf8(c.Tree)) << c.Text;
    }
}

struct ErrorCase
{
    const char *Text;
    int Number;
    int Column;
};

const ErrorCase kErrors[] = {
    {"+5", 146, 1},
    {"5+", 142, 3},
    {"", 146, 1},
    {"   ", 146, 4},
    {"1,234", 200, 2},
    {"a<b<c", 200, 4},
    {"[a=b]", 23, 3},
    {"[1,2]+3", 200, 6},
    {"max_(1,2)^2", 200, 10},
    {"3!!", 200, 3},
    {"SYMEQ('1/2', ~x, 'numeric')", 9, 14},
    {"(1,2,3)", 40, 5},
    {"sin sin x", 140, 5},
    {"LOG @SUB{+} 8", 134, 10},
    {"LOG @SUB 8", 75, 10},
    {"@CNUM{x}", 125, 7},
    {"@CNUM{(x)}", 124, 8},
    {"@CURR{(x)}", 122, 8},
    {"@CURR{x}", 123, 7},
    {"@NEGP{x}", 121, 7},
    {"@MNUM{1;x;2}", 128, 9},
    {"@DIV{", 146, 6},
    {"@DIV{1}", 37, 7},
    {"(1", 40, 3},
    {"|a", 25, 3},
    {"~", 146, 1},
    {"1+~", 142, 3},
    {"'abc", 146, 1},
    {"1 + 'abc", 142, 5},
    {"2 # 3", 200, 3},
    {"x=", 146, 3},
    {"NUM(5)", 9, 5},
    {"min()", 146, 5},
    {"&lbracket;a)", 43, 12},
    {"IFTHEN(1,2)", 22, 11},
    {"REDUCE(1,2)", 9, 10},
    {"@obj(1", 40, 7},
    {"\na+", 142, 2},
};

TEST(ParserTest, ReportsErrorNumbersAtTheirColumns)
{
    for (const ErrorCase &c : kErrors) {
        ParseResult r = ParseText(QString::fromUtf8(c.Text));
        EXPECT_TRUE(r.Failed) << c.Text;
        EXPECT_EQ(r.Number, c.Number) << c.Text;
        EXPECT_EQ(r.Column, c.Column) << c.Text;
    }
}

TEST(ParserTest, ErrorTexts)
{
    const std::pair<int, const char *> texts[] = {
        {0, "EOF expected"},
        {4, "variable expected"},
        {9, "string_ expected"},
        {10, "\"OR\" expected"},
        {22, "\",\" expected"},
        {24, "\"|\" expected"},
        {34, "\"@SUP{\" expected"},
        {120, "not expected"},
        {122, "invalid CurrencyNumberLiteral"},
        {125, "invalid CommaNumberLiteral1"},
        {142, "invalid FactorPower"},
        {146, "invalid Expression"},
        {200, "Text after end of valid expression"},
        {201, "Expression is nested too deeply"},
        {300, "Error: 300"},
    };
    for (const auto &[number, text] : texts)
        EXPECT_EQ(TQVKExprParser::ErrorMessage(number), QString::fromUtf8(text)) << number;
    EXPECT_EQ(TQVKExprParser::ErrorMessage(300, QStringLiteral("detail")), QStringLiteral("Error: 300 (detail)"));
    EXPECT_EQ(TQVKExprParser::ErrorMessage(300, QStringLiteral("  ")), QStringLiteral("Error: 300"));
}

TEST(ParserTest, NumberTextsThatAreNoNumbersRaise)
{
    EXPECT_THROW(ParseText(QStringLiteral("NUM('abc')")), EConvertError);
    EXPECT_THROW(ParseText(QStringLiteral(".")), EConvertError);
    // The dollar sign is the default currency's and is dropped.
    EXPECT_EQ(ParseText(QStringLiteral("NUM('$5')")).Root->Eval().ToReal(), 5);
}

TEST(ParserTest, ReturningHandlerKeepsTheErrorDistance)
{
    // "+ +": the second error follows the first without two tokens read in
    // between, so only one is recorded; the run delivers no tree.
    TQVKExprParserX parser;
    std::vector<int> seen;
    int failures = -1;
    parser.OnError = [&](TQVKExprParser *, const TQVKParseError &E) { seen.push_back(E.Number); };
    parser.OnFailure = [&](int Count) { failures = Count; };
    parser.Load(QStringLiteral("+ +"));
    parser.Execute();
    EXPECT_EQ(seen, std::vector<int>{146});
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(parser.Root, nullptr);

    // Errors far enough apart are each recorded, and the parser is reusable.
    seen.clear();
    parser.Load(QStringLiteral("[1+,2+,3]"));
    parser.Execute();
    EXPECT_EQ(seen, (std::vector<int>{142, 142}));

    bool succeeded = false;
    parser.OnSuccess = [&] { succeeded = true; };
    parser.Load(QStringLiteral("1+2"));
    parser.Execute();
    EXPECT_TRUE(succeeded);
    ASSERT_NE(parser.Root, nullptr);
    EXPECT_EQ(Dump(parser.Root.get()), QStringLiteral("Add[1,2]"));
    EXPECT_EQ(parser.Version(), QStringLiteral("0.0.0.408"));
}

TEST(ParserTest, DeepNestingIsAParseErrorNotACrash)
{
    struct Deep
    {
        QString Text;
        bool Ok;
    };
    const Deep cases[] = {
        {QString(255, QLatin1Char('(')) + QLatin1Char('1') + QString(255, QLatin1Char(')')), true},
        {QString(10000, QLatin1Char('(')) + QLatin1Char('1'), false},
        {QString(10000, QLatin1Char('-')) + QLatin1Char('1'), true}, // signs fold into one node
        {QStringLiteral("- ").repeated(5000) + QLatin1Char('1'), true},
        {QStringLiteral("-(").repeated(5000) + QLatin1Char('1'), false},
        {QStringLiteral("2^").repeated(5000) + QLatin1Char('2'), false},
        {QStringLiteral("1+").repeated(5000) + QLatin1Char('1'), true},
        {QStringLiteral("NOT ").repeated(5000) + QLatin1Char('1'), false},
        {QString(5000, QLatin1Char('[')) + QLatin1Char('1'), false},
        {QStringLiteral("@MNUM{").repeated(5000), false},
        {QStringLiteral("sin(").repeated(5000) + QLatin1Char('x'), false},
        {QStringLiteral("|").repeated(5000), false},
        {QStringLiteral("a").repeated(10000), true},
        {QStringLiteral("1+").repeated(200) + QLatin1Char('1'), true},
        // Flat chains are not nesting: a long sum, product or word parses.
        {QStringLiteral("1+").repeated(299) + QLatin1Char('1'), true},
        {QStringLiteral("2*").repeated(299) + QLatin1Char('2'), true},
        {QStringLiteral("2 ").repeated(300), true},
        {QStringLiteral("ab").repeated(150), true},
        {QStringLiteral("a OR ").repeated(299) + QLatin1Char('a'), true},
        {QStringLiteral("sin x").repeated(300), true},
        {QStringLiteral("NOT ").repeated(300) + QLatin1Char('1'), false},
    };
    for (const Deep &c : cases) {
        ParseResult r = ParseText(c.Text);
        if (c.Ok) {
            EXPECT_FALSE(r.Failed) << c.Text.left(20).toStdString() << " error " << r.Number;
            continue;
        }
        ASSERT_TRUE(r.Failed) << c.Text.left(20).toStdString();
        if (r.Number == QVKErrNestedTooDeeply) {
            EXPECT_GT(r.Column, 200) << c.Text.left(20).toStdString();
        }
    }
    // The first token beyond the limit is where the error is reported.
    ParseResult r = ParseText(QString(300, QLatin1Char('(')) + QLatin1Char('1'));
    EXPECT_EQ(r.Number, QVKErrNestedTooDeeply);
    EXPECT_EQ(r.Column, 257);
}

// Flat chains build left spines, which every walk goes along in a loop: a
// sum, product or word of 100,000 terms parses, evaluates, writes, copies,
// compares, normalises and is freed. Bracketed chains stack only one level
// per bracket.
TEST(ParserTest, FlatChainsOfAnyLengthAreWalkedWithoutDepth)
{
    // Twenty thousand links would already overflow the stack of a walk
    // that recursed along them.
    constexpr int n = 20000;
    auto chain = [](const char *Link, const char *Last, int N = 20000) {
        return QString::fromLatin1(Link).repeated(N - 1) + QLatin1String(Last);
    };
    struct Chain
    {
        QString Text;
        double Value; // NaN: evaluation fails (unknown letters)
    };
    const Chain chains[] = {
        {chain("1+", "1", 100000), 100000},
        {chain("3-", "1"), 3.0 - 3.0 * (n - 2) - 1},
        {chain("1*", "1"), 1},
        {chain("1/", "1"), 1},
        {chain("x", "x", 100000), std::nan("")}, // a word read as one-letter symbols
        {chain("1=1 OR ", "1=0"), -1},
        {QStringLiteral("(1+1)*") + chain("1*", "1"), 2},
    };
    for (const Chain &c : chains) {
        SCOPED_TRACE(c.Text.left(12).toStdString());
        ParseResult r = ParseText(c.Text);
        ASSERT_FALSE(r.Failed) << r.Number;
        try {
            const double v = r.Root->Eval().ToReal();
            EXPECT_EQ(v, c.Value);
        } catch (const Exception &) {
            EXPECT_TRUE(std::isnan(c.Value));
        }
        QString text, markup;
        r.Root->ToText(text);
        r.Root->ToMarkup(true, markup);
        EXPECT_GT(text.size(), 2 * n);
        EXPECT_GE(markup.size(), n);
        TQVKExprPtr copy = r.Root->Clone();
        EXPECT_TRUE(copy->Equals(r.Root.get()));
        EXPECT_TRUE(copy->IsSimilar(r.Root.get(), true));
        EXPECT_EQ(copy->AsMarkup(true), markup);
        EXPECT_FALSE(r.Root->IsEquation());
        EXPECT_TRUE(r.Root->HasRequiredCommas());
        EXPECT_EQ(r.Root->FindOrderedPair(), nullptr);
        if (!c.Text.contains(QLatin1Char('/'))) {
            // Each division of a chain normalises its left operand once
            // more, so a long one takes long; sums and products do not.
            TQVKExprPtr normal = r.Root->Normalize();
            TQVKExprPtr normal2 = copy->Normalize();
            EXPECT_TRUE(normal->IsSimilar(normal2.get(), false));
        } else {
            EXPECT_NE(r.Root->FindDivision(), nullptr);
        }
    }

    // Sixty brackets of 150-term sums: little nesting, and one level of
    // depth per bracket; also where the brackets are the argument lists of
    // object, model and MATH calls, which hold their operands apart.
    for (const char *open : {"(", "@f(", "$m(", "MATH("}) {
        QString stacked = QStringLiteral("1");
        for (int i = 0; i < 60; ++i)
            stacked = QLatin1String(open) + stacked + QLatin1Char(')') + QStringLiteral("+1").repeated(150);
        EXPECT_FALSE(ParseText(stacked).Failed) << open;
    }
    EXPECT_EQ(ParseText(QStringLiteral("(((1+1)+1)+1)+1")).Root->Eval().ToReal(), 5);
}

// A chain that leans right is nesting: every level of brackets below the
// nesting limit can still stack several node levels (an "or", an "and", a
// relation, a sum, a product and a sign here), and a tree whose walks would
// recurse deeper than the cap is refused.
TEST(ParserTest, TreeHeightIsCappedWhereTheWalksStillFit)
{
    static_assert(TQVKExprParser::MaxTreeHeight == 1000);
    auto stacked = [](int Levels) {
        return QStringLiteral("(a OR b AND c < d + e * -").repeated(Levels) + QLatin1Char('x') +
               QString(Levels, QLatin1Char(')'));
    };
    ParseResult over = ParseText(stacked(200));
    EXPECT_EQ(over.Number, QVKErrNestedTooDeeply);
    ParseResult under = ParseText(stacked(150));
    ASSERT_FALSE(under.Failed) << under.Number;
    QString out;
    under.Root->ToMarkup(true, out);
    under.Root->ToText(out);
    TQVKExprPtr copy = under.Root->Clone();
    EXPECT_TRUE(copy->Equals(under.Root.get()));
    TQVKExprPtr normal = under.Root->Normalize();
}

TEST(ParserTest, HandlersAndOptionsReachTheNodes)
{
    FakeProblem problem;
    QStringList symbols;
    TQVKExprParserX parser;
    parser.Problem = &problem;
    parser.RawMath = true;
    parser.MarkFunctionPowers = true;
    parser.EquationMode = true;
    parser.OnSymbolicVariable = [&](TQVKExprSymbolicVar *, const QString &Name) { symbols << Name; };
    parser.OnSymbolicValue = [](const TQVKExprSymbolicVar *, const QString &, TQVKValue &Result) {
        Result = TQVKValue::FromInteger(7);
    };
    parser.Load(QStringLiteral("x^2 + ~v = 'a' + Y"));
    parser.Execute();
    ASSERT_NE(parser.Root, nullptr);
    auto *rel = dynamic_cast<TQVKExprRelational *>(parser.Root.get());
    ASSERT_NE(rel, nullptr);
    EXPECT_TRUE(rel->EquationMode);
    EXPECT_EQ(rel->Problem, &problem);
    auto *sum = dynamic_cast<TQVKExprBinary *>(rel->Left.get());
    auto *power = dynamic_cast<TQVKExprBinary *>(sum->Left.get());
    EXPECT_TRUE(power->FunctionPower);
    EXPECT_TRUE(dynamic_cast<TQVKExprVariable *>(sum->Right.get())->RawMath);
    auto *rsum = dynamic_cast<TQVKExprBinary *>(rel->Right.get());
    EXPECT_TRUE(dynamic_cast<TQVKExprStringLiteral *>(rsum->Left.get())->RawMath);
    EXPECT_EQ(symbols, (QStringList{QStringLiteral("x"), QStringLiteral("Y")}));
    EXPECT_EQ(power->Left->Eval().ToReal(), 7);

    // Symbolic references: "~name" becomes a symbol named without its tilde.
    TQVKExprParserX symbolic;
    symbolic.SymbolicReferences = true;
    symbolic.OnSymbolicVariable = [&](TQVKExprSymbolicVar *, const QString &Name) { symbols << Name; };
    symbolic.Load(QStringLiteral("~Demand+1"));
    symbolic.Execute();
    EXPECT_EQ(Dump(symbolic.Root.get()), QStringLiteral("Add[Demand,1]"));
    EXPECT_EQ(symbols.last(), QStringLiteral("Demand"));

    // A handler that rejects a name ends the run with its own exception.
    TQVKExprParserX strict;
    strict.OnSymbolicVariable = [](TQVKExprSymbolicVar *, const QString &Name) {
        if (Name != QLatin1String("x"))
            throw Exception(QStringLiteral("only x"));
    };
    strict.Load(QStringLiteral("x+y"));
    EXPECT_THROW(strict.Execute(), Exception);
    EXPECT_EQ(strict.Root, nullptr);
}

TEST(ParserTest, ObjectAndModelChecksRunAfterTheArguments)
{
    FakeProblem problem;
    TQVKExprParserX parser;
    parser.Problem = &problem;
    int checkedCount = -1;
    parser.ObjectCheckHandler = [&](const TQVKExprObject *, const QString &, const QString &, int Count) {
        checkedCount = Count;
    };
    parser.Load(QStringLiteral("@g.f(1,2) + $Mean(1)"));
    parser.Execute();
    EXPECT_EQ(checkedCount, 2);
    ASSERT_NE(parser.Root, nullptr);

    // Without a problem no model manager can be asked: the call parses and
    // its evaluation says why it has no value.
    TQVKExprParserX noProblem;
    noProblem.Load(QStringLiteral("$PV(0.1, 3)"));
    noProblem.Execute();
    ASSERT_NE(noProblem.Root, nullptr);
    try {
        noProblem.Root->Eval();
        FAIL() << "a model call without a problem has no value";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("No problem has been assigned to Model manager"));
    }
}

TEST(ParserTest, NumberMarkupForms)
{
    FakeProblem problem;
    struct Markup
    {
        const char *Text;
        bool WithProblem;
        double Value;
        const char *Formatted;
        const char *Source;
    };
    const Markup cases[] = {
        {"@CNUM{1234.50}", true, 1234.5, "1,234.50", "@CNUM{1234.50}"},
        {"@CNUM{1234.50}", false, 1234.5, "1,234.50", "@CNUM{1,234.50}"},
        {"@CNUM{-1234.50}", true, -1234.5, "-1,234.5", "@CNUM{-1234.5}"},
        {"@CNUM{1234}", true, 1234, "1,234", "@CNUM{1234}"},
        {"@NEGP{5}", true, -5, "(5)", "@NEGP{(5)}"},
        {"@NEGP{2.50}", true, -2.5, "(2.50)", "@NEGP{(2.50)}"},
    };
    for (const Markup &c : cases) {
        ParseResult r = ParseText(QString::fromUtf8(c.Text), c.WithProblem ? &problem : nullptr);
        ASSERT_FALSE(r.Failed) << c.Text;
        auto *literal = dynamic_cast<TQVKExprLiteral *>(r.Root.get());
        ASSERT_NE(literal, nullptr) << c.Text;
        ASSERT_TRUE(literal->Value.IsData()) << c.Text;
        EXPECT_DOUBLE_EQ(literal->Value.AsData().Number, c.Value) << c.Text;
        EXPECT_EQ(literal->Value.AsData().Formatted, QString::fromUtf8(c.Formatted)) << c.Text;
        EXPECT_EQ(literal->SourceText, QString::fromUtf8(c.Source)) << c.Text;
    }

    // The currency form always writes the currency; the sign typed in a
    // "@CNUM{" only decides the template.
    ParseResult curr = ParseText(QStringLiteral("@CURR{(12.5)}"), &problem);
    auto *literal = dynamic_cast<TQVKExprLiteral *>(curr.Root.get());
    ASSERT_NE(literal, nullptr);
    EXPECT_DOUBLE_EQ(literal->Value.AsData().Number, -12.5);
    EXPECT_TRUE(literal->SourceText.startsWith(QStringLiteral("@CURR{")));
    EXPECT_TRUE(literal->Value.AsData().Formatted.contains(QLatin1Char('$')));

    // A problem that writes decimal commas gets them back as points.
    problem.Separator = QStringLiteral(".");
    problem.DecimalComma = true;
    ParseResult si = ParseText(QStringLiteral("@CNUM{1234.50}"), &problem);
    EXPECT_EQ(dynamic_cast<TQVKExprLiteral *>(si.Root.get())->SourceText, QStringLiteral("@CNUM{1234.50}"));
}

// Integer literals are read straight from their digits when a double holds
// every such number exactly; the value, its kind and its kept text are the
// general number reader's in every case, short or long.
TEST(ParserTest, IntegerLiteralsReadAsTheNumberReaderReadsThem)
{
    const char *const texts[] = {"0",   "7",    "007",  "10",  "65536", "2147483647", "2147483648",
                                 "999999999999999",    "123456789012345", "1234567890123456",
                                 "9007199254740993",   "99999999999999999999", "000000000000000000001"};
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        const QString text = QString::fromLatin1(t);
        const TQVKValue expected = TQVKValue::FromData(double(ParseNumberText(text, currDollar)), text);
        const TQVKValue got = IntegerTokenValue(text);
        EXPECT_EQ(got.Kind(), expected.Kind());
        EXPECT_EQ(got.ToReal(), expected.ToReal());
        EXPECT_EQ(got.ToText(), expected.ToText());
        // And the parser builds that literal.
        ParseResult r = ParseText(text);
        ASSERT_FALSE(r.Failed);
        const auto *lit = dynamic_cast<const TQVKExprLiteral *>(r.Root.get());
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(lit->Value.ToReal(), expected.ToReal());
        EXPECT_EQ(lit->Value.ToText(), text);
    }
}

// A node's kind byte names its class exactly as the class tree does, for
// every kind of node the grammar builds.
TEST(ParserTest, NodeKindsAgreeWithTheClasses)
{
    FakeProblem problem;
    const char *const texts[] = {"[1, -x, (2), 1 2/3, (1,2)]", "y = 2x + 1 OR NOT a < b", "@obj.member(1, x^2)",
                                 "sqrt(x) + ln(2)", "'text' = \"TEXT\"", "&pi; + e", "|x - 1|",
                                 "@MNUM{1;2;3} + 1"};
    std::vector<const TQVKExpr *> nodes;
    std::function<void(const TQVKExpr *)> collect = [&](const TQVKExpr *N) {
        if (!N)
            return;
        nodes.push_back(N);
        for (int i = 0; i < N->GetChildCount(); ++i)
            collect(N->GetChild(i));
        if (const auto *o = dynamic_cast<const TQVKExprObject *>(N))
            for (const TQVKExprPtr &a : o->Args)
                collect(a.get());
    };
    std::vector<TQVKExprPtr> roots;
    for (const char *t : texts) {
        ParseResult r = ParseText(QString::fromLatin1(t), &problem);
        ASSERT_FALSE(r.Failed) << t << ": " << r.Number;
        collect(r.Root.get());
        roots.push_back(std::move(r.Root));
    }
    // Kinds no text builds directly.
    roots.push_back(std::make_unique<TQVKExprParen>(std::make_unique<TQVKExprLiteral>(TQVKValue::FromInteger(1))));
    roots.push_back(std::make_unique<TQVKExprModel>(nullptr, QStringLiteral("m")));
    roots.push_back(std::make_unique<TQVKExprMath>(nullptr, false, roots.front()->Clone()));
    for (size_t r = roots.size() - 3; r < roots.size(); ++r)
        collect(roots[r].get());
    std::set<TQVKNodeKind> seen;
    for (const TQVKExpr *n : nodes) {
        seen.insert(n->NodeKind());
        EXPECT_EQ(QVKNodeAs<TQVKExprLiteral>(n), dynamic_cast<const TQVKExprLiteral *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprList>(n), dynamic_cast<const TQVKExprList *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprBinary>(n), dynamic_cast<const TQVKExprBinary *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprRelational>(n), dynamic_cast<const TQVKExprRelational *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprUnary>(n), dynamic_cast<const TQVKExprUnary *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprParen>(n), dynamic_cast<const TQVKExprParen *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprMixedNum>(n), dynamic_cast<const TQVKExprMixedNum *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprOrderedPair>(n), dynamic_cast<const TQVKExprOrderedPair *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprSymbolicVar>(n), dynamic_cast<const TQVKExprSymbolicVar *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprObject>(n), dynamic_cast<const TQVKExprObject *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprModel>(n), dynamic_cast<const TQVKExprModel *>(n));
        EXPECT_EQ(QVKNodeAs<TQVKExprMath>(n), dynamic_cast<const TQVKExprMath *>(n));
        EXPECT_EQ(n->IsBinaryNode(), dynamic_cast<const TQVKExprBinary *>(n) != nullptr);
    }
    // Clones keep their kinds too.
    for (const TQVKExprPtr &root : roots) {
        const TQVKExprPtr copy = root->Clone();
        EXPECT_EQ(copy->NodeKind(), root->NodeKind());
    }
    for (TQVKNodeKind k : {TQVKNodeKind::Literal, TQVKNodeKind::List, TQVKNodeKind::Binary, TQVKNodeKind::Relational,
                           TQVKNodeKind::Unary, TQVKNodeKind::Paren, TQVKNodeKind::MixedNum,
                           TQVKNodeKind::OrderedPair, TQVKNodeKind::SymbolicVar, TQVKNodeKind::Object,
                           TQVKNodeKind::Model, TQVKNodeKind::Math, TQVKNodeKind::Other})
        EXPECT_TRUE(seen.count(k)) << int(k);
}

} // namespace
