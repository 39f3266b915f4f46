// SPDX-License-Identifier: GPL-3.0-or-later
// main() for the benchmarks of the real windows: the application object as the program starts
// it, on the offscreen platform, then every registered benchmark.
#pragma once

#include "app/startup.h"

#include <benchmark/benchmark.h>

#define TARVODEX_OFFSCREEN_BENCHMARK_MAIN()                                                        \
    int main(int argc, char** argv) {                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        const auto app = tarvodex::app::EarlyStartup(argc, argv);                                  \
        benchmark::Initialize(&argc, argv);                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
