// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis as one JSON document: settings, components, retained counts and warnings.
#pragma once

#include "analysis/prepared_data.h"
#include "engine/criteria.h"
#include "engine/retention.h"
#include "simulation/bootstrap.h"
#include "simulation/parallel_analysis.h"

#include <ostream>
#include <string>
#include <string_view>

namespace tarvodex::cli {

// What the document adds to the analysis: the simulation's settings when the random eigenvalues
// were simulated, and the counts of the other retention criteria.
struct JsonExtras {
    const simulation::SimulationSettings* Simulation = nullptr;
    const engine::CriteriaCounts* Criteria = nullptr;
    const simulation::SimulationSettings* Permutation =
        nullptr;                                  // a parallel analysis by permutation
    const analysis::PreparedData* Data = nullptr; // the data file read
    bool Reduced = false;                         // the eigenvalues are the data's reduced matrix's
    const simulation::BootstrapSettings* Bootstrap = nullptr; // the bootstrap interval's settings
};

void WriteJson(const engine::RetentionAnalysis& analysis, std::string_view label, std::ostream& out,
               const JsonExtras& extras = {});
std::string WriteJson(const engine::RetentionAnalysis& analysis, std::string_view label);

// The document's "recommended" object, laid out at the depth it has there: the count, the learned
// combination's probability for it and its runner-up (null under parallel analysis's rule), the
// rule, why the data lie outside the accuracy study's design (or null), and the older rule's
// held-out figures (null where they were not measured).
std::string RecommendationJson(const engine::Recommendation& recommended);

} // namespace tarvodex::cli
