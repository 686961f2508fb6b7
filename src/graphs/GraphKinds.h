#pragma once
// The graph and chart objects' kinds: a new kind adds one row in
// GraphKinds.cpp.

// Installs the constructors of the graph and chart kinds.
void RegisterGraphObjectKinds();
