// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/ordinal_solution.h"

#include "factor/loading_standard_errors.h"
#include "factor/polychoric_covariance.h"
#include "factor/weighted_least_squares_fit.h"

#include <cmath>
#include <limits>

namespace tarvodex::factor {

FactorSolution SolveOrdinalFactors(const data::OrdinalItems& items,
                                   const Eigen::MatrixXd& polychoric, int factors, FitMethod method,
                                   const RotationSettings& rotation) {
    FactorSolution solution;
    solution.Factors = factors;
    solution.Method = method;
    const Eigen::Index p = polychoric.rows();
    if (factors < 1 || factors >= p) {
        solution.FailureMessage =
            "The number of factors must be from 1 to one less than the number of variables.";
        return solution;
    }
    if (!items.Complete || static_cast<Eigen::Index>(items.Categories.size()) != p) {
        solution.FailureMessage = "WLSMV and ULSMV need complete rows: choose listwise deletion.";
        return solution;
    }
    const Eigen::MatrixXd gamma = PolychoricGamma(items, polychoric);
    const Eigen::VectorXd weights = method == FitMethod::Wlsmv
                                        ? Eigen::VectorXd(gamma.diagonal().cwiseInverse())
                                        : Eigen::VectorXd::Ones(gamma.rows());
    if (!weights.allFinite() || !(gamma.diagonal().minCoeff() > 0.0)) {
        solution.FailureMessage = "A polychoric correlation's sampling variance is zero: its two "
                                  "items' table allows no weighted least squares fit.";
        return solution;
    }
    const WeightedLeastSquaresFit fit = FitWeightedLeastSquares(polychoric, weights, factors);
    if (!fit.FailureMessage.empty()) {
        solution.FailureMessage = fit.FailureMessage;
        return solution;
    }
    solution.Converged = fit.Converged;
    solution.Uniquenesses = fit.Uniquenesses;
    RobustFit robust = RobustFitStatistics(polychoric, gamma, weights, fit.Loadings, items.Rows);
    // The unweighted statistic has no known distribution, so no p (as lavaan has none).
    if (method == FitMethod::Ulsmv)
        robust.PValue = std::numeric_limits<double>::quiet_NaN();
    solution.Robust = robust;
    ModelFit& plain = solution.Fit;
    plain.Objective = fit.Discrepancy;
    plain.ChiSquare = robust.ChiSquare;
    plain.DegreesOfFreedom = robust.DegreesOfFreedom;
    plain.PValue = robust.PValue;
    plain.NullChiSquare = robust.BaselineChiSquare;
    plain.NullDegreesOfFreedom = robust.BaselineDegreesOfFreedom;
    plain.Rmsea = robust.Rmsea;
    plain.RmseaLower = robust.RmseaLower;
    plain.RmseaUpper = robust.RmseaUpper;
    plain.Tli = robust.Tli;
    plain.Cfi = robust.Cfi;
    plain.Srmr = robust.Srmr;
    plain.Bic = std::numeric_limits<double>::quiet_NaN();
    RotateSolution(solution, fit.Loadings, rotation);
    RotationSettings criterion = rotation;
    criterion.Method = solution.Rotated.Method;
    solution.LoadingStandardErrors =
        RobustLoadingStandardErrors(solution.Rotated.Pattern, solution.Rotated.FactorCorrelations,
                                    criterion, gamma, weights, items.Rows);
    return solution;
}

} // namespace tarvodex::factor
