// SPDX-License-Identifier: GPL-3.0-or-later
// The asymptotic standard error sqrt(2λ²/N) and the 95% interval λ ± 1.96·SE of each eigenvalue.
#pragma once

#include "engine/interval_row.h"

#include <cstdint>
#include <vector>

namespace tarvodex::engine {

// The report's normal quantile for a two-sided 95% interval.
inline constexpr double kReportZ = 1.96;

// One row per eigenvalue, in input order. Expects N >= 4 and every eigenvalue >= 0.0001 with a
// finite interval (see HasFiniteInterval).
std::vector<IntervalRow> ComputeIntervals(const std::vector<double>& eigenvalues,
                                          std::int64_t subjects);

// The report's row of one eigenvalue: divisor N and z = 1.96.
IntervalRow ComputeInterval(double eigenvalue, std::int64_t subjects);

// The same computation with any divisor and z: SE = sqrt(2λ²/divisor), floored as the report does,
// and λ ± z·SE. The order of operations is fixed so results agree with the report to the last bit.
IntervalRow ComputeInterval(double eigenvalue, double divisor, double z);

// The interval on the log scale, λ·exp(∓z·sqrt(2/divisor)): never negative and skewed to the
// right like the sampling distribution of an eigenvalue. The SE is the asymptotic one, not floored:
// the floor belongs to the report's interval.
IntervalRow ComputeLogInterval(double eigenvalue, double divisor, double z);

// False when 2λ² overflows, which would make the standard error infinite and the interval NaN.
// For N >= 4 every later step stays finite once 2λ² does.
bool HasFiniteInterval(double eigenvalue);

} // namespace tarvodex::engine
