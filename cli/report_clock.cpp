// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report_clock.h"

#include <charconv>
#include <ctime>

namespace tarvodex::cli {

namespace {

bool BrokenDown(std::time_t moment, bool utc, std::tm& parts) {
#ifdef _WIN32
    return (utc ? gmtime_s(&parts, &moment) : localtime_s(&parts, &moment)) == 0;
#else
    return (utc ? gmtime_r(&moment, &parts) : localtime_r(&moment, &parts)) != nullptr;
#endif
}

std::string Formatted(const std::tm& parts, const char* format) {
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, format, &parts));
}

} // namespace

ReportMoment ReportMomentFrom(const std::optional<std::string>& sourceDateEpoch) {
    ReportMoment result;
    std::time_t moment = std::time(nullptr);
    if (sourceDateEpoch) {
        long long seconds = -1;
        const std::string& text = *sourceDateEpoch;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
            seconds < 0) {
            result.FailureMessage = "SOURCE_DATE_EPOCH must be a whole number of seconds since "
                                    "1970-01-01 00:00 UTC.";
            return result;
        }
        moment = static_cast<std::time_t>(seconds);
    }
    std::tm parts{};
    if (!BrokenDown(moment, sourceDateEpoch.has_value(), parts)) {
        result.FailureMessage = "SOURCE_DATE_EPOCH is beyond the dates this system can show.";
        return result;
    }
    result.Date = Formatted(parts, "%Y-%m-%d");
    result.Time = Formatted(parts, "%H:%M");
    return result;
}

} // namespace tarvodex::cli
