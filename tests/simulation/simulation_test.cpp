// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/parallel_analysis.h"

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

namespace tarvodex::simulation {
namespace {

SimulationSettings Settings(std::int64_t subjects, std::size_t variables,
                            std::size_t replications = 200) {
    SimulationSettings settings;
    settings.Subjects = subjects;
    settings.Variables = variables;
    settings.Replications = replications;
    return settings;
}

// Every replication's eigenvalues of a correlation matrix add up to p and never increase; the
// reduced matrix's add up to its squared multiple correlations.
TEST(SimulationTest, EigenvaluesAddUpToTheTrace) {
    for (const auto& [subjects, variables] :
         {std::pair<std::int64_t, std::size_t>{50, 10}, {300, 30}, {8, 12}}) {
        SimulationSettings settings = Settings(subjects, variables);
        for (std::size_t r = 0; r < 5; ++r) {
            const std::vector<double> values = ReplicationEigenvalues(settings, r);
            EXPECT_NEAR(std::accumulate(values.begin(), values.end(), 0.0),
                        static_cast<double>(variables), 1e-10);
            EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
        }
    }
    SimulationSettings factor = Settings(50, 10);
    factor.Analysis = PaAnalysis::Factor;
    const std::vector<double> correlation = ReplicationCorrelation(factor, 3);
    const Eigen::Map<const Eigen::MatrixXd> matrix(correlation.data(), 10, 10);
    const Eigen::MatrixXd inverse = matrix.inverse();
    double smc = 0.0;
    for (int i = 0; i < 10; ++i)
        smc += 1.0 - 1.0 / inverse(i, i);
    const std::vector<double> reduced = ReplicationEigenvalues(factor, 3);
    EXPECT_NEAR(std::accumulate(reduced.begin(), reduced.end(), 0.0), smc, 1e-10);
}

// The slow construction that Bartlett's decomposition replaces: N × p standard-normal data, their
// correlation matrix and its eigenvalues. Kept here only to check the fast one.
std::vector<double> DirectEigenvalues(std::int64_t subjects, std::size_t variables,
                                      boost::random::mt19937_64& engine) {
    boost::random::normal_distribution<double> normal;
    const auto n = static_cast<Eigen::Index>(subjects);
    const auto p = static_cast<Eigen::Index>(variables);
    Eigen::MatrixXd data(n, p);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < p; ++j)
            data(i, j) = normal(engine);
    const Eigen::MatrixXd centred = data.rowwise() - data.colwise().mean();
    const Eigen::MatrixXd covariance = centred.transpose() * centred;
    const Eigen::VectorXd scale = covariance.diagonal().cwiseSqrt().cwiseInverse();
    const Eigen::MatrixXd correlation = scale.asDiagonal() * covariance * scale.asDiagonal();
    const Eigen::VectorXd values =
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(correlation, Eigen::EigenvaluesOnly)
            .eigenvalues()
            .reverse();
    return {values.data(), values.data() + p};
}

// The means of the first three eigenvalues agree with those of the direct construction within
// four Monte-Carlo standard errors.
TEST(SimulationTest, BartlettAgreesWithDirectData) {
    constexpr std::size_t kReplications = 400;
    boost::random::mt19937_64 engine(2026);
    for (const auto& [subjects, variables] :
         {std::pair<std::int64_t, std::size_t>{50, 10}, {300, 30}, {8, 12}}) {
        const SimulationResult fast =
            SimulateParallelAnalysis(Settings(subjects, variables, kReplications));
        std::vector<double> sum(3, 0.0);
        std::vector<double> squares(3, 0.0);
        for (std::size_t r = 0; r < kReplications; ++r) {
            const std::vector<double> values = DirectEigenvalues(subjects, variables, engine);
            for (std::size_t k = 0; k < 3; ++k) {
                sum[k] += values[k];
                squares[k] += values[k] * values[k];
            }
        }
        const auto count = static_cast<double>(kReplications);
        for (std::size_t k = 0; k < 3; ++k) {
            const double mean = sum[k] / count;
            const double variance = (squares[k] - count * mean * mean) / (count - 1);
            const double error =
                std::sqrt(variance / count + fast.StdDev[k] * fast.StdDev[k] / count);
            EXPECT_NEAR(fast.Mean[k], mean, 4 * error)
                << "N = " << subjects << ", p = " << variables << ", component " << k + 1;
        }
    }
}

TEST(SimulationTest, LargeSamplesGiveEigenvaluesNearOne) {
    const SimulationResult result = SimulateParallelAnalysis(Settings(1'000'000, 10, 100));
    for (const double mean : result.Mean)
        EXPECT_NEAR(mean, 1.0, 0.01);
}

TEST(SimulationTest, OneSeedGivesOneResultWhateverTheThreads) {
    const SimulationSettings settings = Settings(300, 30, 50);
    const SimulationResult one = SimulateParallelAnalysis(settings, {nullptr, nullptr, 1});
    const SimulationResult two = SimulateParallelAnalysis(settings, {nullptr, nullptr, 2});
    EXPECT_EQ(one.Mean, two.Mean);
    EXPECT_EQ(one.Percentile, two.Percentile);
    SimulationSettings other = settings;
    other.Seed = 2;
    EXPECT_NE(SimulateParallelAnalysis(other).Mean, one.Mean);
}

// Cancelling stops the workers within a replication each and returns nothing as if complete.
TEST(SimulationTest, CancellingStopsAndReturnsNoResult) {
    std::atomic<bool> cancel{false};
    std::atomic<std::size_t> done{0};
    std::size_t doneWhenCancelled = 0;
    std::jthread canceller([&] {
        while (done.load() < 5)
            std::this_thread::yield();
        doneWhenCancelled = done.load();
        cancel = true;
    });
    const SimulationResult result =
        SimulateParallelAnalysis(Settings(300, 200, 100'000), {&cancel, &done, 2});
    canceller.join();
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.Mean.empty() && result.Criterion.empty());
    EXPECT_LE(done.load(), doneWhenCancelled + 2);
}

TEST(SimulationTest, CriteriaAndSummaries) {
    // R: quantile(1:10, 0.95) is 9.55; quantile(c(1, 2), 0.5) is 1.5.
    std::vector<double> ten(10);
    std::iota(ten.begin(), ten.end(), 1.0);
    EXPECT_DOUBLE_EQ(QuantileType7(ten, 0.95), 9.55);
    EXPECT_DOUBLE_EQ(QuantileType7({1.0, 2.0}, 0.5), 1.5);

    SimulationSettings settings = Settings(100, 6, 100);
    settings.Criterion = PaCriterion::Crawford;
    const SimulationResult crawford = SimulateParallelAnalysis(settings);
    EXPECT_EQ(crawford.Criterion[0], crawford.Percentile[0]);
    EXPECT_EQ(crawford.Criterion[1], crawford.Mean[1]);
    EXPECT_EQ(DescribeSimulation(settings),
              "95th percentile (first component) and mean of 100 simulations, seed 1");
    settings.Criterion = PaCriterion::Percentile;
    settings.Percentile = 99;
    settings.Replications = 1000;
    EXPECT_EQ(DescribeSimulation(settings), "99th percentile of 1,000 simulations, seed 1");

    EXPECT_EQ(SimulateParallelAnalysis(Settings(8, 12, 10)).Warnings,
              std::vector<std::string>{"With 8 subjects and 12 variables the random correlation "
                                       "matrices have rank 7: their last 5 eigenvalues are zero."});
    SimulationSettings factor = Settings(10, 12);
    factor.Analysis = PaAnalysis::Factor;
    EXPECT_EQ(SimulationProblem(factor),
              "A common factor parallel analysis needs more subjects than variables plus one: "
              "with fewer, the correlation matrix has no inverse and no squared multiple "
              "correlations.");
    EXPECT_EQ(SimulationProblem(Settings(300, 30, 5)),
              "The number of replications must be from 10 to 100,000.");
}

} // namespace
} // namespace tarvodex::simulation
