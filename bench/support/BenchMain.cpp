// The one main of every benchmark program; see BenchMain.h.
#include "BenchMain.h"
#include "ProgramApplication.h"

#include <utility>

#if LEDGERLY_BENCH_START
#include "shell/LedgerlyStartup.h"
#endif

TBenchHooks &BenchHooks()
{
    // Made on first use: a program's static initialiser may come first.
    static TBenchHooks hooks;
    return hooks;
}

bool SetBenchHooks(TBenchHooks Hooks)
{
    BenchHooks() = std::move(Hooks);
    return true;
}

int main(int argc, char **argv)
{
    TProgramApplication app(argc, argv);
#if LEDGERLY_BENCH_START
    StartLedgerly();
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const TBenchHooks &hooks = BenchHooks();
    if (hooks.Before && !hooks.Before())
        return 1;
    if (hooks.Reporter)
        benchmark::RunSpecifiedBenchmarks(hooks.Reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    if (hooks.After)
        hooks.After();
    benchmark::Shutdown();
    return 0;
}
