// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/smoothing.h"

#include <cmath>

namespace tarvodex {

Smoothing SmoothCorrelation(Eigen::MatrixXd& matrix) {
    Smoothing smoothing;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(matrix);
    Eigen::VectorXd values = solver.eigenvalues();
    smoothing.SmallestBefore = values.size() > 0 ? values(0) : 0.0;
    if (values.size() == 0 || smoothing.SmallestBefore >= kSmoothingFloor)
        return smoothing;
    smoothing.Applied = true;
    for (Eigen::Index i = 0; i < values.size(); ++i)
        if (values(i) < kSmoothingFloor) {
            values(i) = kSmoothingFloor;
            ++smoothing.Raised;
        }
    const Eigen::MatrixXd& vectors = solver.eigenvectors();
    matrix = vectors * values.asDiagonal() * vectors.transpose();
    const Eigen::VectorXd scale = matrix.diagonal().cwiseSqrt().cwiseInverse();
    matrix = scale.asDiagonal() * matrix * scale.asDiagonal();
    matrix.diagonal().setOnes();
    return smoothing;
}

void ReduceToCommonParts(Eigen::MatrixXd& matrix) {
    const Eigen::Index size = matrix.rows();
    const Eigen::MatrixXd inverse =
        matrix.selfadjointView<Eigen::Lower>().ldlt().solve(Eigen::MatrixXd::Identity(size, size));
    matrix.triangularView<Eigen::StrictlyUpper>() = matrix.transpose();
    for (Eigen::Index i = 0; i < size; ++i)
        matrix(i, i) = 1.0 - 1.0 / inverse(i, i);
}

} // namespace tarvodex
