// SPDX-License-Identifier: GPL-3.0-or-later
// The recommended number of factors: on the study's default run within its design, the learned
// combination's most probable count with its probability and the runner-up; elsewhere parallel
// analysis of the full Pearson matrix with the reason and no probability.
#include "analysis/learned_recommendation.h"
#include "analysis/pipeline.h"
#include "analysis/recommendation.h"
#include "analysis/recommendation_features.h"
#include "tests/analysis/one_factor_data.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tarvodex::analysis {
namespace {

data::DataSet Fixture(const std::string& name) {
    return data::ReadDataFile(std::string(TARVODEX_FIXTURES_DIR "/data/") + name, {});
}

// The program's default run on a data file: simulated parallel analysis and every criterion.
Request DefaultRequest(PreparedData data) {
    Request request;
    request.Data = std::make_shared<const PreparedData>(std::move(data));
    request.Source = RandomSource::Simulate;
    request.ModelCriteria = ModelCriteriaChoice::All();
    return request;
}

// survey.csv: six continuous variables of two factors (N of 200); binary_smoothed.csv: 18
// binary items of three factors (N of 250).
struct LearnedCase {
    const char* File;
    std::size_t Count;
    const char* Items;
};

class LearnedRecommendationTest : public testing::TestWithParam<LearnedCase> {};

TEST_P(LearnedRecommendationTest, TheMostProbableCountAndTheRunnerUp) {
    const LearnedCase& c = GetParam();
    const Request request = DefaultRequest(PrepareData(Fixture(c.File), Correlation::Pearson));
    const Result result = analysis::Run(request);
    ASSERT_TRUE(result.Criteria.Recommended);
    const engine::Recommendation& recommended = *result.Criteria.Recommended;
    EXPECT_EQ(recommended.Rule, engine::kLearnedRule);
    EXPECT_EQ(recommended.OutsideDesign, "");
    EXPECT_EQ(recommended.Count, c.Count);
    // The probabilities are the trees' on the run's own features: the count the most probable,
    // the runner-up the next.
    const std::vector<double> probabilities =
        LearnedCountProbabilities(RecommendationFeatures(*request.Data, result));
    ASSERT_TRUE(recommended.Probability && recommended.RunnerUp);
    EXPECT_EQ(*recommended.Probability, probabilities[c.Count]);
    EXPECT_EQ(recommended.RunnerUpProbability, probabilities[*recommended.RunnerUp]);
    EXPECT_NE(*recommended.RunnerUp, c.Count);
    for (std::size_t k = 0; k < probabilities.size(); ++k) {
        if (k != c.Count) {
            EXPECT_LE(probabilities[k], recommended.RunnerUpProbability) << k;
        }
    }
    EXPECT_EQ(recommended.Caution.empty(), *recommended.Probability >= 0.5);
    // The held-out figures of the data's cell: the learned count's and every criterion's.
    EXPECT_EQ(recommended.Items, c.Items);
    EXPECT_GT(recommended.Sets, 0u);
    ASSERT_EQ(recommended.Criteria.size(), 10u);
    EXPECT_EQ(recommended.Criteria[0].Name, "Parallel analysis");
    for (const engine::CriterionEvidence& evidence : recommended.Criteria)
        EXPECT_EQ(evidence.Sets, recommended.Sets) << evidence.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LearnedRecommendationTest,
    testing::Values(LearnedCase{"survey.csv", 2, "continuous variables and N of 150 to 499"},
                    LearnedCase{"binary_smoothed.csv", 3, "binary items and N of 150 to 499"}));

// Data or runs beyond the study's: parallel analysis's count, no probability, and why.
struct OutsideCase {
    const char* Name;
    const char* File;
    std::function<void(Request&, PreparedData&)> Change;
    const char* Reason;
    std::size_t Count = 2; // parallel analysis's
};

class OutsideDesignTest : public testing::TestWithParam<OutsideCase> {};

TEST_P(OutsideDesignTest, ParallelAnalysisAndTheReason) {
    const OutsideCase& c = GetParam();
    PreparedData data = PrepareData(Fixture(c.File), Correlation::Pearson);
    ASSERT_EQ(data.FailureMessage, "");
    Request request = DefaultRequest(PrepareData(Fixture(c.File), Correlation::Pearson));
    c.Change(request, data);
    request.Data = std::make_shared<const PreparedData>(std::move(data));
    const Result result = analysis::Run(request);
    ASSERT_TRUE(result.Criteria.Recommended) << result.FailureMessage;
    const engine::Recommendation& recommended = *result.Criteria.Recommended;
    EXPECT_EQ(recommended.OutsideDesign, c.Reason);
    EXPECT_EQ(recommended.Rule, engine::kRecommendationRule);
    EXPECT_FALSE(recommended.Probability);
    EXPECT_FALSE(recommended.RunnerUp);
    EXPECT_TRUE(recommended.Criteria.empty());
    EXPECT_EQ(recommended.Count, c.Count);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OutsideDesignTest,
    testing::Values(
        OutsideCase{"few_subjects", "survey.csv",
                    [](Request&, PreparedData& data) { data.Data.Rows = 40; },
                    "N of 40, below its smallest, 50"},
        OutsideCase{"many_subjects", "survey.csv",
                    [](Request&, PreparedData& data) { data.Data.Rows = 5000; },
                    "N of 5,000, above its largest, 3,000"},
        OutsideCase{"percentile", "survey.csv",
                    [](Request& request, PreparedData&) { request.Simulation.Percentile = 99.0; },
                    "parallel analysis against the 99th percentile: the study's against the "
                    "95th"},
        OutsideCase{"percentile_92", "survey.csv",
                    [](Request& request, PreparedData&) { request.Simulation.Percentile = 92.0; },
                    "parallel analysis against the 92nd percentile: the study's against the "
                    "95th"},
        OutsideCase{"replications", "survey.csv",
                    [](Request& request, PreparedData&) { request.Simulation.Replications = 500; },
                    "parallel analysis of 500 simulated data sets: the study's had 1,000"},
        OutsideCase{"permutations", "survey.csv",
                    [](Request& request, PreparedData&) { request.Source = RandomSource::Permute; },
                    "random eigenvalues from permutations: the study's were simulated"},
        OutsideCase{"common_factors", "survey.csv",
                    [](Request& request, PreparedData&) {
                        request.Analysis = simulation::PaAnalysis::Factor;
                    },
                    "common factor analysis: the study's runs were of principal components"},
        OutsideCase{"some_criteria", "survey.csv",
                    [](Request& request, PreparedData&) { request.ModelCriteria.Hull = false; },
                    "not every criterion on fitted factor models ran: the study's runs had all "
                    "four"},
        OutsideCase{
            "criteria_settings", "survey.csv",
            [](Request& request, PreparedData&) { request.ModelSettings.NestReplications = 200; },
            "criteria on fitted factor models with settings of their own: the study's "
            "had the defaults"},
        OutsideCase{"polychoric", "ordinal.csv",
                    [](Request&, PreparedData& data) {
                        data = PrepareData(Fixture("ordinal.csv"), Correlation::Polychoric);
                    },
                    "polychoric correlations: the study's runs had Pearson ones"},
        // A binary item beside continuous variables: a mix the study never drew.
        OutsideCase{"binary_beside_continuous", "survey.csv",
                    [](Request&, PreparedData& data) {
                        data::DataSet mixed = Fixture("survey.csv");
                        for (std::size_t i = 0; i < mixed.StoredRows; ++i)
                            mixed.Values[i] = mixed.Values[i] > 0.0 ? 1.0 : 0.0;
                        data = PrepareData(mixed, Correlation::Pearson);
                    },
                    "variables of more than one kind: 1 binary item and 5 continuous variables"},
        // 24 items of one factor: more variables per factor than the study's 20.
        OutsideCase{"long_scale", "survey.csv",
                    [](Request&, PreparedData& data) {
                        data = PrepareData(OneFactorData(500, 24, 2027), Correlation::Pearson);
                    },
                    "24 variables per factor of 1 factor, outside its 2.25 to 20", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// The window keeps model criteria's results (the recommendation among them) by a key: a run with
// other parallel analysis settings must not reuse a recommendation made for the study's own.
TEST(RecommendationTest, TheKeyTellsTheParallelAnalysisSettingsApart) {
    Request study;
    study.Source = RandomSource::Simulate;
    const std::string key = RecommendationKey(study);
    const std::function<void(Request&)> changes[] = {
        [](Request& r) { r.Source = RandomSource::Permute; },
        [](Request& r) { r.Analysis = simulation::PaAnalysis::Factor; },
        [](Request& r) { r.Simulation.Replications = 500; },
        [](Request& r) { r.Simulation.Percentile = 99.0; },
        [](Request& r) { r.Simulation.Criterion = simulation::PaCriterion::Mean; }};
    for (const auto& change : changes) {
        Request other = study;
        change(other);
        EXPECT_NE(RecommendationKey(other), key);
    }
    Request seed = study;
    seed.Simulation.Seed = 9; // the model criteria's key has the seed
    EXPECT_EQ(RecommendationKey(seed), key);
}

// Rank correlations get none: the study measured the criteria on Pearson correlations.
TEST(RecommendationTest, NoneForSpearman) {
    const Result result =
        analysis::Run(DefaultRequest(PrepareData(Fixture("survey.csv"), Correlation::Spearman)));
    ASSERT_EQ(result.FailureMessage, "");
    EXPECT_FALSE(result.Criteria.Recommended);
}

// The kind of items follows the variable with the most categories.
TEST(RecommendationTest, KindOfItems) {
    data::DataSet data;
    data.Names = {"a", "b"};
    data.StoredRows = data.Rows = 4;
    data.Values = {1, 2, 1, 2, 1, 2, 3, 4};
    EXPECT_EQ(KindOfItems(data), ItemKind::FewCategories);
    data.Values = {1, 2, 1, 2, 1, 2, 2, 1};
    EXPECT_EQ(KindOfItems(data), ItemKind::Binary);
    data.Values = {1, 2, 1, 2, 1, 2, 3, 4.5};
    EXPECT_EQ(KindOfItems(data), ItemKind::Continuous);
}

} // namespace
} // namespace tarvodex::analysis
