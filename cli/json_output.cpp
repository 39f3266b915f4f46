// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_output.h"

#include <nlohmann/json.hpp>

namespace tarvodex::cli {

namespace {

using Json = nlohmann::ordered_json;

Json Settings(const RetentionAnalysis& analysis, std::string_view label) {
    return Json{{"subjects", analysis.Subjects},
                {"label", std::string(label)},
                {"method", std::string(MethodName(analysis.Settings.Method))},
                {"level", analysis.Settings.Level},
                {"z", analysis.Z},
                {"divisor", std::string(DivisorName(analysis.Settings.Divisor))}};
}

Json Component(const RetentionAnalysis& analysis, std::size_t index) {
    const ComponentResult& component = analysis.Components[index];
    Json json{{"component", index + 1},
              {"eigenvalue", component.Interval.Eigenvalue},
              {"se", component.Interval.StdError},
              {"lower", component.Interval.Lower},
              {"upper", component.Interval.Upper}};
    if (analysis.HasRandom) {
        json["random"] = component.Random ? Json(*component.Random) : Json(nullptr);
        json["status"] = component.Status == RetentionStatus::None
                             ? Json(nullptr)
                             : Json(std::string(StatusName(component.Status)));
        json["overlaps_next"] =
            component.OverlapsNext ? Json(*component.OverlapsNext) : Json(nullptr);
    }
    return json;
}

Json Retained(const RetentionAnalysis& analysis) {
    if (!analysis.HasRandom)
        return Json{{"interval_rule", nullptr}, {"parallel_analysis", nullptr}};
    return Json{{"interval_rule", analysis.RetainedByIntervals},
                {"parallel_analysis", analysis.RetainedByParallelAnalysis}};
}

} // namespace

std::string WriteJson(const RetentionAnalysis& analysis, std::string_view label) {
    Json components = Json::array();
    for (std::size_t i = 0; i < analysis.Components.size(); ++i)
        components.push_back(Component(analysis, i));
    const Json document{{"settings", Settings(analysis, label)},
                        {"components", std::move(components)},
                        {"retained", Retained(analysis)},
                        {"warnings", analysis.Warnings}};
    // A label that is not valid UTF-8 gets replacement characters instead of stopping the output.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace tarvodex::cli
