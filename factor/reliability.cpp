// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/reliability.h"

#include "factor/least_squares_fit.h"

#include <algorithm>
#include <cmath>

namespace tarvodex::factor {

namespace {

// The loadings of the first-order factors on one general factor: for two factors both are
// √φ₁₂ (one correlation leaves no other choice); for three or more, a one-factor minimum residual
// fit of Φ. None where the factors do not correlate positively.
std::optional<Eigen::VectorXd> SecondOrderLoadings(const Eigen::MatrixXd& phi) {
    const Eigen::Index k = phi.rows();
    Eigen::VectorXd loadings(k);
    if (k == 2) {
        if (phi(0, 1) <= 0.0)
            return std::nullopt;
        loadings.setConstant(std::sqrt(phi(0, 1)));
    } else {
        const LeastSquaresFit fit = FitLeastSquares(phi, 1);
        if (!fit.FailureMessage.empty())
            return std::nullopt;
        loadings = fit.Loadings.col(0);
        if (loadings.sum() < 0.0)
            loadings = -loadings;
    }
    return loadings.cwiseMin(1.0);
}

// 1ᵀ R_S 1 with the items' signs: the variance of the keyed sum of standardised items.
double KeyedSumVariance(const Eigen::MatrixXd& correlation, const std::vector<int>& items,
                        const Eigen::VectorXd& keys) {
    double sum = 0.0;
    for (int i : items)
        for (int j : items)
            sum += keys(i) * keys(j) * correlation(i, j);
    return sum;
}

} // namespace

Reliability EstimateReliability(const Eigen::MatrixXd& correlation, const FactorSolution& solution,
                                double cut) {
    Reliability reliability;
    const Eigen::MatrixXd& pattern = solution.Rotated.Pattern;
    const Eigen::Index p = pattern.rows();
    const Eigen::Index k = pattern.cols();
    if (k == 0)
        return reliability;

    // Schmid–Leiman: general loadings Λ γ, group loadings Λ diag(√(1 − γ²)).
    reliability.GeneralLoadings = Eigen::VectorXd::Zero(p);
    reliability.GroupLoadings = pattern;
    std::optional<Eigen::VectorXd> secondOrder;
    if (k >= 2)
        secondOrder = SecondOrderLoadings(solution.Rotated.FactorCorrelations);
    if (secondOrder) {
        reliability.GeneralLoadings = pattern * *secondOrder;
        reliability.GroupLoadings = pattern * (Eigen::VectorXd::Ones(k) - secondOrder->cwiseAbs2())
                                                  .cwiseMax(0.0)
                                                  .cwiseSqrt()
                                                  .asDiagonal();
    }

    // The whole set of items, keyed by the general factor (by the first factor without one).
    const Eigen::VectorXd& keying = secondOrder ? reliability.GeneralLoadings : pattern.col(0);
    Eigen::VectorXd keys(p);
    for (Eigen::Index i = 0; i < p; ++i)
        keys(i) = keying(i) < 0.0 ? -1.0 : 1.0;
    std::vector<int> all(static_cast<std::size_t>(p));
    for (Eigen::Index i = 0; i < p; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<int>(i);
    const double total = KeyedSumVariance(correlation, all, keys);
    reliability.OmegaTotal = 1.0 - solution.Uniquenesses.sum() / total;
    if (secondOrder)
        reliability.OmegaHierarchical = std::pow(keys.dot(reliability.GeneralLoadings), 2) / total;

    // The scales: each item to the factor of its largest absolute loading.
    std::vector<ScaleReliability> scales(static_cast<std::size_t>(k));
    for (Eigen::Index i = 0; i < p; ++i) {
        Eigen::Index factor = 0;
        const double largest = pattern.row(i).cwiseAbs().maxCoeff(&factor);
        if (largest < cut) {
            reliability.Unassigned.push_back(static_cast<int>(i));
            continue;
        }
        ScaleReliability& scale = scales[static_cast<std::size_t>(factor)];
        scale.Items.push_back(static_cast<int>(i));
        if (pattern(i, factor) < 0.0)
            scale.ReverseKeyed.push_back(static_cast<int>(i));
    }
    for (Eigen::Index f = 0; f < k; ++f) {
        ScaleReliability& scale = scales[static_cast<std::size_t>(f)];
        if (scale.Items.empty())
            continue;
        scale.Factor = static_cast<int>(f);
        Eigen::VectorXd scaleKeys = Eigen::VectorXd::Ones(p);
        for (int i : scale.ReverseKeyed)
            scaleKeys(i) = -1.0;
        const double variance = KeyedSumVariance(correlation, scale.Items, scaleKeys);
        const auto n = static_cast<double>(scale.Items.size());
        if (scale.Items.size() > 1)
            scale.Alpha = n / (n - 1.0) * (1.0 - n / variance);
        double general = 0.0;
        double group = 0.0;
        for (int i : scale.Items) {
            general += scaleKeys(i) * reliability.GeneralLoadings(i);
            group += scaleKeys(i) * reliability.GroupLoadings(i, f);
        }
        scale.Omega = (general * general + group * group) / variance;
        if (secondOrder)
            scale.OmegaGeneral = general * general / variance;
        reliability.Scales.push_back(std::move(scale));
    }
    return reliability;
}

} // namespace tarvodex::factor
