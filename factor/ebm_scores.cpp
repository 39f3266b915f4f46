// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/ebm_scores.h"

#include <cmath>
#include <limits>
#include <map>

namespace tarvodex::factor {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kSqrtHalf = 0.70710678118654752440;
constexpr double kInvSqrtTwoPi = 0.39894228040143267794;
constexpr int kMostNewtonSteps = 200;
constexpr int kMostHalvings = 60;

double Density(double z) {
    return std::isinf(z) ? 0.0 : kInvSqrtTwoPi * std::exp(-0.5 * z * z);
}
double ZDensity(double z) {
    return std::isinf(z) ? 0.0 : z * Density(z);
}

// Φ(upper) − Φ(lower), from the upper tail where both lie above 0 so that it keeps its digits.
double IntervalProbability(double lower, double upper) {
    if (lower > 0.0)
        return 0.5 * (std::erfc(lower * kSqrtHalf) - std::erfc(upper * kSqrtHalf));
    return 0.5 * (std::erfc(-upper * kSqrtHalf) - std::erfc(-lower * kSqrtHalf));
}

struct ItemModel {
    Eigen::VectorXd Loadings; // λⱼ / θⱼ
    std::vector<double> Cut;  // −∞, τ₁/θⱼ … τ_{K−1}/θⱼ, +∞
};

struct Posterior {
    double Value = 0.0; // −log posterior, up to a constant
    Eigen::VectorXd Gradient;
    Eigen::MatrixXd Hessian;
};

// The negative log posterior at `eta` of the responses `answers` (−1 missing).
Posterior Evaluate(const Eigen::VectorXd& eta, const std::vector<std::int8_t>& answers,
                   const std::vector<ItemModel>& items, const Eigen::MatrixXd& priorPrecision,
                   bool derivatives) {
    Posterior out;
    const Eigen::VectorXd precisionEta = priorPrecision * eta;
    out.Value = 0.5 * eta.dot(precisionEta);
    if (derivatives) {
        out.Gradient = precisionEta;
        out.Hessian = priorPrecision;
    }
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (answers[j] < 0)
            continue;
        const ItemModel& item = items[j];
        const double linear = item.Loadings.dot(eta);
        const double upper = item.Cut[answers[j] + 1] - linear;
        const double lower = item.Cut[answers[j]] - linear;
        const double p = IntervalProbability(lower, upper);
        if (!(p > 0.0)) {
            out.Value = kInfinity;
            return out;
        }
        out.Value -= std::log(p);
        if (!derivatives)
            continue;
        // d log p / d(λᵀη) and its second derivative.
        const double first = -(Density(upper) - Density(lower)) / p;
        const double second = -(ZDensity(upper) - ZDensity(lower)) / p - first * first;
        out.Gradient -= first * item.Loadings;
        out.Hessian -= second * item.Loadings * item.Loadings.transpose();
    }
    return out;
}

Eigen::VectorXd Mode(const std::vector<std::int8_t>& answers, const std::vector<ItemModel>& items,
                     const Eigen::MatrixXd& priorPrecision) {
    Eigen::VectorXd eta = Eigen::VectorXd::Zero(priorPrecision.rows());
    for (int step = 0; step < kMostNewtonSteps; ++step) {
        const Posterior here = Evaluate(eta, answers, items, priorPrecision, true);
        const Eigen::VectorXd move = here.Hessian.ldlt().solve(here.Gradient);
        if (!move.allFinite())
            break;
        double size = 1.0;
        bool moved = false;
        for (int halving = 0; halving < kMostHalvings; ++halving, size *= 0.5) {
            const Eigen::VectorXd trial = eta - size * move;
            if (Evaluate(trial, answers, items, priorPrecision, false).Value <= here.Value) {
                eta = trial;
                moved = true;
                break;
            }
        }
        if (!moved || size * move.lpNorm<Eigen::Infinity>() < 1e-12)
            break;
    }
    return eta;
}

} // namespace

EbmScores EbmFactorScores(const std::int8_t* codes, std::size_t rows,
                          const Eigen::MatrixXd& pattern, const Eigen::MatrixXd& factorCorrelations,
                          const std::vector<std::vector<double>>& thresholds,
                          const std::vector<std::string>& names) {
    EbmScores out;
    const Eigen::Index p = pattern.rows();
    const Eigen::Index k = pattern.cols();
    std::vector<ItemModel> items(static_cast<std::size_t>(p));
    for (Eigen::Index j = 0; j < p; ++j) {
        const Eigen::VectorXd loadings = pattern.row(j).transpose();
        const double residual = 1.0 - loadings.dot(factorCorrelations * loadings);
        if (!(residual > 0.0)) {
            const auto item = static_cast<std::size_t>(j);
            out.FailureMessage = "The factor scores could not be estimated: " +
                                 (item < names.size() ? "\"" + names[item] + "\""
                                                      : "item " + std::to_string(j + 1)) +
                                 " has no residual variance left (a Heywood case).";
            return out;
        }
        const double theta = std::sqrt(residual);
        ItemModel& item = items[static_cast<std::size_t>(j)];
        item.Loadings = loadings / theta;
        item.Cut.push_back(-kInfinity);
        for (const double tau : thresholds[static_cast<std::size_t>(j)])
            item.Cut.push_back(tau / theta);
        item.Cut.push_back(kInfinity);
    }
    const Eigen::LLT<Eigen::MatrixXd> prior(factorCorrelations);
    if (prior.info() != Eigen::Success) {
        out.FailureMessage =
            "The factor scores could not be estimated: the factor correlations are not positive "
            "definite.";
        return out;
    }
    const Eigen::MatrixXd priorPrecision = prior.solve(Eigen::MatrixXd::Identity(k, k));

    out.Scores.resize(static_cast<Eigen::Index>(rows), k);
    std::map<std::vector<std::int8_t>, Eigen::VectorXd> modes;
    std::vector<std::int8_t> answers(static_cast<std::size_t>(p));
    for (std::size_t i = 0; i < rows; ++i) {
        bool any = false;
        for (Eigen::Index j = 0; j < p; ++j) {
            answers[static_cast<std::size_t>(j)] = codes[static_cast<std::size_t>(j) * rows + i];
            any = any || answers[static_cast<std::size_t>(j)] >= 0;
        }
        const auto row = static_cast<Eigen::Index>(i);
        if (!any) {
            out.Scores.row(row).setConstant(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        auto found = modes.find(answers);
        if (found == modes.end())
            found = modes.emplace(answers, Mode(answers, items, priorPrecision)).first;
        out.Scores.row(row) = found->second.transpose();
    }
    return out;
}

} // namespace tarvodex::factor
