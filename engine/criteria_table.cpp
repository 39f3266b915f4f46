// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/criteria_table.h"

#include "engine/counted.h"

#include <algorithm>

namespace tarvodex {

namespace {

// Comparison data's populations and samples are random, so its count is the median of several
// runs: how far they spread, and how often the accuracy study's second seed changed the count in
// like cases (bench/accuracy/results/cd-runs-summary.json, held-out data sets: with three runs
// that agreed 3%, with three that differed 51%, with one run 27%).
std::string ComparisonDataNote(const ModelCriterion& criterion) {
    const std::size_t runs = criterion.RunCounts.size();
    if (runs < 2)
        return "another seed changed its count on 27% of the accuracy study's data sets";
    const auto [low, high] =
        std::minmax_element(criterion.RunCounts.begin(), criterion.RunCounts.end());
    if (*low == *high)
        return "the same in each of " + std::to_string(runs) +
               " runs; where they agreed, another seed kept the count on 97% of the accuracy "
               "study's data sets";
    return "the median of " + std::to_string(runs) + " runs (they gave " + std::to_string(*low) +
           " to " + std::to_string(*high) +
           "); where they differed, another seed changed the median on 51% of the accuracy "
           "study's data sets";
}

} // namespace

std::vector<CriterionRow> CriteriaRows(const RetentionAnalysis& analysis,
                                       const CriteriaCounts& criteria) {
    std::vector<CriterionRow> rows;
    if (const auto& recommended = criteria.Recommended)
        rows.push_back(
            {"Recommended", recommended->Count,
             RecommendationEvidence(*recommended) +
                 (recommended->Caution.empty() ? "" : "; uncertain: " + recommended->Caution)});
    if (analysis.HasRandom) {
        rows.push_back({"Interval rule", analysis.RetainedByIntervals,
                        "lower bound above the random eigenvalue"});
        rows.push_back({"Parallel analysis", analysis.RetainedByParallelAnalysis, {}});
    }
    if (criteria.Kaiser)
        rows.push_back({"Kaiser", criteria.Kaiser, "eigenvalues above 1"});
    if (criteria.EmpiricalKaiser)
        rows.push_back({"Empirical Kaiser", criteria.EmpiricalKaiser, {}});
    rows.push_back({"Optimal coordinates", criteria.OptimalCoordinates,
                    criteria.OptimalCoordinates ? std::string() : "needs all p eigenvalues"});
    rows.push_back({"Acceleration factor", criteria.AccelerationFactor, {}});
    if (criteria.MapSquared && criteria.MapFourth)
        rows.push_back(
            {"MAP", criteria.MapSquared, "fourth power: " + std::to_string(*criteria.MapFourth)});
    const std::pair<const char*, const ModelCriterion*> models[] = {
        {"NEST", &criteria.Nest},
        {"Comparison data", &criteria.ComparisonData},
        {"Hull", &criteria.Hull},
        {"SMT", &criteria.SequentialTest}};
    for (const auto& [name, criterion] : models) {
        if (!criterion->Chosen)
            continue;
        std::string note = criterion->Count                 ? std::string()
                           : criterion->Unavailable.empty() ? std::string("being computed\u2026")
                                                            : criterion->Unavailable;
        if (criterion->Count && criterion->HeywoodCases > 0)
            note =
                Counted(criterion->HeywoodCases, "Heywood case", "Heywood cases") + " in its fit";
        if (criterion->Count && criterion == &criteria.ComparisonData)
            note += std::string(note.empty() ? "" : "; ") + ComparisonDataNote(*criterion);
        if (criterion->Count && criteria.ModelSettings.OnPearsonOfItems &&
            criterion != &criteria.ComparisonData)
            note +=
                std::string(note.empty() ? "" : "; ") + "fitted the items' Pearson correlations";
        rows.push_back({name, criterion->Count, note});
    }
    return rows;
}

} // namespace tarvodex
