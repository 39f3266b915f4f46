// SPDX-License-Identifier: GPL-3.0-or-later
// Bootstrap intervals of a rotated solution: resampled factors matched back to the full sample's
// by order and sign; on the survey fixture the intervals hold the full sample's loadings and are
// the same whatever the number of threads.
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

// Resamples 1 to 100: an estimate at their median gives the plain percentile interval; one with
// 30% of the resamples below it moves the interval down (Efron's z0 = Φ⁻¹(0.3)); one below every
// resample is kept finite.
TEST(BiasCorrectedInterval, ShiftsThePercentilesByTheResamplesMedianBias) {
    struct Case {
        double Estimate, Lower, Upper;
    };
    for (const Case& c : {Case{50.5, 3.475, 97.525}, Case{30.5, 1.129844400, 82.070628883},
                          Case{0.0, 1.000000002, 1.343030458}}) {
        std::vector<double> values(100);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[values.size() - 1 - i] = static_cast<double>(i + 1); // unsorted on purpose
        const auto [lower, upper] = BiasCorrectedInterval(values, c.Estimate, 0.025);
        EXPECT_NEAR(lower, c.Lower, 1e-8) << c.Estimate;
        EXPECT_NEAR(upper, c.Upper, 1e-8) << c.Estimate;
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
    SimulationControl one;
    one.Threads = 1;
    SimulationControl two;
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

} // namespace
} // namespace tarvodex::factor
