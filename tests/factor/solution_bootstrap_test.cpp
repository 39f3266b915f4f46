// SPDX-License-Identifier: GPL-3.0-or-later
// Bootstrap intervals of a rotated solution: resampled factors matched back to the full sample's
// by order and sign; on the survey fixture the intervals hold the full sample's loadings and are
// the same whatever the number of threads.
#include "data/correlation.h"
#include "data/data_set.h"
#include "factor/solution_bootstrap.h"
#include "factor_fixtures.h"

#include <gtest/gtest.h>

namespace tarvodex::factor {
namespace {

TEST(MatchFactors, UndoesAReorderingAndSignFlips) {
    Eigen::MatrixXd target(4, 3);
    target << 0.8, 0.1, 0.0, 0.7, 0.0, 0.2, 0.1, 0.9, 0.0, 0.0, 0.1, 0.6;
    Eigen::MatrixXd moved(4, 3);
    moved.col(0) = -target.col(2);
    moved.col(1) = target.col(0);
    moved.col(2) = -target.col(1);
    const FactorMatch match = MatchFactors(moved, target);
    EXPECT_EQ(match.Order, (std::vector<Eigen::Index>{1, 2, 0}));
    EXPECT_EQ(match.Signs, Eigen::Vector3d(1.0, -1.0, -1.0));
    EXPECT_FALSE(match.Identity());
    EXPECT_TRUE(MatchFactors(target, target).Identity());
}

// Resamples 0.005, 0.010, …, 0.500 (type-7 quantiles 0.017375 and 0.487625): the interval is
// their spread reflected about the estimate; an estimate above every resample keeps the estimate
// as the lower end (the reflection would lie wholly above it), and a correlation's upper end stops
// at 1 where a loading's does not.
TEST(BasicInterval, ReflectsTheResamplesAboutTheEstimate) {
    struct Case {
        double Estimate;
        bool Correlation;
        double Lower, Upper, BiasZ;
    };
    for (const Case& c : {Case{0.2525, true, 0.017375, 0.487625, 0.0},
                          Case{0.1525, false, -0.182625, 0.287625, -0.5244005127080407},
                          Case{0.6, true, 0.6, 1.0, 2.330078922787911},
                          Case{0.6, false, 0.6, 1.182625, 2.330078922787911}}) {
        std::vector<double> values(100);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[values.size() - 1 - i] = static_cast<double>(i + 1) / 200.0; // unsorted
        const BasicBounds bounds = BasicInterval(values, c.Estimate, 0.025, c.Correlation);
        EXPECT_NEAR(bounds.Lower, c.Lower, 1e-12) << c.Estimate;
        EXPECT_NEAR(bounds.Upper, c.Upper, 1e-12) << c.Estimate;
        EXPECT_NEAR(bounds.BiasZ, c.BiasZ, 1e-10) << c.Estimate;
    }
}

TEST(SolutionBootstrap, IntervalsHoldTheFullSampleAndDoNotDependOnThreads) {
    const data::DataSet data = data::ReadDataFile(fixtures::Fixture("survey.csv"), {});
    std::size_t rows = 0;
    const Eigen::MatrixXd correlation = fixtures::SurveyCorrelations(rows);
    const FactorSolution full =
        SolveFactors(correlation, rows, 2, FitMethod::MaximumLikelihood, RotationSettings{});
    SolutionBootstrapSettings settings;
    settings.Resamples = 200;
    simulation::SimulationControl one;
    one.Threads = 1;
    simulation::SimulationControl two;
    two.Threads = 2;
    const SolutionBootstrap a =
        BootstrapSolution(data.Values, data.StoredRows, 6, full, RotationSettings{}, settings, one);
    const SolutionBootstrap b =
        BootstrapSolution(data.Values, data.StoredRows, 6, full, RotationSettings{}, settings, two);
    ASSERT_EQ(a.FailureMessage, "");
    EXPECT_EQ(a.Used, 200u);
    EXPECT_EQ(a.Reordered, 0u);
    EXPECT_EQ(a.LoadingsLower, b.LoadingsLower);
    EXPECT_EQ(a.CorrelationsUpper, b.CorrelationsUpper);
    const Eigen::MatrixXd& pattern = full.Rotated.Pattern;
    EXPECT_TRUE((a.LoadingsLower.array() < pattern.array()).all());
    EXPECT_TRUE((pattern.array() < a.LoadingsUpper.array()).all());
    // The salient loadings' intervals stay clear of zero; the factors' correlation (0.11) does not.
    EXPECT_GT(a.LoadingsLower(1, 0), 0.6);
    EXPECT_LT(a.CorrelationsLower(1, 0), 0.0);
    EXPECT_GT(a.CorrelationsUpper(1, 0), 0.11);
}

// Four factors correlating .5 in the population, N = 300: oblimin's resamples fall short of the
// sample's factor correlations, F4-F2's (0.567) by so much that 98% lie below it and its
// bias-corrected percentile interval, [0.572, 0.621], left it out. Every interval holds its
// estimate, F4-F2's from the estimate up, and the large z0s are kept for the output.
TEST(SolutionBootstrap, IntervalsHoldTheEstimateWhereTheResamplesFallShort) {
    const data::DataSet data = data::ReadDataFile(fixtures::Fixture("four_factors.csv"), {});
    const std::vector<double> matrix = data::CorrelationMatrix(data);
    const FactorSolution full =
        SolveFactors(Eigen::Map<const Eigen::MatrixXd>(matrix.data(), 20, 20), data.Rows, 4,
                     FitMethod::MaximumLikelihood, RotationSettings{});
    SolutionBootstrapSettings settings;
    settings.Resamples = 500;
    const SolutionBootstrap boot =
        BootstrapSolution(data.Values, data.StoredRows, 20, full, RotationSettings{}, settings);
    ASSERT_EQ(boot.FailureMessage, "");
    const Eigen::MatrixXd& pattern = full.Rotated.Pattern;
    const Eigen::MatrixXd& phi = full.Rotated.FactorCorrelations;
    EXPECT_TRUE((boot.LoadingsLower.array() <= pattern.array()).all());
    EXPECT_TRUE((pattern.array() <= boot.LoadingsUpper.array()).all());
    EXPECT_TRUE((boot.CorrelationsLower.array() <= phi.array()).all());
    EXPECT_TRUE((phi.array() <= boot.CorrelationsUpper.array()).all());
    EXPECT_NEAR(phi(3, 1), 0.567284017, 1e-6);
    EXPECT_EQ(boot.CorrelationsLower(3, 1), phi(3, 1));
    EXPECT_NEAR(boot.CorrelationsUpper(3, 1), 0.769480855, 1e-6);
    EXPECT_NEAR(boot.CorrelationsBias(3, 1), 2.096927429, 1e-6);
    EXPECT_GT(boot.CorrelationsBias.minCoeff(), -kLargeBiasZ);
    EXPECT_EQ(boot.CorrelationsBias(1, 1), 0.0);
}

} // namespace
} // namespace tarvodex::factor
