#pragma once
// Numeric helpers of the financial models and of the array built-ins: a damped
// secant root finder (rate-of-return and loan-term models solve for a rate or
// a term with it) and the array fill and slice operations behind FILLARRAY
// and SUBARRAY.

#include "expr/QVKValue.h"
#include "utils/Exceptions.h"

#include <functional>

// Raised by the root finder when it gives up; the model passes it on to the
// expression holder, which reports it as an evaluation error.
LEDGERLY_DECLARE_EXCEPTION(EQVKRootError, Exception)

// A damped secant method with fixed constants. It needs no derivative, only
// the function itself; it stops when the function value is within 0.005 of
// zero, so it suits residuals measured in money, not arbitrary functions.
class TQVKNewtonRamson
{
public:
    using TFunc = std::function<double(double)>;

    explicit TQVKNewtonRamson(TFunc Func) : Func(std::move(Func)) {}

    // Returns x with |Func(x)| <= 0.005, starting from X0 and X0 + Step.
    // Raises EQVKRootError after 1000 iterations, when two successive
    // points (the starting pair included) give the same value, since the
    // secant step would then divide by zero, and when Func answers NaN at a
    // point the search would go on from (a NaN is never taken for a root).
    // Errors of Func pass through.
    double Solve(double X0, double Step) const;

    TFunc Func;
};

// The largest item count FillVariantArray accepts. The count comes from an
// expression that a problem author or a student may type, so it must not be
// able to size memory at will.
inline constexpr int MaxFillArrayCount = 100000;

// Result := an array of Count items (indexes 0 .. Count - 1); item i is
// Value + i * Step when Step > 0, else a copy of Value. Raises
// "Array size too large" above MaxFillArrayCount and an EVariantError for a
// negative Count.
void FillVariantArray(int Count, const TQVKValue &Value, double Step, TQVKValue &Result);

// Result := Count items of Source starting at Start (counted from 1). A
// Count below 1 counts as 1, a Count past the end is cut at the last item,
// and a single item is returned as itself, not as a one-item array.
void SubVariantArray(const TQVKValue &Source, int Start, int Count, TQVKValue &Result);
