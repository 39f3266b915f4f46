// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/weighted_least_squares_fit.h"

#include "factor/least_squares_fit.h"
#include "factor/polychoric_covariance.h"

#include <algorithm>
#include <cmath>

namespace tarvodex::factor {

namespace {

constexpr int kMostIterations = 500;
constexpr double kGradientTolerance = 1e-11;

// The weights as a symmetric p × p matrix with a zero diagonal.
Eigen::MatrixXd WeightMatrix(const Eigen::VectorXd& weights, Eigen::Index p) {
    Eigen::MatrixXd w = Eigen::MatrixXd::Zero(p, p);
    // `weights` holds one value per pair, looked up with the larger index first, and is mirrored
    // so that whole columns can be used below.
    for (Eigen::Index j = 0; j < p; ++j)
        for (Eigen::Index i = j + 1; i < p; ++i)
            w(i, j) = w(j, i) = weights(PairIndex(i, j, p));
    return w;
}

double Discrepancy(const Eigen::MatrixXd& correlation, const Eigen::MatrixXd& w,
                   const Eigen::MatrixXd& loadings) {
    // The diagonal's weight is zero, so the residual variances don't count; the half undoes the
    // double count of each pair.
    const Eigen::MatrixXd residual = correlation - loadings * loadings.transpose();
    return 0.5 * (w.array() * residual.array().square()).sum();
}

} // namespace

// Damped Newton iterations from the unweighted least squares solution. A step is taken only if it
// doesn't raise the discrepancy, so the result is never worse than that start under these weights.
WeightedLeastSquaresFit FitWeightedLeastSquares(const Eigen::MatrixXd& correlation,
                                                const Eigen::VectorXd& weights, int factors) {
    WeightedLeastSquaresFit fit;
    fit.Factors = factors;
    const Eigen::Index p = correlation.rows();
    const Eigen::Index k = factors;
    if (factors < 1 || factors >= p) {
        fit.FailureMessage = "The number of factors must be from 1 to one less than the number of "
                             "variables.";
        return fit;
    }
    const LeastSquaresFit start = FitLeastSquares(correlation, factors);
    if (!start.FailureMessage.empty()) {
        fit.FailureMessage = start.FailureMessage;
        return fit;
    }
    const Eigen::MatrixXd w = WeightMatrix(weights, p);
    Eigen::MatrixXd loadings = start.Loadings;
    double value = Discrepancy(correlation, w, loadings);
    const Eigen::Index n = p * k;
    Eigen::MatrixXd hessian(n, n);
    Eigen::VectorXd gradient(n);
    // Relative to the Hessian's largest diagonal element; it falls tenfold after an accepted step
    // and rises tenfold after a rejected one.
    double damping = 1e-3;
    fit.Converged = false;
    for (int iteration = 0; iteration < kMostIterations; ++iteration) {
        fit.Iterations = iteration + 1;
        // θ = vec(Λ) item by item: element (i, f) at i·k + f. F = ½ Σ_{i≠j} w (r − λᵢ·λⱼ)².
        const Eigen::MatrixXd residual = correlation - loadings * loadings.transpose();
        const Eigen::MatrixXd weighted = w.cwiseProduct(residual);
        const Eigen::MatrixXd g = -2.0 * weighted * loadings; // ∂F/∂Λ
        // The gradient is laid out row by row to match the Hessian's k × k blocks, while Eigen
        // stores the loadings by column.
        for (Eigen::Index i = 0; i < p; ++i)
            gradient.segment(i * k, k) = g.row(i).transpose();
        if (gradient.cwiseAbs().maxCoeff() < kGradientTolerance) {
            fit.Converged = true;
            break;
        }
        // ∂²F/∂λᵢ∂λᵢ = 2 Σⱼ w λⱼλⱼᵀ; ∂²F/∂λᵢ∂λⱼ = 2 w (λⱼλᵢᵀ − e I) for i ≠ j.
        for (Eigen::Index i = 0; i < p; ++i) {
            hessian.block(i * k, i * k, k, k) =
                2.0 * loadings.transpose() * w.col(i).asDiagonal() * loadings;
            for (Eigen::Index j = 0; j < p; ++j) {
                if (j == i)
                    continue;
                Eigen::MatrixXd block =
                    2.0 * w(i, j) * loadings.row(j).transpose() * loadings.row(i);
                // `weighted` already holds w·e, so only the factor 2 is left to apply.
                block.diagonal().array() -= 2.0 * weighted(i, j);
                hessian.block(i * k, j * k, k, k) = block;
            }
        }
        const double scale = hessian.diagonal().cwiseAbs().maxCoeff();
        bool stepped = false;
        // With two or more factors, rotating the loadings leaves F unchanged, so the plain Hessian
        // is singular at a minimum; damping makes it solvable.
        for (int attempt = 0; attempt < 60 && !stepped; ++attempt) {
            Eigen::MatrixXd damped = hessian;
            damped.diagonal().array() += damping * scale;
            const Eigen::LLT<Eigen::MatrixXd> cholesky(damped);
            // Cholesky fails unless the matrix is positive definite, and only then is the step
            // sure to point downhill.
            if (cholesky.info() != Eigen::Success) {
                damping *= 10.0;
                continue;
            }
            const Eigen::VectorXd step = -cholesky.solve(gradient);
            Eigen::MatrixXd trial = loadings;
            for (Eigen::Index i = 0; i < p; ++i)
                trial.row(i) += step.segment(i * k, k).transpose();
            const double trialValue = Discrepancy(correlation, w, trial);
            if (trialValue <= value) {
                loadings = trial;
                const double change = value - trialValue;
                value = trialValue;
                // The floor keeps damping above zero, from which multiplying by ten could never
                // raise it again.
                damping = std::max(damping / 10.0, 1e-15);
                stepped = true;
                // The gradient here is the one from before the step. The 1e-300 keeps the
                // threshold positive when the fit is perfect and `value` is 0.
                if (change <= 1e-16 * std::max(value, 1e-300) &&
                    gradient.cwiseAbs().maxCoeff() < 1e-7)
                    fit.Converged = true;
            } else {
                damping *= 10.0;
            }
        }
        // When no attempt lowers F, rounding may be all that is left, so a gradient below 1e-7
        // still counts as converged. Running out of iterations leaves `Converged` false, with the
        // last loadings returned.
        if (!stepped || fit.Converged) {
            fit.Converged = fit.Converged || gradient.cwiseAbs().maxCoeff() < 1e-7;
            break;
        }
    }
    fit.Loadings = loadings;
    fit.Discrepancy = value;
    // The uniquenesses aren't parameters of the fit but follow from it: loadings 0.6 and 0.3 give
    // 1 − 0.45 = 0.55.
    fit.Uniquenesses = Eigen::VectorXd::Ones(p) - (loadings * loadings.transpose()).diagonal();
    return fit;
}

} // namespace tarvodex::factor
