// SPDX-License-Identifier: GPL-3.0-or-later
// What the learned recommendation reads of a data set's default run: its size and kinds of item,
// every criterion's count and how far they disagree, the eigenvalues' ratios and their margins over
// parallel analysis's random ones, and the CFI of the models Hull fitted. All of it is computed by
// the run anyway, so the recommendation costs the user nothing more. The accuracy study writes the
// same values per data set (bench/accuracy), which is what the model was trained on.
#pragma once

#include "analysis/pipeline.h"
#include "analysis/prepared_data.h"

#include <string>
#include <vector>

namespace tarvodex::analysis {

// The features' names, in the order RecommendationFeatures gives them.
const std::vector<std::string>& RecommendationFeatureNames();

// The features of `run`, a principal-component run on `data` with random eigenvalues and the model
// criteria; NaN where one is missing (a criterion that gave no count, an eigenvalue past p).
std::vector<double> RecommendationFeatures(const PreparedData& data, const Result& run);

} // namespace tarvodex::analysis
