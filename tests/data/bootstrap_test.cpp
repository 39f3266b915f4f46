// SPDX-License-Identifier: GPL-3.0-or-later
// Bootstrap intervals of a data set's eigenvalues: reproducible from the seed on any number of
// threads, close to the asymptotic interval where that one holds, and marking as unreliable the
// components whose resampled values run into their neighbours'.
#include "data/correlation.h"
#include "engine/intervals.h"
#include "simulation/bootstrap.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace tarvodex {
namespace {

// `rows` × `columns` normal data, column after column, with loading `loading` on one common factor
// (0: uncorrelated). Box and Muller's transform of a fixed generator, the same on every platform.
std::vector<double> NormalData(std::size_t rows, std::size_t columns, double loading,
                               std::uint64_t seed = 20261213) {
    std::mt19937_64 engine(seed);
    const auto uniform = [&engine] {
        return (static_cast<double>(engine() >> 11) + 0.5) * 0x1.0p-53;
    };
    const auto normal = [&] {
        return std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
    };
    std::vector<double> factor(rows);
    for (double& value : factor)
        value = normal();
    std::vector<double> values(rows * columns);
    const double unique = std::sqrt(1.0 - loading * loading);
    for (std::size_t j = 0; j < columns; ++j)
        for (std::size_t i = 0; i < rows; ++i)
            values[j * rows + i] = loading * factor[i] + unique * normal();
    return values;
}

// The first eigenvalue of a sample correlation matrix, of `rows` × `columns` data.
double FirstEigenvalue(std::vector<double> values, std::size_t rows, std::size_t columns) {
    data::DataSet data;
    data.Names.assign(columns, "v");
    data.Values = std::move(values);
    data.StoredRows = data.Rows = rows;
    return data::SymmetricMatrixEigenvalues(data::CorrelationMatrix(data), columns).front();
}

// With B large, the percentile interval of a separated first eigenvalue of normal data matches the
// eigenvalue's true sampling distribution, found by drawing 400 samples from the population:
// the bootstrap SE and the interval's width within 20% of the samples' (one data set's bootstrap
// varies with that data set by about a tenth, the 400 samples' SD by 4%). The asymptotic
// √(2λ²/N) is the covariance matrix's result; for this correlation matrix it is about three times
// too wide, so it is checked as an upper bound only.
TEST(BootstrapTest, FirstEigenvalueOfNormalDataMatchesItsSamplingDistribution) {
    const std::size_t n = 1000;
    const std::vector<double> data = NormalData(n, 6, 0.8, 1);
    simulation::BootstrapSettings settings;
    settings.Resamples = 2000;
    settings.Seed = 3;
    const simulation::BootstrapResult result =
        simulation::BootstrapEigenvalues(data, n, 6, settings);
    ASSERT_EQ(result.FailureMessage, "");
    std::vector<double> samples;
    for (std::uint64_t draw = 2; draw < 402; ++draw)
        samples.push_back(FirstEigenvalue(NormalData(n, 6, 0.8, draw), n, 6));
    double mean = 0.0;
    for (const double value : samples)
        mean += value / static_cast<double>(samples.size());
    double squares = 0.0;
    for (const double value : samples)
        squares += (value - mean) * (value - mean);
    const double sd = std::sqrt(squares / static_cast<double>(samples.size() - 1));
    EXPECT_NEAR(result.StdDev[0], sd, 0.2 * sd);
    EXPECT_NEAR(result.Upper[0] - result.Lower[0], 2 * 1.96 * sd, 0.2 * 2 * 1.96 * sd);
    const double observed = FirstEigenvalue(data, n, 6);
    const engine::IntervalRow asymptotic =
        engine::ComputeInterval(observed, static_cast<std::int64_t>(n));
    EXPECT_LT(asymptotic.Lower, result.Lower[0]);
    EXPECT_GT(asymptotic.Upper, result.Upper[0]);
    EXPECT_TRUE(result.Separated[0]);
    for (std::size_t k = 1; k < 6; ++k)
        EXPECT_FALSE(result.Separated[k]) << "component " << k + 1;
}

// Uncorrelated data: every eigenvalue lies among its neighbours, so none is trusted.
TEST(BootstrapTest, NothingSeparatedInUncorrelatedData) {
    const std::vector<double> data = NormalData(300, 8, 0.0);
    simulation::BootstrapSettings settings;
    settings.Resamples = 200;
    const simulation::BootstrapResult result =
        simulation::BootstrapEigenvalues(data, 300, 8, settings);
    EXPECT_EQ(result.Separated, std::vector<bool>(8, false));
}

TEST(BootstrapTest, SeedRepeatsOnAnyThreadCountAndRanksAreRedone) {
    const std::vector<double> data = NormalData(200, 5, 0.6);
    simulation::BootstrapSettings settings;
    settings.Resamples = 150;
    settings.Seed = 11;
    const simulation::BootstrapResult one =
        simulation::BootstrapEigenvalues(data, 200, 5, settings, {nullptr, nullptr, 1});
    const simulation::BootstrapResult two =
        simulation::BootstrapEigenvalues(data, 200, 5, settings, {nullptr, nullptr, 2});
    EXPECT_EQ(one.Lower, two.Lower);
    EXPECT_EQ(one.Upper, two.Upper);
    EXPECT_EQ(one.StdDev, two.StdDev);
    settings.Seed = 12;
    EXPECT_NE(simulation::BootstrapEigenvalues(data, 200, 5, settings).Lower, one.Lower);
    settings.Seed = 11;
    settings.Ranks = true;
    EXPECT_NE(simulation::BootstrapEigenvalues(data, 200, 5, settings).Lower, one.Lower);
}

// Four rows with one odd value in each column: many resamples leave a column with one value and
// are drawn again, so that every resample has a correlation matrix.
TEST(BootstrapTest, ResamplesWithAConstantVariableAreDrawnAgain) {
    const std::vector<double> data = {0, 0, 0, 1, 1, 0, 0, 0};
    simulation::BootstrapSettings settings;
    settings.Resamples = 1000;
    const simulation::BootstrapResult result =
        simulation::BootstrapEigenvalues(data, 4, 2, settings);
    EXPECT_EQ(result.FailureMessage, "");
    EXPECT_GT(result.Redrawn, 500u);
    EXPECT_TRUE(std::isfinite(result.Lower[0]) && std::isfinite(result.Upper[1]));
    EXPECT_NEAR(result.Lower[1] + result.Upper[0], 2.0, 1.0); // eigenvalues of a 2 × 2 sum to 2
}

} // namespace
} // namespace tarvodex
