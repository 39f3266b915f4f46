// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis as CSV or TSV: a header row, then one row per component, numbers at full precision.
#pragma once

#include "engine/retention.h"

#include <ostream>
#include <string>

namespace tarvodex::cli {

// `separator` is ',' (CSV, fields quoted as RFC 4180 asks where they need it) or '\t' (TSV).
// Rows end with LF.
void WriteTable(const engine::RetentionAnalysis& analysis, char separator, std::ostream& out);
std::string WriteTable(const engine::RetentionAnalysis& analysis, char separator);

} // namespace tarvodex::cli
