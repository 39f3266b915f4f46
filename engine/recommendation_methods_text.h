// SPDX-License-Identifier: GPL-3.0-or-later
// The methods paragraph's sentences on the recommended number of factors: the rule that gave it,
// how the accuracy study learned and judged that rule, and the probability it gave these data;
// for data outside the study's design, parallel analysis's count and why it has no probability.
#pragma once

#include "engine/criteria.h"

#include <string>
#include <vector>

namespace tarvodex::engine {

// The sentences, each opening with a space, to follow the criteria's.
std::string RecommendationMethodsText(const Recommendation& recommended);

// What they cite beyond parallel analysis (Horn, 1965), which the paragraph cites with any
// recommendation: the learned rule's method and its precedent.
std::vector<std::string> RecommendationReferences(const Recommendation& recommended);

} // namespace tarvodex::engine
