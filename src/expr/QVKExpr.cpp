#include "expr/QVKExpr.h"

#include "expr/FloatControl.h"
#include "expr/IQVKProblem.h"
#include "expr/QVKData.h"
#include "expr/QVKOrderedPairData.h"
#include "utils/KVStrUtils.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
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

void TQVKExprBinary::Evaluate(TQVKValue &Result) const { StoreAnswer(EvaluateFast(Result), Result); }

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
                return {nullptr, CheckFloatResult(std::pow(base, exponent), base, exponent)};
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

TQVKFastValue TQVKExprBinary::EvaluateFast(TQVKValue &Scratch) const
{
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
    auto copy = std::make_unique<TQVKExprBinary>(Op, Left->Clone(), Right->Clone());
    copy->OperatorText = OperatorText;
    return copy;
}

void TQVKExprUnary::Evaluate(TQVKValue &Result) const { StoreAnswer(EvaluateFast(Result), Result); }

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
    default: {
        const bool only = Op == roOnly;
        if (!l.IsArray() || !r.IsArray())
            throw EQVKExprError(only ? QStringLiteral("Need a list on each side of an ONLY operator.")
                                     : QStringLiteral("Need a list on each side of a CONTAINS operator."));
        // Each right element takes a distinct left element, compared as the
        // left element's text, so duplicates count.
        std::vector<QString> pool;
        pool.reserve(size_t(l.Count()));
        for (const TQVKValue &item : l.AsArray())
            pool.push_back(item.ToText());
        answer = true;
        for (const TQVKValue &item : r.AsArray()) {
            bool found = false;
            for (size_t i = 0; i < pool.size(); ++i) {
                if (ValuesEqual(TQVKValue::FromString(pool[i]), item, mode)) {
                    pool.erase(pool.begin() + std::ptrdiff_t(i));
                    found = true;
                    break;
                }
            }
            if (!found) {
                answer = false;
                break;
            }
        }
        if (answer && only)
            answer = pool.empty();
        break;
    }
    }
    Result = TQVKValue::FromBoolean(answer);
}

TQVKExprPtr TQVKExprRelational::Clone() const
{
    return std::make_unique<TQVKExprRelational>(Problem, Op, Left->Clone(), Right->Clone(), false);
}
