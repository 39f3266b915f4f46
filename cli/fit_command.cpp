// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/fit_command.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>

namespace tarvodex::cli {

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

std::string MethodName(factor::FitMethod method) {
    return method == factor::FitMethod::MaximumLikelihood ? "maximum likelihood"
                                                          : "minimum residual";
}

bool Normalised(const factor::RotationSettings& rotation) {
    return rotation.KaiserNormalisation.value_or(factor::NormalisesByDefault(rotation.Method));
}

// The scale (0-based factor) of each item; −1 for none.
std::vector<int> ScaleOfItems(const SolutionReport& report) {
    std::vector<int> scales(report.Names.size(), -1);
    for (const factor::ScaleReliability& scale : report.Reliability.Scales)
        for (int i : scale.Items)
            scales[static_cast<std::size_t>(i)] = scale.Factor;
    return scales;
}

bool IsReverseKeyed(const SolutionReport& report, int item) {
    for (const factor::ScaleReliability& scale : report.Reliability.Scales)
        if (std::find(scale.ReverseKeyed.begin(), scale.ReverseKeyed.end(), item) !=
            scale.ReverseKeyed.end())
            return true;
    return false;
}

std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    std::string out = text.str();
    if (out.rfind("-0.", 0) == 0 && std::stod(out) == 0.0)
        out.erase(0, 1);
    return out;
}

std::string FactorName(int factor) {
    return "F" + std::to_string(factor + 1);
}

} // namespace

std::vector<std::string> SolutionWarnings(const SolutionReport& report) {
    const factor::FactorSolution& solution = report.Solution;
    std::vector<std::string> warnings;
    if (solution.Fit.DegreesOfFreedom < 0.0)
        warnings.push_back(
            std::to_string(solution.Factors) + " factors leave no degrees of freedom for " +
            std::to_string(report.Names.size()) + " variables: the model is not identified.");
    if (!solution.HeywoodItems.empty()) {
        std::string names;
        for (int i : solution.HeywoodItems)
            names += (names.empty() ? "" : ", ") + report.Names[static_cast<std::size_t>(i)];
        warnings.push_back(
            std::to_string(solution.HeywoodItems.size()) +
            (solution.HeywoodItems.size() == 1 ? " uniqueness reached" : " uniquenesses reached") +
            " the lower bound of 0.005 (a Heywood case): " + names + ".");
    }
    if (!solution.Converged)
        warnings.push_back("The " + MethodName(solution.Method) +
                           " fit stopped before it converged.");
    const factor::RotationStarts& starts = solution.Rotated.Starts;
    const std::string rotation(factor::RotationMethodName(solution.Rotated.Method));
    if (starts.NotConverged > 0)
        warnings.push_back(std::to_string(starts.NotConverged) + " of " +
                           std::to_string(starts.NotConverged + starts.Starts) + " " + rotation +
                           " starts stopped before they converged.");
    if (starts.Starts > 1 && starts.BestIsRare())
        warnings.push_back("The best " + rotation + " minimum was reached by " +
                           std::to_string(starts.StartsAtBest) + " of " +
                           std::to_string(starts.Starts) +
                           " starts: more starts (--starts) may find a better one.");
    return warnings;
}

void WriteSolutionJson(const SolutionReport& report, std::ostream& out) {
    const factor::FactorSolution& solution = report.Solution;
    const factor::Rotation& rotated = solution.Rotated;
    const bool oblique = factor::IsOblique(rotated.Method) && solution.Factors > 1;
    const std::vector<int> scales = ScaleOfItems(report);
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
        variable["scale"] = scales[i] < 0 ? Json(nullptr) : Json(scales[i] + 1);
        variable["reverse_keyed"] = IsReverseKeyed(report, static_cast<int>(i));
        variables.push_back(variable);
    }
    Json variance = Json::array();
    for (Eigen::Index j = 0; j < solution.ExplainedVariance.size(); ++j)
        variance.push_back(Number(solution.ExplainedVariance(j)));
    const factor::ModelFit& fit = solution.Fit;
    const factor::Reliability& reliability = report.Reliability;
    Json scaleList = Json::array();
    for (const factor::ScaleReliability& scale : reliability.Scales)
        scaleList.push_back(Json{{"factor", scale.Factor + 1},
                                 {"items", Names(report.Names, scale.Items)},
                                 {"reverse_keyed", Names(report.Names, scale.ReverseKeyed)},
                                 {"alpha", Optional(scale.Alpha)},
                                 {"omega", Number(scale.Omega)},
                                 {"omega_general", Optional(scale.OmegaGeneral)}});
    Json document{
        {"method", MethodName(solution.Method)},
        {"factors", solution.Factors},
        {"rows_used", report.Rows},
        {"correlation", report.Correlation},
        {"rotation", Json{{"name", std::string(factor::RotationMethodName(rotated.Method))},
                          {"oblique", oblique},
                          {"kaiser_normalisation", Normalised(report.Rotation)},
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
        {"reliability", Json{{"loading_cut", report.LoadingCut},
                             {"alpha", report.Ordinal ? "ordinal" : "standardised"},
                             {"omega_total", solution.Factors > 0 ? Number(reliability.OmegaTotal)
                                                                  : Json(nullptr)},
                             {"omega_hierarchical", Optional(reliability.OmegaHierarchical)},
                             {"scales", scaleList},
                             {"unassigned", Names(report.Names, reliability.Unassigned)}}},
        {"warnings", SolutionWarnings(report)}};
    if (report.Ordinal)
        document["normal_theory"] =
            "The chi-square, its p, RMSEA, TLI, CFI and BIC assume continuous normal data; on "
            "polychoric correlations the chi-square is too large and rejects models that fit.";
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

void WriteSolutionTable(const SolutionReport& report, std::ostream& out) {
    const factor::FactorSolution& solution = report.Solution;
    const factor::Rotation& rotated = solution.Rotated;
    const int k = solution.Factors;
    const bool oblique = factor::IsOblique(rotated.Method) && k > 1;
    std::string method = MethodName(solution.Method);
    method[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(method[0])));
    std::string correlation = report.Correlation;
    if (correlation == "pearson" || correlation == "spearman")
        correlation[0] =
            static_cast<char>(std::toupper(static_cast<unsigned char>(correlation[0])));
    out << method << ", " << k << (k == 1 ? " factor" : " factors") << ", "
        << factor::RotationMethodName(rotated.Method) << " rotation"
        << (Normalised(report.Rotation) ? " with Kaiser normalisation" : "")
        << "; N = " << report.Rows << ", " << correlation << " correlations\n\n";

    // Items by scale, then by the size of their loading on it; items in no scale last.
    const std::vector<int> scales = ScaleOfItems(report);
    std::vector<int> order(report.Names.size());
    std::iota(order.begin(), order.end(), 0);
    const auto scaleRank = [&scales, k](int i) {
        return scales[static_cast<std::size_t>(i)] < 0 ? k : scales[static_cast<std::size_t>(i)];
    };
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        if (scaleRank(x) != scaleRank(y))
            return scaleRank(x) < scaleRank(y);
        if (scaleRank(x) == k)
            return false;
        const int f = scaleRank(x);
        return std::abs(rotated.Pattern(x, f)) > std::abs(rotated.Pattern(y, f));
    });
    std::size_t nameWidth = std::string("Explained variance").size();
    for (const std::string& name : report.Names)
        nameWidth = std::max(nameWidth, name.size());
    out << std::left << std::setw(static_cast<int>(nameWidth)) << "Item" << std::right;
    for (int f = 0; f < k; ++f)
        out << std::setw(8) << FactorName(f);
    out << std::setw(8) << "h2" << std::setw(8) << "u2" << std::setw(8) << "com"
        << "  scale\n";
    for (int i : order) {
        out << std::left << std::setw(static_cast<int>(nameWidth))
            << report.Names[static_cast<std::size_t>(i)] << std::right;
        for (int f = 0; f < k; ++f) {
            const double loading = rotated.Pattern(i, f);
            out << std::setw(8) << (std::abs(loading) < report.LoadingCut ? "" : Fixed(loading, 2));
        }
        out << std::setw(8) << Fixed(solution.Communalities(i), 2) << std::setw(8)
            << Fixed(solution.Uniquenesses(i), 2) << std::setw(8)
            << Fixed(solution.Complexity(i), 2) << "  "
            << (scales[static_cast<std::size_t>(i)] < 0
                    ? std::string("-")
                    : FactorName(scales[static_cast<std::size_t>(i)]) +
                          (IsReverseKeyed(report, i) ? " (reversed)" : ""))
            << '\n';
    }
    out << "Loadings below " << Fixed(report.LoadingCut, 2) << " are left blank.\n\n";

    out << std::left << std::setw(static_cast<int>(nameWidth)) << "Explained variance"
        << std::right;
    for (int f = 0; f < k; ++f)
        out << std::setw(8) << Fixed(solution.ExplainedVariance(f), 2);
    out << '\n'
        << std::left << std::setw(static_cast<int>(nameWidth)) << "Proportion" << std::right;
    const double items = static_cast<double>(report.Names.size());
    for (int f = 0; f < k; ++f)
        out << std::setw(8) << Fixed(solution.ExplainedVariance(f) / items, 2);
    out << "\n\n";
    if (oblique) {
        out << "Factor correlations\n";
        for (int i = 0; i < k; ++i) {
            out << std::left << std::setw(4) << FactorName(i) << std::right;
            for (int j = 0; j < k; ++j)
                out << std::setw(8) << Fixed(rotated.FactorCorrelations(i, j), 2);
            out << '\n';
        }
        out << '\n';
    }
    const factor::ModelFit& fit = solution.Fit;
    out << "Fit: chi-square(" << static_cast<long long>(fit.DegreesOfFreedom)
        << ") = " << Fixed(fit.ChiSquare, 2);
    if (fit.DegreesOfFreedom > 0.0)
        out << ", p " << (fit.PValue < 0.001 ? "< .001" : "= " + Fixed(fit.PValue, 3).substr(1));
    out << "; RMSEA = " << Fixed(fit.Rmsea, 3) << ", 90% CI [" << Fixed(fit.RmseaLower, 3) << ", "
        << Fixed(fit.RmseaUpper, 3) << "]; TLI = " << Fixed(fit.Tli, 3)
        << "; CFI = " << Fixed(fit.Cfi, 3) << "; SRMR = " << Fixed(fit.Srmr, 3)
        << "; BIC = " << Fixed(fit.Bic, 2) << '\n';
    if (report.Ordinal)
        out << "The chi-square, its p, RMSEA, TLI, CFI and BIC assume continuous normal data; on "
               "polychoric correlations the chi-square is too large.\n";

    const factor::Reliability& reliability = report.Reliability;
    if (k > 0) {
        out << "\nReliability (" << (report.Ordinal ? "ordinal" : "standardised") << " alpha)\n";
        for (const factor::ScaleReliability& scale : reliability.Scales) {
            out << FactorName(scale.Factor) << ": " << scale.Items.size()
                << (scale.Items.size() == 1 ? " item" : " items")
                << ", alpha = " << (scale.Alpha ? Fixed(*scale.Alpha, 2) : std::string("-"))
                << ", omega = " << Fixed(scale.Omega, 2);
            if (!scale.ReverseKeyed.empty()) {
                out << "; reversed:";
                for (int i : scale.ReverseKeyed)
                    out << ' ' << report.Names[static_cast<std::size_t>(i)];
            }
            out << '\n';
        }
        out << "All items: omega total = " << Fixed(reliability.OmegaTotal, 2);
        if (reliability.OmegaHierarchical)
            out << ", omega hierarchical = " << Fixed(*reliability.OmegaHierarchical, 2);
        out << '\n';
    }
    if (k > 1 && rotated.Method != factor::RotationMethod::None) {
        const factor::RotationStarts& starts = rotated.Starts;
        out << "\nRotation: " << starts.Starts + starts.NotConverged << " starts, "
            << starts.DistinctMinima << (starts.DistinctMinima == 1 ? " minimum" : " minima")
            << "; the best reached by " << starts.StartsAtBest << ".\n";
    }
}

} // namespace tarvodex::cli
