// SPDX-License-Identifier: GPL-3.0-or-later
#include "factor/comparison_data.h"

#include "factor/model_sequence.h"
#include "factor/nest.h"
#include "simulation/replication_stream.h"
#include "simulation/replications.h"
#include "simulation/standardise.h"
#include "simulation/symmetric_eigenvalues.h"

#include <algorithm>
#include <boost/random/normal_distribution.hpp>
#include <boost/random/uniform_int_distribution.hpp>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace tarvodex::factor {

namespace {

constexpr std::uint32_t kComparisonDataDomain = 0xCD0A7A;

// Run `run`'s streams: the first run's are those of a single run; each further run has its own
// (the domain fits in 24 bits, the run number above them).
std::uint32_t RunDomain(std::size_t run) {
    return kComparisonDataDomain + (static_cast<std::uint32_t>(run) << 24);
}

Eigen::MatrixXd CorrelationOf(Eigen::MatrixXd columns) {
    simulation::Standardise(columns);
    Eigen::MatrixXd product = Eigen::MatrixXd::Zero(columns.cols(), columns.cols());
    product.selfadjointView<Eigen::Lower>().rankUpdate(columns.transpose());
    return product.selfadjointView<Eigen::Lower>();
}

// Square root of the mean squared residual correlation below the diagonal.
double ResidualRmsr(const Eigen::MatrixXd& residual) {
    const Eigen::Index p = residual.rows();
    double sum = 0.0;
    for (Eigen::Index j = 0; j < p; ++j)
        for (Eigen::Index i = j + 1; i < p; ++i)
            sum += residual(i, j) * residual(i, j);
    return std::sqrt(sum / (0.5 * static_cast<double>(p * p - p)));
}

// Shared·Λᵀ + Unique·diag(u), u = √(1 − h²) (0 where the communality reaches 1).
Eigen::MatrixXd StructuredScores(const Eigen::MatrixXd& shared, const Eigen::MatrixXd& unique,
                                 Eigen::MatrixXd loadings) {
    loadings = loadings.cwiseMax(-1.0).cwiseMin(1.0);
    if (loadings(0, 0) < 0.0)
        loadings = -loadings;
    const Eigen::VectorXd communality = loadings.rowwise().squaredNorm();
    const Eigen::VectorXd uniqueLoading = (1.0 - communality.array()).max(0.0).sqrt().matrix();
    Eigen::MatrixXd scores = shared * loadings.transpose();
    scores += unique * uniqueLoading.asDiagonal();
    return scores;
}

// Column j of `population` at the rows `drawn` into `sample`, its sum into `sums`.
void GatherColumn(const Eigen::MatrixXd& population, const std::vector<Eigen::Index>& drawn,
                  Eigen::Index j, Eigen::MatrixXd& sample, Eigen::VectorXd& sums) {
    const double* from = population.col(j).data();
    double* to = sample.col(j).data();
    double sum = 0.0;
    for (std::size_t r = 0; r < drawn.size(); ++r) {
        to[r] = from[drawn[r]];
        sum += to[r];
    }
    sums(j) = sum;
}

// Columns j … j + 3 as GatherColumn does. Each column's sum adds its rows in the same order; the
// four sums are independent chains, so the processor overlaps their additions where a single
// chain waits on each.
void GatherFourColumns(const Eigen::MatrixXd& population, const std::vector<Eigen::Index>& drawn,
                       Eigen::Index j, Eigen::MatrixXd& sample, Eigen::VectorXd& sums) {
    const double* from0 = population.col(j).data();
    const double* from1 = population.col(j + 1).data();
    const double* from2 = population.col(j + 2).data();
    const double* from3 = population.col(j + 3).data();
    double* to0 = sample.col(j).data();
    double* to1 = sample.col(j + 1).data();
    double* to2 = sample.col(j + 2).data();
    double* to3 = sample.col(j + 3).data();
    double sum0 = 0.0;
    double sum1 = 0.0;
    double sum2 = 0.0;
    double sum3 = 0.0;
    for (std::size_t r = 0; r < drawn.size(); ++r) {
        const Eigen::Index row = drawn[r];
        const double value0 = from0[row];
        const double value1 = from1[row];
        const double value2 = from2[row];
        const double value3 = from3[row];
        to0[r] = value0;
        to1[r] = value1;
        to2[r] = value2;
        to3[r] = value3;
        sum0 += value0;
        sum1 += value1;
        sum2 += value2;
        sum3 += value3;
    }
    sums(j) = sum0;
    sums(j + 1) = sum1;
    sums(j + 2) = sum2;
    sums(j + 3) = sum3;
}

// Whether a sample's column takes more than one value; it almost always shows within its first
// few rows.
bool Varies(const Eigen::MatrixXd& sample, Eigen::Index j) {
    const double* values = sample.col(j).data();
    const double first = values[0];
    return std::any_of(values, values + sample.rows(), [first](double v) { return v != first; });
}

// The RMSR between the eigenvalues of one sample's correlations and the data's. `population`
// has standardised columns, so a sample's column means are small and its correlations follow from
// the cross products less the means' part without cancelling digits: no pass over the sample to
// centre it.
double SampleRmsr(const Eigen::MatrixXd& population, std::size_t rows,
                  const std::vector<double>& eigenvalues, boost::random::mt19937_64& engine,
                  Eigen::MatrixXd& sample, simulation::SymmetricEigenvalues& solver) {
    const Eigen::Index p = population.cols();
    boost::random::uniform_int_distribution<Eigen::Index> pick(0, population.rows() - 1);
    sample.resize(static_cast<Eigen::Index>(rows), p);
    std::vector<Eigen::Index> drawn(rows);
    Eigen::VectorXd sums(p);
    // A sample in which a variable takes a single value has no correlation matrix: it is drawn
    // again (possible only with few rows or a nearly constant variable), and after 1,000 such
    // draws the run has no RMSR (NaN: the caller says why).
    bool varies = false;
    for (int attempt = 0; attempt < 1000 && !varies; ++attempt) {
        for (Eigen::Index& row : drawn)
            row = pick(engine);
        // Four columns at a time: each gathers from a few columns of the population, which stay
        // in the cache, where whole rows would reach across all of it.
        Eigen::Index j = 0;
        for (; j + 4 <= p; j += 4)
            GatherFourColumns(population, drawn, j, sample, sums);
        for (; j < p; ++j)
            GatherColumn(population, drawn, j, sample, sums);
        varies = true;
        for (j = 0; j < p && varies; ++j)
            varies = Varies(sample, j);
    }
    if (!varies)
        return std::numeric_limits<double>::quiet_NaN();
    Eigen::MatrixXd product = Eigen::MatrixXd::Zero(p, p);
    product.selfadjointView<Eigen::Lower>().rankUpdate(sample.transpose());
    product.selfadjointView<Eigen::Lower>().rankUpdate(sums, -1.0 / static_cast<double>(rows));
    const Eigen::VectorXd scale = product.diagonal().cwiseSqrt().cwiseInverse();
    for (Eigen::Index j = 0; j < p; ++j)
        for (Eigen::Index i = j; i < p; ++i)
            product(i, j) *= scale(i) * scale(j);
    const Eigen::VectorXd& values = solver.Compute(product); // ascending
    double sum = 0.0;
    for (Eigen::Index i = 0; i < p; ++i) {
        const double difference = values(p - 1 - i) - eigenvalues[static_cast<std::size_t>(i)];
        sum += difference * difference;
    }
    return std::sqrt(sum / static_cast<double>(p));
}

// Buckets of values by a map that never decreases (a subtraction and a multiplication by a
// positive number, then truncation): every value of a bucket is at most every value of a later
// one, and equal values share a bucket. Only for finite values whose range is finite.
class ValueBuckets {
public:
    // Whether the values of `values` can be bucketed; if so, into `count` buckets.
    bool Fit(const double* values, Eigen::Index n, std::size_t count) {
        if (n == 0)
            return false;
        double lowest = values[0];
        double highest = values[0];
        bool finite = true;
        for (Eigen::Index r = 0; r < n; ++r) {
            lowest = std::min(lowest, values[r]);
            highest = std::max(highest, values[r]);
            finite &= std::isfinite(values[r]);
        }
        if (!finite || !std::isfinite(highest - lowest))
            return false;
        lowest_ = lowest;
        count_ = count;
        scale_ = static_cast<double>(count) / (highest - lowest);
        if (!std::isfinite(scale_))
            scale_ = 0.0; // all values equal, or too close to divide: one bucket
        return true;
    }
    std::size_t Count() const { return count_; }
    std::size_t Of(double value) const {
        return std::min(static_cast<std::size_t>((value - lowest_) * scale_), count_ - 1);
    }

private:
    double lowest_ = 0.0;
    double scale_ = 0.0;
    std::size_t count_ = 1;
};

// The values that rank `ranks` (ascending, each below n) among n values, as sorting them would
// place them: each wanted value is selected among its bucket's few values alone, rather than by
// partitioning all n for each rank.
class OrderStatistics {
public:
    // Kept out of line: inlined, it costs the ranking loop of ImposeDistributions its registers
    // (a third more time there).
    [[gnu::noinline]] void Select(const double* values, Eigen::Index n,
                                  const std::vector<Eigen::Index>& ranks,
                                  std::vector<double>& selected) {
        selected.clear();
        if (ranks.empty())
            return;
        if (!buckets_.Fit(values, n, static_cast<std::size_t>(std::max<Eigen::Index>(n / 4, 1)))) {
            SelectByPartitioning(values, n, ranks, selected);
            return;
        }
        const ValueBuckets map = buckets_; // a local copy stays in registers through the loops
        const std::size_t buckets = map.Count();
        start_.assign(buckets + 1, 0);
        for (Eigen::Index r = 0; r < n; ++r)
            ++start_[map.Of(values[r]) + 1];
        for (std::size_t b = 0; b < buckets; ++b)
            start_[b + 1] += start_[b];
        // Each wanted bucket's place among the gathered values.
        slot_.assign(buckets, kNotWanted);
        rankBucket_.clear();
        std::size_t gathered = 0;
        std::size_t bucket = 0;
        for (const Eigen::Index rank : ranks) {
            const auto at = static_cast<std::size_t>(rank);
            while (start_[bucket + 1] <= at)
                ++bucket;
            rankBucket_.push_back(bucket);
            if (slot_[bucket] == kNotWanted) {
                slot_[bucket] = gathered;
                gathered += start_[bucket + 1] - start_[bucket];
            }
        }
        candidates_.resize(gathered);
        fill_ = slot_;
        for (Eigen::Index r = 0; r < n; ++r) {
            const std::size_t b = map.Of(values[r]);
            if (slot_[b] != kNotWanted)
                candidates_[fill_[b]++] = values[r];
        }
        for (std::size_t i = 0; i < ranks.size(); ++i) {
            const std::size_t b = rankBucket_[i];
            const auto first = candidates_.begin() + static_cast<std::ptrdiff_t>(slot_[b]);
            const auto last = first + static_cast<std::ptrdiff_t>(start_[b + 1] - start_[b]);
            const auto at =
                first + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(ranks[i]) - start_[b]);
            std::nth_element(first, at, last);
            selected.push_back(*at);
        }
    }

private:
    static constexpr std::size_t kNotWanted = std::numeric_limits<std::size_t>::max();

    // Where values are not all finite: partitioning all of them for each rank in turn.
    void SelectByPartitioning(const double* values, Eigen::Index n,
                              const std::vector<Eigen::Index>& ranks,
                              std::vector<double>& selected) {
        candidates_.assign(values, values + n);
        auto from = candidates_.begin();
        for (const Eigen::Index rank : ranks) {
            const auto at = candidates_.begin() + rank;
            std::nth_element(from, at, candidates_.end());
            selected.push_back(*at);
            from = at;
        }
    }

    ValueBuckets buckets_;
    std::vector<std::size_t> start_; // values in the buckets before each
    std::vector<std::size_t> slot_;  // a wanted bucket's first place in candidates_
    std::vector<std::size_t> fill_;
    std::vector<std::size_t> rankBucket_;
    std::vector<double> candidates_;
};

// The (score, row) pairs of `scores` in ascending order, as sorting them all would give: the
// pairs are dealt into about one bucket per row, in the order of their rows, and only each
// bucket's few are sorted.
class PairSort {
public:
    void Sort(const double* scores, Eigen::Index n,
              std::vector<std::pair<double, Eigen::Index>>& order) {
        order.resize(static_cast<std::size_t>(n));
        if (!buckets_.Fit(scores, n, static_cast<std::size_t>(std::max<Eigen::Index>(n, 1)))) {
            for (Eigen::Index r = 0; r < n; ++r)
                order[static_cast<std::size_t>(r)] = {scores[r], r};
            std::sort(order.begin(), order.end());
            return;
        }
        const ValueBuckets map = buckets_; // a local copy stays in registers through the loops
        const std::size_t buckets = map.Count();
        start_.assign(buckets + 1, 0);
        for (Eigen::Index r = 0; r < n; ++r)
            ++start_[map.Of(scores[r]) + 1];
        for (std::size_t b = 0; b < buckets; ++b)
            start_[b + 1] += start_[b];
        fill_.assign(start_.begin(), start_.end() - 1);
        for (Eigen::Index r = 0; r < n; ++r)
            order[fill_[map.Of(scores[r])]++] = {scores[r], r};
        for (std::size_t b = 0; b < buckets; ++b)
            if (start_[b + 1] - start_[b] > 1)
                std::sort(order.begin() + static_cast<std::ptrdiff_t>(start_[b]),
                          order.begin() + static_cast<std::ptrdiff_t>(start_[b + 1]));
    }

private:
    ValueBuckets buckets_;
    std::vector<std::size_t> start_; // pairs in the buckets before each
    std::vector<std::size_t> fill_;
};

} // namespace

// The ranks are those of (score, row) pairs: ties go by row, the order a stable sort by score
// gives. Where the column takes few values (items with a few categories), only which rows share
// each value matters, not their order within it: the scores at the boundaries between values are
// found by selection and each row placed by comparing its score with them, which gives the same
// population as sorting in far less time (this ordering is most of the work of a population).
// Where a boundary's score is shared by several rows, their order by row matters, and the pairs
// are sorted as in the general case.
void ImposeDistributions(Eigen::MatrixXd& scores, const Eigen::MatrixXd& distributions) {
    constexpr std::size_t kMostBoundaries = 32;
    const Eigen::Index n = scores.rows();
    std::vector<std::pair<double, Eigen::Index>> order;
    OrderStatistics selection;
    PairSort sorting;
    std::vector<Eigen::Index> boundaries; // where each run of equal values starts, after the first
    std::vector<double> thresholds;       // the score of the row ranked at each boundary
    std::vector<std::size_t> rank(static_cast<std::size_t>(n)); // thresholds at or below a score
    std::vector<double> level;
    for (Eigen::Index j = 0; j < scores.cols(); ++j) {
        const double* values = distributions.col(j).data();
        double* column = scores.col(j).data();
        boundaries.clear();
        for (Eigen::Index r = 1; r < n && boundaries.size() <= kMostBoundaries; ++r)
            if (values[r] != values[r - 1])
                boundaries.push_back(r);
        bool placed = false;
        if (boundaries.size() <= kMostBoundaries) {
            selection.Select(column, n, boundaries, thresholds);
            // Rows are ranked by comparisons when each threshold is the score of one row alone
            // (then exactly `boundary` rows score below it). One threshold at a time over all
            // rows: the compiler does several rows' comparisons at once.
            std::fill(rank.begin(), rank.end(), 0);
            std::size_t equal = 0;
            for (const double threshold : thresholds)
                for (Eigen::Index r = 0; r < n; ++r) {
                    rank[static_cast<std::size_t>(r)] += column[r] >= threshold;
                    equal += column[r] == threshold;
                }
            placed = equal == thresholds.size();
            if (placed) {
                // The value of each rank: below every threshold the first, then each boundary's.
                level.resize(thresholds.size() + 1);
                level[0] = values[0];
                for (std::size_t i = 0; i < thresholds.size(); ++i)
                    level[i + 1] = values[boundaries[i]];
                for (Eigen::Index r = 0; r < n; ++r)
                    column[r] = level[rank[static_cast<std::size_t>(r)]];
            }
        }
        if (!placed) {
            sorting.Sort(column, n, order);
            for (Eigen::Index r = 0; r < n; ++r)
                column[order[static_cast<std::size_t>(r)].second] = values[r];
        }
    }
}

Eigen::MatrixXd PrincipalAxisLoadings(const Eigen::MatrixXd& correlation, int factors) {
    const Eigen::Index p = correlation.rows();
    Eigen::VectorXd communality(p);
    const Eigen::LDLT<Eigen::MatrixXd> factor(correlation);
    const Eigen::MatrixXd inverse = factor.solve(Eigen::MatrixXd::Identity(p, p));
    for (Eigen::Index i = 0; i < p; ++i)
        communality(i) = std::clamp(1.0 - 1.0 / inverse(i, i), 0.0, 1.0);
    if (!communality.allFinite())
        communality.setConstant(0.5);
    Eigen::MatrixXd loadings(p, factors);
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver;
    for (int iteration = 0; iteration < 50; ++iteration) {
        Eigen::MatrixXd reduced = correlation;
        reduced.diagonal() = communality;
        solver.compute(reduced);
        for (int j = 0; j < factors; ++j) {
            const Eigen::Index column = p - 1 - j;
            loadings.col(j) = solver.eigenvectors().col(column) *
                              std::sqrt(std::max(solver.eigenvalues()(column), 0.0));
        }
        const Eigen::VectorXd next = loadings.rowwise().squaredNorm();
        const double change = (next - communality).cwiseAbs().maxCoeff();
        communality = next;
        if (change < 0.001)
            break;
    }
    return loadings;
}

Eigen::MatrixXd GeneratePopulation(const Eigen::MatrixXd& columns, int factors, std::size_t cases,
                                   int maxTrials, boost::random::mt19937_64& engine) {
    const Eigen::Index n = columns.rows();
    const Eigen::Index p = columns.cols();
    const auto size = static_cast<Eigen::Index>(cases);
    // Each variable's distribution: `cases` values drawn from its own with replacement, sorted.
    Eigen::MatrixXd distributions(size, p);
    boost::random::uniform_int_distribution<Eigen::Index> pick(0, n - 1);
    for (Eigen::Index j = 0; j < p; ++j) {
        for (Eigen::Index r = 0; r < size; ++r)
            distributions(r, j) = columns(pick(engine), j);
        std::sort(distributions.col(j).data(), distributions.col(j).data() + size);
    }
    boost::random::normal_distribution<double> normal;
    Eigen::MatrixXd shared(size, factors);
    for (Eigen::Index j = 0; j < factors; ++j)
        for (Eigen::Index r = 0; r < size; ++r)
            shared(r, j) = normal(engine);
    Eigen::MatrixXd unique(size, p);
    for (Eigen::Index j = 0; j < p; ++j)
        for (Eigen::Index r = 0; r < size; ++r)
            unique(r, j) = normal(engine);

    // The intermediate correlations are moved by the residuals until the population reproduces
    // the target, halving the step after each trial that does not improve.
    const Eigen::MatrixXd target = CorrelationOf(columns);
    Eigen::MatrixXd intermediate = target;
    Eigen::MatrixXd best = target;
    Eigen::MatrixXd bestResidual = Eigen::MatrixXd::Zero(p, p);
    double bestRmsr = 1.0;
    for (int withoutImprovement = 0; withoutImprovement < maxTrials;) {
        Eigen::MatrixXd scores =
            StructuredScores(shared, unique, PrincipalAxisLoadings(intermediate, factors));
        ImposeDistributions(scores, distributions);
        const Eigen::MatrixXd residual = target - CorrelationOf(scores);
        const double rmsr = ResidualRmsr(residual);
        if (rmsr < bestRmsr) {
            bestRmsr = rmsr;
            best = intermediate;
            bestResidual = residual;
            intermediate += residual;
            withoutImprovement = 0;
        } else {
            ++withoutImprovement;
            intermediate = best + std::pow(0.5, withoutImprovement) * bestResidual;
        }
    }
    Eigen::MatrixXd population =
        StructuredScores(shared, unique, PrincipalAxisLoadings(best, factors));
    ImposeDistributions(population, distributions);
    return population;
}

double RankSumLessPValue(const std::vector<double>& lower, const std::vector<double>& higher) {
    const std::size_t nx = lower.size();
    const std::size_t ny = higher.size();
    std::vector<std::pair<double, bool>> pooled; // value, from `lower`
    pooled.reserve(nx + ny);
    for (const double value : lower)
        pooled.emplace_back(value, true);
    for (const double value : higher)
        pooled.emplace_back(value, false);
    std::sort(pooled.begin(), pooled.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    double rankSum = 0.0;
    double ties = 0.0; // Σ (t³ − t) over groups of ties
    for (std::size_t i = 0; i < pooled.size();) {
        std::size_t j = i + 1;
        while (j < pooled.size() && pooled[j].first == pooled[i].first)
            ++j;
        const double midRank = 0.5 * static_cast<double>(i + 1 + j);
        for (std::size_t m = i; m < j; ++m)
            if (pooled[m].second)
                rankSum += midRank;
        const auto t = static_cast<double>(j - i);
        ties += t * t * t - t;
        i = j;
    }
    const auto x = static_cast<double>(nx);
    const auto y = static_cast<double>(ny);
    const double statistic = rankSum - x * (x + 1.0) / 2.0;
    const double sigma =
        std::sqrt(x * y / 12.0 * ((x + y + 1.0) - ties / ((x + y) * (x + y - 1.0))));
    if (!(sigma > 0.0))
        return 1.0;
    const double z = (statistic - x * y / 2.0 + 0.5) / sigma;
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

ComparisonDataResult ComparisonData(const Eigen::MatrixXd& columns,
                                    const std::vector<double>& eigenvalues,
                                    const ComparisonDataSettings& settings,
                                    const simulation::SimulationControl& control) {
    ComparisonDataResult result;
    result.Settings = settings;
    const Eigen::Index p = columns.cols();
    const auto rows = static_cast<std::size_t>(columns.rows());
    if (rows <= static_cast<std::size_t>(p) || eigenvalues.size() != static_cast<std::size_t>(p)) {
        result.FailureMessage = "needs more complete rows than variables";
        return result;
    }
    // No more factors than leave the model degrees of freedom: beyond them a factor structure
    // no longer constrains the correlations, and the population would copy the sample's noise.
    const int most = std::min(NestMostTested(static_cast<std::size_t>(p)),
                              LargestIdentifiedFactors(static_cast<std::size_t>(p)));
    const std::size_t runs = std::max<std::size_t>(settings.Runs, 1);
    struct RunState {
        std::vector<double> Previous; // the RMSRs of the last k that improved
        int Count = 0;
        bool Stopped = false;
    };
    std::vector<RunState> state(runs);
    std::vector<Eigen::MatrixXd> populations(runs);
    // The populations are built side by side, one run each (a population's building is serial);
    // they are not samples, so they do not count towards control.Done.
    simulation::SimulationControl building = control;
    building.Done = nullptr;
    for (int k = 1; k <= most; ++k) {
        std::vector<std::size_t> active;
        for (std::size_t run = 0; run < runs; ++run)
            if (!state[run].Stopped)
                active.push_back(run);
        if (active.empty())
            break;
        const bool built =
            simulation::RunEachReplication(
                active.size(), 0, building, [] { return 0; },
                [&](int&, std::size_t a, double*) {
                    const std::size_t run = active[a];
                    auto engine = simulation::MethodStream(settings.Seed, RunDomain(run),
                                                           static_cast<std::size_t>(k), 0);
                    populations[run] = GeneratePopulation(columns, k, settings.Population,
                                                          settings.MaxTrials, engine);
                    simulation::Standardise(populations[run]);
                })
                .has_value();
        if (!built) {
            result.Cancelled = true;
            return result;
        }
        auto rmsr = simulation::RunEachReplication(
            active.size() * settings.Samples, 1, control,
            [p] {
                return std::pair{Eigen::MatrixXd(),
                                 simulation::SymmetricEigenvalues(static_cast<std::size_t>(p))};
            },
            [&](auto& work, std::size_t task, double* out) {
                const std::size_t run = active[task / settings.Samples];
                const std::size_t sample = task % settings.Samples;
                auto stream = simulation::MethodStream(settings.Seed, RunDomain(run),
                                                       static_cast<std::size_t>(k), sample + 1);
                *out = SampleRmsr(populations[run], rows, eigenvalues, stream, work.first,
                                  work.second);
            });
        if (!rmsr) {
            result.Cancelled = true;
            return result;
        }
        if (std::any_of(rmsr->begin(), rmsr->end(), [](double v) { return !std::isfinite(v); })) {
            result.FailureMessage = "a variable takes a single value in the samples";
            return result;
        }
        for (std::size_t a = 0; a < active.size(); ++a) {
            RunState& run = state[active[a]];
            const auto first = rmsr->begin() + static_cast<std::ptrdiff_t>(a * settings.Samples);
            std::vector<double> these(first, first + static_cast<std::ptrdiff_t>(settings.Samples));
            ComparisonDataStep step;
            step.Factors = k;
            step.MeanRmsr = std::accumulate(these.begin(), these.end(), 0.0) /
                            static_cast<double>(these.size());
            if (k > 1) {
                step.PValue = RankSumLessPValue(these, run.Previous);
                step.Improved = *step.PValue < settings.Alpha;
            }
            if (active[a] == 0)
                result.Steps.push_back(step);
            if (!step.Improved) {
                run.Stopped = true;
                continue;
            }
            run.Count = k;
            run.Previous = std::move(these);
        }
        for (const std::size_t run : active)
            populations[run] = Eigen::MatrixXd();
    }
    for (const RunState& run : state)
        result.RunCounts.push_back(run.Count);
    result.Count = MedianCount(result.RunCounts);
    return result;
}

int MedianCount(std::vector<int> counts) {
    std::sort(counts.begin(), counts.end());
    return counts.empty() ? 0 : counts[(counts.size() - 1) / 2];
}

} // namespace tarvodex::factor
