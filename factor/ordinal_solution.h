// SPDX-License-Identifier: GPL-3.0-or-later
// The factor solution of ordinal items by WLSMV or ULSMV, as lavaan's efa(ordered = TRUE) fits
// it: the polychoric correlations' asymptotic covariance Γ (polychoric_covariance.h), the
// diagonally weighted (weights 1/diag Γ) or unweighted least squares loadings
// (weighted_least_squares_fit.h), their robust fit statistics (robust_fit.h), then the rotation
// and the rest of the solution as for the other estimators.
#pragma once

#include "data/polychoric.h"
#include "factor/solution.h"

namespace tarvodex::factor {

// The k-factor solution of `items` (every row complete) from their p × p `polychoric` matrix;
// `method` is FitMethod::Wlsmv or FitMethod::Ulsmv. Fit holds the unadjusted least squares
// statistics (chisq, its RMSEA, TLI, CFI, SRMR; no BIC, and for ULSMV no p), Robust all of them.
FactorSolution SolveOrdinalFactors(const data::OrdinalItems& items,
                                   const Eigen::MatrixXd& polychoric, int factors, FitMethod method,
                                   const RotationSettings& rotation);

} // namespace tarvodex::factor
