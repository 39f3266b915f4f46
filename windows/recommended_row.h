// SPDX-License-Identifier: GPL-3.0-or-later
// The Criteria tab's Recommended row: in bold, each cell with what the count's probability means,
// or why it has none, as its tip and its accessible description.
#pragma once

#include "engine/criteria.h"

#include <initializer_list>

#include <QString>

class QTableWidgetItem;

namespace tarvodex::windows {

// "In the accuracy study's simulated data sets whose criteria looked like these, …"; for data
// outside the study's design, why parallel analysis's count has no probability; empty for a
// recommendation with neither (the rule before the learned one, whose note says it all).
QString RecommendedRowTip(const engine::Recommendation& recommended);

void MarkRecommendedRow(std::initializer_list<QTableWidgetItem*> cells,
                        const engine::Recommendation& recommended);

} // namespace tarvodex::windows
