// SPDX-License-Identifier: GPL-3.0-or-later
// Every retention criterion the program counts with, once: its names, JSON key, references, help
// paragraphs, where its count comes from and why it may have none. The Criteria tab, the retention
// window's summary, the JSON's counts, the methods paragraph's references and the help loop over
// it. What still names criteria one by one does so for a reason of its own: the methods
// paragraph's sentences (each with its settings), the JSON's settings of the model criteria, the
// agreement line (its own short names and ranking) and the learned combination's features (the
// order it was trained on).
#pragma once

#include "engine/criteria.h"
#include "engine/retention.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvodex::engine {

// When a criterion has a row in the Criteria tab and a place in the summary.
enum class CriterionShown {
    WithCount,  // only when it gave a count (needs random eigenvalues, a data file …)
    Always,     // always, with why it gave none
    WhenChosen, // a criterion on fitted factor models: when asked for
};

// Where the help dialog explains it.
enum class HelpSection {
    Status,            // the interval rule's statuses
    RandomEigenvalues, // parallel analysis
    OtherCriteria,     // the criteria on the eigenvalues alone (and MAP)
    FittedModels,      // the criteria on fitted factor models
};

using CriterionCount = std::optional<std::size_t> (*)(const RetentionAnalysis&,
                                                      const CriteriaCounts&);

struct CriterionEntry {
    std::string_view Id;        // "nest"
    std::string_view Name;      // the Criteria tab's row: "NEST", "Comparison data"
    std::string_view ShortName; // inside the summary's sentence: "comparison data"
    std::string_view JsonKey;   // in the JSON's "criteria" object
    CriterionCount Count;
    // A second count the criterion reports beside its own (MAP's with fourth powers): its JSON
    // key, its label in the Criteria tab and the summary, and where it comes from.
    std::string_view SecondJsonKey = {};
    std::string_view SecondLabel = {};
    CriterionCount SecondCount = nullptr;
    CriterionShown Shown = CriterionShown::WithCount;
    // Why it gave no count, where it is shown without one (CriterionShown::Always).
    std::string_view Unavailable = {};
    // The Criteria tab's note beside its count: "eigenvalues above 1".
    std::string_view TableNote = {};
    // The accuracy study measured how often it was right (the interval rule it did not).
    bool StudyEvidence = true;
    // A criterion on fitted factor models: its count, its reason for none, its Heywood cases.
    ModelCriterion CriteriaCounts::*Model = nullptr;
    // The methods paragraph's name for it where it gave no count ("The Hull method").
    std::string_view MethodsName = {};
    // The Criteria tab's note where its count is 1 and it cannot give 0 (on noise the other
    // criteria may find none, so its 1 says less).
    std::string_view LeastCount = {};
    // It fits the items' Pearson correlations where the analysis takes their polychoric ones.
    bool FitsPearsonOfItems = false;
    // The references the methods paragraph lists when it gave a count (APA style).
    std::span<const std::string_view> Citations = {};
    HelpSection Help = HelpSection::OtherCriteria;
    // Its paragraphs in the help dialog (HTML).
    std::string_view HelpText = {};
};

// In the order of the Criteria tab, the summary and the JSON.
std::span<const CriterionEntry> CriteriaCatalogue();

// The entry with this id; the program's own ids only.
const CriterionEntry& CatalogueEntry(std::string_view id);

// "2 Heywood cases": the uniquenesses at the lower bound in the fit of a fitted criterion's
// count, or empty where it has no count or none of them. The Criteria tab, the summary and the
// methods paragraph each say it around these words.
std::string HeywoodText(const ModelCriterion& criterion);

} // namespace tarvodex::engine
