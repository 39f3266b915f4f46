// SPDX-License-Identifier: GPL-3.0-or-later
// Polychoric correlations of 2,500 rows × 25 six-category items (five factors of five items,
// loadings .6), and 1,000 ordinal permutation replications of them (a polychoric matrix each) on
// every core; and the bootstrap of those data's 5-factor solution (polychoric, maximum likelihood,
// oblimin), 1,000 resamples with a polychoric matrix each. The goals: one matrix in at most 20 ms,
// the 1,000 replications in at most 5 s, the bootstrap in at most 15 s.
#include "data/polychoric.h"
#include "factor/solution_bootstrap.h"
#include "simulation/ordinal_analysis.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kRows = 2500;
constexpr std::size_t kItems = 25;

std::vector<double> LikertItems() {
    std::mt19937_64 random(11);
    std::normal_distribution<double> normal;
    const double cuts[] = {-1.6, -0.8, 0.0, 0.7, 1.4};
    std::vector<double> columns(kRows * kItems);
    for (std::size_t i = 0; i < kRows; ++i) {
        double factors[5];
        for (double& factor : factors)
            factor = normal(random);
        for (std::size_t j = 0; j < kItems; ++j) {
            const double latent = 0.6 * factors[j / 5] + 0.8 * normal(random);
            double category = 1.0;
            for (const double cut : cuts)
                category += latent > cut ? 1.0 : 0.0;
            columns[j * kRows + i] = category;
        }
    }
    return columns;
}

void BM_PolychoricMatrix(benchmark::State& state) {
    const tarvodex::data::OrdinalItems items =
        tarvodex::data::CodeOrdinalItems(LikertItems(), kRows, {});
    for (auto _ : state) {
        const tarvodex::data::PolychoricMatrix matrix =
            tarvodex::data::PolychoricCorrelations(items);
        benchmark::DoNotOptimize(matrix.Matrix.data());
    }
}
BENCHMARK(BM_PolychoricMatrix)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrdinalPermutation(benchmark::State& state) {
    const tarvodex::data::OrdinalItems items =
        tarvodex::data::CodeOrdinalItems(LikertItems(), kRows, {});
    tarvodex::simulation::SimulationSettings settings;
    settings.Subjects = kRows;
    settings.Variables = kItems;
    settings.Replications = 1000;
    for (auto _ : state) {
        const tarvodex::simulation::SimulationResult result =
            tarvodex::simulation::OrdinalPermutationAnalysis(items, settings);
        benchmark::DoNotOptimize(result.Criterion.data());
    }
}
BENCHMARK(BM_OrdinalPermutation)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_SolutionBootstrap(benchmark::State& state) {
    using namespace tarvodex::factor;
    const std::vector<double> values = LikertItems();
    const tarvodex::data::PolychoricMatrix matrix =
        tarvodex::data::PolychoricCorrelations(tarvodex::data::CodeOrdinalItems(values, kRows, {}));
    const Eigen::Map<const Eigen::MatrixXd> correlation(matrix.Matrix.data(), kItems, kItems);
    const RotationSettings rotation;
    const FactorSolution full =
        SolveFactors(correlation, kRows, 5, FitMethod::MaximumLikelihood, rotation);
    SolutionBootstrapSettings settings;
    settings.Resamples = 1000;
    settings.Correlation = ResampledCorrelation::Polychoric;
    for (auto _ : state) {
        const SolutionBootstrap boot =
            BootstrapSolution(values, kRows, kItems, full, rotation, settings);
        benchmark::DoNotOptimize(boot.LoadingsLower.data());
    }
}
BENCHMARK(BM_SolutionBootstrap)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
