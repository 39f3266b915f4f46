// SPDX-License-Identifier: GPL-3.0-or-later
// The learned recommendation's evaluation: every tree of every count and the softmax, on the
// features of a held-out row of the accuracy study (its goal: well under a millisecond).
#include "analysis/learned_recommendation.h"
#include "analysis/recommendation_features.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

void BM_LearnedCountProbabilities(benchmark::State& state) {
    using namespace tarvodex::analysis;
    // A row of survey-like values: six continuous variables of two factors, N of 200.
    std::vector<double> features(RecommendationFeatureNames().size(), std::nan(""));
    for (std::size_t i = 0; i < features.size(); ++i)
        features[i] = 0.5 + 0.1 * static_cast<double>(i % 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(LearnedCountProbabilities(features));
}
BENCHMARK(BM_LearnedCountProbabilities)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
