#pragma once
// Attribute readers of the figure documents, which the named content
// objects of a problem also use for their common attributes. An absent
// attribute reads as empty text; no reader raises.

#include <QString>

// Trimmed text empty: Default; "yes", "true", "on" or "1" in any letter
// case: true; anything else: false.
bool ParseFigureBool(const QString &Text, bool Default);
// Trimmed text empty: Default; otherwise the untrimmed text as an integer
// (leading blanks allowed, trailing blanks fail; "$" and "0x" give
// hexadecimal); not an integer: Default.
int ParseFigureInt(const QString &Text, int Default);
