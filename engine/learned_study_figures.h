// SPDX-License-Identifier: GPL-3.0-or-later
// The learned recommendation's study in figures, for the methods paragraph, How to Read This and
// the README. Written by bench/accuracy/train_recommendation.py when it trains the model; do not
// edit by hand.
#pragma once

#include <cstddef>

namespace tarvodex::engine {

// Data sets the model was trained on.
inline constexpr std::size_t kLearnedTrainingSets = 24000;
// Held-out data sets it was judged on.
inline constexpr std::size_t kLearnedHeldOutSets = 1500;
// The share of them whose count it got right.
inline constexpr double kLearnedHeldOutRight = 0.7147;
// Parallel analysis's share on the same.
inline constexpr double kParallelHeldOutRight = 0.5913;

} // namespace tarvodex::engine
