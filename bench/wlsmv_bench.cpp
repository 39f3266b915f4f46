// SPDX-License-Identifier: GPL-3.0-or-later
// WLSMV on bfi (2,436 complete rows, 25 six-category items, 5 factors, oblimin from 50 starts):
// the polychorics, their asymptotic covariance Γ, the weighted fit, the robust statistics and the
// rotation; lavaan 0.6-14's efa(ordered = TRUE, estimator = "WLSMV") takes 75 to 127 s for it on
// the development machine (4.4 s where it runs alone), the goal is at least 20 times less. Then
// Γ and the whole fit for 25, 50 and 100 simulated items (2,500 rows, five categories): Γ holds
// 8 (p(p − 1)/2)² bytes, reported as gamma_bytes: 0.7 MB for 25 items, 12 MB for 50 and 196 MB
// for 100; the robust statistics hold about four more matrices of its size while they run.
#include "data/data_set.h"
#include "data/polychoric.h"
#include "factor/ordinal_solution.h"
#include "factor/polychoric_covariance.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace {

void BM_WlsmvBfi(benchmark::State& state) {
    const tarvodex::data::DataSet data = tarvodex::data::ReadDataFile(
        std::string(TARVODEX_FIXTURES_DIR) + "/data/bfi_items.csv", {});
    const auto p = static_cast<Eigen::Index>(data.Names.size());
    tarvodex::factor::RotationSettings rotation;
    for (auto _ : state) {
        const tarvodex::data::OrdinalItems items =
            tarvodex::data::CodeOrdinalItems(data.Values, data.Rows, data.Names);
        const tarvodex::data::PolychoricMatrix polychoric =
            tarvodex::data::PolychoricCorrelations(items);
        const tarvodex::factor::FactorSolution solution = tarvodex::factor::SolveOrdinalFactors(
            items, Eigen::Map<const Eigen::MatrixXd>(polychoric.Matrix.data(), p, p), 5,
            tarvodex::factor::FitMethod::Wlsmv, rotation);
        benchmark::DoNotOptimize(solution.Robust->CfiScaled);
    }
}
BENCHMARK(BM_WlsmvBfi)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,500 rows of `p` five-category items, five factors of p/5 items each, loadings .6.
tarvodex::data::OrdinalItems SimulatedItems(std::size_t p) {
    constexpr std::size_t kRows = 2500;
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal;
    const double cuts[] = {-1.2, -0.4, 0.4, 1.2};
    std::vector<double> columns(kRows * p);
    for (std::size_t i = 0; i < kRows; ++i) {
        double factors[5];
        for (double& factor : factors)
            factor = normal(random);
        for (std::size_t j = 0; j < p; ++j) {
            const double latent = 0.6 * factors[j * 5 / p] + 0.8 * normal(random);
            double category = 1.0;
            for (const double cut : cuts)
                category += latent > cut ? 1.0 : 0.0;
            columns[j * kRows + i] = category;
        }
    }
    return tarvodex::data::CodeOrdinalItems(columns, kRows, {});
}

Eigen::MatrixXd PolychoricOf(const tarvodex::data::OrdinalItems& items) {
    const auto p = static_cast<Eigen::Index>(items.Categories.size());
    const tarvodex::data::PolychoricMatrix polychoric =
        tarvodex::data::PolychoricCorrelations(items);
    return Eigen::Map<const Eigen::MatrixXd>(polychoric.Matrix.data(), p, p);
}

void BM_PolychoricGamma(benchmark::State& state) {
    const auto p = static_cast<std::size_t>(state.range(0));
    const tarvodex::data::OrdinalItems items = SimulatedItems(p);
    const Eigen::MatrixXd polychoric = PolychoricOf(items);
    for (auto _ : state) {
        const Eigen::MatrixXd gamma = tarvodex::factor::PolychoricGamma(items, polychoric);
        benchmark::DoNotOptimize(gamma.data());
    }
    const double pairs = static_cast<double>(p * (p - 1) / 2);
    state.counters["gamma_bytes"] = 8.0 * pairs * pairs;
}
BENCHMARK(BM_PolychoricGamma)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WlsmvFit(benchmark::State& state) {
    const auto p = static_cast<std::size_t>(state.range(0));
    const tarvodex::data::OrdinalItems items = SimulatedItems(p);
    const Eigen::MatrixXd polychoric = PolychoricOf(items);
    tarvodex::factor::RotationSettings rotation;
    for (auto _ : state) {
        const tarvodex::factor::FactorSolution solution = tarvodex::factor::SolveOrdinalFactors(
            items, polychoric, 5, tarvodex::factor::FitMethod::Wlsmv, rotation);
        benchmark::DoNotOptimize(solution.Robust->CfiScaled);
    }
}
BENCHMARK(BM_WlsmvFit)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
