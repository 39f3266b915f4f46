// SPDX-License-Identifier: GPL-3.0-or-later
// One bootstrap resample's rows, drawn as every bootstrap in the program draws them.
#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <cstdint>

namespace tarvodex::simulation {

// Draws resample `resample`'s rows of `data` (N × p) with replacement into `rows` (N × p), from its
// own seeded stream; a draw in which a variable has one value (no correlations) is drawn again
// from the same stream, counted in `redrawn`. False when 100 draws all had such a variable.
bool DrawResampleRows(const Eigen::Map<const Eigen::MatrixXd>& data, std::uint64_t seed,
                      std::size_t resample, Eigen::MatrixXd& rows, std::size_t& redrawn);

} // namespace tarvodex::simulation
