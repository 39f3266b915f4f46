// SPDX-License-Identifier: GPL-3.0-or-later
// WLSMV and ULSMV against lavaan 0.6-14's efa(ordered = TRUE, rotation = "oblimin") on bfi (25
// six-category items), psychTools' ability (16 binary items) and a skewed four-category set
// (tests/fixtures/data/wlsmv.R): the polychorics' asymptotic variances, the rotated loadings and
// their robust standard errors to 1e-4 (1.4e-5 and 2.7e-6 apart: lavaan's rotation stops at a
// gradient of 1e-5) and the fit measures to 1e-3 (1e-6 apart).
#include "factor/loading_standard_errors.h"
#include "factor/ordinal_solution.h"
#include "factor/polychoric_covariance.h"
#include "factor/robust_fit.h"
#include "factor/rotation.h"
#include "factor/weighted_least_squares_fit.h"
#include "factor_fixtures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>

namespace tarvodex::factor {
namespace {

// lavaan's figures: loadings and their standard errors by item and factor, the weights by pair,
// and the fit measures by name.
struct Reference {
    Eigen::MatrixXd Loadings;
    Eigen::MatrixXd StandardErrors;
    Eigen::VectorXd Weights;
    std::map<std::string, double> Measures;
};

Reference ReadReference(const std::string& name, Eigen::Index p, Eigen::Index k) {
    Reference reference;
    reference.Loadings.resize(p, k);
    reference.StandardErrors.resize(p, k);
    std::vector<double> weights;
    std::ifstream in(fixtures::Fixture(name));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::stringstream cells(line);
        std::string what, row, column, value;
        std::getline(cells, what, ',');
        std::getline(cells, row, ',');
        std::getline(cells, column, ',');
        std::getline(cells, value, ',');
        const double number = value.find("NA") != std::string::npos
                                  ? std::numeric_limits<double>::quiet_NaN()
                                  : std::stod(value);
        const Eigen::Index i = std::stol(row) - 1;
        const Eigen::Index j = std::stol(column) - 1;
        if (what == "loading")
            reference.Loadings(i, j) = number;
        else if (what == "se")
            reference.StandardErrors(i, j) = number;
        else if (what == "weight")
            weights.push_back(number);
        else
            reference.Measures[what] = number;
    }
    // The thresholds' weights, where they were written, come first.
    reference.Weights =
        Eigen::Map<const Eigen::VectorXd>(weights.data(), static_cast<Eigen::Index>(weights.size()))
            .tail(p * (p - 1) / 2);
    return reference;
}

struct OrdinalFit {
    std::size_t Rows = 0;
    Eigen::MatrixXd Polychoric;
    Eigen::MatrixXd Gamma;
    Eigen::VectorXd Weights;
    WeightedLeastSquaresFit Fit;
    Rotation Rotated;
    Eigen::MatrixXd StandardErrors;
    RobustFit Statistics;
};

OrdinalFit FitOrdinal(const std::string& file, int factors, bool diagonal) {
    const data::DataSet data = data::ReadDataFile(fixtures::Fixture(file), {});
    OrdinalFit result;
    result.Rows = data.Rows;
    const data::OrdinalItems items = data::CodeOrdinalItems(data.Values, data.Rows, data.Names);
    const data::PolychoricMatrix polychoric = data::PolychoricCorrelations(items, data.Names);
    const auto p = static_cast<Eigen::Index>(data.Names.size());
    result.Polychoric = Eigen::Map<const Eigen::MatrixXd>(polychoric.Matrix.data(), p, p);
    result.Gamma = PolychoricGamma(items, result.Polychoric);
    result.Weights = diagonal ? result.Gamma.diagonal().cwiseInverse().eval()
                              : Eigen::VectorXd::Ones(result.Gamma.rows()).eval();
    result.Fit = FitWeightedLeastSquares(result.Polychoric, result.Weights, factors);
    RotationSettings settings;
    settings.Method = RotationMethod::Oblimin;
    settings.KaiserNormalisation = false;
    result.Rotated = Rotate(result.Fit.Loadings, settings);
    result.StandardErrors =
        RobustLoadingStandardErrors(result.Rotated.Pattern, result.Rotated.FactorCorrelations,
                                    settings, result.Gamma, result.Weights, data.Rows);
    result.Statistics = RobustFitStatistics(result.Polychoric, result.Gamma, result.Weights,
                                            result.Fit.Loadings, data.Rows);
    return result;
}

// Each of our factors matched to the lavaan factor it is closest to, either sign: the largest
// difference of the loadings and of their standard errors.
struct Differences {
    double Loadings = 0.0;
    double StandardErrors = 0.0;
};

Differences LargestDifferences(const Eigen::MatrixXd& ours, const Eigen::MatrixXd& oursErrors,
                               const Reference& theirs) {
    Differences largest;
    for (Eigen::Index j = 0; j < ours.cols(); ++j) {
        double best = std::numeric_limits<double>::infinity();
        Eigen::Index match = 0;
        for (Eigen::Index c = 0; c < theirs.Loadings.cols(); ++c) {
            const double difference =
                std::min((ours.col(j) - theirs.Loadings.col(c)).cwiseAbs().maxCoeff(),
                         (ours.col(j) + theirs.Loadings.col(c)).cwiseAbs().maxCoeff());
            if (difference < best) {
                best = difference;
                match = c;
            }
        }
        largest.Loadings = std::max(largest.Loadings, best);
        largest.StandardErrors =
            std::max(largest.StandardErrors,
                     (oursErrors.col(j) - theirs.StandardErrors.col(match)).cwiseAbs().maxCoeff());
    }
    return largest;
}

struct Case {
    const char* Data;
    int Factors;
    const char* Reference;
    bool Diagonal;
};

class AgainstLavaan : public testing::TestWithParam<Case> {};

TEST_P(AgainstLavaan, LoadingsAndFitMeasures) {
    const Case& c = GetParam();
    const OrdinalFit fit = FitOrdinal(c.Data, c.Factors, c.Diagonal);
    ASSERT_TRUE(fit.Fit.FailureMessage.empty()) << fit.Fit.FailureMessage;
    EXPECT_TRUE(fit.Fit.Converged);
    const Eigen::Index p = fit.Polychoric.rows();
    const Reference reference = ReadReference(c.Reference, p, c.Factors);
    EXPECT_EQ(static_cast<double>(fit.Rows), reference.Measures.at("nobs"));
    if (c.Diagonal) {
        EXPECT_LT((fit.Weights - reference.Weights)
                      .cwiseQuotient(reference.Weights)
                      .cwiseAbs()
                      .maxCoeff(),
                  1e-6);
    }
    ASSERT_EQ(fit.StandardErrors.rows(), p);
    const Differences differences =
        LargestDifferences(fit.Rotated.Pattern, fit.StandardErrors, reference);
    EXPECT_LT(differences.Loadings, 1e-4);
    EXPECT_LT(differences.StandardErrors, 1e-4);
    const RobustFit& s = fit.Statistics;
    const std::map<std::string, double> ours{
        {"chisq", s.ChiSquare},
        {"df", s.DegreesOfFreedom},
        {"chisq.scaled", s.ChiSquareScaled},
        {"chisq.scaling.factor", s.ScalingFactor},
        {"shift", s.ShiftParameter},
        {"baseline.chisq", s.BaselineChiSquare},
        {"baseline.df", s.BaselineDegreesOfFreedom},
        {"baseline.chisq.scaled", s.BaselineChiSquareScaled},
        {"baseline.chisq.scaling.factor", s.BaselineScalingFactor},
        {"cfi", s.Cfi},
        {"tli", s.Tli},
        {"cfi.scaled", s.CfiScaled},
        {"tli.scaled", s.TliScaled},
        {"cfi.robust", s.CfiRobust},
        {"tli.robust", s.TliRobust},
        {"rmsea", s.Rmsea},
        {"rmsea.ci.lower", s.RmseaLower},
        {"rmsea.ci.upper", s.RmseaUpper},
        {"rmsea.scaled", s.RmseaScaled},
        {"rmsea.ci.lower.scaled", s.RmseaLowerScaled},
        {"rmsea.ci.upper.scaled", s.RmseaUpperScaled},
        {"rmsea.robust", s.RmseaRobust},
        {"rmsea.ci.lower.robust", s.RmseaLowerRobust},
        {"rmsea.ci.upper.robust", s.RmseaUpperRobust},
        {"srmr", s.Srmr}};
    for (const auto& [name, value] : ours) {
        const double expected = reference.Measures.at(name);
        if (std::isnan(expected))
            continue;
        // The χ² statistics to 1e-3 of their size, the indices to 1e-3.
        const double tolerance = std::abs(expected) > 1.0 ? 1e-3 * std::abs(expected) : 1e-3;
        EXPECT_NEAR(value, expected, tolerance) << name;
    }
}

// What the fit cannot take is refused with the reason, before any arithmetic.
TEST(OrdinalSolution, RefusesTooManyFactorsAndIncompleteRows) {
    const data::DataSet data = data::ReadDataFile(fixtures::Fixture("skewed4.csv"), {});
    data::OrdinalItems items = data::CodeOrdinalItems(data.Values, data.Rows, data.Names);
    const data::PolychoricMatrix polychoric = data::PolychoricCorrelations(items);
    const Eigen::Map<const Eigen::MatrixXd> matrix(polychoric.Matrix.data(), 10, 10);
    EXPECT_EQ(SolveOrdinalFactors(items, matrix, 10, FitMethod::Wlsmv, {}).FailureMessage,
              "The number of factors must be from 1 to one less than the number of variables.");
    items.Complete = false;
    EXPECT_EQ(SolveOrdinalFactors(items, matrix, 2, FitMethod::Ulsmv, {}).FailureMessage,
              "WLSMV and ULSMV need complete rows: choose listwise deletion.");
    EXPECT_EQ(SolveFactors(matrix, data.Rows, 2, FitMethod::Wlsmv, {}).FailureMessage,
              "WLSMV and ULSMV fit ordinal items: they need the items' rows, not only their "
              "correlations.");
}

INSTANTIATE_TEST_SUITE_P(Ordinal, AgainstLavaan,
                         testing::Values(Case{"bfi_items.csv", 5, "wlsmv_bfi_wlsmv.csv", true},
                                         Case{"bfi_items.csv", 5, "wlsmv_bfi_ulsmv.csv", false},
                                         Case{"ability.csv", 4, "wlsmv_ability_wlsmv.csv", true},
                                         Case{"ability.csv", 4, "wlsmv_ability_ulsmv.csv", false},
                                         Case{"skewed4.csv", 2, "wlsmv_skewed4_wlsmv.csv", true},
                                         Case{"skewed4.csv", 2, "wlsmv_skewed4_ulsmv.csv", false}));

} // namespace
} // namespace tarvodex::factor
