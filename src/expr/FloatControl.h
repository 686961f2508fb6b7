#pragma once
// Strict arithmetic: while a TStrictArithmetic scope is active on a thread,
// the value operations (and any built-in that routes its real results
// through the checks below) raise instead of producing IEEE infinities and
// NaNs. Value generation and answer checking open such a scope, so that a
// variable whose formula divides by zero fails and is drawn again, and an
// answer that overflows is judged wrong rather than compared as INF.
// Outside a scope the same operations give the plain IEEE results.
//
// The state is per thread and scopes nest: each scope remembers the state it
// found and puts it back when it ends, also when an exception unwinds it, so
// a scope may switch strictness off for a nested stretch of code as well.

#include <cmath>
#include <complex>

class TStrictArithmetic
{
public:
    explicit TStrictArithmetic(bool Strict = true) noexcept;
    ~TStrictArithmetic();
    TStrictArithmetic(const TStrictArithmetic &) = delete;
    TStrictArithmetic &operator=(const TStrictArithmetic &) = delete;

    // True while the innermost scope on this thread asked for strictness.
    static bool Active() noexcept;

private:
    bool m_Previous;
};

// The checks report a non-finite result only when it was produced here: an
// operand that is already infinite or NaN passes through as IEEE would
// (INF + 1 is INF without complaint, INF - INF is an invalid operation).
// Outside a strict scope they return Result unchanged.
//   EOverflow  "Floating point overflow"           finite operands, infinite result
//   EInvalidOp "Invalid floating point operation"  non-NaN operands, NaN result
// A finite result is answered inline: only a result that is not finite
// pays for the call that looks at the scope and the operands.
double CheckNonFiniteResult(double Result, double A);
double CheckNonFiniteResult(double Result, double A, double B);
inline double CheckFloatResult(double Result, double A)
{
    return std::isfinite(Result) ? Result : CheckNonFiniteResult(Result, A);
}
inline double CheckFloatResult(double Result, double A, double B)
{
    return std::isfinite(Result) ? Result : CheckNonFiniteResult(Result, A, B);
}
std::complex<double> CheckFloatResult(std::complex<double> Result, std::complex<double> A,
                                      std::complex<double> B);

// A / B, raising in strict mode EZeroDivide "Floating point division by zero"
// for a finite non-zero A over zero and EInvalidOp for 0 / 0; otherwise as
// CheckFloatResult.
double StrictDivide(double A, double B);
std::complex<double> StrictDivide(std::complex<double> A, std::complex<double> B);
