#pragma once
// The expression tree. Every expression of a problem (a formula, a
// condition, a correct answer, a student's typed answer) is parsed into a
// tree of TQVKExpr nodes and evaluated by calling Evaluate on the root.
//
// Ownership: a node owns its children (std::unique_ptr); destroying a node
// destroys its subtree and SetChild destroys the child it replaces. Nodes
// hold no parent pointers and no reference counts; a tree is owned by
// exactly one holder (TQVKExpression) or by the operation that created it.
// Clone, Normalize and Simplify hand a new tree to the caller.
//
// Evaluation changes nothing in the tree and keeps no state in the nodes,
// but for one thing: a symbolic variable bound to a symbol table keeps the
// place where it found its value (expr/QVKExprVariable.h), checked against
// the table's generation on every evaluation; and a root evaluated again
// and again compiles its arithmetic into a flat form it keeps
// (expr/QVKExprProgram.h), which every SetChild on any tree makes it drop.
// So change a tree that may have been evaluated only through SetChild.
// Value rules (arithmetic, conversions, ordering) are the value model's
// (expr/QVKValue.h); the nodes add evaluation order, equation mode, the
// comparison modes of "=", CONTAINS/ONLY and the array walk of relations.
//
// Depth: the walks recurse, except along a left spine: a binary node whose
// left operand is a binary node too, and so on down, as every flat sum,
// product or chain of "or" and "and" is built (1+2+3 is Add[Add[1,2],3]).
// Evaluation, cloning, equality, similarity, normal and folded forms, text,
// markup and destruction go along a spine in a loop, so a chain of any
// length costs one level. The parser refuses input nested more than 256
// levels and trees whose walks would recurse deeper than
// TQVKExprParser::MaxTreeHeight, so trees that come from text can be walked
// without exhausting the stack; code that builds trees itself keeps them as
// low (a long chain leaning right, say, is as deep as it is long).
//
// Where the bodies live: evaluation, children and cloning in QVKExpr.cpp;
// the answer-form predicates, equality and normalisation of the node kinds
// declared here in QVKExprForms.cpp; ToText and ToMarkup in QVKExprText.cpp.

#include "expr/QVKData.h"
#include "expr/QVKValue.h"
#include "utils/Exceptions.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IQVKProblem;
class TQVKExpr;
class TQVKExprProgram;
class TQVKExprSymbolicVar;
class TQVKExprObject;

// A failure of the tree itself ("Expression index out of bounds", "invalid
// unary operation", "Need a list on each side of an ONLY operator." ...).
LEDGERLY_DECLARE_EXCEPTION(EQVKExprError, Exception)

using TQVKExprPtr = std::unique_ptr<TQVKExpr>;
using TQVKExprList_t = std::vector<TQVKExprPtr>;

// Handlers the expression holder passes through the parser into the nodes.
// OnSymbolicVariable is called right after a symbolic-variable node is built
// and may raise to reject the name; OnSymbolicValue supplies a symbol's
// value; the object handlers evaluate and check "@name.member(args)" calls
// (Args is empty without arguments, else a 0-based array of their values).
using TQVKSymbolicVariableEvent = std::function<void(TQVKExprSymbolicVar *Node, const QString &Name)>;
using TQVKSymbolicValueEvent =
    std::function<void(const TQVKExprSymbolicVar *Node, const QString &Name, TQVKValue &Result)>;
using TQVKObjectEvalEvent = std::function<void(const TQVKExprObject *Sender, const QString &ObjectName,
                                               const QString &MemberName, const TQVKValue &Args,
                                               TQVKValue &Result)>;
using TQVKObjectCheckEvent = std::function<void(const TQVKExprObject *Sender, const QString &ObjectName,
                                                const QString &MemberName, int ArgCount)>;

// A node's value as arithmetic asks for it. Value null: the value is the
// real Number, and no value was built for it. Otherwise Value is the value
// itself: the caller's scratch value, filled in, or a value the node keeps
// (valid while the tree stays unchanged, so no shared payload is copied);
// Number is then its number when it is a formatted number. Returned in
// registers, so a number never makes a trip through memory.
struct TQVKFastValue
{
    const TQVKValue *Value;
    double Number;
};

// Relation codes of TQVKExprRelational.
enum TQVKRelOpCode : int {
    roGT = 0,
    roGE = 1,
    roLT = 2,
    roLE = 3,
    roEQ = 4,
    roNE = 5,
    roContains = 6,
    roOnly = 7
};

// Operator codes of TQVKExprUnary.
enum TQVKUnaryOpCode : int { uoMinus = 0, uoNot = 1 };

// The class of a node, for the code that asks it of every node it visits
// (the parser's height count, the answer check's rounding analysis and form
// checks): a byte compared instead of a search of the class tree. Every
// kind but Other is one final class, named by its Kind member.
enum class TQVKNodeKind : std::uint8_t {
    Other,
    Literal,
    List,
    Binary,
    Relational,
    Unary,
    Paren,
    MixedNum,
    OrderedPair,
    SymbolicVar,
    Object,
    Model,
    Math
};

class TQVKExpr
{
public:
    TQVKExpr() = default;
    explicit TQVKExpr(TQVKNodeKind Kind) : m_Kind(Kind) {}
    virtual ~TQVKExpr() = default;
    TQVKExpr(const TQVKExpr &) = delete;
    TQVKExpr &operator=(const TQVKExpr &) = delete;

    // The node protocol, in slot order.
    virtual void Evaluate(TQVKValue &Result) const = 0;
    // Evaluate for operands of arithmetic, which mostly see plain numbers
    // and need nothing but the number (see TQVKFastValue). Same value,
    // errors and evaluation order as Evaluate; the default is Evaluate into
    // Scratch.
    virtual TQVKFastValue EvaluateFast(TQVKValue &Scratch) const;
    // Function-notation text ("Subtract[x,Multiply[2,y]]"); not read back.
    virtual void ToText(QString &Text) const;
    virtual int GetChildCount() const;
    // A child, not owned by the caller. Out of range: EQVKExprError
    // "Expression index out of bounds" (EListError for lists and functions).
    virtual TQVKExpr *GetChild(int Index) const;
    // Destroys the child at Index and stores Node there.
    virtual void SetChild(int Index, TQVKExprPtr Node);
    // How "=" compares when this node is its left operand: 0 by value, 1 as
    // text ignoring letter case, 2 by the answer evaluator.
    virtual int GetEqualityMode() const;
    // The value a relation compares in modes 1 and 2; by default the node's
    // markup (KeepVariables false) as a string.
    virtual void GetDisplayValue(TQVKValue &Result) const;
    virtual bool IsNumber() const;
    virtual bool IsConstant() const;
    virtual bool IsSimpleQuotient() const;
    virtual bool IsFraction() const;
    virtual bool IsReducedFraction() const;
    virtual bool IsNumericProduct() const;
    virtual bool IsInteger() const;
    virtual bool HasRequiredCommas() const;
    virtual bool Equals(const TQVKExpr *Other) const = 0;
    virtual bool IsSimilar(const TQVKExpr *Other, bool Option) const;
    virtual bool IsSimpleTerm() const;
    virtual bool IsMixedNumber() const;
    virtual bool IsEquation() const;
    // A node inside this tree, or null; not owned by the caller.
    virtual const TQVKExpr *FindDivision() const;
    virtual const TQVKExpr *FindOrderedPair() const;
    virtual TQVKExprPtr Clone() const = 0;
    virtual TQVKExprPtr Normalize() const;
    virtual TQVKExprPtr Simplify(IQVKProblem *Problem, const QString &Format) const;
    // Equation markup. KeepVariables true writes references as "~name",
    // false as the markup of their current values.
    virtual void ToMarkup(bool KeepVariables, QString &Text) const = 0;

    // Conveniences over the protocol.
    TQVKValue Eval() const
    {
        TQVKValue v;
        Evaluate(v);
        return v;
    }
    QString AsText() const
    {
        QString t;
        ToText(t);
        return t;
    }
    QString AsMarkup(bool KeepVariables) const
    {
        QString t;
        ToMarkup(KeepVariables, t);
        return t;
    }

    // EvaluateFast's answer for the value V in hand.
    static TQVKFastValue FastAnswer(const TQVKValue &V)
    {
        if (V.IsReal())
            return {nullptr, V.RealOrDataNumber()};
        return {&V, V.RealOrDataNumber()};
    }

    // Whether this node is a TQVKExprBinary: what the walks along a spine
    // ask of every left operand, answered without a call.
    bool IsBinaryNode() const { return m_Kind == TQVKNodeKind::Binary; }
    TQVKNodeKind NodeKind() const { return m_Kind; }

    // The evaluations of a node as a root before it compiles itself: a
    // formula shown once, or an answer check's handful of trials, does not
    // earn back the cost of compiling.
    static constexpr std::uint8_t CompileAfter = 16;

    // The compiled form this node keeps, or null (for the tests).
    const TQVKExprProgram *CompiledForm() const { return m_Program.get(); }

protected:
    // Evaluate's shortcut through the compiled form: true with the value X
    // when the form ran; false when the tree must be walked (not evaluated
    // often enough yet, nothing to compile, or the form gave up).
    bool RunCompiled(double &X) const
    {
        if (m_Program)
            return RunProgram(X);
        if (m_RootRuns < CompileAfter) {
            ++m_RootRuns;
            return false;
        }
        return m_RootRuns == CompileAfter && CompileAndRun(X);
    }

private:
    friend class TQVKExprParser;

    bool RunProgram(double &X) const;
    bool CompileAndRun(double &X) const;

    struct TProgramDeleter
    {
        void operator()(TQVKExprProgram *P) const;
    };
    // Counts root evaluations up to CompileAfter; past it, the tree had
    // nothing to compile.
    mutable std::uint8_t m_RootRuns = 0;
    const TQVKNodeKind m_Kind = TQVKNodeKind::Other;
    // The levels the walks of this subtree recurse, as the parser counted
    // them when it built the node (1 for a leaf); what it holds a text's
    // tree to its height limit with. Not followed by later changes.
    std::uint16_t m_BuiltHeight = 1;
    mutable std::unique_ptr<TQVKExprProgram, TProgramDeleter> m_Program;
};

// E as the node class T when it is one, else null (E may be null).
template <class T>
const T *QVKNodeAs(const TQVKExpr *E)
{
    return E && E->NodeKind() == T::Kind ? static_cast<const T *>(E) : nullptr;
}
template <class T>
T *QVKNodeAs(TQVKExpr *E)
{
    return E && E->NodeKind() == T::Kind ? static_cast<T *>(E) : nullptr;
}

// Raises "Expression index out of bounds".
[[noreturn]] void QVKExprIndexError();

// A constant. SourceText is how a named constant ("&pi;", "e", "&inf;") or a
// number in the markup forms "@CNUM{", "@CURR{", "@NEGP{" was written; a
// plain number literal has none (its formatted value keeps the typed text).
class TQVKExprLiteral final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::Literal;
    explicit TQVKExprLiteral(const TQVKValue &AValue) : TQVKExpr(Kind), Value(AValue) {}
    TQVKExprLiteral(const TQVKValue &AValue, const QString &ASourceText)
        : TQVKExpr(Kind), Value(AValue), SourceText(ASourceText)
    {
    }

    TQVKValue Value;
    QString SourceText;

    void Evaluate(TQVKValue &Result) const override;
    TQVKFastValue EvaluateFast(TQVKValue &Scratch) const override;
    void ToText(QString &Text) const override;
    bool IsNumber() const override;
    bool IsConstant() const override;
    bool IsSimpleQuotient() const override;
    bool IsFraction() const override;
    bool IsReducedFraction() const override;
    bool IsNumericProduct() const override;
    bool IsInteger() const override;
    bool HasRequiredCommas() const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimilar(const TQVKExpr *Other, bool Option) const override;
    bool IsSimpleTerm() const override;
    bool IsMixedNumber() const override;
    bool IsEquation() const override;
    const TQVKExpr *FindDivision() const override;
    const TQVKExpr *FindOrderedPair() const override;
    TQVKExprPtr Clone() const override;
    TQVKExprPtr Normalize() const override;
    TQVKExprPtr Simplify(IQVKProblem *Problem, const QString &Format) const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

// A list in square brackets; its items are its children.
class TQVKExprList final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::List;
    TQVKExprList() : TQVKExpr(Kind) {}

    TQVKExprList_t Items;

    // Appends an item and returns its index.
    int Add(TQVKExprPtr Node);

    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    int GetChildCount() const override;
    TQVKExpr *GetChild(int Index) const override;
    // Below the count replaces, at the count appends, beyond fails with
    // "Can not add expression at position %d".
    void SetChild(int Index, TQVKExprPtr Node) override;
    // An array of the items' display values.
    void GetDisplayValue(TQVKValue &Result) const override;
    bool IsNumber() const override;
    bool IsConstant() const override;
    bool IsSimpleQuotient() const override;
    bool IsFraction() const override;
    bool IsReducedFraction() const override;
    bool IsNumericProduct() const override;
    bool IsInteger() const override;
    bool HasRequiredCommas() const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimilar(const TQVKExpr *Other, bool Option) const override;
    bool IsSimpleTerm() const override;
    bool IsMixedNumber() const override;
    bool IsEquation() const override;
    const TQVKExpr *FindDivision() const override;
    const TQVKExpr *FindOrderedPair() const override;
    TQVKExprPtr Clone() const override;
    TQVKExprPtr Normalize() const override;
    TQVKExprPtr Simplify(IQVKProblem *Problem, const QString &Format) const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

// A binary operator (codes: TQVKBinaryOpCode in expr/QVKValue.h).
// OperatorText is the entity spelling of a multiplication or division sign
// as written ("&times;", "&div;"); FunctionPower marks a power written in
// function-power notation ("sin^2 x"); only the markup reads either.
class TQVKExprBinary final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::Binary;
    TQVKExprBinary(int AOp, TQVKExprPtr ALeft, TQVKExprPtr ARight)
        : TQVKExpr(Kind), Left(std::move(ALeft)), Right(std::move(ARight)), Op(std::uint8_t(AOp))
    {
    }
    // Frees a long left spine link by link.
    ~TQVKExprBinary() override;

    TQVKExprPtr Left;
    TQVKExprPtr Right;
    std::uint8_t Op;
    QString OperatorText;
    bool FunctionPower = false;

    void Evaluate(TQVKValue &Result) const override;
    TQVKFastValue EvaluateFast(TQVKValue &Scratch) const override;
    void ToText(QString &Text) const override;
    int GetChildCount() const override;
    TQVKExpr *GetChild(int Index) const override;
    void SetChild(int Index, TQVKExprPtr Node) override;
    bool IsNumber() const override;
    bool IsConstant() const override;
    bool IsSimpleQuotient() const override;
    bool IsFraction() const override;
    bool IsReducedFraction() const override;
    bool IsNumericProduct() const override;
    bool IsInteger() const override;
    bool HasRequiredCommas() const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimilar(const TQVKExpr *Other, bool Option) const override;
    bool IsSimpleTerm() const override;
    bool IsMixedNumber() const override;
    bool IsEquation() const override;
    const TQVKExpr *FindDivision() const override;
    const TQVKExpr *FindOrderedPair() const override;
    TQVKExprPtr Clone() const override;
    TQVKExprPtr Normalize() const override;
    TQVKExprPtr Simplify(IQVKProblem *Problem, const QString &Format) const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

// A relation (codes: TQVKRelOpCode). Problem (not owned, may be null) is
// used by comparison mode 2. An "=" in EquationMode evaluates to
// Left - Right instead of a comparison.
class TQVKExprRelational final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::Relational;
    TQVKExprRelational(IQVKProblem *AProblem, int AOp, TQVKExprPtr ALeft, TQVKExprPtr ARight,
                       bool AEquationMode)
        : TQVKExpr(Kind), Left(std::move(ALeft)), Right(std::move(ARight)), Problem(AProblem), Op(std::uint8_t(AOp)),
          EquationMode(AEquationMode)
    {
    }

    TQVKExprPtr Left;
    TQVKExprPtr Right;
    IQVKProblem *Problem;
    std::uint8_t Op;
    bool EquationMode;

    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    int GetChildCount() const override;
    TQVKExpr *GetChild(int Index) const override;
    void SetChild(int Index, TQVKExprPtr Node) override;
    bool IsNumber() const override;
    bool IsConstant() const override;
    bool IsSimpleQuotient() const override;
    bool IsFraction() const override;
    bool IsReducedFraction() const override;
    bool IsNumericProduct() const override;
    bool IsInteger() const override;
    bool HasRequiredCommas() const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimilar(const TQVKExpr *Other, bool Option) const override;
    bool IsSimpleTerm() const override;
    bool IsMixedNumber() const override;
    bool IsEquation() const override;
    const TQVKExpr *FindDivision() const override;
    const TQVKExpr *FindOrderedPair() const override;
    TQVKExprPtr Clone() const override;
    TQVKExprPtr Normalize() const override;
    TQVKExprPtr Simplify(IQVKProblem *Problem, const QString &Format) const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;

    // Equal(left, right, mode) of the relation: mode 0 by the value
    // ordering, 1 as texts ignoring case, 2 by the answer evaluator through
    // Problem (a failure there is logged and gives false).
    bool ValuesEqual(const TQVKValue &L, const TQVKValue &R, int Mode) const;
    // CONTAINS (Only false) and ONLY of two values in comparison mode Mode:
    // each right item, in order, takes the first left item still free whose
    // text equals it by ValuesEqual; CONTAINS holds when every right item
    // found one, ONLY when besides no left item is left over. Works in about
    // n log n for the comparisons that can be indexed (see QVKExpr.cpp).
    bool ListMatch(const TQVKValue &L, const TQVKValue &R, bool Only, int Mode) const;
};

// A unary operator (codes: TQVKUnaryOpCode).
class TQVKExprUnary final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::Unary;
    TQVKExprUnary(int AOp, TQVKExprPtr AOperand) : TQVKExpr(Kind), Operand(std::move(AOperand)), Op(std::uint8_t(AOp)) {}

    TQVKExprPtr Operand;
    std::uint8_t Op;

    void Evaluate(TQVKValue &Result) const override;
    TQVKFastValue EvaluateFast(TQVKValue &Scratch) const override;
    void ToText(QString &Text) const override;
    int GetChildCount() const override;
    TQVKExpr *GetChild(int Index) const override;
    void SetChild(int Index, TQVKExprPtr Node) override;
    bool IsNumber() const override;
    bool IsConstant() const override;
    bool IsSimpleQuotient() const override;
    bool IsFraction() const override;
    bool IsReducedFraction() const override;
    bool IsNumericProduct() const override;
    bool IsInteger() const override;
    bool HasRequiredCommas() const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimilar(const TQVKExpr *Other, bool Option) const override;
    bool IsSimpleTerm() const override;
    bool IsMixedNumber() const override;
    bool IsEquation() const override;
    const TQVKExpr *FindDivision() const override;
    const TQVKExpr *FindOrderedPair() const override;
    TQVKExprPtr Clone() const override;
    TQVKExprPtr Normalize() const override;
    TQVKExprPtr Simplify(IQVKProblem *Problem, const QString &Format) const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

// A parenthesised subexpression. The parser builds none (brackets leave no
// node); the normal forms and readers of other texts may.
class TQVKExprParen final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::Paren;
    explicit TQVKExprParen(TQVKExprPtr AInner) : TQVKExpr(Kind), Inner(std::move(AInner)) {}

    TQVKExprPtr Inner;

    void Evaluate(TQVKValue &Result) const override;
    TQVKFastValue EvaluateFast(TQVKValue &Scratch) const override;
    void ToText(QString &Text) const override;
    int GetChildCount() const override;
    TQVKExpr *GetChild(int Index) const override;
    void SetChild(int Index, TQVKExprPtr Node) override;
    bool IsNumber() const override;
    bool IsConstant() const override;
    bool IsSimpleQuotient() const override;
    bool IsFraction() const override;
    bool IsReducedFraction() const override;
    bool IsNumericProduct() const override;
    bool IsInteger() const override;
    bool HasRequiredCommas() const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimilar(const TQVKExpr *Other, bool Option) const override;
    bool IsSimpleTerm() const override;
    bool IsMixedNumber() const override;
    bool IsEquation() const override;
    const TQVKExpr *FindDivision() const override;
    const TQVKExpr *FindOrderedPair() const override;
    TQVKExprPtr Clone() const override;
    TQVKExprPtr Normalize() const override;
    TQVKExprPtr Simplify(IQVKProblem *Problem, const QString &Format) const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

// A mixed number "@MNUM{whole;numerator;denominator}". The sign is carried
// by the parts (whole -1, numerator -3, denominator 4 is -1.75).
class TQVKExprMixedNum final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::MixedNum;
    TQVKExprMixedNum(TQVKExprPtr AWhole, TQVKExprPtr ANumerator, TQVKExprPtr ADenominator)
        : TQVKExpr(Kind), Whole(std::move(AWhole)), Numerator(std::move(ANumerator)),
          Denominator(std::move(ADenominator))
    {
    }

    TQVKExprPtr Whole;
    TQVKExprPtr Numerator;
    TQVKExprPtr Denominator;

    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    int GetChildCount() const override;
    TQVKExpr *GetChild(int Index) const override;
    void SetChild(int Index, TQVKExprPtr Node) override;
    bool IsNumber() const override;
    bool IsConstant() const override;
    bool IsSimpleQuotient() const override;
    bool IsFraction() const override;
    bool IsReducedFraction() const override;
    bool IsNumericProduct() const override;
    bool IsInteger() const override;
    bool HasRequiredCommas() const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimilar(const TQVKExpr *Other, bool Option) const override;
    bool IsSimpleTerm() const override;
    bool IsMixedNumber() const override;
    bool IsEquation() const override;
    const TQVKExpr *FindDivision() const override;
    const TQVKExpr *FindOrderedPair() const override;
    TQVKExprPtr Clone() const override;
    TQVKExprPtr Normalize() const override;
    TQVKExprPtr Simplify(IQVKProblem *Problem, const QString &Format) const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

// An ordered pair "(first, second)".
class TQVKExprOrderedPair final : public TQVKExpr
{
public:
    static constexpr TQVKNodeKind Kind = TQVKNodeKind::OrderedPair;
    TQVKExprOrderedPair(TQVKExprPtr AFirst, TQVKExprPtr ASecond)
        : TQVKExpr(Kind), First(std::move(AFirst)), Second(std::move(ASecond))
    {
    }

    TQVKExprPtr First;
    TQVKExprPtr Second;

    void Evaluate(TQVKValue &Result) const override;
    void ToText(QString &Text) const override;
    int GetChildCount() const override;
    TQVKExpr *GetChild(int Index) const override;
    void SetChild(int Index, TQVKExprPtr Node) override;
    bool IsNumber() const override;
    bool IsConstant() const override;
    bool IsSimpleQuotient() const override;
    bool IsFraction() const override;
    bool IsReducedFraction() const override;
    bool IsNumericProduct() const override;
    bool IsInteger() const override;
    bool HasRequiredCommas() const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimilar(const TQVKExpr *Other, bool Option) const override;
    bool IsSimpleTerm() const override;
    bool IsMixedNumber() const override;
    bool IsEquation() const override;
    const TQVKExpr *FindDivision() const override;
    const TQVKExpr *FindOrderedPair() const override;
    TQVKExprPtr Clone() const override;
    TQVKExprPtr Normalize() const override;
    TQVKExprPtr Simplify(IQVKProblem *Problem, const QString &Format) const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;
};

// The left spine from Top: Top, its left operand while that is a binary
// node, that one's left operand while it is one, and so on; top first. The
// last node's left operand is no binary node (or is null).
std::vector<const TQVKExprBinary *> LeftSpineOf(const TQVKExprBinary &Top);

// Operator and relation names as the function-notation text writes them
// ("Add" .. "And", "GT" .. "ONLY"); empty for an unknown code.
QString BinaryOpName(int Op);
QString RelOpName(int Op);
