#pragma once
// Integer arithmetic of the drawing utilities that must not wrap: a result
// outside 32 bits raises EIntOverflow, ending the drawing call, instead of
// drawing somewhere unrelated.

#include "utils/Exceptions.h"

#include <cstdint>
#include <limits>

namespace graphkit_detail {

inline int checkedInt(std::int64_t V)
{
    if (V < std::numeric_limits<int>::min() || V > std::numeric_limits<int>::max())
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return int(V);
}

inline int checkedAdd(int A, int B)
{
    return checkedInt(std::int64_t(A) + B);
}

inline int checkedSub(int A, int B)
{
    return checkedInt(std::int64_t(A) - B);
}

// Whole pixels as 16.16 fixed point.
inline int checkedFixed(int Pixels)
{
    return checkedInt(std::int64_t(Pixels) * 65536);
}

} // namespace graphkit_detail
