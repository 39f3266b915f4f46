// SPDX-License-Identifier: GPL-3.0-or-later
// Quantiles of the standard normal distribution, for intervals at any confidence level.
#pragma once

namespace tarvodex::engine {

// The x with P(Z > x) = tail for 0 < tail < 1, that is Φ⁻¹(1 − tail), to about one part in 10^16
// (Wichura's algorithm AS 241). Taking the upper tail keeps the precision of small tails, which
// 1 − tail would lose.
double UpperNormalQuantile(double tail);

} // namespace tarvodex::engine
