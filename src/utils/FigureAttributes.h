#pragma once
// The readers of figure documents' attributes: a missing or unreadable value
// gives the caller's default, and no reader raises. The Boolean and integer
// readers are shared with the named objects' common attributes
// (utils/AttrReaders.h); colours, whose names belong to the problem's
// colour table, are read by ParseFigureColor in figures/FigureStyles.h.

#include "utils/AttrReaders.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// Trimmed text empty: Default. Otherwise the untrimmed text as a number
// with '.' as the decimal separator (leading and trailing blanks allowed,
// nothing else); not a number, or not finite: Default.
double ParseFigureFloat(const QString &Text, double Default);
// The index of the first name equal to the text (letter case ignored, no
// trimming); none: Default.
int ParseFigureEnum(const QString &Text, const QStringList &Names, int Default);
int ParseFigureEnum(const QString &Text, std::initializer_list<const char *> Names, int Default);
// The text when it is not empty, else Default (no trimming).
QString ParseFigureStr(const QString &Text, const QString &Default);
