// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/least_squares_fit.h"

#include "factor/bounded_uniquenesses.h"

#include <algorithm>
#include <cmath>

namespace tarvodex::factor {

namespace {

class Residual {
public:
    Residual(const Eigen::MatrixXd& correlation, int factors)
        : correlation_(correlation), factors_(factors) {}

    double operator()(const Eigen::VectorXd& psi, Eigen::VectorXd& gradient) {
        const Eigen::MatrixXd loadings = Loadings(psi);
        const Eigen::MatrixXd residual =
            correlation_ - loadings * loadings.transpose() - Eigen::MatrixXd(psi.asDiagonal());
        gradient = -residual.diagonal();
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
    fit.Uniquenesses = detail::InverseDiagonal(cholesky).cwiseInverse();
    Residual residual(correlation, factors);
    detail::MinimiseOverUniquenesses(residual, fit.Uniquenesses, 1e-10);
    Eigen::VectorXd gradient;
    fit.Discrepancy = residual(fit.Uniquenesses, gradient);
    fit.Loadings = residual.Loadings(fit.Uniquenesses);
    Eigen::MatrixXd offDiagonal = correlation - fit.Loadings * fit.Loadings.transpose();
    offDiagonal.diagonal().setZero();
    fit.OffDiagonalResidual = offDiagonal.squaredNorm();
    fit.HeywoodCases = detail::HeywoodCases(fit.Uniquenesses);
    return fit;
}

} // namespace tarvodex::factor
