/*
 * Turns the text of an expression into a tree of owned nodes by recursive descent, choosing each
 * rule from one token of look-ahead. Load hands the text to the scanner; Execute then runs the
 * grammar from Goal down through the logical, relational, sum, term, factor and function rules,
 * and ends in OnSuccess or OnFailure. A rule that fails reports through SynErr and goes on with a
 * placeholder node, so a tree is kept only when no error was recorded. Two measures bound the
 * nesting: m_depth counts the levels of rules still open, and Built records the height of finished
 * subtrees in m_heights. The closing part keeps a per-thread chain of scopes that answers whether
 * an expression is covered by one.
 */
#include "expr/QVKExprParser.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKData.h"
#include "expr/QVKExprFunction.h"
#include "expr/QVKExprObject.h"
#include "expr/QVKExprVariable.h"
#include "utils/FloatText.h"
#include "utils/KVStrUtils.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <typeinfo>

using namespace QVKTok;

namespace {

// Ends a run that cannot go on (nesting too deep, or a handler that keeps
// returning from errors without the input moving on).
struct TQVKParseAbort
{
};

// A set of token kinds.
class KindSet
{
public:
    constexpr KindSet(std::initializer_list<int> Kinds)
    {
        for (int k : Kinds)
            Add(k);
    }
    // The two words hold 128 bits, so a kind must lie in 0 to 127. Kind 70, for example, goes to
    // word 1 (70 >> 6) at bit 6 (70 & 63).
    constexpr KindSet &Add(int K)
    {
        m_bits[K >> 6] |= std::uint64_t(1) << (K & 63);
        return *this;
    }
    // Both ends are included. The ranges used below rest on the numeric order of the token kinds:
    // moving or inserting a kind changes the sets without any message.
    constexpr KindSet &AddRange(int From, int To)
    {
        for (int k = From; k <= To; ++k)
            Add(k);
        return *this;
    }
    constexpr KindSet &Add(const KindSet &Other)
    {
        m_bits[0] |= Other.m_bits[0];
        m_bits[1] |= Other.m_bits[1];
        return *this;
    }
    constexpr bool Has(int K) const { return (m_bits[K >> 6] >> (K & 63)) & 1; }

private:
    std::uint64_t m_bits[2] = {0, 0};
};

// FactorNoParen sends exactly these kinds on, using the same ranges (Pi to InfEnt, MNumCmd to
// False). A kind added here without a branch there ends in error 138.
constexpr KindSet MakeFactorNoParenSet()
{
    KindSet s{Integer, Float, Variable, Symbolic, Entity, Object, String, RtCmd, AbsCmd, DivCmd};
    s.AddRange(Pi, InfEnt).AddRange(MNumCmd, False);
    return s;
}
constexpr KindSet kStartFactorNoParen = MakeFactorNoParenSet();

// Only the opening bar is listed. A closing one reaches the parser as Question, so it ends the
// contents of the bars instead of starting another factor.
constexpr KindSet MakeFactorSet()
{
    KindSet s = kStartFactorNoParen;
    s.Add(Bar).Add(LParen).Add(LBracketEnt).Add(LBraceEnt);
    return s;
}
constexpr KindSet kStartFactor = MakeFactorSet();

constexpr KindSet MakeFunctionSet()
{
    KindSet s{Model};
    s.AddRange(Math, Log).AddRange(Abs, NEqCase);
    return s;
}
constexpr KindSet kStartFunction = MakeFunctionSet();

constexpr KindSet MakeSumSet()
{
    KindSet s{Minus};
    s.Add(kStartFactor).Add(kStartFunction);
    return s;
}
constexpr KindSet kStartSum = MakeSumSet();

// The kinds on which TermExpr goes on. The start of a factor or function without an operator is an
// implied multiplication. Minus is left out on purpose: with it, "a - b" would be read as a
// product of a and -b instead of going back to SumExpr.
constexpr KindSet MakeTermContSet()
{
    KindSet s{Star, Slash, TimesEnt, DivEnt};
    s.Add(kStartFactor).Add(kStartFunction);
    return s;
}
constexpr KindSet kContTerm = MakeTermContSet();

// What may extend a function argument written without parentheses. Function names, star and slash
// are absent, so in "sin x cos y" the argument of the first function ends before "cos".
constexpr KindSet MakeArgContSet()
{
    KindSet s{Caret, SupCmd};
    s.Add(kStartFactor);
    return s;
}
constexpr KindSet kContFunctionArg = MakeArgContSet();

constexpr KindSet kStartRelOp{Eq, Lt, Gt, Le, Ge, Ne, Contains, Only};
constexpr KindSet kStartLiteral{Integer, Float, Variable, String, MNumCmd, Num, CNumCmd, CurrCmd, NegPCmd, True, False};
// This is kStartNumberLiteral plus Variable and MNumCmd, the two kinds that NumberLiteralVar
// handles itself before it would report error 128.
constexpr KindSet kStartNumberLiteralVar{Integer, Float, Variable, MNumCmd, Num, CNumCmd, CurrCmd, NegPCmd};
constexpr KindSet kStartNumberLiteral{Integer, Float, Num, CNumCmd, CurrCmd, NegPCmd};
constexpr KindSet kStartSymbolicVariable{Symbolic, Entity, Pi, E, PiEnt, ExpEnt, InfEnt};

// Kinds SIN..COTH: the function, and its inverse for "name^-1".
const int kTrigFunction[12] = {fnSin, fnCos, fnTan, fnSec, fnCsc, fnCot,
                               fnSinh, fnCosh, fnTanh, fnSech, fnCsch, fnCoth};
// Read with the same offset, k - Sin, as the table above, so both must follow the order of the
// token kinds: offset 1 pairs fnCos with fnArcCos.
const int kTrigInverse[12] = {fnArcSin, fnArcCos, fnArcTan, fnArcSec, fnArcCsc, fnArcCot,
                              fnArcSinh, fnArcCosh, fnArcTanh, fnArcSech, fnArcCsch, fnArcCoth};
// Kinds ABS..ARCCOTH.
const int kFunction1[20] = {fnAbs,    fnArcSin, fnArcCos, fnArcTan,  fnArcSinh, fnArcCosh, fnArcTanh,
                            fnExp,    fnSqrt,   fnLn,     fnFloor,   fnCeil,    fnGcs,     fnGcsr,
                            fnArcSec, fnArcCsc, fnArcCot, fnArcSech, fnArcCsch, fnArcCoth};
// Kinds DIV..NEQCASE.
const int kFunction2[17] = {fnDiv,   fnDivX,   fnGcf,   fnLcm,  fnMin,  fnMax,  fnMod,   fnRtX,    fnRound,
                            fnTrunc, fnSimpAB, fnSimpBA, fnLogX, fnPerm, fnComb, fnEqCase, fnNEqCase};

// Stands in for a node that a rule could not build; only reached when an
// error handler returned, and then no tree is delivered.
TQVKExprPtr ErrorNode() { return std::make_unique<TQVKExprLiteral>(TQVKValue::FromInteger(0)); }

// The text of a string_ token without its delimiters: the first character
// is the delimiter, the text ends at the next single one, and a doubled
// delimiter stands for itself.
QString Unquote(const QString &Token)
{
    // There is no delimiter to read in an empty token, and at(0) needs at least one character.
    if (Token.isEmpty())
        return QString();
    const QChar delim = Token.at(0);
    QString text;
    for (qsizetype i = 1; i < Token.size(); ++i) {
        if (Token.at(i) == delim) {
            // In the token 'it''s' the delimiter at index 3 is followed by another at index 4: one
            // is added and both are skipped. The one at index 6 stands alone and ends the text,
            // giving it's. If no single delimiter follows, the text runs to the end of the token.
            if (i + 1 < Token.size() && Token.at(i + 1) == delim) {
                text += delim;
                ++i;
                continue;
            }
            break;
        }
        text += Token.at(i);
    }
    return text;
}

// A number literal's value. The reader's currency is the dollar when none is
// named, so NUM('$5') is 5: the number templates of a dollar problem write
// "$", and such a text pasted into an expression still reads.
TQVKValue NumberValue(const QString &Text)
{
    // The text as written travels with the number, since FormatMarkupNumber later counts the
    // decimals in it; "2.50" has two there, though the number alone would show one.
    return TQVKValue::FromData(double(ParseNumberText(Text, currDollar)), Text);
}

} // namespace

// Counts one nesting level for the life of a rule.
struct TQVKParseDepth
{
    explicit TQVKParseDepth(TQVKExprParser *P) : Parser(P)
    {
        // When TooDeep throws from here the destructor does not run, because the object was never
        // completed, so m_depth stays one too high. That does no harm: the throw ends the run and
        // Parse sets the counter back to 0.
        if (++Parser->m_depth > TQVKExprParser::MaxNestingDepth)
            Parser->TooDeep();
    }
    ~TQVKParseDepth() { --Parser->m_depth; }
    TQVKExprParser *Parser;
};

// Counts a run of nesting levels read in a loop («NOT NOT a»), released
// when the rule ends.
struct TQVKParseLevels
{
    explicit TQVKParseLevels(TQVKExprParser *P) : Parser(P) {}
    ~TQVKParseLevels() { Parser->m_depth -= Count; }
    void Add()
    {
        // Count goes up before the check. This object is already complete, so its destructor runs
        // even when TooDeep throws, and it then takes back exactly the levels that were added.
        ++Count;
        if (++Parser->m_depth > TQVKExprParser::MaxNestingDepth)
            Parser->TooDeep();
    }
    TQVKExprParser *Parser;
    int Count = 0;
};

// ---------------------------------------------------------------------------

TQVKExprParser::TQVKExprParser() : TQVKExprParser(std::make_unique<TQVKExprParserScanner>()) {}

// The parser owns the scanner it is given. A derived parser changes how text is split into tokens
// by passing another scanner, while the grammar stays the same.
TQVKExprParser::TQVKExprParser(std::unique_ptr<TQVKExprParserScanner> Scanner) : m_scanner(std::move(Scanner)) {}

TQVKExprParser::~TQVKExprParser() = default;

TQVKExprParserX::TQVKExprParserX() : TQVKExprParser(std::make_unique<TQVKExprParserScannerX>()) {}

void TQVKExprParser::Load(const QString &Text)
{
    // Copied before the scanner loads the text, so NumberedObjects has to be set on the parser
    // before Load; a later change reaches the scanner only with the next Load.
    m_scanner->NumberedObjects = NumberedObjects;
    m_scanner->Load(Text);
}

// Runs the loaded text once and leaves the result in Root. Exactly one of OnSuccess and OnFailure
// is called, if set, unless another exception passes through; then neither is called and Root
// stays empty.
void TQVKExprParser::Execute()
{
    m_errors.clear();
    Root.reset();
    try {
        Parse();
    } catch (const TQVKParseAbort &) {
        // the error that stopped the run is recorded
    } catch (...) {
        // Exceptions of other kinds, such as one thrown by an error handler or a reference check,
        // go on to the caller. Only the scanner is cleared here; leftover heights are dropped by
        // the next Parse.
        m_scanner->Clear();
        throw;
    }
    m_scanner->Clear();
    // The keys are node addresses. Kept longer, they could match unrelated nodes that are later
    // allocated at the same place.
    m_heights.clear();
    if (m_errors.empty()) {
        if (OnSuccess)
            OnSuccess();
    } else {
        // After an error the tree may hold placeholders from ErrorNode, so it is dropped before
        // OnFailure can look at it.
        Root.reset();
        if (OnFailure)
            OnFailure(int(m_errors.size()));
    }
}

void TQVKExprParser::Parse()
{
    // Starting at 2 lets an error on the very first token be reported. Starting at 0, the Get
    // below would raise it only to 1 and SynErr would keep silent.
    m_errDist = 2;
    m_depth = 0;
    m_reports = 0;
    m_heights.clear();
    m_scanner->Reset();
    // Fetches the first look-ahead token. The rules expect La() to be their first token on entry
    // and leave it at the first token they did not use.
    Get();
    Root = Goal();
}

// Gives the text of the token consumed last, not of the look-ahead. It has to be read right after
// the Get or Expect that took the token, before another one moves on.
QString TQVKExprParser::LexString() const { return m_scanner->TokenText(m_scanner->LastToken()); }

void TQVKExprParser::Get()
{
    m_scanner->Get();
    ++m_errDist;
}

// On a mismatch nothing is consumed, and the caller goes on at the same token. The kind itself
// serves as the error number, which ErrorMessage turns into "... expected".
void TQVKExprParser::Expect(int Kind)
{
    if (La() == Kind)
        Get();
    else
        SynErr(Kind);
}

void TQVKExprParser::SynErr(int Number)
{
    // An error is recorded only when at least two tokens were consumed since the last call. This
    // keeps one mistake from producing a row of follow-up messages. A suppressed call sets the
    // distance back to 0 as well, so it prolongs the silence.
    if (m_errDist >= 2) {
        const TQVKToken &la = m_scanner->Token();
        TQVKParseError error{Number, la.Line, la.Col, QString()};
        m_errors.push_back(error);
        // The error is already stored at this point, so a handler that returns cannot turn the run
        // into a success. A handler that throws ends the run, and its exception leaves Execute.
        if (OnError)
            OnError(this, error);
    }
    m_errDist = 0;
    // A handler that returns lets the run go on; a grammar that reports
    // without consuming tokens is cut off rather than left to spin.
    if (++m_reports > 1000)
        throw TQVKParseAbort();
}

// Does not return. It is recorded whatever m_errDist says, because the abort that follows is
// swallowed by Execute, and an empty error list would then be taken for success.
void TQVKExprParser::TooDeep()
{
    const TQVKToken &la = m_scanner->Token();
    TQVKParseError error{QVKErrNestedTooDeeply, la.Line, la.Col, QString()};
    m_errors.push_back(error);
    if (OnError)
        OnError(this, error);
    throw TQVKParseAbort();
}

// Numbers up to 119 are token kinds reported by Expect, and from 120 on they are failures of whole
// rules. Some rules have two numbers with one text, such as 122 and 123, which tell apart the
// places inside the rule.
QString TQVKExprParser::ErrorMessage(int Number, const QString &Data)
{
    if (Number >= 0 && Number <= 9)
        return TokenKindText(Number) + QStringLiteral(" expected");
    if (Number >= 10 && Number <= 119)
        return QLatin1Char('"') + TokenKindText(Number) + QStringLiteral("\" expected");
    switch (Number) {
    case 120: return QStringLiteral("not expected");
    case 121: return QStringLiteral("invalid NegParenNumberLiteral");
    case 122:
    case 123: return QStringLiteral("invalid CurrencyNumberLiteral");
    case 124:
    case 125: return QStringLiteral("invalid CommaNumberLiteral1");
    case 126: return QStringLiteral("invalid NumberLiteral");
    case 127: return QStringLiteral("invalid BooleanLiteral");
    case 128: return QStringLiteral("invalid NumberLiteralVar");
    case 129: return QStringLiteral("invalid FunctionMultArg");
    case 130: return QStringLiteral("invalid FunctionFinancial");
    case 131: return QStringLiteral("invalid Function2Arg");
    case 132: return QStringLiteral("invalid Function1Arg");
    case 133: return QStringLiteral("invalid FunctionTrigExpr");
    case 134: return QStringLiteral("invalid FunctionLogExpr");
    case 135: return QStringLiteral("invalid MathExpr");
    case 136: return QStringLiteral("invalid SymbolicVariable");
    case 137: return QStringLiteral("invalid Literal");
    case 138: return QStringLiteral("invalid FactorNoParen");
    case 139: return QStringLiteral("invalid ParenExpression");
    case 140: return QStringLiteral("invalid Factor");
    case 141: return QStringLiteral("invalid FunctionExpr");
    case 142: return QStringLiteral("invalid FactorPower");
    case 143: return QStringLiteral("invalid MulOp");
    case 144: return QStringLiteral("invalid AddOp");
    case 145: return QStringLiteral("invalid RelOp");
    case 146: return QStringLiteral("invalid Expression");
    case QVKErrTextAfterEnd: return QStringLiteral("Text after end of valid expression");
    case QVKErrNestedTooDeeply: return QStringLiteral("Expression is nested too deeply");
    default: break;
    }
    // Fallback for numbers without a text of their own: 200 with the data "x" gives "Error: 200
    // (x)", and blank data is left out.
    QString text = QStringLiteral("Error: ") + QString::number(Number);
    if (!Data.trimmed().isEmpty())
        text += QStringLiteral(" (") + Data + QLatin1Char(')');
    return text;
}

// Changes every second bar outside quotes to "?", so that the grammar can tell a closing bar from
// an opening one: "|a|+|b|" becomes "|a?+|b?". Bars are paired from left to right and do not nest.
// The length stays the same, so positions in the text still fit.
void TQVKExprParser::MarkClosingBars(QString &Text)
{
    bool single = false, dbl = false, bar = false;
    for (QChar &c : Text) {
        if (c == QLatin1Char('"')) {
            // A quote of the other sort inside a string is plain text. A doubled delimiter flips
            // the flag twice and so leaves the state as it was.
            if (!single)
                dbl = !dbl;
        } else if (c == QLatin1Char('\'')) {
            if (!dbl)
                single = !single;
        } else if (c == QLatin1Char('|') && !single && !dbl) {
            bar = !bar;
            if (!bar)
                c = QLatin1Char('?');
        }
    }
}

int TQVKExprParser::TakeHeight(const TQVKExpr *Node)
{
    const auto it = m_heights.find(Node);
    // Built stores only heights above 1, so a node without an entry counts as 1. Leaves can
    // therefore be created without going through Built.
    if (it == m_heights.end())
        return 1;
    const int height = it->second;
    m_heights.erase(it); // the node now lives in its parent
    return height;
}

// Every node that takes over operands should pass through here: it moves the heights of the
// children out of m_heights, stores the height of the new node and stops the run when the tree
// grows too tall.
TQVKExprPtr TQVKExprParser::Built(TQVKExprPtr Node)
{
    int below = 0;
    auto take = [&](const TQVKExpr *Child) {
        if (Child)
            below = std::max(below, TakeHeight(Child));
    };
    const int count = Node->GetChildCount();
    if (Node->IsBinaryNode()) {
        // A left operand that is a binary node continues a spine, which the
        // walks go along in a loop: it adds no level of its own.
        const auto *b = static_cast<const TQVKExprBinary *>(Node.get());
        // The right operand has to be taken first, because the formula for a left spine reads
        // below as the height of the right side.
        take(b->Right.get());
        // The node's height comes out as the larger of the right height plus 1 and the left
        // height. For "a+b+c", a+b has height 2 and adding c gives max(1 + 1, 2) = 2, so a long
        // sum stays flat. For "a+(b+c)" the right side has height 2 and the result is 3.
        if (b->Left && b->Left->IsBinaryNode())
            below = std::max(below + 1, TakeHeight(b->Left.get())) - 1;
        else
            take(b->Left.get());
    } else {
        for (int i = 0; i < count; ++i)
            take(Node->GetChild(i));
    }
    // Object, model and MATH nodes keep their operands outside the child
    // protocol, but the walks still descend into them. Most leaves are
    // numbers and symbols, told apart by their exact type without a search
    // of the class tree.
    // Dereferenced first: typeid of a smart pointer's operator* would be an
    // expression with a call in it, evaluated at run time all the same.
    const TQVKExpr &node = *Node;
    const std::type_info &type = typeid(node);
    if (count == 0 && type != typeid(TQVKExprLiteral) && type != typeid(TQVKExprSymbolicVar)) {
        if (const auto *object = dynamic_cast<const TQVKExprObject *>(Node.get())) {
            for (const TQVKExprPtr &arg : object->Args)
                take(arg.get());
        } else if (const auto *model = dynamic_cast<const TQVKExprModel *>(Node.get())) {
            for (int i = 0; i < model->ArgCount(); ++i)
                take(model->GetArg(i));
        } else if (const auto *math = dynamic_cast<const TQVKExprMath *>(Node.get())) {
            take(math->Operand.get());
        }
    }
    const int height = below + 1;
    if (height > 1)
        m_heights[Node.get()] = height;
    // Checked apart from the rule nesting, since one level of rules can add several levels of
    // tree: "-a^2" puts a minus over a power over its operands.
    if (height > MaxTreeHeight)
        TooDeep();
    return Node;
}

TQVKExprPtr TQVKExprParser::Function(int Code, std::vector<TQVKExprPtr> Args)
{
    return Built(std::make_unique<TQVKExprFunction>(Code, std::move(Args)));
}

TQVKExprPtr TQVKExprParser::Function(int Code, TQVKExprPtr A)
{
    std::vector<TQVKExprPtr> args;
    args.push_back(std::move(A));
    return Function(Code, std::move(args));
}

TQVKExprPtr TQVKExprParser::Function(int Code, TQVKExprPtr A, TQVKExprPtr B)
{
    std::vector<TQVKExprPtr> args;
    args.push_back(std::move(A));
    args.push_back(std::move(B));
    return Function(Code, std::move(args));
}

TQVKExprPtr TQVKExprParser::Binary(int Op, TQVKExprPtr L, TQVKExprPtr R)
{
    return Built(std::make_unique<TQVKExprBinary>(Op, std::move(L), std::move(R)));
}

// ---------------------------------------------------------------------------
// Grammar

TQVKExprPtr TQVKExprParser::Goal()
{
    // Anything still unread after a complete expression is an error. A second relation, as in "a <
    // b < c", ends up here because RelExpr takes only one.
    TQVKExprPtr root = OrExpr();
    if (La() != EOF_)
        SynErr(QVKErrTextAfterEnd);
    return root;
}

// The loosest binding rule: "a OR b AND c" groups as a OR (b AND c), and equal operators group
// from the left.
TQVKExprPtr TQVKExprParser::OrExpr()
{
    TQVKExprPtr node = AndExpr();
    while (La() == Or) {
        Get();
        // The order in which the arguments are evaluated does not matter: node is already
        // finished, and only AndExpr reads tokens.
        node = Binary(boOr, std::move(node), AndExpr());
    }
    return node;
}

TQVKExprPtr TQVKExprParser::AndExpr()
{
    TQVKExprPtr node = NotExpr();
    while (La() == And) {
        Get();
        node = Binary(boAnd, std::move(node), NotExpr());
    }
    return node;
}

TQVKExprPtr TQVKExprParser::NotExpr()
{
    // Each NOT nests the rest of the expression one level deeper.
    TQVKParseLevels levels(this);
    while (La() == Not) {
        Get();
        levels.Add();
    }
    // The operand is a whole relation, so "NOT a = b" negates the comparison and not just a.
    TQVKExprPtr node = RelExpr();
    // Each NOT keeps a node of its own; pairs are not cancelled as SignedFactor does with minus
    // signs.
    for (int i = 0; i < levels.Count; ++i)
        node = Built(std::make_unique<TQVKExprUnary>(uoNot, std::move(node)));
    return node;
}

TQVKExprPtr TQVKExprParser::RelExpr()
{
    TQVKExprPtr node = Expression();
    // At most one operator is taken. Without one, the expression is returned as it is, with no
    // node around it.
    if (kStartRelOp.Has(La())) {
        const int op = RelOp();
        TQVKExprPtr right = Expression();
        node = Built(
            std::make_unique<TQVKExprRelational>(Problem, op, std::move(node), std::move(right), EquationMode));
    }
    return node;
}

// The cases have to match kStartRelOp, which RelExpr tests first. The default branch consumes
// nothing and falls back to roEQ so that the rule still has a value to return.
int TQVKExprParser::RelOp()
{
    int op = roEQ;
    switch (La()) {
    case Eq: op = roEQ; break;
    case Lt: op = roLT; break;
    case Gt: op = roGT; break;
    case Le: op = roLE; break;
    case Ge: op = roGE; break;
    case Ne: op = roNE; break;
    case Contains: op = roContains; break;
    case Only: op = roOnly; break;
    default:
        SynErr(145);
        return op;
    }
    Get();
    return op;
}

// A list is returned directly without entering SumExpr, so it can be a side of a relation or an
// argument but not an operand of plus or times. On error no token is consumed.
TQVKExprPtr TQVKExprParser::Expression()
{
    if (La() == LBrack)
        return ListExpr();
    if (kStartSum.Has(La()))
        return SumExpr();
    SynErr(146);
    return ErrorNode();
}

TQVKExprPtr TQVKExprParser::ListExpr()
{
    TQVKParseDepth depth(this);
    Expect(LBrack);
    auto list = std::make_unique<TQVKExprList>();
    // At least one element is required; for "[]" this call meets the closing bracket and reports
    // error 146. Elements are expressions, so lists may nest, but a bare comparison is not
    // accepted.
    list->Add(Expression());
    while (La() == Comma) {
        Get();
        list->Add(Expression());
    }
    Expect(RBrack);
    return Built(std::move(list));
}

// Groups from the left, which matters for subtraction: "9-4-3" becomes (9-4)-3 = 2.
TQVKExprPtr TQVKExprParser::SumExpr()
{
    TQVKExprPtr node = TermExpr();
    while (La() == Plus || La() == Minus) {
        const int op = AddOp();
        node = Binary(op, std::move(node), TermExpr());
    }
    return node;
}

int TQVKExprParser::AddOp()
{
    if (La() == Plus) {
        Get();
        return boAdd;
    }
    if (La() == Minus) {
        Get();
        return boSubtract;
    }
    SynErr(144);
    return boAdd;
}

// Implied multiplication ranks the same as star and slash and groups from the left: "6/2 x"
// becomes (6/2)*x, not 6/(2*x).
TQVKExprPtr TQVKExprParser::TermExpr()
{
    TQVKExprPtr node = SignedFactor();
    while (kContTerm.Has(La())) {
        const int k = La();
        if (k == Star || k == Slash || k == TimesEnt || k == DivEnt) {
            QString opText;
            // A statement of its own, because the operator has to be consumed before SignedFactor
            // reads the operand after it.
            const int op = MulOp(opText);
            auto bin = std::make_unique<TQVKExprBinary>(op, std::move(node), SignedFactor());
            bin->OperatorText = opText;
            node = Built(std::move(bin));
        } else {
            // FactorPower is enough here, since a minus never leads into this branch. After a
            // written operator a sign is allowed, so "a * -b" goes through SignedFactor above.
            node = Binary(boMultiply, std::move(node), FactorPower());
        }
    }
    return node;
}

int TQVKExprParser::MulOp(QString &OperatorText)
{
    const int k = La();
    if (k == Star || k == TimesEnt || k == Slash || k == DivEnt) {
        Get();
        // Only the entity forms hand their spelling back; for star and slash the text stays empty.
        if (k == TimesEnt || k == DivEnt)
            OperatorText = LexString();
        return (k == Star || k == TimesEnt) ? boMultiply : boDivide;
    }
    SynErr(143);
    return boMultiply;
}

// The signs apply after the power has been read, so "-2^2" is -(2^2) = -4.
TQVKExprPtr TQVKExprParser::SignedFactor()
{
    TQVKParseDepth depth(this);
    int minus = 0;
    while (La() == Minus) {
        Get();
        ++minus;
    }
    TQVKExprPtr node = FactorPower();
    // Minus signs cancel in pairs: "---x" counts 3 and gets one negation, while "--x" counts 2 and
    // gets none.
    if (minus % 2)
        node = Built(std::make_unique<TQVKExprUnary>(uoMinus, std::move(node)));
    return node;
}

TQVKExprPtr TQVKExprParser::MakePower(TQVKExprPtr Base, TQVKExprPtr Exponent, bool FunctionPower)
{
    auto power = std::make_unique<TQVKExprBinary>(boPower, std::move(Base), std::move(Exponent));
    power->FunctionPower = FunctionPower;
    return Built(std::move(power));
}

// The exponent is read by SignedFactor, which comes back to this rule. Powers therefore group from
// the right, "2^3^2" being 2^9 = 512, and a sign is allowed as in "x^-2". A function call returns
// without looking for an exponent, as its own rule has dealt with that.
TQVKExprPtr TQVKExprParser::FactorPower()
{
    if (kStartFactor.Has(La())) {
        TQVKExprPtr node = FactorialExpr();
        if (La() == Caret) {
            Get();
            node = MakePower(std::move(node), SignedFactor(), MarkFunctionPowers);
        } else if (La() == SupCmd) {
            node = MakePower(std::move(node), SupExpr(), MarkFunctionPowers);
        }
        return node;
    }
    if (kStartFunction.Has(La()))
        return FunctionExpr();
    SynErr(142);
    return ErrorNode();
}

TQVKExprPtr TQVKExprParser::SupExpr()
{
    // The command's token stands for its opening brace too, so only the closing one is expected.
    // SubCmd in FunctionLogExpr differs: its brace is a token of its own.
    Expect(SupCmd);
    TQVKExprPtr node = OrExpr();
    Expect(RBrace);
    return node;
}

// Binds tighter than the power: "2^3!" is 2^6 = 64. Only one factorial sign is taken.
TQVKExprPtr TQVKExprParser::FactorialExpr()
{
    TQVKExprPtr node = Factor();
    if (La() == Bang) {
        Get();
        node = Function(fnFact, std::move(node));
    }
    return node;
}

TQVKExprPtr TQVKExprParser::Factor()
{
    const int k = La();
    if (k == LParen || k == LBracketEnt || k == LBraceEnt)
        return ParenExpression();
    if (kStartFactorNoParen.Has(k))
        return FactorNoParen();
    if (k == Bar)
        return AbsBars();
    SynErr(140);
    return ErrorNode();
}

// Plain grouping leaves no node behind; it shows only in the shape of the tree. A comma makes an
// ordered pair, for round parentheses alone and with exactly two members.
TQVKExprPtr TQVKExprParser::ParenExpression()
{
    TQVKExprPtr node;
    switch (La()) {
    case LParen:
        Get();
        node = OrExpr();
        if (La() == Comma) {
            Get();
            TQVKExprPtr second = OrExpr();
            node = Built(std::make_unique<TQVKExprOrderedPair>(std::move(node), std::move(second)));
        }
        Expect(RParen);
        return node;
    case LBracketEnt:
        Get();
        node = OrExpr();
        Expect(RBracketEnt);
        return node;
    case LBraceEnt:
        Get();
        node = OrExpr();
        Expect(RBraceEnt);
        return node;
    default:
        SynErr(139);
        return ErrorNode();
    }
}

TQVKExprPtr TQVKExprParser::AbsBars()
{
    Expect(Bar);
    // The contents are a sum, so neither a comparison nor a list can stand between bars.
    TQVKExprPtr node = SumExpr();
    // The closing bar arrives as Question, the sign MarkClosingBars puts in its place.
    Expect(Question);
    return Function(fnAbs, std::move(node));
}

TQVKExprPtr TQVKExprParser::FactorNoParen()
{
    const int k = La();
    if (k == Integer || k == Float || k == Variable || k == String || (k >= MNumCmd && k <= False))
        return Literal();
    if (k == Symbolic || k == Entity || (k >= Pi && k <= InfEnt))
        return SymbolicVariable();
    switch (k) {
    case Object: return ObjectCall();
    case RtCmd: return RootCommand();
    case AbsCmd: return AbsCommand();
    case DivCmd: return DivCommand();
    default:
        SynErr(138);
        return ErrorNode();
    }
}

TQVKExprPtr TQVKExprParser::RootCommand()
{
    Expect(RtCmd);
    TQVKExprPtr radicand = OrExpr();
    if (La() == Semicolon) {
        Get();
        TQVKExprPtr index = OrExpr();
        Expect(RBrace);
        // The text gives the radicand first, but the function takes the index first: radicand 8
        // with index 3 becomes fnRtX(3, 8).
        return Function(fnRtX, std::move(index), std::move(radicand));
    }
    Expect(RBrace);
    return Function(fnSqrt, std::move(radicand));
}

TQVKExprPtr TQVKExprParser::AbsCommand()
{
    Expect(AbsCmd);
    TQVKExprPtr node = OrExpr();
    Expect(RBrace);
    return Function(fnAbs, std::move(node));
}

TQVKExprPtr TQVKExprParser::DivCommand()
{
    Expect(DivCmd);
    TQVKExprPtr numerator = OrExpr();
    Expect(Semicolon);
    TQVKExprPtr denominator = OrExpr();
    Expect(RBrace);
    // Gives the same kind of node as a slash, so the rest of the program sees an ordinary
    // division.
    return Binary(boDivide, std::move(numerator), std::move(denominator));
}

TQVKExprPtr TQVKExprParser::ObjectCall()
{
    Expect(Object);
    auto node = std::make_unique<TQVKExprObject>(LexString());
    // Both handlers are set before CheckReference, which uses CheckHandler.
    node->EvalHandler = ObjectEvalHandler;
    node->CheckHandler = ObjectCheckHandler;
    // An opening parenthesis right after an object always starts its arguments and is not taken as
    // an implied multiplication. Once opened, at least one argument is needed.
    if (La() == LParen) {
        Get();
        node->AddArg(OrExpr());
        while (La() == Comma) {
            Get();
            node->AddArg(OrExpr());
        }
        Expect(RParen);
    }
    // Comes after the arguments, so that the check sees the complete reference. It may raise,
    // which ends the run with an exception instead of OnFailure.
    node->CheckReference();
    return Built(std::move(node));
}

TQVKExprPtr TQVKExprParser::NewSymbolicVar(const QString &Name)
{
    auto node = std::make_unique<TQVKExprSymbolicVar>(Problem, Name);
    node->OnSymbolicValue = OnSymbolicValue;
    node->SymbolTable = SymbolTable;
    // The callback gets the node after its other fields are set, so it can override them. The
    // pointer is only lent; the node goes on into the tree.
    if (OnSymbolicVariable)
        OnSymbolicVariable(node.get(), Name);
    return node;
}

TQVKExprPtr TQVKExprParser::SymbolicVariable()
{
    switch (La()) {
    case Symbolic:
    case Entity:
        Get();
        return NewSymbolicVar(LexString());
    case Pi:
    case PiEnt:
        Get();
        // The constants become literals that carry a display text beside the value, so either
        // spelling of pi is shown as "&pi;".
        return std::make_unique<TQVKExprLiteral>(TQVKValue::FromReal(std::numbers::pi), QStringLiteral("&pi;"));
    case E:
    case ExpEnt:
        Get();
        return std::make_unique<TQVKExprLiteral>(TQVKValue::FromReal(std::numbers::e), QStringLiteral("e"));
    case InfEnt:
        Get();
        return std::make_unique<TQVKExprLiteral>(TQVKValue::FromReal(std::numeric_limits<double>::infinity()),
                                                 QStringLiteral("&inf;"));
    default:
        SynErr(136);
        return ErrorNode();
    }
}

TQVKExprPtr TQVKExprParser::Literal()
{
    const int k = La();
    if (kStartNumberLiteralVar.Has(k))
        return NumberLiteralVar();
    if (k == String) {
        const QString text = StringLiteral();
        return std::make_unique<TQVKExprStringLiteral>(Problem, text, RawMath);
    }
    if (k == True || k == False)
        return std::make_unique<TQVKExprLiteral>(TQVKValue::FromBoolean(BooleanLiteral()));
    SynErr(137);
    return ErrorNode();
}

bool TQVKExprParser::BooleanLiteral()
{
    if (La() == True) {
        Get();
        return true;
    }
    if (La() == False) {
        Get();
        return false;
    }
    SynErr(127);
    return false;
}

QString TQVKExprParser::StringLiteral()
{
    Expect(String);
    return Unquote(LexString());
}

TQVKExprPtr TQVKExprParser::NumberLiteralVar()
{
    const int k = La();
    if (kStartNumberLiteral.Has(k))
        return NumberLiteral();
    if (k == Variable)
        return VariableRef();
    if (k == MNumCmd)
        return MixedNumberLiteral();
    SynErr(128);
    return ErrorNode();
}

TQVKExprPtr TQVKExprParser::VariableRef()
{
    Expect(Variable);
    // The first character of the token is its marker and not part of the name. With
    // SymbolicReferences the same name yields a symbolic variable instead of a variable node.
    const QString name = LexString().mid(1);
    if (SymbolicReferences)
        return NewSymbolicVar(name);
    auto node = std::make_unique<TQVKExprVariable>(Problem, name);
    node->RawMath = RawMath;
    return node;
}

// The parts are number literals, variables or further mixed numbers; signs and whole expressions
// are not accepted in them.
TQVKExprPtr TQVKExprParser::MixedNumberLiteral()
{
    TQVKParseDepth depth(this); // a mixed number may nest in its own parts
    Expect(MNumCmd);
    TQVKExprPtr whole = NumberLiteralVar();
    Expect(Semicolon);
    TQVKExprPtr numerator = NumberLiteralVar();
    Expect(Semicolon);
    TQVKExprPtr denominator = NumberLiteralVar();
    Expect(RBrace);
    return Built(std::make_unique<TQVKExprMixedNum>(std::move(whole), std::move(numerator), std::move(denominator)));
}

TQVKExprPtr TQVKExprParser::NumberLiteral()
{
    switch (La()) {
    case Integer: return IntegerLiteral();
    case Float: return FloatLiteral();
    case Num: return NumTextLiteral();
    case CNumCmd: return CommaNumberLiteral1();
    case CurrCmd: return CurrencyNumberLiteral();
    case NegPCmd: return NegParenNumberLiteral();
    default:
        SynErr(126);
        return ErrorNode();
    }
}

TQVKExprPtr TQVKExprParser::IntegerLiteral()
{
    Expect(Integer);
    return std::make_unique<TQVKExprLiteral>(NumberValue(LexString()));
}

TQVKExprPtr TQVKExprParser::FloatLiteral()
{
    Expect(Float);
    QString text = LexString();
    // A trailing point is dropped before the text is stored with the number, so "5." is kept as
    // "5".
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return std::make_unique<TQVKExprLiteral>(NumberValue(text));
}

TQVKExprPtr TQVKExprParser::NumTextLiteral()
{
    Expect(Num);
    Expect(LParen);
    Expect(String);
    // Has to be read before the closing parenthesis is expected, because LexString follows the
    // last consumed token.
    const QString text = Unquote(LexString());
    TQVKExprPtr node = std::make_unique<TQVKExprLiteral>(NumberValue(text));
    Expect(RParen);
    return node;
}

TQVKExprPtr TQVKExprParser::MarkupNumber(int ErrorNumber)
{
    if (La() == Float)
        return FloatLiteral();
    if (La() == Integer)
        return IntegerLiteral();
    SynErr(ErrorNumber);
    // No placeholder is made here: FormatMarkupNumber recognises the null pointer and supplies
    // one.
    return nullptr;
}

// The parts are read in a fixed order: minus, dollar sign, then an optional pair of parentheses
// around a plain number.
TQVKExprPtr TQVKExprParser::CommaNumberLiteral1()
{
    Expect(CNumCmd);
    bool minus = false, currency = false, parens = false;
    if (La() == Minus) {
        Get();
        minus = true;
    }
    if (La() == Dollar) {
        Get();
        currency = true;
    }
    TQVKExprPtr number;
    if (La() == LParen) {
        Get();
        parens = true;
        number = MarkupNumber(124);
        Expect(RParen);
    } else {
        number = MarkupNumber(125);
    }
    Expect(RBrace);
    return FormatMarkupNumber(CNumCmd, minus, currency, parens, number);
}

TQVKExprPtr TQVKExprParser::CurrencyNumberLiteral()
{
    Expect(CurrCmd);
    bool minus = false, parens = false;
    if (La() == Minus) {
        Get();
        minus = true;
    }
    TQVKExprPtr number;
    if (La() == LParen) {
        Get();
        parens = true;
        number = MarkupNumber(122);
        Expect(RParen);
    } else {
        number = MarkupNumber(123);
    }
    Expect(RBrace);
    return FormatMarkupNumber(CurrCmd, minus, true, parens, number);
}

// Parentheses belong to this form without being written in the source, so they are always passed
// as present.
TQVKExprPtr TQVKExprParser::NegParenNumberLiteral()
{
    Expect(NegPCmd);
    bool minus = false;
    if (La() == Minus) {
        Get();
        minus = true;
    }
    TQVKExprPtr number = MarkupNumber(121);
    Expect(RBrace);
    return FormatMarkupNumber(NegPCmd, minus, false, true, number);
}

TQVKExprPtr TQVKExprParser::FormatMarkupNumber(int Form, bool Minus, bool Currency, bool Parens,
                                               const TQVKExprPtr &Number)
{
    // A cast from a null pointer gives null, so a number that MarkupNumber could not read is
    // caught by the same test.
    const auto *literal = dynamic_cast<const TQVKExprLiteral *>(Number.get());
    if (!literal || !literal->Value.IsData())
        return ErrorNode(); // only after a reported error
    const TQVKData &data = literal->Value.AsData();

    // Signs: a minus and parentheses each negate; NEGP's parentheses are the
    // form itself. A negated formatted number is a plain number, so its
    // decimals are counted in its shortest text.
    const bool negated = Form == NegPCmd ? Minus : (Minus != Parens);
    // For the other two forms a minus together with parentheses cancels out: -(5) stays 5, while
    // (5) alone becomes -5.
    const double v = negated ? -data.Number : data.Number;
    // The written text keeps trailing zeros and the negated one does not: "1234.50" counts 7 - 4 -
    // 1 = 2 decimals, while its negation is written "-1234.5" and counts 1.
    const QString s = negated ? FloatToStr(v) : data.Formatted;
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(s.size() - point - 1);
    // The value of NEGP is the opposite of what stands inside: 5 gives -5, and -5 gives 5.
    const double x = Form == NegPCmd ? -v : v;

    QString tmpl;
    // Builds the format from the inside out: grouping comma and decimals, then parentheses, then
    // the dollar sign. A currency number in parentheses with two decimals gets "$(.##)".
    if (Form == CNumCmd)
        tmpl = decimals == 0 ? QStringLiteral(",") : QStringLiteral(",.") + QString(decimals, QLatin1Char('#'));
    else
        tmpl = decimals == 0 ? QString() : QStringLiteral(".") + QString(decimals, QLatin1Char('#'));
    if (Parens)
        tmpl = QLatin1Char('(') + tmpl + QLatin1Char(')');
    if (Currency)
        tmpl = QLatin1Char('$') + tmpl;

    QString formatted;
    QString markup;
    if (Problem) {
        formatted = Problem->FormatNumber(tmpl, x);
        markup = formatted;
        // The separator has to go before the decimal comma is changed. "1.234,5" becomes "1234,5"
        // and then "1234.5"; in the other order the point just made would be removed too, leaving
        // "12345".
        const QString separator = Problem->GetThousandsSeparator();
        if (!separator.isEmpty())
            markup.remove(separator);
        if (Problem->SICommaDecimal())
            markup.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        // Without a problem there are no local settings to undo, so dollar formatting is used and
        // the text goes into the markup unchanged.
        formatted = FormatNumberText(tmpl, currDollar, x);
        markup = formatted;
    }
    const QString command = Form == CNumCmd ? QStringLiteral("@CNUM{")
                            : Form == CurrCmd ? QStringLiteral("@CURR{")
                                              : QStringLiteral("@NEGP{");
    return std::make_unique<TQVKExprLiteral>(TQVKValue::FromData(x, formatted), command + markup + QLatin1Char('}'));
}

// Picks the rule by kind. Every kind in kStartFunction needs a branch here, otherwise it is let in
// by FactorPower and then fails with error 141.
TQVKExprPtr TQVKExprParser::FunctionExpr()
{
    const int k = La();
    if (k == Model)
        return ModelCall();
    if (k == Math || k == MEval)
        return MathExpr();
    // Has to be tested before the range at the end: Min and Max lie between Div and NEqCase and
    // would otherwise be read with exactly two arguments.
    if (k == Min || k == Max)
        return FunctionMultArg();
    if (k == FillArray || k == SubArray || k == Frac2Mnum)
        return FunctionFinancial();
    if (k == SymEq)
        return SymEqExpr();
    if (k == Reduce)
        return ReduceExpr();
    if (k >= Sin && k <= Coth)
        return FunctionTrigExpr();
    if (k == IfThen)
        return IfThenExpr();
    if (k == Log)
        return FunctionLogExpr();
    if (k >= Abs && k <= ArcCoth)
        return Function1Arg();
    if (k >= Div && k <= NEqCase)
        return Function2Arg();
    SynErr(141);
    return ErrorNode();
}

TQVKExprPtr TQVKExprParser::ModelCall()
{
    Expect(Model);
    auto node = std::make_unique<TQVKExprModel>(Problem, LexString());
    Expect(LParen);
    // At least one argument is required; empty parentheses are a syntax error.
    node->AddArg(OrExpr());
    while (La() == Comma) {
        Get();
        node->AddArg(OrExpr());
    }
    Expect(RParen);
    // The count is complete only after the closing parenthesis. A wrong number is raised as an
    // exception, so it leaves Execute without passing through OnFailure.
    node->CheckArgCount();
    return Built(std::move(node));
}

TQVKExprPtr TQVKExprParser::MathExpr()
{
    bool evaluate = false;
    if (La() == Math) {
        Get();
    } else if (La() == MEval) {
        Get();
        evaluate = true;
    } else {
        SynErr(135);
        return ErrorNode();
    }
    Expect(LParen);
    TQVKExprPtr operand = OrExpr();
    Expect(RParen);
    return Built(std::make_unique<TQVKExprMath>(Problem, evaluate, std::move(operand)));
}

TQVKExprPtr TQVKExprParser::FunctionMultArg()
{
    int code = fnMin;
    if (La() == Min) {
        Get();
    } else if (La() == Max) {
        Get();
        code = fnMax;
    } else {
        SynErr(129);
        return ErrorNode();
    }
    std::vector<TQVKExprPtr> args;
    Expect(LParen);
    args.push_back(OrExpr());
    while (La() == Comma) {
        Get();
        args.push_back(OrExpr());
    }
    Expect(RParen);
    return Function(code, std::move(args));
}

// Two arguments are required and a third is optional. They are read as expressions, so a bare
// comparison or AND is not accepted.
TQVKExprPtr TQVKExprParser::FunctionFinancial()
{
    int code;
    switch (La()) {
    case FillArray: code = fnFillArray; break;
    case SubArray: code = fnSubArray; break;
    case Frac2Mnum: code = fnFrac2Mnum; break;
    default:
        SynErr(130);
        return ErrorNode();
    }
    Get();
    std::vector<TQVKExprPtr> args;
    Expect(LParen);
    args.push_back(Expression());
    Expect(Comma);
    args.push_back(Expression());
    if (La() == Comma) {
        Get();
        args.push_back(Expression());
    }
    Expect(RParen);
    return Function(code, std::move(args));
}

TQVKExprPtr TQVKExprParser::SymEqExpr()
{
    Expect(SymEq);
    Expect(LParen);
    const QString response = StringLiteral();
    Expect(Comma);
    const QString solution = StringLiteral();
    Expect(Comma);
    const QString rule = StringLiteral();
    Expect(RParen);
    // The two sides are kept as texts and not parsed here, so there are no operand nodes whose
    // height Built would have to take.
    return std::make_unique<TQVKExprSimEq>(Problem, response, solution, rule);
}

TQVKExprPtr TQVKExprParser::ReduceExpr()
{
    Expect(Reduce);
    Expect(LParen);
    TQVKExprPtr operand = Expression();
    // Used when no second argument is written; the operand alone is enough for a valid call.
    QString format = QStringLiteral("#.-----");
    if (La() == Comma) {
        Get();
        Expect(String);
        format = Unquote(LexString());
    }
    Expect(RParen);
    return Built(std::make_unique<TQVKExprReduce>(Problem, format, std::move(operand)));
}

TQVKExprPtr TQVKExprParser::FunctionTrigExpr()
{
    const int k = La();
    if (k < Sin || k > Coth) {
        SynErr(133);
        return ErrorNode();
    }
    Get();
    TQVKExprPtr exponent;
    // The exponent stands between the name and the argument. In "sin^2 x" SignedFactor takes only
    // the 2, because it does not read implied products, and x is left for FunctionArg.
    if (La() == Caret) {
        Get();
        exponent = SignedFactor();
    } else if (La() == SupCmd) {
        exponent = SupExpr();
    }
    TQVKExprPtr arg = FunctionArg();
    const int index = k - Sin;
    if (!exponent)
        return Function(kTrigFunction[index], std::move(arg));

    // "sin^-1 x" names the inverse function; any other exponent is a power
    // of the function's value.
    bool inverse = false;
    // Only an exponent made of numbers is evaluated, and a failure while doing so just means that
    // it is not -1.
    if (exponent->IsNumber()) {
        try {
            inverse = ValueEquals(exponent->Eval(), TQVKValue::FromInteger(-1));
        } catch (const Exception &) {
            inverse = false;
        }
    }
    if (inverse) {
        // An exponent such as -1 is a minus over a literal and has height 2, so it has an entry.
        // The node is freed when this rule returns; an entry left behind could give its height to
        // a later node at the same address.
        TakeHeight(exponent.get()); // the exponent is dropped with this rule
        auto fn = std::make_unique<TQVKExprFunction>(kTrigInverse[index], std::vector<TQVKExprPtr>());
        fn->AddArg(std::move(arg));
        fn->InverseNotation = true;
        return Built(std::move(fn));
    }
    // "sin^2 x" becomes the square of sin x. The mark is set here whatever MarkFunctionPowers
    // says, since the exponent was written on the function name.
    return MakePower(Function(kTrigFunction[index], std::move(arg)), std::move(exponent), true);
}

// Takes exactly three parts, each a full logical expression, so the condition may be a comparison
// without extra parentheses.
TQVKExprPtr TQVKExprParser::IfThenExpr()
{
    Expect(IfThen);
    std::vector<TQVKExprPtr> args;
    Expect(LParen);
    args.push_back(OrExpr());
    Expect(Comma);
    args.push_back(OrExpr());
    Expect(Comma);
    args.push_back(OrExpr());
    Expect(RParen);
    return Function(fnIfThen, std::move(args));
}

TQVKExprPtr TQVKExprParser::FunctionLogExpr()
{
    Expect(Log);
    if (La() == SubCmd) {
        Get();
        Expect(LBrace);
        TQVKExprPtr base;
        // The base is a single literal or symbol, not an expression; anything else, a minus sign
        // included, is error 134. The base goes first into fnLogX, ahead of the argument.
        if (kStartLiteral.Has(La())) {
            base = Literal();
        } else if (kStartSymbolicVariable.Has(La())) {
            base = SymbolicVariable();
        } else {
            SynErr(134);
            base = ErrorNode();
        }
        Expect(RBrace);
        TQVKExprPtr arg = FunctionArg();
        return Function(fnLogX, std::move(base), std::move(arg));
    }
    return Function(fnLog, FunctionArg());
}

TQVKExprPtr TQVKExprParser::Function1Arg()
{
    const int k = La();
    if (k < Abs || k > ArcCoth) {
        SynErr(132);
        return ErrorNode();
    }
    Get();
    // The table is indexed from Abs, so its entries have to stay in the order of the token kinds.
    return Function(kFunction1[k - Abs], FunctionArg());
}

TQVKExprPtr TQVKExprParser::Function2Arg()
{
    const int k = La();
    if (k < Div || k > NEqCase) {
        SynErr(131);
        return ErrorNode();
    }
    Get();
    Expect(LParen);
    TQVKExprPtr a = OrExpr();
    Expect(Comma);
    TQVKExprPtr b = OrExpr();
    Expect(RParen);
    return Function(kFunction2[k - Div], std::move(a), std::move(b));
}

// Reads an argument with or without parentheses. It begins with a factor, so a sign or another
// function name needs parentheses. Factors that follow are multiplied in, and a power belongs to
// the argument: "sin 2 x" is sin(2*x) and "sin x^2" is sin(x^2), but "sin x * 2" stops at the
// star.
TQVKExprPtr TQVKExprParser::FunctionArg()
{
    TQVKExprPtr node = Factor();
    while (kContFunctionArg.Has(La())) {
        if (La() == Caret) {
            Get();
            node = MakePower(std::move(node), SignedFactor(), MarkFunctionPowers);
        } else if (La() == SupCmd) {
            node = MakePower(std::move(node), SupExpr(), MarkFunctionPowers);
        } else {
            node = Binary(boMultiply, std::move(node), Factor());
        }
    }
    return node;
}

// ---- numbered objects

namespace {
// The innermost open scope of this thread. Scopes opened on one thread are not seen by another.
thread_local TQVKNumberedObjectsScope *NumberedObjectsScopes = nullptr;
} // namespace

TQVKNumberedObjectsScope::TQVKNumberedObjectsScope(const TQVKExpression *Expr)
    : m_Expr(Expr), m_Outer(NumberedObjectsScopes)
{
    // The new scope becomes the head of the chain, with the previous head kept in m_Outer. The
    // expression is neither owned nor used, only its address is compared.
    NumberedObjectsScopes = this;
}

// Puts the outer scope back as the head, so scopes have to end in the reverse order of their start
// and on the same thread, as local objects do.
TQVKNumberedObjectsScope::~TQVKNumberedObjectsScope() { NumberedObjectsScopes = m_Outer; }

bool TQVKNumberedObjectsScope::Covers(const TQVKExpression *Expr)
{
    // Walks outward through all open scopes, so an expression stays covered while scopes for other
    // expressions are open inside its own.
    for (const TQVKNumberedObjectsScope *s = NumberedObjectsScopes; s; s = s->m_Outer)
        if (s->m_Expr == Expr)
            return true;
    return false;
}
