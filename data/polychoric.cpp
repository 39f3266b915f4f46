// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/polychoric.h"

#include "data/bivariate_normal.h"

#include <algorithm>
#include <boost/math/special_functions/erf.hpp>
#include <cmath>
#include <limits>
#include <numbers>

namespace tarvodex::data {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kMostSteps = 100;
constexpr int kMostHalvings = 40;
constexpr double kConverged = 1e-9;

double NormalQuantile(double p) {
    if (p <= 0.0)
        return -kInfinity;
    if (p >= 1.0)
        return kInfinity;
    return -std::numbers::sqrt2 * boost::math::erfc_inv(2.0 * p);
}

// The likelihood of a table at one ρ, with what Fisher scoring needs.
struct Fit {
    double LogLikelihood = 0.0;
    double Score = 0.0;       // d log L / dρ
    double Information = 0.0; // expected information, N·Σ π'²/π
    double Curvature = 0.0;   // observed information, −d² log L / dρ²
};

// Work space for one table: the distribution and the density at every pair of thresholds.
class TableLikelihood {
public:
    TableLikelihood(const std::vector<double>& table, const std::vector<double>& rowCut,
                    const std::vector<double>& columnCut)
        : table_(table), rows_(rowCut.size() + 1), columns_(columnCut.size() + 1) {
        rowLimits_.reserve(rows_ + 1);
        rowLimits_.push_back(-kInfinity);
        rowLimits_.insert(rowLimits_.end(), rowCut.begin(), rowCut.end());
        rowLimits_.push_back(kInfinity);
        columnLimits_.reserve(columns_ + 1);
        columnLimits_.push_back(-kInfinity);
        columnLimits_.insert(columnLimits_.end(), columnCut.begin(), columnCut.end());
        columnLimits_.push_back(kInfinity);
        for (const double count : table_)
            total_ += count;
        for (const double limit : rowLimits_)
            rowLower_.push_back(NormalLower(limit));
        for (const double limit : columnLimits_)
            columnLower_.push_back(NormalLower(limit));
        distribution_.resize((rows_ + 1) * (columns_ + 1));
        density_.resize(distribution_.size());
        slope_.resize(distribution_.size());
    }

    Fit At(double rho) {
        const std::size_t width = columns_ + 1;
        for (std::size_t i = 0; i <= rows_; ++i)
            for (std::size_t j = 0; j <= columns_; ++j) {
                const double a = rowLimits_[i];
                const double b = columnLimits_[j];
                distribution_[i * width + j] =
                    BivariateNormalLower(a, b, rho, rowLower_[i], columnLower_[j]);
                const double density = BivariateNormalDensity(a, b, rho);
                density_[i * width + j] = density;
                // d φ₂ / dρ = φ₂·(ρ/(1 − ρ²) + (ab(1 − ρ²) − ρ(a² − 2ρab + b²))/(1 − ρ²)²).
                const double rest = 1.0 - rho * rho;
                slope_[i * width + j] =
                    density == 0.0
                        ? 0.0
                        : density * (rho / rest +
                                     (a * b * rest - rho * (a * a - 2.0 * rho * a * b + b * b)) /
                                         (rest * rest));
            }
        Fit fit;
        double information = 0.0;
        for (std::size_t i = 0; i < rows_; ++i)
            for (std::size_t j = 0; j < columns_; ++j) {
                const auto cell = [width, i, j](const std::vector<double>& grid) {
                    return grid[(i + 1) * width + j + 1] - grid[i * width + j + 1] -
                           grid[(i + 1) * width + j] + grid[i * width + j];
                };
                const double count = table_[i * columns_ + j];
                const double probability = std::max(cell(distribution_), 1e-300);
                const double slope = cell(density_);
                if (count > 0.0) {
                    const double ratio = slope / probability;
                    fit.LogLikelihood += count * std::log(probability);
                    fit.Score += count * ratio;
                    fit.Curvature -= count * (cell(slope_) / probability - ratio * ratio);
                }
                if (probability > 1e-200)
                    information += slope * slope / probability;
            }
        fit.Information = total_ * information;
        return fit;
    }

    // The correlation of the category numbers: the start of the scoring.
    double Start() const {
        double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
        for (std::size_t i = 0; i < rows_; ++i)
            for (std::size_t j = 0; j < columns_; ++j) {
                const double count = table_[i * columns_ + j];
                const auto x = static_cast<double>(i);
                const auto y = static_cast<double>(j);
                n += count;
                sx += count * x;
                sy += count * y;
                sxx += count * x * x;
                syy += count * y * y;
                sxy += count * x * y;
            }
        const double vx = sxx - sx * sx / n;
        const double vy = syy - sy * sy / n;
        if (n <= 0.0 || vx <= 0.0 || vy <= 0.0)
            return 0.0;
        return std::clamp((sxy - sx * sy / n) / std::sqrt(vx * vy), -0.95, 0.95);
    }

private:
    const std::vector<double>& table_;
    std::size_t rows_;
    std::size_t columns_;
    std::vector<double> rowLimits_;
    std::vector<double> columnLimits_;
    std::vector<double> rowLower_; // Φ of each limit, the same at every ρ
    std::vector<double> columnLower_;
    double total_ = 0.0;
    std::vector<double> distribution_;
    std::vector<double> density_;
    std::vector<double> slope_; // the density's derivative with respect to ρ
};

bool HasOneCategory(const std::vector<double>& counts) {
    return std::count_if(counts.begin(), counts.end(), [](double c) { return c > 0.0; }) < 2;
}

} // namespace

OrdinalItems CodeOrdinalItems(const std::vector<double>& columns, std::size_t rows,
                              const std::vector<std::string>& names) {
    OrdinalItems items;
    items.Rows = rows;
    const std::size_t p = rows == 0 ? 0 : columns.size() / rows;
    items.Codes.resize(columns.size());
    std::vector<double> distinct;
    for (std::size_t j = 0; j < p; ++j) {
        const double* column = columns.data() + j * rows;
        distinct.clear();
        for (std::size_t i = 0; i < rows; ++i)
            if (!std::isnan(column[i]))
                distinct.push_back(column[i]);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        if (distinct.size() > static_cast<std::size_t>(kMostCategories)) {
            const std::string name = j < names.size() ? names[j] : std::to_string(j + 1);
            items.FailureMessage = "\u201c" + name + "\u201d takes " +
                                   std::to_string(distinct.size()) +
                                   " different values: polychoric correlations are for ordinal "
                                   "items with at most " +
                                   std::to_string(kMostCategories) +
                                   " categories. Leave it out, or choose Pearson correlations.";
            return items;
        }
        items.Categories.push_back(static_cast<int>(distinct.size()));
        std::int8_t* codes = items.Codes.data() + j * rows;
        for (std::size_t i = 0; i < rows; ++i) {
            if (std::isnan(column[i])) {
                codes[i] = -1;
                items.Complete = false;
                continue;
            }
            codes[i] = static_cast<std::int8_t>(
                std::lower_bound(distinct.begin(), distinct.end(), column[i]) - distinct.begin());
        }
    }
    SetThresholds(items);
    return items;
}

void SetThresholds(OrdinalItems& items) {
    const std::size_t p = items.Categories.size();
    items.Cut.assign(p, {});
    std::vector<double> counts;
    for (std::size_t j = 0; j < p; ++j) {
        counts.assign(static_cast<std::size_t>(items.Categories[j]), 0.0);
        const std::int8_t* codes = items.Codes.data() + j * items.Rows;
        for (std::size_t i = 0; i < items.Rows; ++i)
            if (codes[i] >= 0)
                counts[static_cast<std::size_t>(codes[i])] += 1.0;
        items.Cut[j] = ThresholdsFromCounts(counts);
    }
}

std::vector<double> ThresholdsFromCounts(const std::vector<double>& counts) {
    double total = 0.0;
    for (const double count : counts)
        total += count;
    std::vector<double> cut;
    double below = 0.0;
    for (std::size_t i = 0; i + 1 < counts.size(); ++i) {
        below += counts[i];
        cut.push_back(NormalQuantile(below / total));
    }
    return cut;
}

double PolychoricFromTable(const std::vector<double>& table, const std::vector<double>& rowCut,
                           const std::vector<double>& columnCut) {
    TableLikelihood likelihood(table, rowCut, columnCut);
    double rho = likelihood.Start();
    Fit fit = likelihood.At(rho);
    for (int step = 0; step < kMostSteps; ++step) {
        if (!(fit.Information > 0.0))
            break;
        // Newton's step where the likelihood curves downward (quadratic convergence near the
        // maximum), else Fisher scoring's.
        const double information = fit.Curvature > 0.0 ? fit.Curvature : fit.Information;
        double next =
            std::clamp(rho + fit.Score / information, -kLargestPolychoric, kLargestPolychoric);
        // After a Newton step this small the remaining error is far smaller: taken as it is.
        if (std::abs(next - rho) < kConverged)
            return next;
        Fit trial = likelihood.At(next);
        // Far from the maximum a step can overshoot: halve it until L does not fall.
        for (int halving = 0;
             halving < kMostHalvings &&
             trial.LogLikelihood < fit.LogLikelihood - 1e-12 * std::abs(fit.LogLikelihood);
             ++halving) {
            next = (rho + next) / 2.0;
            trial = likelihood.At(next);
        }
        const double change = std::abs(next - rho);
        rho = next;
        fit = trial;
        if (change < kConverged)
            break;
    }
    return rho;
}

PolychoricMatrix PolychoricCorrelations(const OrdinalItems& items,
                                        const std::vector<std::string>& names) {
    const std::size_t p = items.Categories.size();
    const std::size_t n = items.Rows;
    PolychoricMatrix result;
    result.Matrix.assign(p * p, 0.0);
    std::vector<double> table;
    std::vector<double> rowCounts;
    std::vector<double> columnCounts;
    const auto name = [&names](std::size_t j) {
        return "\u201c" + (j < names.size() ? names[j] : std::to_string(j + 1)) + "\u201d";
    };
    for (std::size_t a = 0; a < p; ++a) {
        result.Matrix[a * p + a] = 1.0;
        const auto rows = static_cast<std::size_t>(items.Categories[a]);
        const std::int8_t* x = items.Codes.data() + a * n;
        for (std::size_t b = a + 1; b < p; ++b) {
            const auto columns = static_cast<std::size_t>(items.Categories[b]);
            const std::int8_t* y = items.Codes.data() + b * n;
            table.assign(rows * columns, 0.0);
            for (std::size_t i = 0; i < n; ++i)
                if (x[i] >= 0 && y[i] >= 0)
                    table[static_cast<std::size_t>(x[i]) * columns +
                          static_cast<std::size_t>(y[i])] += 1.0;
            double rho = 0.0;
            if (items.Complete) {
                rho = PolychoricFromTable(table, items.Cut[a], items.Cut[b]);
            } else {
                // Pairwise deletion: the thresholds of the rows the two items share.
                rowCounts.assign(rows, 0.0);
                columnCounts.assign(columns, 0.0);
                for (std::size_t i = 0; i < rows; ++i)
                    for (std::size_t j = 0; j < columns; ++j) {
                        rowCounts[i] += table[i * columns + j];
                        columnCounts[j] += table[i * columns + j];
                    }
                if (HasOneCategory(rowCounts) || HasOneCategory(columnCounts)) {
                    result.FailureMessage = "In the rows that " + name(a) + " and " + name(b) +
                                            " share, one of them takes a single value: their "
                                            "polychoric correlation cannot be estimated.";
                    return result;
                }
                rho = PolychoricFromTable(table, ThresholdsFromCounts(rowCounts),
                                          ThresholdsFromCounts(columnCounts));
            }
            if (std::abs(rho) >= kLargestPolychoric)
                ++result.AtBound;
            result.Matrix[a * p + b] = rho;
            result.Matrix[b * p + a] = rho;
        }
    }
    return result;
}

} // namespace tarvodex::data
