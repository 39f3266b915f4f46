// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/simulation_output.h"

#include "engine/number_format.h"

#include <nlohmann/json.hpp>

namespace tarvodex::cli {

namespace {

std::string Number(double value) {
    return engine::FormatShortest(value);
}

std::string CriterionName(simulation::PaCriterion criterion) {
    switch (criterion) {
    case simulation::PaCriterion::Mean:
        return "mean";
    case simulation::PaCriterion::Crawford:
        return "crawford";
    case simulation::PaCriterion::Percentile:
        break;
    }
    return "percentile";
}

std::string Quoted(std::string_view text) {
    return nlohmann::json(std::string(text)).dump();
}

} // namespace

std::string SimulationSettingsJson(const simulation::SimulationSettings& settings) {
    const double percentile =
        settings.Criterion == simulation::PaCriterion::Percentile ? settings.Percentile : 95.0;
    return "{\n    \"subjects\": " + std::to_string(settings.Subjects) +
           ",\n    \"variables\": " + std::to_string(settings.Variables) +
           ",\n    \"replications\": " + std::to_string(settings.Replications) +
           ",\n    \"criterion\": " + Quoted(CriterionName(settings.Criterion)) +
           ",\n    \"percentile\": " + Number(percentile) + ",\n    \"analysis\": " +
           Quoted(settings.Analysis == simulation::PaAnalysis::Factor ? "factor" : "pca") +
           ",\n    \"seed\": " + std::to_string(settings.Seed) +
           ",\n    \"generator\": " + Quoted(simulation::kGeneratorName) + "\n  }";
}

void WriteSimulationTable(const simulation::SimulationResult& result, char separator,
                          std::ostream& out) {
    std::string text = "component" + std::string(1, separator) + "mean" + separator + "sd" +
                       separator + "percentile\n";
    for (std::size_t k = 0; k < result.Mean.size(); ++k)
        text += std::to_string(k + 1) + separator + Number(result.Mean[k]) + separator +
                Number(result.StdDev[k]) + separator + Number(result.Percentile[k]) + "\n";
    out << text;
}

void WriteSimulationJson(const simulation::SimulationResult& result, std::ostream& out) {
    std::string text =
        "{\n  \"settings\": " + SimulationSettingsJson(result.Settings) + ",\n  \"components\": [";
    for (std::size_t k = 0; k < result.Mean.size(); ++k)
        text += std::string(k == 0 ? "\n" : ",\n") +
                "    {\n      \"component\": " + std::to_string(k + 1) +
                ",\n      \"mean\": " + Number(result.Mean[k]) +
                ",\n      \"sd\": " + Number(result.StdDev[k]) +
                ",\n      \"percentile\": " + Number(result.Percentile[k]) + "\n    }";
    text += result.Mean.empty() ? "]" : "\n  ]";
    text += ",\n  \"warnings\": [";
    for (std::size_t i = 0; i < result.Warnings.size(); ++i)
        text += std::string(i == 0 ? "\n" : ",\n") + "    " + Quoted(result.Warnings[i]);
    text += result.Warnings.empty() ? "]\n}\n" : "\n  ]\n}\n";
    out << text;
}

} // namespace tarvodex::cli
