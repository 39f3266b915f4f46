// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated random eigenvalues alone, as `tarvodex-cli simulate` prints them: a table with the
// header component,mean,sd,percentile (numbers at full precision), or JSON with the settings.
#pragma once

#include "simulation/parallel_analysis.h"

#include <ostream>
#include <string>

namespace tarvodex::cli {

void WriteSimulationTable(const simulation::SimulationResult& result, char separator,
                          std::ostream& out);
void WriteSimulationJson(const simulation::SimulationResult& result, std::ostream& out);

// The settings as a JSON object at the second level of a document (the retention output's
// "simulation" member uses it too).
std::string SimulationSettingsJson(const simulation::SimulationSettings& settings);

} // namespace tarvodex::cli
