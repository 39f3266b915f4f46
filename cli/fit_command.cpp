// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/fit_command.h"

#include "analysis/factor_scores_export.h"
#include "analysis/reliability_text.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace tarvodex::cli {

using analysis::SolutionReport;

namespace {

using Json = nlohmann::ordered_json;

// A number JSON can hold: null for a non-finite one.
Json Number(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

Json Optional(const std::optional<double>& value) {
    return value ? Number(*value) : Json(nullptr);
}

Json Names(const std::vector<std::string>& names, const std::vector<int>& items) {
    Json list = Json::array();
    for (int i : items)
        list.push_back(names[static_cast<std::size_t>(i)]);
    return list;
}

Json Interval(const std::optional<factor::ReliabilityInterval>& interval) {
    return interval ? Json::array({Number(interval->Lower), Number(interval->Upper)})
                    : Json(nullptr);
}

bool RawAlphaShown(const factor::Reliability& reliability) {
    for (const factor::ScaleReliability& scale : reliability.Scales)
        if (scale.RawAlpha)
            return true;
    return false;
}

Json Matrix(const Eigen::MatrixXd& matrix) {
    Json rows = Json::array();
    for (Eigen::Index i = 0; i < matrix.rows(); ++i) {
        Json row = Json::array();
        for (Eigen::Index j = 0; j < matrix.cols(); ++j)
            row.push_back(Number(matrix(i, j)));
        rows.push_back(row);
    }
    return rows;
}

// Each scoring method's correlations of the scores with the factors and among themselves, and
// which method's scores were saved (null for none); null for a solution of no factors.
Json FactorScoresJson(const SolutionReport& report, const Eigen::MatrixXd& correlation) {
    if (report.Solution.Factors == 0)
        return nullptr;
    Json methods = Json::array();
    for (const factor::ScoreWeights& weights :
         analysis::AllScoreWeights(correlation, report.Solution)) {
        Json method{{"method", std::string(factor::ScoreMethodName(weights.Method))}};
        if (weights.FailureMessage.empty()) {
            method["determinacy"] = Matrix(weights.Determinacy.transpose())[0];
            method["score_correlations"] = Matrix(weights.Correlations);
        } else {
            method["determinacy"] = nullptr;
            method["score_correlations"] = nullptr;
            method["problem"] = weights.FailureMessage;
        }
        methods.push_back(method);
    }
    return Json{{"methods", methods},
                {"saved", report.Scores
                              ? Json(std::string(factor::ScoreMethodName(report.Scores->Method)))
                          : report.EbmScoresSaved ? Json("ebm")
                                                  : Json(nullptr)}};
}

} // namespace

void WriteSolutionJson(const SolutionReport& report, std::ostream& out,
                       const Eigen::MatrixXd* scoringCorrelation) {
    const factor::FactorSolution& solution = report.Solution;
    const factor::Rotation& rotated = solution.Rotated;
    const bool oblique = factor::IsOblique(rotated.Method) && solution.Factors > 1;
    const std::vector<int> scales = analysis::ScaleOfItems(report);
    Json variables = Json::array();
    for (std::size_t i = 0; i < report.Names.size(); ++i) {
        const auto row = static_cast<Eigen::Index>(i);
        Json variable{{"name", report.Names[i]},
                      {"loadings", Matrix(rotated.Pattern.row(row))[0]},
                      {"communality", Number(solution.Communalities(row))},
                      {"uniqueness", Number(solution.Uniquenesses(row))},
                      {"complexity", Number(solution.Complexity(row))}};
        if (solution.Factors == 0)
            variable["loadings"] = Json::array();
        if (oblique)
            variable["structure"] = Matrix(solution.Structure.row(row))[0];
        if (solution.LoadingStandardErrors.rows() > 0)
            variable["loadings_se"] = Matrix(solution.LoadingStandardErrors.row(row))[0];
        if (report.Bootstrap) {
            variable["loadings_lower"] = Matrix(report.Bootstrap->LoadingsLower.row(row))[0];
            variable["loadings_upper"] = Matrix(report.Bootstrap->LoadingsUpper.row(row))[0];
        }
        variable["scale"] = scales[i] < 0 ? Json(nullptr) : Json(scales[i] + 1);
        variable["reverse_keyed"] = analysis::IsReverseKeyed(report, static_cast<int>(i));
        variables.push_back(variable);
    }
    Json variance = Json::array();
    for (Eigen::Index j = 0; j < solution.ExplainedVariance.size(); ++j)
        variance.push_back(Number(solution.ExplainedVariance(j)));
    const factor::ModelFit& fit = solution.Fit;
    const factor::Reliability& reliability = report.Reliability;
    // The bootstrap's intervals where it ran, Feldt's for alpha otherwise.
    const factor::SolutionBootstrap* boot = analysis::ReliabilityBootstrap(report);
    Json scaleList = Json::array();
    for (std::size_t s = 0; s < reliability.Scales.size(); ++s) {
        const factor::ScaleReliability& scale = reliability.Scales[s];
        Json items = Json::array();
        for (const factor::ItemReliability& item : scale.ItemFigures)
            items.push_back(Json{{"name", report.Names[static_cast<std::size_t>(item.Item)]},
                                 {"alpha_if_deleted", Optional(item.AlphaIfDeleted)},
                                 {"raw_alpha_if_deleted", Optional(item.RawAlphaIfDeleted)},
                                 {"corrected_item_total", Number(item.CorrectedItemTotal)}});
        scaleList.push_back(
            Json{{"factor", scale.Factor + 1},
                 {"items", Names(report.Names, scale.Items)},
                 {"reverse_keyed", Names(report.Names, scale.ReverseKeyed)},
                 {"alpha", Optional(scale.Alpha)},
                 {"raw_alpha", Optional(scale.RawAlpha)},
                 {"alpha_interval", Interval(boot ? boot->AlphaIntervals[s] : scale.AlphaInterval)},
                 {"omega", Number(scale.Omega)},
                 {"omega_interval", Interval(boot ? boot->OmegaIntervals[s] : std::nullopt)},
                 {"omega_general", Optional(scale.OmegaGeneral)},
                 {"item_figures", items}});
    }
    Json document{
        {"method", analysis::MethodName(solution.Method)},
        {"factors", solution.Factors},
        {"rows_used", report.Rows},
        {"missing", report.Correlation == "given" ? Json(nullptr)
                    : report.Pairwise             ? Json("pairwise")
                    : report.FullInformation      ? Json("fiml")
                                                  : Json("listwise")},
        {"correlation", report.Correlation},
        {"rotation", Json{{"name", std::string(factor::RotationMethodName(rotated.Method))},
                          {"oblique", oblique},
                          {"kaiser_normalisation", analysis::Normalised(report.Rotation)},
                          {"starts", rotated.Starts.Starts + rotated.Starts.NotConverged},
                          {"converged_starts", rotated.Starts.Starts},
                          {"distinct_minima", rotated.Starts.DistinctMinima},
                          {"starts_at_best", rotated.Starts.StartsAtBest},
                          {"seed", report.Rotation.Seed}}},
        {"variables", variables},
        {"factor_correlations", Matrix(rotated.FactorCorrelations)},
        {"explained_variance", variance},
        {"objective", Number(fit.Objective)},
        {"chi_square", Number(fit.ChiSquare)},
        {"df", static_cast<long long>(fit.DegreesOfFreedom)},
        {"p_value", fit.DegreesOfFreedom > 0.0 ? Number(fit.PValue) : Json(nullptr)},
        {"rmsea", Number(fit.Rmsea)},
        {"rmsea_90", Json::array({Number(fit.RmseaLower), Number(fit.RmseaUpper)})},
        {"tli", Number(fit.Tli)},
        {"cfi", Number(fit.Cfi)},
        {"srmr", Number(fit.Srmr)},
        {"bic", Number(fit.Bic)},
        {"null_chi_square", Number(fit.NullChiSquare)},
        {"null_df", static_cast<long long>(fit.NullDegreesOfFreedom)},
        {"heywood_cases", solution.HeywoodItems.size()},
        {"heywood_items", Names(report.Names, solution.HeywoodItems)},
        {"converged", solution.Converged && rotated.Converged},
        {"reliability",
         Json{
             {"loading_cut", report.LoadingCut},
             {"alpha", report.Ordinal ? "ordinal" : "standardised"},
             {"omega_total", solution.Factors > 0 ? Number(reliability.OmegaTotal) : Json(nullptr)},
             {"omega_total_interval", Interval(boot ? boot->OmegaTotalInterval : std::nullopt)},
             {"omega_hierarchical", Optional(reliability.OmegaHierarchical)},
             {"omega_hierarchical_interval",
              Interval(boot ? boot->OmegaHierarchicalInterval : std::nullopt)},
             {"intervals", boot              ? "bootstrap percentile"
                           : report.Rows > 1 ? "feldt (alpha)"
                                             : "none"},
             {"level", factor::kReliabilityLevel},
             // The alpha that alpha_interval bounds: raw where the rows gave it.
             {"interval_alpha", RawAlphaShown(reliability) ? "raw"
                                : report.Ordinal           ? "ordinal"
                                                           : "standardised"},
             {"scales", scaleList},
             {"unassigned", Names(report.Names, reliability.Unassigned)}}},
        {"warnings", analysis::SolutionWarnings(report)}};
    if (report.Bootstrap) {
        const factor::SolutionBootstrap& boot = *report.Bootstrap;
        document["bootstrap"] = Json{{"resamples", boot.Settings.Resamples},
                                     {"used", boot.Used},
                                     {"reordered", boot.Reordered},
                                     {"level", boot.Settings.Level},
                                     {"seed", boot.Settings.Seed},
                                     {"factor_correlations_lower", Matrix(boot.CorrelationsLower)},
                                     {"factor_correlations_upper", Matrix(boot.CorrelationsUpper)},
                                     {"factor_correlations_bias_z0", Matrix(boot.CorrelationsBias)},
                                     {"large_bias", analysis::LargeBiasSentence(boot)},
                                     {"note", analysis::FactorCorrelationIntervalNote(true)}};
    }
    if (report.NextModel) {
        const factor::NestedComparison& next = *report.NextModel;
        document["against_next"] =
            Json{{"factors", next.Factors},
                 {"chi_square", Number(next.Fit.ChiSquare)},
                 {"df", static_cast<long long>(next.Fit.DegreesOfFreedom)},
                 {"heywood_cases", next.HeywoodCases},
                 {"converged", next.Converged},
                 {"chi_square_difference", Number(next.ChiSquare)},
                 {"df_difference", static_cast<long long>(next.DegreesOfFreedom)},
                 {"p_value", Number(next.PValue)}};
    }
    if (report.FullInformation)
        document["full_information"] =
            Json{{"em_iterations", report.EmIterations},
                 {"log_likelihood", Number(report.LogLikelihood)},
                 {"saturated_log_likelihood", Number(report.SaturatedLogLikelihood)},
                 {"methods", analysis::SolutionMethodsText(report)}};
    if (solution.Robust) {
        // lavaan's fitMeasures names, so that the figures compare with its output.
        const factor::RobustFit& robust = *solution.Robust;
        const bool adjusted = robust.DegreesOfFreedom > 0.0;
        const bool available = robust.RobustAvailable && adjusted;
        const auto robustNumber = [available](double value) {
            return available ? Number(value) : Json(nullptr);
        };
        document["estimator"] = std::string(factor::FitMethodName(solution.Method));
        document["robust_fit"] = Json{
            {"chisq", Number(robust.ChiSquare)},
            {"df", static_cast<long long>(robust.DegreesOfFreedom)},
            {"pvalue", adjusted ? Number(robust.PValue) : Json(nullptr)},
            {"chisq.scaled", Number(robust.ChiSquareScaled)},
            {"df.scaled", static_cast<long long>(robust.DegreesOfFreedom)},
            {"pvalue.scaled", adjusted ? Number(robust.PValueScaled) : Json(nullptr)},
            {"chisq.scaling.factor", adjusted ? Number(robust.ScalingFactor) : Json(nullptr)},
            {"chisq.shift.parameter", adjusted ? Number(robust.ShiftParameter) : Json(nullptr)},
            {"baseline.chisq", Number(robust.BaselineChiSquare)},
            {"baseline.df", static_cast<long long>(robust.BaselineDegreesOfFreedom)},
            {"baseline.chisq.scaled", Number(robust.BaselineChiSquareScaled)},
            {"baseline.chisq.scaling.factor", Number(robust.BaselineScalingFactor)},
            {"cfi", Number(robust.Cfi)},
            {"tli", Number(robust.Tli)},
            {"cfi.scaled", Number(robust.CfiScaled)},
            {"tli.scaled", Number(robust.TliScaled)},
            {"cfi.robust", robustNumber(robust.CfiRobust)},
            {"tli.robust", robustNumber(robust.TliRobust)},
            {"rmsea", Number(robust.Rmsea)},
            {"rmsea.ci.lower", Number(robust.RmseaLower)},
            {"rmsea.ci.upper", Number(robust.RmseaUpper)},
            {"rmsea.scaled", Number(robust.RmseaScaled)},
            {"rmsea.ci.lower.scaled", Number(robust.RmseaLowerScaled)},
            {"rmsea.ci.upper.scaled", Number(robust.RmseaUpperScaled)},
            {"rmsea.robust", robustNumber(robust.RmseaRobust)},
            {"rmsea.ci.lower.robust", robustNumber(robust.RmseaLowerRobust)},
            {"rmsea.ci.upper.robust", robustNumber(robust.RmseaUpperRobust)},
            {"srmr", Number(robust.Srmr)}};
        document["methods"] = analysis::SolutionMethodsText(report);
    } else if (report.Ordinal)
        document["normal_theory"] =
            "The chi-square, its p, RMSEA, TLI, CFI and BIC assume continuous normal data; on "
            "polychoric correlations the chi-square is too large and rejects models that fit.";
    if (scoringCorrelation != nullptr)
        document["factor_scores"] = FactorScoresJson(report, *scoringCorrelation);
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

} // namespace tarvodex::cli
