/*
 * Writes a QString as UTF-8 between quotes, so empty text still shows.
 */
#include "support/Printers.h"

void PrintTo(const QString &S, std::ostream *Os)
{
    *Os << '"' << S.toStdString() << '"';
}
