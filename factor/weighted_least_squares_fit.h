// SPDX-License-Identifier: GPL-3.0-or-later
// Diagonally weighted (DWLS) and unweighted (ULS) least squares exploratory factor analysis of a
// polychoric matrix, the estimators of WLSMV and ULSMV (Muthén, du Toit & Spisic, 1997): the
// loadings Λ that minimise Σ w_ij (r_ij − (ΛΛᵀ)_ij)² over the pairs i > j, with w_ij = 1/Γ_rr
// (the inverse of each correlation's asymptotic variance, N times) for DWLS and 1 for ULS. The
// diagonal is not fitted: the items' latent variances are 1, so each uniqueness is 1 − h² and,
// as in lavaan, is not bounded. The thresholds are saturated and take their sample values.
// Minimised over all p·k loadings by Newton's method with the exact Hessian, damped as
// Levenberg–Marquardt, from the MINRES solution; the rotational indeterminacy leaves the damped
// system regular and the minimum's value unique.
#pragma once

#include <Eigen/Dense>
#include <string>

namespace tarvodex::factor {

struct WeightedLeastSquaresFit {
    int Factors = 0;
    Eigen::MatrixXd Loadings;     // p × k, unrotated
    Eigen::VectorXd Uniquenesses; // 1 − diag(ΛΛᵀ), negative for a Heywood case
    double Discrepancy = 0.0;     // Σ w (r − ΛΛᵀ)² over the pairs at the minimum
    int Iterations = 0;
    bool Converged = true;
    std::string FailureMessage;
};

// `weights` holds one weight per pair in PairIndex order (polychoric_covariance.h).
WeightedLeastSquaresFit FitWeightedLeastSquares(const Eigen::MatrixXd& correlation,
                                                const Eigen::VectorXd& weights, int factors);

} // namespace tarvodex::factor
