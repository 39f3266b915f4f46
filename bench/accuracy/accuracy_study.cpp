// SPDX-License-Identifier: GPL-3.0-or-later
// The accuracy study: data sets of known factor structure (bench/accuracy/design.h), every
// retention criterion run on each as the program runs it with its defaults and its advice for
// that kind of data (polychoric correlations for ordinal items), and, for ordinal items, the same
// criteria on Pearson correlations beside them, so that the summary can compare the two. One line
// of JSON per data set: its condition, the true count and every criterion's count (null: none).
// Usage: accuracy_study [--part training|held-out] [--sets N] [--seed S] [--shard I/K]
//                       [--replications R] [--stability yes] [--pa-variants yes]
//                       [--cd-runs R] [--rule-seeds yes] > shard.jsonl
// --pa-variants yes runs, in place of the criteria, the three variants of parallel analysis on
// the same data sets (pa_variants.h); --cd-runs R runs only comparison data, R independent runs
// on each data set, and gives every run's count; --rule-seeds yes runs only the recommended rule,
// with the data set's seed and another.
// The shard I of K runs the data sets whose index is I − 1 modulo K; accuracy_summary.py merges
// the shards, checks that every data set is there once and prints the tables.
#include "analysis/pipeline.h"
#include "bench/accuracy/design.h"
#include "bench/accuracy/pa_variants.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

using namespace tarvodex;

struct Options {
    study::Part Part = study::Part::Training;
    std::size_t Sets = 300;
    std::uint64_t Seed = 1;
    std::size_t Shard = 1, Shards = 1;
    std::size_t Replications = 1000; // the parallel analysis's, as the program's default
    bool Stability = false;          // run NEST and comparison data with a second seed too
    bool PaVariants = false;         // only the variants of parallel analysis
    std::size_t ComparisonRuns = 0;  // only comparison data, with this many runs (each's count)
    bool RuleSeeds = false;          // only the recommended rule, with two seeds
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--part")
            options.Part =
                std::strcmp(value, "held-out") == 0 ? study::Part::HeldOut : study::Part::Training;
        else if (name == "--sets")
            options.Sets = std::strtoull(value, nullptr, 10);
        else if (name == "--seed")
            options.Seed = std::strtoull(value, nullptr, 10);
        else if (name == "--replications")
            options.Replications = std::strtoull(value, nullptr, 10);
        else if (name == "--stability")
            options.Stability = std::strcmp(value, "yes") == 0;
        else if (name == "--cd-runs")
            options.ComparisonRuns = std::strtoull(value, nullptr, 10);
        else if (name == "--rule-seeds")
            options.RuleSeeds = std::strcmp(value, "yes") == 0;
        else if (name == "--pa-variants")
            options.PaVariants = std::strcmp(value, "yes") == 0;
        else if (name == "--shard") {
            if (std::sscanf(value, "%zu/%zu", &options.Shard, &options.Shards) != 2 ||
                options.Shard < 1 || options.Shard > options.Shards)
                return false;
        } else
            return false;
    }
    return argc % 2 == 1;
}

std::string Count(std::optional<std::size_t> count) {
    return count ? std::to_string(*count) : std::string("null");
}

std::string Field(const char* name, std::optional<std::size_t> count) {
    return std::string("\"") + name + "\": " + Count(count);
}

// Every criterion of one correlation matrix: the principal-component run with the model criteria,
// then the common factor run for parallel analysis of the reduced matrix.
std::string Criteria(const std::shared_ptr<const analysis::PreparedData>& data,
                     const Options& options, std::uint64_t seed, bool comparisonData) {
    if (!data->FailureMessage.empty())
        return "{\"failure\": true}";
    analysis::Request request;
    request.Data = data;
    request.Source = analysis::RandomSource::Simulate;
    request.Simulation.Replications = options.Replications;
    request.Simulation.Seed = seed;
    request.ModelCriteria = analysis::ModelCriteriaChoice::All();
    request.ModelCriteria.ComparisonData = comparisonData;
    const analysis::Result components = analysis::Run(request);
    request.Analysis = PaAnalysis::Factor;
    request.ModelCriteria = {};
    const analysis::Result factors = analysis::Run(request);
    const CriteriaCounts& c = components.Criteria;
    std::string text = "{" + Field("pa_pc", analysis::ParallelCount(components)) + ", " +
                       Field("pa_fa", analysis::ParallelCount(factors)) + ", " +
                       Field("nest", c.Nest.Count) + ", " + Field("hull", c.Hull.Count) + ", " +
                       Field("smt", c.SequentialTest.Count) + ", " + Field("map", c.MapSquared) +
                       ", " + Field("map4", c.MapFourth) + ", " + Field("ekc", c.EmpiricalKaiser) +
                       ", " + Field("kaiser", c.Kaiser) + ", " + Field("oc", c.OptimalCoordinates) +
                       ", " + Field("af", c.AccelerationFactor);
    if (comparisonData)
        text += ", " + Field("cd", c.ComparisonData.Count);
    if (options.Stability) {
        // The same model criteria with another seed: how often a count changes with it.
        analysis::ModelCriteriaChoice choice;
        choice.Nest = true;
        choice.ComparisonData = comparisonData;
        ModelCriteriaSettings settings;
        settings.Seed = seed + 1'000'003;
        const analysis::ModelCriteriaResult again = analysis::RunModelCriteria(
            data.get(), choice, settings, analysis::ParallelCount(components));
        text += ", " + Field("nest_seed2", again.Nest.Count);
        if (comparisonData)
            text += ", " + Field("cd_seed2", again.ComparisonData.Count);
    }
    return text + "}";
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: accuracy_study [--part training|held-out] [--sets N] "
                             "[--seed S] [--shard I/K] [--replications R] [--stability yes] "
                             "[--pa-variants yes] [--cd-runs R] [--rule-seeds yes]\n");
        return 2;
    }
    const char* part = options.Part == study::Part::HeldOut ? "held-out" : "training";
    for (std::size_t index = options.Shard - 1; index < options.Sets; index += options.Shards) {
        const auto start = std::chrono::steady_clock::now();
        const study::Condition condition = study::DrawCondition(options.Part, options.Seed, index);
        data::DataSet data = study::DrawData(condition, options.Seed, index);
        const std::uint64_t seed = options.Seed * 1'000'000 + index;
        const bool ordinal = condition.Categories > 0;
        const auto pearson = std::make_shared<const analysis::PreparedData>(
            analysis::PrepareData(data, analysis::Correlation::Pearson));
        std::string line =
            "{\"part\": \"" + std::string(part) + "\", \"seed\": " + std::to_string(options.Seed) +
            ", \"sets\": " + std::to_string(options.Sets) + ", \"index\": " + std::to_string(index);
        char conditionText[400];
        std::snprintf(conditionText, sizeof conditionText,
                      ", \"factors\": %d, \"items_per_factor\": %d, \"loadings\": \"%s\", "
                      "\"factor_r\": %.1f, \"cross_loadings\": %s, \"minor\": %.2f, \"n\": %zu, "
                      "\"categories\": %d, \"skewed\": %s",
                      condition.Factors, condition.ItemsPerFactor,
                      study::LoadingsName(condition.Level).c_str(), condition.FactorCorrelation,
                      condition.CrossLoadings ? "true" : "false", condition.MinorShare,
                      condition.Rows, condition.Categories, condition.Skewed ? "true" : "false");
        line += conditionText;
        if (options.PaVariants) {
            const study::PaVariantCounts counts =
                study::ParallelAnalysisVariants(data, options.Replications, seed);
            std::printf("%s, \"pa_variants\": {\"full\": %zu, \"smc\": %zu, \"one_factor\": "
                        "%zu}}\n",
                        line.c_str(), counts.Full, counts.Smc, counts.OneFactor);
            std::fflush(stdout);
            continue;
        }
        if (options.RuleSeeds) {
            // The recommended rule's count with the data set's seed and with another.
            std::string counts;
            for (const std::uint64_t each : {seed, seed + 1'000'003}) {
                analysis::Request request;
                request.Data = pearson;
                request.Source = analysis::RandomSource::Simulate;
                request.Simulation.Replications = options.Replications;
                request.Simulation.Seed = each;
                counts += (counts.empty() ? "" : ", ") +
                          Count(analysis::ParallelCount(analysis::Run(request)));
            }
            std::printf("%s, \"rule_seeds\": [%s]}\n", line.c_str(), counts.c_str());
            std::fflush(stdout);
            continue;
        }
        if (options.ComparisonRuns > 0) {
            analysis::ModelCriteriaChoice choice;
            choice.ComparisonData = true;
            ModelCriteriaSettings settings;
            settings.Seed = seed;
            settings.ComparisonRuns = options.ComparisonRuns;
            const analysis::ModelCriteriaResult run =
                analysis::RunModelCriteria(pearson.get(), choice, settings, std::nullopt, {},
                                           std::size_t{0}); // no recommendation needed
            std::string counts;
            for (const std::size_t count : run.ComparisonData.RunCounts)
                counts += (counts.empty() ? "" : ", ") + std::to_string(count);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%s, \"cd_runs\": [%s], \"seconds\": %.2f}\n", line.c_str(), counts.c_str(),
                        seconds);
            std::fflush(stdout);
            continue;
        }
        line += ", \"pearson\": " + Criteria(pearson, options, seed, true);
        if (ordinal) {
            const auto polychoric = std::make_shared<const analysis::PreparedData>(
                analysis::PrepareData(std::move(data), analysis::Correlation::Polychoric));
            line += ", \"polychoric\": " + Criteria(polychoric, options, seed, false);
            line +=
                std::string(", \"smoothed\": ") + (polychoric->Smoothed.Applied ? "true" : "false");
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s, \"seconds\": %.2f}\n", line.c_str(), seconds);
        std::fflush(stdout);
    }
    return 0;
}
