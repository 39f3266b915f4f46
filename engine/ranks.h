// SPDX-License-Identifier: GPL-3.0-or-later
// Ranks for Spearman's correlations, shared by the data's matrix and the bootstrap's resamples.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvodex::engine {

// Replaces `n` values by their ranks, from 1, ties by the mean of their ranks; `order` and
// `ranks` are work space.
void RankInPlace(double* values, std::size_t n, std::vector<std::size_t>& order,
                 std::vector<double>& ranks);

} // namespace tarvodex::engine
