/*
 * Reads figure attributes by forwarding to the shared readers with the caller's default; only the
 * number reader adds a check of its own.
 */
#include "utils/FigureAttributes.h"

#include <cmath>

double ParseFigureFloat(const QString &Text, double Default)
{
    // NaN fails the check too; Default itself is returned unchecked.
    const double v = AttrToFloat(Text, Default);
    // A stored infinity would reach every placement computed from it.
    return std::isfinite(v) ? v : Default;
}

int ParseFigureEnum(const QString &Text, const QStringList &Names, int Default)
{
    return AttrToEnum(Text, Names, Default);
}

int ParseFigureEnum(const QString &Text, std::initializer_list<const char *> Names, int Default)
{
    return AttrToEnum(Text, Names, Default);
}

QString ParseFigureStr(const QString &Text, const QString &Default) { return AttrToStr(Text, Default); }
