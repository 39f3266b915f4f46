// SPDX-License-Identifier: GPL-3.0-or-later
// A short paragraph for the methods section of a paper: the settings of a retention analysis, its
// result and the references, for the researcher to paste and edit.
#pragma once

#include "engine/retention.h"

#include <string>
#include <string_view>

namespace tarvodex {

// `randomSource` says where the random eigenvalues came from, in the user's words ("parallel
// analysis, 95th percentile of 1000 random data sets"); empty: "parallel analysis".
std::string MethodsText(const RetentionAnalysis& analysis, std::string_view randomSource);

} // namespace tarvodex
