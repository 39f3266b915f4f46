// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON's "recommended" object for each kind of recommendation, built by hand: the learned
// combination's probability and runner-up, parallel analysis's count outside the study's design,
// and the older rule's held-out figures, which scripts written for it still read.
#include "cli/json_output.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace tarvodex::cli {
namespace {

// Checks the exact text that RecommendationJson gives for four recommendations. Three builders
// fill in the fields by hand, the table pairs each result with its JSON, and one parameterised
// test compares the two. All keys appear in each text, with null or an empty list where they do
// not apply, so a script can read any key without first asking which kind of recommendation it
// has. A key added, renamed or moved therefore changes all four texts. The name is the end of the
// test's name and must be unique.
struct RecommendationCase {
    const char* name;
    engine::Recommendation given;
    std::string json;
};

// Sets only what the learned rule gives. The hit rate, items, sets, caution and criteria keep
// their defaults, which must come out as null and, for the criteria, as an empty list.
engine::Recommendation Learned(std::optional<std::size_t> runnerUp, double runnerUpProbability) {
    engine::Recommendation learned;
    learned.Count = 5;
    learned.Rule = engine::kLearnedRule;
    // Sixteen digits, so that any rounding on the way to the JSON shows. The runner-up's 0.1 tests
    // the other side: it must stay 0.1, without the digits of its binary form.
    learned.Probability = 0.8612345678901234;
    learned.RunnerUp = runnerUp;
    learned.RunnerUpProbability = runnerUpProbability;
    return learned;
}

// A reason in OutsideDesign must win over the held-out figures: hit rate, items and sets are all
// filled in here, yet the JSON expected has null for each of them.
engine::Recommendation OutsideTheDesign() {
    engine::Recommendation outside;
    outside.Count = 3;
    outside.Rule = engine::kRecommendationRule;
    outside.OutsideDesign = "N of 60, below its smallest, 100";
    // Figures a cell would have had: not quoted for data unlike the study's.
    outside.HitRate = 0.79;
    outside.Items = "continuous variables and N of 100 or 250";
    outside.Sets = 29;
    return outside;
}

// Rule is left at its default on purpose, and the JSON must still name parallel analysis, with the
// same text as the case outside the design. Here OutsideDesign is not set either, so the held-out
// figures are written.
engine::Recommendation OlderRule() {
    engine::Recommendation older;
    older.Count = 2;
    older.HitRate = 0.79;
    older.Items = "continuous variables and N of 100 or 250";
    older.Sets = 29;
    older.Caution = "the true number may be higher";
    // Each criterion has its hits and then its data sets: 18 of 29 gives 0.6206896551724138. With
    // 0 of 0 there is nothing to divide by, and the rate must be null, not 0.
    older.Criteria = {{"NEST", 18, 29}, {"Kaiser", 0, 0}};
    return older;
}

class RecommendationJsonTest : public testing::TestWithParam<RecommendationCase> {};

TEST_P(RecommendationJsonTest, GivesEveryKeyWithNullWhereItDoesNotApply) {
    // Compares the whole string, so spaces and line breaks count as much as values.
    EXPECT_EQ(RecommendationJson(GetParam().given), GetParam().json);
}

// The first brace has no indentation, while the members have four spaces and the last brace two:
// the text is made to follow a key inside an object that is itself indented by two.
INSTANTIATE_TEST_SUITE_P(
    Recommendations, RecommendationJsonTest,
    testing::Values(
        // The probability at full precision, the runner-up with its own.
        RecommendationCase{"Learned", Learned(6, 0.1),
                           "{\n"
                           "    \"count\": 5,\n"
                           "    \"probability\": 0.8612345678901234,\n"
                           "    \"runner_up\": {\n"
                           "      \"count\": 6,\n"
                           "      \"probability\": 0.1\n"
                           "    },\n"
                           "    \"rule\": \"the accuracy study's learned combination of the "
                           "criteria\",\n"
                           "    \"outside_design\": null,\n"
                           "    \"hit_rate\": null,\n"
                           "    \"items\": null,\n"
                           "    \"held_out_data_sets\": null,\n"
                           "    \"caution\": null,\n"
                           "    \"criteria\": []\n"
                           "  }"},
        // Every other count improbable: no runner-up. A probability that is not a number is
        // never written as one.
        RecommendationCase{"LearnedAlone",
                           [] {
                               // Built in a lambda called on the spot, because the table needs an
                               // expression and the probability has to be replaced after Learned
                               // has set it. With no runner-up count the whole "runner_up" object
                               // is null, and the 0.0 passed for its probability appears nowhere.
                               engine::Recommendation alone = Learned(std::nullopt, 0.0);
                               alone.Probability = std::numeric_limits<double>::quiet_NaN();
                               return alone;
                           }(),
                           "{\n"
                           "    \"count\": 5,\n"
                           "    \"probability\": null,\n"
                           "    \"runner_up\": null,\n"
                           "    \"rule\": \"the accuracy study's learned combination of the "
                           "criteria\",\n"
                           "    \"outside_design\": null,\n"
                           "    \"hit_rate\": null,\n"
                           "    \"items\": null,\n"
                           "    \"held_out_data_sets\": null,\n"
                           "    \"caution\": null,\n"
                           "    \"criteria\": []\n"
                           "  }"},
        // Parallel analysis's count with the reason, and no figure of any kind.
        RecommendationCase{"OutsideTheDesign", OutsideTheDesign(),
                           "{\n"
                           "    \"count\": 3,\n"
                           "    \"probability\": null,\n"
                           "    \"runner_up\": null,\n"
                           "    \"rule\": \"parallel analysis of the full Pearson correlation "
                           "matrix (95th percentile of 1,000 simulated normal data sets)\",\n"
                           "    \"outside_design\": \"N of 60, below its smallest, 100\",\n"
                           "    \"hit_rate\": null,\n"
                           "    \"items\": null,\n"
                           "    \"held_out_data_sets\": null,\n"
                           "    \"caution\": null,\n"
                           "    \"criteria\": []\n"
                           "  }"},
        // No rule named: parallel analysis's, with its held-out figures; a criterion measured
        // on no data set has no hit rate.
        RecommendationCase{"OlderRule", OlderRule(),
                           "{\n"
                           "    \"count\": 2,\n"
                           "    \"probability\": null,\n"
                           "    \"runner_up\": null,\n"
                           "    \"rule\": \"parallel analysis of the full Pearson correlation "
                           "matrix (95th percentile of 1,000 simulated normal data sets)\",\n"
                           "    \"outside_design\": null,\n"
                           "    \"hit_rate\": 0.79,\n"
                           "    \"items\": \"continuous variables and N of 100 or 250\",\n"
                           "    \"held_out_data_sets\": 29,\n"
                           "    \"caution\": \"the true number may be higher\",\n"
                           "    \"criteria\": [\n"
                           "      {\n"
                           "        \"criterion\": \"NEST\",\n"
                           "        \"hit_rate\": 0.6206896551724138\n"
                           "      },\n"
                           "      {\n"
                           "        \"criterion\": \"Kaiser\",\n"
                           "        \"hit_rate\": null\n"
                           "      }\n"
                           "    ]\n"
                           "  }"}),
    [](const testing::TestParamInfo<RecommendationCase>& info) { return info.param.name; });

} // namespace
} // namespace tarvodex::cli
