// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/intervals.h"
#include "engine/number_format.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace tarvodex::engine {
namespace {

struct RowCase {
    double eigenvalue;
    std::int64_t subjects;
    IntervalRow expected;
};

class ComputeIntervalTest : public testing::TestWithParam<RowCase> {};

// Exact comparison: the order of operations is fixed, so every bit is determined.
TEST_P(ComputeIntervalTest, FollowsTheFormulaBitForBit) {
    const auto [eigenvalue, subjects, expected] = GetParam();
    const IntervalRow row = ComputeInterval(eigenvalue, subjects);
    EXPECT_EQ(row.Eigenvalue, expected.Eigenvalue);
    EXPECT_EQ(row.StdError, expected.StdError);
    EXPECT_EQ(row.Lower, expected.Lower);
    EXPECT_EQ(row.Upper, expected.Upper);
}

const double kRootHalf = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Rows, ComputeIntervalTest,
    testing::Values(
        RowCase{12.5, 50, {12.5, 2.5, 12.5 - 2.5 * 1.96, 2.5 * 1.96 + 12.5}},
        // N = 4: the interval reaches below zero.
        RowCase{1.0, 4, {1.0, kRootHalf, 1.0 - kRootHalf * 1.96, kRootHalf * 1.96 + 1.0}},
        RowCase{1.0, 8, {1.0, 0.5, 1.0 - 0.98, 0.98 + 1.0}},
        // A standard error below 0.0001 becomes 0.00001, not 0.0001.
        RowCase{0.0001, 4, {0.0001, 0.00001, 0.0001 - 0.00001 * 1.96, 0.00001 * 1.96 + 0.0001}},
        // √(2·0.005²/5000) is exactly 0.0001 in doubles and stays.
        RowCase{0.005, 5000, {0.005, 0.0001, 0.005 - 0.0001 * 1.96, 0.0001 * 1.96 + 0.005}}));

TEST(ComputeIntervalsTest, ReproducesTheWorkedExampleToFourDecimals) {
    const std::vector<double> eigenvalues = {2.945, 1.778, 1.396, 0.717, 0.629,
                                             0.535, 0.478, 0.289, 0.251};
    const double expected[][3] = {
        {0.2401, 2.4745, 3.4155}, {0.1449, 1.4939, 2.0621}, {0.1138, 1.1730, 1.6190},
        {0.0584, 0.6024, 0.8316}, {0.0513, 0.5285, 0.7295}, {0.0436, 0.4495, 0.6205},
        {0.0390, 0.4016, 0.5544}, {0.0236, 0.2428, 0.3352}, {0.0205, 0.2109, 0.2911}};
    const auto rows = ComputeIntervals(eigenvalues, 301);
    ASSERT_EQ(rows.size(), eigenvalues.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Eigenvalue, eigenvalues[i]);
        EXPECT_NEAR(rows[i].StdError, expected[i][0], 0.00005) << "row " << i + 1;
        EXPECT_NEAR(rows[i].Lower, expected[i][1], 0.00005) << "row " << i + 1;
        EXPECT_NEAR(rows[i].Upper, expected[i][2], 0.00005) << "row " << i + 1;
    }
    EXPECT_TRUE(ComputeIntervals({}, 301).empty());
}

// Squaring by the library's pow differs in the last bit for such values; every build must print
// the correctly rounded standard error.
TEST(ComputeIntervalsTest, LargeEigenvaluesPrintTheSameInEveryBuild) {
    const IntervalRow row = ComputeInterval(100000000000073.0, 301);
    EXPECT_EQ(FormatWithSign(row.StdError), "+8151391459398.1748");
}

TEST(HasFiniteIntervalTest, RefusesOnlyEigenvaluesWhoseSquareOverflows) {
    EXPECT_TRUE(HasFiniteInterval(1e150));
    EXPECT_TRUE(HasFiniteInterval(9e153));
    EXPECT_FALSE(HasFiniteInterval(1e154));
    EXPECT_FALSE(HasFiniteInterval(1e200));
    EXPECT_FALSE(HasFiniteInterval(std::numeric_limits<double>::infinity()));
    // The largest accepted eigenvalue keeps every field finite even for the fewest subjects.
    const IntervalRow row = ComputeInterval(9e153, 4);
    EXPECT_TRUE(std::isfinite(row.StdError) && std::isfinite(row.Lower) &&
                std::isfinite(row.Upper));
}

} // namespace
} // namespace tarvodex::engine
