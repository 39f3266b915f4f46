// SPDX-License-Identifier: GPL-3.0-or-later
// The asymptotic covariance of two-step polychoric correlations (Muthén, 1984; Muthén & Satorra,
// 1995), the Γ of weighted least squares estimators for ordinal items, as lavaan computes it: each
// row's contribution to the score of every threshold (from its item's univariate likelihood) and
// of every correlation (from its pair's bivariate likelihood, thresholds held fixed) gives the
// correlation's influence, the score less the part its thresholds' estimation explains,
//   IF_r = (s_r − A₂₁ A₁₁⁻¹ s_τ) / A₂₂,
// with A₁₁, A₂₁ and A₂₂ the sums of the scores' cross-products (the outer-product information).
// Γ = N Σ IF IFᵀ over the rows. Only the correlations' block is kept: in an exploratory model the
// thresholds are saturated, so with a diagonal weight they leave the fit and its robust
// statistics alone.
#pragma once

#include "data/polychoric.h"

#include <Eigen/Dense>
#include <cstddef>

namespace tarvodex::factor {

// The position of the pair (i, j), i > j, among the p(p − 1)/2 correlations: column after column
// of the strict lower triangle, (2, 1), (3, 1), … (p, 1), (3, 2), … as lavaan orders them.
inline Eigen::Index PairIndex(Eigen::Index i, Eigen::Index j, Eigen::Index p) {
    return j * (2 * p - j - 1) / 2 + (i - j - 1);
}

// N × the asymptotic covariance matrix of the polychoric correlations `polychoric` (p × p) of
// `items`, whose rows must all be complete and whose thresholds are set; p(p − 1)/2 square, in
// PairIndex order. Its size is the memory it needs: 8 · (p(p − 1)/2)² bytes.
Eigen::MatrixXd PolychoricGamma(const data::OrdinalItems& items, const Eigen::MatrixXd& polychoric);

} // namespace tarvodex::factor
