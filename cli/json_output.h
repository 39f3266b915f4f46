// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis as one JSON document: settings, components, retained counts and warnings.
#pragma once

#include "engine/retention.h"

#include <string>
#include <string_view>

namespace tarvodex::cli {

std::string WriteJson(const RetentionAnalysis& analysis, std::string_view label);

} // namespace tarvodex::cli
