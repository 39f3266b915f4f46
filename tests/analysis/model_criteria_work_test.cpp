// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar's total for the criteria on fitted models: what the run then counts, the
// recommendation's own parallel analysis only where it simulates one.
#include "analysis/runner.h"
#include "tests/analysis/one_factor_data.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

namespace tarvodex::analysis {
namespace {

// One strong factor of three continuous items, N of 300, from a fixed stream of normal values:
// NEST tests the most it may (two factors) and comparison data its one, as the total assumes.
std::shared_ptr<const PreparedData> ThreeItems() {
    return std::make_shared<const PreparedData>(
        PrepareData(OneFactorData(300, 3, 11), Correlation::Pearson));
}

struct WorkCase {
    const char* Name;
    simulation::PaAnalysis Analysis;
    std::size_t Total; // NEST 2 × 1,000, comparison data 1 × 500 × 3 runs, the rule's 1,000
};

class ModelCriteriaWorkTest : public testing::TestWithParam<WorkCase> {};

TEST_P(ModelCriteriaWorkTest, TheTotalIsWhatTheRunCounts) {
    Request request;
    request.Data = ThreeItems();
    request.Source = RandomSource::Simulate;
    request.Analysis = GetParam().Analysis;
    request.ModelCriteria = ModelCriteriaChoice::All();
    Runner runner(request, Asker::CommandLine);
    ASSERT_EQ(runner.Prepare(), "");
    ASSERT_TRUE(runner.RandomStage());
    const Result& result = runner.Assemble();
    ASSERT_EQ(result.FailureMessage, "");
    std::atomic<std::size_t> done{0};
    simulation::SimulationControl control;
    control.Done = &done;
    const std::size_t total = runner.CriteriaWork();
    ASSERT_TRUE(runner.Criteria(control));
    ASSERT_EQ(result.Criteria.Nest.Count, 1u); // the count the data were drawn for
    EXPECT_EQ(done.load(), total);
    EXPECT_EQ(total, GetParam().Total);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ModelCriteriaWorkTest,
    testing::Values(
        // The run's parallel analysis is the rule's: the recommendation simulates none.
        WorkCase{"RuleRun", simulation::PaAnalysis::Pca, 2000 + 1500},
        // Of the reduced matrix: the recommendation simulates the rule's 1,000 data sets.
        WorkCase{"FactorAnalysis", simulation::PaAnalysis::Factor, 2000 + 1500 + 1000}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace tarvodex::analysis
