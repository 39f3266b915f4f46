// SPDX-License-Identifier: GPL-3.0-or-later
// The accuracy study: data sets of known factor structure (bench/accuracy/design.h), every
// retention criterion run on each as the program runs it with its defaults and its advice for
// that kind of data (polychoric correlations for ordinal items), and, for ordinal items, the same
// criteria on Pearson correlations beside them, so that the summary can compare the two. One line
// of JSON per data set: its condition, the true count and every criterion's count (null: none).
// Usage: accuracy_study [--part training|held-out | --design FILE] [--sets N] [--seed S]
//                       [--shard I/K] [--output FILE] [--threads T] [--replications R]
//                       [--stability yes] [--pa-variants yes] [--cd-runs R] [--rule-seeds yes]
//                       [--default-only yes]
// --design reads the levels from a file (designs/*.json; design_file.h), the built-in parts'
// among them. In a Slurm job array the shard is the task's (SLURM_ARRAY_TASK_ID), unless --shard
// names one. --output appends the lines to FILE and leaves out the data sets already there, so a
// stopped task run again goes on where it stopped; FILE.options records the options the lines
// were written with, and a run with others is refused. --threads caps every stage's threads (0:
// every core the process may use). A data set that fails gives a line with its "error".
// --pa-variants yes runs, in place of the criteria, the three variants of parallel analysis on
// the same data sets (pa_variants.h); --cd-runs R runs only comparison data, R independent runs
// on each data set, and gives every run's count; --rule-seeds yes runs only the recommended rule,
// with the data set's seed and another. --default-only yes runs only the program's default run,
// on Pearson correlations, and writes its features (analysis/recommendation_features.h) beside
// the counts: the learned recommendation's training data.
// The shard I of K runs the data sets whose index is I − 1 modulo K; slurm/merge_shards.py and
// accuracy_summary.py merge the shards and check that every data set is there once.
#include "analysis/pipeline.h"
#include "analysis/recommendation_features.h"
#include "bench/accuracy/design.h"
#include "bench/accuracy/design_file.h"
#include "bench/accuracy/pa_variants.h"
#include "bench/accuracy/shard_file.h"
#include "simulation/parallel_analysis.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using namespace tarvodex;

struct Options {
    study::Part Part = study::Part::Training;
    std::optional<study::Design> Design; // read from --design, in place of Part
    std::size_t Sets = 300;
    std::uint64_t Seed = 1;
    std::optional<study::Shard> Shard; // --shard's
    std::string Output;                // empty: the standard output
    unsigned Threads = 0;
    std::size_t Replications = 1000; // the parallel analysis's, as the program's default
    bool Stability = false;          // run NEST and comparison data with a second seed too
    bool PaVariants = false;         // only the variants of parallel analysis
    std::size_t ComparisonRuns = 0;  // only comparison data, with this many runs (each's count)
    bool RuleSeeds = false;          // only the recommended rule, with two seeds
    // Only the default run (Pearson correlations, principal-component parallel analysis and the
    // model criteria) with its features: what the learned recommendation reads.
    bool DefaultOnly = false;
    std::string DesignLevels; // --design's levels, as a digest of its file (LevelsDigest)
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Far more data sets than any study runs.
constexpr std::size_t kMostSets = 1'000'000'000;

// The design file's levels, without its "about": a digest that changes when a level does, so that
// a shard is never taken up with other levels. FNV-1a of the parsed file, keys in order.
std::string LevelsDigest(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    nlohmann::json design = nlohmann::json::parse(file, nullptr, false);
    design.erase("about");
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : design.dump()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A whole number from `low` to `high`, the whole of `value`: "abc", "-1", "2.5", "7x" and "" are
// refused (strtoull read them as 0, 2^64 − 1, 2, 7 and 0).
template <typename Number>
Number WholeNumber(const std::string& name, const char* value, Number low, Number high) {
    const char* end = value + std::strlen(value);
    Number number = 0;
    const auto [stop, error] = std::from_chars(value, end, number);
    if (error != std::errc() || stop != end || *value == '\0' || number < low || number > high)
        throw UsageError(name + ": \"" + value + "\" is not a whole number from " +
                         std::to_string(low) + " to " + std::to_string(high));
    return number;
}

bool YesOrNo(const std::string& name, const char* value) {
    if (std::strcmp(value, "yes") != 0 && std::strcmp(value, "no") != 0)
        throw UsageError(name + ": \"" + value + "\" is neither yes nor no");
    return std::strcmp(value, "yes") == 0;
}

study::Shard ShardNamed(const char* value) {
    const char* slash = std::strchr(value, '/');
    const std::string text = value;
    if (slash == nullptr)
        throw UsageError("--shard: \"" + text + "\" is not I/K (the shard I of K)");
    const std::string count(slash + 1), number = text.substr(0, text.find('/'));
    study::Shard shard;
    shard.Count = WholeNumber<std::size_t>("--shard's K", count.c_str(), 1, kMostSets);
    shard.Number = WholeNumber<std::size_t>("--shard's I", number.c_str(), 1, shard.Count);
    return shard;
}

// Throws UsageError for an option it does not know or a value out of its range.
Options ParseOptions(int argc, char** argv) {
    Options options;
    if (argc % 2 == 0)
        throw UsageError(std::string(argv[argc - 1]) + ": no value after it");
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--part") {
            if (std::strcmp(value, "training") != 0 && std::strcmp(value, "held-out") != 0)
                throw UsageError("--part: \"" + std::string(value) +
                                 "\" is neither training nor held-out");
            options.Part =
                std::strcmp(value, "held-out") == 0 ? study::Part::HeldOut : study::Part::Training;
        } else if (name == "--design") {
            options.Design = study::ReadDesign(value);
            options.DesignLevels = LevelsDigest(value);
        } else if (name == "--output")
            options.Output = value;
        else if (name == "--threads")
            options.Threads = WholeNumber<unsigned>(name, value, 0, 1024);
        else if (name == "--sets")
            options.Sets = WholeNumber<std::size_t>(name, value, 1, kMostSets);
        else if (name == "--seed")
            options.Seed = WholeNumber<std::uint64_t>(name, value, 0, UINT64_MAX);
        else if (name == "--replications")
            options.Replications =
                WholeNumber<std::size_t>(name, value, tarvodex::simulation::kFewestReplications,
                                         tarvodex::simulation::kMostReplications);
        else if (name == "--default-only")
            options.DefaultOnly = YesOrNo(name, value);
        else if (name == "--stability")
            options.Stability = YesOrNo(name, value);
        else if (name == "--cd-runs")
            options.ComparisonRuns = WholeNumber<std::size_t>(name, value, 0, 100);
        else if (name == "--rule-seeds")
            options.RuleSeeds = YesOrNo(name, value);
        else if (name == "--pa-variants")
            options.PaVariants = YesOrNo(name, value);
        else if (name == "--shard")
            options.Shard = ShardNamed(value);
        else
            throw UsageError(name + ": no such option");
    }
    return options;
}

// What shapes the lines of a run, as its output's options file records it (shard_file.h); not
// --threads, which changes no count.
study::RunOptions OptionsOfRun(const Options& options, const std::string& part,
                               const study::Shard& shard) {
    const auto yes = [](bool value) { return std::string(value ? "yes" : "no"); };
    return {{"--part", part},
            {"--design", options.Design ? options.DesignLevels : "none"},
            {"--sets", std::to_string(options.Sets)},
            {"--seed", std::to_string(options.Seed)},
            {"--shard", std::to_string(shard.Number) + "/" + std::to_string(shard.Count)},
            {"--replications", std::to_string(options.Replications)},
            {"--stability", yes(options.Stability)},
            {"--pa-variants", yes(options.PaVariants)},
            {"--cd-runs", std::to_string(options.ComparisonRuns)},
            {"--rule-seeds", yes(options.RuleSeeds)},
            {"--default-only", yes(options.DefaultOnly)}};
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
                     const Options& options, std::uint64_t seed, bool comparisonData,
                     const simulation::SimulationControl& control) {
    if (!data->FailureMessage.empty())
        return "{\"failure\": true}";
    analysis::Request request;
    request.Data = data;
    request.Source = analysis::RandomSource::Simulate;
    request.Simulation.Replications = options.Replications;
    request.Simulation.Seed = seed;
    request.ModelCriteria = analysis::ModelCriteriaChoice::All();
    request.ModelCriteria.ComparisonData = comparisonData;
    const analysis::Result components = analysis::Run(request, control);
    std::string text = "{" + Field("pa_pc", analysis::ParallelCount(components)) + ", ";
    if (!options.DefaultOnly) {
        request.Analysis = simulation::PaAnalysis::Factor;
        request.ModelCriteria = {};
        text += Field("pa_fa", analysis::ParallelCount(analysis::Run(request, control))) + ", ";
    }
    const engine::CriteriaCounts& c = components.Criteria;
    text += Field("nest", c.Nest.Count) + ", " + Field("hull", c.Hull.Count) + ", " +
            Field("smt", c.SequentialTest.Count) + ", " + Field("map", c.MapSquared) + ", " +
            Field("map4", c.MapFourth) + ", " + Field("ekc", c.EmpiricalKaiser) + ", " +
            Field("kaiser", c.Kaiser) + ", " + Field("oc", c.OptimalCoordinates) + ", " +
            Field("af", c.AccelerationFactor);
    if (comparisonData) {
        // The default run's: what the learned recommendation reads and is trained on.
        text += ", " + Field("cd", c.ComparisonData.Count);
        const std::vector<double> values = analysis::RecommendationFeatures(*data, components);
        nlohmann::json features = nlohmann::json::object();
        for (std::size_t i = 0; i < values.size(); ++i)
            features[analysis::RecommendationFeatureNames()[i]] = values[i];
        text += ", \"features\": " + features.dump();
    }
    if (options.Stability) {
        // The same model criteria with another seed: how often a count changes with it.
        analysis::ModelCriteriaChoice choice;
        choice.Nest = true;
        choice.ComparisonData = comparisonData;
        engine::ModelCriteriaSettings settings;
        settings.Seed = seed + 1'000'003;
        const analysis::ModelCriteriaResult again = analysis::RunModelCriteria(
            data.get(), choice, settings, analysis::ParallelCount(components), control);
        text += ", " + Field("nest_seed2", again.Nest.Count);
        if (comparisonData)
            text += ", " + Field("cd_seed2", again.ComparisonData.Count);
    }
    return text + "}";
}

// The condition as the line gives it: the truth ("factors": the population's common factors, a
// bifactor's general one among them) and the data's features (N, p, kinds).
std::string ConditionText(const study::Condition& condition) {
    const bool mixed = !condition.MixedCategories.empty();
    const bool noise = condition.Factors == 0; // no loadings, and p items of no factor
    const char* kinds = mixed ? "mixed" : condition.Categories > 0 ? "ordinal" : "continuous";
    char text[600];
    std::snprintf(text, sizeof text,
                  ", \"factors\": %d, \"items_per_factor\": %d, \"loadings\": \"%s\", "
                  "\"factor_r\": %.1f, \"cross_loadings\": %s, \"minor\": %.2f, \"n\": %zu, "
                  "\"categories\": %d, \"skewed\": %s, \"structure\": \"%s\", \"p\": %d, "
                  "\"kinds\": \"%s\"",
                  condition.TrueCount(), noise ? 0 : condition.ItemsPerFactor,
                  noise ? "none" : study::LoadingsName(condition.Level).c_str(),
                  condition.FactorCorrelation, condition.CrossLoadings ? "true" : "false",
                  condition.MinorShare, condition.Rows, condition.Categories,
                  condition.Skewed ? "true" : "false",
                  study::StructureName(condition.Shape).c_str(), condition.Items(), kinds);
    std::string result = text;
    if (mixed)
        result += ", \"mixed_categories\": " + nlohmann::json(condition.MixedCategories).dump();
    return result;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Seconds(std::chrono::steady_clock::time_point start) {
    char text[40];
    std::snprintf(text, sizeof text, ", \"seconds\": %.2f}", SecondsSince(start));
    return text;
}

// One data set's line after its condition (`line`), without the line end.
std::string RunDataSet(const Options& options, const study::Condition& condition, std::size_t index,
                       std::string line, std::chrono::steady_clock::time_point start,
                       const simulation::SimulationControl& control) {
    data::DataSet data = study::DrawData(condition, options.Seed, index);
    const std::uint64_t seed = options.Seed * 1'000'000 + index;
    // Polychoric correlations only where every item is ordinal, as the program offers them.
    const bool ordinal = condition.AllOrdinal();
    const auto pearson = std::make_shared<const analysis::PreparedData>(
        analysis::PrepareData(data, analysis::Correlation::Pearson));
    if (options.PaVariants) {
        const study::PaVariantCounts counts =
            study::ParallelAnalysisVariants(data, options.Replications, seed);
        char text[200];
        std::snprintf(text, sizeof text,
                      ", \"pa_variants\": {\"full\": %zu, \"smc\": %zu, \"one_factor\": %zu}}",
                      counts.Full, counts.Smc, counts.OneFactor);
        return line + text;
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
                      Count(analysis::ParallelCount(analysis::Run(request, control)));
        }
        return line + ", \"rule_seeds\": [" + counts + "]}";
    }
    if (options.ComparisonRuns > 0) {
        analysis::ModelCriteriaChoice choice;
        choice.ComparisonData = true;
        engine::ModelCriteriaSettings settings;
        settings.Seed = seed;
        settings.ComparisonRuns = options.ComparisonRuns;
        const analysis::ModelCriteriaResult run =
            analysis::RunModelCriteria(pearson.get(), choice, settings, std::nullopt, control);
        std::string counts;
        for (const std::size_t count : run.ComparisonData.RunCounts)
            counts += (counts.empty() ? "" : ", ") + std::to_string(count);
        return line + ", \"cd_runs\": [" + counts + "]" + Seconds(start);
    }
    line += ", \"pearson\": " + Criteria(pearson, options, seed, true, control);
    if (ordinal && !options.DefaultOnly) {
        const auto polychoric = std::make_shared<const analysis::PreparedData>(
            analysis::PrepareData(std::move(data), analysis::Correlation::Polychoric));
        line += ", \"polychoric\": " + Criteria(polychoric, options, seed, false, control);
        line += std::string(", \"smoothed\": ") + (polychoric->Smoothed.Applied ? "true" : "false");
    }
    return line + Seconds(start);
}

int Study(const Options& options) {
    const study::Shard shard = options.Shard
                                   ? *options.Shard
                                   : study::ShardOfJobArray(std::getenv).value_or(study::Shard{});
    const std::string part = options.Design                         ? options.Design->Name
                             : options.Part == study::Part::HeldOut ? "held-out"
                                                                    : "training";
    std::set<std::size_t> done;
    std::FILE* out = stdout;
    if (!options.Output.empty()) {
        const study::RunOptions run = OptionsOfRun(options, part, shard);
        const std::string note = study::CheckRunOptions(options.Output, run);
        if (!note.empty())
            std::fprintf(stderr, "accuracy_study: %s\n", note.c_str());
        done = study::ResumeOutput(options.Output, {part, options.Seed, options.Sets}, shard);
        study::WriteRunOptions(options.Output, run);
        out = std::fopen(options.Output.c_str(), "ab");
        if (out == nullptr)
            throw std::runtime_error(options.Output + ": cannot be written");
    }
    simulation::SimulationControl control;
    control.Threads = options.Threads;
    for (std::size_t index = shard.Number - 1; index < options.Sets; index += shard.Count) {
        if (done.count(index) != 0)
            continue;
        const auto start = std::chrono::steady_clock::now();
        std::string line = "{\"part\": " + nlohmann::json(part).dump() +
                           ", \"seed\": " + std::to_string(options.Seed) +
                           ", \"sets\": " + std::to_string(options.Sets) +
                           ", \"index\": " + std::to_string(index);
        try {
            const study::Condition condition =
                options.Design ? study::DrawCondition(*options.Design, options.Seed, index)
                               : study::DrawCondition(options.Part, options.Seed, index);
            line += ConditionText(condition);
            line = RunDataSet(options, condition, index, line, start, control);
        } catch (const std::exception& error) {
            // The data set stays in the study, with what went wrong, and the shard goes on.
            line += ", \"error\": " +
                    nlohmann::json(error.what())
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                    Seconds(start);
        }
        line += '\n';
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fflush(out) != 0)
            throw std::runtime_error((options.Output.empty() ? "the output" : options.Output) +
                                     ": a line could not be written");
    }
    if (out != stdout && std::fclose(out) != 0)
        throw std::runtime_error(options.Output + ": could not be closed");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Study(ParseOptions(argc, argv));
    } catch (const UsageError& error) {
        std::fprintf(stderr,
                     "accuracy_study: %s\n"
                     "usage: accuracy_study [--part training|held-out | --design FILE] "
                     "[--sets N] [--seed S] [--shard I/K] [--output FILE] [--threads T] "
                     "[--replications R] [--stability yes] [--pa-variants yes] "
                     "[--cd-runs R] [--rule-seeds yes] [--default-only yes]\n",
                     error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "accuracy_study: %s\n", error.what());
        return 1;
    }
}
