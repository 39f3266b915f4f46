// SPDX-License-Identifier: GPL-3.0-or-later
// How often the solution bootstrap's 95% intervals hold the population's rotated loadings and
// factor correlations, on data of known structure, for several ways of making an interval from
// the same resamples. The data: K correlated factors (all pairs Φ) of M continuous normal items
// each, loadings spaced evenly from HIGH down to LOW; maximum likelihood and oblimin as the program
// runs them by default. The population's solution is the same method applied to the population
// correlation matrix. A good interval method holds them 93 to 97% of the time.
//
// Usage: solution_bootstrap_coverage [--factors K] [--items M] [--phi R] [--n N] [--sets S]
//        [--resamples B] [--high L] [--low L] [--threads T] [--inner J]
// (defaults 4, 5, .5, 300, 200, 500, .8, .4, 0, 0). The data sets run on T threads, never more
// than the cores the process may run on (its affinity mask, as a batch node sets it); 0: one on
// each of those. --inner J > 0 adds the double bootstrap (J inner resamples of each resample:
// calibrated percentile and studentised intervals), J times the work. Prints one line per
// parameter kind and method: coverage, misses below and above the interval, mean width, and how
// often the interval left out the sample's own estimate.
#include "factor/solution_bootstrap.h"
#include "simulation/parallel_analysis.h"
#include "simulation/replication_stream.h"
#include "simulation/resample_rows.h"
#include "simulation/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <boost/math/distributions/normal.hpp>
#include <boost/random/normal_distribution.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tarvodex;
using namespace tarvodex::factor;

namespace {

constexpr std::uint32_t kCoverageDomain = 0xC0E7A6E;
constexpr double kTail = 0.025;

struct Design {
    Eigen::Index Factors = 4;
    Eigen::Index Items = 5; // per factor
    double Phi = 0.5;
    std::size_t Subjects = 300;
    std::size_t Sets = 200;
    std::size_t Resamples = 500;
    double High = 0.8;
    double Low = 0.4;
    unsigned Threads = 0; // the data sets' threads; 0: one per usable core
    std::size_t Inner = 0;
    Eigen::Index Variables() const { return Factors * Items; }
};

struct Population {
    Eigen::MatrixXd Loadings;
    Eigen::MatrixXd Phi;
    Eigen::MatrixXd Correlation;
};

Population MakePopulation(const Design& design) {
    Population population;
    population.Loadings = Eigen::MatrixXd::Zero(design.Variables(), design.Factors);
    for (Eigen::Index i = 0; i < design.Variables(); ++i) {
        const Eigen::Index item = i % design.Items;
        const double step = design.Items > 1
                                ? (design.High - design.Low) / static_cast<double>(design.Items - 1)
                                : 0.0;
        population.Loadings(i, i / design.Items) = design.High - step * static_cast<double>(item);
    }
    population.Phi = Eigen::MatrixXd::Constant(design.Factors, design.Factors, design.Phi);
    population.Phi.diagonal().setOnes();
    population.Correlation = population.Loadings * population.Phi * population.Loadings.transpose();
    population.Correlation.diagonal().setOnes();
    return population;
}

// N rows of the population: common factors with correlations Φ, unique parts for the rest.
Eigen::MatrixXd Draw(const Design& design, const Population& population, std::size_t set) {
    auto stream = simulation::MethodStream(1, kCoverageDomain, 0, set);
    boost::random::normal_distribution<double> normal;
    const Eigen::MatrixXd root = population.Phi.llt().matrixL();
    const Eigen::Index p = design.Variables();
    const Eigen::VectorXd unique =
        (Eigen::VectorXd::Ones(p) -
         (population.Loadings * population.Phi).cwiseProduct(population.Loadings).rowwise().sum())
            .cwiseSqrt();
    Eigen::MatrixXd data(static_cast<Eigen::Index>(design.Subjects), p);
    for (Eigen::Index r = 0; r < data.rows(); ++r) {
        Eigen::VectorXd z(design.Factors);
        for (Eigen::Index f = 0; f < design.Factors; ++f)
            z(f) = normal(stream);
        const Eigen::VectorXd factors = root * z;
        for (Eigen::Index i = 0; i < p; ++i)
            data(r, i) = population.Loadings.row(i).dot(factors) + unique(i) * normal(stream);
    }
    return data;
}

Eigen::MatrixXd Correlations(Eigen::MatrixXd data) {
    data.rowwise() -= data.colwise().mean();
    const Eigen::VectorXd scale = data.colwise().norm().cwiseInverse();
    data = data * scale.asDiagonal();
    return data.transpose() * data;
}

// Correlations of `data` without row `left`, from its sums.
Eigen::MatrixXd LeaveOneOut(const Eigen::MatrixXd& data, const Eigen::VectorXd& sums,
                            const Eigen::MatrixXd& products, Eigen::Index left) {
    const auto n = static_cast<double>(data.rows() - 1);
    const Eigen::VectorXd x = data.row(left).transpose();
    const Eigen::VectorXd mean = (sums - x) / n;
    Eigen::MatrixXd cov = (products - x * x.transpose()) / n - mean * mean.transpose();
    const Eigen::VectorXd scale = cov.diagonal().cwiseSqrt().cwiseInverse();
    return scale.asDiagonal() * cov * scale.asDiagonal();
}

const boost::math::normal kNormal;

double Quantile(const std::vector<double>& sorted, double fraction) {
    return simulation::QuantileType7(sorted, std::clamp(fraction, 0.0, 1.0));
}

// Efron's z0: the normal quantile of the share of resamples below the estimate (ties halved).
double BiasZ(const std::vector<double>& sorted, double estimate) {
    const auto below = static_cast<double>(
        std::lower_bound(sorted.begin(), sorted.end(), estimate) - sorted.begin());
    const auto equal =
        static_cast<double>(std::upper_bound(sorted.begin(), sorted.end(), estimate) -
                            sorted.begin()) -
        below;
    const auto count = static_cast<double>(sorted.size());
    const double share =
        std::clamp((below + equal / 2.0) / count, 1.0 / (count + 1.0), count / (count + 1.0));
    return boost::math::quantile(kNormal, share);
}

struct Interval {
    double Lower = 0.0;
    double Upper = 0.0;
};

// What one parameter's resamples give: its estimate, the resamples sorted, the jackknife's
// acceleration, and the double bootstrap's calibrated levels and studentised quantiles.
struct Parameter {
    double Estimate = 0.0;
    std::vector<double> Sorted;
    double Acceleration = 0.0;
    std::vector<double> InnerShares; // per resample: its inner resamples' share below it
    std::vector<double> Studentised; // per resample: (θ* − θ̂) / se*
};

double Mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (const double v : values)
        sum += v;
    return sum / static_cast<double>(values.size());
}

double StdDev(const std::vector<double>& values) {
    const double mean = Mean(values);
    double squares = 0.0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

// The basic interval, [2θ̂ − q(1 − α/2), 2θ̂ − q(α/2)], of correlations on Fisher's z so that it
// stays within ±1; `held` widens it to the estimate where it would leave it out.
Interval Basic(const Parameter& q, bool correlation, bool held) {
    const auto to = [correlation](double r) {
        return correlation ? std::atanh(std::clamp(r, -0.999999, 0.999999)) : r;
    };
    const auto back = [correlation](double v) { return correlation ? std::tanh(v) : v; };
    const double centre = to(q.Estimate);
    Interval interval{back(2.0 * centre - to(Quantile(q.Sorted, 1.0 - kTail))),
                      back(2.0 * centre - to(Quantile(q.Sorted, kTail)))};
    if (held) {
        interval.Lower = std::min(interval.Lower, q.Estimate);
        interval.Upper = std::max(interval.Upper, q.Estimate);
    }
    return interval;
}

using Method = std::function<Interval(const Parameter&, bool correlation)>;

std::vector<std::pair<std::string, Method>> Methods(bool inner) {
    const double z = boost::math::quantile(kNormal, kTail);
    std::vector<std::pair<std::string, Method>> methods{
        {"the program's: basic, held to the estimate",
         [](const Parameter& q, bool correlation) {
             std::vector<double> values = q.Sorted;
             const BasicBounds bounds = BasicInterval(values, q.Estimate, kTail, correlation);
             return Interval{bounds.Lower, bounds.Upper};
         }},
        {"percentile",
         [](const Parameter& q, bool) {
             return Interval{Quantile(q.Sorted, kTail), Quantile(q.Sorted, 1.0 - kTail)};
         }},
        {"bias-corrected",
         [z](const Parameter& q, bool) {
             const double b = BiasZ(q.Sorted, q.Estimate);
             return Interval{Quantile(q.Sorted, boost::math::cdf(kNormal, 2.0 * b + z)),
                             Quantile(q.Sorted, boost::math::cdf(kNormal, 2.0 * b - z))};
         }},
        {"BCa (jackknife)",
         [z](const Parameter& q, bool) {
             const double b = BiasZ(q.Sorted, q.Estimate);
             const auto level = [&](double zz) {
                 return boost::math::cdf(kNormal, b + (b + zz) / (1.0 - q.Acceleration * (b + zz)));
             };
             return Interval{Quantile(q.Sorted, level(z)), Quantile(q.Sorted, level(-z))};
         }},
        {"bias-corrected, held to the estimate",
         [z](const Parameter& q, bool) {
             const double b = BiasZ(q.Sorted, q.Estimate);
             return Interval{
                 std::min(q.Estimate, Quantile(q.Sorted, boost::math::cdf(kNormal, 2.0 * b + z))),
                 std::max(q.Estimate, Quantile(q.Sorted, boost::math::cdf(kNormal, 2.0 * b - z)))};
         }},
        {"basic (reflected percentile)",
         [](const Parameter& q, bool) {
             return Interval{2.0 * q.Estimate - Quantile(q.Sorted, 1.0 - kTail),
                             2.0 * q.Estimate - Quantile(q.Sorted, kTail)};
         }},
        {"basic on Fisher's z for correlations",
         [](const Parameter& q, bool correlation) { return Basic(q, correlation, false); }},
        {"basic on Fisher's z, held to the estimate",
         [](const Parameter& q, bool correlation) { return Basic(q, correlation, true); }},
        {"normal, at the estimate (Fisher z for correlations)",
         [z](const Parameter& q, bool correlation) {
             if (!correlation) {
                 const double se = StdDev(q.Sorted);
                 return Interval{q.Estimate + z * se, q.Estimate - z * se};
             }
             std::vector<double> zs(q.Sorted.size());
             std::transform(q.Sorted.begin(), q.Sorted.end(), zs.begin(),
                            [](double r) { return std::atanh(std::clamp(r, -0.999, 0.999)); });
             const double se = StdDev(zs);
             const double centre = std::atanh(q.Estimate);
             return Interval{std::tanh(centre + z * se), std::tanh(centre - z * se)};
         }},
        {"normal, bias-corrected (Fisher z for correlations)",
         [z](const Parameter& q, bool correlation) {
             std::vector<double> zs(q.Sorted);
             if (correlation)
                 std::transform(q.Sorted.begin(), q.Sorted.end(), zs.begin(),
                                [](double r) { return std::atanh(std::clamp(r, -0.999, 0.999)); });
             const double se = StdDev(zs);
             const double centre =
                 2.0 * (correlation ? std::atanh(q.Estimate) : q.Estimate) - Mean(zs);
             const auto back = [correlation](double v) { return correlation ? std::tanh(v) : v; };
             return Interval{back(centre + z * se), back(centre - z * se)};
         }},
    };
    if (inner) {
        methods.emplace_back("double bootstrap, calibrated percentile",
                             [](const Parameter& q, bool) {
                                 std::vector<double> shares = q.InnerShares;
                                 std::sort(shares.begin(), shares.end());
                                 return Interval{Quantile(q.Sorted, Quantile(shares, kTail)),
                                                 Quantile(q.Sorted, Quantile(shares, 1.0 - kTail))};
                             });
        methods.emplace_back("double bootstrap, studentised", [](const Parameter& q, bool) {
            std::vector<double> t = q.Studentised;
            std::sort(t.begin(), t.end());
            const double se = StdDev(q.Sorted);
            return Interval{q.Estimate - Quantile(t, 1.0 - kTail) * se,
                            q.Estimate - Quantile(t, kTail) * se};
        });
    }
    return methods;
}

struct Tally {
    std::size_t All = 0, Held = 0, MissedBelow = 0, MissedAbove = 0, LeftOutEstimate = 0;
    double Width = 0.0;
};

// The kinds of parameter the table reports.
enum Kind { Salient, Other, Correlation, Kinds };
constexpr const char* kKindNames[] = {"salient loadings", "other loadings", "factor correlations"};

struct SetResult {
    std::vector<std::array<Tally, Kinds>> Tallies; // per method
    double PhiSum = 0.0, PhiBiasSum = 0.0, ExtremeBias = 0.0, PhiCount = 0.0;
};

FactorSolution Aligned(const MatchedSolution& solution, FitMethod method) {
    FactorSolution full;
    full.Method = method;
    full.Rotated.Pattern = solution.Pattern;
    full.Rotated.FactorCorrelations = solution.FactorCorrelations;
    return full;
}

SetResult RunSet(const Design& design, const Population& population, const FactorSolution& truth,
                 const std::vector<std::pair<std::string, Method>>& methods, std::size_t set) {
    const RotationSettings rotation;
    const Eigen::MatrixXd data = Draw(design, population, set);
    const std::vector<double> values(data.data(), data.data() + data.size());
    const Eigen::Index p = design.Variables();
    const Eigen::Index k = design.Factors;
    const std::size_t n = design.Subjects;
    FactorSolution full = SolveFactors(Correlations(data), n, static_cast<int>(k),
                                       FitMethod::MaximumLikelihood, rotation);
    // The sample's factors in the population's order and signs, so that every interval below
    // compares with the population's parameter of the same place.
    const FactorMatch toTruth = MatchFactors(full.Rotated.Pattern, truth.Rotated.Pattern);
    {
        Eigen::MatrixXd pattern(p, k), phi(k, k);
        for (Eigen::Index j = 0; j < k; ++j) {
            const Eigen::Index from = toTruth.Order[static_cast<std::size_t>(j)];
            pattern.col(j) = toTruth.Signs(j) * full.Rotated.Pattern.col(from);
            for (Eigen::Index i = 0; i < k; ++i)
                phi(i, j) = toTruth.Signs(i) * toTruth.Signs(j) *
                            full.Rotated.FactorCorrelations(
                                toTruth.Order[static_cast<std::size_t>(i)], from);
        }
        full.Rotated.Pattern = pattern;
        full.Rotated.FactorCorrelations = phi;
    }
    SolutionBootstrapSettings settings;
    settings.Resamples = design.Resamples;
    settings.Seed = set + 1;
    simulation::SimulationControl serial;
    serial.Threads = 1;
    ResampledSolutions resampled =
        ResampleSolutions(values, n, static_cast<std::size_t>(p), full, rotation, settings, serial);
    const std::size_t width = resampled.Columns.size();
    std::vector<Parameter> parameters(width);
    for (std::size_t c = 0; c < width; ++c) {
        parameters[c].Sorted = resampled.Columns[c];
        std::sort(parameters[c].Sorted.begin(), parameters[c].Sorted.end());
        parameters[c].Estimate = c < static_cast<std::size_t>(p * k)
                                     ? full.Rotated.Pattern.data()[c]
                                     : full.Rotated.FactorCorrelations.data()[c - p * k];
    }
    // The jackknife's acceleration: Σd³ / (6 (Σd²)^1.5), d the leave-one-out values' deviations.
    {
        const Eigen::VectorXd sums = data.colwise().sum().transpose();
        const Eigen::MatrixXd products = data.transpose() * data;
        std::vector<std::vector<double>> left(width);
        for (Eigen::Index r = 0; r < data.rows(); ++r) {
            const auto solution = SolveNear(LeaveOneOut(data, sums, products, r), n - 1,
                                            full.Method, rotation, full.Rotated.Pattern);
            if (!solution)
                continue;
            for (std::size_t c = 0; c < width; ++c)
                left[c].push_back(c < static_cast<std::size_t>(p * k)
                                      ? solution->Pattern.data()[c]
                                      : solution->FactorCorrelations.data()[c - p * k]);
        }
        for (std::size_t c = 0; c < width; ++c) {
            const double mean = Mean(left[c]);
            double squares = 0.0, cubes = 0.0;
            for (const double v : left[c]) {
                squares += (mean - v) * (mean - v);
                cubes += std::pow(mean - v, 3);
            }
            parameters[c].Acceleration =
                squares > 0.0 ? cubes / (6.0 * std::pow(squares, 1.5)) : 0.0;
        }
    }
    if (design.Inner > 0) {
        const Eigen::Map<const Eigen::MatrixXd> map(values.data(), data.rows(), p);
        Eigen::MatrixXd rows(data.rows(), p);
        for (std::size_t b = 0; b < design.Resamples; ++b) {
            std::size_t redrawn = 0;
            if (!simulation::DrawResampleRows(map, settings.Seed, b, rows, redrawn))
                continue;
            const auto outer =
                SolveNear(Correlations(rows), n, full.Method, rotation, full.Rotated.Pattern);
            if (!outer)
                continue;
            const std::vector<double> outerValues(rows.data(), rows.data() + rows.size());
            SolutionBootstrapSettings innerSettings;
            innerSettings.Resamples = design.Inner;
            innerSettings.Seed = 1000003 * (set + 1) + b;
            const ResampledSolutions inner =
                ResampleSolutions(outerValues, n, static_cast<std::size_t>(p),
                                  Aligned(*outer, full.Method), rotation, innerSettings, serial);
            for (std::size_t c = 0; c < width; ++c) {
                const double at = c < static_cast<std::size_t>(p * k)
                                      ? outer->Pattern.data()[c]
                                      : outer->FactorCorrelations.data()[c - p * k];
                const std::vector<double>& column = inner.Columns[c];
                const auto below = static_cast<double>(
                    std::count_if(column.begin(), column.end(), [at](double v) { return v < at; }));
                parameters[c].InnerShares.push_back(below / static_cast<double>(column.size()));
                const double se = StdDev(column);
                parameters[c].Studentised.push_back((at - parameters[c].Estimate) /
                                                    std::max(se, 1e-12));
            }
        }
    }
    SetResult result;
    result.Tallies.resize(methods.size());
    for (std::size_t c = 0; c < width; ++c) {
        const bool loading = c < static_cast<std::size_t>(p * k);
        Kind kind = Correlation;
        double value = 0.0;
        if (loading) {
            const Eigen::Index i = static_cast<Eigen::Index>(c) % p;
            const Eigen::Index j = static_cast<Eigen::Index>(c) / p;
            kind = population.Loadings(i, j) != 0.0 ? Salient : Other;
            value = truth.Rotated.Pattern(i, j);
        } else {
            const Eigen::Index i = static_cast<Eigen::Index>(c - p * k) % k;
            const Eigen::Index j = static_cast<Eigen::Index>(c - p * k) / k;
            if (i <= j)
                continue; // each pair once, and not the unit diagonal
            value = truth.Rotated.FactorCorrelations(i, j);
            result.PhiSum += parameters[c].Estimate;
            result.PhiBiasSum += Mean(parameters[c].Sorted) - parameters[c].Estimate;
            result.ExtremeBias +=
                std::abs(BiasZ(parameters[c].Sorted, parameters[c].Estimate)) > 1.0;
            result.PhiCount += 1.0;
        }
        for (std::size_t m = 0; m < methods.size(); ++m) {
            const Interval interval = methods[m].second(parameters[c], !loading);
            Tally& tally = result.Tallies[m][kind];
            ++tally.All;
            tally.Held += interval.Lower <= value && value <= interval.Upper;
            tally.MissedBelow += value < interval.Lower; // the interval above the value
            tally.MissedAbove += value > interval.Upper;
            tally.LeftOutEstimate +=
                parameters[c].Estimate < interval.Lower || parameters[c].Estimate > interval.Upper;
            tally.Width += interval.Upper - interval.Lower;
        }
    }
    return result;
}

bool Option(int& at, int argc, char** argv, const char* name, double& value) {
    if (std::strcmp(argv[at], name) != 0 || at + 1 >= argc)
        return false;
    value = std::strtod(argv[++at], nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Design design;
    for (int at = 1; at < argc; ++at) {
        double v = 0.0;
        if (Option(at, argc, argv, "--factors", v))
            design.Factors = static_cast<Eigen::Index>(v);
        else if (Option(at, argc, argv, "--items", v))
            design.Items = static_cast<Eigen::Index>(v);
        else if (Option(at, argc, argv, "--phi", v))
            design.Phi = v;
        else if (Option(at, argc, argv, "--n", v))
            design.Subjects = static_cast<std::size_t>(v);
        else if (Option(at, argc, argv, "--sets", v))
            design.Sets = static_cast<std::size_t>(v);
        else if (Option(at, argc, argv, "--resamples", v))
            design.Resamples = static_cast<std::size_t>(v);
        else if (Option(at, argc, argv, "--high", v))
            design.High = v;
        else if (Option(at, argc, argv, "--low", v))
            design.Low = v;
        else if (Option(at, argc, argv, "--threads", v))
            design.Threads = static_cast<unsigned>(std::max(0.0, v));
        else if (Option(at, argc, argv, "--inner", v))
            design.Inner = static_cast<std::size_t>(v);
        else {
            std::fprintf(stderr, "unknown argument %s\n", argv[at]);
            return 2;
        }
    }
    const Population population = MakePopulation(design);
    const RotationSettings rotation;
    const FactorSolution truth =
        SolveFactors(population.Correlation, design.Subjects, static_cast<int>(design.Factors),
                     FitMethod::MaximumLikelihood, rotation);
    const auto methods = Methods(design.Inner > 0);
    std::vector<SetResult> results(design.Sets);
    std::atomic<std::size_t> next{0};
    {
        const auto work = [&] {
            for (std::size_t set = next++; set < design.Sets; set = next++)
                results[set] = RunSet(design, population, truth, methods, set);
        };
        const unsigned cores = simulation::UsableCores();
        const unsigned threads = design.Threads == 0 ? cores : std::min(design.Threads, cores);
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work(); // this thread takes its share
    }
    std::vector<std::array<Tally, Kinds>> tallies(methods.size());
    double phiSum = 0.0, biasSum = 0.0, extreme = 0.0, phiCount = 0.0;
    for (const SetResult& r : results) {
        for (std::size_t m = 0; m < methods.size(); ++m)
            for (int kind = 0; kind < Kinds; ++kind) {
                Tally& t = tallies[m][static_cast<std::size_t>(kind)];
                const Tally& s = r.Tallies[m][static_cast<std::size_t>(kind)];
                t.All += s.All;
                t.Held += s.Held;
                t.MissedBelow += s.MissedBelow;
                t.MissedAbove += s.MissedAbove;
                t.LeftOutEstimate += s.LeftOutEstimate;
                t.Width += s.Width;
            }
        phiSum += r.PhiSum;
        biasSum += r.PhiBiasSum;
        extreme += r.ExtremeBias;
        phiCount += r.PhiCount;
    }
    std::printf("%zu data sets, %zu resamples each%s: N = %zu, %td factors x %td items, loadings "
                "%.2f to %.2f, factor correlations %.2f; ML, oblimin\n",
                design.Sets, design.Resamples,
                design.Inner > 0 ? (" (" + std::to_string(design.Inner) + " inner)").c_str() : "",
                design.Subjects, design.Factors, design.Items, design.High, design.Low, design.Phi);
    std::printf("factor correlations: population %.3f, samples' mean %.3f, resamples' mean minus "
                "the sample's %.3f; |z0| > 1 in %.1f%%\n",
                truth.Rotated.FactorCorrelations(1, 0), phiSum / phiCount, biasSum / phiCount,
                100.0 * extreme / phiCount);
    std::printf("%-20s %-56s %8s %8s %8s %8s %10s\n", "parameters", "interval", "held", "below",
                "above", "width", "left out");
    for (int kind = 0; kind < Kinds; ++kind)
        for (std::size_t m = 0; m < methods.size(); ++m) {
            const Tally& t = tallies[m][static_cast<std::size_t>(kind)];
            const auto all = static_cast<double>(t.All);
            std::printf("%-20s %-56s %7.1f%% %7.1f%% %7.1f%% %8.3f %9.1f%%\n", kKindNames[kind],
                        methods[m].first.c_str(), 100.0 * static_cast<double>(t.Held) / all,
                        100.0 * static_cast<double>(t.MissedBelow) / all,
                        100.0 * static_cast<double>(t.MissedAbove) / all, t.Width / all,
                        100.0 * static_cast<double>(t.LeftOutEstimate) / all);
        }
    return 0;
}
