// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/methods_text.h"

#include <gtest/gtest.h>
#include <string>

namespace tarvodex::engine {
namespace {

struct CountCase {
    const char* name;
    std::vector<double> observed;
    std::vector<double> random;
    std::string sentence;
};

class MethodsTextCountTest : public testing::TestWithParam<CountCase> {};

// The counts are read by reviewers: the verb and the noun agree with the number.
TEST_P(MethodsTextCountTest, CountsAgreeInNumber) {
    const CountCase& c = GetParam();
    const std::string text = MethodsText(AnalyseRetention(c.observed, 301, c.random), "");
    EXPECT_NE(text.find(c.sentence), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, MethodsTextCountTest,
    testing::Values(CountCase{"OneAndOne",
                              {2.945, 0.5},
                              {1.3, 1.2},
                              "By this rule 1 component was retained; parallel analysis alone, "
                              "which keeps a component while its eigenvalue exceeds the random "
                              "one, retained 1 component."},
                    CountCase{"NoneAndTwo",
                              {1.45, 1.3, 0.5},
                              {1.4, 1.25, 1.1},
                              "By this rule 0 components were retained; parallel analysis alone, "
                              "which keeps a component while its eigenvalue exceeds the random "
                              "one, retained 2 components."}),
    [](const auto& info) { return std::string(info.param.name); });

// Every reference listed is cited in the text, with and without random eigenvalues.
TEST(MethodsTextTest, CitesEveryReferenceItLists) {
    for (const bool withRandom : {false, true}) {
        const std::string text = MethodsText(
            AnalyseRetention({2.945, 1.778}, 301,
                             withRandom ? std::vector<double>{1.3, 1.2} : std::vector<double>{}),
            "");
        const std::size_t references = text.find("\n\nReferences\n");
        ASSERT_NE(references, std::string::npos);
        const std::string body = text.substr(0, references);
        EXPECT_NE(body.find("Anderson's (1963)"), std::string::npos);
        EXPECT_NE(body.find("North, Bell, Cahalan, and Moeng (1982)"), std::string::npos);
        EXPECT_EQ(body.find("(Horn, 1965)") != std::string::npos, withRandom);
        EXPECT_EQ(text.find("\nHorn, J. L. (1965)") != std::string::npos, withRandom);
        EXPECT_NE(text.find("\nNorth, G. R."), std::string::npos);
    }
}

// The bootstrap's paragraph: its resamples, seed and percentiles, which components it was used
// for, and the references it cites; with a permutation and the MAP test, theirs too.
TEST(MethodsTextTest, DescribesTheBootstrapPermutationAndMap) {
    IntervalSettings settings;
    settings.Method = IntervalMethod::Bootstrap;
    settings.Level = 90;
    const BootstrapBounds bounds{
        {2.6, 1.6, 0.5}, {3.3, 2.0, 0.8}, {0.2, 0.1, 0.1}, {true, true, false}};
    const RetentionAnalysis analysis =
        AnalyseRetention({2.945, 1.778, 0.7}, 301, {1.3, 1.2, 1.1}, settings, &bounds);
    CriteriaCounts criteria;
    criteria.MapSquared = 2;
    criteria.MapFourth = 3;
    MethodsExtras extras;
    extras.CitesBuja = true;
    extras.Criteria = &criteria;
    extras.BootstrapResamples = 1000;
    extras.BootstrapSeed = 7;
    const std::string text = MethodsText(analysis, "the permutations", extras);
    EXPECT_EQ(text.substr(0, text.find(" Each observed")),
              "Confidence intervals for the eigenvalues were computed by the bootstrap: 1,000 "
              "resamples of the N = 301 rows (seed 7), the eigenvalues of each resample's "
              "correlation matrix, and the 5th and 95th percentiles of each eigenvalue's "
              "resampled values as its 90% interval (Efron & Tibshirani, 1993). The bootstrap is "
              "inconsistent for equal eigenvalues and unreliable for nearly equal ones in finite "
              "samples (Beran & Srivastava, 1985; Hall, Lee, Park, & Paul, 2009), so, by a screen "
              "of this analysis's own, it was used only for components whose percentile intervals "
              "at that level did not overlap those of their neighbours (components 1 and 2); the "
              "others kept the asymptotic interval \u03bb \u00b1 z\u00b7SE, SE = "
              "\u221a(2\u03bb\u00b2/d) with d = N and z = 1.6449, which also assumes distinct "
              "eigenvalues, so that neither interval is reliable for them (after Anderson, "
              "1963).");
    for (const char* cited :
         {"(Horn, 1965; Buja & Eyuboglu, 1992)",
          "Velicer's minimum average partial test retained 2 components with squared partial "
          "correlations (Velicer, 1976) and 3 components with their fourth powers (Velicer, "
          "Eaton, & Fava, 2000).",
          "\nBeran, R., & Srivastava, M. S. (1985).", "\nBuja, A., & Eyuboglu, N. (1992).",
          "\nEfron, B., & Tibshirani, R. J. (1993).",
          "\nHall, P., Lee, Y. K., Park, B. U., & Paul, D. (2009).", "\nVelicer, W. F. (1976).",
          "\nVelicer, W. F., Eaton, C. A., & Fava, J. L. (2000)."})
        EXPECT_NE(text.find(cited), std::string::npos) << cited;
}

// Common factor analysis: factors are counted, Kaiser's rule and the empirical Kaiser criterion
// are left out (the latter said so), and optimal coordinates without all p eigenvalues are said
// not to be computed; the criteria name their gate, Kaiser's rule its source.
TEST(MethodsTextTest, SaysWhichCriteriaApply) {
    RetentionAnalysis factors = AnalyseRetention({1.6, 1.2, 0.3}, 301, {0.4, 0.3, 0.2});
    factors.Factors = true;
    CriteriaCounts criteria;
    criteria.AccelerationFactor = 1;
    MethodsExtras extras;
    extras.Criteria = &criteria;
    const std::string text = MethodsText(factors, "", extras);
    EXPECT_NE(text.find("For comparison, the acceleration factor (Ra\u00eeche, Walls, Magis, "
                        "Riopel, & Blais, 2013; its bend sought only after an eigenvalue at or "
                        "above its random one of parallel analysis, 1 without them) retained 1 "
                        "factor. The optimal coordinates "
                        "were not computed: their line runs to the last of the p eigenvalues, and "
                        "only the first ones were given. The empirical Kaiser criterion is defined "
                        "for the eigenvalues of a full correlation matrix and was not applied to "
                        "the reduced ones."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("By this rule 3 factors were retained"), std::string::npos);
    EXPECT_EQ(text.find("Braeken"), std::string::npos);
    EXPECT_EQ(text.find("Kaiser, H. F."), std::string::npos);

    criteria.Kaiser = 2;
    criteria.EmpiricalKaiser = 2;
    criteria.OptimalCoordinates = 2;
    factors.Factors = false;
    const std::string components = MethodsText(factors, "", extras);
    EXPECT_NE(components.find("For comparison, Kaiser's rule of eigenvalues above 1 (Kaiser, "
                              "1960) retained 2 components, the empirical Kaiser criterion "
                              "(Braeken & van Assen, 2017) retained 2 components, and the optimal "
                              "coordinates and the acceleration factor (Ra\u00eeche, Walls, Magis, "
                              "Riopel, & Blais, 2013; the first counting only eigenvalues at or "
                              "above the random eigenvalues of parallel analysis, the second "
                              "seeking its bend only after an eigenvalue at or above its random "
                              "one; 1 in their place without them) retained 2 components and 1 "
                              "component."),
              std::string::npos)
        << components;
    EXPECT_NE(components.find("\nKaiser, H. F. (1960)."), std::string::npos);
}

// Comparison data run several times: the median with its runs' spread, or that they agreed.
TEST(MethodsTextTest, GivesComparisonDataRunsSpread) {
    const RetentionAnalysis analysis = AnalyseRetention({2.1, 1.2, 0.3}, 301, {1.3, 1.1, 1.0});
    CriteriaCounts criteria;
    criteria.ComparisonData = {true, 8, "", 0, {6, 9, 8}};
    criteria.ModelSettings.ComparisonRuns = 3;
    MethodsExtras extras;
    extras.Criteria = &criteria;
    EXPECT_NE(
        MethodsText(analysis, "", extras)
            .find("\u03b1 = .30; the median of 3 independent runs) retained 8 factors (6 to 9 "
                  "over 3 runs)."),
        std::string::npos)
        << MethodsText(analysis, "", extras);
    criteria.ComparisonData.RunCounts = {8, 8, 8};
    EXPECT_NE(MethodsText(analysis, "", extras)
                  .find("\u03b1 = .30; the median of 3 independent runs) retained 8 factors (in "
                        "each of the 3 runs)."),
              std::string::npos)
        << MethodsText(analysis, "", extras);
}

// A criterion on fitted factor models that gave no count, or could not run, is said with its
// reason, a count whose model has Heywood cases with them; with typed eigenvalues ("needs the
// data") nothing is said of the criteria.
TEST(MethodsTextTest, SaysWhichModelCriteriaGaveNoCount) {
    const RetentionAnalysis analysis = AnalyseRetention({2.1, 1.2, 0.3}, 301, {1.3, 1.1, 1.0});
    CriteriaCounts criteria;
    criteria.Nest = {true, 2, "", 1, {}};
    criteria.ComparisonData = {
        true, std::nullopt, "needs whole rows (not pairwise deletion)", 0, {}};
    criteria.SequentialTest = {true, std::nullopt, "every model up to 1 factor is rejected", 0, {}};
    MethodsExtras extras;
    extras.Criteria = &criteria;
    const std::string text = MethodsText(analysis, "", extras);
    EXPECT_NE(text.find("retained 2 factors (its 2-factor solution has 1 Heywood case). Comparison "
                        "data was not run: it needs whole rows (not "
                        "pairwise deletion). The sequential \u03c7\u00b2 model test gave no count: "
                        "every model up to 1 factor is rejected.\n"),
              std::string::npos)
        << text;

    criteria.Nest = criteria.ComparisonData =
        criteria.SequentialTest = {true, std::nullopt, "needs the data", 0, {}};
    const std::string typed = MethodsText(analysis, "", extras);
    EXPECT_EQ(typed.find("gave no count"), std::string::npos);
    EXPECT_EQ(typed.find("was not run"), std::string::npos);
}

} // namespace
} // namespace tarvodex::engine
