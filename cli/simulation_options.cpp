// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/simulation_options.h"

#include <CLI/CLI.hpp>
#include <charconv>

namespace tarvodex::cli {

namespace {

template <typename Number> bool ReadWhole(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

} // namespace

void AddSimulationOptions(CLI::App& app, SimulationTexts& texts, const std::string& variablesNote) {
    app.add_option("--variables", texts.Variables, "Number of variables p (" + variablesNote + ")")
        ->type_name("P");
    app.add_option("--replications", texts.Replications,
                   "Simulated data sets, 10 to 100000 (default 1000)")
        ->type_name("R");
    app.add_option("--criterion", texts.Criterion,
                   "mean, crawford, or a percentile from 50 to 99.9 (default 95)")
        ->type_name("mean|crawford|PERCENT");
    app.add_option("--seed", texts.Seed, "Seed of the random numbers (default 1)")->type_name("S");
    app.add_option("--analysis", texts.Analysis,
                   "pca (default): correlation matrix; factor: reduced correlation matrix")
        ->type_name("pca|factor");
}

std::string ReadSimulationOptions(const SimulationTexts& texts,
                                  simulation::SimulationSettings& settings,
                                  std::optional<std::size_t>& variables) {
    if (!texts.Variables.empty()) {
        std::size_t value = 0;
        if (!ReadWhole(texts.Variables, value) || value < 1)
            return "--variables: give a whole number of variables, at least 1";
        variables = value;
    }
    if (!texts.Replications.empty() && (!ReadWhole(texts.Replications, settings.Replications) ||
                                        settings.Replications < simulation::kFewestReplications ||
                                        settings.Replications > simulation::kMostReplications))
        return "--replications: give a whole number from 10 to 100000";
    if (texts.Criterion == "mean") {
        settings.Criterion = simulation::PaCriterion::Mean;
    } else if (texts.Criterion == "crawford") {
        settings.Criterion = simulation::PaCriterion::Crawford;
    } else if (!texts.Criterion.empty()) {
        settings.Criterion = simulation::PaCriterion::Percentile;
        if (!ReadWhole(texts.Criterion, settings.Percentile) ||
            !(settings.Percentile >= 50.0 && settings.Percentile <= 99.9))
            return "--criterion: give mean, crawford or a percentile from 50 to 99.9";
    }
    if (!texts.Seed.empty() && !ReadWhole(texts.Seed, settings.Seed))
        return "--seed: give a whole number from 0 to 18446744073709551615";
    if (texts.Analysis == "factor")
        settings.Analysis = simulation::PaAnalysis::Factor;
    else if (texts.Analysis == "pca" || texts.Analysis.empty())
        settings.Analysis = simulation::PaAnalysis::Pca;
    else
        return "--analysis: \"" + texts.Analysis + "\" is not one of pca, factor";
    return "";
}

} // namespace tarvodex::cli
