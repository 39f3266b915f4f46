// SPDX-License-Identifier: GPL-3.0-or-later
// Bootstrap intervals of a reported solution, the same in the window and on the command line: the
// data's rows resampled and their correlations estimated as the data's were.
#pragma once

#include "analysis/prepared_data.h"
#include "analysis/solution_report.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvodex::analysis {

// Why the bootstrap cannot run on these data (a correlation matrix, pairwise deletion), or none.
std::optional<std::string> SolutionBootstrapRefusal(const PreparedData& data);

// The items' covariances of the complete rows, for raw alpha; none for a correlation matrix or
// pairwise deletion.
std::optional<Eigen::MatrixXd> ItemCovariances(const PreparedData& data);

// The resamples' settings for these data: their correlation, `resamples` and `seed`.
factor::SolutionBootstrapSettings
SolutionBootstrapSettingsFor(const PreparedData& data, std::size_t resamples, std::uint64_t seed);

// The intervals of `report`'s solution (from `data`, which the bootstrap can resample).
factor::SolutionBootstrap BootstrapReport(const PreparedData& data, const SolutionReport& report,
                                          const factor::SolutionBootstrapSettings& settings,
                                          const simulation::SimulationControl& control = {});

} // namespace tarvodex::analysis
