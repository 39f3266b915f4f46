// SPDX-License-Identifier: GPL-3.0-or-later
// Empirical Bayes modal factor scores of ordinal items, as lavaan's lavPredict(method = "EBM")
// gives them for a WLSMV or ULSMV solution: each row's scores are the mode of the factors'
// posterior given its responses, maximising
//   log φ(η; 0, Φ) + Σⱼ log[Φ((τⱼ,ᵧ − λⱼᵀη)/θⱼ) − Φ((τⱼ,ᵧ₋₁ − λⱼᵀη)/θⱼ)]
// over η, with θⱼ = √(1 − λⱼᵀΦλⱼ) (the latent responses have unit variance) and τⱼ,₀ = −∞,
// τⱼ,K = +∞. A missing response adds nothing; a row with no response has no scores.
#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvodex::factor {

struct EbmScores {
    Eigen::MatrixXd Scores;     // n × k; NaN in a row with no response
    std::string FailureMessage; // empty on success; then Scores is not to be used
};

// The scores of `rows` rows of p items coded 0 … K − 1 (column after column, −1 missing) under
// the p × k `pattern`, the k × k `factorCorrelations` and each item's thresholds τ₁ … τ_{K−1}.
// The posterior is log-concave, so Newton's steps (halved where they do not descend) find its
// one mode; rows with the same responses share it. `names` name the items in the message for one
// left no residual variance (by number where empty).
EbmScores EbmFactorScores(const std::int8_t* codes, std::size_t rows,
                          const Eigen::MatrixXd& pattern, const Eigen::MatrixXd& factorCorrelations,
                          const std::vector<std::vector<double>>& thresholds,
                          const std::vector<std::string>& names = {});

} // namespace tarvodex::factor
