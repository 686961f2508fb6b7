/*
 * Turns attribute text into bools, numbers, enum indexes and strings, handing back the caller's
 * default instead of reporting an error. The bool and number readers use TrimText to detect blank
 * text; the number readers then parse the original text, so their own rules decide which
 * surrounding characters pass. The percent and figure readers only forward to the basic ones.
 */
#include "utils/AttrReaders.h"

#include "utils/IntText.h"

#include <QLocale>

#include <cmath>

QString TrimText(const QString &Text)
{
    // The kept text is the half-open range b to e; for all-blank text the two meet and the result
    // is empty.
    qsizetype b = 0, e = Text.size();
    while (b < e && Text[b].unicode() <= 32)
        ++b;
    while (e > b && Text[e - 1].unicode() <= 32)
        --e;
    return Text.mid(b, e - b);
}

bool AttrToBool(const QString &Text, bool Default)
{
    const QString t = TrimText(Text);
    if (t.isEmpty())
        return Default;
    for (const char *word : {"yes", "true", "on", "1"})
        if (t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    // An unknown word such as "maybe" gives false, not Default.
    return false;
}

double AttrToFloat(const QString &Text, double Default)
{
    if (TrimText(Text).isEmpty())
        return Default;
    // Checked by hand so that nothing but the plain form is accepted (no
    // "INF", no grouping, no hexadecimal); then converted in the C locale.
    const qsizetype n = Text.size();
    qsizetype i = 0;
    // Only spaces are skipped, so a leading tab before a number ends in Default.
    while (i < n && Text[i] == QLatin1Char(' '))
        ++i;
    const qsizetype start = i;
    if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-')))
        ++i;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone doesn't.
    int digits = 0;
    // isDigit also accepts digits of other scripts; the bound of 128 keeps to ASCII.
    while (i < n && Text[i].isDigit() && Text[i].unicode() < 128)
        ++i, ++digits;
    if (i < n && Text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && Text[i].unicode() >= '0' && Text[i].unicode() <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return Default;
    if (i < n && (Text[i] == QLatin1Char('e') || Text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-')))
            ++i;
        int expDigits = 0;
        while (i < n && Text[i].unicode() >= '0' && Text[i].unicode() <= '9')
            ++i, ++expDigits;
        // An exponent mark needs digits: "1e" and "1e+" give Default.
        if (expDigits == 0)
            return Default;
    }
    const qsizetype end = i;
    while (i < n && Text[i] == QLatin1Char(' '))
        ++i;
    if (i != n)
        return Default;
    bool ok = false;
    // Converts only the number between the blanks: " -2.5e1 " has start 1 and end 7, giving -25.
    const double v = QLocale::c().toDouble(QStringView(Text).mid(start, end - start), &ok);
    // A well-formed number too large for a double, such as "1e999", also gives Default.
    return ok && std::isfinite(v) ? v : Default;
}

std::int32_t AttrToInt(const QString &Text, std::int32_t Default)
{
    if (TrimText(Text).isEmpty())
        return Default;
    std::int32_t v = 0;
    return TryStrToInt32(Text, v) ? v : Default;
}

std::int32_t AttrToIntPercent(const QString &Text, std::int32_t Default)
{
    // Only the very last character is tested: "50%" reads as 50, and a lone "%" leaves empty text
    // and so Default.
    if (Text.endsWith(QLatin1Char('%')))
        return AttrToInt(Text.left(Text.size() - 1), Default);
    return AttrToInt(Text, Default);
}

int AttrToEnum(const QString &Text, std::initializer_list<const char *> Names, int Default)
{
    int index = 0;
    for (const char *name : Names) {
        if (Text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return index;
        ++index;
    }
    // Default is returned unchecked, so a caller can pass an index outside the list to recognise
    // no match.
    return Default;
}

int AttrToEnum(const QString &Text, const QStringList &Names, int Default)
{
    for (int i = 0; i < Names.size(); ++i)
        if (Text.compare(Names[i], Qt::CaseInsensitive) == 0)
            return i;
    return Default;
}

// Text of spaces alone isn't empty here and is returned as it stands.
QString AttrToStr(const QString &Text, const QString &Default) { return Text.isEmpty() ? Default : Text; }

bool ParseFigureBool(const QString &Text, bool Default) { return AttrToBool(Text, Default); }

int ParseFigureInt(const QString &Text, int Default) { return AttrToInt(Text, Default); }
