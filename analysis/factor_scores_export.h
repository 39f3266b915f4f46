// SPDX-License-Identifier: GPL-3.0-or-later
// The factor scores of the data's rows for a solution, as the window and the command line save
// them: a CSV file with a row for every row of the data file, named by its row number (or the
// file's row-number column), the rows left out for missing values marked and their scores left
// empty; with a sentence saying what the scores are and how well they stand for the factors.
#pragma once

#include "analysis/prepared_data.h"
#include "analysis/solution_report.h"
#include "factor/factor_scores.h"

#include <Eigen/Dense>
#include <optional>
#include <string>
#include <vector>

namespace tarvodex::analysis {

// Why the data have no factor scores for the solution (no rows behind a correlation matrix, a
// solution of no factors), or nothing.
std::optional<std::string> FactorScoresRefusal(const PreparedData& data,
                                               const SolutionReport& report);

// The correlation matrix the weights come from, as psych's factor.scores takes it: the items'
// Pearson correlations (of their ranks for a Spearman fit), for a polychoric fit too; smoothed
// where the fit's was.
Eigen::MatrixXd ScoringCorrelation(const PreparedData& data);

// The weights of every method for the solution, in the order regression, Bartlett, ten Berge.
std::vector<factor::ScoreWeights> AllScoreWeights(const Eigen::MatrixXd& correlation,
                                                  const factor::FactorSolution& solution);

struct FactorScoresExport {
    factor::ScoreWeights Weights;
    std::size_t Scored = 0;  // rows with scores
    std::size_t LeftOut = 0; // rows left out for missing values
    std::string Text;        // the CSV, "\n" line ends
    std::string FailureMessage;
};

// The scores of `method` for every row of the data: a header "<row column>,F1,…,Fk,left out",
// then per row of the file its number, the scores (six decimals) and, for a row left out, empty
// scores and "missing values".
FactorScoresExport ExportFactorScores(const PreparedData& data, const SolutionReport& report,
                                      factor::ScoreMethod method);

// The empirical Bayes modal scores (factor/ebm_scores.h) of a WLSMV or ULSMV solution for every
// row of the data, in the file ExportFactorScores writes; Weights stays empty.
FactorScoresExport ExportEbmFactorScores(const PreparedData& data, const SolutionReport& report);

// What ExportEbmFactorScores saved, in a few sentences.
std::string EbmScoresSummary(const FactorScoresExport& scores);

// The methods text's sentence on saved empirical Bayes modal scores.
inline constexpr const char* kEbmScoresSentence =
    "Factor scores were estimated as the empirical Bayes modal estimates of each respondent's "
    "factors (the mode of their posterior given the ordinal responses under the fitted model).";

// "regression (Thurstone, 1935)", "Bartlett's (1937)", "ten Berge et al.'s (1999)
// correlation-preserving"
std::string ScoreMethodDescription(factor::ScoreMethod method);

// What was saved, in a few sentences: the method, the rows scored and left out, what the scores
// were computed from, the scores' correlations with the factors and among themselves.
std::string FactorScoresSummary(const PreparedData& data, const FactorScoresExport& scores);

// The methods text's sentence on saved scores: "Factor scores were estimated by regression
// (Thurstone, 1935); their correlations with the factors were .95 (F1) and .93 (F2)."
std::string FactorScoresSentence(const factor::ScoreWeights& weights);

} // namespace tarvodex::analysis
