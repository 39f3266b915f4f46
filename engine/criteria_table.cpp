// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/criteria_table.h"

#include "engine/criteria_catalogue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvodex::engine {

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

// "right in 48% of the same data sets": the criterion's held-out figure on the data sets the
// recommendation's evidence names, or empty without one.
std::string EvidenceNote(const CriteriaCounts& criteria, const std::string& name) {
    if (!criteria.Recommended)
        return {};
    for (const CriterionEvidence& evidence : criteria.Recommended->Criteria)
        if (evidence.Name == name && evidence.Sets > 0)
            return "right in " +
                   std::to_string(std::lround(100.0 * static_cast<double>(evidence.Hits) /
                                              static_cast<double>(evidence.Sets))) +
                   "% of the same data sets";
    return {};
}

// The row with the criterion's evidence before its note.
CriterionRow WithEvidence(const CriteriaCounts& criteria, CriterionRow row,
                          const std::string& evidenceName) {
    const std::string evidence = EvidenceNote(criteria, evidenceName);
    if (!evidence.empty())
        row.Note = evidence + (row.Note.empty() ? "" : "; " + row.Note);
    return row;
}

// Whether a criterion on the eigenvalues has a row: with its count (and its second count), or
// always, saying why it gave none.
bool Shows(const CriterionEntry& entry, std::optional<std::size_t> count,
           std::optional<std::size_t> second) {
    if (entry.Shown == CriterionShown::Always)
        return true;
    return count && (entry.SecondCount == nullptr || second);
}

// Its variant, its second count or why it gave none.
std::string EigenvalueNote(const CriterionEntry& entry, std::optional<std::size_t> count,
                           std::optional<std::size_t> second) {
    if (!count)
        return std::string(entry.Unavailable);
    if (!entry.TableNote.empty())
        return std::string(entry.TableNote);
    if (second)
        return std::string(entry.SecondLabel) + ": " + std::to_string(*second);
    return {};
}

// The name the accuracy study's evidence gives the criterion.
std::string EvidenceName(const RetentionAnalysis& analysis, const CriterionEntry& entry) {
    if (entry.Id == "parallel_analysis" && analysis.Reduced)
        return "Parallel analysis of the reduced matrix";
    return std::string(entry.Name);
}

// A criterion on fitted factor models: its count with its Heywood cases, runs and least count, or
// why it has none.
CriterionRow ModelRow(const CriteriaCounts& criteria, const CriterionEntry& entry,
                      const ModelCriterion& criterion) {
    const std::string name(entry.Name);
    std::string note = criterion.Count                 ? std::string()
                       : criterion.Unavailable.empty() ? std::string("being computed\u2026")
                                                       : criterion.Unavailable;
    if (const std::string heywood = HeywoodText(criterion); !heywood.empty())
        note = heywood + " in its fit";
    if (criterion.Count && entry.Model == &CriteriaCounts::ComparisonData)
        note += std::string(note.empty() ? "" : "; ") + ComparisonDataNote(criterion);
    if (criterion.Count == std::optional<std::size_t>(1) && !entry.LeastCount.empty())
        note += std::string(note.empty() ? "" : "; ") + std::string(entry.LeastCount);
    if (criterion.Count && criteria.ModelSettings.OnPearsonOfItems && entry.FitsPearsonOfItems)
        note += std::string(note.empty() ? "" : "; ") + "fitted the items' Pearson correlations";
    return criterion.Count ? WithEvidence(criteria, {name, criterion.Count, note}, name)
                           : CriterionRow{name, criterion.Count, note};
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
    for (const CriterionEntry& entry : CriteriaCatalogue()) {
        const std::optional<std::size_t> count = entry.Count(analysis, criteria);
        if (entry.Model != nullptr) {
            const ModelCriterion& criterion = criteria.*entry.Model;
            if (criterion.Chosen)
                rows.push_back(ModelRow(criteria, entry, criterion));
            continue;
        }
        const std::optional<std::size_t> second =
            entry.SecondCount ? entry.SecondCount(analysis, criteria) : std::nullopt;
        if (!Shows(entry, count, second))
            continue;
        CriterionRow row{std::string(entry.Name), count, EigenvalueNote(entry, count, second)};
        rows.push_back(entry.StudyEvidence
                           ? WithEvidence(criteria, std::move(row), EvidenceName(analysis, entry))
                           : std::move(row));
    }
    return rows;
}

} // namespace tarvodex::engine
