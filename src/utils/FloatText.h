#pragma once
// Real <-> text in the player's one fixed number convention: '.' as the
// decimal point, no grouping, whatever the process locale says. Every number
// the expression engine turns into text without a template goes through
// FloatToStr, so that the same value always reads the same way in messages,
// formatted-number texts and answer comparisons.

#include <QString>

// General format with 15 significant digits: the shortest text of the value
// rounded to 15 digits, trailing zeros dropped. Fixed notation from 0.00001
// up to 15 digits before the point (0.00001 -> "0.00001",
// 123456789012345 -> "123456789012345"), otherwise scientific with an
// upper-case E, no plus sign and no leading exponent zeros ("1E20",
// "1.5E-7", "9E-6", "1E15"). Never "-0": a value that rounds to zero is
// "0". Infinities give "INF" / "-INF", NaN gives "NAN".
QString FloatToStr(double Value);

// Reads a plain decimal number: optional blanks around it, an optional sign,
// digits with at most one '.', an optional exponent (E or e, optional sign,
// digits). No grouping separators, no currency. "INF", "-INF" and "NAN"
// (any letter case) are accepted so that FloatToStr's output reads back.
// Raises EConvertError "Could not convert '%s' into a floating point value".
double StrToFloat(const QString &Text);

// As StrToFloat, but reports failure instead of raising; Value is left
// unchanged on failure.
bool TryStrToFloat(const QString &Text, double &Value);
