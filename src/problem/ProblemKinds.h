#pragma once
// The kinds of named objects the problem library defines itself: values
// (variables and arrays) and the popup step and detour link. A new kind of
// this library adds one row to the table in ProblemKinds.cpp.

// Installs the constructors of the table's rows in the object manager's
// table of tags. The popup step's and detour link's controls are widgets;
// the page installs them (InstallQVKPage).
void RegisterProblemObjectKinds();
