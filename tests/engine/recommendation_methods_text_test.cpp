// SPDX-License-Identifier: GPL-3.0-or-later
// The methods paragraph on the recommended number, from recommendations built by hand: the learned
// rule with its study's figures (taken from the header its trainer writes) and the probability for
// these data, parallel analysis's count outside the study's design, and the rule before the
// learned one.
#include "engine/learned_study_figures.h"
#include "engine/methods_text.h"
#include "engine/number_format.h"
#include "engine/percent_text.h"
#include "engine/recommendation_methods_text.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace tarvodex::engine {
namespace {

// How the learned rule was made and judged, as every learned recommendation says it.
std::string LearnedOpening(std::size_t count) {
    // The text begins with a space because it follows earlier sentences in the paragraph, and it
    // stops after a full stop so that each case can append its own sentence. Only the count varies
    // between cases. The set sizes and hit rates come from the study header's constants, so new
    // figures there change this expectation along with them.
    return " The recommended number of factors, " + std::to_string(count) +
           ", is the most probable count of the accuracy study's learned combination of the "
           "criteria, a retention criterion learned from simulated data of known structure as "
           "Goretzko and B\u00fchner (2020) proposed: gradient-boosted trees (Chen & Guestrin, "
           "2016), trained on " +
           WithThousands(kLearnedTrainingSets) +
           " simulated data sets of known factor structure in Tarvodex's accuracy study, give "
           "each number of factors a calibrated probability from the counts of the criteria "
           "above and features of the data (N, the share of each kind of variable, the ten "
           "largest eigenvalues, their ratios and their margins over parallel analysis's random "
           "ones). On " +
           WithThousands(kLearnedHeldOutSets) +
           " held-out data sets its most probable count was right in " +
           PercentText(kLearnedHeldOutRight) +
           ", parallel analysis (Horn, 1965) of the full Pearson correlation matrix in " +
           PercentText(kParallelHeldOutRight) + ".";
}

// Count is fixed at 5, so a case using this helper unchanged must expect LearnedOpening(5). An
// empty runnerUp or a probability that is not a number can be passed straight through.
Recommendation Learned(double probability, std::optional<std::size_t> runnerUp,
                       double runnerUpProbability, std::string caution = {}) {
    Recommendation learned;
    learned.Count = 5;
    learned.Rule = kLearnedRule;
    learned.Probability = probability;
    learned.RunnerUp = runnerUp;
    learned.RunnerUpProbability = runnerUpProbability;
    learned.Caution = std::move(caution);
    return learned;
}

// One recommendation and the complete text expected for it; name becomes the suffix of the test's
// name.
struct MethodsCase {
    const char* name;
    Recommendation given;
    std::string text;
};

class RecommendationMethodsTest : public testing::TestWithParam<MethodsCase> {};

TEST_P(RecommendationMethodsTest, NamesTheRuleAndItsEvidence) {
    // The comparison covers the whole string, so a changed space, comma or full stop fails as
    // surely as a wrong figure.
    EXPECT_EQ(RecommendationMethodsText(GetParam().given), GetParam().text);
}

// The last argument names each test after its case. GoogleTest requires these names to be unique
// and made of letters and digits, so a new case needs a name without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Rules, RecommendationMethodsTest,
    testing::Values(
        MethodsCase{"LearnedWithRunnerUp", Learned(0.86, 6, 0.1),
                    LearnedOpening(5) +
                        " For these data it gave 5 factors a probability of 86%, the share of "
                        "the study's simulated data sets whose criteria looked like these in "
                        "which that count was right; the runner-up, 6 factors, had 10%."},
        // Nearly sure is not sure, and an unlikely runner-up is not impossible; one factor is
        // said in the singular.
        MethodsCase{"LearnedNearlySure",
                    [] {
                        // The lambda is called on the spot because Learned fixes the count at 5
                        // and this case needs 2. The shares 0.996 and 0.004 would round to 100%
                        // and 0%, so the words "over 99%" and "under 1%" are expected instead.
                        Recommendation sure = Learned(0.996, 1, 0.004);
                        sure.Count = 2;
                        return sure;
                    }(),
                    LearnedOpening(2) +
                        " For these data it gave 2 factors a probability of over 99%, the share "
                        "of the study's simulated data sets whose criteria looked like these in "
                        "which that count was right; the runner-up, 1 factor, had under 1%."},
        // A runner-up whose probability is not a number is left out, not written as one.
        MethodsCase{"LearnedAloneWithCaution",
                    Learned(0.41, 4, std::numeric_limits<double>::quiet_NaN(),
                            "the true number may be higher"),
                    LearnedOpening(5) +
                        " For these data it gave 5 factors a probability of 41%, the share of "
                        "the study's simulated data sets whose criteria looked like these in "
                        "which that count was right; the true number may be higher."},
        MethodsCase{"OutsideTheDesign",
                    [] {
                        // The reason in OutsideDesign is expected word for word inside the
                        // parentheses. No probability is set here, and the text has to say that
                        // none is given.
                        Recommendation outside;
                        outside.Count = 3;
                        outside.Rule = kRecommendationRule;
                        outside.OutsideDesign = "N of 60, below its smallest, 100";
                        return outside;
                    }(),
                    " The recommended number of factors, 3, is the count of parallel analysis "
                    "(Horn, 1965) of the full Pearson correlation matrix against the 95th "
                    "percentile of 1,000 simulated normal data sets, the single criterion that "
                    "found the true number of factors most often in Tarvodex's accuracy study of "
                    "simulated data of known structure. It comes with no probability: these data "
                    "lie outside what the study drew (N of 60, below its smallest, 100), and its "
                    "learned combination of the criteria was neither trained nor judged on data "
                    "like them, so neither that combination's probabilities nor the study's hit "
                    "rates apply to them."},
        MethodsCase{"RuleBeforeTheLearnedOne",
                    [] {
                        // Neither Rule nor OutsideDesign is assigned, so this case depends on
                        // their defaults leading to the older wording. HitRate 0.79 is written as
                        // 79%, Sets 1029 gains its thousands separator, and Items completes the
                        // phrase "data sets with".
                        Recommendation older;
                        older.Count = 2;
                        older.HitRate = 0.79;
                        older.Items = "continuous variables and N of 100 or 250";
                        older.Sets = 1029;
                        return older;
                    }(),
                    " The recommended number of factors, 2, is the count of parallel analysis "
                    "(Horn, 1965) of the full Pearson correlation matrix against the 95th "
                    "percentile of 1,000 simulated normal data sets, the rule that found the true "
                    "number of factors most often in Tarvodex's accuracy study of simulated data "
                    "of known structure: on its held-out data sets with continuous variables and "
                    "N of 100 or 250 it was right in 79% (1,029 data sets)."}),
    [](const testing::TestParamInfo<MethodsCase>& info) { return info.param.name; });

TEST(PercentTextTest, RoundsWithoutMakingCertainOrImpossible) {
    // The pairs sit on both sides of each change of wording. A share of 0.004 rounds to 0 but is
    // not zero, so it reads "under 1%", while 0.005 already reads "1%". At the other end 0.994
    // gives "99%" and 0.995, which would round to 100, gives "over 99%". Only the exact values 0
    // and 1 are expected to give "0%" and "100%".
    const std::pair<double, const char*> cases[] = {
        {0.0, "0%"},    {0.004, "under 1%"}, {0.005, "1%"},        {0.8649, "86%"},
        {0.994, "99%"}, {0.995, "over 99%"}, {0.9999, "over 99%"}, {1.0, "100%"}};
    for (const auto& [share, text] : cases)
        EXPECT_EQ(PercentText(share), text) << share;
}

// The learned rule's references join the list in their alphabetical places; parallel analysis's
// fallback cites neither.
TEST(RecommendationMethodsTest, ListsTheLearnedRulesReferences) {
    // This analysis has three components while the recommendation below says five factors. The
    // mismatch does not matter here, because the assertions look only at references.
    const RetentionAnalysis analysis = AnalyseRetention({2.1, 1.2, 0.3}, 301, {1.3, 1.1, 1.0});
    CriteriaCounts criteria;
    criteria.Recommended = Learned(0.86, 6, 0.1);
    MethodsExtras extras;
    // Criteria holds the address of the local object, so criteria must outlive both MethodsText
    // calls, and the edits made to it further down reach the second call without setting extras
    // again.
    extras.Criteria = &criteria;
    const std::string text = MethodsText(analysis, "", extras);
    // Cutting at the heading keeps citations in the body from satisfying the search. If the
    // heading were absent, find would return npos and substr would throw, which also fails the
    // test.
    const std::string references = text.substr(text.find("\n\nReferences\n"));
    // One unbroken string runs from the end of the preceding entry to the start of Horn's, so it
    // proves the order of the entries and that nothing stands between them.
    EXPECT_NE(references.find(
                  "Mathematical Statistics, 34, 122\u2013148.\n"
                  "Chen, T., & Guestrin, C. (2016). XGBoost: A scalable tree boosting system. In "
                  "Proceedings of the 22nd ACM SIGKDD International Conference on Knowledge "
                  "Discovery and Data Mining (pp. 785\u2013794). New York: ACM.\n"
                  "Goretzko, D., & B\u00fchner, M. (2020). One model to rule them all? Using "
                  "machine learning algorithms to determine the number of factors in exploratory "
                  "factor analysis. Psychological Methods, 25, 776\u2013786.\n"
                  "Horn, J. L. (1965)."),
              std::string::npos)
        << references;

    // Only the rule and the reason change; the probability and runner-up set by Learned remain.
    // The references must therefore follow the rule and not the leftover figures.
    criteria.Recommended->Rule = kRecommendationRule;
    criteria.Recommended->OutsideDesign = "N of 60, below its smallest, 100";
    const std::string fallback = MethodsText(analysis, "", extras);
    // Both searches use the surname with initial, the form of the reference list, and cover the
    // whole text.
    EXPECT_EQ(fallback.find("Chen, T."), std::string::npos);
    EXPECT_EQ(fallback.find("Goretzko, D."), std::string::npos);
    EXPECT_NE(fallback.find("\nHorn, J. L. (1965)."), std::string::npos);
}

} // namespace
} // namespace tarvodex::engine
