// SPDX-License-Identifier: GPL-3.0-or-later
// A factor solution as the researcher reads and reports it, the same in the window and on the
// command line: the warnings it calls for, the table with items sorted by scale, the text of that
// table as tab-separated values and as HTML for a word processor, and a methods sentence.
#pragma once

#include "data/polychoric.h"
#include "factor/factor_scores.h"
#include "factor/nested_models.h"
#include "factor/reliability.h"
#include "factor/solution.h"
#include "factor/solution_bootstrap.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvodex::analysis {

// What the output describes: the solution and where its correlation matrix came from.
struct SolutionReport {
    std::vector<std::string> Names; // the variables, in the matrix's order
    std::size_t Rows = 0;           // N
    bool Pairwise = false;          // pairwise deletion: N is the fewest rows two variables share
    std::string Correlation;        // "pearson", "polychoric", "given" …
    // Fitted by full-information ML (N: every row with a value), the saturated model by EM.
    bool FullInformation = false;
    int EmIterations = 0;
    double LogLikelihood = 0.0;          // of the k-factor model
    double SaturatedLogLikelihood = 0.0; // of the EM estimate
    bool Ordinal = false;                // polychoric or tetrachoric: alpha is ordinal alpha
    factor::RotationSettings Rotation;
    double LoadingCut = factor::kDefaultLoadingCut;
    factor::FactorSolution Solution;
    factor::Reliability Reliability;
    std::optional<factor::SolutionBootstrap> Bootstrap; // its intervals, when asked for
    std::optional<factor::NestedComparison> NextModel;  // the test against K + 1, when asked for
    std::optional<factor::ScoreWeights> Scores; // the factor scores saved, for the methods text
    bool EbmScoresSaved = false; // empirical Bayes modal scores were saved in their place
};

// How often the factor correlations' bootstrap intervals held the population's value on data of
// known structure, for the output beside them: with `namingTheKind`, it first says they are
// bias-corrected percentile intervals (where no other text beside it says so).
std::string FactorCorrelationIntervalNote(bool namingTheKind);

// Solves and assesses: the solution of `settings`, then the reliability of its scales (raw alpha
// from `covariances` when the rows gave them). WLSMV and ULSMV fit the ordinal `items` whose
// polychoric matrix `correlation` is.
SolutionReport SolveAndReport(std::vector<std::string> names, const Eigen::MatrixXd& correlation,
                              std::size_t rows, std::string correlationName, bool ordinal,
                              int factors, factor::FitMethod method,
                              const factor::RotationSettings& rotation, double loadingCut,
                              const std::optional<Eigen::MatrixXd>& covariances = std::nullopt,
                              const data::OrdinalItems* items = nullptr);

// The warnings the solution calls for (Heywood cases, a best minimum found by few starts, a
// rotation or fit that stopped short, no degrees of freedom), one sentence each.
std::vector<std::string> SolutionWarnings(const SolutionReport& report);

// "F1", "F2", …: factor `factor` (0-based) as the tables name it.
std::string FactorName(int factor);
// `value` with `decimals` decimals, "-0.00" written "0.00".
std::string FixedDecimals(double value, int decimals);
// ".054": APA style drops the zero of numbers that cannot exceed 1.
std::string NoLeadingZero(double value, int decimals);
// A field of a CSV or TSV row: quoted, its quotation marks doubled, where it holds the separator
// or a quotation mark.
std::string DelimitedField(const std::string& text, char separator);
// "maximum likelihood", "minimum residual", "diagonally weighted least squares (WLSMV)" or
// "unweighted least squares (ULSMV)".
std::string MethodName(factor::FitMethod method);
// Whether the rows were normalised while rotating.
bool Normalised(const factor::RotationSettings& rotation);
// The scale (0-based factor) of each item; −1 for none.
std::vector<int> ScaleOfItems(const SolutionReport& report);
bool IsReverseKeyed(const SolutionReport& report, int item);
// The items in the table's order: by scale, then by the size of their loading on it; items in no
// scale last.
std::vector<int> SortedItems(const SolutionReport& report);
// An interval as the tables show it: "[0.75, 0.83]".
std::string IntervalText(double lower, double upper, int decimals);
// Beside factor correlation (i, j)'s interval where its bias correction is large (|z0| above
// factor::kLargeBiasZ): "large bias correction: 97% of the resamples below the estimate
// (z0 = 1.88)"; empty otherwise.
std::string LargeBiasText(const factor::SolutionBootstrap& boot, int i, int j);
// The factor correlations whose bias correction is large, in a sentence ("Large bias correction:
// F4-F2 (97% of the resamples below the estimate, z0 = 1.88)."); empty when there are none.
std::string LargeBiasSentence(const factor::SolutionBootstrap& boot);
// How the bootstrap intervals were found, in a sentence for the methods text.
std::string BootstrapSentence(const factor::SolutionBootstrap& boot);
// The fit in one line: "chi-square(185) = 1490.59, p < .001; RMSEA = 0.054, 90% CI …".
std::string FitLine(const factor::ModelFit& fit);
// WLSMV's or ULSMV's fit in one line: the mean-and-variance adjusted chi-square, its scaled and
// robust RMSEA, CFI and TLI, and SRMR.
std::string RobustFitLine(const factor::RobustFit& fit);
// "p = .886", "p < .001".
std::string PValueText(double p);
// The test against K + 1 factors in one line: "2 against 3 factors: chi-square difference(4) =
// 10.45, p = .033 (3 factors: chi-square(0) = 0.00)", the larger fit's Heywood cases or its stop
// short of convergence said in the brackets.
std::string NextModelLine(const SolutionReport& report);

// The table: items sorted by scale and loading, loadings below the cut left blank, then the
// explained variance, factor correlations, fit, reliability and what the starts found.
void WriteSolutionTable(const SolutionReport& report, std::ostream& out);
// The solution as delimited text for a spreadsheet: the loadings table (three decimals, every
// loading, then each loading's bootstrap interval where there is one), then after a blank line
// the factor correlations (of an oblique rotation, with their intervals likewise) and the fit,
// one measure a row. Tab- or comma-separated, a name holding the separator or a quotation mark
// quoted.
std::string SolutionDelimited(const SolutionReport& report, char separator);
// The loadings table as an HTML table (two decimals, loadings below the cut left out) with the
// factor correlations and a note, which pastes into a word processor as a table.
std::string SolutionHtml(const SolutionReport& report);
// Beside N where the rows were deleted pairwise, in the table's first line and in the sentence.
inline constexpr const char* kPairwiseRowsNote =
    "pairwise deletion: the fewest rows two variables share";
// The solution in one sentence: method, correlations, N (and how missing values were handled,
// where not listwise), factors, rotation and its starts, fit.
std::string SolutionSentence(const SolutionReport& report);
// The methods text: that sentence, then how items were assigned and each scale's reliability, how
// the bootstrap intervals were found, and how the saved factor scores were estimated.
std::string SolutionMethodsText(const SolutionReport& report);

} // namespace tarvodex::analysis
