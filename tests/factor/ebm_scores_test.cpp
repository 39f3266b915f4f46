// SPDX-License-Identifier: GPL-3.0-or-later
// Empirical Bayes modal factor scores against lavaan's lavPredict(method = "EBM") for its WLSMV
// oblimin solution of skewed4.csv (tests/fixtures/data/ebm_scores.R): scored from lavaan's own
// loadings, factor correlations and thresholds, of rows with missing responses (row 5 has none:
// no scores); and the refusal of a solution that leaves an item no residual variance.
#include "factor/ebm_scores.h"
#include "factor_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tarvodex::factor {
namespace {

struct LavaanEbm {
    Eigen::MatrixXd Pattern = Eigen::MatrixXd::Zero(10, 2);
    Eigen::MatrixXd Phi = Eigen::MatrixXd::Zero(2, 2);
    std::vector<std::vector<double>> Thresholds = std::vector<std::vector<double>>(10);
    Eigen::MatrixXd Scores = Eigen::MatrixXd::Zero(60, 2);
    std::vector<std::int8_t> Codes; // column after column, −1 missing
};

LavaanEbm ReadLavaan() {
    LavaanEbm out;
    std::ifstream in(fixtures::Fixture("ebm_skewed4.csv"));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
        std::stringstream cells(line);
        std::string what, row, column, value;
        for (std::string* cell : {&what, &row, &column, &value})
            std::getline(cells, *cell, ',');
        const int i = std::stoi(row) - 1;
        const int j = std::stoi(column) - 1;
        const double number = value == "NA" ? std::nan("") : std::stod(value);
        if (what == "loading")
            out.Pattern(i, j) = number;
        else if (what == "phi")
            out.Phi(i, j) = number;
        else if (what == "threshold")
            out.Thresholds[static_cast<std::size_t>(i)].push_back(number);
        else if (what == "score")
            out.Scores(i, j) = number;
    }
    std::ifstream rows(fixtures::Fixture("ebm_skewed4_rows.csv"));
    std::getline(rows, line);
    std::vector<std::vector<std::int8_t>> columns(10);
    while (std::getline(rows, line)) {
        std::stringstream cells(line + ",");
        std::string cell;
        for (auto& column : columns) {
            std::getline(cells, cell, ',');
            column.push_back(cell.empty() ? std::int8_t{-1}
                                          : static_cast<std::int8_t>(std::stoi(cell) - 1));
        }
    }
    for (const auto& column : columns)
        out.Codes.insert(out.Codes.end(), column.begin(), column.end());
    return out;
}

TEST(EbmScores, EqualsLavaanOnRowsWithMissingResponses) {
    const LavaanEbm lavaan = ReadLavaan();
    ASSERT_EQ(lavaan.Codes.size(), 600u);
    const EbmScores ours =
        EbmFactorScores(lavaan.Codes.data(), 60, lavaan.Pattern, lavaan.Phi, lavaan.Thresholds);
    ASSERT_EQ(ours.FailureMessage, "");
    ASSERT_EQ(ours.Scores.rows(), 60);
    ASSERT_EQ(ours.Scores.cols(), 2);
    // lavaan's BFGS (numerical gradient, reltol 1e-8) stops up to 1.5e-4 short of the mode that
    // Newton's steps reach; R's optim with reltol 1e-14 lands on ours (to 1e-7 on rows 47 and 60).
    for (Eigen::Index i = 0; i < 60; ++i)
        for (Eigen::Index j = 0; j < 2; ++j) {
            if (std::isnan(lavaan.Scores(i, j)))
                EXPECT_TRUE(std::isnan(ours.Scores(i, j))) << "row " << i + 1;
            else
                EXPECT_NEAR(ours.Scores(i, j), lavaan.Scores(i, j), 1e-3)
                    << "row " << i + 1 << ", factor " << j + 1;
        }
    EXPECT_TRUE(std::isnan(lavaan.Scores(4, 0))); // the row with no response
}

TEST(EbmScores, RefusesAnItemWithNoResidualVariance) {
    Eigen::MatrixXd pattern(2, 1);
    pattern << 0.6, 1.0;
    const std::vector<std::int8_t> codes = {0, 1};
    const EbmScores ours =
        EbmFactorScores(codes.data(), 1, pattern, Eigen::MatrixXd::Identity(1, 1), {{0.0}, {0.0}});
    EXPECT_EQ(ours.FailureMessage, "The factor scores could not be estimated: item 2 has no "
                                   "residual variance left (a Heywood case).");
    const EbmScores named = EbmFactorScores(
        codes.data(), 1, pattern, Eigen::MatrixXd::Identity(1, 1), {{0.0}, {0.0}}, {"q1", "q2"});
    EXPECT_EQ(named.FailureMessage, "The factor scores could not be estimated: \"q2\" has no "
                                    "residual variance left (a Heywood case).");
}

} // namespace
} // namespace tarvodex::factor
