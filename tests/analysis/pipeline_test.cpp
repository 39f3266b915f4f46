// SPDX-License-Identifier: GPL-3.0-or-later
// The pipeline that the window and the command line share: common factor analysis from data sets
// reduced eigenvalues against reduced random ones, principal-component eigenvalues typed under
// common factor analysis are refused, ordinal items get ordinal reference data.
#include "analysis/pipeline.h"

#include <gtest/gtest.h>
#include <memory>

namespace tarvodex::analysis {
namespace {

std::shared_ptr<const PreparedData> Prepared(const char* name, Correlation kind) {
    return std::make_shared<const PreparedData>(PrepareData(
        data::ReadDataFile(std::string(TARVODEX_FIXTURES_DIR "/data/") + name, {}), kind));
}

Request DataRequest(const char* name, Correlation kind, RandomSource source,
                    simulation::PaAnalysis analysis) {
    Request request;
    request.Data = Prepared(name, kind);
    request.Source = source;
    request.Analysis = analysis;
    request.Simulation.Replications = 200;
    return request;
}

struct FactorCase {
    const char* name;
    RandomSource source;
};

class FactorFromDataTest : public testing::TestWithParam<FactorCase> {};

// Before, the observed eigenvalues stayed the full matrix's (summing to p) while the random ones
// were reduced, and every component was retained.
TEST_P(FactorFromDataTest, ComparesReducedWithReduced) {
    const Request request = DataRequest("survey.csv", Correlation::Pearson, GetParam().source,
                                        simulation::PaAnalysis::Factor);
    const Result result = analysis::Run(request);
    ASSERT_EQ(result.FailureMessage, "");
    EXPECT_TRUE(result.Observed.Reduced);
    EXPECT_EQ(result.Observed.Variables, 6u);
    // All six, the last four (negative) without an interval.
    ASSERT_EQ(result.Analysis.Components.size(), 6u);
    EXPECT_NEAR(result.Analysis.Components[0].Interval.Eigenvalue, 1.606093718863560, 1e-12);
    for (const engine::ComponentResult& component : result.Analysis.Components)
        EXPECT_LT(*component.Random, 0.5); // random reduced eigenvalues, near 0
    EXPECT_FALSE(result.Analysis.Components[1].NoInterval);
    EXPECT_TRUE(result.Analysis.Components[2].NoInterval);
    EXPECT_EQ(result.Analysis.RetainedByParallelAnalysis, 2u);
    EXPECT_EQ(result.Analysis.RetainedByIntervals, 2u);
    EXPECT_TRUE(result.Analysis.Factors && result.Analysis.Reduced);
    EXPECT_FALSE(result.Criteria.Kaiser.has_value());
    EXPECT_EQ(result.Analysis.Warnings,
              std::vector<std::string>{"Eigenvalues 3 to 6 are at or below zero, as the last "
                                       "eigenvalues of a reduced correlation matrix usually are: "
                                       "they count among the variables but get no interval and "
                                       "no status."});
}

INSTANTIATE_TEST_SUITE_P(Sources, FactorFromDataTest,
                         testing::Values(FactorCase{"Simulated", RandomSource::Simulate},
                                         FactorCase{"Permuted", RandomSource::Permute}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PipelineTest, TypedPrincipalComponentEigenvaluesAreRefusedUnderFactorAnalysis) {
    Request request;
    request.Subjects = 197;
    request.Typed = {2.2150, 1.8813, 0.5840, 0.4901, 0.4437, 0.3859};
    request.Source = RandomSource::Simulate;
    request.Analysis = simulation::PaAnalysis::Factor;
    // Without the number of variables they could be the first 6 of a larger reduced matrix's.
    EXPECT_EQ(analysis::Run(request).FailureMessage,
              "The eigenvalues add up to 6.0000, about their number (6), as a principal "
              "components analysis's do when they are all there. If they are, choose principal "
              "components; if they are the first of a reduced matrix's, give the number of "
              "variables.");
    request.Variables = 6;
    const Result refused = analysis::Run(request);
    EXPECT_EQ(refused.FailureMessage,
              "The eigenvalues add up to 6.0000, the number of variables (6): these are "
              "principal-component eigenvalues. Choose principal components, or open the data "
              "file so that Tarvodex can compute the reduced matrix's.");
    EXPECT_TRUE(refused.Analysis.Components.empty());
    // With more variables than eigenvalues they are the first of a reduced matrix's.
    request.Variables = 25;
    EXPECT_EQ(analysis::Run(request).FailureMessage, "");
    request.Variables = std::nullopt;
    // Reduced eigenvalues typed (adding up to less than p) are analysed.
    request.Typed = {1.6061, 1.2346, 0.3, 0.2, 0.1, 0.05};
    const Result accepted = analysis::Run(request);
    EXPECT_EQ(accepted.FailureMessage, "");
    EXPECT_EQ(accepted.Analysis.Components.size(), 6u);
    // The same eigenvalues under principal components are analysed as ever.
    request.Typed = {2.2150, 1.8813, 0.5840, 0.4901, 0.4437, 0.3859};
    request.Analysis = simulation::PaAnalysis::Pca;
    EXPECT_EQ(analysis::Run(request).FailureMessage, "");
}

// Ordinal items: the random source keeps their categories and the same estimator, the bootstrap
// recomputes polychoric matrices, and the methods paragraph says so.
TEST(PipelineTest, OrdinalItemsGetOrdinalReferenceData) {
    Request request = DataRequest("ordinal.csv", Correlation::Polychoric, RandomSource::Permute,
                                  simulation::PaAnalysis::Factor);
    request.Interval.Method = engine::IntervalMethod::Bootstrap;
    request.Resamples = 100;
    EXPECT_TRUE(OrdinalReference(request));
    EXPECT_TRUE(BootstrapFor(request).Polychoric && BootstrapFor(request).Reduced);
    const Result result = analysis::Run(request);
    ASSERT_EQ(result.FailureMessage, "");
    EXPECT_EQ(result.RandomSource, "95th percentile of 200 permutations, seed 1, polychoric");
    ASSERT_EQ(result.Analysis.Components.size(), 6u);
    EXPECT_EQ(result.Analysis.RetainedByParallelAnalysis, 2u);
    const std::string methods = MethodsParagraph(request, result);
    EXPECT_TRUE(methods.starts_with(
        "Tarvodex 2.0.0 was used to analyse the eigenvalues of a common factor analysis of the "
        "polychoric correlations of 6 variables from a data file (N = 400 rows). The polychoric "
        "correlations were estimated by the two-step method, thresholds from each "
        "item's marginal proportions and then the maximum-likelihood correlation of each pair "
        "(Olsson, 1979). The eigenvalues are those of the reduced correlation matrix of common "
        "factor analysis, with squared multiple correlations on its diagonal; the asymptotic "
        "standard error is derived for the eigenvalues of a full matrix and not for these, so "
        "their intervals are an approximation. In Tarvodex's accuracy study of simulated data of "
        "known structure, parallel analysis of the reduced matrix found the true number of "
        "factors in 62% of the held-out data sets, that of the full matrix in 73% (with minor "
        "factors carrying 15% of the items' variance, 26% and 64%). Confidence intervals"))
        << methods;
    EXPECT_NE(methods.find("from the 95th percentile of 200 permutations of the data (seed 1), "
                           "each variable shuffled on its own, with the same polychoric "
                           "correlations"),
              std::string::npos)
        << methods;
    EXPECT_NE(methods.find("By this rule 2 factors were retained"), std::string::npos) << methods;
    EXPECT_NE(methods.find("\nGarrido, L. E., Abad, F. J., & Ponsoda, V. (2013)."),
              std::string::npos);
    EXPECT_NE(methods.find("\nOlsson, U. (1979)."), std::string::npos);

    request.Source = RandomSource::Simulate;
    request.Interval.Method = engine::IntervalMethod::Asymptotic;
    const Result simulated = analysis::Run(request);
    EXPECT_EQ(simulated.RandomSource,
              "95th percentile of 200 simulations, seed 1, ordinal data cut at the items' "
              "thresholds");
}

// Binary items whose tetrachoric matrix needed smoothing (binary_smoothed.R): parallel analysis of
// the reduced matrix finds the three factors of the model, as R's psych::fa.parallel does with
// principal components and with Pearson correlations; with the squared multiple correlations
// taken from the exact inverse of the smoothed matrix it kept 16.
TEST(PipelineTest, SmoothedBinaryItemsKeepTheirFactorCount) {
    const Request request = DataRequest("binary_smoothed.csv", Correlation::Polychoric,
                                        RandomSource::Simulate, simulation::PaAnalysis::Factor);
    const Result result = analysis::Run(request);
    ASSERT_EQ(result.FailureMessage, "");
    EXPECT_EQ(ParallelCount(result), std::optional<std::size_t>(3));
    // Every item binary: tetrachoric wherever the correlations are named.
    EXPECT_NE(MethodsParagraph(request, result)
                  .find("cut at each item's observed thresholds and analysed with tetrachoric "
                        "correlations"),
              std::string::npos);
}

// A large N is written one way throughout the paragraph: with thousands separators.
TEST(PipelineTest, MethodsParagraphWritesLargeCountsOneWay) {
    Request typed;
    typed.Subjects = 2436;
    typed.Typed = {2.945, 1.778, 1.396, 0.717, 0.629, 0.535, 0.478, 0.289, 0.251};
    typed.Source = RandomSource::Simulate;
    const std::string paragraph = MethodsParagraph(typed, analysis::Run(typed));
    EXPECT_NE(paragraph.find("simulated normal data sets (seed 1) with 2,436 subjects and 9 "
                             "variables"),
              std::string::npos);
    EXPECT_EQ(paragraph.find("2436"), std::string::npos) << paragraph;
}

// The methods paragraph word for word, as the window copies it and tarvodex-cli --format methods
// prints it: typed eigenvalues with a simulated parallel analysis, and a data file permuted.
TEST(PipelineTest, MethodsParagraphWordForWord) {
    Request typed;
    typed.Subjects = 301;
    typed.Typed = {2.945, 1.778, 1.396, 0.717, 0.629, 0.535, 0.478, 0.289, 0.251};
    typed.Source = RandomSource::Simulate;
    EXPECT_EQ(MethodsParagraph(typed, analysis::Run(typed)),
              "Tarvodex 2.0.0 was used to analyse the eigenvalues of a principal components a"
              "nalysis of 9 variables with N = 301 subjects. Confidence intervals for the eig"
              "envalues were computed from their asymptotic standard errors, SE = \u221a(2"
              "\u03bb\u00b2/d) with d = N and N = 301 subjects, as 95% intervals \u03bb "
              "\u00b1 z\u00b7SE, with z = 1.96, an approximation after Anderson's (1963) resu"
              "lt for the distinct eigenvalues of a covariance matrix of normal data. Each ob"
              "served eigenvalue was compared with the random eigenvalue of the same rank fro"
              "m the 95th percentile of 1,000 simulated normal data sets (seed 1) with 301 su"
              "bjects and 9 variables (Horn, 1965; Glorfeld, 1995); by this interval rule, a "
              "heuristic without an established error rate, a component was counted as retain"
              "ed when the random eigenvalue lay below the whole interval of the observed one"
              ". By this rule 3 components were retained; parallel analysis alone, which keep"
              "s a component while its eigenvalue exceeds the random one, retained 3 componen"
              "ts. Neighbouring eigenvalues whose intervals overlap were flagged, as their co"
              "mponents may not be told apart: a stricter variant of the rule of North, Bell,"
              " Cahalan, and Moeng (1982), which compares the spacing of two eigenvalues with"
              " one sampling error \u03bb\u221a(2/N). For comparison, Kaiser's rule of eigenv"
              "alues above 1 (Kaiser, 1960) retained 3 components, the empirical Kaiser crite"
              "rion (Braeken & van Assen, 2017) retained 3 components, and the optimal coordi"
              "nates and the acceleration factor (Ra\u00eeche, Walls, Magis, Riopel, & Blais,"
              " 2013; the first counting only eigenvalues at or above the random eigenvalues "
              "of parallel analysis, the second seeking its bend only after an eigenvalue at "
              "or above its random one; 1 in their place without them) retained 3 components "
              "and 1 component.\n\nReferences\nAnderson, T. W."
              " (1963). Asymptotic theory for principal component analysis. Annals of Mathema"
              "tical Statistics, 34, 122\u2013148.\nBraeken, J., & van Assen, M. A. L. M. (20"
              "17). An empirical Kaiser criterion. Psychological Methods, 22, 450\u2013466.\n"
              "Glorfeld, L. W. (1995). An improvement on Horn's parallel analysis methodology"
              " for selecting the correct number of factors to retain. Educational and Psycho"
              "logical Measurement, 55, 377\u2013393.\nHorn, J. L. (1965). A rationale and te"
              "st for the number of factors in factor analysis. Psychometrika, 30, 179\u20131"
              "85.\nKaiser, H. F. (1960). The application of electronic computers to factor a"
              "nalysis. Educational and Psychological Measurement, 20, 141\u2013151.\nNorth, "
              "G. R., Bell, T. L., Cahalan, R. F., & Moeng, F. J. (1982). Sampling errors in "
              "the estimation of empirical orthogonal functions. Monthly Weather Review, 110,"
              " 699\u2013706.\nRa\u00eeche, G., Walls, T. A., Magis, D., Riopel, M., & Blais,"
              " J.-G. (2013). Non-graphical solutions for Cattell's scree test. Methodology, "
              "9, 23\u201329.\n");

    Request permuted = DataRequest("survey.csv", Correlation::Pearson, RandomSource::Permute,
                                   simulation::PaAnalysis::Pca);
    EXPECT_EQ(MethodsParagraph(permuted, analysis::Run(permuted)),
              "Tarvodex 2.0.0 was used to analyse the eigenvalues of a principal components a"
              "nalysis of the Pearson correlations of 6 variables from a data file (N = 197 r"
              "ows; 3 of 200 rows with missing values were left out listwise). Confidence int"
              "ervals for the eigenvalues were computed from their asymptotic standard errors"
              ", SE = \u221a(2\u03bb\u00b2/d) with d = N and N = 197 subjects, as 95% interva"
              "ls \u03bb \u00b1 z\u00b7SE, with z = 1.96, an approximation after Anderson's ("
              "1963) result for the distinct eigenvalues of a covariance matrix of normal dat"
              "a. Each observed eigenvalue was compared with the random eigenvalue of the sam"
              "e rank from the 95th percentile of 200 permutations of the data (seed 1), each"
              " variable shuffled on its own (Horn, 1965; Buja & Eyuboglu, 1992; Glorfeld, 19"
              "95); by this interval rule, a heuristic without an established error rate, a c"
              "omponent was counted as retained when the random eigenvalue lay below the whol"
              "e interval of the observed one. By this rule 2 components were retained; paral"
              "lel analysis alone, which keeps a component while its eigenvalue exceeds the r"
              "andom one, retained 2 components. Neighbouring eigenvalues whose intervals ove"
              "rlap were flagged, as their components may not be told apart: a stricter varia"
              "nt of the rule of North, Bell, Cahalan, and Moeng (1982), which compares the s"
              "pacing of two eigenvalues with one sampling error \u03bb\u221a(2/N). For compa"
              "rison, Kaiser's rule of eigenvalues above 1 (Kaiser, 1960) retained 2 componen"
              "ts, the empirical Kaiser criterion (Braeken & van Assen, 2017) retained 2 comp"
              "onents, and the optimal coordinates and the acceleration factor (Ra\u00eeche, "
              "Walls, Magis, Riopel, & Blais, 2013; the first counting only eigenvalues at or "
              "above the random eigenvalues of parallel analysis, the second seeking its bend "
              "only after an eigenvalue at or above its random one; 1 in their place without "
              "them) retained 0 components and 2 components."
              " Velicer's minimum average partial test retained 2 components with squared par"
              "tial correlations (Velicer, 1976) and 2 components with their fourth powers (V"
              "elicer, Eaton, & Fava, 2000).\n\nReferences\nAnderson, T. W. (1963). Asymptoti"
              "c theory for principal component analysis. Annals of Mathematical Statistics, "
              "34, 122\u2013148.\nBraeken, J., & van Assen, M. A. L. M. (2017). An empirical "
              "Kaiser criterion. Psychological Methods, 22, 450\u2013466.\nBuja, A., & Eyubog"
              "lu, N. (1992). Remarks on parallel analysis. Multivariate Behavioral Research,"
              " 27, 509\u2013540.\nGlorfeld, L. W. (1995). An improvement on Horn's parallel "
              "analysis methodology for selecting the correct number of factors to retain. Ed"
              "ucational and Psychological Measurement, 55, 377\u2013393.\nHorn, J. L. (1965)"
              ". A rationale and test for the number of factors in factor analysis. Psychomet"
              "rika, 30, 179\u2013185.\nKaiser, H. F. (1960). The application of electronic c"
              "omputers to factor analysis. Educational and Psychological Measurement, 20, 14"
              "1\u2013151.\nNorth, G. R., Bell, T. L., Cahalan, R. F., & Moeng, F. J. (1982)."
              " Sampling errors in the estimation of empirical orthogonal functions. Monthly "
              "Weather Review, 110, 699\u2013706.\nRa\u00eeche, G., Walls, T. A., Magis, D., "
              "Riopel, M., & Blais, J.-G. (2013). Non-graphical solutions for Cattell's scree"
              " test. Methodology, 9, 23\u201329.\nVelicer, W. F. (1976). Determining the num"
              "ber of components from the matrix of partial correlations. Psychometrika, 41, "
              "321\u2013327.\nVelicer, W. F., Eaton, C. A., & Fava, J. L. (2000). Construct e"
              "xplication through factor or component analysis: A review and evaluation of al"
              "ternative procedures for determining the number of factors or components. In R"
              ". D. Goffin & E. Helmes (Eds.), Problems and solutions in human assessment (pp"
              ". 41\u201371). Boston: Kluwer.\n");
}

// The criteria on fitted factor models in the methods paragraph: each with its reference and
// settings, counted in factors, and their references in the list.
TEST(PipelineTest, MethodsParagraphReportsTheModelCriteria) {
    Request request = DataRequest("survey.csv", Correlation::Pearson, RandomSource::Permute,
                                  simulation::PaAnalysis::Pca);
    request.ModelCriteria = ModelCriteriaChoice::All();
    const Result result = analysis::Run(request);
    EXPECT_EQ(engine::AgreementLine(result.Criteria, ParallelCount(result)),
              "NEST, CD, PA, MAP, Hull and SMT: 2");
    ASSERT_TRUE(result.Criteria.Recommended);
    EXPECT_EQ(result.Criteria.Recommended->Count, 2u);
    const std::string text = MethodsParagraph(request, result);
    const std::string sentence =
        " On fitted factor models, with seed 1, the next eigenvalue sufficiency test (NEST; Achim, "
        "2017; 1,000 data sets per step from the fitted maximum likelihood model, \u03b1 = .05) "
        "retained 2 factors, comparison data (Ruscio & Roche, 2012; 500 samples per step from "
        "populations of 10,000 cases that keep each variable's distribution, generated by the "
        "algorithm of Ruscio & Kaczetow, 2008; \u03b1 = .30; the median of 3 independent runs) "
        "retained 2 factors (in each of the 3 runs), the Hull method "
        "(Lorenzo-Seva, Timmerman, & Kiers, 2011; maximum likelihood fits of 0 to 3 factors, CFI "
        "against the number of parameters) retained 2 factors, and the sequential \u03c7\u00b2 "
        "model test of the maximum likelihood fits (Auerswald & Moshagen, 2019; \u03b1 = .05) "
        "retained 2 factors. The recommended number of factors, 2, is the count of parallel "
        "analysis (Horn, 1965) of the full Pearson correlation matrix against the 95th percentile "
        "of 1,000 simulated normal data sets, the single criterion that found the true number of "
        "factors most often in Tarvodex's accuracy study of simulated data of known structure. It "
        "comes with no probability: these data lie outside what the study drew (random "
        "eigenvalues from permutations: the study's were simulated), and its learned combination "
        "of the criteria was neither trained nor judged on data like them, so neither that "
        "combination's probabilities nor the study's hit rates apply to them.\n\nReferences\n"
        "Achim, A. (2017). Testing the number of required "
        "dimensions in exploratory factor analysis. The Quantitative Methods for Psychology, 13, "
        "64\u201374.\nAnderson";
    EXPECT_NE(text.find(sentence), std::string::npos) << text;
    for (const char* reference :
         {"\nAuerswald, M., & Moshagen, M. (2019).",
          "\nLorenzo-Seva, U., Timmerman, M. E., & Kiers", "\nRuscio, J., & Kaczetow, W. (2008).",
          "\nRuscio, J., & Roche, B. (2012)."})
        EXPECT_NE(text.find(reference), std::string::npos) << reference;
    // Where the study found the rule unreliable for such data, the paragraph says so.
    Result uncertain = result;
    uncertain.Criteria.Recommended->OutsideDesign.clear();
    uncertain.Criteria.Recommended->Items = "continuous variables and N of 100 or 250";
    uncertain.Criteria.Recommended->HitRate = 23.0 / 29;
    uncertain.Criteria.Recommended->Sets = 29;
    uncertain.Criteria.Recommended->Caution = "more subjects would make the count more certain";
    EXPECT_NE(MethodsParagraph(request, uncertain)
                  .find("it was right in 79% (29 data sets); more subjects would make the count "
                        "more certain.\n\nReferences"),
              std::string::npos);
    // Beyond the study's design it names the reason, and no figure or probability.
    Result outside = result;
    outside.Criteria.Recommended->OutsideDesign = "N of 60, below its smallest, 100";
    EXPECT_NE(MethodsParagraph(request, outside)
                  .find("simulated data of known structure. It comes with no probability: these "
                        "data lie outside what the study drew (N of 60, below its smallest, 100), "
                        "and its learned combination of the criteria was neither trained nor "
                        "judged on data like them, so neither that combination's probabilities "
                        "nor the study's hit rates apply to them.\n\nReferences"),
              std::string::npos);
}

// Ordinal items analysed with polychoric correlations: NEST, Hull and SMT fit the items' Pearson
// correlations (the same counts as a Pearson analysis of the file gets), and the methods paragraph
// says so. On the polychoric matrix the χ² test rejected every model of these two-factor items.
TEST(PipelineTest, ModelCriteriaOfOrdinalItemsFitPearsonCorrelations) {
    const auto pearson = Prepared("ordinal.csv", Correlation::Pearson);
    const auto polychoric = Prepared("ordinal.csv", Correlation::Polychoric);
    const ModelCriteriaChoice choice{true, false, true, true};
    const ModelCriteriaResult expected = RunModelCriteria(pearson.get(), choice, {}, 2);
    const ModelCriteriaResult got = RunModelCriteria(polychoric.get(), choice, {}, 2);
    EXPECT_EQ(got.Nest.Count, expected.Nest.Count);
    EXPECT_EQ(got.Hull.Count, expected.Hull.Count);
    EXPECT_EQ(got.SequentialTest.Count, std::optional<std::size_t>(2));
    EXPECT_TRUE(got.Settings.OnPearsonOfItems);
    EXPECT_FALSE(expected.Settings.OnPearsonOfItems);

    Request request = DataRequest("ordinal.csv", Correlation::Polychoric, RandomSource::Simulate,
                                  simulation::PaAnalysis::Pca);
    request.ModelCriteria = choice;
    const Result result = analysis::Run(request);
    EXPECT_NE(MethodsParagraph(request, result)
                  .find(" On fitted factor models, fitted to the items' Pearson correlations "
                        "because the references of these criteria assume continuous normal data "
                        "and over-extract on ordinal correlation matrices, with seed 1, the next "
                        "eigenvalue sufficiency test"),
              std::string::npos);
}

// Typed eigenvalues have no correlation matrix: every model criterion says it needs the data.
TEST(PipelineTest, ModelCriteriaNeedTheData) {
    Request request;
    request.Subjects = 301;
    request.Typed = {2.945, 1.778, 1.396, 0.717, 0.629, 0.535, 0.478, 0.289, 0.251};
    request.ModelCriteria = ModelCriteriaChoice::All();
    const Result result = analysis::Run(request);
    for (const engine::ModelCriterion* criterion :
         {&result.Criteria.Nest, &result.Criteria.ComparisonData, &result.Criteria.Hull,
          &result.Criteria.SequentialTest}) {
        EXPECT_TRUE(criterion->Chosen);
        EXPECT_FALSE(criterion->Count);
        EXPECT_EQ(criterion->Unavailable, "needs the data");
    }
}

} // namespace
} // namespace tarvodex::analysis
