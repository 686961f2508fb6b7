/*
 * Turns a number into text by a picture pattern. FormatFloat splits the pattern into sections and
 * picks one by the value's sign and by whether it rounds to zero; parseSection reads that text
 * into a Section, and formatAbs writes the magnitude by it. Rounding works on decimal digit
 * strings in roundedDecimal, which serves both the zero test and the writer, so for patterns
 * without an exponent the two agree on what shows as zero. The value's own sign is handled in
 * FormatFloat alone; the helpers take magnitudes.
 */
#include "graphkit/KVFormatFloat.h"

#include "utils/KVStrUtils.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The sections of Pattern split at ';' outside quotes.
QStringList splitSections(const QString &Pattern)
{
    // Quote characters stay in the pieces, since parseSection needs them to tell literal text from
    // placeholders. The last piece is added even when empty, so sections[0] exists for every
    // pattern.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : Pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// A parsed section as counts and flags. A negative decMax marks a section without a number: its
// whole text is then in prefix, and it must not reach formatAbs, which needs a decimal count of
// zero or more.
struct Section
{
    QString prefix, suffix;
    int intZeros = 0;  // integer digits always written
    int decMin = 0;    // decimals always written
    int decMax = 0;    // decimals at most
    bool grouping = false;
    bool scientific = false;
    QChar expChar = u'E';
    bool expPlus = false; // "E+": the sign is always written
    int expDigits = 0;
};

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#'; }

Section parseSection(const QString &S)
{
    Section s;
    int first = -1, last = -1;
    // Find the extent of the number (placeholders, point and separators)
    // outside quotes; an exponent belongs to it.
    QChar quote;
    // A '.' may open the number, as in ".00", but a ',' before the first placeholder is plain
    // text. An 'E' counts as an exponent only after a placeholder or point and before a sign, so
    // the 'e' in "Zero" stays a letter.
    for (int i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (isPlaceholder(c) || ((c == u'.' || c == u',') && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        } else if ((c == u'.') && first < 0) {
            first = last = i;
        } else if ((c == u'E' || c == u'e') && first >= 0 && i + 1 < S.size() &&
                   (S[i + 1] == u'+' || S[i + 1] == u'-')) {
            s.scientific = true;
            s.expChar = c;
            s.expPlus = S[i + 1] == u'+';
            int j = i + 2;
            while (j < S.size() && S[j] == u'0')
                ++j, ++s.expDigits;
            last = j - 1;
            break;
        }
    }
    auto literal = [](const QString &T) {
        QString out;
        QChar q;
        for (QChar c : T) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out += c;
            } else if (c == u'"' || c == u'\'') {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    if (first < 0) {
        s.prefix = literal(S);
        s.decMax = -1; // no number at all
        return s;
    }
    s.prefix = literal(S.left(first));
    s.suffix = literal(S.mid(last + 1));
    bool afterPoint = false;
    int decCount = 0;
    bool seenZero = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = S[i];
        if ((c == u'E' || c == u'e') && s.scientific)
            break;
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            if (!afterPoint)
                s.grouping = true;
        } else if (isPlaceholder(c)) {
            if (afterPoint) {
                ++decCount;
                // The place of the last '0' sets the minimum: ".0#0#" gives decMin 3 and decMax 4.
                if (c == u'0')
                    s.decMin = decCount;
            } else if (c == u'0' || seenZero) {
                // After the first '0' a later '#' is written too: "#0##" gives intZeros 3.
                seenZero = true;
                ++s.intZeros;
            }
        }
    }
    s.decMax = decCount;
    return s;
}

// A (>= 0) with exactly Decimals decimals, '.' as the point: the value is
// first written with 15 significant digits, as the number it stands for,
// and that decimal is rounded, halves away from zero.
QString roundedDecimal(long double A, int Decimals)
{
    // Worked on digits, not by scaling the binary value: 2.005 with 2 decimals gives the digits
    // 2005000..., exp10 0 and keep 3, so "200" is kept, the next digit 5 carries, and the result
    // is 2.01.
    const QString e = QString::number(double(A), 'e', 14); // d.dddddddddddddde+xx
    const qsizetype ePos = e.indexOf(u'e');
    QString digits = e.left(ePos);
    digits.remove(u'.');
    const int exp10 = e.mid(ePos + 1).toInt();
    // digits[i] has the weight 10^(exp10 - i); keep those down to 10^-Decimals.
    const int keep = exp10 + 1 + Decimals;
    QString kept;
    bool carry = false;
    if (keep < 0) {
        kept.clear();
    } else if (keep >= digits.size()) {
        kept = digits + QString(keep - digits.size(), u'0');
    } else {
        kept = digits.left(keep);
        // With keep 0 the first digit itself decides: 0.06 with 1 decimal keeps nothing, carries,
        // and becomes 0.1 through the prepended '1'.
        carry = digits[keep] >= u'5';
    }
    int intDigits = exp10 + 1; // digits of kept before the point
    if (carry) {
        int i = int(kept.size()) - 1;
        // Nines turn to zeros while the carry moves left. If it runs off the front the number
        // gains a digit: 9.99 with 1 decimal keeps "99", which becomes "100" with two integer
        // digits, so 10.0.
        while (i >= 0 && kept[i] == u'9')
            kept[i--] = u'0';
        if (i >= 0) {
            kept[i] = QChar(kept[i].unicode() + 1);
        } else {
            kept.prepend(u'1');
            ++intDigits;
        }
    }
    // Put the digits in place: pad with zeros on the left when the value
    // is below the first kept weight.
    const int total = intDigits + Decimals; // digits that should be there
    while (kept.size() < total)
        kept.prepend(u'0');
    if (kept.size() > total)
        intDigits += int(kept.size()) - total;
    QString intPart = intDigits > 0 ? kept.left(intDigits) : QString();
    QString decPart = kept.mid(std::max(0, intDigits));
    // Restores zeros between the point and the first digit: 0.05 with 2 decimals arrives as "5"
    // and leaves as "05".
    while (decPart.size() < Decimals)
        decPart.prepend(u'0');
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    return Decimals > 0 ? intPart + u'.' + decPart : intPart;
}

QString groupThousands(const QString &Digits)
{
    QString out;
    const int n = int(Digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes where the digits still to come are a multiple of three, so 1234567 becomes
        // 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += Digits[i];
    }
    return out;
}

// |Value| by the section, without sign.
QString formatAbs(const Section &S, long double A)
{
    int exponent = 0;
    if (S.scientific && A != 0) {
        const int intDigits = std::max(1, S.intZeros);
        // Scales A to have as many integer digits as the pattern has zeros, at least one: 12345
        // under "0.0E+00" gets exponent 4 and A 1.2345, written 1.2E+04. Zero skips this because
        // its logarithm is not finite.
        exponent = int(std::floor(std::log10(double(A)))) - (intDigits - 1);
        A = A / std::pow(10.0L, exponent);
        // Rounding may carry into a new digit.
        if (roundedDecimal(A, S.decMax).indexOf(u'.') > intDigits ||
            (S.decMax == 0 && roundedDecimal(A, 0).size() > intDigits)) {
            // 9.96 with one decimal would round to 10.0, so it moves to exponent 1 and is written
            // 1.0E+01.
            ++exponent;
            A /= 10;
        }
    }
    QString text = roundedDecimal(A, S.decMax);
    QString intPart = text, decPart;
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0) {
        intPart = text.left(dot);
        decPart = text.mid(dot + 1);
    }
    while (decPart.size() > S.decMin && decPart.endsWith(u'0'))
        decPart.chop(1);
    // The lone 0 goes first and the padding brings back only the zeros asked for: 0.5 is ".5"
    // under "#.##" and "0.5" under "0.##".
    if (intPart == QLatin1String("0"))
        intPart.clear();
    while (intPart.size() < S.intZeros)
        intPart.prepend(u'0');
    // Grouping follows the padding so that padded zeros are grouped too: 5 under "0,000" gives
    // 0,005.
    if (S.grouping)
        intPart = groupThousands(intPart);
    QString out = intPart;
    if (!decPart.isEmpty())
        out += u'.' + decPart;
    if (S.scientific) {
        out += S.expChar;
        if (exponent < 0)
            out += u'-';
        else if (S.expPlus)
            out += u'+';
        QString e = QString::number(std::abs(exponent));
        while (e.size() < S.expDigits)
            e.prepend(u'0');
        out += e;
    }
    return out;
}

bool roundsToZero(const Section &S, long double A)
{
    // An exponent can show any small magnitude, and a section without a number shows no digits, so
    // here just an exact 0 counts.
    if (S.scientific || S.decMax < 0)
        return A == 0;
    const QString digits = roundedDecimal(A, S.decMax);
    return std::none_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
}

} // namespace

QString FormatFloat(const QString &Pattern, double Value)
{
    // NaN and infinities leave first, since roundedDecimal expects digits and an exponent.
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (Pattern.isEmpty())
        return FormatSignificant(15, Value);
    const QStringList sections = splitSections(Pattern);
    const Section first = parseSection(sections[0]);
    const long double a = std::fabs((long double)Value);
    // Tested before the sign, with the first section's decimals, so -0.004 under "0.00" gives 0.00
    // and not -0.00.
    if (roundsToZero(first, a)) {
        const Section z = sections.size() >= 3 && !sections[2].isEmpty() ? parseSection(sections[2]) : first;
        return z.decMax < 0 ? z.prefix : z.prefix + formatAbs(z, 0) + z.suffix;
    }
    if (Value < 0) {
        // -1234.5 under "$#,##0.00;($#,##0.00);Zero" takes this section and gives ($1,234.50); its
        // text carries the sign, so none is added.
        if (sections.size() >= 2 && !sections[1].isEmpty()) {
            const Section n = parseSection(sections[1]);
            return n.decMax < 0 ? n.prefix : n.prefix + formatAbs(n, a) + n.suffix;
        }
        return first.decMax < 0 ? u'-' + first.prefix
                                : u'-' + first.prefix + formatAbs(first, a) + first.suffix;
    }
    return first.decMax < 0 ? first.prefix : first.prefix + formatAbs(first, a) + first.suffix;
}
