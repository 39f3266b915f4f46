// SPDX-License-Identifier: GPL-3.0-or-later
// The factor solution a paper reports for a chosen number of factors: fitted by maximum likelihood
// or minimum residual, rotated, with the pattern and structure matrices, the factor correlations,
// communalities, Hofmann's item complexity, the variance each factor explains, and the fit of the
// model it implies.
#pragma once

#include "factor/robust_fit.h"
#include "factor/rotation.h"

#include <Eigen/Dense>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvodex::factor {

// Wlsmv and Ulsmv fit ordinal items' polychoric correlations by diagonally weighted or unweighted
// least squares with robust statistics (ordinal_solution.h).
enum class FitMethod { MaximumLikelihood, MinimumResidual, Wlsmv, Ulsmv };

// ml, minres, wlsmv, ulsmv: the names the command line and the JSON use.
std::string_view FitMethodName(FitMethod method);
// ml or minres (the estimators of a correlation matrix alone).
std::optional<FitMethod> FitMethodFromName(std::string_view name);
// wlsmv or ulsmv.
std::optional<FitMethod> OrdinalEstimatorFromName(std::string_view name);
bool IsOrdinalEstimator(FitMethod method);

// The fit of the implied matrix Σ = ΛΛᵀ + Ψ to R, judged by the maximum likelihood discrepancy
// whichever method fitted it (as psych does for MINRES), so that the two methods' figures compare.
// χ², its p, RMSEA, TLI, CFI and BIC assume continuous multivariate normal data; SRMR does not.
struct ModelFit {
    double Objective = 0.0;        // F = tr(Σ⁻¹R) − log|Σ⁻¹R| − p
    double ChiSquare = 0.0;        // Bartlett-corrected: (N − 1 − (2p + 5)/6 − 2k/3) F
    double DegreesOfFreedom = 0.0; // ((p − k)² − p − k) / 2
    double PValue = 1.0;
    double NullChiSquare = 0.0; // of the independence model, (N − 1 − (2p + 5)/6)(−log|R|)
    double NullDegreesOfFreedom = 0.0;
    double Rmsea = 0.0;      // Steiger's √(max(χ² − df, 0) / (df (N − 1)))
    double RmseaLower = 0.0; // the 90% interval from the noncentral χ² distribution
    double RmseaUpper = 0.0;
    double Tli = 1.0;  // Tucker & Lewis, both models' χ² with the k-factor model's correction
    double Cfi = 1.0;  // Bentler's comparative fit index against the independence model
    double Srmr = 0.0; // root mean square of the off-diagonal residual correlations
    double Bic = 0.0;  // χ² − df ln N
};

struct FactorSolution {
    int Factors = 0;
    FitMethod Method = FitMethod::MaximumLikelihood;
    Rotation Rotated;                  // pattern, factor correlations and what the starts found
    Eigen::MatrixXd Structure;         // correlations of items with factors: pattern × Φ
    Eigen::VectorXd Communalities;     // h² = diag(ΛΦΛᵀ)
    Eigen::VectorXd Uniquenesses;      // Ψ
    Eigen::VectorXd Complexity;        // Hofmann's (Σλ²)² / Σλ⁴ per item
    Eigen::VectorXd ExplainedVariance; // per factor, summing to Σh²
    ModelFit Fit;
    // WLSMV and ULSMV: the least squares statistics and their robust versions; Fit then holds
    // the unadjusted ones.
    std::optional<RobustFit> Robust;
    // WLSMV and ULSMV: the rotated loadings' robust standard errors (p × k; empty where the
    // rotation minimises no criterion or normalised the rows).
    Eigen::MatrixXd LoadingStandardErrors;
    std::vector<int> HeywoodItems; // items whose uniqueness reached the lower bound
    bool Converged = true;
    std::string FailureMessage;
};

// The k-factor solution of the p × p `correlation` of `observations` rows; k = 0 is the
// independence model, whose fit is the baseline of TLI and CFI.
FactorSolution SolveFactors(const Eigen::MatrixXd& correlation, std::size_t observations,
                            int factors, FitMethod method, const RotationSettings& rotation);

// Rotates the unrotated `loadings` of a solution whose Factors, Method, Uniquenesses and Fit are
// set, and fills in the rest.
void RotateSolution(FactorSolution& solution, const Eigen::MatrixXd& loadings,
                    const RotationSettings& rotation);

// The fit of the solution's implied matrix; exposed for the tests and the bootstrap.
ModelFit FitOfImpliedMatrix(const Eigen::MatrixXd& correlation, std::size_t observations,
                            const Eigen::MatrixXd& loadings, const Eigen::VectorXd& uniquenesses);

} // namespace tarvodex::factor
