// SPDX-License-Identifier: GPL-3.0-or-later
// Would the sequential χ² test and Hull choose better on ordinal items with the robust statistics
// of a WLSMV fit? For each data set of a study's lines whose items are all ordinal (and at most
// --most-items of them), the same data set is drawn again and both criteria are run three ways:
// - as the program runs them: maximum likelihood on the items' Pearson correlations (the counts
//   are the line's own);
// - maximum likelihood on the polychoric matrix (its normal-theory χ² and CFI);
// - WLSMV on the polychoric matrix: the first k whose scaled χ² (mean and variance adjusted) is
//   not significant at .05, and Hull on the scaled and on the robust CFI.
// Hull fits 0 … the default run's parallel analysis count + 1 factors, as the program does.
// One line per data set: its index, the truth and the counts.
//
// Usage: ordinal_fit_criteria --design FILE --seed S --lines STUDY.jsonl [--most-items P]
#include "analysis/model_criteria.h"
#include "analysis/prepared_data.h"
#include "bench/accuracy/design.h"
#include "bench/accuracy/design_file.h"
#include "factor/model_sequence.h"
#include "factor/polychoric_covariance.h"
#include "factor/robust_fit.h"
#include "factor/weighted_least_squares_fit.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

using namespace tarvodex;

namespace {

constexpr double kAlpha = 0.05;

std::string Count(std::optional<int> count) {
    return count ? std::to_string(*count) : "null";
}

double UpperTail(double statistic, double df) {
    if (!(df > 0.0))
        return 1.0;
    return boost::math::cdf(boost::math::complement(boost::math::chi_squared(df), statistic));
}

struct WlsmvCounts {
    std::optional<int> Smt, HullScaled, HullRobust;
};

WlsmvCounts RobustCounts(const analysis::PreparedData& prepared, int hullMost) {
    const auto p = static_cast<Eigen::Index>(prepared.Variables());
    const Eigen::MatrixXd poly = Eigen::Map<const Eigen::MatrixXd>(prepared.Matrix.data(), p, p);
    const Eigen::MatrixXd gamma = factor::PolychoricGamma(prepared.Items, poly);
    const Eigen::VectorXd weights = gamma.diagonal().cwiseInverse();
    const std::size_t rows = prepared.Items.Rows;
    const int largest = factor::LargestIdentifiedFactors(prepared.Variables());
    const int most = std::max(hullMost, 1);
    WlsmvCounts counts;
    std::vector<factor::HullPoint> scaled, robust;
    for (int k = 1; k <= std::max(most, largest); ++k) {
        const bool forHull = k <= most;
        if (!forHull && counts.Smt)
            break;
        const factor::WeightedLeastSquaresFit fit =
            factor::FitWeightedLeastSquares(poly, weights, k);
        if (!fit.FailureMessage.empty())
            break;
        const factor::RobustFit statistics =
            factor::RobustFitStatistics(poly, gamma, weights, fit.Loadings, rows);
        if (k == 1) {
            // The independence model: the baseline, scaled the same way.
            if (UpperTail(statistics.BaselineChiSquareScaled, statistics.BaselineDegreesOfFreedom) >
                kAlpha)
                counts.Smt = 0;
            scaled.push_back({0, 0.0, 0.0, false, std::nullopt});
            robust.push_back({0, 0.0, 0.0, false, std::nullopt});
        }
        if (!counts.Smt && statistics.DegreesOfFreedom > 0.0 && statistics.PValueScaled > kAlpha)
            counts.Smt = k;
        if (forHull) {
            const double complexity = static_cast<double>(p) * k - k * (k - 1.0) / 2.0;
            scaled.push_back({k, complexity, statistics.CfiScaled, false, std::nullopt});
            robust.push_back({k, complexity, statistics.CfiRobust, false, std::nullopt});
        }
    }
    counts.HullScaled = factor::HullOfSolutions(scaled).Count;
    counts.HullRobust = factor::HullOfSolutions(robust).Count;
    return counts;
}

} // namespace

int main(int argc, char** argv) {
    std::string designPath, linesPath;
    std::uint64_t seed = 0;
    std::size_t mostItems = 40;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--design")
            designPath = value;
        else if (option == "--seed")
            seed = std::stoull(value);
        else if (option == "--lines")
            linesPath = value;
        else if (option == "--most-items")
            mostItems = std::stoul(value);
    }
    if (designPath.empty() || linesPath.empty()) {
        std::cerr << "usage: ordinal_fit_criteria --design FILE --seed S --lines STUDY.jsonl "
                     "[--most-items P]\n";
        return 2;
    }
    const study::Design design = study::ReadDesign(designPath);
    std::ifstream lines(linesPath);
    for (std::string text; std::getline(lines, text);) {
        const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_discarded() || line.value("kinds", "") != "ordinal" ||
            line.value("p", 0) > static_cast<int>(mostItems) || !line.contains("pearson"))
            continue;
        const auto index = line["index"].get<std::size_t>();
        const study::Condition condition = study::DrawCondition(design, seed, index);
        const auto prepared = analysis::PrepareData(study::DrawData(condition, seed, index),
                                                    analysis::Correlation::Polychoric);
        if (!prepared.FailureMessage.empty())
            continue;
        const nlohmann::json& pearson = line["pearson"];
        const std::optional<std::size_t> pa =
            pearson["pa_pc"].is_null() ? std::nullopt
                                       : std::optional(pearson["pa_pc"].get<std::size_t>());
        const int hullMost = static_cast<int>(analysis::HullMost(prepared.Variables(), pa));
        const auto p = static_cast<Eigen::Index>(prepared.Variables());
        const Eigen::MatrixXd poly =
            Eigen::Map<const Eigen::MatrixXd>(prepared.Matrix.data(), p, p);
        const factor::SequentialTest smtMl = factor::SequentialModelTest(poly, prepared.Items.Rows);
        const factor::HullResult hullMl = factor::HullMethod(poly, prepared.Items.Rows, hullMost);
        const WlsmvCounts robust = RobustCounts(prepared, hullMost);
        std::printf("{\"index\": %zu, \"truth\": %d, \"n\": %zu, \"p\": %d, \"categories\": %d, "
                    "\"skewed\": %s, \"smt_pearson\": %s, \"hull_pearson\": %s, "
                    "\"smt_poly_ml\": %s, \"hull_poly_ml\": %s, \"smt_wlsmv\": %s, "
                    "\"hull_wlsmv_scaled\": %s, \"hull_wlsmv_robust\": %s}\n",
                    index, condition.TrueCount(), condition.Rows, static_cast<int>(p),
                    condition.Categories, condition.Skewed ? "true" : "false",
                    pearson["smt"].dump().c_str(), pearson["hull"].dump().c_str(),
                    Count(smtMl.Count).c_str(), Count(hullMl.Count).c_str(),
                    Count(robust.Smt).c_str(), Count(robust.HullScaled).c_str(),
                    Count(robust.HullRobust).c_str());
        std::fflush(stdout);
    }
    return 0;
}
