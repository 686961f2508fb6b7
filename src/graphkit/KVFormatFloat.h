#pragma once
// Numbers written by a picture pattern, as tick labels and label values are:
// "##0.##", "0.00", "#,##0", "0.0E+00", "$#,##0.00;($#,##0.00);Zero".
//
// A pattern has up to three sections separated by ';': positive, negative
// (written without a sign; a missing one uses the first with a leading '-')
// and zero. In a section '0' is a digit that is always written, '#' one
// that is written when it is not a leading or trailing zero, the first '.'
// the decimal point, a ',' among the integer digits turns on grouping by
// thousands, "E+", "E-", "e+" and "e-" followed by '0's an exponent, and
// text in quotes or any other character is copied. The value is rounded to
// the pattern's decimals, halves away from zero, after it is written with
// 15 significant digits (so 2.005, stored a hair below, still gives 2.01). '.' is the
// decimal point and ',' the separator whatever the process locale. A value
// that rounds to zero is written without a sign. Not finite: "NAN", "INF",
// "-INF". An empty pattern writes the value with 15 significant digits.

#include <QString>

QString FormatFloat(const QString &Pattern, double Value);
