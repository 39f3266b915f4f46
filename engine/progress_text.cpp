// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/progress_text.h"

#include "engine/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvodex::engine {

namespace {

constexpr double kFirstEstimateSeconds = 2.0;

} // namespace

std::string TimeLeftText(std::size_t done, std::size_t total, double elapsedSeconds) {
    if (done == 0 || done >= total || elapsedSeconds < kFirstEstimateSeconds)
        return {};
    const double left =
        elapsedSeconds * static_cast<double>(total - done) / static_cast<double>(done);
    if (left < 59.5)
        return "about " + std::to_string(std::max(1L, std::lround(std::ceil(left)))) + " s left";
    if (left < 90.0 * 60.0)
        return "about " + std::to_string(std::lround(left / 60.0)) + " min left";
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.1f", left / 3600.0);
    return "about " + std::string(hours) + " h left";
}

std::string ProgressText(std::size_t done, std::size_t total, std::string_view unit,
                         double elapsedSeconds) {
    std::string text =
        WithThousands(done) + " of " + WithThousands(total) + " " + std::string(unit);
    if (const std::string left = TimeLeftText(done, total, elapsedSeconds); !left.empty())
        text += ", " + left;
    return text;
}

} // namespace tarvodex::engine
