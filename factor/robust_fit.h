// SPDX-License-Identifier: GPL-3.0-or-later
// The fit of a diagonally weighted (or unweighted) least squares factor model of polychoric
// correlations with the robust statistics of WLSMV and ULSMV, named and defined as lavaan's
// fitMeasures has them (lavaan 0.6):
// - chisq: N Σ w (r − σ)² over the pairs, with its df = p(p − 1)/2 − pk + k(k − 1)/2; its
//   normal-theory χ² distribution does not hold for ordinal items.
// - chisq.scaled: the mean-and-variance adjusted ("scaled and shifted") statistic
//   a·chisq + b with a = √(df / tr((UΓ)²)) and b = df − a·tr(UΓ) (Asparouhov & Muthén, 2010),
//   U = W − WΔ(ΔᵀWΔ)⁻ΔᵀW, Δ the model's derivatives; same df. chisq.scaling.factor = 1/a.
//   With no degrees of freedom it is chisq itself (scaling factor 1, shift 0), and the robust
//   indices keep their defaults.
// - baseline: the independence model (all correlations zero, thresholds free), scaled the same way.
// - cfi/tli from the standard statistics, cfi.scaled/tli.scaled from the scaled ones.
// - rmsea √max(χ²/(N df) − 1/N, 0) with its 90% interval from the noncentral χ², from chisq and
//   from chisq.scaled.
// - The robust RMSEA, CFI and TLI (Savalei, 2021): the normal-theory ML discrepancy of the model's
//   correlations at the least squares estimates, N F_ML, its baseline N(−log|R|), and their
//   expected values under misspecification-free sampling, c·df, from Γ.
// - srmr: √ of the mean squared residual correlation over the p(p + 1)/2 elements of the lower
//   triangle with its (zero) diagonal.
#pragma once

#include <Eigen/Dense>
#include <cstddef>

namespace tarvodex::factor {

struct RobustFit {
    double ChiSquare = 0.0;
    double DegreesOfFreedom = 0.0;
    double PValue = 1.0;
    double ChiSquareScaled = 0.0;
    double PValueScaled = 1.0;
    double ScalingFactor = 1.0; // 1/a
    double ShiftParameter = 0.0;
    double BaselineChiSquare = 0.0;
    double BaselineDegreesOfFreedom = 0.0;
    double BaselineChiSquareScaled = 0.0;
    double BaselineScalingFactor = 1.0;
    double Cfi = 1.0;
    double Tli = 1.0;
    double CfiScaled = 1.0;
    double TliScaled = 1.0;
    double CfiRobust = 1.0;
    double TliRobust = 1.0;
    double Rmsea = 0.0;
    double RmseaLower = 0.0;
    double RmseaUpper = 0.0;
    double RmseaScaled = 0.0;
    double RmseaLowerScaled = 0.0;
    double RmseaUpperScaled = 0.0;
    double RmseaRobust = 0.0;
    double RmseaLowerRobust = 0.0;
    double RmseaUpperRobust = 0.0;
    bool RobustAvailable = true; // the polychoric matrix is positive definite
    double Srmr = 0.0;
};

// The fit of the unrotated `loadings` to `correlation` of `observations` rows. `gamma` is N × the
// correlations' asymptotic covariance (PolychoricGamma) and `weights` the fit's weights per pair
// (1/diag(Γ) for DWLS, ones for ULS).
RobustFit RobustFitStatistics(const Eigen::MatrixXd& correlation, const Eigen::MatrixXd& gamma,
                              const Eigen::VectorXd& weights, const Eigen::MatrixXd& loadings,
                              std::size_t observations);

} // namespace tarvodex::factor
