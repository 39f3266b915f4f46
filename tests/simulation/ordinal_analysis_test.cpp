// SPDX-License-Identifier: GPL-3.0-or-later
// The ordinal parallel analyses' reference data: permuted and simulated item codes.
#include "data/polychoric.h"
#include "simulation/ordinal_analysis.h"
#include "simulation/permutation.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace tarvodex::simulation {
namespace {

// Three items of four categories, latent correlation .5 between the first two.
data::OrdinalItems SmallItems() {
    std::vector<double> columns;
    const std::size_t n = 120;
    for (std::size_t i = 0; i < n; ++i)
        columns.push_back(static_cast<double>((i * 7) % 4));
    for (std::size_t i = 0; i < n; ++i)
        columns.push_back(static_cast<double>(((i * 7) % 4 + (i % 3 == 0 ? 1 : 0)) % 4));
    for (std::size_t i = 0; i < n; ++i)
        columns.push_back(static_cast<double>((i * 5 + i / 7) % 3));
    return data::CodeOrdinalItems(columns, n, {});
}

// The permutation shuffles the codes exactly as the numeric permutation shuffles values: every
// item keeps its counts, and each replication's eigenvalues are those of the shuffled items'
// polychoric matrix.
TEST(OrdinalAnalysisTest, PermutationKeepsEachItemsCounts) {
    const data::OrdinalItems items = SmallItems();
    const std::vector<double> codes(items.Codes.begin(), items.Codes.end());
    SimulationSettings settings;
    settings.Subjects = 120;
    settings.Variables = 3;
    settings.Replications = 12;
    settings.Criterion = PaCriterion::Mean;
    std::vector<double> mean(3, 0.0);
    for (std::size_t r = 0; r < settings.Replications; ++r) {
        const std::vector<double> shuffled = PermutedOrdinalCodes(items, settings.Seed, r);
        EXPECT_EQ(shuffled, PermutedColumns(codes, 120, 3, settings.Seed, r));
        for (std::size_t j = 0; j < 3; ++j) {
            std::vector<double> before(codes.begin() + j * 120, codes.begin() + (j + 1) * 120);
            std::vector<double> after(shuffled.begin() + j * 120, shuffled.begin() + (j + 1) * 120);
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(before, after);
        }
        double eigenvalues[3];
        ASSERT_TRUE(
            PolychoricEigenvalues(data::CodeOrdinalItems(shuffled, 120, {}), false, eigenvalues));
        for (std::size_t k = 0; k < 3; ++k)
            mean[k] += eigenvalues[k] / static_cast<double>(settings.Replications);
    }
    const SimulationResult result = OrdinalPermutationAnalysis(items, settings);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(result.Mean[k], mean[k], 1e-12);
}

// Normal data cut at the observed thresholds reproduce each item's category shares on average.
TEST(OrdinalAnalysisTest, SimulationKeepsTheCategorySharesOnAverage) {
    const data::OrdinalItems items = SmallItems();
    constexpr std::size_t kReplications = 200;
    for (std::size_t j = 0; j < 3; ++j) {
        const auto k = static_cast<std::size_t>(items.Categories[j]);
        std::vector<double> observed(k, 0.0);
        std::vector<double> simulated(k, 0.0);
        for (std::size_t i = 0; i < 120; ++i)
            observed[static_cast<std::size_t>(items.Codes[j * 120 + i])] += 1.0 / 120.0;
        for (std::size_t r = 0; r < kReplications; ++r) {
            const std::vector<double> codes = SimulatedOrdinalCodes(items, 7, r);
            for (std::size_t i = 0; i < 120; ++i)
                simulated[static_cast<std::size_t>(codes[j * 120 + i])] +=
                    1.0 / (120.0 * kReplications);
        }
        for (std::size_t c = 0; c < k; ++c) {
            // Four standard errors of a share averaged over 24,000 draws.
            const double se =
                std::sqrt(observed[c] * (1.0 - observed[c]) / (120.0 * kReplications));
            EXPECT_NEAR(simulated[c], observed[c], 4.0 * se) << "item " << j << " category " << c;
        }
    }
}

} // namespace
} // namespace tarvodex::simulation
