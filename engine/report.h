// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed-layout results report.
#pragma once

#include "engine/interval_row.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvodex::engine {

#ifdef _WIN32
inline constexpr std::string_view kPlatformLineEnding = "\r\n";
#else
inline constexpr std::string_view kPlatformLineEnding = "\n";
#endif

inline constexpr std::string_view kReportRule = "=================================================";
inline constexpr std::string_view kReportHeader = "Eigenvalue      SE             95% CI";

// The product banner that opens every report.
std::string ReportBanner();

// Banner, empty line, label, rule, header, rule, one line per row, rule, "Date: <date>  <time>";
// every line, the last included, ends with `lineEnding`.
std::string BuildReport(std::string_view label, const std::vector<IntervalRow>& rows,
                        std::string_view dateText, std::string_view timeText,
                        std::string_view lineEnding = kPlatformLineEnding);

// One row without its line ending: eigenvalue and SE with their sign, then "lower – upper".
std::string FormatReportRow(const IntervalRow& row);

} // namespace tarvodex::engine
