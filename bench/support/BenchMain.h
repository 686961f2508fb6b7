#pragma once
// What a benchmark program may add to the one main of every benchmark
// (bench/support/BenchMain.cpp). That main makes the application object the
// program's line in bench/CMakeLists.txt asks for (APP none, core, gui or
// widgets, as the tests' main does: tests/support/main/ProgramApplication.h),
// runs the player's startup where the line says START, and runs the
// benchmarks the command line selects.
//
// A program that needs more sets its hooks from a static initialiser:
//
//   [[maybe_unused]] const bool Hooked = SetBenchHooks({.After = [] { Placed.reset(); }});

#include <benchmark/benchmark.h>

#include <functional>

struct TBenchHooks
{
    // Runs once the command line is read, before any benchmark; false ends
    // the program with exit code 1 (a benchmark that compares two
    // implementations first checks that they agree).
    std::function<bool()> Before = {};
    // Receives the runs; null for Google Benchmark's own console reporter.
    // Not owned: a program keeps it alive to read it in After.
    benchmark::BenchmarkReporter *Reporter = nullptr;
    // Runs after the benchmarks, while the application object still exists:
    // what a benchmark kept alive across runs (windows, painters) is freed
    // here, and a summary of the runs printed.
    std::function<void()> After = {};
};

// The program's hooks; empty unless it set them.
TBenchHooks &BenchHooks();
// Sets the program's hooks; answers true, for a static initialiser.
bool SetBenchHooks(TBenchHooks Hooks);
