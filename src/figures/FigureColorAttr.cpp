/*
 * Forwards figure colour parsing and writing unchanged to AttrToColor and ColorToAttr.
 */
#include "figures/FigureColorAttr.h"

#include "problem/QVKElement.h"

std::int32_t ParseFigureColor(const QString &Text, std::int32_t Default) { return AttrToColor(Text, Default); }
QString FigureColorText(std::int32_t Color) { return ColorToAttr(Color); }
