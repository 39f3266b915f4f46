// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar's total for the criteria on fitted models: what the run then counts, the
// recommendation's own parallel analysis only where it simulates one.
#include "analysis/runner.h"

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
    constexpr std::size_t rows = 300, items = 3;
    std::uint64_t state = 11;
    const auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
    };
    const auto normal = [&uniform] { // Box-Muller
        const double u = uniform(), v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    };
    data::DataSet data;
    std::vector<double> factor(rows);
    for (double& f : factor)
        f = normal();
    for (std::size_t j = 0; j < items; ++j) {
        data.Names.push_back("item" + std::to_string(j + 1));
        for (std::size_t i = 0; i < rows; ++i)
            data.Values.push_back(0.8 * factor[i] + 0.6 * normal());
    }
    data.StoredRows = data.Rows = rows;
    return std::make_shared<const PreparedData>(PrepareData(std::move(data), Correlation::Pearson));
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
