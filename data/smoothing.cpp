// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/smoothing.h"

#include <algorithm>
#include <cmath>

namespace tarvodex::data {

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

void ReduceToCommonParts(Eigen::MatrixXd& matrix, std::size_t smoothedAway) {
    const Eigen::Index size = matrix.rows();
    matrix.triangularView<Eigen::StrictlyUpper>() = matrix.transpose();
    Eigen::VectorXd inverseDiagonal(size);
    if (smoothedAway == 0) {
        inverseDiagonal = matrix.ldlt().solve(Eigen::MatrixXd::Identity(size, size)).diagonal();
    } else {
        // The directions whose eigenvalues were raised to the floor say nothing about what the
        // items share: with them in the inverse every squared multiple correlation is about 1.
        // The pseudo-inverse over the other directions leaves them out.
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(matrix);
        const Eigen::Index kept = size - static_cast<Eigen::Index>(smoothedAway);
        const auto vectors = solver.eigenvectors().rightCols(kept);
        const Eigen::VectorXd values = solver.eigenvalues().tail(kept);
        inverseDiagonal = vectors.array().square().matrix() * values.cwiseInverse();
    }
    for (Eigen::Index i = 0; i < size; ++i)
        matrix(i, i) = std::clamp(1.0 - 1.0 / inverseDiagonal(i), 0.0, 1.0);
}

} // namespace tarvodex::data
