// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/solution_intervals.h"

namespace tarvodex::analysis {

std::optional<std::string> SolutionBootstrapRefusal(const PreparedData& data) {
    if (data.FromMatrix)
        return "The bootstrap resamples the data's rows: a correlation matrix has none.";
    if (data.Data.Pairwise)
        return "The bootstrap resamples whole rows: with pairwise deletion there are none to "
               "resample.";
    return std::nullopt;
}

factor::SolutionBootstrapSettings
SolutionBootstrapSettingsFor(const PreparedData& data, std::size_t resamples, std::uint64_t seed) {
    factor::SolutionBootstrapSettings settings;
    settings.Resamples = resamples;
    settings.Seed = seed;
    settings.Correlation =
        data.Kind == Correlation::Polychoric ? factor::ResampledCorrelation::Polychoric
        : data.Kind == Correlation::Spearman ? factor::ResampledCorrelation::Spearman
                                             : factor::ResampledCorrelation::Pearson;
    return settings;
}

factor::SolutionBootstrap BootstrapReport(const PreparedData& data, const SolutionReport& report,
                                          const factor::SolutionBootstrapSettings& settings,
                                          const SimulationControl& control) {
    return factor::BootstrapSolution(data.Data.Values, data.Data.StoredRows, data.Variables(),
                                     report.Solution, report.Rotation, settings, control);
}

} // namespace tarvodex::analysis
