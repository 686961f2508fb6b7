#pragma once
// The one mapping between the single-byte code page the course server, the
// equation text rules and the stored files speak (Windows-1252) and the
// Unicode text the player works in.

#include <QChar>

// The character that byte B (0-255) encodes; the five unassigned bytes (129,
// 141, 143, 144, 157) stand for the control characters of the same number.
QChar Cp1252ToChar(int B);
// The byte that encodes C, or -1 when the code page has no byte for it.
int CharToCp1252(QChar C);
