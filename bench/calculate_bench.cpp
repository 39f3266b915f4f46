// SPDX-License-Identifier: GPL-3.0-or-later
// The whole Calculate sequence, from the pasted text to the finished report.
#include "engine/calculate.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <sys/resource.h>

namespace {

// Eigenvalues as an analysis prints them, about 6.5 bytes an entry with its line ending.
std::string EigenvalueText(std::int64_t entries) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> thousandths(100, 19999);
    std::string text;
    text.reserve(static_cast<std::size_t>(entries) * 7);
    for (std::int64_t i = 0; i < entries; ++i) {
        const int value = thousandths(random);
        text += std::to_string(value / 1000);
        text += '.';
        const std::string decimals = std::to_string(value % 1000);
        text.append(3 - decimals.size(), '0');
        text += decimals;
        text += '\n';
    }
    return text;
}

void BM_Calculate(benchmark::State& state) {
    const std::string text = EigenvalueText(state.range(0));
    std::size_t reportBytes = 0;
    for (auto _ : state) {
        auto outcome =
            tarvodex::engine::Calculate({"301", text, "Benchmark", "13/12/2026", "14:05"});
        reportBytes = outcome.Text.size();
        benchmark::DoNotOptimize(outcome);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["input_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["report_MB"] = static_cast<double>(reportBytes) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
}

BENCHMARK(BM_Calculate)->Arg(100)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
