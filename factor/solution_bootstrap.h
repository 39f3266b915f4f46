// SPDX-License-Identifier: GPL-3.0-or-later
// Bootstrap intervals of a rotated solution's loadings and factor correlations: each resample
// draws N rows with replacement, estimates its correlations as the full sample's were (Pearson,
// Spearman's ranks, or polychoric with thresholds anew), fits the same number of factors by the
// same method and rotates them from the orthogonal Procrustes rotation towards the full sample's
// pattern, so that one start suffices and the resample lands near the full solution. Its factors
// are then matched to the full sample's by Tucker's congruence, order and sign; a resample whose
// factors needed another order or sign is counted. Basic bootstrap intervals of the loadings and
// factor correlations (see BasicInterval); the parallel analyses' threads, progress, cancel and
// seeds.
#pragma once

#include "factor/reliability.h"
#include "factor/solution.h"
#include "simulation/parallel_analysis.h"

#include <Eigen/Dense>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvodex::factor {

enum class ResampledCorrelation { Pearson, Spearman, Polychoric };

struct SolutionBootstrapSettings {
    std::size_t Resamples = 1000;
    double Level = 95.0; // percent
    std::uint64_t Seed = 1;
    ResampledCorrelation Correlation = ResampledCorrelation::Pearson;
};

// A scale as the reliability intervals were computed for it.
struct ScaleKeys {
    int Factor = 0;
    std::vector<int> Items;
    std::vector<int> ReverseKeyed;
    bool operator==(const ScaleKeys&) const = default;
};

struct SolutionBootstrap {
    SolutionBootstrapSettings Settings;
    Eigen::MatrixXd LoadingsLower; // p × k interval of each pattern loading
    Eigen::MatrixXd LoadingsUpper;
    Eigen::MatrixXd CorrelationsLower; // k × k, the factor correlations'
    Eigen::MatrixXd CorrelationsUpper;
    Eigen::MatrixXd CorrelationsBias; // k × k, each correlation's Efron z0 (see BasicInterval)
    // The full sample's scales, when they were given, and parallel to them their intervals; a
    // new cut that forms other scales leaves them behind (ReliabilityIntervalsFor).
    std::vector<ScaleKeys> ReliabilityScales;
    std::vector<std::optional<ReliabilityInterval>> AlphaIntervals; // none for one item
    std::vector<std::optional<ReliabilityInterval>> OmegaIntervals;
    std::optional<ReliabilityInterval> OmegaTotalInterval;
    std::optional<ReliabilityInterval> OmegaHierarchicalInterval;
    std::size_t Used = 0;      // resamples that gave a solution
    std::size_t Reordered = 0; // of them, those whose factors came in another order or sign
    std::string FailureMessage;
    bool Cancelled = false;
};

// `values` column after column, `rows` complete rows each, `p` columns; `full` the full sample's
// solution, fitted by `method` and rotated with `rotation`; `scales`, when given, the full
// sample's reliability, whose scales the resamples keep.
SolutionBootstrap BootstrapSolution(const std::vector<double>& values, std::size_t rows,
                                    std::size_t p, const FactorSolution& full,
                                    const RotationSettings& rotation,
                                    const SolutionBootstrapSettings& settings,
                                    const simulation::SimulationControl& control = {},
                                    const Reliability* scales = nullptr);

// Whether `boot` has reliability intervals of `reliability`'s scales.
bool ReliabilityIntervalsFor(const SolutionBootstrap& boot, const Reliability& reliability);

// A solution fitted to `correlation` of `rows` rows by `method` and rotated from the orthogonal
// Procrustes rotation towards `target`, its factors then matched to `target`'s order and signs;
// none when the fit fails.
struct MatchedSolution {
    Eigen::MatrixXd Pattern;
    Eigen::MatrixXd FactorCorrelations;
    Eigen::VectorXd Uniquenesses;
    bool Reordered = false; // the factors needed another order or sign
};
std::optional<MatchedSolution> SolveNear(const Eigen::MatrixXd& correlation, std::size_t rows,
                                         FitMethod method, const RotationSettings& rotation,
                                         const Eigen::MatrixXd& target);

// Every resample's matched solution: one column per parameter over the resamples that gave a
// solution, loading (i, j) at j·p + i, then factor correlation (i, j) at p·k + j·k + i, then with
// `scales` each scale's raw alpha and omega, omega total and omega hierarchical (NaN where a
// resample gives none).
struct ResampledSolutions {
    std::vector<std::vector<double>> Columns;
    std::size_t Used = 0;
    std::size_t Reordered = 0;
    bool Cancelled = false;
};
ResampledSolutions ResampleSolutions(const std::vector<double>& values, std::size_t rows,
                                     std::size_t p, const FactorSolution& full,
                                     const RotationSettings& rotation,
                                     const SolutionBootstrapSettings& settings,
                                     const simulation::SimulationControl& control = {},
                                     const Reliability* scales = nullptr);

// The basic bootstrap interval (Davison & Hinkley, 1997) of a parameter from its resampled
// `values` (sorted in place) around the full sample's `estimate`, `tail` in each tail:
// [2θ̂ − q(1 − tail), 2θ̂ − q(tail)], the resamples' spread reflected about the estimate. Oblimin's
// factor correlations fall short of the population's, the more so the larger they are and the
// smaller N, and a resample's fall short of its sample's by about as much: percentile intervals
// then lie below the population's value, and bias-corrected percentiles cannot reach past the
// largest resample, while the reflection moves the interval up by the resamples' shortfall (the
// loadings of strongly correlated factors likewise). Where the shortfall exceeds the spread the
// interval would lie wholly beside the estimate; it is widened to hold it. A correlation's is kept
// within ±1.
struct BasicBounds {
    double Lower = 0.0;
    double Upper = 0.0;
    // Efron's z0: the normal quantile of the share of resamples below the estimate (ties halved,
    // kept off 0 and 1); its size tells how far the resamples sit from the estimate.
    double BiasZ = 0.0;
};
BasicBounds BasicInterval(std::vector<double>& values, double estimate, double tail,
                          bool correlation);

// |z0| beyond this: most resamples lie to one side of the estimate, and the interval corrects a
// bias as large as the estimate's spread; the output says so beside the interval.
inline constexpr double kLargeBiasZ = 1.0;

// The column order and signs that match `pattern`'s factors to `target`'s best (largest sum of
// absolute congruences): column j of the result is sign[j] × column order[j] of `pattern`.
struct FactorMatch {
    std::vector<Eigen::Index> Order;
    Eigen::VectorXd Signs;
    bool Identity() const;
};
FactorMatch MatchFactors(const Eigen::MatrixXd& pattern, const Eigen::MatrixXd& target);

} // namespace tarvodex::factor
