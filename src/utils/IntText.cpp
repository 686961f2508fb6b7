#include "utils/IntText.h"

bool TryStrToInt32(const QString &Text, std::int32_t &Value)
{
    const qsizetype n = Text.size();
    qsizetype i = 0;
    while (i < n && Text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (Text[i] == QLatin1Char('-') || Text[i] == QLatin1Char('+'))) {
        negative = Text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && (Text[i] == QLatin1Char('$') || Text[i] == QLatin1Char('x') || Text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && Text[i] == QLatin1Char('0') && (Text[i + 1] == QLatin1Char('x') || Text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;
    std::uint64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = Text[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        v = v * (hex ? 16 : 10) + std::uint64_t(d);
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (hex) {
        const auto bits = static_cast<std::uint32_t>(negative ? (0u - static_cast<std::uint32_t>(v)) : static_cast<std::uint32_t>(v));
        Value = static_cast<std::int32_t>(bits);
        return true;
    }
    if (v > (negative ? 2147483648ull : 2147483647ull))
        return false;
    Value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(v)) : static_cast<std::int32_t>(v);
    return true;
}
