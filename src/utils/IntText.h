#pragma once
// Integers written in documents: the one reading rule that attribute values
// and figure texts share.

#include <QString>
#include <cstdint>

// Reads a 32-bit integer: optional leading spaces, an optional sign, then
// decimal digits, or a hexadecimal number introduced by "$", "x", "X", "0x"
// or "0X". Nothing may follow (a trailing blank fails). A decimal value
// outside the 32-bit signed range fails; a hexadecimal one may use all 32
// bits ("$FFFFFFFF" is -1). Value is left unchanged on failure.
bool TryStrToInt32(const QString &Text, std::int32_t &Value);
