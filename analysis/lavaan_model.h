// SPDX-License-Identifier: GPL-3.0-or-later
// A factor solution's structure as lavaan model syntax, for the confirmatory model that follows
// the count: each item on the factor of its largest loading where that reaches the cut. The R
// package and `tarvodex-cli fit --format lavaan` both write it.
#pragma once

#include <Eigen/Dense>
#include <string>
#include <vector>

namespace tarvodex::analysis {

struct LavaanModel {
    std::string Text;           // the model, its choices said in comments
    std::string FailureMessage; // a name lavaan's syntax cannot hold; then no Text
};

// `pattern`: the p × k rotated loadings of the variables `names`; `cut` from 0 to 1.
LavaanModel WriteLavaanModel(const std::vector<std::string>& names, const Eigen::MatrixXd& pattern,
                             double cut);

} // namespace tarvodex::analysis
