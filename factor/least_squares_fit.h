// SPDX-License-Identifier: GPL-3.0-or-later
// Unweighted least squares (minimum residual, MINRES; Harman & Jones, 1966) exploratory factor
// analysis of a correlation matrix: the uniquenesses Ψ that minimise ½ tr[(R − ΛΛᵀ − Ψ)²], where
// for a given Ψ the best Λ comes from the k largest eigenvalues of R − Ψ, so that the
// discrepancy is half the sum of squares of the other eigenvalues and its gradient is minus the
// diagonal of the residual (Jöreskog, 1977). At the minimum with no uniqueness at a bound the
// diagonal residuals vanish and the off-diagonal ones are least, which is MINRES. No
// distributional assumption, so no χ²; Hull's ULS variant compares the common part accounted for.
#pragma once

#include <Eigen/Dense>
#include <string>

namespace tarvodex::factor {

struct LeastSquaresFit {
    int Factors = 0;
    Eigen::VectorXd Uniquenesses; // Ψ, one per variable, bounded as the maximum likelihood fit's
    Eigen::MatrixXd Loadings;     // p × k, unrotated
    double Discrepancy = 0.0;     // ½ tr[(R − ΛΛᵀ − Ψ)²] at the minimum
    double OffDiagonalResidual = 0.0; // Σ over i ≠ j of (r_ij − (ΛΛᵀ)_ij)²
    int HeywoodCases = 0;
    std::string FailureMessage;
};

LeastSquaresFit FitLeastSquares(const Eigen::MatrixXd& correlation, int factors);

} // namespace tarvodex::factor
