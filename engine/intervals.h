// SPDX-License-Identifier: GPL-3.0-or-later
// The asymptotic standard error sqrt(2λ²/N) and the 95% interval λ ± 1.96·SE of each eigenvalue.
#pragma once

#include "engine/interval_row.h"

#include <cstdint>
#include <vector>

namespace tarvodex {

// One row per eigenvalue, in input order. Expects N >= 4 and every eigenvalue >= 0.0001 with a
// finite interval (see HasFiniteInterval).
std::vector<IntervalRow> ComputeIntervals(const std::vector<double>& eigenvalues,
                                          std::int64_t subjects);

// The row of one eigenvalue; the order of operations is fixed so results agree to the last bit.
IntervalRow ComputeInterval(double eigenvalue, std::int64_t subjects);

// False when 2λ² overflows, which would make the standard error infinite and the interval NaN.
// For N >= 4 every later step stays finite once 2λ² does.
bool HasFiniteInterval(double eigenvalue);

} // namespace tarvodex
