// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/criteria.h"
#include "engine/criteria_table.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>

namespace tarvodex::engine {
namespace {

const std::vector<double> kWorkedExample = {2.945, 1.778, 1.396, 0.717, 0.629,
                                            0.535, 0.478, 0.289, 0.251};
const std::vector<double> kRandom95 = {1.4012, 1.2905, 1.2157, 1.1523, 1.0961,
                                       1.0412, 0.9921, 0.9430, 0.8951};

// Worked by hand on the worked example (N = 301, p = 9):
// - Kaiser: 2.945, 1.778 and 1.396 lie above 1.
// - Empirical Kaiser: (1 + √(9/301))² = 1.37573; the references are 1.37573, 1.04125, then
//   max(1, 0.84056) = 1 and max(1, 0.66059) = 1, which 0.717 does not pass.
// - Optimal coordinates: the lines through (2, 1.778) and (9, 0.251), (3, 1.396) and (9, 0.251),
//   (4, 0.717) and (9, 0.251) give 1.99614, 1.58683 and 0.81020 at components 1 to 3, all passed;
//   component 4 (0.717) is below the gate, 1 or the random 1.1523.
// - Acceleration factor: λᵢ₊₁ − 2λᵢ + λᵢ₋₁ is 0.785, −0.297, 0.591, −0.006, 0.037, −0.132 and
//   0.151 at components 2 to 8: the elbow is component 2, and one component lies before it.
TEST(CriteriaTest, WorkedExampleByHand) {
    for (const auto& random : {std::vector<double>{}, kRandom95}) {
        const CriteriaCounts counts = CountCriteria(kWorkedExample, 301, 9, random, true);
        EXPECT_EQ(counts.Kaiser, 3u); // nScree: noc 3, naf 1, nkaiser 3
        EXPECT_EQ(counts.EmpiricalKaiser, 3u);
        EXPECT_EQ(counts.OptimalCoordinates, 3u);
        EXPECT_EQ(counts.AccelerationFactor, 1u);
    }
}

TEST(CriteriaTest, GatesAndSmallSamples) {
    // A random eigenvalue above the first observed one: optimal coordinates keep nothing; the
    // acceleration factor looks for its elbow only after components that pass the gate, finds it
    // at component 4 and keeps 3 (R's nFactors::nScree gives the same: noc 0, naf 3).
    const CriteriaCounts gated = CountCriteria(kWorkedExample, 301, 9, {3.0}, false);
    EXPECT_FALSE(gated.Kaiser.has_value());
    EXPECT_FALSE(gated.EmpiricalKaiser.has_value()); // reduced eigenvalues
    EXPECT_EQ(gated.OptimalCoordinates, 0u);
    EXPECT_EQ(gated.AccelerationFactor, 3u);
    // With N = 20 the bound (1 + √(9/20))² = 2.79165 lets only 2.945 through.
    EXPECT_EQ(CountCriteria(kWorkedExample, 20, 9, {}, true).EmpiricalKaiser, 1u);
    // Too few eigenvalues for an acceleration; the line needs the last of p eigenvalues.
    const CriteriaCounts two = CountCriteria({2.0, 1.5}, 301, 9, {}, true);
    EXPECT_FALSE(two.OptimalCoordinates.has_value());
    EXPECT_EQ(two.AccelerationFactor, 0u);
}

// Cases checked against R's nFactors 2.4.1.1, nScree(x = e, aparallel = gate).
struct ScreeCase {
    const char* name;
    std::vector<double> eigenvalues;
    std::vector<double> gate;
    std::size_t variables;
    std::optional<std::size_t> optimalCoordinates;
    std::size_t accelerationFactor;
};

class ScreeCriteriaTest : public testing::TestWithParam<ScreeCase> {};

TEST_P(ScreeCriteriaTest, AgreeWithNScree) {
    const ScreeCase& c = GetParam();
    const CriteriaCounts counts = CountCriteria(c.eigenvalues, 100, c.variables, c.gate, true);
    EXPECT_EQ(counts.OptimalCoordinates, c.optimalCoordinates);
    EXPECT_EQ(counts.AccelerationFactor, c.accelerationFactor);
}

std::vector<double> Falling(std::vector<double> head, double from, double to, int count) {
    for (int i = 0; i < count; ++i)
        head.push_back(from + (to - from) * i / (count - 1));
    return head;
}

// 95th percentiles of random eigenvalues for N = 100, p = 20, the fourth raised to 1.55 so that the
// gate fails there.
const std::vector<double> kGate = {1.777, 1.605, 1.487, 1.55,  1.313, 1.202, 1.141,
                                   1.055, 0.985, 0.919, 0.859, 0.804, 0.742, 0.673,
                                   0.606, 0.544, 0.495, 0.439, 0.350, 0.257};

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreeCriteriaTest,
    testing::Values(
        // The largest acceleration (0.58 at component 5) follows λ4 = 1.5, which fails the gate:
        // the elbow is sought where the predecessor passes, at component 2, and 1 is kept.
        // (Taking the overall elbow and cutting at the gate gave 3.)
        ScreeCase{"ElbowOnlyAfterThePassingGate",
                  Falling({2.9, 2.0, 1.6, 1.5, 0.9, 0.88}, 0.86, 0.60, 14), kGate, 20, 3, 1},
        // λ3 = 2.5 lies exactly on the line through (4, 2) and (7, 0.5): a tie passes.
        ScreeCase{"OptimalCoordinatesTiePasses",
                  {6, 4, 2.5, 2, 1.9, 1, 0.5},
                  {0, 0, 0, 0, 0, 0, 0},
                  7,
                  3,
                  2},
        // Only the first 4 of 20 eigenvalues: no line to λ₂₀, so no optimal coordinates.
        ScreeCase{"LeadingEigenvaluesOnly", {2.9, 2.0, 1.6, 1.5}, kGate, 20, std::nullopt, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CriteriaTest, SumsThatDoNotFitTheAnalysis) {
    const std::string why = ": a correlation matrix's eigenvalues add up to the number of "
                            "variables, so these may come from a covariance matrix or a factor "
                            "solution.";
    EXPECT_EQ(EigenvalueSumWarnings({6.0, 4.0}, 9, true),
              std::vector<std::string>{"The eigenvalues add up to 10.0000, more than the 9 "
                                       "variables" +
                                       why});
    EXPECT_EQ(EigenvalueSumWarnings({1.5, 1.0, 0.3}, 3, true),
              std::vector<std::string>{"The eigenvalues add up to 2.8000, not 3" + why});
    EXPECT_EQ(EigenvalueSumWarnings(kWorkedExample, 9, false),
              std::vector<std::string>{"The eigenvalues add up to 9.0180, the number of "
                                       "variables, as principal component eigenvalues do: choose "
                                       "principal components if they come from a correlation "
                                       "matrix."});
    EXPECT_TRUE(EigenvalueSumWarnings(kWorkedExample, 9, true).empty());
    EXPECT_TRUE(EigenvalueSumWarnings({2.945, 1.778}, 9, true).empty()); // the first few only
}

struct AgreementCase {
    const char* Name;
    std::optional<std::size_t> Nest, ComparisonData, Parallel, Map, Hull, Sequential;
    const char* Line;
};

class AgreementLineTest : public testing::TestWithParam<AgreementCase> {};

TEST_P(AgreementLineTest, GroupsTheCountsLargestGroupFirst) {
    const AgreementCase& c = GetParam();
    CriteriaCounts criteria;
    criteria.Nest.Count = c.Nest;
    criteria.ComparisonData.Count = c.ComparisonData;
    criteria.MapSquared = c.Map;
    criteria.Hull.Count = c.Hull;
    criteria.SequentialTest.Count = c.Sequential;
    EXPECT_EQ(AgreementLine(criteria, c.Parallel), c.Line);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, AgreementLineTest,
    testing::Values(
        AgreementCase{"issue_example", 5, 5, 5, 5, 4, 7, "NEST, CD, PA and MAP: 5; Hull 4; SMT 7"},
        AgreementCase{"all_agree", 2, 2, 2, 2, 2, 2, "NEST, CD, PA, MAP, Hull and SMT: 2"},
        // Two groups of two: the smaller count first; the single ones after them.
        AgreementCase{"tied_groups", 3, 2, 3, 2, 1, std::nullopt,
                      "CD and MAP: 2; NEST and PA: 3; Hull 1"},
        AgreementCase{"without_data_criteria", std::nullopt, std::nullopt, 3, std::nullopt,
                      std::nullopt, std::nullopt, ""},
        AgreementCase{"without_parallel_analysis", 1, std::nullopt, std::nullopt, 1, std::nullopt,
                      0, "NEST and MAP: 1; SMT 0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The learned recommendation with its probability and the runner-up, each rounded to a percent
// (never to 0% or 100%); parallel analysis's where the data lie beyond the study, with the reason.
Recommendation Learned(std::size_t count, double probability, std::size_t runnerUp,
                       double runnerUpProbability, std::string caution = {}) {
    Recommendation recommended;
    recommended.Count = count;
    recommended.Rule = kLearnedRule;
    recommended.Probability = probability;
    recommended.RunnerUp = runnerUp;
    recommended.RunnerUpProbability = runnerUpProbability;
    recommended.Caution = std::move(caution);
    return recommended;
}

TEST(CriteriaTest, RecommendationLine) {
    EXPECT_EQ(RecommendationLine(Learned(5, 0.8643, 6, 0.1012)),
              "Recommended: 5 factors (the accuracy study's learned combination of the criteria; "
              "in its simulated data sets whose criteria looked like these, this count was right "
              "in 86%; runner-up: 6 factors, 10%).");
    EXPECT_EQ(RecommendationLine(Learned(1, 0.9981, 2, 0.0012)),
              "Recommended: 1 factor (the accuracy study's learned combination of the criteria; "
              "in its simulated data sets whose criteria looked like these, this count was right "
              "in over 99%; runner-up: 2 factors, under 1%).");
    EXPECT_EQ(RecommendationLine(Learned(3, 0.41, 4, 0.38,
                                         "this count was right in fewer than half of such data "
                                         "sets; weigh the runner-up, 4 factors, as well, by how "
                                         "the two solutions read")),
              "Recommended: 3 factors (the accuracy study's learned combination of the criteria; "
              "in its simulated data sets whose criteria looked like these, this count was right "
              "in 41%; runner-up: 4 factors, 38%). Uncertain: this count was right in fewer than "
              "half of such data sets; weigh the runner-up, 4 factors, as well, by how the two "
              "solutions read.");
    // Data beyond the study's design: the reason, and no probability.
    Recommendation outside;
    outside.Count = 2;
    outside.Rule = kRecommendationRule;
    outside.OutsideDesign = "N of 40, below its smallest, 50";
    EXPECT_EQ(RecommendationLine(outside),
              "Recommended: 2 factors (parallel analysis of the full Pearson correlation matrix; "
              "no probability: the accuracy study had no data sets like these (N of 40, below its "
              "smallest, 50)).");
}

// The Criteria tab's first row carries the recommendation's evidence and, where its probability
// is low, its caution.
TEST(CriteriaTest, TheRecommendedRowCarriesTheCaution) {
    CriteriaCounts criteria;
    criteria.Recommended = Learned(3, 0.41, 4, 0.38, "weigh 4 factors (38%) as well");
    const std::vector<CriterionRow> rows = CriteriaRows(RetentionAnalysis{}, criteria);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].Name, "Recommended");
    EXPECT_EQ(rows[0].Count, std::optional<std::size_t>(3));
    EXPECT_EQ(rows[0].Note,
              "the accuracy study's learned combination of the criteria; in its simulated data "
              "sets whose criteria looked like these, this count was right in 41%; runner-up: 4 "
              "factors, 38%; uncertain: weigh 4 factors (38%) as well");
}

// With the recommendation, every other row gives its criterion's own figure on the same data
// sets first (parallel analysis that of the variant shown); rows without a count or without a
// figure stay as they were.
TEST(CriteriaTest, EveryRowGivesItsCriterionsEvidence) {
    RetentionAnalysis analysis;
    analysis.HasRandom = true;
    analysis.RetainedByParallelAnalysis = 3;
    analysis.Reduced = true;
    CriteriaCounts criteria;
    criteria.Kaiser = 4;
    criteria.MapSquared = criteria.MapFourth = 2;
    criteria.Nest = {true, 3, "", 0, {}};
    criteria.Hull = {true, std::nullopt, "no solution inside the hull", 0, {}};
    criteria.Recommended = Learned(3, 0.8, 2, 0.15);
    criteria.Recommended->Criteria = {{"Parallel analysis", 12, 30},
                                      {"Parallel analysis of the reduced matrix", 14, 30},
                                      {"Kaiser", 5, 30},
                                      {"NEST", 14, 30},
                                      {"Hull", 9, 30}};
    std::vector<std::string> notes;
    for (const CriterionRow& row : CriteriaRows(analysis, criteria))
        notes.push_back(row.Name + ": " + row.Note);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "Recommended: the accuracy study's learned combination of the criteria; "
                         "in its simulated data sets whose criteria looked like these, this count "
                         "was right in 80%; runner-up: 2 factors, 15%",
                         "Interval rule: lower bound above the random eigenvalue",
                         "Parallel analysis: right in 47% of the same data sets",
                         "Kaiser: right in 17% of the same data sets; eigenvalues above 1",
                         "Optimal coordinates: needs all p eigenvalues", "Acceleration factor: ",
                         "MAP: fourth power: 2", "NEST: right in 47% of the same data sets",
                         "Hull: no solution inside the hull"}));
}

// Comparison data's row: the spread of its runs where they differed, and how often the study's
// second seed changed the count.
struct RunsCase {
    const char* Name;
    std::vector<std::size_t> RunCounts;
    std::size_t Count;
    const char* Spread;
    const char* Note;
};

class ComparisonDataRowTest : public testing::TestWithParam<RunsCase> {};

TEST_P(ComparisonDataRowTest, GivesTheRunsSpread) {
    const RunsCase& c = GetParam();
    CriteriaCounts criteria;
    criteria.ComparisonData.Chosen = true;
    criteria.ComparisonData.Count = c.Count;
    criteria.ComparisonData.RunCounts = c.RunCounts;
    EXPECT_EQ(RunSpread(criteria.ComparisonData), c.Spread);
    const std::vector<CriterionRow> rows = CriteriaRows(RetentionAnalysis{}, criteria);
    ASSERT_EQ(rows.back().Name, "Comparison data");
    EXPECT_EQ(rows.back().Count, std::optional<std::size_t>(c.Count));
    EXPECT_EQ(rows.back().Note, c.Note);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ComparisonDataRowTest,
    testing::Values(
        RunsCase{"one_run",
                 {},
                 4,
                 "",
                 "another seed changed its count on 27% of the accuracy study's data sets"},
        RunsCase{
            "runs_agree",
            {3, 3, 3},
            3,
            "",
            "the same in each of 3 runs; where they agreed, another seed kept the count on 97% "
            "of the accuracy study's data sets"},
        RunsCase{"runs_differ",
                 {6, 9, 8},
                 8,
                 "6 to 9 over 3 runs",
                 "the median of 3 runs (they gave 6 to 9); where they differed, another seed "
                 "changed the median on 51% of the accuracy study's data sets"}),
    [](const auto& info) { return std::string(info.param.Name); });

// On pure noise NEST and SMT can find no factor; comparison data and Hull cannot, and their rows
// say that 1 is their least count. SMT's 1 is a count like any other.
TEST(CriteriaTest, HullAndComparisonDataSayOneIsTheirLeast) {
    CriteriaCounts criteria;
    criteria.Nest = {true, 0, "", 0, {}};
    criteria.ComparisonData = {true, 1, "", 0, {1, 1, 1}};
    criteria.Hull = {true, 1, "", 0, {}};
    criteria.SequentialTest = {true, 1, "", 0, {}};
    std::vector<std::string> notes;
    for (const CriterionRow& row : CriteriaRows(RetentionAnalysis{}, criteria))
        if (row.Name == "NEST" || row.Name == "Comparison data" || row.Name == "Hull" ||
            row.Name == "SMT")
            notes.push_back(row.Name + ": " + row.Note);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "NEST: ",
                         "Comparison data: the same in each of 3 runs; where they agreed, another "
                         "seed kept the count on 97% of the accuracy study's data sets; its least "
                         "count: it starts from one factor, so it cannot find none",
                         "Hull: its least count: the fit with no factors starts the hull and "
                         "cannot be its elbow",
                         "SMT: "}));
}

} // namespace
} // namespace tarvodex::engine
