// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/solution_intervals.h"

namespace tarvodex::analysis {

std::optional<std::string> SolutionBootstrapRefusal(const PreparedData& data) {
    if (data.FromMatrix)
        return "The bootstrap resamples the data's rows: a correlation matrix has none.";
    if (data.Data.Pairwise)
        return "The bootstrap resamples whole rows: with pairwise deletion there are none to "
               "resample.";
    if (data.FullInformation())
        return "The bootstrap resamples whole rows: with full-information maximum likelihood "
               "there are none to resample (each resample would need its own EM estimate and "
               "fit). Choose listwise deletion for bootstrap intervals.";
    return std::nullopt;
}

std::optional<Eigen::MatrixXd> ItemCovariances(const PreparedData& data) {
    if (!data.Resamplable() || data.Data.StoredRows < 2)
        return std::nullopt;
    const auto p = static_cast<Eigen::Index>(data.Variables());
    const Eigen::Map<const Eigen::MatrixXd> values(
        data.Data.Values.data(), static_cast<Eigen::Index>(data.Data.StoredRows), p);
    const Eigen::MatrixXd centred = values.rowwise() - values.colwise().mean();
    return Eigen::MatrixXd(centred.transpose() * centred /
                           static_cast<double>(data.Data.StoredRows - 1));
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
                                          const simulation::SimulationControl& control) {
    return factor::BootstrapSolution(
        data.Data.Values, data.Data.StoredRows, data.Variables(), report.Solution, report.Rotation,
        settings, control, report.Reliability.Scales.empty() ? nullptr : &report.Reliability);
}

} // namespace tarvodex::analysis
