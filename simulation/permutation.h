// SPDX-License-Identifier: GPL-3.0-or-later
// Parallel analysis by permutation (Buja & Eyuboglu, 1992): each replication shuffles every column
// of the data on its own, which keeps each variable's distribution and breaks the correlations,
// and takes the eigenvalues of the shuffled data's correlation matrix. Same criteria, threads,
// progress, cancel and seeds as the simulated analysis.
#pragma once

#include "simulation/parallel_analysis.h"

#include <vector>

namespace tarvodex::simulation {

// `values` column after column, `rows` values each; settings.Subjects and Variables must match.
SimulationResult PermutationParallelAnalysis(const std::vector<double>& values, std::size_t rows,
                                             const SimulationSettings& settings,
                                             const SimulationControl& control = {});

// The columns of replication `replication` after their shuffles (for tests: each column keeps its
// values).
std::vector<double> PermutedColumns(const std::vector<double>& values, std::size_t rows,
                                    std::size_t columns, std::uint64_t seed,
                                    std::size_t replication);

} // namespace tarvodex::simulation
