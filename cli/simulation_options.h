// SPDX-License-Identifier: GPL-3.0-or-later
// The options of a simulated parallel analysis on the command line, as `--simulate` and the
// `simulate` command take them: --variables, --replications, --criterion, --seed, --analysis.
#pragma once

#include "simulation/parallel_analysis.h"

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace tarvodex::cli {

// The texts as given; Read turns them into settings.
struct SimulationTexts {
    std::string Variables;
    std::string Replications;
    std::string Criterion;
    std::string Seed;
    std::string Analysis;
};

// Adds the options to `app` (`variablesNote` tells what --variables defaults to).
void AddSimulationOptions(CLI::App& app, SimulationTexts& texts, const std::string& variablesNote);

// Fills `settings` from the texts (subjects aside); returns the usage problem, or an empty text.
// A --variables not given leaves `variables` empty.
std::string ReadSimulationOptions(const SimulationTexts& texts,
                                  simulation::SimulationSettings& settings,
                                  std::optional<std::size_t>& variables);

} // namespace tarvodex::cli
