#include "expr/QVKValue.h"

#include "expr/FloatControl.h"
#include "expr/QVKData.h"
#include "expr/QVKOrderedPairData.h"
#include "platform/text/CodePage1252.h"
#include "utils/Exceptions.h"
#include "utils/FloatText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

// The heavy kinds live behind one shared pointer. A payload is never changed
// while shared: SetItem detaches first, so a copy of a value never sees a
// later change of the value it was copied from.
struct TQVKValuePayload
{
    std::variant<QString, TQVKData, TQVKOrderedPairData, TQVKValueArray> V;
};

struct TQVKValueAccess
{
    template<class T>
    static TQVKValue Make(TQVKValueKind Kind, T &&Payload)
    {
        TQVKValue v;
        v.m_Kind = Kind;
        v.m_Payload = std::make_shared<TQVKValuePayload>(TQVKValuePayload{std::forward<T>(Payload)});
        return v;
    }
    static TQVKValuePayload &Payload(const TQVKValue &V) { return *V.m_Payload; }
    static void Detach(TQVKValue &V)
    {
        if (V.m_Payload.use_count() > 1)
            V.m_Payload = std::make_shared<TQVKValuePayload>(*V.m_Payload);
    }
};

namespace {

// The number an operand contributes when it meets a formatted number: its
// own number, a string read by the formatted-number rules, anything else as
// a real. Reading a real through TQVKData would format it only to throw the
// text away, which cost a third of an answer check.
double DataNumber(const TQVKValue &V)
{
    if (V.IsData())
        return V.AsData().Number;
    if (V.IsString() || V.IsOrderedPair() || V.IsArray())
        return V.ToData().Number; // reads the text, or raises the conversion error
    return V.ToReal();
}


using Complex = std::complex<double>;

// Relative tolerances of equality: plain reals, formatted numbers, and the
// parts of complex values; also the imaginary part a complex result may keep
// and still count as real.
constexpr double kRealTolerance = kQVKRealTolerance;
constexpr double kDataTolerance = 1e-12;
constexpr double kComplexTolerance = 1e-9;

[[noreturn]] void RaiseInvalidOp()
{
    throw EVariantError(QStringLiteral("Invalid variant operation"));
}

[[noreturn]] void RaiseInvalidConversion()
{
    throw EVariantError(QStringLiteral("Invalid variant type conversion"));
}

[[noreturn]] void RaiseConvert(const TQVKValue &From, const char *To)
{
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(From.KindName(), QLatin1String(To)));
}

[[noreturn]] void RaiseDivByZero()
{
    throw EDivByZero(QStringLiteral("Division by zero"));
}

// Nearest integer, halves to the even neighbour, whatever rounding mode the
// floating-point unit happens to be in.
double RoundHalfEven(double X)
{
    const double f = std::floor(X);
    const double diff = X - f;
    if (diff < 0.5)
        return f;
    if (diff > 0.5)
        return f + 1.0;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

// 2^63 as a double; every double in [-2^63, 2^63) converts to int64 exactly.
constexpr double kTwo63 = 9223372036854775808.0;

bool FitsInt64(double X)
{
    return X >= -kTwo63 && X < kTwo63;
}

// Integer value of the kinds that take part in integer arithmetic.
std::int64_t Integral(const TQVKValue &V)
{
    switch (V.Kind()) {
    case TQVKValueKind::Integer:
        return V.AsInteger();
    case TQVKValueKind::Int64:
        return V.AsInt64();
    case TQVKValueKind::Boolean:
        return V.AsBoolean() ? -1 : 0;
    default:
        return 0; // Empty counts as 0
    }
}

bool IsIntegralKind(const TQVKValue &V)
{
    switch (V.Kind()) {
    case TQVKValueKind::Integer:
    case TQVKValueKind::Int64:
    case TQVKValueKind::Boolean:
    case TQVKValueKind::Empty:
        return true;
    default:
        return false;
    }
}

bool ComplexPartsEqual(Complex L, Complex R)
{
    const auto near = [](double l, double r) {
        return std::fabs(r - l) <= std::max(kComplexTolerance, kComplexTolerance * std::fabs(l));
    };
    return near(L.real(), R.real()) && near(L.imag(), R.imag());
}

Complex ComplexOp(int Op, Complex A, Complex B)
{
    switch (Op) {
    case boAdd:
        return CheckFloatResult(A + B, A, B);
    case boSubtract:
        return CheckFloatResult(A - B, A, B);
    case boMultiply:
        return CheckFloatResult(A * B, A, B);
    default:
        return StrictDivide(A, B);
    }
}

// +, -, * between the plain kinds (no formatted number, pair, complex, null
// or array): integer arithmetic where both sides are integral, falling back
// to reals when the exact result leaves the range.
TQVKValue PlainArithmetic(int Op, const TQVKValue &L, const TQVKValue &R)
{
    if (Op == boAdd) {
        if (L.IsString() && (R.IsString() || R.IsEmpty()))
            return TQVKValue::FromString(L.AsString() + (R.IsString() ? R.AsString() : QString()));
        if (L.IsEmpty() && R.IsString())
            return R;
    }
    // Integer arithmetic is for integers with integers or booleans only; two
    // booleans, and empty with anything, compute in reals (empty as 0).
    if (IsIntegralKind(L) && IsIntegralKind(R) && !L.IsEmpty() && !R.IsEmpty() &&
        !(L.IsBoolean() && R.IsBoolean())) {
        const std::int64_t a = Integral(L), b = Integral(R);
        std::int64_t r = 0;
        bool overflow = false;
        switch (Op) {
        case boAdd:
            overflow = __builtin_add_overflow(a, b, &r);
            break;
        case boSubtract:
            overflow = __builtin_sub_overflow(a, b, &r);
            break;
        default:
            overflow = __builtin_mul_overflow(a, b, &r);
            break;
        }
        if (L.IsInt64() || R.IsInt64()) {
            if (!overflow)
                return TQVKValue::FromInt64(r);
        } else if (!overflow && r >= std::numeric_limits<std::int32_t>::min() &&
                   r <= std::numeric_limits<std::int32_t>::max()) {
            return TQVKValue::FromInteger(std::int32_t(r));
        }
    }
    return TQVKValue::FromReal(ValueRealArithmetic(Op, L.ToReal(), R.ToReal()));
}

// Integer division and remainder once null, pairs, complex values and
// arrays are out of the way.
TQVKValue IntegerDivision(const TQVKValue &L, const TQVKValue &R, bool Remainder)
{
    if (L.IsData() || R.IsData()) {
        // Formatted numbers: 64-bit results of truncated Numbers.
        const double a = L.ToData().Number;
        const double b = R.ToData().Number;
        if (b == 0.0 || (Remainder && std::trunc(b) == 0.0))
            RaiseDivByZero();
        if (Remainder) {
            const double ta = std::trunc(a), tb = std::trunc(b);
            if (!FitsInt64(ta) || !FitsInt64(tb))
                throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
            const std::int64_t ia = std::int64_t(ta), ib = std::int64_t(tb);
            return TQVKValue::FromInt64(ib == -1 ? 0 : ia % ib);
        }
        const double q = std::trunc(a / b);
        if (!FitsInt64(q))
            throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
        return TQVKValue::FromInt64(std::int64_t(q));
    }
    if (L.IsInt64() || R.IsInt64()) {
        const std::int64_t a = L.ToInt64(), b = R.ToInt64();
        if (b == 0)
            RaiseDivByZero();
        if (b == -1) {
            if (Remainder)
                return TQVKValue::FromInt64(0);
            if (a == std::numeric_limits<std::int64_t>::min())
                return TQVKValue::FromReal(-double(a)); // overflowing integers go on as reals
        }
        return TQVKValue::FromInt64(Remainder ? a % b : a / b);
    }
    const std::int32_t a = L.ToInteger(), b = R.ToInteger();
    if (b == 0)
        RaiseDivByZero();
    if (b == -1) {
        if (Remainder)
            return TQVKValue::FromInteger(0);
        if (a == std::numeric_limits<std::int32_t>::min())
            return TQVKValue::FromReal(-double(a)); // overflowing integers go on as reals
    }
    return TQVKValue::FromInteger(Remainder ? a % b : a / b);
}

TQVKValue LogicalOp(int Op, const TQVKValue &L, const TQVKValue &R)
{
    if (L.IsBoolean() && R.IsBoolean())
        return TQVKValue::FromBoolean(Op == boAnd ? (L.AsBoolean() && R.AsBoolean())
                                                  : (L.AsBoolean() || R.AsBoolean()));
    if (L.IsInt64() || R.IsInt64()) {
        const std::int64_t a = L.ToInt64(), b = R.ToInt64();
        return TQVKValue::FromInt64(Op == boAnd ? (a & b) : (a | b));
    }
    const std::int32_t a = L.ToInteger(), b = R.ToInteger();
    return TQVKValue::FromInteger(Op == boAnd ? (a & b) : (a | b));
}

// One operator on two values that are not arrays (step 3 of the operator).
TQVKValue ScalarOp(int Op, const TQVKValue &L, const TQVKValue &R)
{
    if (L.IsArray() || R.IsArray())
        RaiseInvalidOp(); // arrays nested in arrays are not worked element-wise

    // Null propagates, but a known false decides "And" and a known true "Or".
    if (L.IsNull() || R.IsNull()) {
        const TQVKValue &other = L.IsNull() ? R : L;
        if (other.IsBoolean()) {
            if (Op == boAnd && !other.AsBoolean())
                return TQVKValue::FromBoolean(false);
            if (Op == boOr && other.AsBoolean())
                return TQVKValue::FromBoolean(true);
        }
        return TQVKValue::Null();
    }

    // Ordered pairs: a text on the left of "+" joins the pair's text, a pair
    // times a number scales both items; against a formatted number the
    // formatted number's rules apply and fail on converting the pair.
    if ((L.IsOrderedPair() || R.IsOrderedPair()) && !L.IsData() && !R.IsData()) {
        if (Op == boAdd && L.IsString())
            return TQVKValue::FromString(L.AsString() + R.AsOrderedPair().GetText());
        if (Op == boMultiply && L.IsOrderedPair()) {
            const TQVKValue d = TQVKValue::FromReal(R.ToReal());
            const TQVKOrderedPairData &p = L.AsOrderedPair();
            return TQVKValue::FromOrderedPair(ValueBinaryOp(boMultiply, p.Item1, d),
                                              ValueBinaryOp(boMultiply, p.Item2, d));
        }
        (void)L.ToOrderedPair();
        (void)R.ToOrderedPair();
        RaiseInvalidOp();
    }

    switch (Op) {
    case boPower:
        return ValuePower(L, R);
    case boNroot:
        return ValuePower(L, ScalarOp(boDivide, TQVKValue::FromInteger(1), R));
    case boMod:
        return ValueMod(L, R);
    default:
        break;
    }

    if (L.IsComplex() || R.IsComplex()) {
        if (Op == boAnd || Op == boOr)
            RaiseInvalidOp();
        return TQVKValue::FromComplex(ComplexOp(Op, L.ToComplex(), R.ToComplex()));
    }

    if (L.IsData() || R.IsData()) {
        if (Op == boAnd || Op == boOr) {
            // The other operand is promoted before the operation is refused,
            // so a text that is not a number, or a pair, reports that first.
            (void)DataNumber(L);
            (void)DataNumber(R);
            RaiseInvalidOp();
        }
        if (Op == boAdd && L.IsString())
            return TQVKValue::FromString(L.AsString() + R.AsData().Formatted);
        return TQVKValue::FromReal(ValueRealArithmetic(Op, DataNumber(L), DataNumber(R)));
    }

    switch (Op) {
    case boAdd:
    case boSubtract:
    case boMultiply:
        return PlainArithmetic(Op, L, R);
    case boDivide:
        return TQVKValue::FromReal(StrictDivide(L.ToReal(), R.ToReal()));
    default:
        return LogicalOp(Op, L, R);
    }
}

// The real root of a negative base for an exponent that is close to a
// fraction with an odd denominator; false when the exponent has no such
// short continued fraction (or the denominator is even).
bool OddRoot(double AbsBase, double Exponent, double &Result)
{
    const double x = std::fabs(Exponent);
    double a = std::floor(x);
    double r = x - a;
    // Convergents h/k of the continued fraction, built term by term.
    double hPrev = 1.0, h = a;
    double kPrev = 0.0, k = 1.0;
    int terms = 0;
    while (r >= 1e-8) {
        if (terms == 10)
            return false;
        const double y = 1.0 / r;
        a = std::floor(y);
        r = y - a;
        const double hNext = a * h + hPrev;
        const double kNext = a * k + kPrev;
        hPrev = h;
        h = hNext;
        kPrev = k;
        k = kNext;
        ++terms;
    }
    // Beyond 2^53 the parity of the denominator is no longer known.
    if (k > 9007199254740992.0 || std::fmod(k, 2.0) != 1.0)
        return false;
    const double p = Exponent < 0 ? -h : h;
    const double root = k == 3.0 ? std::cbrt(AbsBase) : std::pow(AbsBase, 1.0 / k);
    Result = std::pow(-root, p);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and access

TQVKValue TQVKValue::Null() noexcept
{
    TQVKValue v;
    v.m_Kind = TQVKValueKind::Null;
    return v;
}

TQVKValue TQVKValue::FromBoolean(bool Value) noexcept
{
    TQVKValue v;
    v.m_Kind = TQVKValueKind::Boolean;
    v.m_Num.Boolean = Value;
    return v;
}

TQVKValue TQVKValue::FromInteger(std::int32_t Value) noexcept
{
    TQVKValue v;
    v.m_Kind = TQVKValueKind::Integer;
    v.m_Num.Integer = Value;
    return v;
}

TQVKValue TQVKValue::FromInt64(std::int64_t Value) noexcept
{
    TQVKValue v;
    v.m_Kind = TQVKValueKind::Int64;
    v.m_Num.Int64 = Value;
    return v;
}


TQVKValue TQVKValue::FromComplex(std::complex<double> Value) noexcept
{
    TQVKValue v;
    v.m_Kind = TQVKValueKind::Complex;
    v.m_Num.Complex = {Value.real(), Value.imag()};
    return v;
}

TQVKValue TQVKValue::FromString(const QString &Value)
{
    return TQVKValueAccess::Make(TQVKValueKind::String, Value);
}

TQVKValue TQVKValue::FromData(const TQVKData &Value)
{
    TQVKValue v = TQVKValueAccess::Make(TQVKValueKind::Data, Value);
    v.m_Num.Real = Value.Number;
    return v;
}

TQVKValue TQVKValue::FromData(double Number, const QString &Formatted)
{
    return FromData(TQVKData(Number, Formatted));
}

TQVKValue TQVKValue::FromOrderedPair(const TQVKValue &Item1, const TQVKValue &Item2)
{
    return TQVKValueAccess::Make(TQVKValueKind::OrderedPair, TQVKOrderedPairData(Item1, Item2));
}

TQVKValue TQVKValue::FromOrderedPair(const TQVKOrderedPairData &Pair)
{
    return TQVKValueAccess::Make(TQVKValueKind::OrderedPair, Pair);
}

namespace {

struct TArrayBudgetState
{
    int Depth = 0;
    std::int64_t Used = 0;
};

thread_local TArrayBudgetState g_ArrayBudget;

} // namespace

TQVKArrayBudget::TQVKArrayBudget() noexcept
{
    if (g_ArrayBudget.Depth++ == 0)
        g_ArrayBudget.Used = 0;
}

TQVKArrayBudget::~TQVKArrayBudget() { --g_ArrayBudget.Depth; }

TQVKValue TQVKValue::FromArray(TQVKValueArray Items)
{
    if (g_ArrayBudget.Depth > 0) {
        g_ArrayBudget.Used += std::int64_t(Items.size());
        if (g_ArrayBudget.Used > TQVKArrayBudget::MaxElements)
            throw Exception(QStringLiteral("Array size too large"));
    }
    return TQVKValueAccess::Make(TQVKValueKind::Array, std::move(Items));
}

bool TQVKValue::IsNumber() const noexcept
{
    return m_Kind == TQVKValueKind::Integer || m_Kind == TQVKValueKind::Int64 ||
           m_Kind == TQVKValueKind::Real || m_Kind == TQVKValueKind::Data;
}

bool TQVKValue::AsBoolean() const
{
    if (m_Kind != TQVKValueKind::Boolean)
        RaiseInvalidConversion();
    return m_Num.Boolean;
}

std::int32_t TQVKValue::AsInteger() const
{
    if (m_Kind != TQVKValueKind::Integer)
        RaiseInvalidConversion();
    return m_Num.Integer;
}

std::int64_t TQVKValue::AsInt64() const
{
    if (m_Kind != TQVKValueKind::Int64)
        RaiseInvalidConversion();
    return m_Num.Int64;
}

void TQVKValue::RaiseNotReal() { RaiseInvalidConversion(); }

std::complex<double> TQVKValue::AsComplex() const
{
    if (m_Kind != TQVKValueKind::Complex)
        RaiseInvalidConversion();
    return {m_Num.Complex.Re, m_Num.Complex.Im};
}

const QString &TQVKValue::AsString() const
{
    if (m_Kind != TQVKValueKind::String)
        RaiseInvalidConversion();
    return std::get<QString>(m_Payload->V);
}

const TQVKData &TQVKValue::AsData() const
{
    if (m_Kind != TQVKValueKind::Data)
        RaiseInvalidConversion();
    return std::get<TQVKData>(m_Payload->V);
}

const TQVKOrderedPairData &TQVKValue::AsOrderedPair() const
{
    if (m_Kind != TQVKValueKind::OrderedPair)
        RaiseInvalidConversion();
    return std::get<TQVKOrderedPairData>(m_Payload->V);
}

const TQVKValueArray &TQVKValue::AsArray() const
{
    if (m_Kind != TQVKValueKind::Array)
        RaiseInvalidConversion();
    return std::get<TQVKValueArray>(m_Payload->V);
}

int TQVKValue::Count() const noexcept
{
    if (m_Kind != TQVKValueKind::Array)
        return 0;
    return int(std::get<TQVKValueArray>(m_Payload->V).size());
}

const TQVKValue &TQVKValue::Item(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return std::get<TQVKValueArray>(m_Payload->V)[std::size_t(Index)];
}

void TQVKValue::SetItem(int Index, const TQVKValue &Value)
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    const TQVKValue keep = Value; // Value may be an element of this very array
    TQVKValueAccess::Detach(*this);
    std::get<TQVKValueArray>(m_Payload->V)[std::size_t(Index)] = keep;
}

// ---------------------------------------------------------------------------
// Conversions

double TQVKValue::ToReal() const
{
    switch (m_Kind) {
    case TQVKValueKind::Empty:
        return 0.0;
    case TQVKValueKind::Boolean:
        return m_Num.Boolean ? -1.0 : 0.0;
    case TQVKValueKind::Integer:
        return m_Num.Integer;
    case TQVKValueKind::Int64:
        return double(m_Num.Int64);
    case TQVKValueKind::Real:
        return m_Num.Real;
    case TQVKValueKind::Data:
        return AsData().Number;
    case TQVKValueKind::String: {
        double v = 0.0;
        if (!TryStrToFloat(AsString(), v))
            RaiseConvert(*this, "Double");
        return v;
    }
    case TQVKValueKind::Complex:
        if (m_Num.Complex.Im != 0.0)
            RaiseInvalidConversion();
        return m_Num.Complex.Re;
    case TQVKValueKind::Null:
        RaiseConvert(*this, "Double");
    case TQVKValueKind::OrderedPair:
    case TQVKValueKind::Array:
        break;
    }
    RaiseInvalidConversion();
}

std::int32_t TQVKValue::ToInteger() const
{
    switch (m_Kind) {
    case TQVKValueKind::Empty:
        return 0;
    case TQVKValueKind::Boolean:
        return m_Num.Boolean ? -1 : 0;
    case TQVKValueKind::Integer:
        return m_Num.Integer;
    case TQVKValueKind::Int64:
        if (m_Num.Int64 < std::numeric_limits<std::int32_t>::min() ||
            m_Num.Int64 > std::numeric_limits<std::int32_t>::max())
            RaiseConvert(*this, "Integer");
        return std::int32_t(m_Num.Int64);
    default: {
        const double r = RoundHalfEven(ToReal());
        if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
            RaiseConvert(*this, "Integer");
        return std::int32_t(r);
    }
    }
}

std::int64_t TQVKValue::ToInt64() const
{
    switch (m_Kind) {
    case TQVKValueKind::Empty:
    case TQVKValueKind::Boolean:
    case TQVKValueKind::Integer:
        return ToInteger();
    case TQVKValueKind::Int64:
        return m_Num.Int64;
    default: {
        const double r = RoundHalfEven(ToReal());
        if (!FitsInt64(r))
            RaiseConvert(*this, "Int64");
        return std::int64_t(r);
    }
    }
}

bool TQVKValue::ToBoolean() const
{
    switch (m_Kind) {
    case TQVKValueKind::Boolean:
        return m_Num.Boolean;
    case TQVKValueKind::String: {
        const QString t = AsString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double v = 0.0;
        if (!TryStrToFloat(t, v))
            RaiseConvert(*this, "Boolean");
        return v != 0.0;
    }
    case TQVKValueKind::Null:
        RaiseConvert(*this, "Boolean");
    default:
        return ToReal() != 0.0;
    }
}

QString TQVKValue::ToText() const
{
    switch (m_Kind) {
    case TQVKValueKind::Empty:
        return QString();
    case TQVKValueKind::Boolean:
        return m_Num.Boolean ? QStringLiteral("True") : QStringLiteral("False");
    case TQVKValueKind::Integer:
        return QString::number(m_Num.Integer);
    case TQVKValueKind::Int64:
        return QString::number(m_Num.Int64);
    case TQVKValueKind::Real:
        return FloatToStr(m_Num.Real);
    case TQVKValueKind::String:
        return AsString();
    case TQVKValueKind::Data:
        return AsData().Formatted;
    case TQVKValueKind::OrderedPair:
        return AsOrderedPair().GetText();
    case TQVKValueKind::Complex: {
        const double re = m_Num.Complex.Re, im = m_Num.Complex.Im;
        const QString sign = im < 0 ? QStringLiteral(" - ") : QStringLiteral(" + ");
        return FloatToStr(re) + sign + FloatToStr(std::fabs(im)) + QLatin1Char('i');
    }
    case TQVKValueKind::Null:
        RaiseConvert(*this, "String");
    case TQVKValueKind::Array:
        break;
    }
    RaiseInvalidConversion();
}

std::complex<double> TQVKValue::ToComplex() const
{
    if (m_Kind == TQVKValueKind::Complex)
        return {m_Num.Complex.Re, m_Num.Complex.Im};
    return {ToReal(), 0.0};
}

TQVKData TQVKValue::ToData() const
{
    switch (m_Kind) {
    case TQVKValueKind::Data:
        return AsData();
    case TQVKValueKind::String: {
        TQVKData d;
        d.SetText(AsString());
        return d;
    }
    case TQVKValueKind::OrderedPair:
    case TQVKValueKind::Array:
        RaiseInvalidConversion();
    default: {
        const double x = ToReal();
        return TQVKData(x, FloatToStr(x));
    }
    }
}

TQVKOrderedPairData TQVKValue::ToOrderedPair() const
{
    if (m_Kind == TQVKValueKind::OrderedPair)
        return AsOrderedPair();
    if (m_Kind == TQVKValueKind::String) {
        TQVKOrderedPairData p;
        p.SetText(AsString());
        return p;
    }
    RaiseInvalidConversion();
}

QString TQVKValue::KindName() const
{
    switch (m_Kind) {
    case TQVKValueKind::Empty:
        return QStringLiteral("Empty");
    case TQVKValueKind::Null:
        return QStringLiteral("Null");
    case TQVKValueKind::Boolean:
        return QStringLiteral("Boolean");
    case TQVKValueKind::Integer:
        return QStringLiteral("Integer");
    case TQVKValueKind::Int64:
        return QStringLiteral("Int64");
    case TQVKValueKind::Real:
        return QStringLiteral("Double");
    case TQVKValueKind::String:
        return QStringLiteral("String");
    case TQVKValueKind::Data:
        return QStringLiteral("FormattedNumber");
    case TQVKValueKind::OrderedPair:
        return QStringLiteral("OrderedPair");
    case TQVKValueKind::Complex:
        return QStringLiteral("Complex");
    case TQVKValueKind::Array:
        return QStringLiteral("Array");
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Operations

TQVKValue ValueBinaryOp(int Op, const TQVKValue &Left, const TQVKValue &Right)
{
    if (Op < boAdd || Op > boAnd)
        throw EInvalidOp(QStringLiteral("invalid floating point operation"));
    // The common case of evaluation: arithmetic on two plain reals.
    if (Left.IsReal() && Right.IsReal() && Op <= boDivide)
        return TQVKValue::FromReal(ValueRealArithmetic(Op, Left.AsReal(), Right.AsReal()));
    if (!Left.IsArray() && !Right.IsArray())
        return ComplexReduce(ScalarOp(Op, Left, Right));

    const int hL = Left.HighBound(), hR = Right.HighBound();
    const int high = std::max(hL, hR);
    const TQVKValue zero = TQVKValue::FromInteger(0);
    TQVKValueArray items;
    items.reserve(std::size_t(high + 1));
    for (int i = 0; i <= high; ++i) {
        const TQVKValue &l = !Left.IsArray() ? Left : (i <= hL ? Left.Item(i) : zero);
        const TQVKValue &r = !Right.IsArray() ? Right : (i <= hR ? Right.Item(i) : zero);
        items.push_back(ComplexReduce(ScalarOp(Op, l, r)));
    }
    return TQVKValue::FromArray(std::move(items));
}

TQVKValue ValueNegate(const TQVKValue &Operand)
{
    TQVKValue r;
    switch (Operand.Kind()) {
    case TQVKValueKind::Null:
        return Operand;
    case TQVKValueKind::Empty:
        return TQVKValue::FromInteger(0);
    case TQVKValueKind::Boolean:
        // A boolean counts as -1 or 0, so its negative is the integer 1 or 0.
        return TQVKValue::FromInteger(Operand.AsBoolean() ? 1 : 0);
    // The smallest integer has no integer negative. Negation is the one
    // integer operation authors rely on to fail here rather than change kind.
    case TQVKValueKind::Integer:
        if (Operand.AsInteger() == std::numeric_limits<std::int32_t>::min())
            throw EIntOverflow(QStringLiteral("Integer overflow"));
        return TQVKValue::FromInteger(-Operand.AsInteger());
    case TQVKValueKind::Int64:
        if (Operand.AsInt64() == std::numeric_limits<std::int64_t>::min())
            throw EIntOverflow(QStringLiteral("Integer overflow"));
        return TQVKValue::FromInt64(-Operand.AsInt64());
    case TQVKValueKind::Real:
    case TQVKValueKind::String:
    case TQVKValueKind::Data:
        return TQVKValue::FromReal(-Operand.ToReal());
    case TQVKValueKind::Complex:
        r = TQVKValue::FromComplex(-Operand.AsComplex());
        break;
    case TQVKValueKind::OrderedPair:
    case TQVKValueKind::Array:
        RaiseInvalidOp();
    }
    return ComplexReduce(r);
}

TQVKValue ValueNot(const TQVKValue &Operand)
{
    switch (Operand.Kind()) {
    case TQVKValueKind::Null:
        return Operand;
    case TQVKValueKind::Boolean:
        return TQVKValue::FromBoolean(!Operand.AsBoolean());
    case TQVKValueKind::Int64:
        return TQVKValue::FromInt64(~Operand.AsInt64());
    case TQVKValueKind::Empty:
    case TQVKValueKind::Integer:
    case TQVKValueKind::Real:
    case TQVKValueKind::String:
        return TQVKValue::FromInteger(~Operand.ToInteger());
    default:
        RaiseInvalidOp();
    }
}

TQVKValue ValuePower(const TQVKValue &Base, const TQVKValue &Exponent)
{
    if (Base.IsArray() || Exponent.IsArray())
        RaiseInvalidOp();
    if (Base.IsNull() || Exponent.IsNull())
        return TQVKValue::Null();
    if (Base.IsOrderedPair() || Exponent.IsOrderedPair())
        RaiseInvalidConversion();

    const Complex b = Base.ToComplex();
    const Complex e = Exponent.ToComplex();

    if (std::abs(b) <= kComplexTolerance)
        return TQVKValue::FromReal(std::abs(e) <= kComplexTolerance ? 1.0 : 0.0);

    const bool realOperands = std::fabs(b.imag()) <= kComplexTolerance && std::fabs(e.imag()) <= kComplexTolerance;
    if (realOperands && b.real() <= -kRealTolerance) {
        const double whole = std::round(e.real());
        const bool nearWhole =
            std::abs(e - Complex(whole, 0.0)) <= std::max(kComplexTolerance * std::abs(e), kComplexTolerance);
        double root = 0.0;
        if (!nearWhole && OddRoot(std::abs(b), e.real(), root))
            return TQVKValue::FromReal(CheckFloatResult(root, b.real(), e.real()));
    }

    // Real operands whose power is real are computed in reals, which is the
    // principal value without the rounding noise of exp(E ln B).
    if (b.imag() == 0.0 && e.imag() == 0.0 && (b.real() > 0.0 || e.real() == std::round(e.real())))
        return TQVKValue::FromReal(CheckFloatResult(RealPower(b.real(), e.real()), b.real(), e.real()));

    return TQVKValue::FromComplex(CheckFloatResult(std::exp(e * std::log(b)), b, e));
}

namespace {

TQVKValue DivisionEntry(const TQVKValue &Left, const TQVKValue &Right, bool Remainder)
{
    if (Left.IsArray() || Right.IsArray())
        RaiseInvalidOp();
    if (Left.IsNull() || Right.IsNull())
        return TQVKValue::Null();
    if (Left.IsOrderedPair() || Right.IsOrderedPair()) {
        // Whatever the other side converts to, pairs have no quotient.
        if (!Left.IsData() && !Right.IsData()) {
            (void)Left.ToOrderedPair();
            (void)Right.ToOrderedPair();
            RaiseInvalidOp();
        }
        RaiseInvalidConversion();
    }
    if (Left.IsComplex() || Right.IsComplex())
        RaiseInvalidOp();
    return IntegerDivision(Left, Right, Remainder);
}

} // namespace

TQVKValue ValueIntDiv(const TQVKValue &Left, const TQVKValue &Right)
{
    return DivisionEntry(Left, Right, false);
}

TQVKValue ValueMod(const TQVKValue &Left, const TQVKValue &Right)
{
    return DivisionEntry(Left, Right, true);
}

namespace {

// Texts order as their bytes in the player's single-byte code page would:
// a character of the code page by its byte (so the euro sign, byte 128,
// sorts before the pound sign, byte 163, and a curly quote before 'e' with
// an accent), any other character after all of them.
int CodePageKey(QChar C)
{
    const char16_t u = C.unicode();
    if (u < 0x80)
        return u;
    const int b = CharToCp1252(C);
    return b >= 0 ? b : 0x100 + u;
}

int CompareTexts(const QString &A, const QString &B)
{
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar a = A.at(i), b = B.at(i);
        if (a == b)
            continue;
        const int ka = CodePageKey(a), kb = CodePageKey(b);
        return ka < kb ? -1 : 1;
    }
    return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

int CompareData(const TQVKValue &L, const TQVKValue &R)
{
    if (L.IsString())
        return CompareTexts(L.AsString(), R.AsData().Formatted);
    return ValueCompareReals(DataNumber(L), DataNumber(R), kDataTolerance);
}

int ComparePlain(const TQVKValue &L, const TQVKValue &R)
{
    if (L.IsEmpty() && R.IsEmpty())
        return 0;
    if ((L.IsString() || L.IsEmpty()) && (R.IsString() || R.IsEmpty())) {
        return CompareTexts(L.IsString() ? L.AsString() : QString(), R.IsString() ? R.AsString() : QString());
    }
    if (L.IsBoolean() && R.IsBoolean())
        return int(L.AsBoolean()) - int(R.AsBoolean()); // false before true
    if (IsIntegralKind(L) && IsIntegralKind(R)) {
        const std::int64_t a = Integral(L), b = Integral(R);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return ValueCompareReals(L.ToReal(), R.ToReal(), kRealTolerance);
}

// Pairs against anything but a formatted number: the other side must
// convert to a pair (a text with a comma).
bool PairsEqual(const TQVKValue &L, const TQVKValue &R)
{
    const TQVKOrderedPairData a = L.ToOrderedPair();
    const TQVKOrderedPairData b = R.ToOrderedPair();
    return ValueEquals(a.Item1, b.Item1) && ValueEquals(a.Item2, b.Item2);
}

} // namespace

int ValueCompare(const TQVKValue &Left, const TQVKValue &Right)
{
    if (Left.IsArray() || Right.IsArray())
        RaiseInvalidOp();
    if (Left.IsNull() || Right.IsNull())
        return int(!Left.IsNull()) - int(!Right.IsNull());
    if (Left.IsOrderedPair() || Right.IsOrderedPair()) {
        if (Left.IsData() || Right.IsData())
            RaiseInvalidConversion();
        (void)Left.ToOrderedPair();
        (void)Right.ToOrderedPair();
        RaiseInvalidOp();
    }
    if (Left.IsComplex() || Right.IsComplex())
        RaiseInvalidOp();
    if (Left.IsData() || Right.IsData())
        return CompareData(Left, Right);
    return ComparePlain(Left, Right);
}

bool ValueEquals(const TQVKValue &Left, const TQVKValue &Right)
{
    if (Left.IsArray() || Right.IsArray())
        RaiseInvalidOp();
    if (Left.IsNull() || Right.IsNull())
        return Left.IsNull() && Right.IsNull();
    if (Left.IsOrderedPair() || Right.IsOrderedPair()) {
        if (Left.IsData() || Right.IsData())
            RaiseInvalidConversion();
        return PairsEqual(Left, Right);
    }
    if (Left.IsComplex() || Right.IsComplex())
        return ComplexPartsEqual(Left.ToComplex(), Right.ToComplex());
    return ValueCompare(Left, Right) == 0;
}

TQVKValue ComplexReduce(const TQVKValue &Value)
{
    if (!Value.IsComplex())
        return Value;
    const Complex z = Value.AsComplex();
    if (std::fabs(z.imag()) <= std::max(kComplexTolerance * std::fabs(z.real()), kComplexTolerance))
        return TQVKValue::FromReal(z.real());
    return Value;
}

namespace {

// A * B exactly, as the double Hi nearest to it and the rest Lo, for
// operands whose product stays well inside the range of doubles: Dekker's
// product, each operand split into halves of 26 bits whose products are
// exact. Built for the baseline instruction set, where nothing is fused
// behind its back.
inline void SplitProduct(double A, double B, double &Hi, double &Lo)
{
    constexpr double kSplit = 134217729.0; // 2^27 + 1
    Hi = A * B;
    const double ca = kSplit * A, ah = ca - (ca - A), al = A - ah;
    const double cb = kSplit * B, bh = cb - (cb - B), bl = B - bh;
    Lo = ((ah * bh - Hi) + ah * bl + al * bh) + al * bl;
}

double SplitWholePower(double B, int N)
{
    double hi = B, lo = 0;
    for (int i = 1; i < N; ++i) {
        double p, e;
        SplitProduct(hi, B, p, e);
        lo = lo * B + e;
        hi = p;
    }
    return hi + lo;
}

// The same with the processor's fused multiply-add, which gives the rest of
// a product in one step; the products are exact either way, so both give
// the same result.
[[gnu::target("fma")]] double FusedWholePower(double B, int N)
{
    double hi = B, lo = 0;
    for (int i = 1; i < N; ++i) {
        const double p = hi * B;
        lo = __builtin_fma(lo, B, __builtin_fma(hi, B, -p));
        hi = p;
    }
    return hi + lo;
}

} // namespace

double (*const WholePowerKernel)(double, int) = __builtin_cpu_supports("fma") ? FusedWholePower : SplitWholePower;
