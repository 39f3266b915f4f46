// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/polychoric_covariance.h"

#include "data/bivariate_normal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace tarvodex::factor {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr Eigen::Index kRowsAtOnce = 512; // rows of influences held at a time

double NormalDensity(double x) {
    return std::isfinite(x) ? std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::numbers::pi) : 0.0;
}

// −∞, τ₁ … τ_{K−1}, +∞: category c lies between limits c and c + 1.
std::vector<double> Limits(const std::vector<double>& cut) {
    std::vector<double> limits{-kInfinity};
    limits.insert(limits.end(), cut.begin(), cut.end());
    limits.push_back(kInfinity);
    return limits;
}

// One item's thresholds: each category's score (the derivative of log P(category) with respect
// to each threshold) and the inverse of the scores' outer-product sum.
struct ItemScores {
    std::vector<double> Limits;
    Eigen::MatrixXd Score;   // (K − 1) × K: column c is the score of a row in category c
    Eigen::MatrixXd Inverse; // A₁₁⁻¹ of the item's block
};

ItemScores ScoreItem(const data::OrdinalItems& items, std::size_t item) {
    ItemScores scores;
    scores.Limits = Limits(items.Cut[item]);
    const auto k = static_cast<Eigen::Index>(items.Categories[item]);
    std::vector<double> counts(static_cast<std::size_t>(k), 0.0);
    const std::int8_t* codes = items.Codes.data() + item * items.Rows;
    for (std::size_t i = 0; i < items.Rows; ++i)
        counts[static_cast<std::size_t>(codes[i])] += 1.0;
    scores.Score = Eigen::MatrixXd::Zero(k - 1, k);
    Eigen::MatrixXd outer = Eigen::MatrixXd::Zero(k - 1, k - 1);
    for (Eigen::Index c = 0; c < k; ++c) {
        const auto lower = static_cast<std::size_t>(c);
        const double probability =
            data::NormalLower(scores.Limits[lower + 1]) - data::NormalLower(scores.Limits[lower]);
        if (c < k - 1)
            scores.Score(c, c) = NormalDensity(scores.Limits[lower + 1]) / probability;
        if (c > 0)
            scores.Score(c - 1, c) = -NormalDensity(scores.Limits[lower]) / probability;
        outer += counts[lower] * scores.Score.col(c) * scores.Score.col(c).transpose();
    }
    scores.Inverse = outer.inverse();
    return scores;
}

// ∂/∂x of P(X < x, Y < y) = φ(x) Φ((y − ρx)/√(1 − ρ²)).
double EdgeDensity(double x, double y, double rho) {
    if (!std::isfinite(x) || y == -kInfinity)
        return 0.0;
    if (y == kInfinity)
        return NormalDensity(x);
    return NormalDensity(x) * data::NormalLower((y - rho * x) / std::sqrt(1.0 - rho * rho));
}

// The influence of a row in each cell of the K₁ × K₂ table of items `first` and `second` on
// their correlation `rho` (row after row).
std::vector<double> PairInfluence(const ItemScores& first, const ItemScores& second,
                                  const std::vector<double>& table, double rho) {
    const auto rows = static_cast<Eigen::Index>(first.Limits.size() - 1);
    const auto columns = static_cast<Eigen::Index>(second.Limits.size() - 1);
    const std::vector<double>& a = first.Limits;
    const std::vector<double>& b = second.Limits;
    const auto at = [](const std::vector<double>& v, Eigen::Index i) {
        return v[static_cast<std::size_t>(i)];
    };
    std::vector<double> score(table.size(), 0.0);
    Eigen::VectorXd crossFirst = Eigen::VectorXd::Zero(rows - 1);
    Eigen::VectorXd crossSecond = Eigen::VectorXd::Zero(columns - 1);
    double information = 0.0;
    for (Eigen::Index r = 0; r < rows; ++r)
        for (Eigen::Index c = 0; c < columns; ++c) {
            const auto cell = static_cast<std::size_t>(r * columns + c);
            const double count = table[cell];
            if (count <= 0.0)
                continue;
            const double a0 = at(a, r), a1 = at(a, r + 1), b0 = at(b, c), b1 = at(b, c + 1);
            const double probability = std::max(data::BivariateNormalLower(a1, b1, rho) -
                                                    data::BivariateNormalLower(a0, b1, rho) -
                                                    data::BivariateNormalLower(a1, b0, rho) +
                                                    data::BivariateNormalLower(a0, b0, rho),
                                                1e-300);
            const double s = (data::BivariateNormalDensity(a1, b1, rho) -
                              data::BivariateNormalDensity(a0, b1, rho) -
                              data::BivariateNormalDensity(a1, b0, rho) +
                              data::BivariateNormalDensity(a0, b0, rho)) /
                             probability;
            score[cell] = s;
            information += count * s * s;
            // The cell's log-probability moves with the thresholds that bound it.
            const double upperRow = (EdgeDensity(a1, b1, rho) - EdgeDensity(a1, b0, rho));
            const double lowerRow = (EdgeDensity(a0, b1, rho) - EdgeDensity(a0, b0, rho));
            if (r < rows - 1)
                crossFirst(r) += count * s * upperRow / probability;
            if (r > 0)
                crossFirst(r - 1) -= count * s * lowerRow / probability;
            const double upperColumn = (EdgeDensity(b1, a1, rho) - EdgeDensity(b1, a0, rho));
            const double lowerColumn = (EdgeDensity(b0, a1, rho) - EdgeDensity(b0, a0, rho));
            if (c < columns - 1)
                crossSecond(c) += count * s * upperColumn / probability;
            if (c > 0)
                crossSecond(c - 1) -= count * s * lowerColumn / probability;
        }
    const Eigen::VectorXd gFirst = first.Inverse * crossFirst;
    const Eigen::VectorXd gSecond = second.Inverse * crossSecond;
    const Eigen::RowVectorXd explainedFirst = gFirst.transpose() * first.Score;
    const Eigen::RowVectorXd explainedSecond = gSecond.transpose() * second.Score;
    std::vector<double> influence(table.size(), 0.0);
    for (Eigen::Index r = 0; r < rows; ++r)
        for (Eigen::Index c = 0; c < columns; ++c) {
            const auto cell = static_cast<std::size_t>(r * columns + c);
            influence[cell] = (score[cell] - explainedFirst(r) - explainedSecond(c)) / information;
        }
    return influence;
}

} // namespace

Eigen::MatrixXd PolychoricGamma(const data::OrdinalItems& items,
                                const Eigen::MatrixXd& polychoric) {
    const std::size_t p = items.Categories.size();
    const std::size_t n = items.Rows;
    const auto pairs = static_cast<Eigen::Index>(p * (p - 1) / 2);
    std::vector<ItemScores> scores;
    scores.reserve(p);
    for (std::size_t j = 0; j < p; ++j)
        scores.push_back(ScoreItem(items, j));
    // Each pair's influence by cell; a row's influence is its cell's.
    std::vector<std::vector<double>> influence(static_cast<std::size_t>(pairs));
    std::vector<double> table;
    for (std::size_t j = 0; j < p; ++j)
        for (std::size_t i = j + 1; i < p; ++i) {
            const auto columns = static_cast<std::size_t>(items.Categories[j]);
            table.assign(static_cast<std::size_t>(items.Categories[i]) * columns, 0.0);
            const std::int8_t* x = items.Codes.data() + i * n;
            const std::int8_t* y = items.Codes.data() + j * n;
            for (std::size_t row = 0; row < n; ++row)
                table[static_cast<std::size_t>(x[row]) * columns +
                      static_cast<std::size_t>(y[row])] += 1.0;
            const auto r = PairIndex(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j),
                                     static_cast<Eigen::Index>(p));
            influence[static_cast<std::size_t>(r)] = PairInfluence(
                scores[i], scores[j], table,
                polychoric(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)));
        }
    Eigen::MatrixXd gamma = Eigen::MatrixXd::Zero(pairs, pairs);
    Eigen::MatrixXd block(pairs, std::min<Eigen::Index>(kRowsAtOnce, static_cast<Eigen::Index>(n)));
    for (std::size_t start = 0; start < n; start += static_cast<std::size_t>(block.cols())) {
        const auto width = static_cast<Eigen::Index>(
            std::min<std::size_t>(static_cast<std::size_t>(block.cols()), n - start));
        for (std::size_t j = 0; j < p; ++j)
            for (std::size_t i = j + 1; i < p; ++i) {
                const auto r = PairIndex(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j),
                                         static_cast<Eigen::Index>(p));
                const std::vector<double>& cells = influence[static_cast<std::size_t>(r)];
                const auto columns = static_cast<std::size_t>(items.Categories[j]);
                const std::int8_t* x = items.Codes.data() + i * n + start;
                const std::int8_t* y = items.Codes.data() + j * n + start;
                for (Eigen::Index row = 0; row < width; ++row)
                    block(r, row) = cells[static_cast<std::size_t>(x[row]) * columns +
                                          static_cast<std::size_t>(y[row])];
            }
        gamma.selfadjointView<Eigen::Lower>().rankUpdate(block.leftCols(width));
    }
    // In place: a second matrix of Γ's size is what a large item set cannot afford.
    for (Eigen::Index j = 0; j + 1 < pairs; ++j)
        gamma.row(j).tail(pairs - j - 1) = gamma.col(j).tail(pairs - j - 1).transpose();
    gamma *= static_cast<double>(n);
    return gamma;
}

} // namespace tarvodex::factor
