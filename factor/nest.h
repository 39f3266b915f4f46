// SPDX-License-Identifier: GPL-3.0-or-later
// The Next Eigenvalue Sufficiency Test (NEST; Achim, 2017, The Quantitative Methods for Psychology
// 13(1); 2020, 16(4)): for k = 1, 2, …, the (k − 1)-factor model fitted by maximum likelihood
// (for k = 1 the independence model, Σ = I) is taken as the population; Replications normal data
// sets of N rows are drawn from it, and the k-th eigenvalue of each one's correlation matrix is
// kept. Where the observed k-th eigenvalue of the correlation matrix lies above their
// (1 − α) quantile, k − 1 factors are not enough and the test goes on; otherwise it stops. The
// count is the last k that passed; at most ⌊0.8·p⌋ are tested.
// Choices where the papers leave one open: the eigenvalues are those of the full correlation
// matrix (as the papers' examples); the fitted Σ = ΛΛᵀ + Ψ is rescaled to unit diagonal; each data
// set is drawn as its Wishart(N − 1, Σ) matrix by Bartlett's decomposition (p(p + 1)/2 random
// numbers, whatever N), which gives the same correlation matrix distribution as N normal rows;
// the quantile is R's default (type 7).
#pragma once

#include "simulation/parallel_analysis.h"

#include <Eigen/Dense>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvodex::factor {

struct NestSettings {
    std::size_t Replications = 1000;
    double Alpha = 0.05;
    std::uint64_t Seed = 1;
};

struct NestStep {
    int Factors = 0;        // k: the k-th eigenvalue against the (k − 1)-factor model
    double Observed = 0.0;  // the observed k-th eigenvalue
    double Reference = 0.0; // the (1 − α) quantile of the simulated k-th eigenvalues
    bool Passed = false;    // observed above the reference
};

struct NestResult {
    NestSettings Settings;
    std::vector<NestStep> Steps;
    std::optional<int> Count;   // filled unless cancelled or failed
    int MostTested = 0;         // ⌊0.8·p⌋
    std::string FailureMessage; // why there is no count, as a verb phrase: "needs more …"
    bool Cancelled = false;
};

// The most steps the test takes for p variables.
int NestMostTested(std::size_t variables);

// `correlation` the observed p × p matrix of N = `observations` rows; `eigenvalues` its
// eigenvalues, non-increasing. control.Done counts replications.
NestResult NextEigenvalueSufficiencyTest(const Eigen::MatrixXd& correlation,
                                         const std::vector<double>& eigenvalues,
                                         std::size_t observations, const NestSettings& settings,
                                         const simulation::SimulationControl& control = {});

} // namespace tarvodex::factor
