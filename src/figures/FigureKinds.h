#pragma once
// The figure layer's kinds: a new kind adds one row to the table in
// FigureKinds.cpp.

// Installs the constructors of the table's rows, the math server's client
// for math variables, and the controls that show variables and arrays where
// the text places them.
void RegisterFigureObjectKinds();
