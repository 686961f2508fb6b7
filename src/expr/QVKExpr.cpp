#include "expr/QVKExpr.h"

#include "expr/FloatControl.h"
#include "expr/IQVKProblem.h"
#include "expr/QVKData.h"
#include "expr/QVKExprProgram.h"
#include "expr/QVKOrderedPairData.h"
#include "utils/KVStrUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <limits>
#include <unordered_map>
#include <typeinfo>

void QVKExprIndexError()
{
    throw EQVKExprError(QStringLiteral("Expression index out of bounds"));
}

QString BinaryOpName(int Op)
{
    static const char *const names[] = {"Add", "Subtract", "Multiply", "Divide", "Power",
                                        "Mod", "Nroot",    "Or",       "And"};
    return Op >= 0 && Op < 9 ? QString::fromLatin1(names[Op]) : QString();
}

QString RelOpName(int Op)
{
    static const char *const names[] = {"GT", "GE", "LT", "LE", "EQ", "NE", "CONTAINS", "ONLY"};
    return Op >= 0 && Op < 8 ? QString::fromLatin1(names[Op]) : QString();
}

// ---------------------------------------------------------------------------
// The numeric shortcut of evaluation

namespace {

// Stores an EvaluateFast answer in Result as the value it stands for.
void StoreAnswer(TQVKFastValue V, TQVKValue &Result)
{
    if (!V.Value)
        Result = TQVKValue::FromReal(V.Number);
    else if (V.Value != &Result)
        Result = *V.Value;
}

// What an operand is to arithmetic: a real or a formatted number works as
// its number, an integer as its number only next to one of those (two
// integers keep integer arithmetic), anything else takes the general rules.
enum TOperandClass { ocReal, ocIntegral, ocOther };

TOperandClass ClassOf(TQVKFastValue V)
{
    if (!V.Value || V.Value->IsData())
        return ocReal;
    if (V.Value->IsInteger() || V.Value->IsInt64())
        return ocIntegral;
    return ocOther;
}

double OperandNumber(TQVKFastValue V) { return ClassOf(V) == ocReal ? V.Number : V.Value->ToReal(); }

// The operand as a value of its own (a real is built only here).
TQVKValue OperandValue(TQVKFastValue V) { return V.Value ? *V.Value : TQVKValue::FromReal(V.Number); }

// Below this a base counts as zero for the power operator; above it a real
// base has the real power pow(B, E) whatever the exponent.
constexpr double kPowerZero = 1e-9;

} // namespace

TQVKFastValue TQVKExpr::EvaluateFast(TQVKValue &Scratch) const
{
    Evaluate(Scratch);
    return FastAnswer(Scratch);
}

std::vector<const TQVKExprBinary *> LeftSpineOf(const TQVKExprBinary &Top)
{
    std::vector<const TQVKExprBinary *> spine;
    for (const TQVKExprBinary *node = &Top; node;) {
        spine.push_back(node);
        node = node->Left && node->Left->IsBinaryNode() ? static_cast<const TQVKExprBinary *>(node->Left.get())
                                                        : nullptr;
    }
    return spine;
}

TQVKExprBinary::~TQVKExprBinary()
{
    // Destroying Left as a member would recurse once per link of a long
    // spine: take the links off one by one instead, each destroyed with
    // its left operand already detached.
    TQVKExprPtr link = std::move(Left);
    while (link && link->IsBinaryNode()) {
        TQVKExprPtr below = std::move(static_cast<TQVKExprBinary *>(link.get())->Left);
        link = std::move(below);
    }
}

// ---------------------------------------------------------------------------
// Base behaviour of the protocol

void TQVKExpr::ToText(QString &Text) const
{
    const char *mangled = typeid(*this).name();
    int status = 0;
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    Text = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
}

int TQVKExpr::GetChildCount() const { return 0; }
TQVKExpr *TQVKExpr::GetChild(int) const { QVKExprIndexError(); }
void TQVKExpr::SetChild(int, TQVKExprPtr) { QVKExprIndexError(); }
int TQVKExpr::GetEqualityMode() const { return 0; }

void TQVKExpr::GetDisplayValue(TQVKValue &Result) const
{
    QString text;
    ToMarkup(false, text);
    Result = TQVKValue::FromString(text);
}

bool TQVKExpr::IsNumber() const { return false; }
bool TQVKExpr::IsConstant() const { return false; }
bool TQVKExpr::IsSimpleQuotient() const { return false; }
bool TQVKExpr::IsFraction() const { return false; }
bool TQVKExpr::IsReducedFraction() const { return false; }
bool TQVKExpr::IsNumericProduct() const { return false; }
bool TQVKExpr::IsInteger() const { return false; }
bool TQVKExpr::HasRequiredCommas() const { return true; }
bool TQVKExpr::IsSimilar(const TQVKExpr *Other, bool) const { return Equals(Other); }
bool TQVKExpr::IsSimpleTerm() const { return false; }
bool TQVKExpr::IsMixedNumber() const { return false; }
bool TQVKExpr::IsEquation() const { return false; }
const TQVKExpr *TQVKExpr::FindDivision() const { return nullptr; }
const TQVKExpr *TQVKExpr::FindOrderedPair() const { return nullptr; }
TQVKExprPtr TQVKExpr::Normalize() const { return Clone(); }
TQVKExprPtr TQVKExpr::Simplify(IQVKProblem *, const QString &) const { return Clone(); }

// ---------------------------------------------------------------------------
// Literal

void TQVKExprLiteral::Evaluate(TQVKValue &Result) const { Result = Value; }

TQVKFastValue TQVKExprLiteral::EvaluateFast(TQVKValue &) const { return FastAnswer(Value); }

TQVKExprPtr TQVKExprLiteral::Clone() const { return std::make_unique<TQVKExprLiteral>(Value, SourceText); }

// ---------------------------------------------------------------------------
// List

int TQVKExprList::Add(TQVKExprPtr Node)
{
    Items.push_back(std::move(Node));
    return int(Items.size()) - 1;
}

void TQVKExprList::Evaluate(TQVKValue &Result) const
{
    TQVKValueArray values;
    values.reserve(Items.size());
    for (const TQVKExprPtr &item : Items) {
        TQVKValue v;
        item->Evaluate(v);
        values.push_back(std::move(v));
    }
    Result = TQVKValue::FromArray(std::move(values));
}

int TQVKExprList::GetChildCount() const { return int(Items.size()); }

TQVKExpr *TQVKExprList::GetChild(int Index) const
{
    if (Index < 0 || Index >= int(Items.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return Items[size_t(Index)].get();
}

void TQVKExprList::SetChild(int Index, TQVKExprPtr Node)
{
    TQVKExprEdited();
    if (Index >= 0 && Index < int(Items.size()))
        Items[size_t(Index)] = std::move(Node);
    else if (Index == int(Items.size()))
        Items.push_back(std::move(Node));
    else
        throw EQVKExprError(QStringLiteral("Can not add expression at position %1").arg(Index));
}

void TQVKExprList::GetDisplayValue(TQVKValue &Result) const
{
    TQVKValueArray values;
    values.reserve(Items.size());
    for (const TQVKExprPtr &item : Items) {
        TQVKValue v;
        item->GetDisplayValue(v);
        values.push_back(std::move(v));
    }
    Result = TQVKValue::FromArray(std::move(values));
}

TQVKExprPtr TQVKExprList::Clone() const
{
    auto copy = std::make_unique<TQVKExprList>();
    copy->Items.reserve(Items.size());
    for (const TQVKExprPtr &item : Items)
        copy->Items.push_back(item->Clone());
    return copy;
}

// ---------------------------------------------------------------------------
// Fixed-arity children

namespace {

template <size_t N>
TQVKExpr *ChildAt(const TQVKExprPtr *const (&Kids)[N], int Index)
{
    if (Index < 0 || Index >= int(N))
        QVKExprIndexError();
    return Kids[Index]->get();
}

template <size_t N>
void SetChildAt(TQVKExprPtr *const (&Kids)[N], int Index, TQVKExprPtr Node)
{
    if (Index < 0 || Index >= int(N))
        QVKExprIndexError();
    TQVKExprEdited();
    *Kids[Index] = std::move(Node);
}

} // namespace

int TQVKExprBinary::GetChildCount() const { return 2; }
TQVKExpr *TQVKExprBinary::GetChild(int Index) const
{
    const TQVKExprPtr *const kids[] = {&Left, &Right};
    return ChildAt(kids, Index);
}
void TQVKExprBinary::SetChild(int Index, TQVKExprPtr Node)
{
    TQVKExprPtr *const kids[] = {&Left, &Right};
    SetChildAt(kids, Index, std::move(Node));
}

int TQVKExprRelational::GetChildCount() const { return 2; }
TQVKExpr *TQVKExprRelational::GetChild(int Index) const
{
    const TQVKExprPtr *const kids[] = {&Left, &Right};
    return ChildAt(kids, Index);
}
void TQVKExprRelational::SetChild(int Index, TQVKExprPtr Node)
{
    TQVKExprPtr *const kids[] = {&Left, &Right};
    SetChildAt(kids, Index, std::move(Node));
}

int TQVKExprUnary::GetChildCount() const { return 1; }
TQVKExpr *TQVKExprUnary::GetChild(int Index) const
{
    const TQVKExprPtr *const kids[] = {&Operand};
    return ChildAt(kids, Index);
}
void TQVKExprUnary::SetChild(int Index, TQVKExprPtr Node)
{
    TQVKExprPtr *const kids[] = {&Operand};
    SetChildAt(kids, Index, std::move(Node));
}

int TQVKExprParen::GetChildCount() const { return 1; }
TQVKExpr *TQVKExprParen::GetChild(int Index) const
{
    const TQVKExprPtr *const kids[] = {&Inner};
    return ChildAt(kids, Index);
}
void TQVKExprParen::SetChild(int Index, TQVKExprPtr Node)
{
    TQVKExprPtr *const kids[] = {&Inner};
    SetChildAt(kids, Index, std::move(Node));
}

int TQVKExprMixedNum::GetChildCount() const { return 3; }
TQVKExpr *TQVKExprMixedNum::GetChild(int Index) const
{
    const TQVKExprPtr *const kids[] = {&Whole, &Numerator, &Denominator};
    return ChildAt(kids, Index);
}
void TQVKExprMixedNum::SetChild(int Index, TQVKExprPtr Node)
{
    TQVKExprPtr *const kids[] = {&Whole, &Numerator, &Denominator};
    SetChildAt(kids, Index, std::move(Node));
}

int TQVKExprOrderedPair::GetChildCount() const { return 2; }
TQVKExpr *TQVKExprOrderedPair::GetChild(int Index) const
{
    const TQVKExprPtr *const kids[] = {&First, &Second};
    return ChildAt(kids, Index);
}
void TQVKExprOrderedPair::SetChild(int Index, TQVKExprPtr Node)
{
    TQVKExprPtr *const kids[] = {&First, &Second};
    SetChildAt(kids, Index, std::move(Node));
}

// ---------------------------------------------------------------------------
// Binary operator, unary operator, parentheses, mixed number, ordered pair

void TQVKExprBinary::Evaluate(TQVKValue &Result) const
{
    double x;
    if (RunCompiled(x)) {
        Result = TQVKValue::FromReal(x);
        return;
    }
    StoreAnswer(EvaluateFast(Result), Result);
}

namespace {

// Everything the binary node's common path leaves to the general rules:
// integers next to reals, powers, and any operand that is no plain number.
// Kept apart so that the common path stays a small function.
[[gnu::noinline]] TQVKFastValue BinaryOperands(int Op, TQVKFastValue L, TQVKFastValue R, TQVKValue &Scratch)
{
    // Numbers whose result the value model would make a real anyway are
    // still worked in doubles: + - * / when a real or formatted number takes
    // part (or any division), and a power of a base clearly above zero.
    const TOperandClass cl = ClassOf(L), cr = ClassOf(R);
    if (cl != ocOther && cr != ocOther) {
        if (Op <= boDivide && (cl == ocReal || cr == ocReal || Op == boDivide))
            return {nullptr, ValueRealArithmetic(Op, OperandNumber(L), OperandNumber(R))};
        if (Op == boPower) {
            const double base = OperandNumber(L);
            if (base > kPowerZero) {
                const double exponent = OperandNumber(R);
                return {nullptr, CheckFloatResult(RealPower(base, exponent), base, exponent)};
            }
        }
    }
    // The result is built before it replaces Scratch, which may be an
    // operand.
    Scratch = ValueBinaryOp(Op, OperandValue(L), OperandValue(R));
    return TQVKExpr::FastAnswer(Scratch);
}

// The right operand of Op evaluated into a value of its own, because the
// left operand's answer lives in Scratch. Kept apart so that the common
// path needs no second value on its frame.
[[gnu::noinline]] TQVKFastValue RightApart(int Op, TQVKFastValue L, const TQVKExpr &Right, TQVKValue &Scratch)
{
    TQVKValue rightScratch;
    const TQVKFastValue r = Right.EvaluateFast(rightScratch);
    if (Op <= boDivide && ClassOf(L) == ocReal && ClassOf(r) == ocReal)
        return {nullptr, ValueRealArithmetic(Op, L.Number, r.Number)};
    return BinaryOperands(Op, L, r, Scratch);
}

// Op on the values of two nodes, left first, as the binary node works it.
// An answer points into the scratch value it was given or at a value the
// tree keeps, so a left answer that is a bare number or a kept value leaves
// Scratch free for the right operand.
TQVKFastValue EvaluateOperator(int Op, const TQVKExpr &Left, const TQVKExpr &Right, TQVKValue &Scratch)
{
    const TQVKFastValue l = Left.EvaluateFast(Scratch);
    if (l.Value == &Scratch)
        return RightApart(Op, l, Right, Scratch);
    const TQVKFastValue r = Right.EvaluateFast(Scratch);
    if (Op <= boDivide && ClassOf(l) == ocReal && ClassOf(r) == ocReal)
        return {nullptr, ValueRealArithmetic(Op, l.Number, r.Number)};
    return BinaryOperands(Op, l, r, Scratch);
}

} // namespace

namespace {

// One node of a spine worked on the answer L of its left operand: the
// binary node's evaluation after its left operand.
inline TQVKFastValue SpineStep(const TQVKExprBinary &Node, TQVKFastValue L, TQVKValue &Scratch)
{
    if (L.Value == &Scratch) [[unlikely]]
        return RightApart(Node.Op, L, *Node.Right, Scratch);
    const TQVKFastValue r = Node.Right->EvaluateFast(Scratch);
    if (Node.Op <= boDivide && ClassOf(L) == ocReal && ClassOf(r) == ocReal)
        return {nullptr, ValueRealArithmetic(Node.Op, L.Number, r.Number)};
    return BinaryOperands(Node.Op, L, r, Scratch);
}

// The rest of a long spine: gathered (on the frame while it is short) and
// worked from its bottom up, the same steps in the same order as the
// recursion would take them.
[[gnu::noinline]] TQVKFastValue EvaluateSpine(const TQVKExprBinary &Top, TQVKValue &Scratch)
{
    constexpr int kOnFrame = 24;
    const TQVKExprBinary *onFrame[kOnFrame];
    std::vector<const TQVKExprBinary *> long_;
    const TQVKExprBinary *node = &Top;
    int count = 0;
    for (;;) {
        if (count < kOnFrame) {
            onFrame[count] = node;
        } else {
            if (count == kOnFrame)
                long_.assign(onFrame, onFrame + kOnFrame);
            long_.push_back(node);
        }
        ++count;
        if (!node->Left->IsBinaryNode())
            break;
        node = static_cast<const TQVKExprBinary *>(node->Left.get());
    }
    const TQVKExprBinary *const *spine = count <= kOnFrame ? onFrame : long_.data();
    TQVKFastValue answer = spine[count - 1]->Left->EvaluateFast(Scratch);
    for (int i = count - 1; i >= 0; --i)
        answer = SpineStep(*spine[i], answer, Scratch);
    return answer;
}

} // namespace

namespace {

// A binary node whose left operand is a binary node too. The first links
// of the spine are worked by plain recursion, which costs less than
// gathering them when the spine is short, as in most formulas; from this
// many links down the rest is gathered by EvaluateSpine, so a long chain
// costs a bounded depth.
constexpr int kSpineRecursion = 16;

TQVKFastValue EvaluateLink(const TQVKExprBinary &Node, TQVKValue &Scratch, int Depth)
{
    TQVKFastValue l;
    if (!Node.Left->IsBinaryNode())
        l = Node.Left->EvaluateFast(Scratch);
    else if (Depth < kSpineRecursion)
        l = EvaluateLink(static_cast<const TQVKExprBinary &>(*Node.Left), Scratch, Depth + 1);
    else
        l = EvaluateSpine(static_cast<const TQVKExprBinary &>(*Node.Left), Scratch);
    return SpineStep(Node, l, Scratch);
}

// Apart, so that a node without a spine below keeps a small frame.
[[gnu::noinline]] TQVKFastValue EvaluateSpineTop(const TQVKExprBinary &Node, TQVKValue &Scratch)
{
    return SpineStep(Node, EvaluateLink(static_cast<const TQVKExprBinary &>(*Node.Left), Scratch, 1), Scratch);
}

} // namespace

TQVKFastValue TQVKExprBinary::EvaluateFast(TQVKValue &Scratch) const
{
    if (Left->IsBinaryNode())
        return EvaluateSpineTop(*this, Scratch);
    // EvaluateOperator written out: reading Op only after the operands are
    // evaluated keeps one register fewer to save on every node.
    const TQVKFastValue l = Left->EvaluateFast(Scratch);
    if (l.Value == &Scratch) [[unlikely]]
        return RightApart(Op, l, *Right, Scratch);
    const TQVKFastValue r = Right->EvaluateFast(Scratch);
    if (Op <= boDivide && ClassOf(l) == ocReal && ClassOf(r) == ocReal)
        return {nullptr, ValueRealArithmetic(Op, l.Number, r.Number)};
    return BinaryOperands(Op, l, r, Scratch);
}

TQVKExprPtr TQVKExprBinary::Clone() const
{
    const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*this);
    TQVKExprPtr copy = spine.back()->Left ? spine.back()->Left->Clone() : nullptr;
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        const TQVKExprBinary &node = **it;
        auto link = std::make_unique<TQVKExprBinary>(node.Op, std::move(copy), node.Right->Clone());
        link->OperatorText = node.OperatorText;
        copy = std::move(link);
    }
    return copy;
}

void TQVKExprUnary::Evaluate(TQVKValue &Result) const
{
    double x;
    if (RunCompiled(x)) {
        Result = TQVKValue::FromReal(x);
        return;
    }
    StoreAnswer(EvaluateFast(Result), Result);
}

TQVKFastValue TQVKExprUnary::EvaluateFast(TQVKValue &Scratch) const
{
    const TQVKFastValue v = Operand->EvaluateFast(Scratch);
    switch (Op) {
    case uoMinus:
        // The negative of a real or formatted number is a real.
        if (ClassOf(v) == ocReal)
            return {nullptr, -v.Number};
        Scratch = ValueNegate(*v.Value);
        break;
    case uoNot:
        Scratch = ValueNot(OperandValue(v));
        break;
    default:
        throw EQVKExprError(QStringLiteral("invalid unary operation"));
    }
    return FastAnswer(Scratch);
}

TQVKExprPtr TQVKExprUnary::Clone() const { return std::make_unique<TQVKExprUnary>(Op, Operand->Clone()); }

void TQVKExprParen::Evaluate(TQVKValue &Result) const { Inner->Evaluate(Result); }

TQVKFastValue TQVKExprParen::EvaluateFast(TQVKValue &Scratch) const { return Inner->EvaluateFast(Scratch); }

TQVKExprPtr TQVKExprParen::Clone() const { return std::make_unique<TQVKExprParen>(Inner->Clone()); }

void TQVKExprMixedNum::Evaluate(TQVKValue &Result) const
{
    TQVKValue whole, numerator, denominator;
    Whole->Evaluate(whole);
    Numerator->Evaluate(numerator);
    Denominator->Evaluate(denominator);
    const TQVKValue fraction = ValueBinaryOp(boDivide, TQVKValue::FromReal(numerator.ToReal()), denominator);
    Result = ValueBinaryOp(boAdd, whole, fraction);
}

TQVKExprPtr TQVKExprMixedNum::Clone() const
{
    return std::make_unique<TQVKExprMixedNum>(Whole->Clone(), Numerator->Clone(), Denominator->Clone());
}

void TQVKExprOrderedPair::Evaluate(TQVKValue &Result) const
{
    TQVKValue first, second;
    Second->Evaluate(second);
    First->Evaluate(first);
    Result = TQVKValue::FromOrderedPair(first, second);
}

TQVKExprPtr TQVKExprOrderedPair::Clone() const
{
    return std::make_unique<TQVKExprOrderedPair>(First->Clone(), Second->Clone());
}

// ---------------------------------------------------------------------------
// Relation

namespace {

QString AsciiUpper(QString Text)
{
    for (QChar &c : Text)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - 32);
    return Text;
}

bool AsciiEqualsIgnoreCase(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A.at(i).unicode(), b = B.at(i).unicode();
        if (a >= u'a' && a <= u'z')
            a = char16_t(a - 32);
        if (b >= u'a' && b <= u'z')
            b = char16_t(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

// Strings, also inside arrays, become their equation-safe form so that a
// response and a value compare in the same spelling.
void EscapeStrings(TQVKValue &V)
{
    if (V.IsString()) {
        V = TQVKValue::FromString(EscapeEquationText(V.AsString()));
    } else if (V.IsArray()) {
        TQVKValueArray items = V.AsArray();
        for (TQVKValue &item : items)
            EscapeStrings(item);
        V = TQVKValue::FromArray(std::move(items));
    }
}

bool IsAllText(const TQVKValue &V)
{
    if (V.IsString())
        return true;
    if (!V.IsArray())
        return false;
    for (const TQVKValue &item : V.AsArray())
        if (!IsAllText(item))
            return false;
    return true;
}

// Every value that has a text form becomes that text upper-cased (ASCII).
void UpperCaseAll(TQVKValue &V)
{
    if (V.IsArray()) {
        TQVKValueArray items = V.AsArray();
        for (TQVKValue &item : items)
            UpperCaseAll(item);
        V = TQVKValue::FromArray(std::move(items));
        return;
    }
    QString text;
    try {
        text = V.ToText();
    } catch (const Exception &) {
        return; // no text form: left as it is
    }
    V = TQVKValue::FromString(AsciiUpper(text));
}

void UnwrapSingleItem(TQVKValue &V)
{
    if (V.IsArray() && V.Count() == 1) {
        const TQVKValue item = V.Item(0);
        V = item;
    }
}

} // namespace

namespace {

// The pool of CONTAINS and ONLY: the texts of the left list's items, from
// which every right item takes the first entry, in list order, that equals
// it. Searching the pool from its start for every item would take time
// proportional to the product of the two lengths (seconds for lists of ten
// thousand numbers, which an answer can ask for in a few characters), so
// the entries are indexed by what decides the comparison for each kind of
// right item:
//  - a string, an empty value or a formatted number equals exactly the
//    entries with the same text (with the text upper-cased in mode 1, for
//    every kind of item): a hash of the texts;
//  - a plain number (real, integer, boolean) compares with an entry's text
//    read as a number, within the relative tolerance, and an entry that is
//    no number fails the comparison: the entries' numbers sorted, where the
//    entries within the tolerance of a finite number form one run, and a
//    tree of the first live entry over every stretch of that order (an
//    infinity equals every infinity, of either sign, and nothing else);
//  - a null item equals nothing.
// Every other item (pairs, complex values, arrays, and everything in mode
// 2, where the answer evaluator decides) is compared entry by entry, live
// entries only. Either way the entry taken, and any failure raised, are
// those of the search from the start: the index answers the first entry
// that equals the item or whose comparison would fail, whichever comes
// first, and the failure is then raised by that very comparison.
class TListPool
{
public:
    TListPool(const TQVKExprRelational &Relation, const TQVKValueArray &Left, int Mode)
        : m_Relation(Relation), m_Mode(Mode)
    {
        m_Values.reserve(Left.size());
        for (const TQVKValue &item : Left)
            m_Values.push_back(TQVKValue::FromString(item.ToText()));
        m_Alive.assign(m_Values.size(), 1);
        m_Live = int(m_Values.size());
        m_Next.resize(m_Values.size() + 1);
        for (size_t i = 0; i <= m_Values.size(); ++i)
            m_Next[i] = int(i);
    }

    int Live() const { return m_Live; }

    // The entry Item takes, or -1.
    int Find(const TQVKValue &Item)
    {
        if (m_Live == 0)
            return -1; // nothing is compared
        if (m_Mode == 1)
            return FindText(AsciiUpper(Item.ToText()));
        if (m_Mode != 0)
            return Scan(Item);
        switch (Item.Kind()) {
        case TQVKValueKind::String:
            return FindText(Item.AsString());
        case TQVKValueKind::Empty:
            return FindText(QString());
        case TQVKValueKind::Data:
            return FindText(Item.AsData().Formatted);
        case TQVKValueKind::Null:
            return -1;
        case TQVKValueKind::Boolean:
        case TQVKValueKind::Integer:
        case TQVKValueKind::Int64:
        case TQVKValueKind::Real:
            return FindNumber(Item);
        default:
            return Scan(Item);
        }
    }

    void Remove(int Index)
    {
        m_Alive[size_t(Index)] = 0;
        --m_Live;
        m_Next[size_t(Index)] = Index + 1;
        if (!m_GroupOf.empty() && m_GroupOf[size_t(Index)] >= 0)
            UpdateGroup(m_GroupOf[size_t(Index)]);
    }

private:
    struct TRun
    {
        std::vector<int> Entries; // ascending
        size_t Cursor = 0;        // entries before it are taken
    };

    // The first live entry at or after Index (the pool's size if none).
    int NextLive(int Index)
    {
        int root = Index;
        while (m_Next[size_t(root)] != root)
            root = m_Next[size_t(root)];
        while (m_Next[size_t(Index)] != root) {
            const int next = m_Next[size_t(Index)];
            m_Next[size_t(Index)] = root;
            Index = next;
        }
        return root;
    }

    int FrontOf(TRun &Run) const
    {
        while (Run.Cursor < Run.Entries.size() && !m_Alive[size_t(Run.Entries[Run.Cursor])])
            ++Run.Cursor;
        return Run.Cursor < Run.Entries.size() ? Run.Entries[Run.Cursor] : -1;
    }

    int Scan(const TQVKValue &Item)
    {
        const int n = int(m_Values.size());
        for (int i = NextLive(0); i < n; i = NextLive(i + 1))
            if (m_Relation.ValuesEqual(m_Values[size_t(i)], Item, m_Mode))
                return i;
        return -1;
    }

    int FindText(const QString &Key)
    {
        if (!m_TextsBuilt) {
            m_TextsBuilt = true;
            for (size_t i = 0; i < m_Values.size(); ++i) {
                const QString &text = m_Values[i].AsString();
                m_Texts[m_Mode == 1 ? AsciiUpper(text) : text].Entries.push_back(int(i));
            }
        }
        const auto it = m_Texts.find(Key);
        return it == m_Texts.end() ? -1 : FrontOf(it->second);
    }

    void BuildNumbers()
    {
        m_NumbersBuilt = true;
        std::vector<std::pair<double, int>> numbers;
        m_GroupOf.assign(m_Values.size(), -1);
        for (size_t i = 0; i < m_Values.size(); ++i) {
            double v = 0.0;
            try {
                v = m_Values[i].ToReal();
            } catch (const Exception &) {
                m_Failing.Entries.push_back(int(i));
                continue;
            }
            if (std::isinf(v))
                m_Infinite.Entries.push_back(int(i));
            else if (!std::isnan(v)) // NaN equals nothing, and fails nothing
                numbers.emplace_back(v, int(i));
        }
        std::sort(numbers.begin(), numbers.end());
        for (const auto &[value, index] : numbers) {
            if (m_Numbers.empty() || !(m_Numbers.back() == value)) {
                m_Numbers.push_back(value);
                m_Groups.emplace_back();
            }
            m_Groups.back().Entries.push_back(index);
            m_GroupOf[size_t(index)] = int(m_Groups.size()) - 1;
        }
        m_Width = 1;
        while (m_Width < m_Groups.size())
            m_Width *= 2;
        m_Tree.assign(2 * m_Width, kNone);
        for (size_t g = 0; g < m_Groups.size(); ++g)
            m_Tree[m_Width + g] = FrontOrNone(m_Groups[g]);
        for (size_t k = m_Width - 1; k >= 1; --k)
            m_Tree[k] = std::min(m_Tree[2 * k], m_Tree[2 * k + 1]);
    }

    int FrontOrNone(TRun &Run) const
    {
        const int front = FrontOf(Run);
        return front < 0 ? kNone : front;
    }

    void UpdateGroup(int Group)
    {
        size_t k = m_Width + size_t(Group);
        m_Tree[k] = FrontOrNone(m_Groups[size_t(Group)]);
        for (k /= 2; k >= 1; k /= 2)
            m_Tree[k] = std::min(m_Tree[2 * k], m_Tree[2 * k + 1]);
    }

    // The first live entry among the groups [From, To).
    int FirstIn(size_t From, size_t To) const
    {
        int best = kNone;
        for (size_t lo = From + m_Width, hi = To + m_Width; lo < hi; lo /= 2, hi /= 2) {
            if (lo & 1)
                best = std::min(best, m_Tree[lo++]);
            if (hi & 1)
                best = std::min(best, m_Tree[--hi]);
        }
        return best;
    }

    int FindNumber(const TQVKValue &Item)
    {
        if (!m_NumbersBuilt)
            BuildNumbers();
        const double x = Item.ToReal();
        int match = kNone;
        if (std::isinf(x)) {
            // An infinity is within any tolerance of an infinity of either
            // sign, and of no finite number.
            match = FrontOrNone(m_Infinite);
        } else if (!std::isnan(x) && !m_Numbers.empty()) {
            // How the comparison of two finite reals goes: below x, equal
            // only from some number up to x; from x up, equal only up to
            // some number. So the equal numbers are one run around x.
            auto equal = [x](double A) { return ValueCompareReals(A, x, kQVKRealTolerance) == 0; };
            const size_t split = size_t(std::lower_bound(m_Numbers.begin(), m_Numbers.end(), x) - m_Numbers.begin());
            size_t lo = 0, hi = split;
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (equal(m_Numbers[mid]))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            const size_t from = lo;
            lo = split;
            hi = m_Numbers.size();
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (equal(m_Numbers[mid]))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            match = FirstIn(from, lo);
        }
        const int failing = FrontOf(m_Failing);
        if (failing >= 0 && failing < match) {
            // This comparison fails as the search from the start fails.
            if (m_Relation.ValuesEqual(m_Values[size_t(failing)], Item, m_Mode))
                return failing;
            return Scan(Item);
        }
        return match == kNone ? -1 : match;
    }

    static constexpr int kNone = std::numeric_limits<int>::max();

    const TQVKExprRelational &m_Relation;
    const int m_Mode;
    TQVKValueArray m_Values; // the entries, as strings
    std::vector<char> m_Alive;
    int m_Live = 0;
    std::vector<int> m_Next; // a chain towards the next live entry

    bool m_TextsBuilt = false;
    std::unordered_map<QString, TRun> m_Texts;

    bool m_NumbersBuilt = false;
    std::vector<double> m_Numbers; // distinct finite numbers, ascending
    std::vector<TRun> m_Groups;    // the entries of each number
    std::vector<int> m_GroupOf;    // entry to group, -1 for none
    TRun m_Failing;                // entries that are no number
    TRun m_Infinite;               // entries that are an infinity
    size_t m_Width = 1;
    std::vector<int> m_Tree;       // first live entry over stretches of groups
};

} // namespace

bool TQVKExprRelational::ListMatch(const TQVKValue &L, const TQVKValue &R, bool Only, int Mode) const
{
    if (!L.IsArray() || !R.IsArray())
        throw EQVKExprError(Only ? QStringLiteral("Need a list on each side of an ONLY operator.")
                                 : QStringLiteral("Need a list on each side of a CONTAINS operator."));
    // Each right element takes a distinct left element, compared as the
    // left element's text, so duplicates count.
    TListPool pool(*this, L.AsArray(), Mode);
    for (const TQVKValue &item : R.AsArray()) {
        const int entry = pool.Find(item);
        if (entry < 0)
            return false;
        pool.Remove(entry);
    }
    return !Only || pool.Live() == 0;
}

bool TQVKExprRelational::ValuesEqual(const TQVKValue &L, const TQVKValue &R, int Mode) const
{
    switch (Mode) {
    case 1:
        return AsciiEqualsIgnoreCase(L.ToText(), R.ToText());
    case 2:
        if (!Problem)
            return false;
        try {
            return Problem->CheckEquivalent(L.ToText(), R.ToText());
        } catch (const Exception &e) {
            Problem->LogMessage(QStringLiteral("Error in equals:") + e.Message);
            return false;
        }
    default:
        return ValueEquals(L, R);
    }
}

void TQVKExprRelational::Evaluate(TQVKValue &Result) const
{
    if (EquationMode && Op == roEQ) {
        // Answer checks evaluate an equation at many sample points.
        double x;
        if (RunCompiled(x)) {
            Result = TQVKValue::FromReal(x);
            return;
        }
        StoreAnswer(EvaluateOperator(boSubtract, *Left, *Right, Result), Result);
        return;
    }
    if (Op > roOnly)
        throw EQVKExprError(QStringLiteral("invalid relational operation"));

    int mode = 0;
    if (Op == roEQ || Op == roNE || Op == roContains || Op == roOnly)
        mode = Left->GetEqualityMode();
    TQVKValue l, r;
    if (mode != 0) {
        Left->GetDisplayValue(l);
        Right->GetDisplayValue(r);
    } else {
        Left->Evaluate(l);
        Right->Evaluate(r);
    }

    EscapeStrings(l);
    EscapeStrings(r);
    if (IsAllText(l) || IsAllText(r)) {
        UpperCaseAll(l);
        UpperCaseAll(r);
    }
    const bool listMatch = Op == roContains || Op == roOnly;
    if (!listMatch) {
        UnwrapSingleItem(l);
        UnwrapSingleItem(r);
    }

    bool answer = false;
    switch (Op) {
    case roGT:
        answer = ValueCompare(l, r) > 0;
        break;
    case roGE:
        answer = ValueCompare(l, r) >= 0;
        break;
    case roLT:
        answer = ValueCompare(l, r) < 0;
        break;
    case roLE:
        answer = ValueCompare(l, r) <= 0;
        break;
    case roEQ:
        answer = ValuesEqual(l, r, mode);
        break;
    case roNE:
        answer = !ValuesEqual(l, r, mode);
        break;
    default:
        answer = ListMatch(l, r, Op == roOnly, mode);
        break;
    }
    Result = TQVKValue::FromBoolean(answer);
}

TQVKExprPtr TQVKExprRelational::Clone() const
{
    return std::make_unique<TQVKExprRelational>(Problem, Op, Left->Clone(), Right->Clone(), false);
}
