// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/bivariate_normal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarvodex::data {

namespace {

// Computes the probability that two correlated standard normal variables both fall below given
// limits, and their joint density. BivariateNormalLower settles NaN and infinite limits itself,
// then negates the finite ones and hands them to UpperBoth, which works in upper tails. UpperBoth
// integrates over the correlation, starting from independence when it is moderate and from perfect
// correlation when it is strong. The code keeps no state between calls.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Half of the Gauss–Legendre rules of 6, 12 and 20 points on [−1, 1] (the negative abscissas and
// their weights; the rule is symmetric).
struct HalfRule {
    // Entries used in both arrays, half the rule's points; the loops stop here, before the zero
    // padding of the shorter rules.
    int Size;
    std::array<double, 10> Weight;
    std::array<double, 10> Abscissa;
};

// Weight i belongs to abscissa i, so the two lists must keep the same order. Each half's weights
// add up to 1.
constexpr std::array<HalfRule, 3> kRules{{
    {3,
     {0.1713244923791705, 0.3607615730481384, 0.4679139345726904},
     {-0.9324695142031522, -0.6612093864662647, -0.2386191860831970}},
    {6,
     {0.04717533638651177, 0.1069393259953183, 0.1600783285433464, 0.2031674267230659,
      0.2334925365383547, 0.2491470458134029},
     {-0.9815606342467191, -0.9041172563704750, -0.7699026741943050, -0.5873179542866171,
      -0.3678314989981802, -0.1252334085114692}},
    {10,
     {0.01761400713915212, 0.04060142980038694, 0.06267204833410906, 0.08327674157670475,
      0.1019301198172404, 0.1181945319615184, 0.1316886384491766, 0.1420961093183821,
      0.1491729864726037, 0.1527533871307259},
     {-0.9931285991850949, -0.9639719272779138, -0.9122344282513259, -0.8391169718222188,
      -0.7463319064601508, -0.6360536807265150, -0.5108670019508271, -0.3737060887154196,
      -0.2277858511416451, -0.07652652113349733}},
}};

// P(X > h, Y > k): Genz's BVND for finite h and k, given ph = P(X > h) and pk = P(Y > k).
double UpperBoth(double h, double k, double r, double ph, double pk) {
    const HalfRule& rule = kRules[std::abs(r) < 0.3 ? 0 : std::abs(r) < 0.75 ? 1 : 2];
    double hk = h * k;
    double bvn = 0.0;
    // Adds to the independent product ph * pk an integral over the angle from 0 to asin(r). For h
    // = k = 0 and r = 0.5 every exponential is 1, the sum is 2, and the result is 2 × 0.5236 / 4π
    // + 0.25 = 1/3.
    if (std::abs(r) < 0.925) {
        const double hs = (h * h + k * k) / 2.0;
        const double asr = std::asin(r);
        for (int i = 0; i < rule.Size; ++i) {
            for (const double sign : {1.0, -1.0}) {
                const double sn = std::sin(asr * (sign * rule.Abscissa[i] + 1.0) / 2.0);
                bvn += rule.Weight[i] * std::exp((sn * hk - hs) / (1.0 - sn * sn));
            }
        }
        return bvn * asr / (2.0 * kTwoPi) + ph * pk;
    }
    // (X, −Y) has correlation −r, so the steps below can treat the correlation as positive; r
    // keeps its sign for the choice at the end.
    if (r < 0.0) {
        k = -k;
        hk = -hk;
    }
    // At |r| = 1 the interval has no length and -b / a would divide by zero; bvn stays 0 and the
    // limiting value alone is returned.
    if (std::abs(r) < 1.0) {
        // Factored because 1 − r² would lose digits to cancellation near |r| = 1.
        const double as = (1.0 - r) * (1.0 + r);
        double a = std::sqrt(as);
        const double bs = (h - k) * (h - k);
        const double c = (4.0 - hk) / 8.0;
        const double d = (12.0 - hk) / 16.0;
        // The integral of a series approximation in closed form; the loop below adds the
        // quadrature of the exact integrand minus that series, a much smoother remainder.
        bvn = a * std::exp(-(bs / as + hk) / 2.0) *
              (1.0 - c * (bs - as) * (1.0 - d * bs / 5.0) / 3.0 + c * d * as * as / 5.0);
        // For very negative hk the exponential can overflow while NormalLower underflows to zero,
        // and their product would be NaN.
        if (hk > -160.0) {
            const double b = std::sqrt(bs);
            bvn -= std::exp(-hk / 2.0) * std::sqrt(kTwoPi) * NormalLower(-b / a) * b *
                   (1.0 - c * bs * (1.0 - d * bs / 5.0) / 3.0);
        }
        // Half the interval's length, which maps abscissas from [−1, 1] to [0, √as].
        a /= 2.0;
        for (int i = 0; i < rule.Size; ++i) {
            double xs = (a * (rule.Abscissa[i] + 1.0)) * (a * (rule.Abscissa[i] + 1.0));
            double rs = std::sqrt(1.0 - xs);
            bvn += a * rule.Weight[i] *
                   (std::exp(-bs / (2.0 * xs) - hk / (1.0 + rs)) / rs -
                    std::exp(-(bs / xs + hk) / 2.0) * (1.0 + c * xs * (1.0 + d * xs)));
            // The mirrored node, 1 − abscissa in place of 1 + abscissa; as / 4 equals the halved a
            // squared. The difference is the same as above with the common exponential factored
            // out.
            xs = as * (1.0 - rule.Abscissa[i]) * (1.0 - rule.Abscissa[i]) / 4.0;
            rs = std::sqrt(1.0 - xs);
            bvn += a * rule.Weight[i] * std::exp(-(bs / xs + hk) / 2.0) *
                   (std::exp(-hk * (1.0 - rs) / (2.0 * (1.0 + rs))) / rs -
                    (1.0 + c * xs * (1.0 + d * xs)));
        }
        bvn = -bvn / kTwoPi;
    }
    // P(X > max(h, k)) for r > 0; with k negated, P(X > h) − P(Y > −k) for r < 0.
    if (r > 0.0)
        return bvn + std::min(ph, pk);
    // With r = −1, ph = 0.7 and pk = 0.6 this gives 0.7 − 0.4 = 0.3. The sign of bvn flips because
    // the integral is now added to the limiting value, not taken from it.
    return -bvn + std::max(0.0, ph - (1.0 - pk));
}

} // namespace

double NormalLower(double x) {
    // erfc keeps its relative precision far into the lower tail, where 1 + erf would round to 0,
    // at x = −10 for one.
    return 0.5 * std::erfc(-x / std::numbers::sqrt2);
}

double BivariateNormalLower(double a, double b, double rho) {
    return BivariateNormalLower(a, b, rho, NormalLower(a), NormalLower(b));
}

// lowerA and lowerB must be Φ(a) and Φ(b); by symmetry they also serve as the upper tails at −a
// and −b.
double BivariateNormalLower(double a, double b, double rho, double lowerA, double lowerB) {
    if (std::isnan(a) || std::isnan(b) || std::isnan(rho))
        return std::numeric_limits<double>::quiet_NaN();
    // Tested before +∞, so that a = ∞ with b = −∞ gives 0.
    if (a == -INFINITY || b == -INFINITY)
        return 0.0;
    if (a == INFINITY)
        return lowerB;
    if (b == INFINITY)
        return lowerA;
    // P(X < a, Y < b) = P(−X > −a, −Y > −b), and (−X, −Y) has the same correlation.
    return std::clamp(UpperBoth(-a, -b, std::clamp(rho, -1.0, 1.0), lowerA, lowerB), 0.0, 1.0);
}

// rho must lie strictly between −1 and 1, since rest is a divisor. At a = b = rho = 0 the density
// is 1 / 2π, about 0.159.
double BivariateNormalDensity(double a, double b, double rho) {
    if (!std::isfinite(a) || !std::isfinite(b))
        return 0.0;
    const double rest = (1.0 - rho) * (1.0 + rho);
    return std::exp(-(a * a - 2.0 * rho * a * b + b * b) / (2.0 * rest)) /
           (kTwoPi * std::sqrt(rest));
}

} // namespace tarvodex::data
