// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/solution_bootstrap.h"

#include "data/polychoric.h"
#include "data/smoothing.h"
#include "engine/ranks.h"
#include "factor/least_squares_fit.h"
#include "factor/ml_fit.h"
#include "simulation/replications.h"
#include "simulation/resample_rows.h"
#include "simulation/standardise.h"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>

namespace tarvodex::factor {

namespace {

// Past this many factors the best match is found greedily, not over every order.
constexpr Eigen::Index kMostFactorsForExhaustiveMatch = 7;

// Buffers that one resample hands on to the next. Resample starts as the drawn rows and may be
// overwritten by ranks and then standardised values, so whatever needs the raw values must read
// them first. Covariance is refreshed only when the caller asks for it.
struct Workspace {
    Eigen::MatrixXd Resample;
    Eigen::MatrixXd Covariance; // the resample's, before its correlations standardise it
    std::vector<std::size_t> Order;
    std::vector<double> Ranks;
};

// Resample `r`'s correlation matrix, or none when its rows cannot give one.
std::optional<Eigen::MatrixXd> ResampledMatrix(const Eigen::Map<const Eigen::MatrixXd>& data,
                                               const SolutionBootstrapSettings& settings,
                                               std::size_t r, Workspace& work,
                                               bool withCovariance) {
    const Eigen::Index n = data.rows();
    const Eigen::Index p = data.cols();
    std::size_t redrawn = 0;
    if (!simulation::DrawResampleRows(data, settings.Seed, r, work.Resample, redrawn))
        return std::nullopt;
    // Has to come before the ranking and standardising below, which overwrite work.Resample; raw
    // alpha needs the items' own variances.
    if (withCovariance) {
        const Eigen::MatrixXd centred = work.Resample.rowwise() - work.Resample.colwise().mean();
        work.Covariance = centred.transpose() * centred / static_cast<double>(n - 1);
    }
    Eigen::MatrixXd matrix(p, p);
    if (settings.Correlation == ResampledCorrelation::Polychoric) {
        // The resample is coded afresh, so its categories are those its own rows contain. A
        // failure in the coding or in the correlations drops the resample rather than the whole
        // bootstrap.
        const std::vector<double> resample(work.Resample.data(),
                                           work.Resample.data() + work.Resample.size());
        const data::OrdinalItems items =
            data::CodeOrdinalItems(resample, static_cast<std::size_t>(n), {});
        if (!items.FailureMessage.empty())
            return std::nullopt;
        const data::PolychoricMatrix polychoric = data::PolychoricCorrelations(items, {});
        if (!polychoric.FailureMessage.empty())
            return std::nullopt;
        // The matrix is symmetric, so reading it column by column gives the same result whichever
        // way it was stored.
        matrix = Eigen::Map<const Eigen::MatrixXd>(polychoric.Matrix.data(), p, p);
    } else {
        // Spearman's correlation is Pearson's of the ranks: the columns are replaced by their
        // ranks and then take the same path as the raw values.
        if (settings.Correlation == ResampledCorrelation::Spearman)
            for (Eigen::Index j = 0; j < p; ++j)
                engine::RankInPlace(work.Resample.col(j).data(), static_cast<std::size_t>(n),
                                    work.Order, work.Ranks);
        simulation::Standardise(work.Resample);
        // No division by n − 1 follows, so this is a correlation matrix only as long as
        // Standardise leaves each column centred and of unit length.
        matrix = work.Resample.transpose() * work.Resample;
    }
    // Applies to every kind of correlation: polychoric correlations are estimated pair by pair and
    // need not form a positive definite matrix, and a resample with few distinct rows can be
    // singular.
    data::SmoothCorrelation(matrix);
    return matrix;
}

// The orthogonal rotation that brings `loadings` closest to `target` (Schönemann, 1966).
Eigen::MatrixXd Procrustes(const Eigen::MatrixXd& loadings, const Eigen::MatrixXd& target) {
    // With ΛᵀT = USVᵀ, the orthogonal matrix UVᵀ minimises the squared distance between ΛR and T.
    // Its determinant may be −1, so it can reflect factors as well as turn them.
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(loadings.transpose() * target,
                                                Eigen::ComputeFullU | Eigen::ComputeFullV);
    return svd.matrixU() * svd.matrixV().transpose();
}

// The cosine between two loading columns: their size does not matter, only their shape. A column
// of zeros gives 0 instead of NaN, which would spoil the comparisons in MatchFactors.
double Congruence(const Eigen::VectorXd& x, const Eigen::VectorXd& y) {
    const double norms = x.norm() * y.norm();
    return norms > 0.0 ? x.dot(y) / norms : 0.0;
}

// Sorts the caller's vector in place, so the values lose their resample order; they must hold no
// NaN, which has no place in the ordering.
std::pair<double, double> PercentileInterval(std::vector<double>& values, double tail) {
    std::sort(values.begin(), values.end());
    return {simulation::QuantileType7(values, tail), simulation::QuantileType7(values, 1.0 - tail)};
}

} // namespace

BasicBounds BasicInterval(std::vector<double>& values, double estimate, double tail,
                          bool correlation) {
    std::sort(values.begin(), values.end());
    // Binary searches on the sorted values count those below the estimate and those equal to it;
    // ties count half. Of 1000 values, 400 below and 20 equal give a share of 0.41.
    const auto below = static_cast<double>(
        std::lower_bound(values.begin(), values.end(), estimate) - values.begin());
    const auto equal =
        static_cast<double>(std::upper_bound(values.begin(), values.end(), estimate) -
                            values.begin()) -
        below;
    const auto count = static_cast<double>(values.size());
    // Kept off 0 and 1, where the normal quantile is infinite.
    const double share =
        std::clamp((below + equal / 2.0) / count, 1.0 / (count + 1.0), count / (count + 1.0));
    BasicBounds bounds;
    // Zero when the estimate sits at the resamples' median, positive when more of them fall below
    // it; a share of 0.41 gives about −0.23.
    bounds.BiasZ = boost::math::quantile(boost::math::normal(), share);
    // The minimum here and the maximum below keep the estimate inside its interval. Quantiles of
    // 0.52 and 0.60 around an estimate of 0.50 reflect to 0.40 and 0.48, and the upper bound is
    // then raised to 0.50.
    bounds.Lower =
        std::min(estimate, 2.0 * estimate - simulation::QuantileType7(values, 1.0 - tail));
    bounds.Upper = std::max(estimate, 2.0 * estimate - simulation::QuantileType7(values, tail));
    // Reflection can leave the range of a correlation: 0.95 with a lower quantile of 0.85 would
    // reach 1.05. Loadings are not clipped, as an oblique pattern may exceed 1.
    if (correlation) {
        bounds.Lower = std::clamp(bounds.Lower, -1.0, 1.0);
        bounds.Upper = std::clamp(bounds.Upper, -1.0, 1.0);
    }
    return bounds;
}

// The intervals are stored by position, so they belong to `reliability` only if its scales have
// the same factors, items and reverse keys in the same order. Without any alpha intervals the
// answer is false.
bool ReliabilityIntervalsFor(const SolutionBootstrap& boot, const Reliability& reliability) {
    if (boot.AlphaIntervals.empty() || boot.ReliabilityScales.size() != reliability.Scales.size())
        return false;
    for (std::size_t s = 0; s < reliability.Scales.size(); ++s) {
        const ScaleReliability& scale = reliability.Scales[s];
        if (!(boot.ReliabilityScales[s] ==
              ScaleKeys{scale.Factor, scale.Items, scale.ReverseKeyed}))
            return false;
    }
    return true;
}

bool FactorMatch::Identity() const {
    for (std::size_t j = 0; j < Order.size(); ++j)
        if (Order[j] != static_cast<Eigen::Index>(j) || Signs(static_cast<Eigen::Index>(j)) < 0.0)
            return false;
    return true;
}

// Order[t] names the pattern column that plays target column t, and Signs[t] the sign that turns
// it the target's way. Columns are compared by absolute congruence, since a factor's sign is
// arbitrary, and the signs are read off once the order is settled.
FactorMatch MatchFactors(const Eigen::MatrixXd& pattern, const Eigen::MatrixXd& target) {
    const Eigen::Index k = target.cols();
    Eigen::MatrixXd congruence(k, k); // (target column, pattern column)
    for (Eigen::Index t = 0; t < k; ++t)
        for (Eigen::Index c = 0; c < k; ++c)
            congruence(t, c) = Congruence(target.col(t), pattern.col(c));
    FactorMatch match;
    match.Order.resize(static_cast<std::size_t>(k));
    std::iota(match.Order.begin(), match.Order.end(), Eigen::Index{0});
    const auto total = [&congruence](const std::vector<Eigen::Index>& order) {
        double sum = 0.0;
        for (std::size_t t = 0; t < order.size(); ++t)
            sum += std::abs(congruence(static_cast<Eigen::Index>(t), order[t]));
        return sum;
    };
    if (k <= kMostFactorsForExhaustiveMatch) {
        // next_permutation visits every order only when it starts from the ascending one, which
        // iota set. Seven factors mean 5040 orders.
        std::vector<Eigen::Index> order = match.Order;
        double best = total(order);
        while (std::next_permutation(order.begin(), order.end()))
            if (const double sum = total(order); sum > best + 1e-12) {
                // The margin in the test lets an earlier order win ties, the identity first of
                // all, so rounding alone never counts as a reordering.
                best = sum;
                match.Order = order;
            }
    } else {
        // Greedy: the largest remaining congruence first.
        std::vector<bool> targetUsed(static_cast<std::size_t>(k)), columnUsed(targetUsed);
        // Each step settles one target and one column, so k steps fill the order. The total may
        // fall short of the best: with congruences 0.9 and 0.8 in one row and 0.8 and 0.1 in the
        // next, this takes 0.9 + 0.1 where the other order gives 1.6.
        for (Eigen::Index step = 0; step < k; ++step) {
            // Below any absolute congruence, so that a pair with congruence 0 can still be chosen
            // when nothing better is left.
            double largest = -1.0;
            Eigen::Index bestTarget = 0, bestColumn = 0;
            for (Eigen::Index t = 0; t < k; ++t)
                for (Eigen::Index c = 0; c < k; ++c)
                    if (!targetUsed[static_cast<std::size_t>(t)] &&
                        !columnUsed[static_cast<std::size_t>(c)] &&
                        std::abs(congruence(t, c)) > largest) {
                        largest = std::abs(congruence(t, c));
                        bestTarget = t;
                        bestColumn = c;
                    }
            targetUsed[static_cast<std::size_t>(bestTarget)] = true;
            columnUsed[static_cast<std::size_t>(bestColumn)] = true;
            match.Order[static_cast<std::size_t>(bestTarget)] = bestColumn;
        }
    }
    match.Signs.resize(k);
    for (Eigen::Index t = 0; t < k; ++t)
        match.Signs(t) = congruence(t, match.Order[static_cast<std::size_t>(t)]) < 0.0 ? -1.0 : 1.0;
    return match;
}

// Fits one resample's matrix and expresses the solution in the target's factors, column for
// column, so that the same cell can be compared across resamples. A fit that reports a failure
// gives nullopt.
std::optional<MatchedSolution> SolveNear(const Eigen::MatrixXd& correlation, std::size_t rows,
                                         FitMethod method, const RotationSettings& rotation,
                                         const Eigen::MatrixXd& target) {
    const auto k = static_cast<int>(target.cols());
    Eigen::MatrixXd loadings;
    MatchedSolution solution;
    if (method == FitMethod::MaximumLikelihood) {
        FactorFit fit = FitMaximumLikelihood(correlation, k, rows);
        if (!fit.FailureMessage.empty())
            return std::nullopt;
        loadings = std::move(fit.Loadings);
        solution.Uniquenesses = std::move(fit.Uniquenesses);
    } else {
        LeastSquaresFit fit = FitLeastSquares(correlation, k);
        if (!fit.FailureMessage.empty())
            return std::nullopt;
        loadings = std::move(fit.Loadings);
        solution.Uniquenesses = std::move(fit.Uniquenesses);
    }
    RotationSettings near = rotation;
    // Starting where the unrotated loadings lie closest to the target leads the rotation towards
    // the matching minimum, and replaces the random starts. Sorting is off because explained
    // variances that lie close together would swap factors between resamples.
    near.Start = Procrustes(loadings, target);
    near.SortFactors = false;
    const Rotation rotated = Rotate(loadings, near);
    const FactorMatch match = MatchFactors(rotated.Pattern, target);
    solution.Pattern.resize(target.rows(), k);
    solution.FactorCorrelations.resize(k, k);
    // Pattern and correlations must take the same order and signs, or ΛΦΛᵀ would change. A
    // correlation carries both factors' signs: with signs +1 and −1, 0.3 becomes −0.3, while the
    // diagonal's sign is squared and stays positive.
    for (Eigen::Index j = 0; j < k; ++j) {
        const Eigen::Index from = match.Order[static_cast<std::size_t>(j)];
        solution.Pattern.col(j) = match.Signs(j) * rotated.Pattern.col(from);
        for (Eigen::Index i = 0; i < k; ++i)
            solution.FactorCorrelations(i, j) =
                match.Signs(i) * match.Signs(j) *
                rotated.FactorCorrelations(match.Order[static_cast<std::size_t>(i)], from);
    }
    solution.Reordered = !match.Identity();
    return solution;
}

ResampledSolutions ResampleSolutions(const std::vector<double>& values, std::size_t rows,
                                     std::size_t p, const FactorSolution& full,
                                     const RotationSettings& rotation,
                                     const SolutionBootstrapSettings& settings,
                                     const simulation::SimulationControl& control,
                                     const Reliability* scales) {
    ResampledSolutions result;
    const Eigen::Index k = full.Rotated.Pattern.cols();
    const auto size = static_cast<Eigen::Index>(p);
    // A view, not a copy: `values` holds the items one after another, `rows` values each, and must
    // outlive the replications.
    const Eigen::Map<const Eigen::MatrixXd> data(values.data(), static_cast<Eigen::Index>(rows),
                                                 size);
    // One row per resample: the p × k loadings, the k × k correlations, with `scales` each
    // scale's raw alpha and omega, omega total and hierarchical, then 1 where the factors needed
    // another order or sign; NaN throughout for a resample that gave no solution.
    const std::size_t figures = scales ? 2 * scales->Scales.size() + 2 : 0;
    // Ten items, two factors and three scales take 20 + 4 + 8 + 1 = 33 columns.
    const std::size_t width =
        p * static_cast<std::size_t>(k) + static_cast<std::size_t>(k * k) + figures + 1;
    const auto all = simulation::RunEachReplication(
        settings.Resamples, width, control,
        [&] {
            return Workspace{Eigen::MatrixXd(data.rows(), size), {}, {}, {}};
        },
        [&](Workspace& work, std::size_t r, double* out) {
            // Filled before anything can fail, so that each early return below leaves a row the
            // collecting loop recognises as unused.
            std::fill(out, out + width, std::numeric_limits<double>::quiet_NaN());
            const std::optional<Eigen::MatrixXd> matrix =
                ResampledMatrix(data, settings, r, work, scales != nullptr);
            if (!matrix)
                return;
            const std::optional<MatchedSolution> solution =
                SolveNear(*matrix, rows, full.Method, rotation, full.Rotated.Pattern);
            if (!solution)
                return;
            // Written first, while `out` still points to the start of the row; the copies below
            // move it on.
            out[width - 1] = solution->Reordered ? 1.0 : 0.0;
            // Eigen stores columns one after another, so the items of the first factor come first.
            // BootstrapSolution walks its cells in the same order.
            out = std::copy(solution->Pattern.data(),
                            solution->Pattern.data() + solution->Pattern.size(), out);
            out = std::copy(
                solution->FactorCorrelations.data(),
                solution->FactorCorrelations.data() + solution->FactorCorrelations.size(), out);
            if (!scales)
                return;
            // The full sample's scales and keys, with the resample's matched solution.
            FactorSolution resampled;
            resampled.Method = full.Method;
            resampled.Uniquenesses = solution->Uniquenesses;
            resampled.Rotated.Pattern = solution->Pattern;
            resampled.Rotated.FactorCorrelations = solution->FactorCorrelations;
            ReliabilityInputs inputs;
            // The covariance ResampledMatrix has just left in this workspace for the same
            // resample; it was asked for because `scales` is set.
            inputs.Covariance = &work.Covariance;
            inputs.Scales = scales;
            const Reliability reliability =
                EstimateReliability(*matrix, resampled, kDefaultLoadingCut, inputs);
            // Writes alpha then omega for each scale, followed by omega total and hierarchical.
            // BootstrapSolution reads them back in this sequence, and the row's width assumes as
            // many scales here as in `scales`. A missing figure becomes NaN without discarding the
            // resample.
            for (const ScaleReliability& scale : reliability.Scales) {
                *out++ = scale.RawAlpha ? *scale.RawAlpha : std::nan("");
                *out++ = scale.Omega;
            }
            *out++ = reliability.OmegaTotal;
            *out = reliability.OmegaHierarchical.value_or(std::nan(""));
        });
    if (!all) {
        result.Cancelled = true;
        return result;
    }
    // One column per figure, without the reordering flag, which is only counted.
    result.Columns.resize(width - 1);
    for (std::size_t r = 0; r < settings.Resamples; ++r) {
        const double* row = all->data() + r * width;
        // The first loading tells whether the resample gave a solution. NaN among the reliability
        // figures does not drop the row, so every column ends up with `Used` values.
        if (std::isnan(row[0]))
            continue;
        ++result.Used;
        for (std::size_t c = 0; c + 1 < width; ++c)
            result.Columns[c].push_back(row[c]);
        result.Reordered += row[width - 1] != 0.0;
    }
    return result;
}

SolutionBootstrap BootstrapSolution(const std::vector<double>& values, std::size_t rows,
                                    std::size_t p, const FactorSolution& full,
                                    const RotationSettings& rotation,
                                    const SolutionBootstrapSettings& settings,
                                    const simulation::SimulationControl& control,
                                    const Reliability* scales) {
    SolutionBootstrap result;
    result.Settings = settings;
    ResampledSolutions resampled =
        ResampleSolutions(values, rows, p, full, rotation, settings, control, scales);
    if (resampled.Cancelled) {
        result.Cancelled = true;
        return result;
    }
    result.Used = resampled.Used;
    result.Reordered = resampled.Reordered;
    // The division is whole: of 1000 resamples 500 are enough and 499 are not.
    if (result.Used < settings.Resamples / 2) {
        result.FailureMessage = "Fewer than half the bootstrap resamples gave a factor solution: "
                                "there are too few distinct rows to resample.";
        return result;
    }
    const Eigen::Index k = full.Rotated.Pattern.cols();
    const auto size = static_cast<Eigen::Index>(p);
    // Level is a percentage: 95 leaves 0.025 in each tail.
    const double tail = (100.0 - settings.Level) / 200.0;
    result.LoadingsLower.resize(size, k);
    result.LoadingsUpper.resize(size, k);
    result.CorrelationsLower.resize(k, k);
    result.CorrelationsUpper.resize(k, k);
    result.CorrelationsBias.resize(k, k);
    // Runs through the columns in the order ResampleSolutions wrote them: loadings, factor
    // correlations, then reliability figures. A change to either layout must be made in both
    // places.
    std::size_t at = 0;
    for (Eigen::Index j = 0; j < k; ++j)
        for (Eigen::Index i = 0; i < size; ++i, ++at) {
            // Sorts the column in place, after which its entries no longer line up with the other
            // columns by resample.
            const BasicBounds bounds =
                BasicInterval(resampled.Columns[at], full.Rotated.Pattern(i, j), tail, false);
            result.LoadingsLower(i, j) = bounds.Lower;
            result.LoadingsUpper(i, j) = bounds.Upper;
        }
    for (Eigen::Index j = 0; j < k; ++j)
        for (Eigen::Index i = 0; i < k; ++i, ++at) {
            const BasicBounds bounds = BasicInterval(
                resampled.Columns[at], full.Rotated.FactorCorrelations(i, j), tail, true);
            result.CorrelationsLower(i, j) = bounds.Lower;
            result.CorrelationsUpper(i, j) = bounds.Upper;
            // A factor's correlation with itself is 1 in each resample up to rounding, so a bias
            // computed there would only reflect rounding.
            result.CorrelationsBias(i, j) = i == j ? 0.0 : bounds.BiasZ;
        }
    if (!scales)
        return result;
    // Percentile intervals of the reliability figures; a figure that some resamples lack (no
    // positive factor correlations, say) gets none.
    const auto interval = [&resampled, tail](std::size_t column) {
        // Taken by reference because PercentileInterval sorts it; each column is used once.
        std::vector<double>& values = resampled.Columns[column];
        // Must precede the sort: NaN compares false with everything and breaks the ordering
        // std::sort requires.
        if (std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); }))
            return std::optional<ReliabilityInterval>();
        const auto [lower, upper] = PercentileInterval(values, tail);
        return std::optional<ReliabilityInterval>(ReliabilityInterval{lower, upper});
    };
    // The keys are stored beside the intervals so that ReliabilityIntervalsFor can later tell
    // whether they still describe the scales at hand.
    for (const ScaleReliability& scale : scales->Scales) {
        result.ReliabilityScales.push_back({scale.Factor, scale.Items, scale.ReverseKeyed});
        result.AlphaIntervals.push_back(interval(at++));
        result.OmegaIntervals.push_back(interval(at++));
    }
    result.OmegaTotalInterval = interval(at++);
    // The last column. In the example of 33 the scales take 24 to 29, omega total 30 and this one
    // 31, the flag at 32 having been left out.
    result.OmegaHierarchicalInterval = interval(at);
    return result;
}

} // namespace tarvodex::factor
