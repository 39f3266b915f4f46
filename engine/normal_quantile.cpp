// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/normal_quantile.h"

#include <cmath>
#include <span>

namespace tarvodex::engine {

namespace {

// Wichura's rational approximations (Applied Statistics 37, 1988, algorithm AS 241), accurate to
// about one part in 10^16. Coefficients from the constant term up; each denominator's constant
// term is 1.
constexpr double kCentralNumerator[] = {3.3871328727963666080e+00, 1.3314166789178437745e+02,
                                        1.9715909503065514427e+03, 1.3731693765509461125e+04,
                                        4.5921953931549871457e+04, 6.7265770927008700853e+04,
                                        3.3430575583588128105e+04, 2.5090809287301226727e+03};
constexpr double kCentralDenominator[] = {1.0,
                                          4.2313330701600911252e+01,
                                          6.8718700749205790830e+02,
                                          5.3941960214247511077e+03,
                                          2.1213794301586595867e+04,
                                          3.9307895800092710610e+04,
                                          2.8729085735721942674e+04,
                                          5.2264952788528545610e+03};
constexpr double kNearNumerator[] = {1.42343711074968357734e+00, 4.63033784615654529590e+00,
                                     5.76949722146069140550e+00, 3.64784832476320460504e+00,
                                     1.27045825245236838258e+00, 2.41780725177450611770e-01,
                                     2.27238449892691845833e-02, 7.74545014278341407640e-04};
constexpr double kNearDenominator[] = {1.0,
                                       2.05319162663775882187e+00,
                                       1.67638483018380384940e+00,
                                       6.89767334985100004550e-01,
                                       1.48103976427480074590e-01,
                                       1.51986665636164571966e-02,
                                       5.47593808499534494600e-04,
                                       1.05075007164441684324e-09};
constexpr double kFarNumerator[] = {6.65790464350110377720e+00, 5.46378491116411436990e+00,
                                    1.78482653991729133580e+00, 2.96560571828504891230e-01,
                                    2.65321895265761230930e-02, 1.24266094738807843860e-03,
                                    2.71155556874348757815e-05, 2.01033439929228813265e-07};
constexpr double kFarDenominator[] = {1.0,
                                      5.99832206555887937690e-01,
                                      1.36929880922735805310e-01,
                                      1.48753612908506148525e-02,
                                      7.86869131145613259100e-04,
                                      1.84631831751005468180e-05,
                                      1.42151175831644588870e-07,
                                      2.04426310338993978564e-15};

constexpr double kCentralHalfWidth = 0.425;
constexpr double kCentralOffset = 0.180625; // 0.425²
constexpr double kNearOffset = 1.6;
constexpr double kFarBoundary = 5.0;

double Polynomial(std::span<const double> coefficients, double x) {
    double sum = 0.0;
    for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c)
        sum = sum * x + *c;
    return sum;
}

double Ratio(std::span<const double> numerator, std::span<const double> denominator, double x) {
    return Polynomial(numerator, x) / Polynomial(denominator, x);
}

// Φ⁻¹ of the smaller of p and 1 − p, given as `smallTail`, without its sign.
double TailDeviate(double smallTail) {
    const double r = std::sqrt(-std::log(smallTail));
    if (r <= kFarBoundary)
        return Ratio(kNearNumerator, kNearDenominator, r - kNearOffset);
    return Ratio(kFarNumerator, kFarDenominator, r - kFarBoundary);
}

} // namespace

double UpperNormalQuantile(double tail) {
    const double q = 0.5 - tail; // Φ(x) − 0.5
    if (std::fabs(q) <= kCentralHalfWidth)
        return q * Ratio(kCentralNumerator, kCentralDenominator, kCentralOffset - q * q);
    return q > 0.0 ? TailDeviate(tail) : -TailDeviate(1.0 - tail);
}

} // namespace tarvodex::engine
