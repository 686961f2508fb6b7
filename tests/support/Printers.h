#pragma once
// GoogleTest printers for the Qt types tests compare, so that a failed
// expectation shows the values as text instead of their bytes. GoogleTest
// finds them by argument-dependent lookup: include this header in every test
// file that compares such values.

#include <QString>

#include <ostream>

void PrintTo(const QString &S, std::ostream *Os);
