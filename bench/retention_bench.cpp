// SPDX-License-Identifier: GPL-3.0-or-later
// The retention analysis of a million observed and random eigenvalues, and its CSV output.
#include "cli/table_output.h"
#include "engine/retention.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <random>
#include <vector>

namespace {

// Decreasing values, as an analysis prints them.
std::vector<double> Eigenvalues(std::size_t count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(0.0001, 20.0);
    std::vector<double> values(count);
    for (double& v : values)
        v = value(random);
    std::sort(values.begin(), values.end(), std::greater<>());
    return values;
}

void BM_RetentionToCsv(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<double> observed = Eigenvalues(count, 1);
    const std::vector<double> random = Eigenvalues(count, 2);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const tarvodex::RetentionAnalysis analysis =
            tarvodex::AnalyseRetention(observed, 301, random);
        const std::string csv = tarvodex::cli::WriteTable(analysis, ',');
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["csv_MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(BM_RetentionToCsv)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
