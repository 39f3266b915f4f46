// SPDX-License-Identifier: GPL-3.0-or-later
// Parallel analysis, principal components, 95th percentile, 1,000 replications on every core:
// (N, p) = (300, 30), (1000, 100) and (5000, 300).
#include "simulation/parallel_analysis.h"

#include <benchmark/benchmark.h>

namespace {

// Times one whole simulated parallel analysis per iteration, at the numbers of subjects and
// variables that the registration passes in as range(0) and range(1).
void BM_ParallelAnalysis(benchmark::State& state) {
    tarvodex::simulation::SimulationSettings settings;
    settings.Subjects = state.range(0);
    settings.Variables = static_cast<std::size_t>(state.range(1));
    settings.Replications = 1000;
    for (auto _ : state) {
        const tarvodex::simulation::SimulationResult result =
            tarvodex::simulation::SimulateParallelAnalysis(settings);
        // Marks the criterion values as used, so that the optimiser can't drop work whose result
        // nothing else reads.
        benchmark::DoNotOptimize(result.Criterion.data());
    }
}

BENCHMARK(BM_ParallelAnalysis)
    ->Args({300, 30})
    ->Args({1000, 100})
    ->Args({5000, 300})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
