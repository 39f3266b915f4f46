// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis for a person to read at a terminal: the recommended number, what the interval rule
// and parallel analysis retain, the eigenvalues with their intervals and random eigenvalues, every
// criterion's count with its note, and the warnings: what the retention window's summary and its
// Criteria tab show. The default output wherever the fixed report has no room for the result.
#pragma once

#include "engine/criteria.h"
#include "engine/retention.h"

#include <ostream>
#include <string>

namespace tarvodex::cli {

std::string SummaryText(const engine::RetentionAnalysis& analysis,
                        const engine::CriteriaCounts& criteria);
void WriteSummary(const engine::RetentionAnalysis& analysis, const engine::CriteriaCounts& criteria,
                  std::ostream& out);

} // namespace tarvodex::cli
