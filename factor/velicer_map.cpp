// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/velicer_map.h"

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>

namespace tarvodex::factor {

namespace {

// The averages over the off-diagonal elements of the partial correlations.
void Averages(const Eigen::MatrixXd& partial, double& squared, double& fourth) {
    const Eigen::Index p = partial.rows();
    double sum2 = 0.0;
    double sum4 = 0.0;
    for (Eigen::Index j = 0; j < p; ++j)
        for (Eigen::Index i = 0; i < p; ++i) {
            if (i == j)
                continue;
            const double value2 = partial(i, j) * partial(i, j);
            sum2 += value2;
            sum4 += value2 * value2;
        }
    // Each pair enters the sums twice, as (i, j) and (j, i), so the divisor is p(p − 1), not half
    // of it: p = 4 gives 12.
    const auto count = static_cast<double>(p * (p - 1));
    squared = sum2 / count;
    fourth = sum4 / count;
}

} // namespace

MapResult VelicerMap(const std::vector<double>& correlation, std::size_t p) {
    MapResult result;
    const auto size = static_cast<Eigen::Index>(p);
    // The map reads the caller's vector in place without copying, so it must hold p × p values.
    const Eigen::Map<const Eigen::MatrixXd> matrix(correlation.data(), size, size);
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(matrix);
    // Loadings of the components, largest first.
    const Eigen::MatrixXd vectors = solver.eigenvectors().rowwise().reverse();
    // Eigen returns eigenvalues in ascending order, hence the reversal here and of the vectors.
    // Rounding can leave a tiny negative eigenvalue, whose square root would be NaN.
    const Eigen::VectorXd values = solver.eigenvalues().reverse().cwiseMax(0.0);
    const Eigen::MatrixXd loadings = vectors * values.cwiseSqrt().asDiagonal();
    for (Eigen::Index m = 0; m < size; ++m) {
        // At m = 0 the product of zero columns is a zero matrix, so the first residual is the
        // correlation matrix itself.
        const Eigen::MatrixXd residual =
            matrix - loadings.leftCols(m) * loadings.leftCols(m).transpose();
        // The floor keeps a variable that the components explain fully from dividing by zero.
        const Eigen::VectorXd scale =
            residual.diagonal().cwiseMax(1e-12).cwiseSqrt().cwiseInverse();
        double squared = 0.0;
        double fourth = 0.0;
        Averages(scale.asDiagonal() * residual * scale.asDiagonal(), squared, fourth);
        result.Squared.push_back(squared);
        result.Fourth.push_back(fourth);
    }
    // Entry m was pushed at step m, so the position is the number of components. A tie goes to the
    // smaller: averages 0.20, 0.05, 0.05 give 1.
    result.SquaredCount = static_cast<std::size_t>(
        std::min_element(result.Squared.begin(), result.Squared.end()) - result.Squared.begin());
    result.FourthCount = static_cast<std::size_t>(
        std::min_element(result.Fourth.begin(), result.Fourth.end()) - result.Fourth.begin());
    return result;
}

} // namespace tarvodex::factor
