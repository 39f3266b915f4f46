// SPDX-License-Identifier: GPL-3.0-or-later
// Columns centred and scaled to unit length, so that their cross products are correlations.
// Each column is first divided by its largest magnitude: correlations do not change, and values
// near the largest double can no longer overflow the sums.
#pragma once

#include <Eigen/Dense>

namespace tarvodex::simulation {

inline void Standardise(Eigen::MatrixXd& columns) {
    for (Eigen::Index j = 0; j < columns.cols(); ++j) {
        auto column = columns.col(j);
        const double largest = column.cwiseAbs().maxCoeff();
        if (largest > 0.0)
            column /= largest;
        column.array() -= column.mean();
        column /= column.norm();
    }
}

} // namespace tarvodex::simulation
