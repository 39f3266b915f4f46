// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison data method (CD; Ruscio & Roche, 2012, Psychological Assessment 24(2)): for
// k = 1, 2, …, a population of Population cases is generated that reproduces every variable's
// distribution and the data's correlations with a k-factor structure (Ruscio & Kaczetow, 2008,
// Multivariate Behavioral Research 43(3)); Samples samples of N rows are drawn from it, and for
// each the root mean square difference between its eigenvalues and the data's. Where k factors
// improve on k − 1 (their RMSRs lower by a one-sided Mann–Whitney test at α), the method goes on;
// the count is the first k that k + 1 does not improve on.
// Choices where the papers leave one open: the correlations are Pearson's of the items' own
// values (of their ranks for Spearman), so ordinal items keep their categories through the
// population's marginals; the generator stops after MaxTrials trials without improvement (5, as
// the 2008 paper's code); its principal axis factoring starts from squared multiple
// correlations and stops when no communality moves by .001 (at most 50 iterations); at most
// ⌊0.8·p⌋ factors are tried, and no more than leave the model degrees of freedom. The Mann–Whitney
// test uses the normal approximation with the continuity and ties corrections, as R's wilcox.test
// does for samples this large.
#pragma once

#include "simulation/parallel_analysis.h"

#include <Eigen/Dense>
#include <boost/random/mersenne_twister.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvodex::factor {

struct ComparisonDataSettings {
    std::size_t Population = 10'000;
    std::size_t Samples = 500;
    double Alpha = 0.30;
    int MaxTrials = 5;
    std::uint64_t Seed = 1;
    // Independent runs (own populations and samples); the count is the median of theirs.
    std::size_t Runs = 1;
};

struct ComparisonDataStep {
    int Factors = 0;
    double MeanRmsr = 0.0;        // over the samples
    std::optional<double> PValue; // against k − 1 factors (none for k = 1)
    bool Improved = true;         // k fits better than k − 1 (k = 1: taken as so)
};

struct ComparisonDataResult {
    ComparisonDataSettings Settings;
    std::vector<ComparisonDataStep> Steps; // the first run's
    std::vector<int> RunCounts;            // each run's count, in the order of the runs
    std::optional<int> Count;              // the median of RunCounts (the lower of two middles)
    std::string FailureMessage; // why there is no count, as a verb phrase: "needs more …"
    bool Cancelled = false;
};

// `columns` the data, N rows × p, complete; `eigenvalues` those of its correlation matrix,
// non-increasing. control.Done counts samples.
ComparisonDataResult ComparisonData(const Eigen::MatrixXd& columns,
                                    const std::vector<double>& eigenvalues,
                                    const ComparisonDataSettings& settings,
                                    const simulation::SimulationControl& control = {});

// The median of `counts`; of an even number, the lower of the two middle ones.
int MedianCount(std::vector<int> counts);

// A population of `cases` rows whose columns have the distributions of `columns` and whose
// correlations follow a `factors`-factor structure fitted to reproduce `columns`' correlations.
Eigen::MatrixXd GeneratePopulation(const Eigen::MatrixXd& columns, int factors, std::size_t cases,
                                   int maxTrials, boost::random::mt19937_64& engine);

// Each column of `scores` replaced by the sorted `distributions` column (same size) in the order
// of its ranks: the population keeps the structure's ordering and the data's marginal
// distribution.
void ImposeDistributions(Eigen::MatrixXd& scores, const Eigen::MatrixXd& distributions);

// The one-sided p-value that `lower`'s values tend to be smaller than `higher`'s (Mann–Whitney
// U, normal approximation with continuity and ties corrections).
double RankSumLessPValue(const std::vector<double>& lower, const std::vector<double>& higher);

// Iterated principal axis loadings (p × k) of a correlation matrix.
Eigen::MatrixXd PrincipalAxisLoadings(const Eigen::MatrixXd& correlation, int factors);

} // namespace tarvodex::factor
