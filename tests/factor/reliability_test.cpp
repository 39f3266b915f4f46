// SPDX-License-Identifier: GPL-3.0-or-later
// Reliability against psych's alpha and omega (tests/fixtures/data/reliability.R) on Harman's 24
// tests, 4 factors by minimum residual with oblimin; and the same figures, with the item named as
// reverse-keyed, when one test is scored the other way round.
#include "factor/reliability.h"
#include "factor_fixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace tarvodex::factor {
namespace {

struct ExpectedScale {
    std::vector<int> Items;
    double Alpha;
    double Omega;
    double OmegaGeneral;
};

const ExpectedScale kPsychScales[] = {
    {{4, 5, 6, 7, 8, 19, 21}, 0.88623721, 0.88085574, 0.48446016},
    {{0, 1, 2, 3, 20, 22}, 0.76209707, 0.76549066, 0.41553242},
    {{9, 10, 11, 12, 23}, 0.81397377, 0.81543986, 0.34926551},
    {{13, 14, 15, 16, 17, 18}, 0.73739399, 0.73410953, 0.39232282},
};

void ExpectPsychFigures(const Reliability& reliability, const char* label) {
    EXPECT_NEAR(reliability.OmegaTotal, 0.93414907, 1e-4) << label;
    ASSERT_TRUE(reliability.OmegaHierarchical.has_value()) << label;
    EXPECT_NEAR(*reliability.OmegaHierarchical, 0.64495402, 1e-4) << label;
    EXPECT_TRUE(reliability.Unassigned.empty()) << label;
    ASSERT_EQ(reliability.Scales.size(), 4u) << label;
    for (const ExpectedScale& expected : kPsychScales) {
        const auto scale = std::find_if(
            reliability.Scales.begin(), reliability.Scales.end(),
            [&expected](const ScaleReliability& s) { return s.Items == expected.Items; });
        ASSERT_NE(scale, reliability.Scales.end())
            << label << ": no scale of item " << expected.Items[0];
        ASSERT_TRUE(scale->Alpha.has_value());
        EXPECT_NEAR(*scale->Alpha, expected.Alpha, 1e-4) << label;
        EXPECT_NEAR(scale->Omega, expected.Omega, 1e-4) << label;
        ASSERT_TRUE(scale->OmegaGeneral.has_value());
        EXPECT_NEAR(*scale->OmegaGeneral, expected.OmegaGeneral, 1e-4) << label;
    }
}

TEST(Reliability, AgreesWithPsychOnHarmansTests) {
    const Eigen::MatrixXd correlation = fixtures::HarmanCorrelations();
    const FactorSolution solution =
        SolveFactors(correlation, 145, 4, FitMethod::MinimumResidual, RotationSettings{});
    const Reliability reliability = EstimateReliability(correlation, solution);
    ExpectPsychFigures(reliability, "as scored");
    for (const ScaleReliability& scale : reliability.Scales)
        EXPECT_TRUE(scale.ReverseKeyed.empty());
}

TEST(Reliability, NamesAReverseKeyedItemAndKeepsTheFigures) {
    Eigen::MatrixXd correlation = fixtures::HarmanCorrelations();
    // Cubes (item 1) scored the other way round.
    correlation.row(1) *= -1.0;
    correlation.col(1) *= -1.0;
    const FactorSolution solution =
        SolveFactors(correlation, 145, 4, FitMethod::MinimumResidual, RotationSettings{});
    const Reliability reliability = EstimateReliability(correlation, solution);
    ExpectPsychFigures(reliability, "Cubes reversed");
    std::vector<int> reversed;
    for (const ScaleReliability& scale : reliability.Scales)
        reversed.insert(reversed.end(), scale.ReverseKeyed.begin(), scale.ReverseKeyed.end());
    EXPECT_EQ(reversed, std::vector<int>{1});
}

TEST(Reliability, ItemsBelowTheCutBelongToNoScale) {
    const Eigen::MatrixXd correlation = fixtures::HarmanCorrelations();
    const FactorSolution solution =
        SolveFactors(correlation, 145, 4, FitMethod::MinimumResidual, RotationSettings{});
    const Reliability reliability = EstimateReliability(correlation, solution, 0.5);
    // In psych's pattern ten tests load below .50 on every factor, Cubes (.455) among them.
    EXPECT_EQ(reliability.Unassigned.size(), 10u);
    EXPECT_NE(std::find(reliability.Unassigned.begin(), reliability.Unassigned.end(), 1),
              reliability.Unassigned.end());
}

} // namespace
} // namespace tarvodex::factor
