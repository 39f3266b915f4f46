// SPDX-License-Identifier: GPL-3.0-or-later
// The standard bivariate normal distribution with correlation ρ: its lower-tail probability
// P(X < a, Y < b) by Genz's method (Drezner & Wesolowsky, 1990, as refined by Genz, Statistics and
// Computing 2004: Gauss–Legendre quadrature of 6, 12 or 20 points by |ρ|, accurate to about 1e-15)
// and its density. Infinite limits are allowed.
#pragma once

namespace tarvodex::data {

// P(X < a, Y < b) for standard normal X, Y with correlation rho in [−1, 1].
double BivariateNormalLower(double a, double b, double rho);
// The same with Φ(a) and Φ(b) given, for many correlations at the same limits.
double BivariateNormalLower(double a, double b, double rho, double lowerA, double lowerB);

// The joint density at (a, b): the derivative of BivariateNormalLower with respect to ρ
// (Plackett's identity); 0 where a or b is infinite.
double BivariateNormalDensity(double a, double b, double rho);

// Φ(x), the standard normal distribution function, accurate in both tails.
double NormalLower(double x);

} // namespace tarvodex::data
