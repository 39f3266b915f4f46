// SPDX-License-Identifier: GPL-3.0-or-later
// A probability or share as a whole percentage, as the recommendation quotes it: "86%". Rounding
// never makes an uncertain count sure nor a possible one impossible: "over 99%" and "under 1%"
// where plain rounding would give 100% or 0% of a share that is neither. `share` must be finite.
#pragma once

#include <cmath>
#include <string>

namespace tarvodex::engine {

inline std::string PercentText(double share) {
    const long percent = std::lround(100.0 * share);
    if (percent >= 100 && share < 1.0)
        return "over 99%";
    if (percent <= 0 && share > 0.0)
        return "under 1%";
    return std::to_string(percent) + "%";
}

} // namespace tarvodex::engine
