// SPDX-License-Identifier: GPL-3.0-or-later
// Least squares (MINRES) factor fits against psych's fa(fm = "minres", rotate = "none"): the
// uniquenesses to 1e-4, as far as psych's optimiser goes, and the properties of the minimum.
#include "factor/least_squares_fit.h"
#include "factor_fixtures.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvodex::factor {
namespace {

void ExpectUniquenesses(const LeastSquaresFit& fit, const std::vector<double>& expected,
                        const char* name) {
    ASSERT_TRUE(fit.FailureMessage.empty()) << fit.FailureMessage;
    ASSERT_EQ(fit.Uniquenesses.size(), static_cast<Eigen::Index>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(fit.Uniquenesses(static_cast<Eigen::Index>(i)), expected[i], 1e-4)
            << name << ", variable " << i + 1;
    // At an interior minimum the diagonal of R − ΛΛᵀ − Ψ vanishes: ΛΛᵀ + Ψ has R's unit diagonal.
    const Eigen::VectorXd diagonal =
        (fit.Loadings * fit.Loadings.transpose()).diagonal() + fit.Uniquenesses;
    for (Eigen::Index i = 0; i < diagonal.size(); ++i)
        EXPECT_NEAR(diagonal(i), 1.0, 1e-5) << name << ", variable " << i + 1;
}

TEST(LeastSquaresFit, AgreesWithPsychsMinres) {
    std::size_t rows = 0;
    const Eigen::MatrixXd survey = fixtures::SurveyCorrelations(rows);
    ExpectUniquenesses(FitLeastSquares(survey, 1),
                       {0.50900389, 0.37594497, 0.51359595, 0.95138334, 0.96383232, 0.99510637},
                       "survey, 1");
    ExpectUniquenesses(FitLeastSquares(survey, 2),
                       {0.51873621, 0.36801937, 0.43962179, 0.33580840, 0.58049080, 0.58281400},
                       "survey, 2");
    ExpectUniquenesses(FitLeastSquares(fixtures::HarmanCorrelations(), 4),
                       {0.44982015, 0.77015627, 0.66152929, 0.65020432, 0.36122390, 0.32391353,
                        0.27149698, 0.48703168, 0.25610486, 0.25682423, 0.53013884, 0.44828431,
                        0.48928232, 0.63600160, 0.69253438, 0.54880494, 0.58562409, 0.58533266,
                        0.76528071, 0.58312933, 0.57784528, 0.60049594, 0.48805525, 0.51218521},
                       "Harman, 4");
}

// More factors never fit worse; what cannot be fitted is refused.
TEST(LeastSquaresFit, MoreFactorsFitAtLeastAsWellAndBadInputIsRefused) {
    const Eigen::MatrixXd harman = fixtures::HarmanCorrelations();
    double previous = std::numeric_limits<double>::infinity();
    for (int k = 1; k <= 5; ++k) {
        const double residual = FitLeastSquares(harman, k).OffDiagonalResidual;
        EXPECT_LE(residual, previous + 1e-12) << k << " factors";
        previous = residual;
    }
    EXPECT_EQ(FitLeastSquares(harman, 0).FailureMessage,
              "The number of factors must be from 1 to one less than the number of variables.");
    EXPECT_EQ(FitLeastSquares(Eigen::MatrixXd::Ones(3, 3), 1).FailureMessage,
              "The correlation matrix is not positive definite.");
}

} // namespace
} // namespace tarvodex::factor
