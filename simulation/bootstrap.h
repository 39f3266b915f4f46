// SPDX-License-Identifier: GPL-3.0-or-later
// Bootstrap intervals of a data set's eigenvalues: each resample draws N rows with replacement,
// takes the eigenvalues of its correlation matrix, and the percentile interval of each component
// is read off the resamples. The bootstrap is inconsistent for eigenvalues that are tied or
// nearly so (Hall, Lee, Park & Paul, 2009), so each component also says whether its resampled
// values stand apart from its neighbours'. Same threads, progress, cancel and seeds as the
// parallel analyses.
#pragma once

#include "simulation/parallel_analysis.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvodex::simulation {

struct BootstrapSettings {
    std::size_t Resamples = 1000;
    double Level = 95.0; // percent
    std::uint64_t Seed = 1;
    bool Ranks = false;      // Spearman's correlations: each resample is ranked anew
    bool Polychoric = false; // ordinal items: each resample's polychoric matrix, thresholds anew
    bool Reduced = false;    // common factor analysis: the reduced matrix's eigenvalues
};

inline constexpr std::size_t kFewestResamples = 100;
inline constexpr std::size_t kMostResamples = 100'000;

struct BootstrapResult {
    BootstrapSettings Settings;
    // Per component, from 1 to p.
    std::vector<double> Lower; // the percentile interval
    std::vector<double> Upper;
    std::vector<double> StdDev; // the bootstrap standard error
    // The component's percentile interval overlaps neither neighbour's (at the same level): only
    // then is its interval trusted.
    std::vector<bool> Separated;
    std::size_t Redrawn = 0;    // resamples drawn again because a variable had one value
    std::string FailureMessage; // too few distinct rows to resample
    bool Cancelled = false;     // then nothing above is filled
};

// `values` column after column, `rows` complete rows each, `p` columns.
BootstrapResult BootstrapEigenvalues(const std::vector<double>& values, std::size_t rows,
                                     std::size_t p, const BootstrapSettings& settings,
                                     const SimulationControl& control = {});

// "95% percentile interval of 1,000 bootstrap resamples, seed 1".
std::string DescribeBootstrap(const BootstrapSettings& settings);

} // namespace tarvodex::simulation
