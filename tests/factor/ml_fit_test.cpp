// SPDX-License-Identifier: GPL-3.0-or-later
// Maximum likelihood factor fits against R's factanal (tests/fixtures/data/factanal.R): the
// uniquenesses, the Bartlett-corrected χ² and its degrees of freedom, to 1e-5.
#include "factor/ml_fit.h"
#include "factor_fixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace tarvodex::factor {
namespace {

struct FactanalCase {
    const char* Name;
    int Factors;
    std::vector<double> Uniquenesses;
    double Statistic;
    double DegreesOfFreedom;
};

void ExpectFactanal(const FactorFit& fit, const FactanalCase& expected) {
    ASSERT_TRUE(fit.FailureMessage.empty()) << fit.FailureMessage;
    ASSERT_EQ(fit.Uniquenesses.size(), static_cast<Eigen::Index>(expected.Uniquenesses.size()));
    for (std::size_t i = 0; i < expected.Uniquenesses.size(); ++i)
        EXPECT_NEAR(fit.Uniquenesses(static_cast<Eigen::Index>(i)), expected.Uniquenesses[i], 1e-5)
            << expected.Name << ", variable " << i + 1;
    EXPECT_NEAR(fit.Statistic, expected.Statistic, 1e-5 * expected.Statistic) << expected.Name;
    EXPECT_EQ(fit.DegreesOfFreedom, expected.DegreesOfFreedom) << expected.Name;
    EXPECT_EQ(fit.HeywoodCases, 0) << expected.Name;
}

TEST(MaximumLikelihoodFit, AgreesWithFactanalOnTheSurvey) {
    std::size_t rows = 0;
    const Eigen::MatrixXd correlation = fixtures::SurveyCorrelations(rows);
    ASSERT_EQ(rows, 197u);
    const FactanalCase cases[] = {
        {"survey, 1 factor",
         1,
         {0.5184725918, 0.3566369927, 0.4625694828, 0.9772764702, 0.9845732031, 0.9999002570},
         132.2544923358,
         9},
        {"survey, 2 factors",
         2,
         {0.5184547271, 0.3689613654, 0.4393702609, 0.3381969771, 0.5793359500, 0.5815126266},
         1.1524261288,
         4}};
    for (const FactanalCase& expected : cases)
        ExpectFactanal(FitMaximumLikelihood(correlation, expected.Factors, rows), expected);
}

TEST(MaximumLikelihoodFit, AgreesWithFactanalOnHarmansTwentyFourTests) {
    const Eigen::MatrixXd correlation = fixtures::HarmanCorrelations();
    ASSERT_EQ(correlation.rows(), 24);
    const FactanalCase fourFactors{
        "Harman, 4 factors",
        4,
        {0.4384584715, 0.7800991321, 0.6435193161, 0.6512201299, 0.3520033471, 0.3115058340,
         0.2826004553, 0.4853630578, 0.2565940737, 0.2396894999, 0.5509820514, 0.4350779912,
         0.4907263390, 0.6459807366, 0.6959929441, 0.5490969976, 0.5981591015, 0.5926531412,
         0.7615000216, 0.5916241296, 0.5829096962, 0.6010327120, 0.4972652330, 0.4997659631},
        226.6838447749,
        186};
    ExpectFactanal(FitMaximumLikelihood(correlation, 4, 145), fourFactors);
    const FactorFit one = FitMaximumLikelihood(correlation, 1, 145);
    EXPECT_NEAR(one.Statistic, 622.9065234171, 1e-5 * 622.9);
    EXPECT_EQ(one.DegreesOfFreedom, 252);
}

// The independence model: Ψ = I, F = −log |R|; CFI 0 and RMSEA from its own χ².
TEST(MaximumLikelihoodFit, ZeroFactorsIsTheIndependenceModel) {
    Eigen::MatrixXd correlation(3, 3);
    correlation << 1.0, 0.5, 0.3, 0.5, 1.0, 0.4, 0.3, 0.4, 1.0;
    const FactorFit fit = FitMaximumLikelihood(correlation, 0, 101);
    EXPECT_NEAR(fit.Discrepancy, -std::log(correlation.determinant()), 1e-12);
    EXPECT_EQ(fit.DegreesOfFreedom, 3);
    EXPECT_NEAR(fit.Statistic, (101 - 1 - 11.0 / 6.0) * fit.Discrepancy, 1e-9);
    EXPECT_EQ(fit.Cfi, 0.0);
    // One factor for three variables: no degrees of freedom, a perfect fit.
    const FactorFit saturated = FitMaximumLikelihood(correlation, 1, 101);
    EXPECT_EQ(saturated.DegreesOfFreedom, 0);
    EXPECT_NEAR(saturated.Discrepancy, 0.0, 1e-8);
    EXPECT_NEAR(saturated.Cfi, 1.0, 1e-9);
    EXPECT_EQ(saturated.PValue, 1.0);
}

// With r12 = .9, r13 = .85 and r23 = .7 one factor would need a loading of √(.9·.85/.7) > 1 for
// the first variable: its uniqueness stops at the bound, a Heywood case, counted, as factanal
// gives it (0.005, 0.1880263, 0.2767804, 0.9110398; χ² 29.72722). As many factors as variables,
// and a matrix that is not positive definite, are refused.
TEST(MaximumLikelihoodFit, ReportsHeywoodCasesAndRefusesWhatCannotBeFitted) {
    Eigen::MatrixXd heywood(4, 4);
    heywood << 1.0, 0.9, 0.85, 0.3, 0.9, 1.0, 0.7, 0.2, 0.85, 0.7, 1.0, 0.2, 0.3, 0.2, 0.2, 1.0;
    const FactorFit fit = FitMaximumLikelihood(heywood, 1, 200);
    EXPECT_EQ(fit.HeywoodCases, 1);
    EXPECT_NEAR(fit.Uniquenesses(0), kLowestUniqueness, 1e-12);
    EXPECT_NEAR(fit.Uniquenesses(1), 0.1880263, 1e-5);
    EXPECT_NEAR(fit.Uniquenesses(3), 0.9110398, 1e-5);
    EXPECT_NEAR(fit.Statistic, 29.72722, 1e-4);
    Eigen::MatrixXd correlation(4, 4);
    correlation << 1.0, 0.95, 0.9, 0.2, 0.95, 1.0, 0.9, 0.2, 0.9, 0.9, 1.0, 0.2, 0.2, 0.2, 0.2, 1.0;
    EXPECT_EQ(FitMaximumLikelihood(correlation, 4, 200).FailureMessage,
              "The number of factors must be less than the number of variables.");
    Eigen::MatrixXd notDefinite = Eigen::MatrixXd::Ones(3, 3);
    EXPECT_EQ(FitMaximumLikelihood(notDefinite, 1, 200).FailureMessage,
              "The correlation matrix is not positive definite.");
}

TEST(ChiSquare, UpperTailMatchesKnownValues) {
    EXPECT_NEAR(ChiSquareUpperTail(3.841458820694124, 1), 0.05, 1e-12);
    EXPECT_NEAR(ChiSquareUpperTail(18.307038053275146, 10), 0.05, 1e-12);
    EXPECT_EQ(ChiSquareUpperTail(5.0, 0), 1.0);
}

} // namespace
} // namespace tarvodex::factor
