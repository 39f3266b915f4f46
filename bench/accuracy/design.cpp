// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/accuracy/design.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>
#include <boost/random/uniform_int_distribution.hpp>
#include <boost/random/uniform_real_distribution.hpp>
#include <cmath>
#include <random>
#include <vector>

namespace tarvodex::study {

namespace {

// Minor factors after Tucker, Koopman & Linn (1969): many small common factors whose variances
// fall off by (1 − ε) each, scaled so that they carry the condition's share of every item.
constexpr int kMinorFactors = 20;
constexpr double kMinorDecline = 0.2;
// An item's common variance (major and minor) stays below this, so every item keeps some of its
// own variance.
constexpr double kLargestCommunality = 0.95;
constexpr double kCrossLoading = 0.3;

using Engine = boost::random::mt19937_64;

Engine StreamOf(std::uint64_t seed, std::size_t index, int purpose) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                           static_cast<std::uint32_t>(index),
                           static_cast<std::uint32_t>(index >> 32),
                           static_cast<std::uint32_t>(purpose)};
    return Engine(sequence);
}

template <typename T, std::size_t N> T Pick(const std::array<T, N>& levels, Engine& engine) {
    boost::random::uniform_int_distribution<std::size_t> which(0, N - 1);
    return levels[which(engine)];
}

std::pair<double, double> LoadingRange(Loadings level) {
    switch (level) {
    case Loadings::Low:
        return {0.3, 0.5};
    case Loadings::Medium:
        return {0.5, 0.7};
    case Loadings::High:
        return {0.7, 0.9};
    case Loadings::Unequal:
        break;
    }
    return {0.3, 0.9};
}

// Thresholds of k categories on the standard normal scale: evenly spread over −1.5 to 1.5 (one
// at 0 for two categories); skewed items have them shifted up, so that most answers fall into the
// lowest categories (binary items: 16% in the upper one).
std::vector<double> Thresholds(int categories, bool skewed) {
    std::vector<double> cuts;
    if (categories == 2)
        cuts.push_back(0.0);
    else
        for (int c = 0; c + 1 < categories; ++c)
            cuts.push_back(-1.5 + 3.0 * c / (categories - 2));
    const double shift = !skewed ? 0.0 : categories == 2 ? 1.0 : 0.75;
    for (double& cut : cuts)
        cut += shift;
    return cuts;
}

struct Population {
    Eigen::MatrixXd Major;      // p × k loadings
    Eigen::MatrixXd Cholesky;   // of the factor correlations
    Eigen::MatrixXd Minor;      // p × kMinorFactors loadings
    Eigen::VectorXd Uniqueness; // p
};

Population PopulationOf(const Condition& condition, Engine& engine) {
    const int p = condition.Items();
    const int k = condition.Factors;
    Population population;
    const auto [low, high] = LoadingRange(condition.Level);
    boost::random::uniform_real_distribution<double> loading(low, high);
    population.Major = Eigen::MatrixXd::Zero(p, k);
    for (int j = 0; j < p; ++j)
        population.Major(j, j / condition.ItemsPerFactor) = loading(engine);
    // The first item of each factor loads on the next factor too.
    if (condition.CrossLoadings && k > 1)
        for (int f = 0; f < k; ++f)
            population.Major(f * condition.ItemsPerFactor, (f + 1) % k) = kCrossLoading;
    Eigen::MatrixXd phi = Eigen::MatrixXd::Constant(k, k, condition.FactorCorrelation);
    phi.diagonal().setOnes();
    population.Cholesky = phi.llt().matrixL();
    boost::random::normal_distribution<double> normal;
    population.Minor = Eigen::MatrixXd::Zero(p, kMinorFactors);
    population.Uniqueness.resize(p);
    for (int j = 0; j < p; ++j) {
        // A cross-loading can take the major communality past the bound: scale the row down.
        const Eigen::RowVectorXd row = population.Major.row(j);
        double major = (row * phi * row.transpose())(0, 0);
        if (major > kLargestCommunality - condition.MinorShare) {
            const double scale = std::sqrt((kLargestCommunality - condition.MinorShare) / major);
            population.Major.row(j) *= scale;
            major = kLargestCommunality - condition.MinorShare;
        }
        if (condition.MinorShare > 0.0) {
            for (int m = 0; m < kMinorFactors; ++m)
                population.Minor(j, m) = normal(engine) * std::pow(1.0 - kMinorDecline, m / 2.0);
            population.Minor.row(j) *=
                std::sqrt(condition.MinorShare) / population.Minor.row(j).norm();
        }
        population.Uniqueness(j) = 1.0 - major - condition.MinorShare;
    }
    return population;
}

int CodeOf(double value, const std::vector<double>& cuts) {
    return static_cast<int>(std::upper_bound(cuts.begin(), cuts.end(), value) - cuts.begin()) + 1;
}

} // namespace

std::string LoadingsName(Loadings level) {
    switch (level) {
    case Loadings::Low:
        return "low";
    case Loadings::Medium:
        return "medium";
    case Loadings::High:
        return "high";
    case Loadings::Unequal:
        break;
    }
    return "unequal";
}

Condition DrawCondition(Part part, std::uint64_t seed, std::size_t index) {
    Engine engine = StreamOf(seed, index, 0);
    const bool heldOut = part == Part::HeldOut;
    Condition condition;
    condition.Factors = heldOut ? Pick(std::array{1, 2, 3, 4, 5, 6}, engine)
                                : Pick(std::array{1, 2, 3, 4, 5}, engine);
    // One factor needs enough items for the model criteria to test one against two.
    condition.ItemsPerFactor = condition.Factors == 1 ? Pick(std::array{4, 6, 8}, engine)
                                                      : Pick(std::array{3, 4, 5, 6, 8}, engine);
    condition.Level = Pick(
        std::array{Loadings::Low, Loadings::Medium, Loadings::High, Loadings::Unequal}, engine);
    if (condition.Factors > 1) {
        condition.FactorCorrelation = Pick(std::array{0.0, 0.3, 0.5}, engine);
        condition.CrossLoadings = Pick(std::array{false, true}, engine);
    }
    condition.MinorShare = Pick(std::array{0.0, 0.05, 0.15}, engine);
    condition.Rows = Pick(std::array<std::size_t, 4>{100, 250, 500, 1000}, engine);
    condition.Categories =
        heldOut ? Pick(std::array{0, 2, 4, 5, 7}, engine) : Pick(std::array{0, 2, 4, 5}, engine);
    condition.Skewed = condition.Categories > 0 && Pick(std::array{false, true}, engine);
    return condition;
}

data::DataSet DrawData(const Condition& condition, std::uint64_t seed, std::size_t index) {
    Engine engine = StreamOf(seed, index, 1);
    const Population population = PopulationOf(condition, engine);
    const int p = condition.Items();
    const std::size_t n = condition.Rows;
    const std::vector<double> cuts = Thresholds(condition.Categories, condition.Skewed);
    data::DataSet data;
    for (int j = 0; j < p; ++j)
        data.Names.push_back("x" + std::to_string(j + 1));
    data.StoredRows = data.Rows = n;
    data.Format = "simulated";
    boost::random::normal_distribution<double> normal;
    Eigen::VectorXd factors(condition.Factors), minor(kMinorFactors);
    const Eigen::VectorXd own = population.Uniqueness.cwiseSqrt();
    for (bool usable = false; !usable;) {
        data.Values.assign(n * static_cast<std::size_t>(p), 0.0);
        for (std::size_t r = 0; r < n; ++r) {
            for (Eigen::Index f = 0; f < factors.size(); ++f)
                factors(f) = normal(engine);
            for (Eigen::Index m = 0; m < minor.size(); ++m)
                minor(m) = normal(engine);
            const Eigen::VectorXd common =
                population.Major * (population.Cholesky * factors) + population.Minor * minor;
            for (int j = 0; j < p; ++j) {
                const double value = common(j) + own(j) * normal(engine);
                data.Values[static_cast<std::size_t>(j) * n + r] =
                    cuts.empty() ? value : CodeOf(value, cuts);
            }
        }
        usable = true;
        if (!cuts.empty())
            for (int j = 0; j < p && usable; ++j) {
                const auto column = data.Values.begin() + static_cast<std::ptrdiff_t>(j * n);
                usable = std::any_of(column, column + static_cast<std::ptrdiff_t>(n),
                                     [&](double v) { return v != *column; });
            }
    }
    return data;
}

} // namespace tarvodex::study
