// SPDX-License-Identifier: GPL-3.0-or-later
// The maximum likelihood fit of 1 to 5 factors to the correlation matrix of 2,500 rows × 25
// continuous variables (five factors of five, loadings .6), as the retention criteria that compare
// fitted models run it many times. The goal: 5 factors in at most 20 ms.
#include "factor/ml_fit.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr Eigen::Index kRows = 2500;
constexpr Eigen::Index kVariables = 25;

Eigen::MatrixXd FiveFactorCorrelations() {
    std::mt19937_64 random(11);
    std::normal_distribution<double> normal;
    Eigen::MatrixXd data(kRows, kVariables);
    for (Eigen::Index i = 0; i < kRows; ++i) {
        double factors[5];
        for (double& factor : factors)
            factor = normal(random);
        for (Eigen::Index j = 0; j < kVariables; ++j)
            data(i, j) = 0.6 * factors[j / 5] + 0.8 * normal(random);
    }
    const Eigen::MatrixXd centred = data.rowwise() - data.colwise().mean();
    const Eigen::MatrixXd covariance = centred.transpose() * centred;
    const Eigen::VectorXd scale = covariance.diagonal().cwiseSqrt().cwiseInverse();
    return scale.asDiagonal() * covariance * scale.asDiagonal();
}

void BM_MaximumLikelihoodFit(benchmark::State& state) {
    const Eigen::MatrixXd correlation = FiveFactorCorrelations();
    const auto factors = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const tarvodex::factor::FactorFit fit =
            tarvodex::factor::FitMaximumLikelihood(correlation, factors, kRows);
        benchmark::DoNotOptimize(fit.Statistic);
    }
}
BENCHMARK(BM_MaximumLikelihoodFit)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
