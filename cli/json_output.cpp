// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_output.h"

#include "cli/buffered_output.h"
#include "cli/simulation_output.h"
#include "engine/criteria_catalogue.h"
#include "engine/number_format.h"
#include "simulation/bootstrap.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tarvodex::cli {

namespace {

using Json = nlohmann::ordered_json;

// A number in its shortest form that reads back as the same double, as in the CSV; "null" for a
// non-finite one, which JSON cannot hold.
void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[engine::kMaxShortestLength];
    out.append(buffer, engine::WriteShortest(buffer, value));
}

// A string with JSON's escapes; text that is not valid UTF-8 gets replacement characters instead
// of stopping the output.
void AppendString(std::string& out, std::string_view text) {
    out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void AppendSettings(std::string& out, const engine::RetentionAnalysis& analysis,
                    std::string_view label) {
    out += "{\n    \"subjects\": " + std::to_string(analysis.Subjects) + ",\n    \"label\": ";
    AppendString(out, label);
    out += ",\n    \"method\": ";
    AppendString(out, engine::MethodName(analysis.Settings.Method));
    out += ",\n    \"level\": ";
    AppendNumber(out, analysis.Settings.Level);
    out += ",\n    \"z\": ";
    AppendNumber(out, analysis.Z);
    out += ",\n    \"divisor\": ";
    AppendString(out, engine::DivisorName(analysis.Settings.Divisor));
    out += "\n  }";
}

void AppendMember(std::string& out, std::string_view name) {
    out += ",\n      \"";
    out += name;
    out += "\": ";
}

// One element of "components", laid out at the depth it has in the document.
void AppendComponent(std::string& out, const engine::RetentionAnalysis& analysis,
                     std::size_t index) {
    const engine::ComponentResult& component = analysis.Components[index];
    out += "{\n      \"component\": ";
    out += std::to_string(index + 1);
    AppendMember(out, "eigenvalue");
    AppendNumber(out, component.Interval.Eigenvalue);
    // A reduced eigenvalue at or below zero has no interval.
    const auto bound = [&out, &component](double value) {
        component.NoInterval ? void(out += "null") : AppendNumber(out, value);
    };
    AppendMember(out, "se");
    bound(component.Interval.StdError);
    AppendMember(out, "lower");
    bound(component.Interval.Lower);
    AppendMember(out, "upper");
    bound(component.Interval.Upper);
    if (analysis.HasRandom) {
        AppendMember(out, "random");
        component.Random ? AppendNumber(out, *component.Random) : void(out += "null");
        AppendMember(out, "status");
        if (component.Status == engine::RetentionStatus::None) {
            out += "null";
        } else {
            out += '"';
            out += engine::StatusName(component.Status);
            out += '"';
        }
        AppendMember(out, "overlaps_next");
        out += component.OverlapsNext ? (*component.OverlapsNext ? "true" : "false") : "null";
    }
    if (analysis.Settings.Method == engine::IntervalMethod::Bootstrap) {
        // Which interval the bounds are, and why a component kept the asymptotic one.
        AppendMember(out, "interval");
        out += component.Bootstrapped ? "\"bootstrap\"" : "\"asymptotic\"";
        AppendMember(out, "note");
        component.NotSeparated ? AppendString(out, engine::kNotSeparated) : void(out += "null");
    }
    out += "\n    }";
}

Json Retained(const engine::RetentionAnalysis& analysis) {
    if (!analysis.HasRandom)
        return Json{{"interval_rule", nullptr}, {"parallel_analysis", nullptr}};
    return Json{{"interval_rule", analysis.RetainedByIntervals},
                {"parallel_analysis", analysis.RetainedByParallelAnalysis}};
}

// The value as it stands at `level` of the document: nested lines indented two spaces a level.
void AppendNested(std::string& out, const Json& value, int level) {
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string indent(static_cast<std::size_t>(2 * level), ' ');
    for (const char c : text) {
        out += c;
        if (c == '\n')
            out += indent;
    }
}

// What the data file gave: the rows used and left out, the variables, the format and the
// separator of a delimited file (null for the statistics packages' files).
void AppendData(std::string& out, const analysis::PreparedData& prepared, bool reduced) {
    const data::DataSet& data = prepared.Data;
    out += ",\n  \"data\": {\n    \"rows_used\": " + std::to_string(data.Rows) +
           ",\n    \"rows_dropped\": " + std::to_string(data.RowsDropped) + ",\n    \"missing\": " +
           (data.Pairwise          ? "\"pairwise\""
            : data.FullInformation ? "\"fiml\""
                                   : "\"listwise\"") +
           (data.FullInformation
                ? ",\n    \"em_iterations\": " + std::to_string(prepared.Em.Iterations)
                : std::string()) +
           ",\n    \"variables\": ";
    AppendNested(out, Json(data.Names), 2);
    out += ",\n    \"format\": ";
    AppendString(out, data.Format);
    out += ",\n    \"separator\": ";
    if (data.Separator != 0)
        AppendString(out, std::string(1, data.Separator));
    else
        out += "null";
    out += ",\n    \"correlation\": ";
    AppendString(out,
                 prepared.FromMatrix
                     ? std::string("given")
                     : std::string(analysis::CorrelationName(prepared.Kind, prepared.Tetrachoric)));
    out += ",\n    \"matrix\": ";
    AppendString(out, reduced ? "reduced" : "full");
    out += ",\n    \"smoothing\": ";
    if (prepared.Smoothed.Applied)
        AppendNested(out,
                     Json{{"method", "eigenvalue"},
                          {"smallest_eigenvalue_before", prepared.Smoothed.SmallestBefore},
                          {"eigenvalues_raised", prepared.Smoothed.Raised},
                          {"floor", data::kSmoothingFloor}},
                     2);
    else
        out += "null";
    out += "\n  }";
}

void AppendCount(std::string& out, std::string_view name, std::optional<std::size_t> count,
                 bool last = false) {
    out += "    \"";
    out += name;
    out += "\": ";
    out += count ? std::to_string(*count) : std::string("null");
    out += last ? "\n" : ",\n";
}

// Each criterion's count of retained components; null where it does not apply.
void AppendCriteria(std::string& out, const engine::RetentionAnalysis& analysis,
                    const engine::CriteriaCounts& criteria) {
    out += ",\n  \"criteria\": {\n";
    const auto withRandom = [&](std::size_t count) {
        return analysis.HasRandom ? std::optional<std::size_t>(count) : std::nullopt;
    };
    for (const engine::CriterionEntry& entry : engine::CriteriaCatalogue()) {
        AppendCount(out, entry.JsonKey, entry.Count(analysis, criteria));
        if (entry.SecondCount != nullptr)
            AppendCount(out, entry.SecondJsonKey, entry.SecondCount(analysis, criteria));
    }
    out += "    \"agreement\": ";
    const std::string agreement =
        engine::AgreementLine(criteria, withRandom(analysis.RetainedByParallelAnalysis));
    agreement.empty() ? void(out += "null") : AppendString(out, agreement);
    out += "\n  }";
}

// Why a chosen model criterion has no count (null when it has one), or nothing when not chosen.
Json Unavailable(const engine::ModelCriterion& criterion) {
    return criterion.Unavailable.empty() ? Json(nullptr) : Json(criterion.Unavailable);
}

// The settings of the criteria on fitted factor models that were asked for.
void AppendModelCriteriaSettings(std::string& out, const engine::CriteriaCounts& criteria) {
    const engine::ModelCriteriaSettings& settings = criteria.ModelSettings;
    Json block = Json::object();
    block["seed"] = settings.Seed;
    if (settings.OnPearsonOfItems)
        block["correlation"] = "pearson";
    if (criteria.Nest.Chosen)
        block["nest"] = Json{{"replications", settings.NestReplications},
                             {"alpha", settings.NestAlpha},
                             {"unavailable", Unavailable(criteria.Nest)},
                             {"heywood_cases", criteria.Nest.HeywoodCases}};
    if (criteria.ComparisonData.Chosen)
        block["comparison_data"] = Json{{"population", settings.ComparisonPopulation},
                                        {"samples", settings.ComparisonSamples},
                                        {"alpha", settings.ComparisonAlpha},
                                        {"runs", settings.ComparisonRuns},
                                        {"run_counts", criteria.ComparisonData.RunCounts},
                                        {"unavailable", Unavailable(criteria.ComparisonData)}};
    if (criteria.Hull.Chosen)
        block["hull"] = Json{{"fit", "CFI"},
                             {"most_factors", settings.HullMost},
                             {"unavailable", Unavailable(criteria.Hull)},
                             {"heywood_cases", criteria.Hull.HeywoodCases}};
    if (criteria.SequentialTest.Chosen)
        block["smt"] = Json{{"alpha", settings.SequentialAlpha},
                            {"unavailable", Unavailable(criteria.SequentialTest)},
                            {"heywood_cases", criteria.SequentialTest.HeywoodCases}};
    out += ",\n  \"model_criteria\": ";
    AppendNested(out, block, 1);
}

// A held-out share: null where no data sets stand behind it.
Json Share(std::size_t hits, std::size_t sets) {
    return sets == 0 ? Json(nullptr) : Json(static_cast<double>(hits) / static_cast<double>(sets));
}

// A probability at full precision: null where there is none (or none that is finite).
Json Probability(std::optional<double> probability) {
    return probability && std::isfinite(*probability) ? Json(*probability) : Json(nullptr);
}

void AppendRecommendation(std::string& out,
                          const std::optional<engine::Recommendation>& recommended) {
    out += ",\n  \"recommended\": ";
    if (!recommended)
        out += "null";
    else
        out += RecommendationJson(*recommended);
}

} // namespace

std::string RecommendationJson(const engine::Recommendation& recommended) {
    // Data beyond the study's design get no figure, only the reason.
    const bool outside = !recommended.OutsideDesign.empty();
    // Every criterion's hit rate on the same held-out data sets, as the Criteria tab gives it.
    Json criteria = Json::array();
    for (const engine::CriterionEvidence& evidence : recommended.Criteria)
        criteria.push_back(
            {{"criterion", evidence.Name}, {"hit_rate", Share(evidence.Hits, evidence.Sets)}});
    const Json runnerUp = recommended.RunnerUp
                              ? Json{{"count", *recommended.RunnerUp},
                                     {"probability", Probability(recommended.RunnerUpProbability)}}
                              : Json(nullptr);
    // A recommendation that names no rule is parallel analysis's, the one rule before the
    // learned one. The held-out figures of the older rule stay, null where none was measured.
    const bool measured = !outside && recommended.Sets > 0;
    std::string text;
    AppendNested(
        text,
        Json{{"count", recommended.Count},
             {"probability", Probability(recommended.Probability)},
             {"runner_up", runnerUp},
             {"rule", recommended.Rule.empty() ? std::string(engine::kRecommendationRule)
                                               : recommended.Rule},
             {"outside_design", outside ? Json(recommended.OutsideDesign) : Json(nullptr)},
             {"hit_rate", measured ? Json(recommended.HitRate) : Json(nullptr)},
             {"items",
              outside || recommended.Items.empty() ? Json(nullptr) : Json(recommended.Items)},
             {"held_out_data_sets", measured ? Json(recommended.Sets) : Json(nullptr)},
             {"caution", recommended.Caution.empty() ? Json(nullptr) : Json(recommended.Caution)},
             {"criteria", criteria}},
        1);
    return text;
}

std::string BootstrapSettingsJson(const simulation::BootstrapSettings& settings) {
    std::string level;
    AppendNumber(level, settings.Level);
    return "{\n    \"resamples\": " + std::to_string(settings.Resamples) +
           ",\n    \"level\": " + level + ",\n    \"seed\": " + std::to_string(settings.Seed) +
           ",\n    \"ranks\": " + (settings.Ranks ? "true" : "false") +
           ",\n    \"generator\": " + Json(std::string(simulation::kGeneratorName)).dump() +
           "\n  }";
}

// Written member by member, one component at a time, in the layout of a whole document dumped
// with an indent of two.
void WriteJson(const engine::RetentionAnalysis& analysis, std::string_view label,
               std::ostream& stream, const JsonExtras& extras) {
    BufferedOutput output(stream);
    std::string& out = output.Text();
    out += "{\n  \"settings\": ";
    AppendSettings(out, analysis, label);
    if (extras.Simulation != nullptr)
        out += ",\n  \"simulation\": " + SimulationSettingsJson(*extras.Simulation);
    if (extras.Permutation != nullptr)
        out += ",\n  \"permutation\": " + SimulationSettingsJson(*extras.Permutation);
    if (extras.Data != nullptr)
        AppendData(out, *extras.Data, extras.Reduced);
    if (extras.Bootstrap != nullptr)
        out += ",\n  \"bootstrap\": " + BootstrapSettingsJson(*extras.Bootstrap);
    if (extras.Criteria != nullptr && extras.Data != nullptr &&
        extras.Criteria->AnyModelCriterion())
        AppendModelCriteriaSettings(out, *extras.Criteria);
    out += ",\n  \"components\": [";
    for (std::size_t i = 0; i < analysis.Components.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        AppendComponent(out, analysis, i);
        output.Written();
    }
    out += analysis.Components.empty() ? "]" : "\n  ]";
    out += ",\n  \"retained\": ";
    AppendNested(out, Retained(analysis), 1);
    if (extras.Criteria != nullptr)
        AppendCriteria(out, analysis, *extras.Criteria);
    if (extras.Criteria != nullptr && extras.Data != nullptr &&
        extras.Criteria->AnyModelCriterion())
        AppendRecommendation(out, extras.Criteria->Recommended);
    out += ",\n  \"warnings\": ";
    AppendNested(out, Json(analysis.Warnings), 1);
    out += "\n}\n";
}

std::string WriteJson(const engine::RetentionAnalysis& analysis, std::string_view label) {
    std::ostringstream out;
    WriteJson(analysis, label, out);
    return std::move(out).str();
}

} // namespace tarvodex::cli
