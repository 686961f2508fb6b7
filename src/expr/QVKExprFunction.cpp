#include "expr/QVKExprFunction.h"

#include "expr/FloatControl.h"
#include "expr/IQVKProblem.h"
#include "expr/KVFinancial.h"
#include "expr/QVKExprProgram.h"
#include "expr/QVKData.h"
#include "utils/KVMath.h"

#include <QStringList>
#include <QVarLengthArray>

#include <cmath>
#include <complex>
#include <limits>

namespace {

const char *const FunctionNames[QVKFunctionCount] = {
    "abs",     "sin",     "cos",     "tan",     "arcsin",  "arccos",    "arctan",  "exp",     "log",     "sqrt",
    "ln",      "floor",   "ceil",    "logx",    "rtx",     "gcf",       "div",     "mod",     "min",     "max",
    "perm",    "comb",    "simpab",  "simpba",  "gcs",     "gcsr",      "lcm",     "trunc",   "round",   "fact",
    "divx",    "sec",     "csc",     "cot",     "arcsec",  "arccsc",    "arccot",  "IfThen",  "FillArray",
    "SubArray", "Frac2Mnum", "EqCase", "NEqCase", "sinh",  "cosh",      "tanh",    "csch",    "sech",    "coth",
    "arcsinh", "arccosh", "arctanh", "arccsch", "arcsech", "arccoth"};

using Complex = std::complex<double>;

// The one-argument functions of the complex plane. Reals enter with
// imaginary part 0 and the caller's complex reduction turns results without
// imaginary part back into reals, so sqrt(-4) stays 2i while sqrt(4) is 2.
Complex ComplexFunction(int Code, Complex z)
{
    const Complex one(1.0, 0.0);
    switch (Code) {
    case fnSin: return std::sin(z);
    case fnCos: return std::cos(z);
    case fnTan: return std::tan(z);
    case fnArcSin: return std::asin(z);
    case fnArcCos: return std::acos(z);
    case fnArcTan: return std::atan(z);
    case fnExp: return std::exp(z);
    case fnSqrt: return std::sqrt(z);
    case fnLn: return std::log(z);
    case fnSec: return StrictDivide(one, std::cos(z));
    case fnCsc: return StrictDivide(one, std::sin(z));
    case fnCot: return StrictDivide(one, std::tan(z));
    case fnArcSec: return std::acos(StrictDivide(one, z));
    case fnArcCsc: return std::asin(StrictDivide(one, z));
    case fnArcCot: return std::atan(StrictDivide(one, z));
    case fnSinh: return std::sinh(z);
    case fnCosh: return std::cosh(z);
    case fnTanh: return std::tanh(z);
    case fnCsch: return StrictDivide(one, std::sinh(z));
    case fnSech: return StrictDivide(one, std::cosh(z));
    case fnCoth: return StrictDivide(one, std::tanh(z));
    case fnArcSinh: return std::asinh(z);
    case fnArcCosh: return std::acosh(z);
    case fnArcTanh: return std::atanh(z);
    case fnArcCsch: return std::asinh(StrictDivide(one, z));
    case fnArcSech: return std::acosh(StrictDivide(one, z));
    case fnArcCoth: return std::atanh(StrictDivide(one, z));
    default: return z;
    }
}

} // namespace

bool IsComplexFunction(int Code)
{
    switch (Code) {
    case fnSin: case fnCos: case fnTan: case fnArcSin: case fnArcCos: case fnArcTan: case fnExp: case fnSqrt:
    case fnLn: case fnSec: case fnCsc: case fnCot: case fnArcSec: case fnArcCsc: case fnArcCot: case fnSinh:
    case fnCosh: case fnTanh: case fnCsch: case fnSech: case fnCoth: case fnArcSinh: case fnArcCosh:
    case fnArcTanh: case fnArcCsch: case fnArcSech: case fnArcCoth:
        return true;
    default:
        return false;
    }
}

namespace {

// A whole number as a value: an integer when it fits in 32 bits, else a real
// (a wrapped integer would be a plainly wrong floor of 3e9).
TQVKValue WholeValue(double X)
{
    if (X >= -2147483648.0 && X <= 2147483647.0)
        return TQVKValue::FromInteger(std::int32_t(X));
    return TQVKValue::FromReal(X);
}

TQVKValue RealValue(long double X)
{
    return TQVKValue::FromReal(double(X));
}

// The result R of rounding or truncating X to a power of ten. A power beyond
// the range of reals overflows, and so does a result beyond that of
// doubles; the routines answer the first with NaN, so under strict
// arithmetic a finite X with a result that is not finite raises the
// overflow instead.
TQVKValue DigitsValue(long double R, double X)
{
    const double r = double(R);
    if (!std::isfinite(r))
        CheckFloatResult(HUGE_VAL, X);
    return TQVKValue::FromReal(r);
}

// Literal holding a whole number, as the normal forms build them.
TQVKExprPtr IntLiteral(qint64 X)
{
    if (X >= std::numeric_limits<std::int32_t>::min() && X <= std::numeric_limits<std::int32_t>::max())
        return std::make_unique<TQVKExprLiteral>(TQVKValue::FromInteger(std::int32_t(X)));
    return std::make_unique<TQVKExprLiteral>(TQVKValue::FromInt64(X));
}

TQVKExprPtr Binary(int Op, TQVKExprPtr L, TQVKExprPtr R)
{
    return std::make_unique<TQVKExprBinary>(Op, std::move(L), std::move(R));
}

// Whether X is whole in the single-precision sense of Frac2Mnum: X and its
// truncation, both as floats, differ by at most 1e-4 of the smaller one.
bool SingleIsWhole(double X)
{
    const float x = float(X);
    const float t = float(std::trunc(X));
    return std::fabs(double(x) - double(t)) <= 0.0001 * std::min(std::fabs(double(x)), std::fabs(double(t)));
}

// Round half to even into 64 bits; a value beyond that range is no whole
// number the mixed-number form can show.
qint64 RoundToInt64(double X, const char *Message)
{
    const double r = std::nearbyint(X);
    if (!(r >= -9.2e18 && r <= 9.2e18))
        throw EQVKExprError(QString::fromLatin1(Message));
    return qint64(r);
}

} // namespace

QString QVKFunctionName(int Code)
{
    if (Code < 0 || Code >= QVKFunctionCount)
        return {};
    return QString::fromLatin1(FunctionNames[Code]);
}

int QVKFunctionCode(const QString &Name)
{
    for (int i = 0; i < QVKFunctionCount; ++i)
        if (Name == QLatin1String(FunctionNames[i]))
            return i;
    return -1;
}

TQVKExprPtr MakeFormattedLiteral(IQVKProblem *Problem, const QString &Format, double X)
{
    if (Format.trimmed().isEmpty() || !Problem)
        return std::make_unique<TQVKExprLiteral>(TQVKValue::FromReal(X));
    return std::make_unique<TQVKExprLiteral>(TQVKValue::FromData(X, Problem->FormatNumber(Format, X)));
}

TQVKExprFunction::TQVKExprFunction(int ACode, TQVKExprList_t AArgs) : Code(std::uint8_t(ACode))
{
    for (auto &a : AArgs)
        AddArg(std::move(a));
}

void TQVKExprFunction::AddArg(TQVKExprPtr Node)
{
    if (Node)
        Args.push_back(std::move(Node));
}

// ---------------------------------------------------------------------------
// Evaluation

void TQVKExprFunction::Evaluate(TQVKValue &Result) const
{
    double x;
    if (RunCompiled(x)) {
        Result = TQVKValue::FromReal(x);
        return;
    }
    if (Code == fnMin || Code == fnMax) {
        Result = ComplexReduce(MinMax());
        return;
    }
    // The grammar always gives at least one argument; a node built by hand
    // without one reads empty.
    const TQVKValue a = Args.empty() ? TQVKValue() : Args[0]->Eval();
    const TQVKValue b = Args.size() >= 2 ? Args[1]->Eval() : TQVKValue::FromInteger(0);
    const TQVKValue c = Args.size() >= 3 ? Args[2]->Eval() : TQVKValue::FromInteger(0);

    if (a.IsArray() && Code != fnSubArray) {
        TQVKValueArray items;
        items.reserve(std::size_t(a.Count()));
        // Mapped over an array of counts, FillArray multiplies the memory a
        // short expression asks for; the cap holds for all items together.
        qint64 filled = 0;
        for (const TQVKValue &item : a.AsArray()) {
            items.push_back(ComplexReduce(Compute(item, b, c)));
            if (Code == fnFillArray) {
                filled += items.back().Count();
                if (filled > MaxFillArrayCount)
                    throw Exception(QStringLiteral("Array size too large"));
            }
        }
        Result = TQVKValue::FromArray(std::move(items));
        return;
    }
    Result = ComplexReduce(Compute(a, b, c));
}

TQVKFastValue TQVKExprFunction::EvaluateFast(TQVKValue &Scratch) const
{
    if (Code == fnMin || Code == fnMax)
        return MinMaxFast(Scratch);
    if (Args.size() != 1 || !(Code == fnAbs || IsComplexFunction(Code))) {
        Evaluate(Scratch);
        return FastAnswer(Scratch);
    }
    const TQVKFastValue a = Args[0]->EvaluateFast(Scratch);
    if (!a.Value || a.Value->IsData()) {
        if (Code == fnAbs)
            return {nullptr, std::fabs(a.Number)};
        double r;
        if (RealFunction(Code, a.Number, r))
            return {nullptr, CheckFloatResult(r, a.Number)};
    }
    EvaluateWith(a.Value ? TQVKValue(*a.Value) : TQVKValue::FromReal(a.Number), Scratch);
    return FastAnswer(Scratch);
}

void TQVKExprFunction::EvaluateWith(const TQVKValue &a, TQVKValue &Result) const
{
    const TQVKValue b = TQVKValue::FromInteger(0);
    const TQVKValue c = TQVKValue::FromInteger(0);
    if (a.IsArray() && Code != fnSubArray) {
        TQVKValueArray items;
        items.reserve(std::size_t(a.Count()));
        for (const TQVKValue &item : a.AsArray())
            items.push_back(ComplexReduce(Compute(item, b, c)));
        Result = TQVKValue::FromArray(std::move(items));
        return;
    }
    Result = ComplexReduce(Compute(a, b, c));
}

namespace {

using TGathered = QVarLengthArray<TQVKValue, 8>;

// An argument's value in the list min and max choose from: an array gives
// its items.
void Gather(TQVKValue V, TGathered &Gathered)
{
    if (V.IsArray())
        for (const TQVKValue &item : V.AsArray())
            Gathered.append(item);
    else
        Gathered.append(std::move(V));
}

// The least (WantMin) or greatest of the gathered values; of equal values
// the first wins. Complex values anywhere make it a choice by magnitude.
TQVKValue Choose(const TGathered &Gathered, bool WantMin)
{
    if (Gathered.empty())
        throw EListError(QStringLiteral("List index out of bounds (0)"));

    bool anyComplex = false;
    for (const TQVKValue &v : Gathered)
        anyComplex = anyComplex || v.IsComplex();

    qsizetype best = 0;
    for (qsizetype i = 1; i < Gathered.size(); ++i) {
        int cmp;
        if (anyComplex) {
            const double m = std::abs(Gathered[i].ToComplex());
            const double r = std::abs(Gathered[best].ToComplex());
            cmp = m < r ? -1 : (m > r ? 1 : 0);
        } else {
            cmp = ValueCompare(Gathered[i], Gathered[best]);
        }
        // Strictly smaller (larger) only: of equal values the first wins.
        if ((WantMin && cmp < 0) || (!WantMin && cmp > 0))
            best = i;
    }
    return Gathered[best];
}

} // namespace

TQVKValue TQVKExprFunction::MinMax() const
{
    TGathered gathered;
    for (const auto &arg : Args)
        Gather(arg->Eval(), gathered);
    return Choose(gathered, Code == fnMin);
}

TQVKFastValue TQVKExprFunction::MinMaxFast(TQVKValue &Scratch) const
{
    // While every argument is a plain real the running choice is a number:
    // comparing each newcomer with the best so far picks the same value as
    // comparing the gathered list, and a real needs no ComplexReduce. The
    // first argument of any other kind hands the numbers seen so far and
    // the remaining arguments to the general choice; each argument is still
    // evaluated once, left to right.
    constexpr std::size_t kMaxNumbers = 8;
    const std::size_t count = Args.size();
    if (count == 0 || count > kMaxNumbers) {
        Scratch = ComplexReduce(MinMax());
        return FastAnswer(Scratch);
    }
    const bool wantMin = Code == fnMin;
    double numbers[kMaxNumbers];
    double best = 0.0;
    std::size_t i = 0;
    TQVKFastValue v{nullptr, 0.0};
    for (; i < count; ++i) {
        v = Args[i]->EvaluateFast(Scratch);
        if (v.Value)
            break;
        numbers[i] = v.Number;
        if (i == 0) {
            best = v.Number;
        } else {
            const int cmp = ValueCompareReals(v.Number, best);
            if ((wantMin && cmp < 0) || (!wantMin && cmp > 0))
                best = v.Number;
        }
    }
    if (i == count)
        return {nullptr, best};

    TGathered gathered;
    for (std::size_t k = 0; k < i; ++k)
        gathered.append(TQVKValue::FromReal(numbers[k]));
    Gather(*v.Value, gathered);
    for (++i; i < count; ++i)
        Gather(Args[i]->Eval(), gathered);
    Scratch = ComplexReduce(Choose(gathered, wantMin));
    return FastAnswer(Scratch);
}

TQVKValue TQVKExprFunction::Compute(const TQVKValue &A, const TQVKValue &B, const TQVKValue &C) const
{
    if (IsComplexFunction(Code)) {
        if (A.IsNumber()) {
            const double x = A.ToReal();
            double r;
            if (RealFunction(Code, x, r))
                return TQVKValue::FromReal(CheckFloatResult(r, x));
        }
        const Complex z = A.ToComplex();
        return TQVKValue::FromComplex(CheckFloatResult(ComplexFunction(Code, z), z, z));
    }
    switch (Code) {
    case fnAbs: {
        if (A.IsComplex())
            return TQVKValue::FromReal(std::abs(A.AsComplex()));
        return TQVKValue::FromReal(std::fabs(A.ToReal()));
    }
    case fnLog: {
        const Complex z = A.ToComplex();
        return TQVKValue::FromComplex(CheckFloatResult(std::log(z) / std::log(10.0), z, z));
    }
    case fnFloor: {
        const double x = A.ToReal();
        return WholeValue(std::floor(double(x + PrecisionEpsilon(x))));
    }
    case fnCeil: {
        const double x = A.ToReal();
        return WholeValue(std::ceil(double(x - PrecisionEpsilon(x))));
    }
    case fnLogX: {
        // Each logarithm is checked as "ln" checks it, so a zero base or
        // argument raises instead of giving 0 or an infinity.
        const Complex base = A.ToComplex();
        const Complex x = B.ToComplex();
        return TQVKValue::FromComplex(
            StrictDivide(CheckFloatResult(std::log(x), x, x), CheckFloatResult(std::log(base), base, base)));
    }
    case fnRtX:
        return ValuePower(B, ValueBinaryOp(boDivide, TQVKValue::FromInteger(1), A));
    case fnGcf:
        return TQVKValue::FromInteger(FloatGcd(A.ToReal(), B.ToReal()));
    case fnDiv:
        return ValueIntDiv(A, B);
    case fnMod:
        return ValueMod(A, B);
    case fnPerm:
        return RealValue(Permutations(A.ToReal(), B.ToReal()));
    case fnComb:
        return RealValue(Combinations(A.ToReal(), B.ToReal()));
    case fnSimpAB:
        return RealValue(ReducedPart(A.ToReal(), B.ToReal()));
    case fnSimpBA:
        return RealValue(ReducedPart(B.ToReal(), A.ToReal()));
    case fnGcs:
        return RealValue(SquareFactor(A.ToReal()));
    case fnGcsr: {
        // Above 100000000 no square factor is looked for (it is 0), and the
        // number divided by its square is a division by zero: an author gets
        // the failure, never the number back as if it had no square factor.
        const long double x = A.ToReal();
        const long double r = SquareFreePart(x);
        if (!std::isfinite(r))
            StrictDivide(double(x), 0.0);
        return RealValue(r);
    }
    case fnLcm: {
        // A zero gcd (a zero or a fractional argument) is a real division by
        // zero, which FloatLcm answers with IEEE's NaN or infinity.
        const double a = A.ToReal();
        const double b = B.ToReal();
        const long double r = FloatLcm(a, b);
        if (!std::isfinite(r))
            StrictDivide(a * b, 0.0);
        return RealValue(r);
    }
    case fnTrunc:
        return DigitsValue(TruncToDigits(A.ToReal(), B.ToInteger()), A.ToReal());
    case fnRound:
        return DigitsValue(RoundToDigits(A.ToReal(), B.ToInteger()), A.ToReal());
    case fnFact:
        return RealValue(Factorial(A.ToReal()));
    case fnDivX:
    case fnFrac2Mnum:
        return ValueBinaryOp(boDivide, A, B);
    case fnIfThen:
        return A.ToBoolean() ? B : C;
    case fnFillArray: {
        TQVKValue result;
        FillVariantArray(A.ToInteger(), B, C.ToReal(), result);
        return result;
    }
    case fnSubArray: {
        TQVKValue result;
        SubVariantArray(A, B.ToInteger(), C.ToInteger(), result);
        return result;
    }
    case fnEqCase:
        return TQVKValue::FromBoolean(A.ToText() == B.ToText());
    case fnNEqCase:
        return TQVKValue::FromBoolean(A.ToText() != B.ToText());
    default:
        throw EQVKExprError(QStringLiteral("function not yet implemented"));
    }
}

TQVKExprFunction::TMixedParts TQVKExprFunction::MixedNumberParts() const
{
    static const char firstMsg[] = "First parameter of Frac2Mnum must be an integer";
    static const char secondMsg[] = "Second parameter of Frac2Mnum must be an integer";
    const double a = Args.empty() ? 0.0 : Args[0]->Eval().ToReal();
    if (!SingleIsWhole(a))
        throw EQVKExprError(QString::fromLatin1(firstMsg));
    const double b = Args.size() >= 2 ? Args[1]->Eval().ToReal() : 0.0;
    if (!SingleIsWhole(b))
        throw EQVKExprError(QString::fromLatin1(secondMsg));

    bool reduce = false;
    if (Args.size() >= 3) {
        try {
            reduce = Args[2]->Eval().ToBoolean();
        } catch (const Exception &) {
            throw EQVKExprError(QStringLiteral("Third parameter of Frac2Mnum must evaluate to true or false"));
        }
    }

    TMixedParts p;
    p.Num = RoundToInt64(a, firstMsg);
    p.Den = RoundToInt64(b, secondMsg);
    if (p.Den == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    // Truncating division; the remainder keeps the numerator's sign.
    p.Whole = p.Num / p.Den;
    p.Num -= p.Whole * p.Den;
    if (reduce) {
        long double num = p.Num;
        long double den = p.Den;
        ReduceFraction(num, den);
        p.Num = qint64(std::llround(double(num)));
        p.Den = qint64(std::llround(double(den)));
    }
    return p;
}

// ---------------------------------------------------------------------------
// Children

int TQVKExprFunction::GetChildCount() const
{
    return int(Args.size());
}

TQVKExpr *TQVKExprFunction::GetChild(int Index) const
{
    if (Index < 0 || Index >= int(Args.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return Args[std::size_t(Index)].get();
}

void TQVKExprFunction::SetChild(int Index, TQVKExprPtr Node)
{
    TQVKExprEdited();
    if (Index >= 0 && Index < int(Args.size()))
        Args[std::size_t(Index)] = std::move(Node);
    else if (Index == int(Args.size()))
        Args.push_back(std::move(Node));
    else
        throw EQVKExprError(QStringLiteral("Can not add expression at position %1").arg(Index));
}

// ---------------------------------------------------------------------------
// Forms

bool TQVKExprFunction::HasRequiredCommas() const
{
    for (const auto &a : Args)
        if (!a->HasRequiredCommas())
            return false;
    return true;
}

bool TQVKExprFunction::IsSimpleTerm() const
{
    return true;
}

bool TQVKExprFunction::Equals(const TQVKExpr *Other) const
{
    if (Code == fnDivX && Args.size() >= 2) {
        // divx(a, b) is a division written as a function; it equals the
        // division a / b.
        if (const auto *d = dynamic_cast<const TQVKExprBinary *>(Other); d && d->Op == boDivide)
            return d->Left && d->Right && d->Left->Equals(Args[0].get()) && d->Right->Equals(Args[1].get());
    }
    const auto *o = dynamic_cast<const TQVKExprFunction *>(Other);
    if (!o || o->Code != Code || o->Args.size() != Args.size())
        return false;
    for (std::size_t i = 0; i < Args.size(); ++i)
        if (!o->Args[i]->Equals(Args[i].get()))
            return false;
    return true;
}

bool TQVKExprFunction::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    const auto *o = dynamic_cast<const TQVKExprFunction *>(Other);
    if (!o || o->Code != Code || o->Args.size() != Args.size())
        return false;
    for (std::size_t i = 0; i < Args.size(); ++i)
        if (!Args[i]->IsSimilar(o->Args[i].get(), Option))
            return false;
    return true;
}

TQVKExprPtr TQVKExprFunction::Clone() const
{
    auto f = std::make_unique<TQVKExprFunction>(Code);
    for (const auto &a : Args)
        f->AddArg(a->Clone());
    return f;
}

TQVKExprPtr TQVKExprFunction::Normalize() const
{
    // The exponent -1 is written as the product 1 * (-1), as everywhere in
    // normal forms, so that it matches divisions normalised elsewhere.
    auto minusOne = [] { return Binary(boMultiply, IntLiteral(1), IntLiteral(-1)); };
    switch (Code) {
    case fnDivX:
        if (Args.size() >= 2) {
            const TQVKExprBinary division(boDivide, Args[0]->Clone(), Args[1]->Clone());
            return division.Normalize();
        }
        break;
    case fnSqrt:
        if (Args.size() == 1)
            return Binary(boPower, Args[0]->Normalize(), Binary(boPower, IntLiteral(2), minusOne()));
        break;
    case fnRtX:
        if (Args.size() >= 2)
            return Binary(boPower, Args[1]->Clone(), Binary(boPower, Args[0]->Clone(), minusOne()));
        break;
    case fnFrac2Mnum: {
        const TMixedParts p = MixedNumberParts();
        if (p.Whole != 0 && p.Num != 0)
            return std::make_unique<TQVKExprMixedNum>(IntLiteral(p.Whole), IntLiteral(p.Num), IntLiteral(p.Den));
        if (p.Whole != 0)
            return IntLiteral(p.Whole);
        if (p.Num != 0)
            return Binary(boDivide, IntLiteral(p.Num), IntLiteral(p.Den));
        return IntLiteral(0);
    }
    default:
        break;
    }
    auto f = std::make_unique<TQVKExprFunction>(Code);
    for (const auto &a : Args)
        f->AddArg(a->Normalize());
    return f;
}

TQVKExprPtr TQVKExprFunction::Simplify(IQVKProblem *Problem, const QString &Format) const
{
    if (Code == fnSqrt && Args.size() == 1) {
        TQVKExprPtr x = Args[0]->Simplify(Problem, Format);
        if (x->IsInteger()) {
            const double v = x->Eval().ToReal();
            const long double k = SquareFactor(v);
            // No square factor is known above 100000000 (k is 0), and a
            // negative radicand has no real root to take a factor out of:
            // both stay as they are.
            if (k >= 1 && v >= 0) {
                const double m = double(v / (k * k));
                const QString whole = QStringLiteral("#");
                auto root = [&](double r) {
                    auto f = std::make_unique<TQVKExprFunction>(fnSqrt);
                    f->AddArg(MakeFormattedLiteral(Problem, whole, r));
                    return f;
                };
                if (std::llround(double(k)) < 2)
                    return root(double(std::llround(m)));
                if (std::llround(m) < 2)
                    return MakeFormattedLiteral(Problem, whole, double(k));
                return Binary(boMultiply, MakeFormattedLiteral(Problem, whole, double(k)), root(m));
            }
        }
        auto f = std::make_unique<TQVKExprFunction>(Code);
        f->AddArg(std::move(x));
        return f;
    }
    auto f = std::make_unique<TQVKExprFunction>(Code);
    for (const auto &a : Args)
        f->AddArg(a->Simplify(Problem, Format));
    return f;
}

// ---------------------------------------------------------------------------
// Text and markup

void TQVKExprFunction::ToText(QString &Text) const
{
    QStringList parts;
    for (const auto &a : Args)
        parts << a->AsText();
    Text = Name() + QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString TQVKExprFunction::ArgumentMarkup(bool KeepVariables) const
{
    if (Args.empty())
        return {};
    if (Args.size() == 1) {
        const TQVKExpr *arg = Args[0].get();
        const QString m = arg->AsMarkup(KeepVariables);
        if (dynamic_cast<const TQVKExprParen *>(arg))
            return m;
        if (arg->IsSimpleTerm())
            return QLatin1Char(' ') + m;
        return QLatin1Char('(') + m + QLatin1Char(')');
    }
    QStringList parts;
    for (const auto &a : Args)
        parts << a->AsMarkup(KeepVariables);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

void TQVKExprFunction::ToMarkup(bool KeepVariables, QString &Text) const
{
    auto arg = [&](std::size_t i) { return i < Args.size() ? Args[i]->AsMarkup(KeepVariables) : QString(); };
    // An operand that is not one unit is put in parentheses.
    auto wrapped = [&](std::size_t i) {
        if (i >= Args.size())
            return QString();
        const QString m = Args[i]->AsMarkup(KeepVariables);
        return Args[i]->IsSimpleTerm() ? m : QLatin1Char('(') + m + QLatin1Char(')');
    };

    switch (Code) {
    case fnAbs:
        Text = QStringLiteral("@ABS{") + arg(0) + QLatin1Char('}');
        return;
    case fnExp:
        Text = QStringLiteral("e@SUP{") + arg(0) + QLatin1Char('}');
        return;
    case fnSqrt:
        Text = QStringLiteral("@RT{") + arg(0) + QLatin1Char('}');
        return;
    case fnLogX:
        Text = QStringLiteral("log@SUB{") + arg(0) + QLatin1Char('}') + wrapped(1);
        return;
    case fnRtX:
        // Radicand first, then the index.
        Text = QStringLiteral("@RT{") + arg(1) + QLatin1Char(';') + arg(0) + QLatin1Char('}');
        return;
    case fnFact:
        if (!Args.empty() && (Args[0]->IsSimpleTerm() || dynamic_cast<const TQVKExprParen *>(Args[0].get())))
            Text = arg(0) + QLatin1Char('!');
        else
            Text = QLatin1Char('(') + arg(0) + QStringLiteral(")!");
        return;
    case fnDivX:
        Text = wrapped(0) + QLatin1Char('/') + wrapped(1);
        return;
    case fnFrac2Mnum: {
        const TMixedParts p = MixedNumberParts();
        if (p.Whole != 0 && p.Num != 0)
            Text = QStringLiteral("@MNUM{%1;%2;%3}").arg(p.Whole).arg(p.Num).arg(p.Den);
        else if (p.Whole != 0)
            Text = QString::number(p.Whole);
        else if (p.Num != 0)
            Text = QStringLiteral("@DIV{%1;%2}").arg(p.Num).arg(p.Den);
        else
            Text = QStringLiteral("0");
        return;
    }
    default:
        break;
    }

    QString name = Name();
    if (InverseNotation && Args.size() == 1) {
        switch (Code) {
        case fnArcSin: name = QStringLiteral("sin@SUP{-1}"); break;
        case fnArcCos: name = QStringLiteral("cos@SUP{-1}"); break;
        case fnArcTan: name = QStringLiteral("tan@SUP{-1}"); break;
        case fnArcSec: name = QStringLiteral("sec@SUP{-1}"); break;
        case fnArcCsc: name = QStringLiteral("csc@SUP{-1}"); break;
        case fnArcCot: name = QStringLiteral("cot@SUP{-1}"); break;
        case fnArcSinh: name = QStringLiteral("sinh@SUP{-1}"); break;
        case fnArcCosh: name = QStringLiteral("cosh@SUP{-1}"); break;
        case fnArcTanh: name = QStringLiteral("tanh@SUP{-1}"); break;
        case fnArcCsch: name = QStringLiteral("csch@SUP{-1}"); break;
        case fnArcSech: name = QStringLiteral("sech@SUP{-1}"); break;
        case fnArcCoth: name = QStringLiteral("coth@SUP{-1}"); break;
        default: break;
        }
    }
    Text = name + ArgumentMarkup(KeepVariables);
}
