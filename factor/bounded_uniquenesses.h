// SPDX-License-Identifier: GPL-3.0-or-later
// What the factor fits share: the uniquenesses Ψ are found by bounded L-BFGS-B (LBFGS++) between
// kLowestUniqueness and 1, on Ψ / 0.01 as R's factanal's parscale has it (steps of a sensible size
// for values between 0.005 and 1), from a start derived from the squared multiple correlations.
#pragma once

#include "factor/ml_fit.h"

#include <Eigen/Dense>
#include <LBFGSB.h>
#include <exception>

namespace tarvodex::factor::detail {

inline constexpr double kScale = 0.01;

// diag(R⁻¹): 1 − 1 / diag(R⁻¹) are the squared multiple correlations.
inline Eigen::VectorXd InverseDiagonal(const Eigen::LLT<Eigen::MatrixXd>& cholesky) {
    const Eigen::Index p = cholesky.matrixLLT().rows();
    return cholesky.solve(Eigen::MatrixXd::Identity(p, p)).diagonal();
}

// Minimises `objective(psi, gradient)` (the value, and the gradient in Ψ) over the bounded
// uniquenesses from `psi`, which it leaves at the minimum. False where the line search stopped
// short (at a bound, as a rule): the point reached is then kept.
template <typename Objective>
bool MinimiseOverUniquenesses(Objective& objective, Eigen::VectorXd& psi, double tolerance) {
    const Eigen::Index p = psi.size();
    LBFGSpp::LBFGSBParam<double> parameters;
    parameters.epsilon = tolerance;
    parameters.epsilon_rel = tolerance;
    parameters.max_iterations = 1000;
    LBFGSpp::LBFGSBSolver<double> solver(parameters);
    const auto scaledObjective = [&objective](const Eigen::VectorXd& scaled,
                                              Eigen::VectorXd& gradient) {
        const double value = objective(scaled * kScale, gradient);
        gradient *= kScale;
        return value;
    };
    Eigen::VectorXd scaled = psi.cwiseMax(kLowestUniqueness).cwiseMin(1.0) / kScale;
    double value = 0.0;
    bool converged = true;
    try {
        solver.minimize(scaledObjective, scaled, value,
                        Eigen::VectorXd::Constant(p, kLowestUniqueness / kScale),
                        Eigen::VectorXd::Constant(p, 1.0 / kScale));
    } catch (const std::exception&) {
        converged = false;
    }
    psi = scaled * kScale;
    return converged;
}

// The uniquenesses at the lower bound: Heywood cases.
inline int HeywoodCases(const Eigen::VectorXd& psi) {
    return static_cast<int>((psi.array() <= kLowestUniqueness * (1.0 + 1e-9)).count());
}

} // namespace tarvodex::factor::detail
