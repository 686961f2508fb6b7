#pragma once
// KVStrUtils: what numbers look like everywhere in the player, and the small
// string services several subsystems share.
//
// Number templates ("#,###.##", "$(#,###.##)", "#.-----", "##.##E##") are
// parsed into a TKVNumberTemplate once and then format any number; typed
// numbers are read back by ParseNumberText, which understands currency signs,
// thousands separators, blanks and parenthesised negatives. Beside these:
// URL encoding and query parameters for server requests, a UTC time stamp,
// timer texts, rectangle and version texts, the fixed United States format
// settings, byte permutations, a scratch folder, and text escapes for
// equation markup.
//
// Text is QString; where a Windows-1252 byte is meant, the character it
// encodes is used (the euro sign is U+20AC). Positions are
// 0-based. Conversions never look at the process locale.

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QDate>
#include <cstdint>
#include <span>

class QObject;

// ---------------------------------------------------------------------------
// Number templates

enum TCurrencyType { currDollar, currPound, currEuro, currYen };

// The character written for '$' in a template and removed by the parser:
// '$', U+00A3 pound, U+20AC euro, U+00A5 yen.
QChar CurrencyChar(TCurrencyType Currency);

// A parsed number template. Filled by
// ParseNumberTemplate; the three SI fields are set by the caller afterwards
// (the problem's SI comma settings) and cleared by parsing.
struct TKVNumberTemplate
{
    int Width = 1;            // characters of the template, one less for a '.' without decimals; at least 1
    int IntDigits = 0;        // '#' before the first '.' or 'E'
    int Decimals = 0;         // '#' and '-' after the first '.', up to an 'E'
    int FixedDecimals = 0;    // '#' after the first '.'; places beyond these are optional
    bool HasComma = false;    // ',' anywhere: group thousands
    bool HasExponent = false; // upper-case 'E' anywhere: scientific form
    int ExpDigits = 0;        // '#' after the first 'E' (kept for callers)
    bool HasCurrency = false; // '$' anywhere
    bool NegParens = false;   // both '(' and ')': negatives in parentheses
    bool Parsed = false;      // set by ParseNumberTemplate
    bool SIComma = false;     // replace ',' by SICommaChar
    QChar SICommaChar = QLatin1Char(' ');
    bool SICommaDecimal = false; // write the decimal point as ','
};

void ParseNumberTemplate(const QString &Template, TKVNumberTemplate &T);
TKVNumberTemplate ParseNumberTemplate(const QString &Template);

// Formats Value by T (nudged by PrecisionEpsilon, rounded half away from
// zero). Infinities give "INF" / "-INF", NaN "NAN".
void FormatNumberByTemplate(const TKVNumberTemplate &T, TCurrencyType Currency, QString &Text, long double Value);
QString FormatNumberByTemplate(const TKVNumberTemplate &T, TCurrencyType Currency, long double Value);

// ParseNumberTemplate into a local record (SI settings off), then format.
void FormatNumberText(const QString &Template, TCurrencyType Currency, QString &Text, long double Value);
QString FormatNumberText(const QString &Template, TCurrencyType Currency, long double Value);

// Reads a typed number: ',' blanks and the currency's character removed,
// "@CNUM{...}" unwrapped, "INF" / "-INF", "(x)" as -x, else a decimal number
// with '.' and an optional exponent. A text that is not a number (the empty
// text included) raises EConvertError.
long double ParseNumberText(const QString &Text, TCurrencyType Currency = currDollar);

// Value with at most Digits significant digits; NaN gives "". Digits below 1
// is a caller error and raises Exception.
void FormatSignificant(int Digits, QString &Text, long double Value);
QString FormatSignificant(int Digits, long double Value);

// ---------------------------------------------------------------------------
// URLs

// Keeps 0-9 A-Z a-z; every other Windows-1252 byte becomes %XX (upper-case
// hex). A character outside Windows-1252 is encoded as '?' (%3F).
QString UrlEncode(const QString &Text);

// Sets the query parameter Name to Value (no encoding is done here). The name
// matches only at the start of the query or list or right after '?' or '&'.
// Without a '?' in Url the result is Url + "?" + Name + "=" + Value; a name not
// present is appended with '&' (an empty list then begins with '&').
QString SetUrlParam(const QString &Url, const QString &Name, const QString &Value, bool IsParamList = false);
QString SetParamListValue(const QString &List, const QString &Name, const QString &Value);

// ---------------------------------------------------------------------------
// Times

// LocalTime (a local wall-clock time) as UTC "yyyy-mm-ddThh:nn:ssZ", using
// the zone's current offset from UTC (not the offset at LocalTime).
QString FormatUtcTimestamp(const QDateTime &LocalTime);
// "hh:mm:ss" with two digits at least; hours do not wrap (90000 -> 25:00:00).
QString SecondsToTimeText(int Seconds);

// ---------------------------------------------------------------------------
// Rectangles: "Top,Left,Bottom,Right". The QRect's coordinates are read and
// set with getCoords / setCoords (x1 = Left, y1 = Top, x2 = Right,
// y2 = Bottom), exactly as stored; no width arithmetic.

QString RectToStr(const QRect &R);
// Raises EConvertError "Rectangle string needs four comma delimitted
// integers." or "Invalid integer inside rectangle string.".
QRect StrToRect(const QString &S);

// ---------------------------------------------------------------------------
// Fixed United States format settings

struct TFormatSettings
{
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0;   // "$1"
    int NegCurrFormat = 0;    // "($1)"
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DecimalSeparator = QLatin1Char('.');
    int CurrencyDecimals = 2;
    QChar DateSeparator = QLatin1Char('/');
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, MMMM dd, yyyy");
    QChar TimeSeparator = QLatin1Char(':');
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString ShortTimeFormat = QStringLiteral("h:mm AMPM");
    QString LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
    QChar ListSeparator = QLatin1Char(',');
};

// Installs the fixed formats process-wide: fills FormatSettings(), makes the
// C locale the numeric locale of the C library and United States English
// Qt's default locale. Called once at module start; idempotent.
void UseUSFormatSettings();
// The formats in force (the United States ones, also before the call).
const TFormatSettings &FormatSettings();
// A time of day in the long time format ("3:04:09 PM") and a date in the
// short date format ("3/5/2009"), by the United States rules.
QString LongTimeText(const QTime &Time);
QString ShortTimeText(const QTime &Time);
QString ShortDateText(const QDate &Date);

// ---------------------------------------------------------------------------
// Versions

struct TKVVersion
{
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;
};

// Negative when A is older, 0 when equal, positive when newer.
int CompareVersions(const TKVVersion &A, const TKVVersion &B);
// "major.minor.release.build"; a missing or non-integer item reads as 0.
TKVVersion ParseVersion(const QString &S);

// ---------------------------------------------------------------------------
// Byte permutations

// Items[i] := First + i (each must fit in a byte).
void InitPermutation(std::span<std::uint8_t> Items, int First);
// Next permutation in lexicographic order; false (Items unchanged) after the
// last one.
bool NextPermutation(std::span<std::uint8_t> Items);

// ---------------------------------------------------------------------------
// Small texts

// The first Prefix.size() characters of Text equal Prefix ignoring case.
bool StartsWithText(const QString &Text, const QString &Prefix);

// Text cut at every line break: CR LF, a lone CR or a lone LF. A break at the
// end leaves an empty last line; the empty text is one empty line.
QStringList SplitLines(const QString &Text);

// Creates a new empty folder under the temporary folder, named from Prefix,
// atomically (mkdtemp); returns its path. Raises Exception "Could not create a
// scratch folder at %s" when the folder cannot be made.
QString CreateScratchFolder(const QString &Prefix);

// Removes one pair of enclosing quotes (" or '); doubled quotes inside are
// undone and anything after the closing quote is dropped.
QString DequoteText(const QString &S);

// Makes plain text safe inside equation markup: &tilde; &hyphen; &lbrace;
// &rbrace; \' \" are undone first (ignoring case), then < > [ ] ~ become
// &lt; &gt; &lbracket; &rbracket; &lognot;.
QString EscapeEquationText(const QString &S);

// Copies Source's stored, writable Qt properties into Target; returns Target.
QObject *CloneComponent(const QObject *Source, QObject *Target);

inline QString IfThenStr(bool Condition, const QString &TrueText, const QString &FalseText)
{
    return Condition ? TrueText : FalseText;
}
