#pragma once
// Colours of figure documents, read and written with the names of the
// problem's colour table ("clRed", "clBtnFace") or as numbers. A colour is
// 0x00BBGGRR or a system colour, as everywhere.

#include <QString>

#include <cstdint>

// Empty: Default; a colour name (any case) or an integer; else Default.
std::int32_t ParseFigureColor(const QString &Text, std::int32_t Default);
// The writer's form: the colour's name, else "$" and eight hex digits.
QString FigureColorText(std::int32_t Color);
