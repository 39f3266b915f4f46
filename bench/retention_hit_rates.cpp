// SPDX-License-Identifier: GPL-3.0-or-later
// Evidence that the retention criteria work: data from factor models with a known number of
// factors, in the style of the published comparisons (1, 3 or 5 factors of 5 items, loadings
// drawn from .4 to .8, factor correlations 0 or .3, N 200 or 1,000, continuous items or items cut
// into 5 categories), every criterion run on each data set as the program runs it, and the share
// of data sets on which each found the true number. Not a test: it prints a table, and on
// standard error the count of each criterion that missed.
// Usage: retention_hit_rates [DATA_SETS_PER_CONDITION (default 20)] [SEED (default 1)]
#include "analysis/pipeline.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>
#include <boost/random/uniform_real_distribution.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace tarvodex;

struct Condition {
    int Factors;
    double Correlation; // between factors
    std::size_t Rows;
    int Categories; // 0: continuous
};

constexpr int kItemsPerFactor = 5;

// N rows of the condition's model: each item loads on one factor with a loading from .4 to .8;
// the factors are correlated equally; with categories, cut at symmetric normal thresholds.
data::DataSet ModelData(const Condition& condition, boost::random::mt19937_64& engine) {
    boost::random::normal_distribution<double> normal;
    boost::random::uniform_real_distribution<double> loading(0.4, 0.8);
    const int p = condition.Factors * kItemsPerFactor;
    std::vector<double> loadings(static_cast<std::size_t>(p));
    for (double& value : loadings)
        value = loading(engine);
    data::DataSet data;
    for (int j = 0; j < p; ++j) {
        std::string name = "x";
        name += std::to_string(j + 1);
        data.Names.push_back(std::move(name));
    }
    data.StoredRows = data.Rows = condition.Rows;
    data.Values.resize(condition.Rows * static_cast<std::size_t>(p));
    const double shared = std::sqrt(condition.Correlation);
    const double own = std::sqrt(1.0 - condition.Correlation);
    std::vector<double> factors(static_cast<std::size_t>(condition.Factors));
    for (std::size_t r = 0; r < condition.Rows; ++r) {
        const double general = normal(engine);
        for (double& factor : factors)
            factor = shared * general + own * normal(engine);
        for (int j = 0; j < p; ++j) {
            const double l = loadings[static_cast<std::size_t>(j)];
            double value = l * factors[static_cast<std::size_t>(j / kItemsPerFactor)] +
                           std::sqrt(1.0 - l * l) * normal(engine);
            if (condition.Categories > 0) {
                // Thresholds at −1.5, −0.5, 0.5, 1.5 for five categories.
                const double cut = std::floor(value + condition.Categories / 2.0);
                value = std::fmin(std::fmax(cut, 0.0), condition.Categories - 1.0) + 1.0;
            }
            data.Values[static_cast<std::size_t>(j) * condition.Rows + r] = value;
        }
    }
    return data;
}

struct Hits {
    int Parallel = 0, Nest = 0, Comparison = 0, Hull = 0, Sequential = 0, Map = 0, Kaiser = 0;
};

void Count(int& hits, std::optional<std::size_t> count, int truth) {
    hits += count && static_cast<int>(*count) == truth ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const int perCondition = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::vector<Condition> conditions;
    for (const int factors : {1, 3, 5})
        for (const double correlation : {0.0, 0.3})
            for (const std::size_t rows : {std::size_t{200}, std::size_t{1000}})
                for (const int categories : {0, 5})
                    if (factors > 1 || correlation == 0.0)
                        conditions.push_back({factors, correlation, rows, categories});
    std::printf("| factors | r | N | items | PA | NEST | CD | Hull | SMT | MAP | EKC |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    Hits total;
    int sets = 0;
    const auto start = std::chrono::steady_clock::now();
    boost::random::mt19937_64 engine(seed);
    for (const Condition& condition : conditions) {
        Hits hits;
        for (int i = 0; i < perCondition; ++i) {
            analysis::Request request;
            request.Data = std::make_shared<const analysis::PreparedData>(analysis::PrepareData(
                ModelData(condition, engine), analysis::Correlation::Pearson));
            request.Source = analysis::RandomSource::Simulate;
            request.Simulation.Seed = seed + static_cast<std::uint64_t>(sets);
            request.ModelCriteria = analysis::ModelCriteriaChoice::All();
            const analysis::Result result = analysis::Run(request);
            const int truth = condition.Factors;
            // On standard error, each data set on which a criterion missed, and by how much.
            std::string misses;
            const auto miss = [&misses, truth](const char* name, std::optional<std::size_t> count) {
                if (!count || static_cast<int>(*count) != truth)
                    misses += std::string(" ") + name + " " +
                              (count ? std::to_string(*count) : std::string("none"));
            };
            miss("PA", analysis::ParallelCount(result));
            miss("NEST", result.Criteria.Nest.Count);
            miss("CD", result.Criteria.ComparisonData.Count);
            miss("Hull", result.Criteria.Hull.Count);
            miss("SMT", result.Criteria.SequentialTest.Count);
            if (!misses.empty())
                std::fprintf(stderr, "%d factors, r %.1f, N %zu, %s:%s\n", condition.Factors,
                             condition.Correlation, condition.Rows,
                             condition.Categories > 0 ? "5 categories" : "continuous",
                             misses.c_str());
            Count(hits.Parallel, analysis::ParallelCount(result), truth);
            Count(hits.Nest, result.Criteria.Nest.Count, truth);
            Count(hits.Comparison, result.Criteria.ComparisonData.Count, truth);
            Count(hits.Hull, result.Criteria.Hull.Count, truth);
            Count(hits.Sequential, result.Criteria.SequentialTest.Count, truth);
            Count(hits.Map, result.Criteria.MapSquared, truth);
            Count(hits.Kaiser, result.Criteria.EmpiricalKaiser, truth);
            ++sets;
        }
        const auto rate = [perCondition](int count) { return 100.0 * count / perCondition; };
        std::printf("| %d | %.1f | %zu | %s | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f |\n",
                    condition.Factors, condition.Correlation, condition.Rows,
                    condition.Categories > 0 ? "5 categories" : "continuous", rate(hits.Parallel),
                    rate(hits.Nest), rate(hits.Comparison), rate(hits.Hull), rate(hits.Sequential),
                    rate(hits.Map), rate(hits.Kaiser));
        std::fflush(stdout);
        total.Parallel += hits.Parallel;
        total.Nest += hits.Nest;
        total.Comparison += hits.Comparison;
        total.Hull += hits.Hull;
        total.Sequential += hits.Sequential;
        total.Map += hits.Map;
        total.Kaiser += hits.Kaiser;
    }
    const auto all = [sets](int count) { return 100.0 * count / sets; };
    std::printf("| all | | | | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f |\n",
                all(total.Parallel), all(total.Nest), all(total.Comparison), all(total.Hull),
                all(total.Sequential), all(total.Map), all(total.Kaiser));
    std::printf("%d data sets, %d per condition, seed %llu, %.0f s\n", sets, perCondition,
                static_cast<unsigned long long>(seed),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
