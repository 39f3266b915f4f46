// SPDX-License-Identifier: GPL-3.0-or-later
// The number of factors the program recommends, and its evidence. The rule is the one the
// accuracy study (bench/accuracy) chose on its training part: parallel analysis of the full
// Pearson correlation matrix against the 95th percentile of 1,000 simulated normal data sets.
// On 400 training data sets no median or majority of the other criteria found the true number
// more often (the best, 74.8% against its 74.2%), and on ordinal items Pearson correlations did
// as well as polychoric ones (binary items: 70% against 64%), as Cosemans, Rosseel & Gelper (2022)
// found for binary items. Its hit rates on the held-out part are shipped with it, per kind of item
// and size of sample, with a caution where it was right in under 70%.
#pragma once

#include "analysis/prepared_data.h"
#include "engine/criteria.h"
#include "simulation/parallel_analysis.h"

#include <cstdint>
#include <optional>

namespace tarvodex::analysis {

// The kinds of item the study tells apart, as the data's values show them: every variable whole
// numbers with at most 7 values is an item with that many categories.
enum class ItemKind { Continuous, Binary, FewCategories, ManyCategories };

ItemKind KindOfItems(const data::DataSet& data);

// The recommended count for `data` and the held-out hit rate for its kind of items; none for
// Spearman's correlations (not what the study measured) or when the simulation was cancelled.
// `known`: the rule's count from a parallel analysis the caller already ran with its settings.
std::optional<Recommendation> Recommend(const PreparedData& data, std::uint64_t seed,
                                        const SimulationControl& control = {},
                                        std::optional<std::size_t> known = std::nullopt);

// Whether a principal-component parallel analysis with `settings` on `data` is the rule's own, so
// that its count is the recommended one.
bool IsRecommendationRule(const PreparedData& data, const SimulationSettings& settings);

} // namespace tarvodex::analysis
