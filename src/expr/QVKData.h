#pragma once
// The formatted number: a number together with the exact text it was typed or
// formatted as. Literals, variable values and array items are formatted
// numbers so that the answer checks can look at how a number was written
// ("1,234.50") while arithmetic uses its value (1234.5). Arithmetic on them
// gives plain numbers; the text survives only where a value is passed on
// unchanged. The operation rules live with the value model (QVKValue.cpp).

#include "expr/QVKValue.h"

#include <QString>

class TQVKData
{
public:
    TQVKData() = default;
    TQVKData(double ANumber, const QString &AFormatted) : Number(ANumber), Formatted(AFormatted) {}

    double Number = 0.0;
    QString Formatted;

    // Formatted := Text and Number := the number it reads as by
    // ParseNumberText (utils/KVStrUtils.h) with the default dollar: commas,
    // blanks and "$" ignored, "(12)" is -12, "@CNUM{...}" unwrapped,
    // "INF"/"-INF". A text that is not a number raises EConvertError and
    // leaves the record unchanged.
    void SetText(const QString &Text);
};

// Clears Value and makes it a formatted number (Number, Formatted).
void VarQVKCreate(const QString &Formatted, TQVKValue &Value, double Number);
void VarQVKCreateInt(long long Number, const QString &Formatted, TQVKValue &Value);
// True for a formatted-number value (array values are not).
bool VarIsQVK(const TQVKValue &Value);
// The value kind of formatted numbers, for code that switches on Kind().
constexpr TQVKValueKind VarQVKType() noexcept { return TQVKValueKind::Data; }
