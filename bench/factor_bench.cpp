// SPDX-License-Identifier: GPL-3.0-or-later
// The maximum likelihood fit of 1 to 5 factors to the correlation matrix of 2,500 rows × 25
// continuous variables (five factors of five, loadings .6), as the retention criteria that compare
// fitted models run it many times, and the four criteria on that data set with their default
// settings, on every core; and the rotation of the 5-factor solution with 50 starts. Goals: the
// 5-factor fit at most 20 ms; NEST (1,000 replications a step) at most 2 s; comparison data at
// most 5 s; Hull and SMT at most 0.5 s; each rotation with 50 starts at most 20 ms; and one
// ordering of a comparison data population (10,000 cases × 64 five-category or continuous
// items).
#include "factor/comparison_data.h"
#include "factor/ml_fit.h"
#include "factor/model_sequence.h"
#include "factor/nest.h"
#include "factor/rotation.h"

#include <benchmark/benchmark.h>
#include <iterator>
#include <random>
#include <string>

namespace {

constexpr Eigen::Index kRows = 2500;
constexpr Eigen::Index kVariables = 25;

Eigen::MatrixXd FiveFactorData() {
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
    return data;
}

Eigen::MatrixXd FiveFactorCorrelations() {
    const Eigen::MatrixXd data = FiveFactorData();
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

// Each rotation of the 25 × 5 maximum likelihood loadings, 50 starts (the default).
void BM_Rotation(benchmark::State& state) {
    const Eigen::MatrixXd loadings =
        tarvodex::factor::FitMaximumLikelihood(FiveFactorCorrelations(), 5, kRows).Loadings;
    tarvodex::factor::RotationSettings settings;
    settings.Method = static_cast<tarvodex::factor::RotationMethod>(state.range(0));
    state.SetLabel(std::string(tarvodex::factor::RotationMethodName(settings.Method)));
    for (auto _ : state) {
        const tarvodex::factor::Rotation rotation = tarvodex::factor::Rotate(loadings, settings);
        benchmark::DoNotOptimize(rotation.Criterion);
    }
}
BENCHMARK(BM_Rotation)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

std::vector<double> Eigenvalues(const Eigen::MatrixXd& correlation) {
    const Eigen::VectorXd ascending =
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(correlation).eigenvalues();
    return {std::make_reverse_iterator(ascending.end()),
            std::make_reverse_iterator(ascending.begin())};
}

void BM_Nest(benchmark::State& state) {
    const Eigen::MatrixXd correlation = FiveFactorCorrelations();
    const std::vector<double> eigenvalues = Eigenvalues(correlation);
    for (auto _ : state) {
        const auto result = tarvodex::factor::NextEigenvalueSufficiencyTest(
            correlation, eigenvalues, kRows, tarvodex::factor::NestSettings{});
        state.counters["count"] = result.Count.value_or(-1);
    }
}
BENCHMARK(BM_Nest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComparisonData(benchmark::State& state) {
    const Eigen::MatrixXd data = FiveFactorData();
    const std::vector<double> eigenvalues = Eigenvalues(FiveFactorCorrelations());
    for (auto _ : state) {
        const auto result = tarvodex::factor::ComparisonData(
            data, eigenvalues, tarvodex::factor::ComparisonDataSettings{});
        state.counters["count"] = result.Count.value_or(-1);
    }
}
BENCHMARK(BM_ComparisonData)->Unit(benchmark::kMillisecond)->UseRealTime();

// One ordering step of a comparison data population as the accuracy study's widest data sets run
// it: 10,000 cases × 64 items of five categories (argument 5), or of continuous items (argument
// 0: a value for each case); each trial of each population does this.
void BM_ImposeDistributions(benchmark::State& state) {
    constexpr Eigen::Index kCases = 10'000;
    constexpr Eigen::Index kItems = 64;
    const Eigen::Index categories = state.range(0);
    std::mt19937_64 random(5);
    std::normal_distribution<double> normal;
    Eigen::MatrixXd scores(kCases, kItems);
    for (Eigen::Index j = 0; j < kItems; ++j)
        for (Eigen::Index r = 0; r < kCases; ++r)
            scores(r, j) = normal(random);
    Eigen::MatrixXd distributions(kCases, kItems);
    for (Eigen::Index j = 0; j < kItems; ++j)
        for (Eigen::Index r = 0; r < kCases; ++r)
            distributions(r, j) = categories == 0
                                      ? static_cast<double>(r)
                                      : static_cast<double>(1 + categories * r / kCases);
    Eigen::MatrixXd placed;
    for (auto _ : state) {
        placed = scores;
        tarvodex::factor::ImposeDistributions(placed, distributions);
        benchmark::DoNotOptimize(placed.data());
    }
}
BENCHMARK(BM_ImposeDistributions)->Arg(5)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_HullAndSequentialTest(benchmark::State& state) {
    const Eigen::MatrixXd correlation = FiveFactorCorrelations();
    for (auto _ : state) {
        // J = the parallel analysis count (5) + 1.
        const auto hull = tarvodex::factor::HullMethod(correlation, kRows, 6);
        const auto test = tarvodex::factor::SequentialModelTest(correlation, kRows);
        state.counters["hull"] = hull.Count.value_or(-1);
        state.counters["smt"] = test.Count.value_or(-1);
    }
}
BENCHMARK(BM_HullAndSequentialTest)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
