// SPDX-License-Identifier: GPL-3.0-or-later
// Smoothing a correlation matrix that is not positive definite, as polychoric matrices often are
// (each correlation is estimated from its own table): the eigenvalue method (Wothke, 1993; Bock,
// Gibbons & Muraki, 1988). Eigenvalues below a small floor are raised to it, the matrix is rebuilt
// from its eigenvectors and rescaled to a unit diagonal. The smoothing is always reported.
#pragma once

#include <Eigen/Dense>
#include <cstddef>

namespace tarvodex::data {

// The floor: the smallest eigenvalue the reports accept, so a smoothed matrix keeps every
// component.
inline constexpr double kSmoothingFloor = 0.0001;

struct Smoothing {
    bool Applied = false;
    double SmallestBefore = 0.0; // the smallest eigenvalue before smoothing
    std::size_t Raised = 0;      // eigenvalues raised to the floor
};

// Smooths `matrix` (symmetric, full) in place when its smallest eigenvalue is below the floor.
Smoothing SmoothCorrelation(Eigen::MatrixXd& matrix);

// A correlation matrix with squared multiple correlations on its diagonal, 1 − 1/(R⁻¹)ᵢᵢ: the
// reduced matrix whose eigenvalues common factor analysis looks at. Only the lower triangle of
// `matrix` is read; the whole matrix is written. For a smoothed matrix, `smoothedAway` is the
// number of eigenvalues the smoothing raised: R⁻¹ is then the pseudo-inverse without their
// directions, and each squared multiple correlation is kept within 0 to 1.
void ReduceToCommonParts(Eigen::MatrixXd& matrix, std::size_t smoothedAway = 0);

} // namespace tarvodex::data
