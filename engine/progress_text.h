// SPDX-License-Identifier: GPL-3.0-or-later
// What a long run says while it works: "11,843 of 100,000 replications, about 25 s left".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvodex::engine {

// The time left is estimated from the pace so far, and only once the run has gone two seconds,
// before which the pace says little.
std::string ProgressText(std::size_t done, std::size_t total, std::string_view unit,
                         double elapsedSeconds);

// "about 25 s left", "about 3 min left", "about 2.5 h left"; empty before two seconds or with
// nothing done yet.
std::string TimeLeftText(std::size_t done, std::size_t total, double elapsedSeconds);

} // namespace tarvodex::engine
