#pragma once
// Inline symbols of rich text drawn by the equation model: the factory that
// the rich-text view's symbol items use to build, measure and draw their
// equations. The player installs it once its application object exists.

#include "platform/richtext/RVHost.h"

class TKVEqMeasurer;

// The equation of Text, with function names interpreted. A text the
// equation model refuses is shown as "!!ERROR" in the same font, so the
// result is never null and nothing is raised. Measurer: the one layout uses
// (not owned). Null: the Qt measurer, for the equation is drawn with Qt's
// glyphs and must take the room they take (the default measurer is a
// stand-in that only guesses widths); without an application object, the
// default measurer.
std::unique_ptr<TRVSymbolEquation> CreateRVSymbolEquation(const QString &Text, TKVEqMeasurer *Measurer = nullptr);

// Makes CreateRVSymbolEquation the factory of every symbol item, measuring
// with Measurer (not owned; it must outlive the symbol items built with it),
// and the equation model's symbol table the map of text set in the Symbol
// face (SetRVSymbolCharMap).
void InstallRVSymbolRenderer(TKVEqMeasurer *Measurer = nullptr);
