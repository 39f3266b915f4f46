// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/solution_report.h"

#include "analysis/factor_scores_export.h"
#include "analysis/reliability_text.h"
#include "engine/counted.h"
#include "engine/number_format.h"
#include "factor/ordinal_solution.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <numeric>
#include <optional>
#include <sstream>
#include <utility>

namespace tarvodex::analysis {

std::string FixedDecimals(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    std::string out = text.str();
    if (out.rfind("-0.", 0) == 0 && std::stod(out) == 0.0)
        out.erase(0, 1);
    return out;
}

std::string NoLeadingZero(double value, int decimals) {
    std::string text = FixedDecimals(value, decimals);
    if (text.rfind("0.", 0) == 0)
        text.erase(0, 1);
    else if (text.rfind("-0.", 0) == 0)
        text.erase(1, 1);
    return text;
}

std::string DelimitedField(const std::string& text, char separator) {
    if (text.find(separator) == std::string::npos && text.find('"') == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string FactorName(int factor) {
    return "F" + std::to_string(factor + 1);
}

namespace {

// Text as HTML shows it: the item names may hold <, > or &.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

} // namespace

SolutionReport SolveAndReport(std::vector<std::string> names, const Eigen::MatrixXd& correlation,
                              std::size_t rows, std::string correlationName, bool ordinal,
                              int factors, factor::FitMethod method,
                              const factor::RotationSettings& rotation, double loadingCut,
                              const std::optional<Eigen::MatrixXd>& covariances,
                              const data::OrdinalItems* items) {
    SolutionReport report;
    report.Names = std::move(names);
    report.Rows = rows;
    report.Correlation = std::move(correlationName);
    report.Ordinal = ordinal;
    report.Rotation = rotation;
    report.LoadingCut = loadingCut;
    if (factor::IsOrdinalEstimator(method) && items != nullptr)
        report.Solution =
            factor::SolveOrdinalFactors(*items, correlation, factors, method, rotation);
    else
        report.Solution = factor::SolveFactors(correlation, rows, factors, method, rotation);
    if (report.Solution.FailureMessage.empty()) {
        factor::ReliabilityInputs inputs;
        inputs.Covariance = covariances ? &*covariances : nullptr;
        inputs.Rows = rows;
        report.Reliability =
            factor::EstimateReliability(correlation, report.Solution, loadingCut, inputs);
    }
    return report;
}

std::string MethodName(factor::FitMethod method) {
    switch (method) {
    case factor::FitMethod::MaximumLikelihood:
        return "maximum likelihood";
    case factor::FitMethod::MinimumResidual:
        return "minimum residual";
    case factor::FitMethod::Wlsmv:
        return "diagonally weighted least squares (WLSMV)";
    case factor::FitMethod::Ulsmv:
        return "unweighted least squares (ULSMV)";
    }
    return "maximum likelihood";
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

std::vector<int> SortedItems(const SolutionReport& report) {
    const std::vector<int> scales = ScaleOfItems(report);
    const int k = report.Solution.Factors;
    const Eigen::MatrixXd& pattern = report.Solution.Rotated.Pattern;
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
        return std::abs(pattern(x, f)) > std::abs(pattern(y, f));
    });
    return order;
}

std::string PValueText(double p) {
    return p < 0.001 ? std::string("p < .001") : "p = " + NoLeadingZero(p, 3);
}

std::string FitLine(const factor::ModelFit& fit) {
    std::string line = "chi-square(" +
                       std::to_string(static_cast<long long>(fit.DegreesOfFreedom)) +
                       ") = " + FixedDecimals(fit.ChiSquare, 2);
    if (fit.DegreesOfFreedom > 0.0)
        line += ", " + PValueText(fit.PValue);
    return line + "; RMSEA = " + FixedDecimals(fit.Rmsea, 3) + ", 90% CI [" +
           FixedDecimals(fit.RmseaLower, 3) + ", " + FixedDecimals(fit.RmseaUpper, 3) +
           "]; TLI = " + FixedDecimals(fit.Tli, 3) + "; CFI = " + FixedDecimals(fit.Cfi, 3) +
           "; SRMR = " + FixedDecimals(fit.Srmr, 3) + "; BIC = " + FixedDecimals(fit.Bic, 2);
}

std::string RobustFitLine(const factor::RobustFit& fit) {
    const std::string df = std::to_string(static_cast<long long>(fit.DegreesOfFreedom));
    std::string line = "scaled chi-square(" + df + ") = " + FixedDecimals(fit.ChiSquareScaled, 2);
    if (fit.DegreesOfFreedom > 0.0)
        line += ", " + PValueText(fit.PValueScaled);
    line += fit.DegreesOfFreedom > 0.0
                ? " (mean-and-variance adjusted: scaling factor " +
                      FixedDecimals(fit.ScalingFactor, 3) + ", shift " +
                      FixedDecimals(fit.ShiftParameter, 2) + "; unadjusted chi-square " +
                      FixedDecimals(fit.ChiSquare, 2) + ")"
                : std::string(" (no degrees of freedom: nothing to adjust)");
    line += "; scaled RMSEA = " + FixedDecimals(fit.RmseaScaled, 3) + ", 90% CI [" +
            FixedDecimals(fit.RmseaLowerScaled, 3) + ", " + FixedDecimals(fit.RmseaUpperScaled, 3) +
            "]; scaled CFI = " + FixedDecimals(fit.CfiScaled, 3) +
            "; scaled TLI = " + FixedDecimals(fit.TliScaled, 3);
    if (fit.RobustAvailable && fit.DegreesOfFreedom > 0.0)
        line += "; robust RMSEA = " + FixedDecimals(fit.RmseaRobust, 3) + ", 90% CI [" +
                FixedDecimals(fit.RmseaLowerRobust, 3) + ", " +
                FixedDecimals(fit.RmseaUpperRobust, 3) +
                "]; robust CFI = " + FixedDecimals(fit.CfiRobust, 3) +
                "; robust TLI = " + FixedDecimals(fit.TliRobust, 3);
    return line + "; SRMR = " + FixedDecimals(fit.Srmr, 3);
}

std::string NextModelLine(const SolutionReport& report) {
    const factor::NestedComparison& next = *report.NextModel;
    std::string larger = std::to_string(next.Factors) + " factors: chi-square(" +
                         std::to_string(static_cast<long long>(next.Fit.DegreesOfFreedom)) +
                         ") = " + FixedDecimals(next.Fit.ChiSquare, 2);
    if (next.HeywoodCases > 0)
        larger += ", " + std::to_string(next.HeywoodCases) +
                  (next.HeywoodCases == 1 ? " Heywood case" : " Heywood cases");
    if (!next.Converged)
        larger += ", the fit stopped before it converged";
    return std::to_string(report.Solution.Factors) + " against " + std::to_string(next.Factors) +
           " factors: chi-square difference(" +
           std::to_string(static_cast<long long>(next.DegreesOfFreedom)) +
           ") = " + FixedDecimals(next.ChiSquare, 2) + ", " + PValueText(next.PValue) + " (" +
           larger + ")";
}

std::vector<std::string> SolutionWarnings(const SolutionReport& report) {
    const factor::FactorSolution& solution = report.Solution;
    std::vector<std::string> warnings;
    if (solution.Fit.DegreesOfFreedom < 0.0)
        warnings.push_back(
            std::to_string(solution.Factors) + " factors leave no degrees of freedom for " +
            std::to_string(report.Names.size()) + " variables: the model is not identified.");
    if (!solution.HeywoodItems.empty() && factor::IsOrdinalEstimator(solution.Method)) {
        std::string names;
        for (int i : solution.HeywoodItems)
            names += (names.empty() ? "" : ", ") + report.Names[static_cast<std::size_t>(i)];
        warnings.push_back(
            std::to_string(solution.HeywoodItems.size()) +
            (solution.HeywoodItems.size() == 1 ? " uniqueness is" : " uniquenesses are") +
            " below 0.005 (a Heywood case; the least squares fit does not bound "
            "them): " +
            names + ".");
    } else if (!solution.HeywoodItems.empty()) {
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
        << "; N = " << engine::WithThousands(report.Rows)
        << (report.Pairwise ? std::string(" (") + kPairwiseRowsNote + ")" : std::string())
        << (report.FullInformation ? " (full-information maximum likelihood: every row with a "
                                     "value)"
                                   : "")
        << ", " << correlation << " correlations\n\n";

    const std::vector<int> scales = ScaleOfItems(report);
    const std::vector<int> order = SortedItems(report);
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
            out << std::setw(8)
                << (std::abs(loading) < report.LoadingCut ? "" : FixedDecimals(loading, 2));
        }
        out << std::setw(8) << FixedDecimals(solution.Communalities(i), 2) << std::setw(8)
            << FixedDecimals(solution.Uniquenesses(i), 2) << std::setw(8)
            << FixedDecimals(solution.Complexity(i), 2) << "  "
            << (scales[static_cast<std::size_t>(i)] < 0
                    ? std::string("-")
                    : FactorName(scales[static_cast<std::size_t>(i)]) +
                          (IsReverseKeyed(report, i) ? " (reversed)" : ""))
            << '\n';
    }
    out << "Loadings below " << FixedDecimals(report.LoadingCut, 2) << " are left blank.\n\n";
    if (solution.LoadingStandardErrors.rows() > 0) {
        out << std::left << std::setw(static_cast<int>(nameWidth)) << "Robust SE" << std::right;
        for (int f = 0; f < k; ++f)
            out << std::setw(8) << FactorName(f);
        out << '\n';
        for (int i : order) {
            out << std::left << std::setw(static_cast<int>(nameWidth))
                << report.Names[static_cast<std::size_t>(i)] << std::right;
            for (int f = 0; f < k; ++f)
                out << std::setw(8) << FixedDecimals(solution.LoadingStandardErrors(i, f), 3);
            out << '\n';
        }
        out << "Robust standard errors of every loading (sandwich, with the rotation's "
               "constraints).\n\n";
    }

    out << std::left << std::setw(static_cast<int>(nameWidth)) << "Explained variance"
        << std::right;
    for (int f = 0; f < k; ++f)
        out << std::setw(8) << FixedDecimals(solution.ExplainedVariance(f), 2);
    out << '\n'
        << std::left << std::setw(static_cast<int>(nameWidth)) << "Proportion" << std::right;
    const double items = static_cast<double>(report.Names.size());
    for (int f = 0; f < k; ++f)
        out << std::setw(8) << FixedDecimals(solution.ExplainedVariance(f) / items, 2);
    out << "\n\n";
    if (oblique) {
        out << "Factor correlations\n";
        for (int i = 0; i < k; ++i) {
            out << std::left << std::setw(4) << FactorName(i) << std::right;
            for (int j = 0; j < k; ++j)
                out << std::setw(8) << FixedDecimals(rotated.FactorCorrelations(i, j), 2);
            out << '\n';
        }
        out << '\n';
    }
    if (solution.Robust)
        out << "Fit: " << RobustFitLine(*solution.Robust) << '\n';
    else
        out << "Fit: " << FitLine(solution.Fit) << '\n';
    if (report.NextModel)
        out << NextModelLine(report) << '\n';
    if (report.Ordinal && !solution.Robust)
        out << "The chi-square, its p, RMSEA, TLI, CFI and BIC assume continuous normal data; on "
               "polychoric correlations the chi-square is too large.\n";

    if (k > 0) {
        out << '\n' << ReliabilityHeading(report) << '\n';
        for (const std::string& line : ReliabilityLines(report))
            out << line << '\n';
    }
    if (k > 1 && rotated.Method != factor::RotationMethod::None) {
        const factor::RotationStarts& starts = rotated.Starts;
        out << "\nRotation: " << starts.Starts + starts.NotConverged << " starts, "
            << starts.DistinctMinima << (starts.DistinctMinima == 1 ? " minimum" : " minima")
            << "; the best reached by " << starts.StartsAtBest << ".\n";
    }
    if (report.Bootstrap) {
        const factor::SolutionBootstrap& boot = *report.Bootstrap;
        out << "\nBootstrap " << FixedDecimals(boot.Settings.Level, 0) << "% intervals ("
            << engine::WithThousands(boot.Used) << " of "
            << engine::WithThousands(boot.Settings.Resamples) << " resamples, seed "
            << boot.Settings.Seed << "; " << engine::WithThousands(boot.Reordered) << " needed"
            << " another order or sign of the factors)\n";
        out << std::left << std::setw(static_cast<int>(nameWidth)) << "Item" << std::right;
        for (int f = 0; f < k; ++f)
            out << std::setw(16) << FactorName(f);
        out << '\n';
        for (int i : order) {
            out << std::left << std::setw(static_cast<int>(nameWidth))
                << report.Names[static_cast<std::size_t>(i)] << std::right;
            for (int f = 0; f < k; ++f)
                out << std::setw(16)
                    << IntervalText(boot.LoadingsLower(i, f), boot.LoadingsUpper(i, f), 2);
            out << '\n';
        }
        if (oblique) {
            out << "Factor correlations\n";
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < i; ++j)
                    out << FactorName(i) << "-" << FactorName(j) << " "
                        << IntervalText(boot.CorrelationsLower(i, j), boot.CorrelationsUpper(i, j),
                                        2)
                        << (LargeBiasText(boot, i, j).empty() ? "" : "  ")
                        << LargeBiasText(boot, i, j) << "\n";
            out << FactorCorrelationIntervalNote(true) << '\n';
        }
    }
}

std::string SolutionDelimited(const SolutionReport& report, char separator) {
    const factor::FactorSolution& solution = report.Solution;
    const int k = solution.Factors;
    const std::vector<int> scales = ScaleOfItems(report);
    const std::string cut(1, separator);
    const auto field = [separator](const std::string& text) {
        return DelimitedField(text, separator);
    };
    std::string text = "item";
    for (int f = 0; f < k; ++f)
        text += cut + FactorName(f);
    text += cut + "h2" + cut + "u2" + cut + "complexity" + cut + "scale";
    const factor::SolutionBootstrap* boot = report.Bootstrap ? &*report.Bootstrap : nullptr;
    if (boot)
        for (int f = 0; f < k; ++f)
            text += cut + FactorName(f) + " lower" + cut + FactorName(f) + " upper";
    text += '\n';
    for (int i : SortedItems(report)) {
        text += field(report.Names[static_cast<std::size_t>(i)]);
        for (int f = 0; f < k; ++f)
            text += cut + FixedDecimals(solution.Rotated.Pattern(i, f), 3);
        const int scale = scales[static_cast<std::size_t>(i)];
        text += cut + FixedDecimals(solution.Communalities(i), 3) + cut +
                FixedDecimals(solution.Uniquenesses(i), 3) + cut +
                FixedDecimals(solution.Complexity(i), 2) + cut +
                (scale < 0 ? std::string() : FactorName(scale));
        if (boot)
            for (int f = 0; f < k; ++f)
                text += cut + FixedDecimals(boot->LoadingsLower(i, f), 3) + cut +
                        FixedDecimals(boot->LoadingsUpper(i, f), 3);
        text += '\n';
    }
    if (factor::IsOblique(solution.Rotated.Method) && k > 1) {
        text += "\nfactor correlations";
        for (int f = 0; f < k; ++f)
            text += cut + FactorName(f);
        if (boot)
            for (int f = 0; f < k; ++f)
                text += cut + FactorName(f) + " lower" + cut + FactorName(f) + " upper";
        text += '\n';
        for (int i = 0; i < k; ++i) {
            text += FactorName(i);
            for (int j = 0; j < k; ++j)
                text += cut + FixedDecimals(solution.Rotated.FactorCorrelations(i, j), 3);
            // A factor's correlation with itself is 1 in every resample: no interval.
            if (boot)
                for (int j = 0; j < k; ++j)
                    text += i == j ? cut + cut
                                   : cut + FixedDecimals(boot->CorrelationsLower(i, j), 3) + cut +
                                         FixedDecimals(boot->CorrelationsUpper(i, j), 3);
            text += '\n';
        }
    }
    // The fit, a measure a row; a measure that has no value (p without degrees of freedom) is
    // left empty.
    const factor::ModelFit& fit = solution.Fit;
    const auto measure = [](double value, int decimals) {
        return std::isfinite(value) ? FixedDecimals(value, decimals) : std::string();
    };
    const std::pair<const char*, std::string> measures[] = {
        {"chi-square", measure(fit.ChiSquare, 2)},
        {"df", measure(fit.DegreesOfFreedom, 0)},
        {"p", fit.DegreesOfFreedom <= 0.0 || !std::isfinite(fit.PValue) ? std::string()
              : fit.PValue < 0.001                                      ? std::string("<0.001")
                                   : FixedDecimals(fit.PValue, 3)},
        {"RMSEA", measure(fit.Rmsea, 3)},
        {"RMSEA 90% CI lower", measure(fit.RmseaLower, 3)},
        {"RMSEA 90% CI upper", measure(fit.RmseaUpper, 3)},
        {"TLI", measure(fit.Tli, 3)},
        {"CFI", measure(fit.Cfi, 3)},
        {"SRMR", measure(fit.Srmr, 3)},
        {"BIC", measure(fit.Bic, 2)}};
    text += "\nfit" + cut + "value\n";
    for (const auto& [name, value] : measures)
        text += name + cut + value + '\n';
    if (solution.Robust) {
        const factor::RobustFit& robust = *solution.Robust;
        const bool freedom = robust.DegreesOfFreedom > 0.0;
        const bool robustShown = robust.RobustAvailable && freedom;
        const std::pair<const char*, std::string> adjusted[] = {
            {"scaled chi-square", measure(robust.ChiSquareScaled, 2)},
            {"scaled p", robust.DegreesOfFreedom <= 0.0 ? std::string()
                         : robust.PValueScaled < 0.001  ? std::string("<0.001")
                                                        : FixedDecimals(robust.PValueScaled, 3)},
            {"scaling factor", freedom ? measure(robust.ScalingFactor, 3) : ""},
            {"shift", freedom ? measure(robust.ShiftParameter, 2) : ""},
            {"scaled RMSEA", measure(robust.RmseaScaled, 3)},
            {"scaled RMSEA 90% CI lower", measure(robust.RmseaLowerScaled, 3)},
            {"scaled RMSEA 90% CI upper", measure(robust.RmseaUpperScaled, 3)},
            {"scaled TLI", measure(robust.TliScaled, 3)},
            {"scaled CFI", measure(robust.CfiScaled, 3)},
            {"robust RMSEA", robustShown ? measure(robust.RmseaRobust, 3) : ""},
            {"robust RMSEA 90% CI lower", robustShown ? measure(robust.RmseaLowerRobust, 3) : ""},
            {"robust RMSEA 90% CI upper", robustShown ? measure(robust.RmseaUpperRobust, 3) : ""},
            {"robust TLI", robustShown ? measure(robust.TliRobust, 3) : ""},
            {"robust CFI", robustShown ? measure(robust.CfiRobust, 3) : ""}};
        for (const auto& [name, value] : adjusted)
            text += name + cut + value + '\n';
    }
    if (k > 0)
        text += '\n' + ReliabilityDelimited(report, separator);
    return text;
}

std::string SolutionHtml(const SolutionReport& report) {
    const factor::FactorSolution& solution = report.Solution;
    const factor::Rotation& rotated = solution.Rotated;
    const int k = solution.Factors;
    const factor::SolutionBootstrap* boot = report.Bootstrap ? &*report.Bootstrap : nullptr;
    // A paper's interval: "[.75, .83]", as its loadings go without the leading zero.
    const auto paperInterval = [](double lower, double upper) {
        return "[" + NoLeadingZero(lower, 2) + ", " + NoLeadingZero(upper, 2) + "]";
    };
    std::string html =
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<tr><th>Item</th>";
    for (int f = 0; f < k; ++f)
        html += "<th>" + FactorName(f) + "</th>";
    html += "<th><i>h</i><sup>2</sup></th></tr>\n";
    for (int i : SortedItems(report)) {
        html += "<tr><td>" + Escaped(report.Names[static_cast<std::size_t>(i)]) + "</td>";
        for (int f = 0; f < k; ++f) {
            const double loading = rotated.Pattern(i, f);
            html += "<td align=\"right\">" +
                    (std::abs(loading) < report.LoadingCut
                         ? std::string()
                         : NoLeadingZero(loading, 2) +
                               (boot ? " " + paperInterval(boot->LoadingsLower(i, f),
                                                           boot->LoadingsUpper(i, f))
                                     : std::string())) +
                    "</td>";
        }
        html +=
            "<td align=\"right\">" + NoLeadingZero(solution.Communalities(i), 2) + "</td></tr>\n";
    }
    html += "<tr><td>Explained variance</td>";
    for (int f = 0; f < k; ++f)
        html += "<td align=\"right\">" + FixedDecimals(solution.ExplainedVariance(f), 2) + "</td>";
    html += "<td></td></tr>\n</table>\n";
    if (factor::IsOblique(rotated.Method) && k > 1) {
        html += "<p>Factor correlations</p>\n<table border=\"1\" cellspacing=\"0\" "
                "cellpadding=\"3\">\n<tr><th></th>";
        for (int f = 0; f < k; ++f)
            html += "<th>" + FactorName(f) + "</th>";
        html += "</tr>\n";
        for (int i = 0; i < k; ++i) {
            html += "<tr><td>" + FactorName(i) + "</td>";
            for (int j = 0; j < k; ++j)
                html += "<td align=\"right\">" +
                        (j < i ? NoLeadingZero(rotated.FactorCorrelations(i, j), 2) +
                                     (boot ? " " + paperInterval(boot->CorrelationsLower(i, j),
                                                                 boot->CorrelationsUpper(i, j))
                                           : std::string())
                         : j == i ? std::string("&mdash;")
                                  : std::string()) +
                        "</td>";
            html += "</tr>\n";
        }
        html += "</table>\n";
    }
    if (k > 0 && !report.Reliability.Scales.empty())
        html += ReliabilityHtml(report);
    html += "<p><i>Note.</i> " + Escaped(SolutionMethodsText(report)) + " Loadings below " +
            NoLeadingZero(report.LoadingCut, 2) + " are not shown.</p>\n";
    return html;
}

std::string SolutionSentence(const SolutionReport& report) {
    const factor::FactorSolution& solution = report.Solution;
    const factor::Rotation& rotated = solution.Rotated;
    const int k = solution.Factors;
    std::string method = MethodName(solution.Method);
    method[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(method[0])));
    std::string correlation = report.Correlation;
    if (correlation == "pearson")
        correlation = "Pearson";
    else if (correlation == "spearman")
        correlation = "Spearman rank";
    std::string text =
        report.FullInformation
            ? "Full-information maximum likelihood factor analysis (Arbuckle, 1996; Enders, "
              "2010) of every row with a value (N = " +
                  engine::WithThousands(report.Rows) +
                  "), missing values included, tested against the means and covariances "
                  "estimated by EM (Dempster, Laird & Rubin, 1977; " +
                  std::to_string(report.EmIterations) + " iterations), with " + std::to_string(k) +
                  (k == 1 ? " factor" : " factors")
            : method + " factor analysis of the " + correlation +
                  " correlations (N = " + engine::WithThousands(report.Rows) +
                  (report.Pairwise ? std::string("; ") + kPairwiseRowsNote : std::string()) +
                  ") with " + std::to_string(k) + (k == 1 ? " factor" : " factors");
    if (k > 1 && rotated.Method != factor::RotationMethod::None) {
        const factor::RotationStarts& starts = rotated.Starts;
        text += ", rotated by " + std::string(factor::RotationMethodName(rotated.Method)) +
                (Normalised(report.Rotation) ? " with Kaiser normalisation" : "") + " from " +
                std::to_string(starts.Starts + starts.NotConverged) + " starts (" +
                std::to_string(starts.DistinctMinima) +
                (starts.DistinctMinima == 1 ? " minimum" : " distinct minima") +
                ", the best reached by " + std::to_string(starts.StartsAtBest) + ")";
    }
    if (solution.Robust)
        return text + "; " + RobustFitLine(*solution.Robust) +
               ". The polychoric correlations' asymptotic covariance was estimated as Muthén "
               "(1984) does, " +
               (solution.Method == factor::FitMethod::Wlsmv
                    ? std::string("the fit weighted by the inverse of its diagonal")
                    : std::string("the fit unweighted")) +
               ", and the chi-square adjusted for its mean and variance (Asparouhov & Muthén, "
               "2010); the robust indices follow Savalei (2021).";
    return text + "; " + FitLine(solution.Fit) + ".";
}

std::string SolutionMethodsText(const SolutionReport& report) {
    std::string text = SolutionSentence(report);
    if (report.Solution.Factors > 0 && !report.Reliability.Scales.empty()) {
        text +=
            std::string(" Items were assigned to the factor of their largest loading (at least ") +
            NoLeadingZero(report.LoadingCut, 2) + "); " + ReliabilitySentence(report);
    }
    if (report.Bootstrap)
        text += " " + BootstrapSentence(*report.Bootstrap);
    if (report.Scores)
        text += " " + FactorScoresSentence(*report.Scores);
    else if (report.EbmScoresSaved)
        text += " " + std::string(kEbmScoresSentence);
    return text;
}

std::string FactorCorrelationIntervalNote(bool namingTheKind) {
    const std::string coverage =
        "held the population's value in 88 to 93% of data sets at N = 300 and 92 to 95% at "
        "N = 1,000, short of 95% where N is small.";
    const std::string design =
        "on data of known structure (3 or 4 factors correlating .3 to .7, loadings .4 to .8)";
    return namingTheKind
               ? "The factor correlations' intervals are basic bootstrap intervals (the resamples "
                 "reflected about the estimate), which correct the rotation's underestimate of "
                 "them; " +
                     design + " they " + coverage
               : "O" + design.substr(1) + " the factor correlations' intervals " + coverage;
}

std::string IntervalText(double lower, double upper, int decimals) {
    return "[" + FixedDecimals(lower, decimals) + ", " + FixedDecimals(upper, decimals) + "]";
}

namespace {

// "97% of the resamples below the estimate" and z0, or nothing for a small bias correction.
std::optional<std::pair<std::string, std::string>> LargeBias(const factor::SolutionBootstrap& boot,
                                                             int i, int j) {
    if (boot.CorrelationsBias.rows() <= std::max(i, j) || i == j)
        return std::nullopt;
    const double z = boot.CorrelationsBias(i, j);
    if (!(std::abs(z) > factor::kLargeBiasZ))
        return std::nullopt;
    // The share of the resamples on the estimate's far side, from z0 = Φ⁻¹(share below).
    const double below = 0.5 * std::erfc(-z / std::sqrt(2.0));
    const double share = z > 0.0 ? below : 1.0 - below;
    return std::pair{FixedDecimals(100.0 * share, 0) + "% of the resamples " +
                         (z > 0.0 ? "below" : "above") + " the estimate",
                     "z0 = " + FixedDecimals(z, 2)};
}

} // namespace

std::string LargeBiasText(const factor::SolutionBootstrap& boot, int i, int j) {
    const auto bias = LargeBias(boot, i, j);
    return bias ? "large bias correction: " + bias->first + " (" + bias->second + ")" : "";
}

std::string LargeBiasSentence(const factor::SolutionBootstrap& boot) {
    std::string pairs;
    for (int i = 0; i < boot.CorrelationsBias.rows(); ++i)
        for (int j = 0; j < i; ++j)
            if (const auto bias = LargeBias(boot, i, j))
                pairs += (pairs.empty() ? "" : "; ") + FactorName(i) + "-" + FactorName(j) + " (" +
                         bias->first + ", " + bias->second + ")";
    return pairs.empty() ? "" : "Large bias correction: " + pairs + ".";
}

std::string BootstrapSentence(const factor::SolutionBootstrap& boot) {
    return FixedDecimals(boot.Settings.Level, 0) + "% intervals came from " +
           engine::WithThousands(boot.Used) + " bootstrap resamples of the rows (seed " +
           std::to_string(boot.Settings.Seed) +
           "), each refitted and rotated from the full sample's solution and matched to it " +
           "(basic bootstrap intervals, the resamples reflected about the estimate, which " +
           "correct the rotation's underestimate of the factor correlations; Davison & Hinkley, " +
           "1997).";
}

} // namespace tarvodex::analysis
