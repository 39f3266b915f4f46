// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/intervals.h"

#include <cmath>

namespace tarvodex {

namespace {

constexpr double kExponent = 2.0;
constexpr double kFactor = 2.0;
constexpr double kZ95 = 1.96;
// Standard errors below the threshold are replaced by one hundred-thousandth.
constexpr double kStdErrorThreshold = 0.0001;
constexpr double kStdErrorReplacement = 0.00001;

double TwiceSquare(double eigenvalue) {
    return kFactor * std::pow(eigenvalue, kExponent);
}

} // namespace

IntervalRow ComputeInterval(double eigenvalue, std::int64_t subjects) {
    const double d = TwiceSquare(eigenvalue) / static_cast<double>(subjects);
    double se = std::sqrt(d);
    if (se < kStdErrorThreshold)
        se = kStdErrorReplacement;
    const double h = se * kZ95;
    return IntervalRow{eigenvalue, se, eigenvalue - h, h + eigenvalue};
}

std::vector<IntervalRow> ComputeIntervals(const std::vector<double>& eigenvalues,
                                          std::int64_t subjects) {
    std::vector<IntervalRow> rows;
    rows.reserve(eigenvalues.size());
    for (const double eigenvalue : eigenvalues)
        rows.push_back(ComputeInterval(eigenvalue, subjects));
    return rows;
}

bool HasFiniteInterval(double eigenvalue) {
    return std::isfinite(TwiceSquare(eigenvalue));
}

} // namespace tarvodex
