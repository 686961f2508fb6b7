#pragma once
// The attribute readers every object uses on its XML attributes: a missing
// or unreadable value gives the caller's default, and no reader raises.
// Colours, which are the problem's own, are read in problem/QVKElement.h.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>

// Leading and trailing spaces and control characters removed.
QString TrimText(const QString &Text);

// Trimmed text empty: Default. Otherwise true exactly for "yes", "true",
// "on" or "1" in any letter case.
bool AttrToBool(const QString &Text, bool Default);
// Trimmed text empty: Default. Otherwise blanks, a sign, digits with an
// optional "." and fraction, an optional exponent, blanks; '.' is the only
// decimal separator. Anything else: Default.
double AttrToFloat(const QString &Text, double Default);
// Trimmed text empty: Default. Otherwise leading blanks, a sign, decimal
// digits or a hexadecimal number after "$", "x", "X", "0x" or "0X", and
// nothing after; invalid or out of range: Default.
std::int32_t AttrToInt(const QString &Text, std::int32_t Default);
// As AttrToInt after one trailing "%" is removed.
std::int32_t AttrToIntPercent(const QString &Text, std::int32_t Default);
// The index of the first of Names equal to the untrimmed text, ignoring
// case; none: Default.
int AttrToEnum(const QString &Text, std::initializer_list<const char *> Names, int Default);
int AttrToEnum(const QString &Text, const QStringList &Names, int Default);
// The text when not empty, else Default.
QString AttrToStr(const QString &Text, const QString &Default);

// The figure documents' names for the same readers; the named objects read
// their common attributes "common" and "points" with them.
bool ParseFigureBool(const QString &Text, bool Default);
int ParseFigureInt(const QString &Text, int Default);
