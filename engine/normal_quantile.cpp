// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/normal_quantile.h"

#include <cmath>

namespace tarvodex {

namespace {

// Acklam's rational approximations (relative error below 1.15e-9), central and tail regions.
constexpr double kA[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                         1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
constexpr double kB[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                         6.680131188771972e+01, -1.328068155288572e+01};
constexpr double kC[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                         -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
constexpr double kD[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                         3.754408661907416e+00};
constexpr double kLowRegion = 0.02425;
constexpr double kPi = 3.14159265358979323846;

double TailApproximation(double q) {
    const double r = std::sqrt(-2.0 * std::log(q));
    return (((((kC[0] * r + kC[1]) * r + kC[2]) * r + kC[3]) * r + kC[4]) * r + kC[5]) /
           ((((kD[0] * r + kD[1]) * r + kD[2]) * r + kD[3]) * r + 1.0);
}

double Approximation(double p) {
    if (p < kLowRegion)
        return TailApproximation(p);
    if (p > 1.0 - kLowRegion)
        return -TailApproximation(1.0 - p);
    const double q = p - 0.5;
    const double r = q * q;
    return (((((kA[0] * r + kA[1]) * r + kA[2]) * r + kA[3]) * r + kA[4]) * r + kA[5]) * q /
           (((((kB[0] * r + kB[1]) * r + kB[2]) * r + kB[3]) * r + kB[4]) * r + 1.0);
}

} // namespace

double UpperNormalQuantile(double tail) {
    // One Halley step on Q(x) − tail, with Q from erfc, brings the approximation to full
    // precision.
    const double x = -Approximation(tail);
    const double error = 0.5 * std::erfc(x / std::sqrt(2.0)) - tail;
    const double u = error * std::sqrt(2.0 * kPi) * std::exp(x * x / 2.0);
    return x + u / (1.0 - x * u / 2.0);
}

} // namespace tarvodex
