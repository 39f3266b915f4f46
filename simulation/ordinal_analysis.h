// SPDX-License-Identifier: GPL-3.0-or-later
// Parallel analysis of ordinal items with polychoric correlations, whose reference data keep each
// item's categories (Garrido, Abad & Ponsoda, Psychological Methods 2013; Lubbe, Psychological
// Methods 2019):
// - by permutation: each item's codes shuffled on its own (its counts, and so its thresholds, stay
//   exactly as observed), then the same polychoric estimator as the data's;
// - by simulation: N rows (settings.Subjects) of independent standard normal variables cut at each
//   item's observed thresholds, whose polychoric matrix is estimated anew, thresholds included.
// Each replication's matrix is smoothed as the data's would be, and reduced for common factor
// analysis. Same criteria, threads, progress, cancel and seeds as the other parallel analyses.
#pragma once

#include "data/polychoric.h"
#include "simulation/parallel_analysis.h"

#include <vector>

namespace tarvodex::simulation {

// The permutation expects complete items (listwise deletion); settings.Subjects and Variables must
// match them. The simulation takes any items (with pairwise deletion, each item's thresholds come
// from the rows it has a value in).
SimulationResult OrdinalPermutationAnalysis(const data::OrdinalItems& items,
                                            const SimulationSettings& settings,
                                            const SimulationControl& control = {});
SimulationResult OrdinalSimulationAnalysis(const data::OrdinalItems& items,
                                           const SimulationSettings& settings,
                                           const SimulationControl& control = {});

// The category numbers of replication `replication` of each (for tests), column after column.
std::vector<double> PermutedOrdinalCodes(const data::OrdinalItems& items, std::uint64_t seed,
                                         std::size_t replication);
std::vector<double> SimulatedOrdinalCodes(const data::OrdinalItems& items, std::uint64_t seed,
                                          std::size_t replication);

// The eigenvalues, non-increasing, of the polychoric matrix of `items` after smoothing, reduced
// when `reduced`: what every ordinal replication and bootstrap resample keeps. Returns false when a
// pair cannot be estimated.
bool PolychoricEigenvalues(const data::OrdinalItems& items, bool reduced, double* eigenvalues);

} // namespace tarvodex::simulation
