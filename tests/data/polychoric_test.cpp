// SPDX-License-Identifier: GPL-3.0-or-later
// The bivariate normal distribution, polychoric and tetrachoric correlations on tables with known
// answers, and smoothing.
#include "data/bivariate_normal.h"
#include "data/polychoric.h"
#include "data/smoothing.h"

#include <Eigen/Dense>
#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/owens_t.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace tarvodex::data {
namespace {

// Φ₂ by Owen's T function (Owen, 1956), an independent route to the same probability.
double OwenBivariate(double h, double k, double rho) {
    const boost::math::normal normal;
    const double root = std::sqrt(1.0 - rho * rho);
    const double beta = (h * k > 0.0 || (h * k == 0.0 && h + k >= 0.0)) ? 0.0 : 0.5;
    return 0.5 * (boost::math::cdf(normal, h) + boost::math::cdf(normal, k)) -
           boost::math::owens_t(h, (k - rho * h) / (h * root)) -
           boost::math::owens_t(k, (h - rho * k) / (k * root)) - beta;
}

// Every branch of Genz's method (|ρ| below 0.3, 0.75 and 0.925, and above) against Owen's T.
TEST(BivariateNormalTest, AgreesWithOwensT) {
    for (const double rho : {-0.99, -0.95, -0.8, -0.5, -0.1, 0.0, 0.2, 0.6, 0.9, 0.93, 0.999})
        for (const double h : {-3.1, -1.2, -0.3, 0.4, 1.7, 2.8})
            for (const double k : {-2.5, -0.7, 0.2, 1.1, 3.3})
                EXPECT_NEAR(BivariateNormalLower(h, k, rho), OwenBivariate(h, k, rho), 1e-14)
                    << "h " << h << " k " << k << " rho " << rho;
    EXPECT_DOUBLE_EQ(BivariateNormalLower(INFINITY, 0.5, 0.3), NormalLower(0.5));
    EXPECT_EQ(BivariateNormalLower(-INFINITY, 0.5, 0.3), 0.0);
    // At the origin: 1/4 + asin(ρ)/(2π).
    EXPECT_NEAR(BivariateNormalLower(0.0, 0.0, 0.5), 0.25 + std::asin(0.5) / (2 * std::numbers::pi),
                1e-15);
}

// With both items split at their medians, P(both low) = 1/4 + asin(ρ)/(2π), so a table
// {a, b; b, a} of n rows has the tetrachoric ρ = sin(2π(a/n − 1/4)).
TEST(PolychoricTest, TetrachoricOfAMedianSplitHasAClosedForm) {
    for (const double a : {70.0, 50.0, 31.0, 95.0}) {
        const double b = 100.0 - a;
        const double expected = std::sin(2.0 * std::numbers::pi * (a / 200.0 - 0.25));
        EXPECT_NEAR(PolychoricFromTable({a, b, b, a}, {0.0}, {0.0}), expected, 1e-10) << a;
    }
    // A 2 × 2 table with an empty cell: the maximum lies at the bound.
    EXPECT_DOUBLE_EQ(PolychoricFromTable({50, 0, 30, 20}, ThresholdsFromCounts({50, 50}),
                                         ThresholdsFromCounts({80, 20})),
                     kLargestPolychoric);
}

TEST(PolychoricTest, ThresholdsAreNormalQuantilesOfCumulativeShares) {
    const std::vector<double> cut = ThresholdsFromCounts({25, 25, 50});
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_NEAR(cut[0], -0.6744897501960817, 1e-14);
    EXPECT_NEAR(cut[1], 0.0, 1e-15);
}

TEST(PolychoricTest, ItemsWithTooManyCategoriesAreRefused) {
    std::vector<double> columns;
    for (int i = 0; i < 22; ++i)
        columns.push_back(i % 11); // 11 values
    for (int i = 0; i < 22; ++i)
        columns.push_back(i % 3);
    const OrdinalItems items = CodeOrdinalItems(columns, 22, {"age", "item"});
    EXPECT_EQ(items.FailureMessage,
              "\u201cage\u201d takes 11 different values: polychoric correlations are for ordinal "
              "items with at most 10 categories. Leave it out, or choose Pearson correlations.");
}

// A matrix with a negative eigenvalue comes back positive definite with a unit diagonal, and the
// smoothing says what it did.
TEST(SmoothingTest, RaisesNegativeEigenvaluesAndKeepsTheDiagonal) {
    Eigen::MatrixXd matrix(3, 3);
    matrix << 1.0, 0.9, 0.9, 0.9, 1.0, 0.2, 0.9, 0.2, 1.0;
    const double smallest = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(matrix).eigenvalues()(0);
    ASSERT_LT(smallest, 0.0);
    const Smoothing smoothing = SmoothCorrelation(matrix);
    EXPECT_TRUE(smoothing.Applied);
    EXPECT_DOUBLE_EQ(smoothing.SmallestBefore, smallest);
    EXPECT_EQ(smoothing.Raised, 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(matrix(i, i), 1.0);
    EXPECT_GT(Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(matrix).eigenvalues()(0), 0.0);
    EXPECT_NEAR(matrix(1, 2), matrix(2, 1), 1e-15);

    Eigen::MatrixXd definite = Eigen::MatrixXd::Identity(3, 3);
    definite(0, 1) = definite(1, 0) = 0.5;
    const Eigen::MatrixXd before = definite;
    EXPECT_FALSE(SmoothCorrelation(definite).Applied);
    EXPECT_EQ(definite, before);
}

} // namespace
} // namespace tarvodex::data
