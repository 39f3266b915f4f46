// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/model_sequence.h"

#include <algorithm>
#include <limits>

namespace tarvodex::factor {

int LargestIdentifiedFactors(std::size_t variables) {
    const auto p = static_cast<long long>(variables);
    long long k = 0;
    while (k + 1 < p && (p - k - 1) * (p - k - 1) >= p + k + 1)
        ++k;
    return static_cast<int>(k);
}

std::vector<FactorFit> FitSequence(const Eigen::MatrixXd& correlation, int most,
                                   std::size_t observations) {
    std::vector<FactorFit> fits;
    for (int k = 0; k <= most; ++k) {
        FactorFit fit = FitMaximumLikelihood(correlation, k, observations);
        if (!fit.FailureMessage.empty())
            break;
        fits.push_back(std::move(fit));
    }
    return fits;
}

SequentialTest SequentialModelTest(const Eigen::MatrixXd& correlation, std::size_t observations,
                                   double alpha) {
    SequentialTest test;
    test.Alpha = alpha;
    const int most = LargestIdentifiedFactors(static_cast<std::size_t>(correlation.rows()));
    for (int k = 0; k <= most; ++k) {
        const FactorFit fit = FitMaximumLikelihood(correlation, k, observations);
        if (!fit.FailureMessage.empty() || fit.DegreesOfFreedom <= 0.0)
            break;
        test.LargestTested = k;
        if (fit.PValue >= alpha) {
            test.Count = k;
            break;
        }
    }
    return test;
}

namespace {

// Whether b lies strictly above the line through a and c.
bool AboveChord(const HullPoint& a, const HullPoint& b, const HullPoint& c) {
    const double slope = (c.Fit - a.Fit) / (c.Complexity - a.Complexity);
    return b.Fit > a.Fit + slope * (b.Complexity - a.Complexity);
}

} // namespace

HullResult HullOfSolutions(std::vector<HullPoint> points) {
    HullResult result;
    if (!points.empty())
        result.LargestFitted = points.back().Factors;
    // Left out: any solution that a simpler one fits better.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (kept.empty() || points[i].Fit >= points[kept.back()].Fit)
            kept.push_back(i);
    // Then every middle solution of three that is not above its neighbours' chord, until none is
    // (a run of equal fits keeps only its ends).
    for (bool removed = true; removed;) {
        removed = false;
        for (std::size_t j = 1; j + 1 < kept.size(); ++j) {
            if (!AboveChord(points[kept[j - 1]], points[kept[j]], points[kept[j + 1]])) {
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(j));
                removed = true;
                break;
            }
        }
    }
    for (const std::size_t i : kept)
        points[i].OnHull = true;
    // The hull's last solution has a successor only when more complex solutions were fitted and
    // left out for fitting worse: then the gain after it is none.
    const bool fitsWorseAfterHull = kept.size() >= 2 && kept.back() + 1 < points.size();
    double best = 0.0;
    for (std::size_t j = 1; j < kept.size(); ++j) {
        const bool last = j + 1 == kept.size();
        if (last && !fitsWorseAfterHull)
            break;
        const HullPoint& before = points[kept[j - 1]];
        HullPoint& here = points[kept[j]];
        const double gain = (here.Fit - before.Fit) / (here.Complexity - before.Complexity);
        double nextGain = 0.0;
        if (!last) {
            const HullPoint& after = points[kept[j + 1]];
            nextGain = (after.Fit - here.Fit) / (after.Complexity - here.Complexity);
        }
        // After the last gain in fit, the next solutions add parameters for nothing: the
        // sharpest possible elbow.
        here.ScreeTest = nextGain > 0.0 ? gain / nextGain : std::numeric_limits<double>::infinity();
        if (!result.Count || *here.ScreeTest > best) {
            best = *here.ScreeTest;
            result.Count = here.Factors;
        }
    }
    result.Points = std::move(points);
    return result;
}

HullResult HullMethod(const Eigen::MatrixXd& correlation, std::size_t observations, int most) {
    const auto p = static_cast<double>(correlation.rows());
    most = std::min(most, LargestIdentifiedFactors(static_cast<std::size_t>(correlation.rows())));
    std::vector<HullPoint> points;
    for (const FactorFit& fit : FitSequence(correlation, most, observations)) {
        const double k = fit.Factors;
        points.push_back({fit.Factors, p * k - k * (k - 1.0) / 2.0, fit.Cfi, false, std::nullopt});
    }
    return HullOfSolutions(std::move(points));
}

} // namespace tarvodex::factor
