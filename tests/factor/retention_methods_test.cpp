// SPDX-License-Identifier: GPL-3.0-or-later
// The retention criteria built on factor fits: the sequential χ² test against factanal's p-values,
// Hull's hull and scree test on hand-made solutions, the Mann–Whitney test against R's
// wilcox.test, and NEST and comparison data on structures with a known number of factors, the
// same on one thread as on two.
#include "factor/comparison_data.h"
#include "factor/model_sequence.h"
#include "factor/nest.h"
#include "factor_fixtures.h"

#include <algorithm>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <numeric>
#include <vector>

namespace tarvodex::factor {
namespace {

// Two factors of four variables each, loadings `loading`, uncorrelated factors.
Eigen::MatrixXd TwoFactorLoadings(double loading) {
    Eigen::MatrixXd loadings = Eigen::MatrixXd::Zero(8, 2);
    loadings.block(0, 0, 4, 1).setConstant(loading);
    loadings.block(4, 1, 4, 1).setConstant(loading);
    return loadings;
}

Eigen::MatrixXd PopulationCorrelation(const Eigen::MatrixXd& loadings) {
    Eigen::MatrixXd sigma = loadings * loadings.transpose();
    sigma.diagonal().setOnes();
    return sigma;
}

std::vector<double> DescendingEigenvalues(const Eigen::MatrixXd& matrix) {
    const Eigen::VectorXd ascending =
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(matrix).eigenvalues();
    return {std::make_reverse_iterator(ascending.end()),
            std::make_reverse_iterator(ascending.begin())};
}

// N rows of data from the loadings' model; with `categories` > 0 each variable is cut into that
// many ordered categories at fixed normal thresholds.
Eigen::MatrixXd ModelData(const Eigen::MatrixXd& loadings, Eigen::Index rows, int categories) {
    boost::random::mt19937_64 engine(20261214);
    boost::random::normal_distribution<double> normal;
    const Eigen::Index p = loadings.rows();
    Eigen::MatrixXd data(rows, p);
    for (Eigen::Index r = 0; r < rows; ++r) {
        Eigen::VectorXd factors(loadings.cols());
        for (Eigen::Index f = 0; f < factors.size(); ++f)
            factors(f) = normal(engine);
        for (Eigen::Index j = 0; j < p; ++j) {
            const double unique = std::sqrt(1.0 - loadings.row(j).squaredNorm());
            double value = loadings.row(j).dot(factors) + unique * normal(engine);
            if (categories > 0)
                value = std::clamp(std::floor(value * categories / 4.0 + categories / 2.0), 0.0,
                                   categories - 1.0) +
                        1.0;
            data(r, j) = value;
        }
    }
    return data;
}

Eigen::MatrixXd CorrelationOf(const Eigen::MatrixXd& data) {
    const Eigen::MatrixXd centred = data.rowwise() - data.colwise().mean();
    const Eigen::MatrixXd covariance = centred.transpose() * centred;
    const Eigen::VectorXd scale = covariance.diagonal().cwiseSqrt().cwiseInverse();
    return scale.asDiagonal() * covariance * scale.asDiagonal();
}

TEST(SequentialModelTest, StopsAtTheFirstFactanalFitNotRejected) {
    // factanal(covmat = Harman74.cor, factors = k)$PVAL for k = 4, 5: 0.0224, 0.128.
    const SequentialTest test = SequentialModelTest(fixtures::HarmanCorrelations(), 145);
    ASSERT_TRUE(test.Count.has_value());
    EXPECT_EQ(*test.Count, 5);
    EXPECT_NEAR(FitMaximumLikelihood(fixtures::HarmanCorrelations(), 4, 145).PValue, 0.02239559,
                1e-6);
    EXPECT_NEAR(FitMaximumLikelihood(fixtures::HarmanCorrelations(), 5, 145).PValue, 0.1283264,
                1e-6);
}

TEST(SequentialModelTest, ZeroFactorsWhenTheVariablesAreUncorrelated) {
    const SequentialTest test = SequentialModelTest(Eigen::MatrixXd::Identity(6, 6), 200);
    EXPECT_EQ(test.Count, 0);
}

TEST(LargestIdentifiedFactors, LeavesDegreesOfFreedom) {
    // df = ((p − k)² − p − k)/2 ≥ 0: p = 3 → 1, p = 6 → 3, p = 25 → 18.
    EXPECT_EQ(LargestIdentifiedFactors(3), 1);
    EXPECT_EQ(LargestIdentifiedFactors(6), 3);
    EXPECT_EQ(LargestIdentifiedFactors(25), 18);
}

TEST(HullOfSolutions, DropsPointsUnderTheHullAndChoosesTheSharpestElbow) {
    // p = 10: complexities 0, 10, 19, 27, 34, 40. The 3-factor fit (.96) lies under the chord
    // from 2 to 4 factors. Scree values: 1 factor (.06)/(.35/9) = 1.543, 2 factors
    // (.35/9)/(.02/15) = 29.17, 4 factors (.02/15)/(.005/6) = 1.6, 5 none (the last fitted).
    const HullResult hull = HullOfSolutions({{0, 0.0, 0.0, false, {}},
                                             {1, 10.0, 0.6, false, {}},
                                             {2, 19.0, 0.95, false, {}},
                                             {3, 27.0, 0.96, false, {}},
                                             {4, 34.0, 0.97, false, {}},
                                             {5, 40.0, 0.975, false, {}}});
    ASSERT_EQ(hull.Points.size(), 6u);
    const bool onHull[] = {true, true, true, false, true, true};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(hull.Points[i].OnHull, onHull[i]) << i << " factors";
    ASSERT_TRUE(hull.Points[1].ScreeTest && hull.Points[2].ScreeTest);
    EXPECT_NEAR(*hull.Points[1].ScreeTest, 0.06 / (0.35 / 9.0), 1e-12);
    EXPECT_NEAR(*hull.Points[2].ScreeTest, (0.35 / 9.0) / (0.02 / 15.0), 1e-12);
    ASSERT_TRUE(hull.Points[4].ScreeTest);
    EXPECT_NEAR(*hull.Points[4].ScreeTest, (0.02 / 15.0) / (0.005 / 6.0), 1e-12);
    EXPECT_FALSE(hull.Points[5].ScreeTest.has_value());
    EXPECT_EQ(hull.Count, 2);
}

TEST(HullOfSolutions, TheSolutionAfterWhichTheFitFallsIsTheElbow) {
    // Three factors fit worse than two (no degrees of freedom left): two ends the hull, and
    // nothing gained after it gives it an infinite scree value.
    const HullResult hull = HullOfSolutions({{0, 0.0, 0.0, false, {}},
                                             {1, 6.0, 0.58, false, {}},
                                             {2, 11.0, 1.0, false, {}},
                                             {3, 15.0, 0.9999, false, {}}});
    EXPECT_FALSE(hull.Points[3].OnHull);
    ASSERT_TRUE(hull.Points[2].ScreeTest);
    EXPECT_EQ(*hull.Points[2].ScreeTest, std::numeric_limits<double>::infinity());
    EXPECT_EQ(hull.Count, 2);
}

TEST(HullOfSolutions, NoCountWithoutAnInnerSolution) {
    EXPECT_FALSE(HullOfSolutions({{0, 0.0, 0.0, false, {}}, {1, 10.0, 0.9, false, {}}}).Count);
}

TEST(HullMethod, APlateauOfPerfectFitEndsAtItsFirstSolution) {
    // A clean two-factor structure: the CFI reaches its ceiling of 1 at two factors and three
    // and four fit no better. Two ends the rise and is chosen; three leaves the hull.
    const Eigen::MatrixXd data = ModelData(TwoFactorLoadings(0.6), 500, 0);
    const HullResult hull = HullMethod(CorrelationOf(data), 500, 4);
    ASSERT_EQ(hull.Points.size(), 5u);
    EXPECT_EQ(hull.Points[2].Fit, 1.0);
    EXPECT_EQ(hull.Points[3].Fit, 1.0);
    EXPECT_FALSE(hull.Points[3].OnHull);
    EXPECT_EQ(hull.Count, 2);
}

TEST(RankSumTest, AgreesWithWilcoxTestWithTies) {
    // wilcox.test(x, y, alternative = "less", exact = FALSE, correct = TRUE)$p.value
    const std::vector<double> x = {1.5, 2.0, 2.0, 3.1, 0.4, 2.0, 5.5, 1.1};
    const std::vector<double> y = {2.0, 3.3, 4.1, 2.0, 6.0, 5.2, 1.1, 7.0, 3.3};
    EXPECT_NEAR(RankSumLessPValue(x, y), 0.039554235084443549, 1e-14);
}

TEST(Nest, CountsTheFactorsOfAnExactStructure) {
    const Eigen::MatrixXd sigma = PopulationCorrelation(TwoFactorLoadings(0.7));
    NestSettings settings;
    settings.Replications = 200;
    const NestResult result =
        NextEigenvalueSufficiencyTest(sigma, DescendingEigenvalues(sigma), 500, settings);
    ASSERT_TRUE(result.FailureMessage.empty()) << result.FailureMessage;
    EXPECT_EQ(result.Count, 2);
    ASSERT_EQ(result.Steps.size(), 3u); // the third eigenvalue is the first not above its reference
    EXPECT_TRUE(result.Steps[0].Passed);
    EXPECT_TRUE(result.Steps[1].Passed);
    EXPECT_FALSE(result.Steps[2].Passed);
    EXPECT_EQ(result.MostTested, 6); // ⌊0.8 · 8⌋
}

TEST(Nest, SameOnOneThreadAsOnTwo) {
    const Eigen::MatrixXd data = ModelData(TwoFactorLoadings(0.5), 300, 0);
    const Eigen::MatrixXd correlation = CorrelationOf(data);
    NestSettings settings;
    settings.Replications = 100;
    settings.Seed = 7;
    simulation::SimulationControl one;
    one.Threads = 1;
    simulation::SimulationControl two;
    two.Threads = 2;
    const auto eigenvalues = DescendingEigenvalues(correlation);
    const NestResult a =
        NextEigenvalueSufficiencyTest(correlation, eigenvalues, 300, settings, one);
    const NestResult b =
        NextEigenvalueSufficiencyTest(correlation, eigenvalues, 300, settings, two);
    ASSERT_EQ(a.Steps.size(), b.Steps.size());
    for (std::size_t i = 0; i < a.Steps.size(); ++i)
        EXPECT_EQ(a.Steps[i].Reference, b.Steps[i].Reference);
    EXPECT_EQ(a.Count, b.Count);
}

TEST(Nest, RefusesFewerSubjectsThanVariables) {
    const Eigen::MatrixXd identity = Eigen::MatrixXd::Identity(8, 8);
    const NestResult result =
        NextEigenvalueSufficiencyTest(identity, std::vector<double>(8, 1.0), 8, {});
    EXPECT_EQ(result.FailureMessage, "needs more subjects than variables");
    EXPECT_FALSE(result.Count);
}

struct ComparisonCase {
    const char* Name;
    int Categories;
};

class ComparisonDataTest : public testing::TestWithParam<ComparisonCase> {};

TEST_P(ComparisonDataTest, CountsTwoFactorsTheSameOnOneThreadAsOnTwo) {
    const Eigen::MatrixXd data = ModelData(TwoFactorLoadings(0.6), 400, GetParam().Categories);
    const auto eigenvalues = DescendingEigenvalues(CorrelationOf(data));
    ComparisonDataSettings settings;
    settings.Population = 5000;
    settings.Samples = 100;
    simulation::SimulationControl one;
    one.Threads = 1;
    simulation::SimulationControl two;
    two.Threads = 2;
    const ComparisonDataResult a = ComparisonData(data, eigenvalues, settings, one);
    const ComparisonDataResult b = ComparisonData(data, eigenvalues, settings, two);
    ASSERT_TRUE(a.FailureMessage.empty()) << a.FailureMessage;
    EXPECT_EQ(a.Count, 2);
    ASSERT_EQ(a.Steps.size(), 3u); // 3 factors do not improve on 2
    EXPECT_FALSE(a.Steps[2].Improved);
    ASSERT_EQ(b.Steps.size(), a.Steps.size());
    for (std::size_t i = 0; i < a.Steps.size(); ++i)
        EXPECT_EQ(a.Steps[i].MeanRmsr, b.Steps[i].MeanRmsr);
}

INSTANTIATE_TEST_SUITE_P(Items, ComparisonDataTest,
                         testing::Values(ComparisonCase{"continuous", 0},
                                         ComparisonCase{"five_categories", 5}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(GeneratePopulation, KeepsEveryVariablesCategories) {
    const Eigen::MatrixXd data = ModelData(TwoFactorLoadings(0.6), 300, 5);
    boost::random::mt19937_64 engine(3);
    const Eigen::MatrixXd population = GeneratePopulation(data, 2, 2000, 5, engine);
    for (Eigen::Index j = 0; j < population.cols(); ++j)
        for (Eigen::Index r = 0; r < population.rows(); ++r) {
            const double value = population(r, j);
            ASSERT_TRUE(value == std::floor(value) && value >= 1.0 && value <= 5.0) << value;
        }
    // And it reproduces the data's correlations closely (the generator's own goal).
    EXPECT_LT((CorrelationOf(population) - CorrelationOf(data)).cwiseAbs().maxCoeff(), 0.08);
}

// The rank matching gives what a stable sort of each column's scores would: with few values (the
// selection path), with many (the sorting path), and with scores tied at a boundary between two
// values, where rows go in their own order; and, on both paths, with scores spread too widely to
// subtract (a range beyond the largest double), too narrowly to divide (subnormal), or rounded to
// a few values.
TEST(ImposeDistributions, PlacesEveryRowAsAStableSortWould) {
    boost::random::mt19937_64 engine(11);
    boost::random::normal_distribution<double> normal;
    const Eigen::Index n = 1000;
    const Eigen::Index columns = 9; // 6 … 8: the scores of 3 … 5 with a value for each row
    Eigen::MatrixXd scores(n, columns);
    for (Eigen::Index r = 0; r < n; ++r)
        for (Eigen::Index j = 0; j < columns; ++j)
            scores(r, j) = normal(engine);
    for (Eigen::Index r = 0; r < n; r += 7)
        scores(r, 2) = 0.0; // many rows share one score, around a boundary below
    scores.col(3) *= 1e300;
    scores(0, 3) = -1.7e308;
    scores(1, 3) = 1.7e308;
    scores.col(4) *= 1e-310;
    scores.col(5) = (scores.col(5) * 2.0).array().round() / 2.0;
    scores.rightCols(3) = scores.middleCols(3, 3);
    Eigen::MatrixXd distributions(n, columns);
    for (Eigen::Index r = 0; r < n; ++r) {
        distributions(r, 0) = static_cast<double>(1 + 5 * r / n); // five categories
        distributions(r, 1) = static_cast<double>(r) / 10.0;      // a value for each row
        distributions(r, 2) = r < n / 2 ? 0.0 : 1.0;              // binary
        for (Eigen::Index j = 3; j < 6; ++j) {
            distributions(r, j) = static_cast<double>(1 + 7 * r / n); // seven categories
            distributions(r, j + 3) = static_cast<double>(r);
        }
    }
    Eigen::MatrixXd placed = scores;
    ImposeDistributions(placed, distributions);
    for (Eigen::Index j = 0; j < columns; ++j) {
        std::vector<Eigen::Index> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), Eigen::Index{0});
        std::stable_sort(order.begin(), order.end(), [&](Eigen::Index a, Eigen::Index b) {
            return scores(a, j) < scores(b, j);
        });
        for (Eigen::Index rank = 0; rank < n; ++rank)
            ASSERT_EQ(placed(order[static_cast<std::size_t>(rank)], j), distributions(rank, j))
                << "column " << j << ", rank " << rank;
    }
}

// Several runs: each has its own populations and samples, the first is the single run, and the
// count is the median of theirs.
TEST(ComparisonDataRuns, CountIsTheMedianOfIndependentRuns) {
    const Eigen::MatrixXd data = ModelData(TwoFactorLoadings(0.45), 150, 4);
    const auto eigenvalues = DescendingEigenvalues(CorrelationOf(data));
    ComparisonDataSettings settings;
    settings.Population = 2000;
    settings.Samples = 60;
    const ComparisonDataResult single = ComparisonData(data, eigenvalues, settings);
    settings.Runs = 7;
    const ComparisonDataResult runs = ComparisonData(data, eigenvalues, settings);
    ASSERT_EQ(runs.RunCounts.size(), 7u);
    EXPECT_EQ(runs.RunCounts[0], single.Count);
    ASSERT_EQ(runs.Steps.size(), single.Steps.size());
    for (std::size_t i = 0; i < single.Steps.size(); ++i)
        EXPECT_EQ(runs.Steps[i].MeanRmsr, single.Steps[i].MeanRmsr);
    EXPECT_EQ(runs.Count, MedianCount(runs.RunCounts));
    EXPECT_NE(
        std::adjacent_find(runs.RunCounts.begin(), runs.RunCounts.end(), std::not_equal_to<>()),
        runs.RunCounts.end())
        << "the runs all gave " << runs.RunCounts[0] << ": they are not independent";
}

// A variable that is constant in every sample leaves no correlations to compare: no count, and
// the reason, rather than a count from meaningless eigenvalues. (A population of 10 cases drawn
// from a variable with one differing row out of 300 almost surely keeps only the common value.)
TEST(ComparisonDataRuns, SaysWhenAVariableTakesOneValueInTheSamples) {
    Eigen::MatrixXd data = ModelData(TwoFactorLoadings(0.6), 300, 5);
    data.col(0).setConstant(3.0);
    data(17, 0) = 4.0;
    const auto eigenvalues = DescendingEigenvalues(CorrelationOf(data));
    ComparisonDataSettings settings;
    settings.Population = 10;
    settings.Samples = 5;
    const ComparisonDataResult result = ComparisonData(data, eigenvalues, settings);
    EXPECT_FALSE(result.Count);
    EXPECT_EQ(result.FailureMessage, "a variable takes a single value in the samples");
}

TEST(ComparisonDataRuns, MedianCount) {
    EXPECT_EQ(MedianCount({3, 1, 2}), 2);
    EXPECT_EQ(MedianCount({4, 2}), 2); // the lower of two middles
    EXPECT_EQ(MedianCount({5}), 5);
    EXPECT_EQ(MedianCount({6, 9, 8, 8, 6}), 8);
}

} // namespace
} // namespace tarvodex::factor
