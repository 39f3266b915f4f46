// SPDX-License-Identifier: GPL-3.0-or-later
// The retention analysis of a million observed and random eigenvalues and its CSV and JSON output,
// and the whole of tarvodex-cli on files of that size; and the default run on a survey's items
// (polychoric correlations, simulated parallel analysis, every criterion and the recommended
// number) of bench/simulated_survey.h, goal 10 s.
#include "bench/simulated_survey.h"
#include "cli/json_output.h"
#include "cli/run.h"
#include "cli/table_output.h"
#include "engine/number_format.h"
#include "engine/retention.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <streambuf>
#include <vector>

namespace {

// Decreasing values, as an analysis prints them.
std::vector<double> Eigenvalues(std::size_t count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(0.0001, 20.0);
    std::vector<double> values(count);
    for (double& v : values)
        v = value(random);
    std::sort(values.begin(), values.end(), std::greater<>());
    return values;
}

// Counts what is written and keeps none of it, like output sent to a pipe.
class CountingBuffer : public std::streambuf {
public:
    std::size_t Count = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        Count += static_cast<std::size_t>(count);
        return count;
    }
    int_type overflow(int_type c) override {
        ++Count;
        return c;
    }
};

void BM_RetentionToCsv(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<double> observed = Eigenvalues(count, 1);
    const std::vector<double> random = Eigenvalues(count, 2);
    CountingBuffer buffer;
    std::ostream out(&buffer);
    for (auto _ : state) {
        buffer.Count = 0;
        const tarvodex::engine::RetentionAnalysis analysis =
            tarvodex::engine::AnalyseRetention(observed, 301, random);
        tarvodex::cli::WriteTable(analysis, ',', out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["csv_MB"] = static_cast<double>(buffer.Count) / 1e6;
}

BENCHMARK(BM_RetentionToCsv)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Runs tarvodex-cli with its 8 arguments once per iteration; what it wrote, in bytes.
std::size_t TimeCommandLine(benchmark::State& state, const char* const (&argv)[8]) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    std::ostringstream errors;
    std::istringstream in;
    for (auto _ : state) {
        const int status = tarvodex::cli::Run(8, argv, {in, out, errors}, "0");
        if (status != 0)
            state.SkipWithError("tarvodex-cli failed");
    }
    return buffer.Count;
}

// The whole command line: reading both files, the analysis and the output.
void BM_CommandLine(benchmark::State& state, const char* format) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string observedPath = (folder / "tarvodex_bench_observed.txt").string();
    const std::string randomPath = (folder / "tarvodex_bench_random.txt").string();
    for (const auto& [path, seed] : {std::pair{observedPath, 1u}, std::pair{randomPath, 2u}}) {
        std::ofstream file(path);
        for (const double value : Eigenvalues(count, seed))
            file << tarvodex::engine::FormatShortest(value) << '\n';
    }
    const char* argv[] = {
        "tarvodex-cli",     "--subjects",        "301", "--format", format, "--random",
        randomPath.c_str(), observedPath.c_str()};
    const std::size_t written = TimeCommandLine(state, argv);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["out_MB"] =
        static_cast<double>(written) / 1e6 /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    std::remove(observedPath.c_str());
    std::remove(randomPath.c_str());
}

void BM_SurveyDefaultRun(benchmark::State& state) {
    const tarvodex::bench::SurveyFile survey;
    const char* argv[] = {"tarvodex-cli",  "--data",     survey.Path().c_str(),
                          "--correlation", "polychoric", "--simulate",
                          "--format",      "json"};
    TimeCommandLine(state, argv);
}

BENCHMARK(BM_SurveyDefaultRun)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_CAPTURE(BM_CommandLine, csv, "csv")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommandLine, json, "json")->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
