#pragma once
// The one start-up of the system: every registration of object kinds and
// every installation of a layer's hooks, in layer order. The host program,
// the benchmarks, the fuzz targets and the test fixtures that start the
// whole system call it; a test of one layer calls that layer's own
// registration instead. Safe to call more than once (each call installs the
// same thing again), and before the application object exists.
void StartLedgerly();
