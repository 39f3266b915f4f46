// SPDX-License-Identifier: GPL-3.0-or-later
// The retention criteria that compare fitted factor models, run on a prepared data set: NEST,
// Hull and the sequential χ² test on its correlation matrix (of the kind chosen), comparison data
// on its rows (Pearson correlations of the values, or of their ranks for Spearman). With typed
// eigenvalues there is no matrix, so none of them runs; comparison data needs whole rows.
#pragma once

#include "analysis/prepared_data.h"
#include "engine/criteria.h"
#include "simulation/parallel_analysis.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarvodex::analysis {

struct ModelCriteriaChoice {
    bool Nest = false;
    bool ComparisonData = false;
    bool Hull = false;
    bool SequentialTest = false;

    static ModelCriteriaChoice All() { return {true, true, true, true}; }
    bool Any() const { return Nest || ComparisonData || Hull || SequentialTest; }
};

inline constexpr const char* kNeedsTheData = "needs the data";
inline constexpr const char* kNeedsWholeRows = "needs whole rows (not pairwise deletion)";
inline constexpr const char* kNeedsWholeRowsFiml =
    "needs whole rows (not full-information maximum likelihood)";
inline constexpr const char* kNeedsRows = "needs the data's rows (not a correlation matrix)";

struct ModelCriteriaResult {
    engine::ModelCriterion Nest, ComparisonData, Hull, SequentialTest;
    std::vector<double> HullFits; // each model Hull fitted: its CFI, from 0 factors on
    std::optional<engine::Recommendation> Recommended;
    engine::ModelCriteriaSettings Settings;
    bool Cancelled = false;
};

// Hull's J: the parallel analysis's count plus one (where there is none, the largest k with
// degrees of freedom left).
std::size_t HullMost(std::size_t variables, std::optional<std::size_t> parallel);

// Runs the chosen criteria on `data` (null: typed eigenvalues, each then "needs the data").
// control.Done counts NEST's replications and comparison data's samples. The recommendation,
// which reads every criterion's count, is RunModelCriteriaFor's (analysis/pipeline.h).
ModelCriteriaResult RunModelCriteria(const PreparedData* data, const ModelCriteriaChoice& choice,
                                     engine::ModelCriteriaSettings settings,
                                     std::optional<std::size_t> parallel,
                                     const simulation::SimulationControl& control = {});

// About how many replications and samples a run takes, for a progress bar: each simulated method
// for as many steps as the parallel analysis's count plus two, or as it tests at most.
std::size_t ModelCriteriaWork(const PreparedData& data, const ModelCriteriaChoice& choice,
                              const engine::ModelCriteriaSettings& settings,
                              std::optional<std::size_t> parallel);

void ApplyModelCriteria(const ModelCriteriaResult& result, engine::CriteriaCounts& criteria);

// A key that tells runs apart (for the window's cache of results).
std::string ModelCriteriaKey(const ModelCriteriaChoice& choice,
                             const engine::ModelCriteriaSettings& settings,
                             std::optional<std::size_t> parallel);

} // namespace tarvodex::analysis
