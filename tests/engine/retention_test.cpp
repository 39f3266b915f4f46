// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/calculate.h"
#include "engine/intervals.h"
#include "engine/number_format.h"
#include "engine/retention.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

namespace tarvodex::engine {
namespace {

// Statuses as letters: R retain, U uncertain, D drop, - none.
std::string StatusLetters(const RetentionAnalysis& analysis) {
    std::string letters;
    for (const ComponentResult& component : analysis.Components)
        letters += "-RUD"[static_cast<int>(component.Status)];
    return letters;
}

// Overlaps with the next interval as letters: y, n, or - for the last component.
std::string OverlapLetters(const RetentionAnalysis& analysis) {
    std::string letters;
    for (const ComponentResult& component : analysis.Components)
        letters += component.OverlapsNext ? (*component.OverlapsNext ? 'y' : 'n') : '-';
    return letters;
}

struct StatusCase {
    const char* name;
    std::vector<double> observed;
    std::vector<double> random;
    std::string statuses;
    std::size_t byIntervals;
    std::size_t byParallelAnalysis;
    std::string overlaps;
};

class RetentionStatusTest : public testing::TestWithParam<StatusCase> {};

// With N = 200 each 95% interval is λ·[0.804, 1.196]: 5 [4.02, 5.98], 3 [2.412, 3.588],
// 2.6 [2.0904, 3.1096], 1 [0.804, 1.196], 0.5 [0.402, 0.598].
TEST_P(RetentionStatusTest, ComparesEachRandomEigenvalueWithTheInterval) {
    const StatusCase& c = GetParam();
    const RetentionAnalysis analysis = AnalyseRetention(c.observed, 200, c.random);
    EXPECT_EQ(StatusLetters(analysis), c.statuses);
    EXPECT_EQ(analysis.RetainedByIntervals, c.byIntervals);
    EXPECT_EQ(analysis.RetainedByParallelAnalysis, c.byParallelAnalysis);
    EXPECT_EQ(OverlapLetters(analysis), c.overlaps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetentionStatusTest,
    testing::Values(
        StatusCase{
            "AllThree", {5, 3, 2.6, 1, 0.5}, {1.5, 1.4, 1.9, 1.1, 0.7}, "RRRUD", 3, 3, "nynn-"},
        StatusCase{"FewerRandom", {5, 3, 2.6, 1, 0.5}, {1.5, 1.4}, "RR---", 2, 2, "nynn-"},
        StatusCase{"MoreRandom", {5, 3}, {1.5, 3.7, 1, 0.5}, "RD", 1, 1, "n-"},
        // Plain PA keeps component 2 (3 > 2.5); the interval rule stops at its uncertain status.
        StatusCase{"UncertainStopsTheIntervalRule", {5, 3}, {1.5, 2.5}, "RU", 1, 2, "n-"},
        StatusCase{
            "RetainAfterUncertainIsNotCounted", {5, 3, 2.6}, {4.5, 1, 1}, "URR", 0, 3, "ny-"},
        StatusCase{"FirstDropped", {1}, {1.3}, "D", 0, 0, "-"},
        StatusCase{"NoRandomList", {5, 3}, {}, "--", 0, 0, "n-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RetentionTest, RandomEigenvaluesOnTheBoundsAreUncertain) {
    const RetentionAnalysis bounds = AnalyseRetention({4.21}, 300, {});
    const double lower = bounds.Components[0].Interval.Lower;
    const double upper = bounds.Components[0].Interval.Upper;
    const std::vector<std::pair<double, char>> cases = {{std::nextafter(lower, 0.0), 'R'},
                                                        {lower, 'U'},
                                                        {upper, 'U'},
                                                        {std::nextafter(upper, 10.0), 'D'}};
    for (const auto& [random, status] : cases)
        EXPECT_EQ(StatusLetters(AnalyseRetention({4.21}, 300, {random})), std::string(1, status))
            << random;
}

struct BoundsCase {
    const char* name;
    double eigenvalue;
    std::int64_t subjects;
    IntervalSettings settings;
    double z;
    std::string lower;
    std::string upper;
};

class RetentionBoundsTest : public testing::TestWithParam<BoundsCase> {};

// Expected values worked by hand from the formulas, to four decimals.
TEST_P(RetentionBoundsTest, MatchesTheHandWorkedInterval) {
    const BoundsCase& c = GetParam();
    const RetentionAnalysis analysis = AnalyseRetention({c.eigenvalue}, c.subjects, {}, c.settings);
    EXPECT_NEAR(analysis.Z, c.z, 1e-15);
    EXPECT_EQ(FormatPlain(analysis.Components[0].Interval.Lower), c.lower);
    EXPECT_EQ(FormatPlain(analysis.Components[0].Interval.Upper), c.upper);
}

constexpr auto kAsymptotic = IntervalMethod::Asymptotic;
constexpr auto kLog = IntervalMethod::Log;
constexpr auto kN = DivisorChoice::Subjects;
constexpr auto kNLessOne = DivisorChoice::SubjectsLessOne;

INSTANTIATE_TEST_SUITE_P(
    Cases, RetentionBoundsTest,
    testing::Values(
        BoundsCase{"Asymptotic95", 4.21, 300, {kAsymptotic, 95, kN}, 1.96, "3.5363", "4.8837"},
        BoundsCase{"Log95LessOne", 4.21, 300, {kLog, 95, kNLessOne}, 1.96, "3.5864", "4.9420"},
        BoundsCase{"Asymptotic99",
                   4.21,
                   300,
                   {kAsymptotic, 99, kN},
                   2.5758293035489004,
                   "3.3246",
                   "5.0954"},
        BoundsCase{"Log90", 4.21, 300, {kLog, 90, kN}, 1.6448536269514722, "3.6809", "4.8151"},
        BoundsCase{"SmallSample", 1, 5, {kAsymptotic, 95, kN}, 1.96, "-0.2396", "2.2396"}),
    [](const auto& info) { return std::string(info.param.name); });

// The report floors an SE below 0.0001 at 0.00001; the log interval does not use the SE, so its SE
// column shows the true value, sqrt(2 · 0.0001² / 301).
TEST(RetentionTest, LogIntervalShowsTheTrueStandardError) {
    const double eigenvalue = 0.0001;
    const RetentionAnalysis log = AnalyseRetention({eigenvalue}, 301, {}, {kLog, 95, kN});
    EXPECT_EQ(log.Components[0].Interval.StdError,
              std::sqrt(2.0 * (eigenvalue * eigenvalue) / 301));
    const RetentionAnalysis asymptotic = AnalyseRetention({eigenvalue}, 301, {});
    EXPECT_EQ(asymptotic.Components[0].Interval.StdError, 0.00001);
}

TEST(RetentionTest, ZIsTheNormalQuantileExceptTheReportsNinetyFive) {
    EXPECT_EQ(ZForLevel(95), 1.96);
    // Reference values: Φ⁻¹(1 − tail) to 40 digits for the tail (100 − level) / 200 as a double.
    EXPECT_NEAR(ZForLevel(50), 0.6744897501960817, 2e-16);
    EXPECT_NEAR(ZForLevel(80), 1.2815515655446004, 4e-16);
    EXPECT_NEAR(ZForLevel(90), 1.6448536269514726, 4e-16);
    EXPECT_NEAR(ZForLevel(99), 2.5758293035489007, 2e-15);
    EXPECT_NEAR(ZForLevel(99.9), 3.2905267314919107, 2e-15);
    EXPECT_TRUE(IsLevelInRange(50) && IsLevelInRange(99.9));
    EXPECT_FALSE(IsLevelInRange(49.99) || IsLevelInRange(99.91) || IsLevelInRange(NAN));
}

// The defaults are the report's computation: every row must print exactly as the report does.
TEST(RetentionTest, DefaultsReproduceTheReportRows) {
    std::mt19937_64 generator(2026);
    std::vector<std::vector<double>> lists = {
        {2.945, 1.778, 1.396, 0.717, 0.629, 0.535, 0.478, 0.289, 0.251}};
    std::uniform_real_distribution<double> exponent(-4.0, 12.0);
    for (int list = 0; list < 20; ++list) {
        std::vector<double> values;
        for (int i = 0; i < 50; ++i)
            values.push_back(std::max(0.0001, std::pow(10.0, exponent(generator))));
        lists.push_back(values);
    }
    for (const std::int64_t subjects : {4, 7, 301, 100000}) {
        for (const auto& values : lists) {
            std::string text;
            for (const double value : values)
                text += FormatShortest(value) + "\n";
            const CalculateOutcome report =
                Calculate({std::to_string(subjects), text, "", "d", "t"}, "\n");
            ASSERT_TRUE(report.Succeeded) << report.Text;
            const ObservedInput observed = ReadObservedInput(std::to_string(subjects), text);
            const RetentionAnalysis analysis = AnalyseRetention(observed.Eigenvalues, subjects, {});
            std::istringstream lines(report.Text);
            std::string line;
            for (int skip = 0; skip < 6; ++skip)
                std::getline(lines, line);
            for (const ComponentResult& component : analysis.Components) {
                std::getline(lines, line);
                ASSERT_EQ(FormatReportRow(component.Interval), line) << "N = " << subjects;
            }
        }
    }
}

TEST(RetentionTest, WarnsInPlainSentences) {
    const RetentionAnalysis small = AnalyseRetention({1}, 5, {});
    EXPECT_EQ(small.Warnings,
              std::vector<std::string>{"The lower bound of component 1 is below zero: with so few "
                                       "subjects the asymptotic interval is poor, and the log "
                                       "interval stays above zero."});
    EXPECT_TRUE(AnalyseRetention({1}, 5, {}, {kLog, 95, kN}).Warnings.empty());

    const RetentionAnalysis mixed = AnalyseRetention({1, 1, 1.5, 1.2}, 5, {0.9, 1.2, 1.1});
    EXPECT_EQ(mixed.Warnings,
              (std::vector<std::string>{
                  "The lower bounds of 4 components are below zero, the first at component 1: "
                  "with so few subjects the asymptotic interval is poor, and the log interval "
                  "stays above zero.",
                  "The observed eigenvalues are not in non-increasing order: observed eigenvalue "
                  "3 is larger than observed eigenvalue 2.",
                  "The random eigenvalues are not in non-increasing order: random eigenvalue 2 is "
                  "larger than random eigenvalue 1.",
                  "There are 4 observed and 3 random eigenvalues: they are compared up to "
                  "component 3."}));
}

// The bootstrap method: separated components take the bootstrap's bounds and SE; the others, and
// any past the bootstrap's end, keep the asymptotic interval and are marked, with one warning.
TEST(RetentionTest, BootstrapIntervalsOnlyWhereSeparated) {
    const std::vector<double> observed = {3.0, 1.2, 1.1, 0.7};
    const BootstrapBounds bounds{
        {2.6, 1.0, 0.9}, {3.5, 1.3, 1.2}, {0.2, 0.1, 0.1}, {true, false, false}};
    IntervalSettings settings;
    settings.Method = IntervalMethod::Bootstrap;
    const RetentionAnalysis analysis = AnalyseRetention(observed, 100, {}, settings, &bounds);
    const IntervalRow first = analysis.Components[0].Interval;
    EXPECT_EQ(first.Eigenvalue, 3.0);
    EXPECT_EQ(first.StdError, 0.2);
    EXPECT_EQ(first.Lower, 2.6);
    EXPECT_EQ(first.Upper, 3.5);
    EXPECT_TRUE(analysis.Components[0].Bootstrapped);
    EXPECT_FALSE(analysis.Components[0].NotSeparated);
    for (std::size_t i = 1; i < 4; ++i) {
        const IntervalRow expected = ComputeInterval(observed[i], 100);
        EXPECT_EQ(analysis.Components[i].Interval.Lower, expected.Lower) << i;
        EXPECT_EQ(analysis.Components[i].Interval.Upper, expected.Upper) << i;
        EXPECT_TRUE(analysis.Components[i].NotSeparated) << i;
    }
    EXPECT_EQ(analysis.Warnings,
              (std::vector<std::string>{
                  "Components 2 to 4 are not separated from their neighbours: the bootstrap is "
                  "unreliable for eigenvalues that are close together, so they keep the asymptotic "
                  "interval."}));
    EXPECT_EQ(MethodName(analysis.Settings.Method), "bootstrap");
}

// A reduced matrix's last eigenvalues are at or below zero (R's fa.parallel prints them so):
// accepted for common factor analysis, counted among the variables, without interval or status,
// and never counted as retained; the report's reading still refuses them.
TEST(RetentionTest, ReducedEigenvaluesAtOrBelowZeroGetNoInterval) {
    const std::string text = "1.6\r0.4\r-0.05\r-0.2\r";
    EXPECT_EQ(ReadObservedInput("500", text).FailureMessage,
              "Please check the accuracy of Eigenvalue # 3. It cannot be \u2264 0.");
    const ObservedInput reduced = ReadObservedInput("500", text, true);
    ASSERT_EQ(reduced.FailureMessage, "");
    EXPECT_EQ(reduced.Eigenvalues, (std::vector<double>{1.6, 0.4, -0.05, -0.2}));
    EXPECT_EQ(ReadObservedInput("500", "1.6\rabc\r", true).FailureMessage,
              "Please check the accuracy of Eigenvalue # 2. It is not a number.");

    // The random eigenvalue of component 3 lies below the observed one.
    const RetentionAnalysis analysis =
        AnalyseRetention(reduced.Eigenvalues, 500, {0.3, 0.1, -0.06, -0.1});
    ASSERT_EQ(analysis.Components.size(), 4u);
    EXPECT_FALSE(analysis.Components[1].NoInterval);
    EXPECT_EQ(analysis.Components[1].Status, RetentionStatus::Retain);
    for (std::size_t i : {2u, 3u}) {
        const ComponentResult& component = analysis.Components[i];
        EXPECT_TRUE(component.NoInterval);
        EXPECT_EQ(component.Status, RetentionStatus::None);
        EXPECT_EQ(component.Interval.Lower, component.Interval.Eigenvalue);
        EXPECT_EQ(component.Interval.Upper, component.Interval.Eigenvalue);
    }
    EXPECT_FALSE(analysis.Components[1].OverlapsNext.has_value());
    EXPECT_EQ(analysis.RetainedByIntervals, 2u);
    EXPECT_EQ(analysis.RetainedByParallelAnalysis, 2u); // −0.05 > −0.06 does not make a factor
    EXPECT_EQ(analysis.Warnings,
              std::vector<std::string>{
                  "Eigenvalues 3 and 4 are at or below zero, as the last eigenvalues of a reduced "
                  "correlation matrix usually are: they count among the variables but get no "
                  "interval and no status."});
}

} // namespace
} // namespace tarvodex::engine
