#include "utils/FloatText.h"

#include "utils/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int kSignificantDigits = 15;

// Far beyond any double's decimal exponent, small enough to add to a digit
// count without overflow.
constexpr long kExponentCap = 100000;

// Position of the decimal point relative to the first significant digit
// below which scientific form is used: numbers from 0.00001 up are written
// fixed ("0.00001", "0.000015"), smaller ones in scientific form ("9E-6").
constexpr int kLowestFixedExponent = -4;

} // namespace

QString FloatToStr(double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (Value == 0.0)
        return QStringLiteral("0");

    // The value correctly rounded to 15 significant digits. to_chars never
    // looks at the C library's locale, whose decimal point may be a ',' or
    // even a multi-byte character.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific,
                                   kSignificantDigits - 1);
    *res.ptr = '\0';
    // buf: d.dddddddddddddde[+-]XX
    std::string digits;
    digits.push_back(buf[0]);
    const char *p = buf + 2;
    while (*p >= '0' && *p <= '9')
        digits.push_back(*p++);
    const int exp10 = std::atoi(p + 1); // p points at 'e'
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (digits == "0")
        return QStringLiteral("0");

    // Position of the decimal point relative to the first digit.
    const int pointPos = exp10 + 1;
    std::string out;
    if (Value < 0)
        out.push_back('-');
    const int n = int(digits.size());
    if (pointPos > kSignificantDigits || pointPos < kLowestFixedExponent) {
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        out.push_back('E');
        out.append(std::to_string(exp10));
    } else if (pointPos <= 0) {
        out.append("0.");
        out.append(std::size_t(-pointPos), '0');
        out.append(digits);
    } else if (pointPos >= n) {
        out.append(digits);
        out.append(std::size_t(pointPos - n), '0');
    } else {
        out.append(digits, 0, std::size_t(pointPos));
        out.push_back('.');
        out.append(digits, std::size_t(pointPos), std::string::npos);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

bool TryStrToFloat(const QString &Text, double &Value)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return false;

    const QString upper = t.toUpper();
    if (upper == QLatin1String("INF") || upper == QLatin1String("+INF")) {
        Value = HUGE_VAL;
        return true;
    }
    if (upper == QLatin1String("-INF")) {
        Value = -HUGE_VAL;
        return true;
    }
    if (upper == QLatin1String("NAN")) {
        Value = std::nan("");
        return true;
    }

    // Validate the plain form ourselves so that nothing beyond it (hex
    // floats, "infinity", grouping) slips through the library parser.
    std::string s;
    s.reserve(std::size_t(t.size()));
    qsizetype i = 0;
    const qsizetype len = t.size();
    bool negative = false;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    int mantissaDigits = 0;
    long intDigits = 0;  // significant digits before the point
    long fracZeros = 0;  // zeros after the point before the first significant digit
    bool seenSignificant = false;
    bool seenPoint = false;
    for (; i < len; ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++mantissaDigits;
            if (c != QLatin1Char('0'))
                seenSignificant = true;
            if (!seenPoint && seenSignificant)
                ++intDigits;
            else if (seenPoint && !seenSignificant)
                ++fracZeros;
            s.push_back(char(c.unicode()));
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            s.push_back('.');
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    long exponent = 0;
    if (i < len && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        s.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < len && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            negativeExponent = t[i] == QLatin1Char('-');
            s.push_back(char(t[i].unicode()));
            ++i;
        }
        int expDigits = 0;
        for (; i < len && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
            s.push_back(char(t[i].unicode()));
            ++expDigits;
            // Saturate: any exponent this large already decides overflow or
            // underflow, and a typed "1e99999999999999999999" must not wrap.
            exponent = std::min(exponent * 10 + (t[i].unicode() - u'0'), kExponentCap);
        }
        if (expDigits == 0)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != len)
        return false;

    double v = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ptr != s.data() + s.size())
        return false;
    if (res.ec == std::errc::result_out_of_range) {
        // Too small to represent reads as zero; too large is not a number
        // the player can hold. The decimal order of the value tells which.
        const long order = (intDigits > 0 ? intDigits : -fracZeros) + exponent;
        if (order > 0)
            return false;
        v = 0.0;
    } else if (res.ec != std::errc()) {
        return false;
    }
    Value = negative ? -v : v;
    return true;
}

double StrToFloat(const QString &Text)
{
    double v = 0.0;
    if (!TryStrToFloat(Text, v))
        throw EConvertError(QStringLiteral("Could not convert '%1' into a floating point value").arg(Text));
    return v;
}
