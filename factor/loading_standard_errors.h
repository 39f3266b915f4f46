// SPDX-License-Identifier: GPL-3.0-or-later
// Robust (sandwich) standard errors of the rotated loadings of a WLSMV or ULSMV solution, as lavaan
// gives them for efa(): the model's parameters are the rotated pattern Λ and, for an oblique
// rotation, the factor correlations Φ, tied down by the rotation criterion's stationarity
// (Jennrich, 1973): offdiag(Φ⁻¹ GᵀΛ) = 0 for an oblique rotation, ΛᵀG symmetric for an
// orthogonal one, G = ∂Q/∂Λ. With H = ΔᵀWΔ bordered by the constraints' Jacobian J,
// H⁻ the top-left block of [[H, Jᵀ], [J, 0]]⁻¹, the covariance is H⁻ (ΔᵀWΓWΔ) H⁻ / (N − 1)
// (lavaan's N − 1 of polychoric fits).
#pragma once

#include "factor/rotation.h"

#include <Eigen/Dense>
#include <cstddef>

namespace tarvodex::factor {

// p × k standard errors of `pattern`; empty where the rotation minimises no criterion (none, the
// promaxes) or normalised the rows. `gamma` and `weights` as RobustFitStatistics takes them.
Eigen::MatrixXd RobustLoadingStandardErrors(const Eigen::MatrixXd& pattern,
                                            const Eigen::MatrixXd& factorCorrelations,
                                            const RotationSettings& rotation,
                                            const Eigen::MatrixXd& gamma,
                                            const Eigen::VectorXd& weights,
                                            std::size_t observations);

} // namespace tarvodex::factor
