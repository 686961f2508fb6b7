#pragma once
// The colour value every layer stores: 0x00BBGGRR (red in the low byte), or
// a special or system colour in the high bits. The special "no colour" lives
// here so that graph controls and problem documents can meet in one file.

#include <cstdint>

using TColor = std::int32_t;

constexpr TColor clNone = 0x1FFFFFFF;
