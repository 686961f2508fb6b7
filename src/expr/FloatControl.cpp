/*
 * Keeps a per-thread strictness flag and, while it is set, turns newly produced infinities and
 * NaNs into exceptions. Scopes set and restore the flag; the divisions test for a zero divisor
 * first, then hand the quotient to the result checks, which weigh it against its operands.
 */
#include "expr/FloatControl.h"

#include "utils/Exceptions.h"

#include <cmath>

namespace {

thread_local bool t_Strict = false;

bool Finite(std::complex<double> Z)
{
    return std::isfinite(Z.real()) && std::isfinite(Z.imag());
}

bool HasNaN(std::complex<double> Z)
{
    return std::isnan(Z.real()) || std::isnan(Z.imag());
}

[[noreturn]] void RaiseOverflow()
{
    throw EOverflow(QStringLiteral("Floating point overflow"));
}

[[noreturn]] void RaiseInvalid()
{
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

[[noreturn]] void RaiseZeroDivide()
{
    throw EZeroDivide(QStringLiteral("Floating point division by zero"));
}

} // namespace

// The initializer saves the old flag before the body overwrites it, so nested scopes must end in
// reverse order of creation.
TStrictArithmetic::TStrictArithmetic(bool Strict) noexcept : m_Previous(t_Strict)
{
    t_Strict = Strict;
}

TStrictArithmetic::~TStrictArithmetic()
{
    t_Strict = m_Previous;
}

bool TStrictArithmetic::Active() noexcept
{
    return t_Strict;
}

double CheckNonFiniteResult(double Result, double A)
{
    if (t_Strict && !std::isfinite(Result)) {
        if (std::isnan(Result) && !std::isnan(A))
            RaiseInvalid();
        if (std::isinf(Result) && std::isfinite(A))
            RaiseOverflow();
    }
    return Result;
}

double CheckNonFiniteResult(double Result, double A, double B)
{
    if (t_Strict && !std::isfinite(Result)) {
        // INF - INF raises here, while NaN + 1 returns NaN, because that NaN came in with an
        // operand.
        if (std::isnan(Result) && !std::isnan(A) && !std::isnan(B))
            RaiseInvalid();
        if (std::isinf(Result) && std::isfinite(A) && std::isfinite(B))
            RaiseOverflow();
    }
    return Result;
}

std::complex<double> CheckFloatResult(std::complex<double> Result, std::complex<double> A,
                                      std::complex<double> B)
{
    if (t_Strict && !Finite(Result)) {
        if (HasNaN(Result) && !HasNaN(A) && !HasNaN(B))
            RaiseInvalid();
        // With finite operands this is reached only when no part is NaN, so some part is infinite.
        if (Finite(A) && Finite(B))
            RaiseOverflow();
    }
    return Result;
}

double StrictDivide(double A, double B)
{
    // Tested before dividing, because 1 / 0 gives INF from finite operands and would otherwise be
    // reported as overflow. INF / 0 passes both tests and stays infinite.
    if (t_Strict && B == 0.0 && !std::isnan(A)) {
        if (A == 0.0)
            RaiseInvalid();
        if (std::isfinite(A))
            RaiseZeroDivide();
    }
    return CheckFloatResult(A / B, A, B);
}

std::complex<double> StrictDivide(std::complex<double> A, std::complex<double> B)
{
    if (t_Strict && B == std::complex<double>(0.0, 0.0) && !HasNaN(A)) {
        if (A == std::complex<double>(0.0, 0.0))
            RaiseInvalid();
        if (Finite(A))
            RaiseZeroDivide();
    }
    return CheckFloatResult(A / B, A, B);
}
