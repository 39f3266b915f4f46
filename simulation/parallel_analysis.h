// SPDX-License-Identifier: GPL-3.0-or-later
// Parallel analysis of normal random data from the subject count N and the number of variables p
// alone. Each replication draws the Wishart(N − 1, I) matrix that N × p standard-normal data would
// give, by Bartlett's decomposition (p(p + 1)/2 random numbers, whatever N), scales it to a
// correlation matrix (or, for common factor analysis, its reduced form with squared multiple
// correlations on the diagonal) and keeps its eigenvalues. Replication r draws from its own stream,
// seeded from (seed, r), so results depend on neither the thread count nor the platform.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvodex::simulation {

enum class PaAnalysis { Pca, Factor };
enum class PaCriterion { Mean, Percentile, Crawford };

struct SimulationSettings {
    std::int64_t Subjects = 0;
    std::size_t Variables = 0;
    std::size_t Replications = 1000;
    PaCriterion Criterion = PaCriterion::Percentile;
    double Percentile = 95.0; // the criterion's percentile; Crawford's first component uses 95
    PaAnalysis Analysis = PaAnalysis::Pca;
    std::uint64_t Seed = 1;
};

inline constexpr std::size_t kFewestReplications = 10;
inline constexpr std::size_t kMostReplications = 100'000;
inline constexpr std::string_view kGeneratorName =
    "Boost.Random mt19937_64, one stream per replication seeded from (seed, replication)";

// Cancel and progress from another thread; Threads 0 uses every core.
struct SimulationControl {
    const std::atomic<bool>* Cancel = nullptr;
    std::atomic<std::size_t>* Done = nullptr; // replications finished so far
    unsigned Threads = 0;
};

struct SimulationResult {
    SimulationSettings Settings;
    // Per component, from 1 to p: over the replications.
    std::vector<double> Mean;
    std::vector<double> StdDev;
    std::vector<double> Percentile; // at the settings' percentile (the 95th for the mean)
    std::vector<double> Criterion;  // what parallel analysis compares with
    std::vector<std::string> Warnings;
    bool Cancelled = false; // then nothing above is filled
};

// Why the settings cannot be simulated, in the program's words, or an empty text.
std::string SimulationProblem(const SimulationSettings& settings);

// "There are 9 eigenvalues, so there are at least as many variables": the start of the message for
// a number of variables below the eigenvalues given; the window and the command line end it with
// their own remedy.
std::string TooFewVariables(std::size_t eigenvalues);

// Expects settings without a problem.
SimulationResult SimulateParallelAnalysis(const SimulationSettings& settings,
                                          const SimulationControl& control = {});

// The eigenvalues of replication `replication` alone, non-increasing, as the simulation draws them.
std::vector<double> ReplicationEigenvalues(const SimulationSettings& settings,
                                           std::size_t replication);

// The correlation matrix (not reduced) of replication `replication`, p × p, column by column.
std::vector<double> ReplicationCorrelation(const SimulationSettings& settings,
                                           std::size_t replication);

// R's default quantile (type 7) of values sorted in non-decreasing order, at `fraction` (0 to 1).
double QuantileType7(const std::vector<double>& sorted, double fraction);

// "95th percentile of 1,000 simulations, seed 1": what the random line and the table show;
// `runs` names the replications ("permutations" for a permuted analysis).
std::string DescribeSimulation(const SimulationSettings& settings,
                               std::string_view runs = "simulations");
// "95th percentile", "mean", "95th percentile (first component) and mean".
std::string DescribeCriterion(const SimulationSettings& settings);

} // namespace tarvodex::simulation
