// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/least_squares_fit.h"

#include "factor/ml_fit.h"

#include <LBFGSB.h>
#include <algorithm>
#include <cmath>

namespace tarvodex::factor {

namespace {

constexpr double kScale = 0.01; // as the maximum likelihood fit: steps of a sensible size

class Residual {
public:
    Residual(const Eigen::MatrixXd& correlation, int factors)
        : correlation_(correlation), factors_(factors) {}

    double operator()(const Eigen::VectorXd& scaled, Eigen::VectorXd& gradient) {
        const Eigen::VectorXd psi = scaled * kScale;
        const Eigen::MatrixXd loadings = Loadings(psi);
        const Eigen::MatrixXd residual =
            correlation_ - loadings * loadings.transpose() - Eigen::MatrixXd(psi.asDiagonal());
        gradient = -residual.diagonal() * kScale;
        return 0.5 * residual.squaredNorm();
    }

    // Λ from the k largest eigenvalues of R − Ψ (those below zero give no loading).
    Eigen::MatrixXd Loadings(const Eigen::VectorXd& psi) {
        solver_.compute(correlation_ - Eigen::MatrixXd(psi.asDiagonal()));
        const Eigen::Index p = correlation_.rows();
        Eigen::MatrixXd loadings(p, factors_);
        for (int j = 0; j < factors_; ++j) {
            const Eigen::Index column = p - 1 - j;
            loadings.col(j) = solver_.eigenvectors().col(column) *
                              std::sqrt(std::max(solver_.eigenvalues()(column), 0.0));
        }
        return loadings;
    }

private:
    const Eigen::MatrixXd& correlation_;
    int factors_;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver_;
};

} // namespace

LeastSquaresFit FitLeastSquares(const Eigen::MatrixXd& correlation, int factors) {
    LeastSquaresFit fit;
    fit.Factors = factors;
    const Eigen::Index p = correlation.rows();
    if (factors < 1 || factors >= p) {
        fit.FailureMessage = "The number of factors must be from 1 to one less than the number of "
                             "variables.";
        return fit;
    }
    const Eigen::LLT<Eigen::MatrixXd> cholesky(correlation);
    if (cholesky.info() != Eigen::Success) {
        fit.FailureMessage = "The correlation matrix is not positive definite.";
        return fit;
    }
    // Start at 1 − SMC, the usual communality estimate.
    const Eigen::VectorXd inverseDiagonal =
        cholesky.solve(Eigen::MatrixXd::Identity(p, p)).diagonal();
    Eigen::VectorXd scaled =
        inverseDiagonal.cwiseInverse().cwiseMax(kLowestUniqueness).cwiseMin(1.0) / kScale;
    LBFGSpp::LBFGSBParam<double> parameters;
    parameters.epsilon = 1e-10;
    parameters.epsilon_rel = 1e-10;
    parameters.max_iterations = 1000;
    LBFGSpp::LBFGSBSolver<double> solver(parameters);
    Residual residual(correlation, factors);
    double value = 0.0;
    try {
        solver.minimize(residual, scaled, value,
                        Eigen::VectorXd::Constant(p, kLowestUniqueness / kScale),
                        Eigen::VectorXd::Constant(p, 1.0 / kScale));
    } catch (const std::exception&) {
        // The line search can stop short at a bound: the point reached is the fit.
    }
    fit.Uniquenesses = scaled * kScale;
    Eigen::VectorXd gradient;
    fit.Discrepancy = residual(scaled, gradient);
    fit.Loadings = residual.Loadings(fit.Uniquenesses);
    Eigen::MatrixXd offDiagonal = correlation - fit.Loadings * fit.Loadings.transpose();
    offDiagonal.diagonal().setZero();
    fit.OffDiagonalResidual = offDiagonal.squaredNorm();
    fit.HeywoodCases =
        static_cast<int>((fit.Uniquenesses.array() <= kLowestUniqueness * (1.0 + 1e-9)).count());
    return fit;
}

} // namespace tarvodex::factor
