// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/factor_scores_export.h"

#include "engine/number_format.h"
#include "factor/ebm_scores.h"

#include <charconv>
#include <cmath>

namespace tarvodex::analysis {

namespace {

// A CSV field: quoted where it holds a comma, a quotation mark or a line break.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// `value` with six decimals, "-0.000000" written "0.000000"; to_chars for speed on large files.
void AppendScore(double value, std::string& text) {
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
    std::string_view written(buffer, static_cast<std::size_t>(end - buffer));
    if (written.front() == '-' && written.find_first_not_of("-0.") == std::string_view::npos)
        written.remove_prefix(1);
    text += written;
}

// The CSV of `scores` (one row per stored row, NaN for none) into `result`, counting the rows.
void WriteScores(const data::DataSet& set, const Eigen::MatrixXd& scores,
                 FactorScoresExport& result) {
    const auto k = static_cast<int>(scores.cols());
    std::string& text = result.Text;
    text.reserve(set.StoredRows * static_cast<std::size_t>(k * 11 + 8));
    text += Field(set.RowNumberColumn.empty() ? std::string("row") : set.RowNumberColumn);
    for (int f = 0; f < k; ++f)
        text += "," + FactorName(f);
    text += ",left out\n";
    const std::string leftOut = std::string(static_cast<std::size_t>(k), ',') + ",missing values\n";
    // Listwise deletion stored only the complete rows; the others go back in their places.
    const std::size_t fileRows = set.StoredRows + set.DroppedRows.size();
    std::size_t stored = 0;
    std::size_t dropped = 0;
    for (std::size_t row = 0; row < fileRows; ++row) {
        text += std::to_string(row + 1);
        if (dropped < set.DroppedRows.size() && set.DroppedRows[dropped] == row) {
            ++dropped;
            text += leftOut;
            ++result.LeftOut;
            continue;
        }
        const auto i = static_cast<Eigen::Index>(stored++);
        if (!scores.row(i).allFinite()) {
            text += leftOut;
            ++result.LeftOut;
            continue;
        }
        for (Eigen::Index f = 0; f < k; ++f) {
            text += ',';
            AppendScore(scores(i, f), text);
        }
        text += ",\n";
        ++result.Scored;
    }
}

} // namespace

std::optional<std::string> FactorScoresRefusal(const PreparedData& data,
                                               const SolutionReport& report) {
    if (data.FromMatrix || data.Data.StoredRows == 0)
        return "Factor scores need the data's rows; a correlation matrix has none.";
    if (report.Solution.Factors == 0)
        return "A solution of 0 factors has no factor scores.";
    if (data.FullInformation())
        return "Factor scores are not computed from a full-information fit: its rows with "
               "missing values would need scores of their own from the items they have. Choose "
               "listwise deletion to save scores of the complete rows.";
    return std::nullopt;
}

Eigen::MatrixXd ScoringCorrelation(const PreparedData& data) {
    const auto p = static_cast<Eigen::Index>(data.Variables());
    const std::vector<double>& matrix =
        data.PearsonMatrix.empty() ? data.Matrix : data.PearsonMatrix;
    return Eigen::Map<const Eigen::MatrixXd>(matrix.data(), p, p);
}

std::vector<factor::ScoreWeights> AllScoreWeights(const Eigen::MatrixXd& correlation,
                                                  const factor::FactorSolution& solution) {
    std::vector<factor::ScoreWeights> all;
    for (const factor::ScoreMethod method :
         {factor::ScoreMethod::Regression, factor::ScoreMethod::Bartlett,
          factor::ScoreMethod::TenBerge})
        all.push_back(factor::FactorScoreWeights(correlation, solution.Rotated.Pattern,
                                                 solution.Rotated.FactorCorrelations, method));
    return all;
}

FactorScoresExport ExportFactorScores(const PreparedData& data, const SolutionReport& report,
                                      factor::ScoreMethod method) {
    FactorScoresExport result;
    if (const auto refusal = FactorScoresRefusal(data, report)) {
        result.FailureMessage = *refusal;
        return result;
    }
    const factor::FactorSolution& solution = report.Solution;
    result.Weights = factor::FactorScoreWeights(ScoringCorrelation(data), solution.Rotated.Pattern,
                                                solution.Rotated.FactorCorrelations, method);
    if (!result.Weights.FailureMessage.empty()) {
        result.FailureMessage = result.Weights.FailureMessage;
        return result;
    }
    const data::DataSet& set = data.Data;
    WriteScores(set,
                factor::FactorScores(set.Values.data(), set.StoredRows, result.Weights.Weights),
                result);
    return result;
}

FactorScoresExport ExportEbmFactorScores(const PreparedData& data, const SolutionReport& report) {
    FactorScoresExport result;
    if (const auto refusal = FactorScoresRefusal(data, report)) {
        result.FailureMessage = *refusal;
        return result;
    }
    const data::OrdinalItems& items = data.Items;
    const factor::FactorSolution& solution = report.Solution;
    if (items.Rows != data.Data.StoredRows ||
        static_cast<Eigen::Index>(items.Cut.size()) != solution.Rotated.Pattern.rows()) {
        result.FailureMessage = "Empirical Bayes modal scores need the ordinal items of a WLSMV "
                                "or ULSMV solution.";
        return result;
    }
    const factor::EbmScores scores =
        factor::EbmFactorScores(items.Codes.data(), items.Rows, solution.Rotated.Pattern,
                                solution.Rotated.FactorCorrelations, items.Cut, data.Data.Names);
    if (!scores.FailureMessage.empty()) {
        result.FailureMessage = scores.FailureMessage;
        return result;
    }
    WriteScores(data.Data, scores.Scores, result);
    return result;
}

std::string EbmScoresSummary(const FactorScoresExport& scores) {
    std::string text = "Empirical Bayes modal factor scores for " +
                       engine::WithThousands(scores.Scored) +
                       (scores.Scored == 1 ? " row" : " rows");
    if (scores.LeftOut > 0)
        text += "; " + engine::WithThousands(scores.LeftOut) +
                (scores.LeftOut == 1 ? " row" : " rows") + " left out for missing values";
    return text + ". Each is the mode of the factors' posterior given the row's responses, "
                  "under the solution's loadings, factor correlations and the items' thresholds "
                  "(as lavaan's lavPredict(method = \"EBM\") gives them).";
}

std::string ScoreMethodDescription(factor::ScoreMethod method) {
    switch (method) {
    case factor::ScoreMethod::Regression:
        return "regression (Thurstone, 1935)";
    case factor::ScoreMethod::Bartlett:
        return "Bartlett's (1937) weighted least squares";
    case factor::ScoreMethod::TenBerge:
        return "ten Berge, Krijnen, Wansbeek and Shapiro's (1999) correlation-preserving method";
    }
    return {};
}

std::string FactorScoresSummary(const PreparedData& data, const FactorScoresExport& scores) {
    const factor::ScoreWeights& weights = scores.Weights;
    std::string text = "Factor scores by " + ScoreMethodDescription(weights.Method) + " for " +
                       engine::WithThousands(scores.Scored) +
                       (scores.Scored == 1 ? " row" : " rows");
    if (scores.LeftOut > 0)
        text += "; " + engine::WithThousands(scores.LeftOut) +
                (scores.LeftOut == 1 ? " row" : " rows") + " left out for missing values" +
                (data.Data.Pairwise ? " (scores need every item; pairwise deletion kept them "
                                      "only for the correlations)"
                                    : "");
    text += ". They are the items' values";
    if (data.Kind == Correlation::Spearman)
        text += " (their ranks, as the Spearman correlations rank them)";
    text += " standardised with their means and standard deviations (n - 1)";
    if (data.Kind == Correlation::Polychoric)
        text += ", weighted with the loadings of the " +
                std::string(data.Tetrachoric ? "tetrachoric" : "polychoric") +
                " fit and the items' Pearson correlations (as psych's factor.scores weights them)";
    text += ". Correlation of the scores with the factors:";
    const Eigen::Index k = weights.Determinacy.size();
    for (Eigen::Index f = 0; f < k; ++f)
        text += std::string(f == 0 ? " " : ", ") + FactorName(static_cast<int>(f)) + " " +
                FixedDecimals(weights.Determinacy(f), 3);
    text += ".";
    if ((weights.Determinacy.array() > 1.0).any())
        text += " A correlation above 1 cannot be: the loadings do not fit the correlations the "
                "weights come from, and the scores are not to be trusted.";
    if (k > 1) {
        text += " Correlations of the scores:";
        bool first = true;
        for (Eigen::Index i = 0; i < k; ++i)
            for (Eigen::Index j = i + 1; j < k; ++j) {
                text += std::string(first ? " " : ", ") + FactorName(static_cast<int>(i)) + "-" +
                        FactorName(static_cast<int>(j)) + " " +
                        FixedDecimals(weights.Correlations(i, j), 3);
                first = false;
            }
        text += ".";
    }
    return text;
}

std::string FactorScoresSentence(const factor::ScoreWeights& weights) {
    std::string text = "Factor scores were estimated by " + ScoreMethodDescription(weights.Method) +
                       "; their correlations with the factors were ";
    const Eigen::Index k = weights.Determinacy.size();
    for (Eigen::Index f = 0; f < k; ++f) {
        if (f > 0)
            text += f + 1 == k ? (k == 2 ? " and " : ", and ") : ", ";
        text +=
            NoLeadingZero(weights.Determinacy(f), 2) + " (" + FactorName(static_cast<int>(f)) + ")";
    }
    return text + ".";
}

} // namespace tarvodex::analysis
