// SPDX-License-Identifier: GPL-3.0-or-later
// Every criterion's count in one compact table, the recommended number first: what the retention
// window's Criteria tab shows, so that the counts can be compared at a glance.
#pragma once

#include "engine/criteria.h"
#include "engine/retention.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvodex::engine {

struct CriterionRow {
    std::string Name;                 // "Parallel analysis", "NEST" …
    std::optional<std::size_t> Count; // none when the criterion gave none
    std::string Note;                 // its variant, a Heywood case, or why there is no count
};

// The rows in the summary's order: the recommendation, the interval rule and parallel analysis
// (with random eigenvalues), Kaiser, empirical Kaiser, optimal coordinates, the acceleration
// factor, MAP, then the criteria on fitted factor models that were asked for.
std::vector<CriterionRow> CriteriaRows(const RetentionAnalysis& analysis,
                                       const CriteriaCounts& criteria);

} // namespace tarvodex::engine
