// SPDX-License-Identifier: GPL-3.0-or-later
// The learned recommendation's trees as compiled into the program give the trainer's own
// probabilities: held-out rows of the accuracy study's wide part with what
// bench/accuracy/train_recommendation.py stated for them
// (tests/fixtures/learned_recommendation.csv, written with the model). The trees sum in single
// precision exactly as xgboost does, so only the softmax's last bits may differ.
#include "analysis/learned_recommendation.h"
#include "analysis/recommendation_features.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace tarvodex::analysis {
namespace {

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, ','))
        cells.push_back(cell);
    if (!line.empty() && line.back() == ',')
        cells.emplace_back();
    return cells;
}

TEST(LearnedRecommendationTest, TheTrainersProbabilitiesOnEveryFixtureRow) {
    std::ifstream file(TARVODEX_FIXTURES_DIR "/learned_recommendation.csv");
    ASSERT_TRUE(file) << "the fixture is missing";
    std::string line;
    std::getline(file, line);
    const std::vector<std::string> header = Cells(line);
    const std::vector<std::string>& names = RecommendationFeatureNames();
    // Each column's place among the program's features, or the count its probability is of.
    std::vector<std::ptrdiff_t> feature(header.size(), -1);
    std::size_t counts = 0;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const auto found = std::find(names.begin(), names.end(), header[i]);
        if (found != names.end())
            feature[i] = found - names.begin();
        else
            ASSERT_EQ(header[i], "p" + std::to_string(counts++)) << "an unknown column";
    }
    std::size_t rows = 0;
    while (std::getline(file, line)) {
        const std::vector<std::string> cells = Cells(line);
        ASSERT_EQ(cells.size(), header.size()) << line;
        std::vector<double> features(names.size(), std::numeric_limits<double>::quiet_NaN());
        std::vector<double> expected;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (feature[i] < 0)
                expected.push_back(std::stod(cells[i]));
            else if (!cells[i].empty())
                features[static_cast<std::size_t>(feature[i])] = std::stod(cells[i]);
        }
        const std::vector<double> got = LearnedCountProbabilities(features);
        ASSERT_EQ(got.size(), counts);
        for (std::size_t k = 0; k < counts; ++k)
            EXPECT_NEAR(got[k], expected[k], 1e-9) << "row " << rows + 1 << ", count " << k;
        EXPECT_NEAR(std::accumulate(got.begin(), got.end(), 0.0), 1.0, 1e-12);
        ++rows;
    }
    EXPECT_GT(rows, 0u);
}

// A row of nothing but missing values still goes down every tree (by the default directions) to
// probabilities that add up to 1.
TEST(LearnedRecommendationTest, EveryFeatureMissing) {
    const std::vector<double> got = LearnedCountProbabilities(std::vector<double>(
        RecommendationFeatureNames().size(), std::numeric_limits<double>::quiet_NaN()));
    ASSERT_EQ(got.size(), LearnedStudyDesign().MostCount + 1);
    for (const double probability : got)
        EXPECT_TRUE(probability > 0.0 && probability < 1.0) << probability;
    EXPECT_NEAR(std::accumulate(got.begin(), got.end(), 0.0), 1.0, 1e-12);
}

} // namespace
} // namespace tarvodex::analysis
