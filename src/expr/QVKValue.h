#pragma once
// The tagged value every expression evaluates to, and the rules of every
// operator on every kind of value.
//
// Ownership: this unit (the value model) owns TQVKValue, its conversions and
// the free operations below; the formatted number (QVKData.h) and ordered
// pair (QVKOrderedPairData.h) records belong to it too. The expression nodes
// (QVKExpr*.h, owned by the expression-language code) evaluate by calling
// these operations and add only what is a node's business: evaluation order,
// equation mode, display values and comparison modes 1 and 2, escaping and
// upper-casing of relation operands, single-item unwrapping, CONTAINS/ONLY.
//
// Representation: a kind tag plus a small union for the numeric kinds, and
// one shared, immutable payload for the heavy kinds (string, formatted
// number, ordered pair, array). Copying is cheap, and no numeric value
// allocates. Values behave as independent copies: the only mutator,
// SetItem, detaches a shared array before writing.
//
// Failures (all derived from Exception, utils/Exceptions.h):
//   EConvertError  a value that cannot become the kind asked for; the text
//                  is "Could not convert variant of type (<from>) into type
//                  (<to>)" (a string that is not a number used as a number,
//                  a real outside the 32-bit range taken as an integer, null
//                  taken as anything), or "Can not convert <text> to an
//                  ordered pair", or a formatted number's unreadable text.
//   EVariantError  "Invalid variant operation" (an operation a kind does not
//                  support: And/Or/Not of a formatted number, a remainder of
//                  a complex value, a whole array compared, an ordering
//                  comparison of pairs or complex values) and "Invalid
//                  variant type conversion" (a pair made from a number, an
//                  array taken as a single value).
//   EDivByZero     "Division by zero": remainder or integer division by 0.
//   EIntOverflow   "Integer overflow": negating the smallest integer. Every
//                  other integer result outside its range (a sum, a product,
//                  the quotient by -1 of the smallest integer) goes on as a
//                  real.
//   EInvalidOp     "invalid floating point operation": an operator code
//                  outside 0..8.
//   EZeroDivide / EOverflow / EInvalidOp from real arithmetic, only inside a
//                  TStrictArithmetic scope (expr/FloatControl.h).

#include "expr/FloatControl.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

class TQVKData;
class TQVKOrderedPairData;
class TQVKValue;
struct TQVKValuePayload; // the heavy kinds' storage, private to QVKValue.cpp

using TQVKValueArray = std::vector<TQVKValue>;

enum class TQVKValueKind : std::uint8_t {
    Empty,
    Null,
    Boolean,
    Integer, // 32-bit
    Int64,
    Real,   // double
    String,
    Data,   // formatted number, TQVKData
    OrderedPair,
    Complex,
    Array   // one-dimensional, indexed from 0
};

class TQVKValue
{
public:
    TQVKValue() noexcept : m_Kind(TQVKValueKind::Empty) { m_Num.Complex = {0.0, 0.0}; }

    static TQVKValue Empty() noexcept { return TQVKValue(); }
    static TQVKValue Null() noexcept;
    static TQVKValue FromBoolean(bool Value) noexcept;
    static TQVKValue FromInteger(std::int32_t Value) noexcept;
    static TQVKValue FromInt64(std::int64_t Value) noexcept;
    static TQVKValue FromReal(double Value) noexcept
    {
        TQVKValue v;
        v.m_Kind = TQVKValueKind::Real;
        v.m_Num.Real = Value;
        return v;
    }
    static TQVKValue FromComplex(std::complex<double> Value) noexcept;
    static TQVKValue FromString(const QString &Value);
    static TQVKValue FromData(const TQVKData &Value);
    static TQVKValue FromData(double Number, const QString &Formatted);
    static TQVKValue FromOrderedPair(const TQVKValue &Item1, const TQVKValue &Item2);
    static TQVKValue FromOrderedPair(const TQVKOrderedPairData &Pair);
    // Counts the items against the active TQVKArrayBudget, if any.
    static TQVKValue FromArray(TQVKValueArray Items);

    TQVKValueKind Kind() const noexcept { return m_Kind; }
    bool IsEmpty() const noexcept { return m_Kind == TQVKValueKind::Empty; }
    bool IsNull() const noexcept { return m_Kind == TQVKValueKind::Null; }
    bool IsBoolean() const noexcept { return m_Kind == TQVKValueKind::Boolean; }
    bool IsInteger() const noexcept { return m_Kind == TQVKValueKind::Integer; }
    bool IsInt64() const noexcept { return m_Kind == TQVKValueKind::Int64; }
    bool IsReal() const noexcept { return m_Kind == TQVKValueKind::Real; }
    bool IsString() const noexcept { return m_Kind == TQVKValueKind::String; }
    bool IsData() const noexcept { return m_Kind == TQVKValueKind::Data; }
    bool IsOrderedPair() const noexcept { return m_Kind == TQVKValueKind::OrderedPair; }
    bool IsComplex() const noexcept { return m_Kind == TQVKValueKind::Complex; }
    bool IsArray() const noexcept { return m_Kind == TQVKValueKind::Array; }
    // Integer, Int64, Real or Data: a value that is a number in itself.
    bool IsNumber() const noexcept;
    // The number of a real or a formatted number, read without a call;
    // meaningless for other kinds.
    double RealOrDataNumber() const noexcept { return m_Num.Real; }

    // The stored payload as it is; the kind must match, else EVariantError
    // "Invalid variant type conversion". Use the To* conversions to convert.
    bool AsBoolean() const;
    std::int32_t AsInteger() const;
    std::int64_t AsInt64() const;
    double AsReal() const
    {
        if (m_Kind != TQVKValueKind::Real)
            RaiseNotReal();
        return m_Num.Real;
    }
    std::complex<double> AsComplex() const;
    const QString &AsString() const;
    const TQVKData &AsData() const;
    const TQVKOrderedPairData &AsOrderedPair() const;
    const TQVKValueArray &AsArray() const;

    // Arrays. Count is 0 and HighBound -1 for a value that is not an array.
    // Item and SetItem raise EListError for an index outside the elements.
    int Count() const noexcept;
    int HighBound() const noexcept { return Count() - 1; }
    const TQVKValue &Item(int Index) const;
    void SetItem(int Index, const TQVKValue &Value);

    // Conversions by the value model's rules.
    // ToReal: empty 0, boolean -1/0, a string read as a plain number, a
    //   formatted number its Number, a complex value without imaginary part
    //   its real part.
    double ToReal() const;
    // ToInteger / ToInt64: reals (and strings and formatted numbers, through
    //   their real) rounded to the nearest integer, halves to even; outside
    //   the range a conversion error.
    std::int32_t ToInteger() const;
    std::int64_t ToInt64() const;
    // ToBoolean: numbers are true when non-zero; the strings "true"/"false"
    //   in any letter case, else a string read as a number.
    bool ToBoolean() const;
    // ToText: empty "", booleans "True"/"False", reals by FloatToStr, a
    //   formatted number its Formatted, a pair its text form. Null and
    //   arrays have no text (conversion error / invalid conversion).
    QString ToText() const;
    std::complex<double> ToComplex() const;
    // Conversion into a formatted number: a string by TQVKData::SetText, a
    //   number as (x, FloatToStr(x)); pairs and arrays cannot convert.
    TQVKData ToData() const;
    // Conversion into an ordered pair: a string split at its comma; any
    //   other kind but a pair fails with "Invalid variant type conversion".
    TQVKOrderedPairData ToOrderedPair() const;

    // The kind's name as messages show it ("Double", "String", ...).
    QString KindName() const;

private:
    [[noreturn]] static void RaiseNotReal();
    TQVKValueKind m_Kind;
    union {
        bool Boolean;
        std::int32_t Integer;
        std::int64_t Int64;
        double Real;
        struct {
            double Re, Im;
        } Complex;
    } m_Num;
    std::shared_ptr<TQVKValuePayload> m_Payload;

    friend struct TQVKValueAccess;
};

// Operator codes of the binary operator node.
enum TQVKBinaryOpCode : int {
    boAdd = 0,
    boSubtract = 1,
    boMultiply = 2,
    boDivide = 3,
    boPower = 4,
    boMod = 5,
    boNroot = 6, // left ^ (1 / right)
    boOr = 7,
    boAnd = 8
};

// Add, Subtract, Multiply or Divide of two reals with the strict-arithmetic
// checks. Inline because the tree's numeric path runs on it: a finite result
// is answered at once, only a non-finite one (or a division by zero) pays
// for the call that decides whether strict arithmetic raises.
[[gnu::always_inline]] inline double ValueRealArithmetic(int Op, double A, double B)
{
    double r;
    switch (Op) {
    case boAdd:
        r = A + B;
        break;
    case boSubtract:
        r = A - B;
        break;
    case boMultiply:
        r = A * B;
        break;
    default:
        if (B == 0.0)
            return StrictDivide(A, B);
        r = A / B;
        return std::isfinite(r) ? r : StrictDivide(A, B);
    }
    return std::isfinite(r) ? r : CheckNonFiniteResult(r, A, B);
}

// B^N for a whole N from 3 to 8 and B of a moderate size (1e-60 to 1e60
// either sign), as products carried in twice the precision of a double and
// rounded once at the end: the power rounded as pow rounds it, without the
// cost of pow's logarithm and exponential.
extern double (*const WholePowerKernel)(double B, int N); // the products, chosen for the processor
inline double WholePower(double B, int N)
{
    const double r = WholePowerKernel(B, N);
    // Near the ends of the range the halves lose their exactness: there pow
    // decides, overflow and underflow included.
    const double m = std::fabs(r);
    return m > 1e-290 && m < 1e290 ? r : std::pow(B, N);
}

// The real power B^E of two reals whose power is real, unchecked. A square
// is the base times itself: the correctly rounded square, for the cost of
// one multiplication (squares are most of the powers in formulas); small
// whole powers are worked by WholePower.
inline double RealPower(double B, double E)
{
    if (E == 2.0)
        return B * B;
    if (E >= 3.0 && E <= 8.0 && E == double(int(E))) {
        const double m = std::fabs(B);
        if (m > 1e-60 && m < 1e60)
            return WholePower(B, int(E));
    }
    return std::pow(B, E);
}

// The binary operator Op (a TQVKBinaryOpCode) on two values. An array
// operand is worked element by element (a single value applies to every
// element, the shorter array is padded with the integer 0); every result, and
// every element of an array result, passes through ComplexReduce. Null
// propagates (except null And false = false, null Or true = true).
// Op outside 0..8 raises EInvalidOp "invalid floating point operation".
TQVKValue ValueBinaryOp(int Op, const TQVKValue &Left, const TQVKValue &Right);

// Unary minus and Not, each followed by ComplexReduce. Arrays are not
// worked element by element (EVariantError). Negating the smallest integer
// raises EIntOverflow.
TQVKValue ValueNegate(const TQVKValue &Operand);
TQVKValue ValueNot(const TQVKValue &Operand);

// The power of Base to Exponent as the operator computes it (0^0 = 1, real
// odd roots of negative bases, else the principal complex value), before
// ComplexReduce: the result may be a complex value with a negligible
// imaginary part.
TQVKValue ValuePower(const TQVKValue &Base, const TQVKValue &Exponent);

// Integer division and remainder, the operator "Mod" and the "div"/"mod"
// built-ins. With a formatted number taking part: 64-bit results of the
// Numbers truncated toward zero (div truncates the real quotient). Otherwise
// both operands become integers (halves to even), the quotient truncates
// toward zero and the remainder takes the left operand's sign; the result is
// an Integer, or an Int64 when an Int64 took part. A divisor that is or
// becomes 0 (a formatted 0.5 truncated for the remainder, a real 0.4
// rounded) raises EDivByZero; the smallest integer divided by -1 gives the
// real 2^31 (or 2^63), its remainder 0; a formatted-number quotient outside
// the 64-bit range raises EInvalidOp. Null propagates; arrays raise
// EVariantError (the operator form goes through ValueBinaryOp for
// element-wise work).
TQVKValue ValueIntDiv(const TQVKValue &Left, const TQVKValue &Right);
TQVKValue ValueMod(const TQVKValue &Left, const TQVKValue &Right);

// The value ordering of relations, "min" and "max": negative, 0 or positive
// as Left is below, equal to or above Right. Formatted numbers are equal
// within 1e-12 of the smaller magnitude, other reals within 1e-8; integers
// compare exactly; strings character by character in the order of their
// Windows-1252 bytes (characters outside it last). Raises EVariantError for an
// array, a complex value or a pair, and EConvertError for a string that must
// be read as a number and is not one. Null sorts before everything else.
int ValueCompare(const TQVKValue &Left, const TQVKValue &Right);
// Two reals in the value ordering: equal when exactly equal or within
// Tolerance of the smaller magnitude (NaN equals nothing and sorts after),
// else negative or positive. ValueCompare uses it for reals and, with
// 1e-12, for formatted numbers; inline for min and max, which compare plain
// reals on the numeric path.
constexpr double kQVKRealTolerance = 1e-8;
inline int ValueCompareReals(double Left, double Right, double Tolerance = kQVKRealTolerance)
{
    if (Left == Right || std::fabs(Left - Right) <= std::min(std::fabs(Left), std::fabs(Right)) * Tolerance)
        return 0;
    return Left < Right ? -1 : 1;
}

// The work bound of one evaluation. While a budget is active on a thread,
// the items of every array built (TQVKValue::FromArray: lists, FillArray,
// element-wise arithmetic, copies made by comparisons) count together, and
// the array that passes MaxElements raises "Array size too large" instead.
// So a short text (a student's answer, an author's formula) cannot make one
// evaluation build arrays without end: a nested FillArray or a product of
// big arrays repeated many times stops after about a million items. The
// holder and the answer evaluator open a budget around each evaluation;
// budgets nest, and an inner one counts into the outermost. Outside any
// budget nothing is counted.
class TQVKArrayBudget
{
public:
    static constexpr std::int64_t MaxElements = 1000000;

    TQVKArrayBudget() noexcept;
    ~TQVKArrayBudget();
    TQVKArrayBudget(const TQVKArrayBudget &) = delete;
    TQVKArrayBudget &operator=(const TQVKArrayBudget &) = delete;
};

// "=" in comparison mode 0. Unlike ValueCompare it accepts ordered pairs
// (item by item) and complex values (parts equal within max(1e-9, 1e-9 *
// |left part|)); null equals only null. Arrays raise EVariantError.
bool ValueEquals(const TQVKValue &Left, const TQVKValue &Right);

// A complex value whose imaginary part is at most max(1e-9 * |re|, 1e-9)
// becomes the real re; every other value is returned unchanged.
TQVKValue ComplexReduce(const TQVKValue &Value);
