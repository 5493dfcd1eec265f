// The end of every benchmark program's main: once its own set-up (an application object,
// the offscreen platform, registrations) is done, runs the benchmarks the command line
// names.
#pragma once

#include <benchmark/benchmark.h>

inline int RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
