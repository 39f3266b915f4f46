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

Request DataRequest(const char* name, Correlation kind, RandomSource source, PaAnalysis analysis) {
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
    const Request request =
        DataRequest("survey.csv", Correlation::Pearson, GetParam().source, PaAnalysis::Factor);
    const Result result = analysis::Run(request);
    ASSERT_EQ(result.FailureMessage, "");
    EXPECT_TRUE(result.Observed.Reduced);
    EXPECT_EQ(result.Observed.Variables, 6u);
    ASSERT_EQ(result.Analysis.Components.size(), 2u);
    EXPECT_NEAR(result.Analysis.Components[0].Interval.Eigenvalue, 1.606093718863560, 1e-12);
    for (const ComponentResult& component : result.Analysis.Components)
        EXPECT_LT(*component.Random, 0.5); // random reduced eigenvalues, near 0
    EXPECT_EQ(result.Analysis.RetainedByParallelAnalysis, 2u);
    EXPECT_TRUE(result.Analysis.Factors && result.Analysis.Reduced);
    EXPECT_FALSE(result.Criteria.Kaiser.has_value());
    EXPECT_TRUE(result.Analysis.Warnings.empty());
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
    request.Analysis = PaAnalysis::Factor;
    const Result refused = analysis::Run(request);
    EXPECT_EQ(refused.FailureMessage,
              "The eigenvalues add up to 6.0000, the number of variables (6): these are "
              "principal-component eigenvalues. Choose principal components, or open the data "
              "file so that Tarvodex can compute the reduced matrix's.");
    EXPECT_TRUE(refused.Analysis.Components.empty());
    // Reduced eigenvalues typed (adding up to less than p) are analysed.
    request.Typed = {1.6061, 1.2346, 0.3, 0.2, 0.1, 0.05};
    const Result accepted = analysis::Run(request);
    EXPECT_EQ(accepted.FailureMessage, "");
    EXPECT_EQ(accepted.Analysis.Components.size(), 6u);
    // The same eigenvalues under principal components are analysed as ever.
    request.Typed = {2.2150, 1.8813, 0.5840, 0.4901, 0.4437, 0.3859};
    request.Analysis = PaAnalysis::Pca;
    EXPECT_EQ(analysis::Run(request).FailureMessage, "");
}

// Ordinal items: the random source keeps their categories and the same estimator, the bootstrap
// recomputes polychoric matrices, and the methods paragraph says so.
TEST(PipelineTest, OrdinalItemsGetOrdinalReferenceData) {
    Request request = DataRequest("ordinal.csv", Correlation::Polychoric, RandomSource::Permute,
                                  PaAnalysis::Factor);
    request.Interval.Method = IntervalMethod::Bootstrap;
    request.Resamples = 100;
    EXPECT_TRUE(OrdinalReference(request));
    EXPECT_TRUE(BootstrapFor(request).Polychoric && BootstrapFor(request).Reduced);
    const Result result = analysis::Run(request);
    ASSERT_EQ(result.FailureMessage, "");
    EXPECT_EQ(result.RandomSource, "95th percentile of 200 permutations, seed 1, polychoric");
    ASSERT_EQ(result.Analysis.Components.size(), 3u);
    EXPECT_EQ(result.Analysis.RetainedByParallelAnalysis, 2u);
    const std::string methods = MethodsParagraph(request, result);
    EXPECT_TRUE(methods.starts_with(
        "Polychoric correlations were estimated by the two-step method, thresholds from each "
        "item's marginal proportions and then the maximum-likelihood correlation of each pair "
        "(Olsson, 1979). The eigenvalues are those of the reduced correlation matrix of common "
        "factor analysis, with squared multiple correlations on its diagonal; the asymptotic "
        "standard error is an approximation for them, as it is derived for the eigenvalues of a "
        "full matrix. Confidence intervals"))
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
    request.Interval.Method = IntervalMethod::Asymptotic;
    const Result simulated = analysis::Run(request);
    EXPECT_EQ(simulated.RandomSource,
              "95th percentile of 200 simulations, seed 1, ordinal data cut at the items' "
              "thresholds");
}

} // namespace
} // namespace tarvodex::analysis
