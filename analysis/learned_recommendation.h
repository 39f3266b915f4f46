// SPDX-License-Identifier: GPL-3.0-or-later
// The learned recommendation: gradient-boosted trees trained by bench/accuracy/
// train_recommendation.py on the accuracy study's wide part, compiled into the program (no file is
// read at run time). They read the default run's features and give each count's calibrated
// probability: the softmax of the trees' margins at the temperature that calibrated them on the
// training part's out-of-fold predictions, the most probable count's probability then through a
// monotone map fitted on the wide held-out part of seed 202 (the others scaled to the rest; the
// count never changes). The trees are evaluated as xgboost evaluates them:
// features, thresholds and sums in single precision, a missing value down each split's default.
#pragma once

#include <cstddef>
#include <vector>

namespace tarvodex::analysis {

// Each count's probability, from 0 factors on (they add up to 1), for `features` in the order
// of RecommendationFeatureNames (NaN: missing).
std::vector<double> LearnedCountProbabilities(const std::vector<double>& features);

// What the training part drew, as the trainer measured it: a learned probability says nothing of
// data beyond it.
struct LearnedDesign {
    std::size_t FewestRows = 0, MostRows = 0;
    std::size_t FewestVariables = 0, MostVariables = 0;
    double FewestPerFactor = 0.0, MostPerFactor = 0.0; // variables per factor of the true count
    std::size_t MostCount = 0;                         // the largest count the trees tell
    // Each combination of kinds of variable in one data set: bit 1 continuous variables, 2
    // binary items, 4 items of 3 or 4 categories, 8 items of 5 to 7.
    std::vector<unsigned> KindCombinations;
};

const LearnedDesign& LearnedStudyDesign();

} // namespace tarvodex::analysis
