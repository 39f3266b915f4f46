// SPDX-License-Identifier: GPL-3.0-or-later
// Factor solutions against psych's fa (tests/fixtures/data/solution.R) on Harman's 24 tests and
// the survey fixture: the
// rotated pattern, factor correlations, communalities, complexities and explained variance, and
// the fit indices, to 1e-4.
#include "factor/solution.h"
#include "factor_fixtures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

namespace tarvodex::factor {
namespace {

using Quantities = std::map<std::string, Eigen::MatrixXd>;

// harman74_solutions.csv: case,quantity,row,column,value, one line per cell.
std::map<std::string, Quantities> ReadPsychSolutions() {
    std::ifstream in(fixtures::Fixture("harman74_solutions.csv"));
    std::map<std::string, Quantities> cases;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::stringstream cells(line);
        std::string name, quantity, row, column, value;
        for (std::string* cell : {&name, &quantity, &row, &column, &value})
            std::getline(cells, *cell, ',');
        Eigen::MatrixXd& matrix = cases[name][quantity];
        const int i = std::stoi(row);
        const int j = std::stoi(column);
        if (matrix.rows() < i || matrix.cols() < j)
            matrix.conservativeResize(std::max<Eigen::Index>(matrix.rows(), i),
                                      std::max<Eigen::Index>(matrix.cols(), j));
        matrix(i - 1, j - 1) = std::stod(value);
    }
    return cases;
}

double Largest(const Eigen::MatrixXd& difference) {
    return difference.cwiseAbs().maxCoeff();
}

TEST(FactorSolution, AgreesWithPsychOnHarmansTestsAndTheSurvey) {
    const auto cases = ReadPsychSolutions();
    ASSERT_EQ(cases.size(), 8u);
    const Eigen::MatrixXd harman = fixtures::HarmanCorrelations();
    std::size_t surveyRows = 0;
    const Eigen::MatrixXd survey = fixtures::SurveyCorrelations(surveyRows);
    for (const auto& [name, psych] : cases) {
        // "ml oblimin" (Harman's tests, 4 factors) or "survey ml geominQ" (2 factors).
        const bool onSurvey = name.rfind("survey ", 0) == 0;
        const std::string rest = onSurvey ? name.substr(7) : name;
        const std::string method = rest.substr(0, rest.find(' '));
        std::string rotationName = rest.substr(rest.find(' ') + 1);
        if (rotationName == "geominQ")
            rotationName = "geomin-q";
        RotationSettings rotation;
        rotation.Method = *RotationMethodFromName(rotationName);
        const std::size_t rows = onSurvey ? surveyRows : 145;
        const FactorSolution solution =
            SolveFactors(onSurvey ? survey : harman, rows, onSurvey ? 2 : 4,
                         *FitMethodFromName(method), rotation);
        ASSERT_TRUE(solution.FailureMessage.empty()) << name;
        EXPECT_LT(Largest(solution.Rotated.Pattern - psych.at("pattern")), 1e-4) << name;
        EXPECT_LT(Largest(solution.Rotated.FactorCorrelations - psych.at("phi")), 1e-4) << name;
        EXPECT_LT(Largest(solution.Communalities - psych.at("communality")), 1e-4) << name;
        // psych's varimax (R's stats::varimax) stops at a relative change of 1e-5; its loadings
        // agree to 1e-4, and the sums over 24 items that they feed to 5e-4.
        const double sums = name.find("varimax") != std::string::npos ? 5e-4 : 1e-4;
        EXPECT_LT(Largest(solution.Complexity - psych.at("complexity")), sums) << name;
        EXPECT_LT(Largest(solution.ExplainedVariance - psych.at("variance")), sums) << name;
        const ModelFit& fit = solution.Fit;
        EXPECT_NEAR(fit.Objective, psych.at("objective")(0, 0), 1e-4) << name;
        EXPECT_NEAR(fit.ChiSquare, psych.at("STATISTIC")(0, 0), 1e-2) << name;
        EXPECT_EQ(fit.DegreesOfFreedom, psych.at("dof")(0, 0)) << name;
        EXPECT_NEAR(fit.NullChiSquare, psych.at("null.chisq")(0, 0), 1e-2) << name;
        EXPECT_NEAR(fit.Tli, psych.at("TLI")(0, 0), 1e-4) << name;
        EXPECT_NEAR(fit.RmseaLower, psych.at("RMSEA")(0, 0), 1e-4) << name;
        EXPECT_NEAR(fit.RmseaUpper, psych.at("RMSEA")(1, 0), 1e-4) << name;
        EXPECT_NEAR(fit.Srmr, psych.at("rms")(0, 0), 1e-4) << name;
        EXPECT_NEAR(fit.Bic, psych.at("BIC")(0, 0), 1e-2) << name;
        // psych's point RMSEA is √(χ²/(df N) − 1/(N − 1)); the program's is Steiger's, whose
        // noncentrality χ² − df is the one the interval is built on.
        const double df = fit.DegreesOfFreedom;
        EXPECT_NEAR(
            fit.Rmsea,
            std::sqrt(std::max(fit.ChiSquare - df, 0.0) / (df * (static_cast<double>(rows) - 1.0))),
            1e-12);
        EXPECT_TRUE(solution.HeywoodItems.empty()) << name;
    }
}

TEST(FactorSolution, RefusesTooManyFactors) {
    const Eigen::MatrixXd correlation = fixtures::HarmanCorrelations();
    const FactorSolution solution =
        SolveFactors(correlation, 145, 24, FitMethod::MaximumLikelihood, RotationSettings{});
    EXPECT_EQ(solution.FailureMessage,
              "The number of factors must be less than the number of variables.");
}

} // namespace
} // namespace tarvodex::factor
