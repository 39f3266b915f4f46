// SPDX-License-Identifier: GPL-3.0-or-later
// Files of the statistics packages, read through ReadStat: SPSS (.sav, .zsav, .por), Stata (.dta)
// and SAS (.sas7bdat, .xpt). SPSS's user-defined missing values and Stata's and SAS's missing
// codes count as missing; variable labels are kept. A build without ReadStat (the Windows one)
// says so for these endings.
#pragma once

#include "data/raw_columns.h"

#include <atomic>
#include <string>
#include <string_view>

namespace tarvodex::data {

// Whether this build reads them: the Windows build has no ReadStat.
#ifdef TARVODEX_HAVE_READSTAT
inline constexpr bool kReadsStatisticalFiles = true;
#else
inline constexpr bool kReadsStatisticalFiles = false;
#endif

// "SPSS", "Stata" …, by the file's ending (any case); empty when it is none of these.
std::string StatisticalFormat(std::string_view path);

// Expects a path whose StatisticalFormat is not empty; `cancel`, when set, stops the reading.
RawColumns ReadStatisticalFile(const std::string& path, const std::atomic<bool>* cancel = nullptr);

} // namespace tarvodex::data
