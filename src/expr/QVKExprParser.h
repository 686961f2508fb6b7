#pragma once
// The expression parser: a one-token look-ahead recursive-descent parser
// over the tokens of TQVKExprParserScanner, one operation per grammar rule.
//
// A parser object serves one run: create it, set Problem, the options and
// the handlers, Load the text (already prepared by MarkClosingBars), call
// Execute, take Root. Every syntax error goes to OnError with its number and
// the look-ahead token's line and column; every OnError handler of the
// system raises, so a run stops at its first error and no Root is
// delivered. Nodes built by a failed run are freed with it.
//
// When a handler does return, the run goes on without skipping tokens, and
// an error is recorded only when at least two tokens were read since the
// last one (the error distance), so one mistake does not produce a cascade.
//
// Two limits keep hostile input from exhausting the stack, both reported as
// error 201 at the look-ahead token. Input nested more than MaxNestingDepth
// levels (brackets, exponents, lists, "@" commands, NOT chains) would
// exhaust the parser's own recursion. A tree whose walks (evaluation,
// markup, clone, destruction) would recurse more than MaxTreeHeight levels
// would exhaust theirs. A flat chain such as «1+1+...+1», or a long word
// read as one-letter symbols, is built iteratively as a left spine, which
// the walks go along in a loop (expr/QVKExpr.h): it counts as one level
// whatever its length, so such chains are limited by nothing but the size
// of the text. The markup writer, the deepest walk, overflows an 8 MB stack
// near 1,400 levels under AddressSanitizer, so the height stays well below
// that.

#include "expr/QVKExpr.h"
#include "expr/QVKExprParserScanner.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IQVKProblem;
class IQVKSymbolTable;
class TQVKExprParser;
class TQVKExpression;

struct TQVKParseError
{
    int Number = 0;
    int Line = 0;
    int Col = 0;  // the look-ahead token's column; messages show it minus one
    QString Data; // empty for syntax errors
};

using TQVKParseErrorEvent = std::function<void(TQVKExprParser *Parser, const TQVKParseError &Error)>;

// The value of an integer literal's text (digits as the scanner reads
// them): a formatted number keeping the text, valued as ParseNumberText
// values it.
TQVKValue IntegerTokenValue(const QString &Text);

// Error numbers beyond the grammar's: text after a complete expression, and
// input nested too deeply.
constexpr int QVKErrTextAfterEnd = 200;
constexpr int QVKErrNestedTooDeeply = 201;

class TQVKExprParser
{
public:
    static constexpr int MaxNestingDepth = 256;
    static constexpr int MaxTreeHeight = 1000;

    // A parser with the plain scanner.
    TQVKExprParser();
    virtual ~TQVKExprParser();
    TQVKExprParser(const TQVKExprParser &) = delete;
    TQVKExprParser &operator=(const TQVKExprParser &) = delete;

    IQVKProblem *Problem = nullptr;       // not owned; may be null
    bool SymbolicReferences = false;      // "~name" builds a symbolic variable
    bool RawMath = false;                 // copied into variable and string nodes
    bool MarkFunctionPowers = false;      // copied into every power node
    bool EquationMode = false;            // copied into every relation node
    bool NumberedObjects = false;         // the scanner's NumberedObjects ("@1.x")
    TQVKSymbolicVariableEvent OnSymbolicVariable;
    TQVKSymbolicValueEvent OnSymbolicValue;
    IQVKSymbolTable *SymbolTable = nullptr; // not owned; copied into every symbolic variable
    TQVKObjectEvalEvent ObjectEvalHandler;
    TQVKObjectCheckEvent ObjectCheckHandler;
    TQVKParseErrorEvent OnError;
    std::function<void()> OnSuccess;
    std::function<void(int ErrorCount)> OnFailure;

    // The tree of the last successful run; the caller takes it.
    TQVKExprPtr Root;

    QString Version() const { return QStringLiteral("0.0.0.408"); }

    // Puts the prepared text into the scanner.
    void Load(const QString &Text);
    // Clears earlier errors, parses, clears the scanner's text, then calls
    // OnSuccess or OnFailure.
    void Execute();
    // Resets the scanner and runs the grammar from its goal.
    void Parse();

    const std::vector<TQVKParseError> &Errors() const { return m_errors; }

    // The text of an error number.
    static QString ErrorMessage(int Number, const QString &Data = QString());
    // Turns every second "|" outside quotes into "?", so that the opening
    // and the closing bar of an absolute value are different tokens.
    static void MarkClosingBars(QString &Text);

protected:
    explicit TQVKExprParser(std::unique_ptr<TQVKExprParserScanner> Scanner);

private:
    friend struct TQVKParseDepth;
    friend struct TQVKParseLevels;

    // Token machinery
    void Get();
    void Expect(int Kind);
    void SynErr(int Number);
    int La() const { return m_scanner->Token().Kind; }
    QString LexString() const;
    void TooDeep();

    // Grammar rules
    TQVKExprPtr Goal();
    TQVKExprPtr OrExpr();
    TQVKExprPtr AndExpr();
    TQVKExprPtr NotExpr();
    TQVKExprPtr RelExpr();
    int RelOp();
    TQVKExprPtr Expression();
    TQVKExprPtr ListExpr();
    TQVKExprPtr SumExpr();
    int AddOp();
    TQVKExprPtr TermExpr();
    int MulOp(QString &OperatorText);
    TQVKExprPtr SignedFactor();
    TQVKExprPtr FactorPower();
    TQVKExprPtr SupExpr();
    TQVKExprPtr FactorialExpr();
    TQVKExprPtr Factor();
    TQVKExprPtr ParenExpression();
    TQVKExprPtr AbsBars();
    TQVKExprPtr FactorNoParen();
    TQVKExprPtr RootCommand();
    TQVKExprPtr AbsCommand();
    TQVKExprPtr DivCommand();
    TQVKExprPtr ObjectCall();
    TQVKExprPtr SymbolicVariable();
    TQVKExprPtr Literal();
    bool BooleanLiteral();
    QString StringLiteral();
    TQVKExprPtr NumberLiteralVar();
    TQVKExprPtr VariableRef();
    TQVKExprPtr MixedNumberLiteral();
    TQVKExprPtr NumberLiteral();
    TQVKExprPtr IntegerLiteral();
    TQVKExprPtr FloatLiteral();
    TQVKExprPtr NumTextLiteral();
    TQVKExprPtr MarkupNumber(int ErrorNumber);
    TQVKExprPtr CommaNumberLiteral1();
    TQVKExprPtr CurrencyNumberLiteral();
    TQVKExprPtr NegParenNumberLiteral();
    TQVKExprPtr FunctionExpr();
    TQVKExprPtr ModelCall();
    TQVKExprPtr MathExpr();
    TQVKExprPtr FunctionMultArg();
    TQVKExprPtr FunctionFinancial();
    TQVKExprPtr SymEqExpr();
    TQVKExprPtr ReduceExpr();
    TQVKExprPtr FunctionTrigExpr();
    TQVKExprPtr IfThenExpr();
    TQVKExprPtr FunctionLogExpr();
    TQVKExprPtr Function1Arg();
    TQVKExprPtr Function2Arg();
    TQVKExprPtr FunctionArg();

    // Node building. Every node with operands passes through Built, which
    // records its height (the levels its walks recurse) and stops the run
    // when it passes MaxTreeHeight.
    TQVKExprPtr Built(TQVKExprPtr Node);
    int TakeHeight(const TQVKExpr *Node);
    TQVKExprPtr Function(int Code, std::vector<TQVKExprPtr> Args);
    TQVKExprPtr Function(int Code, TQVKExprPtr A);
    TQVKExprPtr Function(int Code, TQVKExprPtr A, TQVKExprPtr B);
    TQVKExprPtr Binary(int Op, TQVKExprPtr L, TQVKExprPtr R);
    TQVKExprPtr MakePower(TQVKExprPtr Base, TQVKExprPtr Exponent, bool FunctionPower);
    TQVKExprPtr NewSymbolicVar(const QString &Name);
    // The three number markup forms; Form is the command token kind.
    TQVKExprPtr FormatMarkupNumber(int Form, bool Minus, bool Currency, bool Parens, const TQVKExprPtr &Number);

    std::unique_ptr<TQVKExprParserScanner> m_scanner;
    std::vector<TQVKParseError> m_errors;
    int m_errDist = 2;
    int m_depth = 0;
    int m_reports = 0;
};

// The parser of every parse in the system: the X scanner reads a word that
// spells no keyword as one-letter symbols.
class TQVKExprParserX : public TQVKExprParser
{
public:
    TQVKExprParserX();
};

// Numbered objects ("@1.x", a shape's own vertices) exist only where an
// owner's object handler answers them. Such an owner marks its expression
// with a scope for as long as it evaluates it; a parse of that expression
// (and of no other, not even one parsed on the way) then reads them. Scopes
// nest and belong to the thread that made them.
class TQVKNumberedObjectsScope
{
public:
    explicit TQVKNumberedObjectsScope(const TQVKExpression *Expr);
    ~TQVKNumberedObjectsScope();
    TQVKNumberedObjectsScope(const TQVKNumberedObjectsScope &) = delete;
    TQVKNumberedObjectsScope &operator=(const TQVKNumberedObjectsScope &) = delete;

    static bool Covers(const TQVKExpression *Expr);

private:
    const TQVKExpression *m_Expr;
    TQVKNumberedObjectsScope *m_Outer;
};
