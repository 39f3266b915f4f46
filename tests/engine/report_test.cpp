// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/intervals.h"
#include "engine/report.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvodex::engine {
namespace {

const std::string kBanner = "Tarvodex © 2025–2026 Tarvodex authors";
const std::string kRule(49, '=');

TEST(BuildReportTest, WorkedExampleIsExact) {
    const auto rows =
        ComputeIntervals({2.945, 1.778, 1.396, 0.717, 0.629, 0.535, 0.478, 0.289, 0.251}, 301);
    const std::string report = BuildReport("Study 1", rows, "13/12/2026", "14:05", "\n");
    const std::string expected = kBanner +
                                 "\n"
                                 "\n"
                                 "Study 1\n" +
                                 kRule + "\nEigenvalue      SE             95% CI\n" + kRule +
                                 "\n"
                                 "+2.9450      +0.2401      2.4745 – 3.4155\n"
                                 "+1.7780      +0.1449      1.4939 – 2.0621\n"
                                 "+1.3960      +0.1138      1.1730 – 1.6190\n"
                                 "+0.7170      +0.0584      0.6024 – 0.8316\n"
                                 "+0.6290      +0.0513      0.5285 – 0.7295\n"
                                 "+0.5350      +0.0436      0.4495 – 0.6205\n"
                                 "+0.4780      +0.0390      0.4016 – 0.5544\n"
                                 "+0.2890      +0.0236      0.2428 – 0.3352\n"
                                 "+0.2510      +0.0205      0.2109 – 0.2911\n" +
                                 kRule + "\nDate: 13/12/2026  14:05\n";
    EXPECT_EQ(report, expected);
    EXPECT_EQ(kReportHeader.size(), 37u);
    EXPECT_EQ(kReportRule, kRule);
}

TEST(BuildReportTest, WindowsLineEndingsEndEveryLine) {
    const std::string report = BuildReport("", {}, "d", "t", "\r\n");
    EXPECT_EQ(report, kBanner + "\r\n\r\n\r\n" + kRule + "\r\n" + std::string(kReportHeader) +
                          "\r\n" + kRule + "\r\n" + kRule + "\r\nDate: d  t\r\n");
}

struct RowCase {
    IntervalRow row;
    std::string expected;
};

class FormatReportRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(FormatReportRowTest, JoinsTheFourFieldsWithFixedSpacers) {
    EXPECT_EQ(FormatReportRow(GetParam().row), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FormatReportRowTest,
    testing::Values(
        // A negative lower end carries the ASCII minus and widens the row by one character.
        RowCase{ComputeInterval(1.0, 4), "+1.0000      +0.7071      -0.3859 – 2.3859"},
        RowCase{ComputeInterval(1.0, 8), "+1.0000      +0.5000      0.0200 – 1.9800"},
        RowCase{ComputeInterval(12.5, 50), "+12.5000      +2.5000      7.6000 – 17.4000"},
        // A replaced standard error prints as +0.0000.
        RowCase{ComputeInterval(0.0001, 4), "+0.0001      +0.0000      0.0001 – 0.0001"},
        RowCase{ComputeInterval(123.0, 301), "+123.0000      +10.0262      103.3486 – 142.6514"}));

TEST(BuildReportTest, FirstRowOfTheExampleIs41Characters) {
    const std::string row = FormatReportRow(ComputeInterval(2.945, 301));
    // The en dash takes three bytes in UTF-8 and counts as one character.
    EXPECT_EQ(row.size() - 2, 41u);
}

} // namespace
} // namespace tarvodex::engine
