// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/intervals.h"

#include <cmath>

namespace tarvodex::engine {

namespace {

constexpr double kFactor = 2.0;
// Standard errors below the threshold are replaced by one hundred-thousandth.
constexpr double kStdErrorThreshold = 0.0001;
constexpr double kStdErrorReplacement = 0.00001;

// Squared by multiplication, never by std::pow: compilers turn pow(x, 2.0) into a multiplication
// in optimised builds only, and for very large eigenvalues the library's pow differs in the last
// bit, which would make the fourth decimal depend on the build.
double TwiceSquare(double eigenvalue) {
    return kFactor * (eigenvalue * eigenvalue);
}

double TrueStdError(double eigenvalue, double divisor) {
    return std::sqrt(TwiceSquare(eigenvalue) / divisor);
}

double StdError(double eigenvalue, double divisor) {
    const double se = TrueStdError(eigenvalue, divisor);
    return se < kStdErrorThreshold ? kStdErrorReplacement : se;
}

} // namespace

IntervalRow ComputeInterval(double eigenvalue, double divisor, double z) {
    const double se = StdError(eigenvalue, divisor);
    const double h = se * z;
    return IntervalRow{eigenvalue, se, eigenvalue - h, h + eigenvalue};
}

IntervalRow ComputeInterval(double eigenvalue, std::int64_t subjects) {
    return ComputeInterval(eigenvalue, static_cast<double>(subjects), kReportZ);
}

IntervalRow ComputeLogInterval(double eigenvalue, double divisor, double z) {
    const double spread = z * std::sqrt(kFactor / divisor);
    // The interval never uses the SE, so the column shows it unfloored.
    return IntervalRow{eigenvalue, TrueStdError(eigenvalue, divisor),
                       eigenvalue * std::exp(-spread), eigenvalue * std::exp(spread)};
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

} // namespace tarvodex::engine
