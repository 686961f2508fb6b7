#include "utils/KVStrUtils.h"

#include "platform/text/CodePage1252.h"
#include "utils/Exceptions.h"
#include "utils/FloatText.h"
#include "utils/KVMath.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMetaProperty>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// Decimal digits of a real, rounded half away from zero.
//
// A real is taken apart into 41 significant decimal digits and a decimal
// exponent, and rounding then works on that digit string. 41 digits is about
// twice what a long double holds, so each rounding decision a template asks
// for is the one the exact binary value gives, and halves that are exact
// (0.125 to two places) go away from zero, where printf would round them to
// even.

namespace {

struct DecimalDigits
{
    QByteArray digits; // empty for zero; otherwise the first digit is not '0'
    int exponent = 0;  // value = d0.d1d2... * 10^exponent
};

void RoundDigits(DecimalDigits &d, int n);

// The decimal digits of |x|; with Significant > 0 they are first rounded to
// that many significant digits (half away from zero), so that a value stored
// as 2.67499999999999982 reads as 2.675 before it is rounded for display.
DecimalDigits DigitsOf(long double x, int Significant = 0)
{
    DecimalDigits r;
    x = std::fabs(x);
    if (x == 0)
        return r;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.40Le", x);
    // "d.dddd...e+XX"; the point is whatever the C library's numeric locale
    // says (Qt sets it from the environment), so only the digits are read.
    const char *e = std::strchr(buf, 'e');
    for (const char *c = buf; c < e; ++c)
        if (*c >= '0' && *c <= '9')
            r.digits.append(*c);
    r.exponent = std::atoi(e + 1);
    if (Significant > 0)
        RoundDigits(r, Significant);
    return r;
}

// Keeps N significant digits (N may be 0 or negative: the value then rounds to
// one unit of the first dropped place, or to zero).
void RoundDigits(DecimalDigits &d, int n)
{
    if (d.digits.isEmpty() || n >= d.digits.size())
        return;
    if (n < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits.at(n) >= '5';
    d.digits.truncate(n);
    if (!up) {
        // n == 0 without rounding up: zero.
        return;
    }
    int i = n - 1;
    while (i >= 0 && d.digits.at(i) == '9') {
        d.digits[i] = '0';
        --i;
    }
    if (i >= 0) {
        d.digits[i] = static_cast<char>(d.digits.at(i) + 1);
    } else {
        // Carry out of the first digit: 1 followed by zeros, one place up.
        d.digits = QByteArray("1") + QByteArray(std::max(n - 1, 0), '0');
        d.exponent += 1;
    }
}

char DigitAt(const DecimalDigits &d, int index)
{
    return (index >= 0 && index < d.digits.size()) ? d.digits.at(index) : '0';
}

QString NonFiniteText(long double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Fixed-point text with exactly Decimals places, optionally grouped by three.
// A value that rounds to zero carries no minus sign.
QString FixedText(long double x, int decimals, bool group, int significant = 0)
{
    if (!std::isfinite(x))
        return NonFiniteText(x);
    decimals = std::max(decimals, 0);
    DecimalDigits d = DigitsOf(x, significant);
    RoundDigits(d, d.exponent + 1 + decimals);
    const bool zero = d.digits.isEmpty();
    QByteArray intPart;
    if (zero || d.exponent < 0) {
        intPart = "0";
    } else {
        for (int i = 0; i <= d.exponent; ++i)
            intPart.append(DigitAt(d, i));
    }
    if (group && intPart.size() > 3) {
        QByteArray grouped;
        const int lead = intPart.size() % 3;
        for (int i = 0; i < intPart.size(); ++i) {
            if (i > 0 && (i - lead) % 3 == 0)
                grouped.append(',');
            grouped.append(intPart.at(i));
        }
        intPart = grouped;
    }
    QByteArray text;
    if (x < 0 && !zero)
        text.append('-');
    text.append(intPart);
    if (decimals > 0) {
        text.append('.');
        for (int k = 1; k <= decimals; ++k)
            text.append(zero ? '0' : DigitAt(d, d.exponent + k));
    }
    return QString::fromLatin1(text);
}

// Scientific text with Precision significant digits: one digit, '.', the
// other digits (no '.' for one digit), 'E', the exponent's sign and digits.
QString ExponentText(long double x, int precision, int significant = 0)
{
    if (!std::isfinite(x))
        return NonFiniteText(x);
    precision = std::max(precision, 1);
    DecimalDigits d = DigitsOf(x, significant);
    if (d.digits.isEmpty()) {
        d.digits = QByteArray(precision, '0');
        d.exponent = 0;
    } else {
        RoundDigits(d, precision);
    }
    QByteArray text;
    if (x < 0)
        text.append('-');
    text.append(DigitAt(d, 0));
    if (precision > 1) {
        text.append('.');
        for (int i = 1; i < precision; ++i)
            text.append(DigitAt(d, i));
    }
    text.append('E');
    text.append(d.exponent < 0 ? '-' : '+');
    text.append(QByteArray::number(std::abs(d.exponent)));
    return QString::fromLatin1(text);
}

// Drops optional decimals: zeros at the end beyond FixedDecimals places after
// the first '.', then a '.' left at the end.
void TrimOptionalDecimals(QString &text, const TKVNumberTemplate &T)
{
    if (T.FixedDecimals >= T.Decimals)
        return;
    const int p = text.indexOf(QLatin1Char('.')) + 1; // 1-based, 0 when none
    while (text.size() > p + T.FixedDecimals && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
}

// Rewrites "d.dddE+x" so that the mantissa has d digits before the point.
void RewriteExponent(QString &text, const TKVNumberTemplate &T, int d)
{
    const int e = text.indexOf(QLatin1Char('E'));
    if (e < 0)
        return;
    int exponent = text.mid(e + 1).toInt();
    QString mantissa = text.left(e);
    if (d > 1) {
        exponent -= d - 1;
        const int point = mantissa.indexOf(QLatin1Char('.'));
        if (point >= 0) {
            const int move = std::min(d - 1, static_cast<int>(mantissa.size()) - point - 1);
            const QString moved = mantissa.mid(point + 1, move);
            mantissa = mantissa.left(point) + moved + QLatin1Char('.') + mantissa.mid(point + 1 + move);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
    }
    TrimOptionalDecimals(mantissa, T);
    text = mantissa + QLatin1Char('E') + QString::number(exponent);
}

} // namespace

// ---------------------------------------------------------------------------
// Number templates

QChar CurrencyChar(TCurrencyType Currency)
{
    switch (Currency) {
    case currPound:
        return QChar(0x00A3);
    case currEuro:
        return QChar(0x20AC);
    case currYen:
        return QChar(0x00A5);
    case currDollar:
    default:
        return QLatin1Char('$');
    }
}

void ParseNumberTemplate(const QString &Template, TKVNumberTemplate &T)
{
    T.Parsed = true;
    T.Width = static_cast<int>(Template.size());
    T.HasComma = Template.contains(QLatin1Char(','));
    T.HasExponent = Template.contains(QLatin1Char('E'));
    T.HasCurrency = Template.contains(QLatin1Char('$'));
    T.NegParens = Template.contains(QLatin1Char('(')) && Template.contains(QLatin1Char(')'));

    T.IntDigits = 0;
    for (QChar c : Template) {
        if (c == QLatin1Char('E') || c == QLatin1Char('.'))
            break;
        if (c == QLatin1Char('#'))
            ++T.IntDigits;
    }

    T.Decimals = 0;
    T.FixedDecimals = 0;
    const int point = Template.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        for (int i = point + 1; i < Template.size(); ++i) {
            const QChar c = Template.at(i);
            if (c == QLatin1Char('E'))
                break;
            if (c == QLatin1Char('#')) {
                ++T.Decimals;
                ++T.FixedDecimals;
            } else if (c == QLatin1Char('-')) {
                ++T.Decimals;
            }
        }
        if (T.Decimals == 0)
            --T.Width;
    }
    if (T.Width < 1)
        T.Width = 1;

    T.ExpDigits = 0;
    const int e = Template.indexOf(QLatin1Char('E'));
    if (e >= 0) {
        for (int i = e + 1; i < Template.size(); ++i)
            if (Template.at(i) == QLatin1Char('#'))
                ++T.ExpDigits;
    }

    T.SIComma = false;
    T.SICommaChar = QLatin1Char(' ');
    T.SICommaDecimal = false;
}

TKVNumberTemplate ParseNumberTemplate(const QString &Template)
{
    TKVNumberTemplate T;
    ParseNumberTemplate(Template, T);
    return T;
}

void FormatNumberByTemplate(const TKVNumberTemplate &T, TCurrencyType Currency, QString &Text, long double Value)
{
    // 1. The digits are read at 15 significant digits, the precision a double
    // carries, so that 2.67499999... (stored for 2.675) rounds to 2.68. A
    // fixed additive nudge of 10^(ceil(log10|x|) - 14) would do the same for
    // small values but changes the shown digits of large ones (123456789012.34
    // became .35, 1e15 became ...010).
    const long double x = Value;
    constexpr int kSignificant = 15;

    // 2. Digits.
    QString text;
    if (T.HasComma) {
        text = FixedText(x, T.Decimals, true, kSignificant);
        if (T.SIComma)
            text.replace(QLatin1Char(','), T.SICommaChar);
        TrimOptionalDecimals(text, T);
    } else if (T.HasExponent) {
        const int d = T.IntDigits - (Value < 0 ? 1 : 0);
        const int precision = d <= 1 ? T.Decimals + 1 : T.Decimals + d;
        text = ExponentText(x, precision, kSignificant);
        RewriteExponent(text, T, d);
    } else {
        text = FixedText(x, T.Decimals, false, kSignificant);
        TrimOptionalDecimals(text, T);
    }

    // 5. Left padding to IntDigits characters before the point.
    QString bare = text;
    bare.remove(QLatin1Char(','));
    const int point = bare.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        if (point < T.IntDigits)
            text.prepend(QString(T.IntDigits - point, QLatin1Char(' ')));
    } else if (text.size() < T.IntDigits) {
        text.prepend(QString(T.IntDigits - text.size(), QLatin1Char(' ')));
    }

    // 6. Currency and parentheses; the sign tests use the value as given.
    if (T.HasCurrency || T.NegParens) {
        const QChar money = CurrencyChar(Currency);
        if (Value >= 0) {
            if (T.HasCurrency)
                text.prepend(money);
        } else if (Value < 0) {
            const int minus = text.indexOf(QLatin1Char('-'));
            if (minus >= 0) {
                text.remove(minus, 1);
                if (T.NegParens) {
                    text = text.left(minus) + QLatin1Char('(') + text.mid(minus) + QLatin1Char(')');
                    if (T.HasCurrency)
                        text.prepend(money);
                } else {
                    text.insert(minus, QString(QLatin1Char('-')) + money);
                }
            }
        }
    }

    // 7. The SI decimal comma.
    if (T.SICommaDecimal) {
        const int p = text.indexOf(QLatin1Char('.'));
        if (p >= 0)
            text[p] = QLatin1Char(',');
    }
    Text = text;
}

QString FormatNumberByTemplate(const TKVNumberTemplate &T, TCurrencyType Currency, long double Value)
{
    QString text;
    FormatNumberByTemplate(T, Currency, text, Value);
    return text;
}

void FormatNumberText(const QString &Template, TCurrencyType Currency, QString &Text, long double Value)
{
    TKVNumberTemplate T;
    ParseNumberTemplate(Template, T);
    FormatNumberByTemplate(T, Currency, Text, Value);
}

QString FormatNumberText(const QString &Template, TCurrencyType Currency, long double Value)
{
    QString text;
    FormatNumberText(Template, Currency, text, Value);
    return text;
}

namespace {

// A decimal number with '.' and an optional exponent. StrToFloat also reads
// "inf" and "nan" in any letter case (so that its own output reads back); a
// typed number may not: only the exact "INF" and "-INF" handled by the caller
// stand for infinities.
long double ConvertDecimal(const QString &s)
{
    for (QChar c : s) {
        if (c.isLetter() && c != QLatin1Char('e') && c != QLatin1Char('E'))
            throw EConvertError(QStringLiteral("Could not convert '%1' into a floating point value").arg(s));
    }
    return StrToFloat(s);
}

} // namespace

long double ParseNumberText(const QString &Text, TCurrencyType Currency)
{
    QString s = Text;
    s.remove(QLatin1Char(','));
    s.remove(QLatin1Char(' '));
    s.remove(CurrencyChar(Currency));
    if (s.startsWith(QLatin1String("@CNUM{")) && s.indexOf(QLatin1Char('}')) == s.size() - 1)
        s = s.mid(6, s.size() - 7);
    if (s == QLatin1String("INF"))
        return HUGE_VALL;
    if (s == QLatin1String("-INF"))
        return -HUGE_VALL;
    if (s.size() >= 3 && s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')')))
        return -ConvertDecimal(s.mid(1, s.size() - 2));
    return ConvertDecimal(s);
}

void FormatSignificant(int Digits, QString &Text, long double Value)
{
    // A caller error. It raises rather than aborting, so that a bad digit
    // count from an author's expression cannot end the player.
    if (Digits < 1)
        throw Exception(QStringLiteral("Assertion failed: FormatSignificant needs at least one digit"));
    // More digits than any real holds only add zeros that are trimmed again.
    Digits = std::min(Digits, 100);
    if (std::isnan(Value)) {
        Text.clear();
        return;
    }
    if (std::isinf(Value)) {
        Text = NonFiniteText(Value);
        return;
    }
    int k;
    if (Value == 0)
        k = Digits - 1;
    else
        k = Digits - static_cast<int>(std::floor(std::log10(std::fabs(Value)))) - 1;

    QString text;
    if (k >= 0) {
        text = FixedText(Value, k, false);
    } else {
        // Round to a multiple of 10^-k, ties to even, written without decimals.
        long double q = 1;
        for (int i = 0; i < -k; ++i)
            q *= 10;
        const long double r = std::nearbyint(Value / q) * q;
        text = FixedText(r, 0, false);
    }

    if (text.contains(QLatin1Char('.'))) {
        // Cut the extra digit a round-up can add (9.99 to two digits: 10.0).
        int first = -1;
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) {
                first = i;
                break;
            }
        }
        if (first >= 0) {
            int count = 0;
            for (int i = first; i < text.size(); ++i) {
                if (!text.at(i).isDigit())
                    continue;
                ++count;
                if (count == Digits + 1) {
                    text.truncate(i);
                    if (text.endsWith(QLatin1Char('.')))
                        text.chop(1);
                    break;
                }
            }
        }
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    Text = text;
}

QString FormatSignificant(int Digits, long double Value)
{
    QString text;
    FormatSignificant(Digits, text, Value);
    return text;
}

// ---------------------------------------------------------------------------
// URLs

namespace {

// The Windows-1252 byte of a code point, '?' when the code page has none.
unsigned char Windows1252Byte(char32_t c)
{
    const int b = c > 0xFFFF ? -1 : CharToCp1252(QChar(static_cast<char16_t>(c)));
    return b < 0 ? '?' : static_cast<unsigned char>(b);
}

} // namespace

QString UrlEncode(const QString &Text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(Text.size() * 3);
    for (char32_t c : Text.toUcs4()) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out.append(QChar(static_cast<char16_t>(c)));
            continue;
        }
        const unsigned char b = Windows1252Byte(c);
        out.append(QLatin1Char('%'));
        out.append(QLatin1Char(hex[b >> 4]));
        out.append(QLatin1Char(hex[b & 15]));
    }
    return out;
}

QString SetUrlParam(const QString &Url, const QString &Name, const QString &Value, bool IsParamList)
{
    int from = 0;
    if (!IsParamList) {
        from = Url.indexOf(QLatin1Char('?'));
        if (from < 0)
            return Url + QLatin1Char('?') + Name + QLatin1Char('=') + Value;
    }
    const QString key = Name + QLatin1Char('=');
    // The name counts only as a whole parameter name: at the start of the
    // list, or right after '?' or '&' ("rand=" is not found in "brand=").
    int q = Url.indexOf(key, from);
    while (q >= 0) {
        const bool atStart = IsParamList && q == 0;
        const bool afterSeparator = q > 0 && (Url.at(q - 1) == QLatin1Char('?') || Url.at(q - 1) == QLatin1Char('&'));
        if (atStart || afterSeparator)
            break;
        q = Url.indexOf(key, q + 1);
    }
    if (q < 0)
        return Url + QLatin1Char('&') + Name + QLatin1Char('=') + Value;
    QString result = Url.left(q + key.size()) + Value;
    const int amp = Url.indexOf(QLatin1Char('&'), q);
    if (amp >= 0)
        result += Url.mid(amp);
    return result;
}

QString SetParamListValue(const QString &List, const QString &Name, const QString &Value)
{
    return SetUrlParam(List, Name, Value, true);
}

// ---------------------------------------------------------------------------
// Times

QString FormatUtcTimestamp(const QDateTime &LocalTime)
{
    const QDateTime local = LocalTime.timeSpec() == Qt::LocalTime ? LocalTime : LocalTime.toLocalTime();
    // The wall-clock fields plus the zone's offset in effect now (not the
    // offset at LocalTime), as the system's time-zone information gives it.
    const QDateTime wall(local.date(), local.time(), Qt::UTC);
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    return wall.addSecs(-offset).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString SecondsToTimeText(int Seconds)
{
    return QString::asprintf("%.2d:%.2d:%.2d", Seconds / 3600, (Seconds % 3600) / 60, Seconds % 60);
}

// ---------------------------------------------------------------------------
// Rectangles

QString RectToStr(const QRect &R)
{
    int left, top, right, bottom;
    R.getCoords(&left, &top, &right, &bottom);
    return QString::asprintf("%d,%d,%d,%d", top, left, bottom, right);
}

QRect StrToRect(const QString &S)
{
    const QStringList items = S.split(QLatin1Char(','));
    if (items.size() != 4)
        throw EConvertError(QStringLiteral("Rectangle string needs four comma delimitted integers."));
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = items.at(i).trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("Invalid integer inside rectangle string."));
    }
    QRect r;
    r.setCoords(v[1], v[0], v[3], v[2]);
    return r;
}

// ---------------------------------------------------------------------------
// Format settings

namespace {

TFormatSettings &Settings()
{
    static TFormatSettings settings;
    return settings;
}

} // namespace

void UseUSFormatSettings()
{
    Settings() = TFormatSettings();
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

const TFormatSettings &FormatSettings()
{
    return Settings();
}

QString LongTimeText(const QTime &Time)
{
    const int h = Time.hour() % 12 == 0 ? 12 : Time.hour() % 12;
    return QString::asprintf("%d:%02d:%02d %s", h, Time.minute(), Time.second(), Time.hour() < 12 ? "AM" : "PM");
}

QString ShortTimeText(const QTime &Time)
{
    const int h = Time.hour() % 12 == 0 ? 12 : Time.hour() % 12;
    return QString::asprintf("%d:%02d %s", h, Time.minute(), Time.hour() < 12 ? "AM" : "PM");
}

QString ShortDateText(const QDate &Date)
{
    return QString::asprintf("%d/%d/%04d", Date.month(), Date.day(), Date.year());
}

// ---------------------------------------------------------------------------
// Versions

int CompareVersions(const TKVVersion &A, const TKVVersion &B)
{
    auto cmp = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
    if (int c = cmp(A.Major, B.Major))
        return c;
    if (int c = cmp(A.Minor, B.Minor))
        return c;
    if (int c = cmp(A.Release, B.Release))
        return c;
    return cmp(A.Build, B.Build);
}

TKVVersion ParseVersion(const QString &S)
{
    const QStringList items = S.split(QLatin1Char('.'));
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < items.size(); ++i) {
        bool ok = false;
        const int n = items.at(i).toInt(&ok);
        v[i] = ok ? n : 0;
    }
    return TKVVersion{v[0], v[1], v[2], v[3]};
}

// ---------------------------------------------------------------------------
// Byte permutations

void InitPermutation(std::span<std::uint8_t> Items, int First)
{
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const long long v = static_cast<long long>(First) + static_cast<long long>(i);
        if (v < 0 || v > 255)
            throw ERangeError(QStringLiteral("Range check error"));
        Items[i] = static_cast<std::uint8_t>(v);
    }
}

bool NextPermutation(std::span<std::uint8_t> Items)
{
    const int n = static_cast<int>(Items.size());
    int i = n - 2;
    while (i >= 0 && !(Items[i] < Items[i + 1]))
        --i;
    if (i < 0)
        return false;
    int j = n - 1;
    while (!(Items[j] > Items[i]))
        --j;
    std::swap(Items[i], Items[j]);
    std::reverse(Items.begin() + i + 1, Items.end());
    return true;
}

// ---------------------------------------------------------------------------
// Small texts

bool StartsWithText(const QString &Text, const QString &Prefix)
{
    if (Text.size() < Prefix.size())
        return false;
    return QStringView(Text).left(Prefix.size()).compare(Prefix, Qt::CaseInsensitive) == 0;
}

QStringList SplitLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(Text.sliced(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines.append(Text.sliced(start));
    return lines;
}

QString CreateScratchFolder(const QString &Prefix)
{
    // mkdtemp makes the unique name and the folder in one step, so no other
    // process can take the name between the two.
    const QString pattern = QDir::tempPath() + QLatin1Char('/') + Prefix + QStringLiteral("XXXXXX");
    QByteArray path = QFile::encodeName(pattern);
    if (!::mkdtemp(path.data()))
        throw Exception(QStringLiteral("Could not create a scratch folder at %1").arg(pattern));
    return QFile::decodeName(path);
}

QString DequoteText(const QString &S)
{
    if (S == QLatin1String("\"\"") || S == QLatin1String("''"))
        return QString();
    if (S.isEmpty())
        return S;
    const QChar quote = S.at(0);
    if (quote != QLatin1Char('"') && quote != QLatin1Char('\''))
        return S;
    // The platform's quoted-string reading: doubled quotes stand for one, the
    // first single quote closes, an unclosed text runs to the end.
    QString out;
    int i = 1;
    while (i < S.size()) {
        const QChar c = S.at(i);
        if (c == quote) {
            if (i + 1 < S.size() && S.at(i + 1) == quote) {
                out.append(quote);
                i += 2;
                continue;
            }
            break;
        }
        out.append(c);
        ++i;
    }
    if (out.isEmpty())
        return S;
    return out;
}

QString EscapeEquationText(const QString &S)
{
    QString s = S;
    s.replace(QLatin1String("&tilde;"), QLatin1String("&lognot;"), Qt::CaseInsensitive);
    s.replace(QLatin1String("&hyphen;"), QLatin1String("-"), Qt::CaseInsensitive);
    s.replace(QLatin1String("&lbrace;"), QLatin1String("{"), Qt::CaseInsensitive);
    s.replace(QLatin1String("&rbrace;"), QLatin1String("}"), Qt::CaseInsensitive);
    s.replace(QLatin1String("\\'"), QLatin1String("'"));
    s.replace(QLatin1String("\\\""), QLatin1String("\""));
    QString out;
    out.reserve(s.size() + 16);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '[': out += QLatin1String("&lbracket;"); break;
        case ']': out += QLatin1String("&rbracket;"); break;
        case '~': out += QLatin1String("&lognot;"); break;
        default: out += c; break;
        }
    }
    return out;
}

QObject *CloneComponent(const QObject *Source, QObject *Target)
{
    if (!Source || !Target)
        return Target;
    const QMetaObject *from = Source->metaObject();
    const QMetaObject *to = Target->metaObject();
    for (int i = 0; i < from->propertyCount(); ++i) {
        const QMetaProperty p = from->property(i);
        if (!p.isStored() || !p.isReadable())
            continue;
        const int j = to->indexOfProperty(p.name());
        if (j < 0)
            continue;
        const QMetaProperty q = to->property(j);
        if (q.isWritable())
            q.write(Target, p.read(Source));
    }
    return Target;
}
