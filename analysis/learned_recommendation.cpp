// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/learned_recommendation.h"

#include "analysis/recommendation_features.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>

namespace tarvodex::analysis {

namespace {

struct Node {
    int Feature; // the model's feature, or -1 at a leaf
    float Value; // the split's threshold (left below it), or the leaf's value
    std::int32_t Left, Right;
    bool MissingGoesLeft;
};

struct CalibrationKnot {
    double Stated, Calibrated;
};

#include "analysis/learned_recommendation_model.inc"

constexpr std::size_t kModelFeatures = std::size(kFeatureNames);
constexpr std::size_t kTrees = std::size(kRoots);
static_assert(std::size(kTreeClass) == kTrees);

// Where each of the model's features stands among RecommendationFeatures'.
std::vector<std::size_t> FeatureIndices() {
    const std::vector<std::string>& names = RecommendationFeatureNames();
    std::vector<std::size_t> indices;
    for (const char* name : kFeatureNames) {
        const auto found = std::find(names.begin(), names.end(), name);
        if (found == names.end())
            throw std::logic_error(std::string("the learned model reads an unknown feature, ") +
                                   name);
        indices.push_back(static_cast<std::size_t>(found - names.begin()));
    }
    return indices;
}

float LeafOf(std::uint32_t root, const float* features) {
    const Node* node = &kNodes[root];
    while (node->Feature >= 0) {
        const float value = features[node->Feature];
        const bool left = std::isnan(value) ? node->MissingGoesLeft : value < node->Value;
        node = &kNodes[left ? node->Left : node->Right];
    }
    return node->Value;
}

// The held-out calibration map at `stated`: linear between its knots, flat beyond the ends.
double Calibrated(double stated) {
    constexpr std::size_t knots = std::size(kCalibration);
    if (stated <= kCalibration[0].Stated)
        return kCalibration[0].Calibrated;
    if (stated >= kCalibration[knots - 1].Stated)
        return kCalibration[knots - 1].Calibrated;
    const CalibrationKnot* above = std::upper_bound(
        std::begin(kCalibration), std::end(kCalibration), stated,
        [](double value, const CalibrationKnot& knot) { return value < knot.Stated; });
    const CalibrationKnot& low = above[-1];
    const CalibrationKnot& high = above[0];
    return low.Calibrated + (high.Calibrated - low.Calibrated) *
                                ((stated - low.Stated) / (high.Stated - low.Stated));
}

// The most probable count's probability through the calibration map, the others scaled to what
// is left. Where the map would bring the count down to its runner-up, it goes only halfway from
// its own probability to where the two would meet: calibration never changes the count.
void Calibrate(std::vector<double>& probabilities) {
    const auto top = static_cast<std::size_t>(
        std::max_element(probabilities.begin(), probabilities.end()) - probabilities.begin());
    double rest = 0.0, runnerUp = 0.0;
    for (std::size_t k = 0; k < probabilities.size(); ++k)
        if (k != top) {
            rest += probabilities[k];
            runnerUp = std::max(runnerUp, probabilities[k]);
        }
    if (rest <= 0.0)
        return;
    const double stated = probabilities[top];
    const double halfway = (runnerUp / (rest + runnerUp) + stated) / 2;
    const double calibrated = std::max(Calibrated(stated), halfway);
    const double scale = (1.0 - calibrated) / rest;
    for (std::size_t k = 0; k < probabilities.size(); ++k)
        probabilities[k] = k == top ? calibrated : probabilities[k] * scale;
}

} // namespace

std::vector<double> LearnedCountProbabilities(const std::vector<double>& features) {
    static const std::vector<std::size_t> indices = FeatureIndices();
    float model[kModelFeatures];
    for (std::size_t i = 0; i < kModelFeatures; ++i)
        model[i] =
            indices[i] < features.size() ? static_cast<float>(features[indices[i]]) : std::nanf("");
    // xgboost adds each tree's leaf to its count's margin in single precision, in tree order.
    float margins[kClasses];
    std::fill(std::begin(margins), std::end(margins), kBaseScore);
    for (std::size_t tree = 0; tree < kTrees; ++tree)
        margins[kTreeClass[tree]] += LeafOf(kRoots[tree], model);
    double largest = -INFINITY;
    for (const float margin : margins)
        largest = std::max(largest, static_cast<double>(margin) / kTemperature);
    std::vector<double> probabilities(kClasses);
    double sum = 0.0;
    for (std::size_t k = 0; k < kClasses; ++k) {
        probabilities[k] = std::exp(static_cast<double>(margins[k]) / kTemperature - largest);
        sum += probabilities[k];
    }
    for (double& probability : probabilities)
        probability /= sum;
    Calibrate(probabilities);
    return probabilities;
}

const LearnedDesign& LearnedStudyDesign() {
    static const LearnedDesign design = {
        kFewestRows,      kMostRows,
        kFewestVariables, kMostVariables,
        kFewestPerFactor, kMostPerFactor,
        kMostCount,       {std::begin(kKindCombinations), std::end(kKindCombinations)}};
    return design;
}

} // namespace tarvodex::analysis
