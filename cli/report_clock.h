// SPDX-License-Identifier: GPL-3.0-or-later
// The date and time that the command line's report carries.
#pragma once

#include <optional>
#include <string>

namespace tarvodex::cli {

struct ReportMoment {
    std::string Date; // YYYY-MM-DD
    std::string Time; // HH:MM
    std::string FailureMessage;
};

// The moment that SOURCE_DATE_EPOCH names, in UTC, so that output can be reproduced; without it,
// now in local time. A value that is not a whole number of seconds since 1970 is refused.
ReportMoment ReportMomentFrom(const std::optional<std::string>& sourceDateEpoch);

} // namespace tarvodex::cli
