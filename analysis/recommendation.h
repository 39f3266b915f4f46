// SPDX-License-Identifier: GPL-3.0-or-later
// The number of factors the program recommends, and its evidence. Where the run is the study's
// default run (bench/accuracy: principal components of Pearson correlations, parallel analysis
// against the 95th percentile of 1,000 simulated normal data sets, every criterion on fitted
// models with its default settings) on data within what the study's wide part drew, the count is
// the most probable one of the learned combination of the criteria (learned_recommendation.h),
// with its calibrated probability and the runner-up. Elsewhere the learned probability would
// speak of other data, and the count is the parallel analysis of the full Pearson correlation
// matrix with the reason and no probability.
#pragma once

#include "analysis/pipeline.h"
#include "analysis/prepared_data.h"
#include "engine/criteria.h"
#include "simulation/parallel_analysis.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarvodex::analysis {

// The kinds of item the study tells apart, as the data's values show them: every variable whole
// numbers with at most 7 values is an item with that many categories.
enum class ItemKind { Continuous, Binary, FewCategories, ManyCategories };

ItemKind KindOfItems(const data::DataSet& data);

// The recommendation of `run`, the result of `request` with every model criterion it ran applied;
// none for typed eigenvalues, for Spearman's correlations (not what the study measured) or when
// the simulation of parallel analysis's count was cancelled. A run other than the study's default
// one simulates the rule's parallel analysis unless its own is the rule's.
std::optional<engine::Recommendation> Recommend(const Request& request, const Result& run,
                                                const simulation::SimulationControl& control = {});

// The replications of the parallel analysis that Recommend(request, run) simulates of its own,
// for a progress bar: the rule's where the run's parallel analysis is not the rule's, else none.
std::size_t RecommendationWork(const Request& request, const Result& run);

// What the recommendation of a run depends on beyond its data and model criteria (the random
// source and the parallel analysis's settings), for a cache of model criteria's results.
std::string RecommendationKey(const Request& request);

// Whether a principal-component parallel analysis with `settings` on `data` is the rule's own, so
// that its count is the rule's.
bool IsRecommendationRule(const PreparedData& data, const simulation::SimulationSettings& settings);

} // namespace tarvodex::analysis
