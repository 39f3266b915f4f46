// SPDX-License-Identifier: GPL-3.0-or-later
// The retention analysis of a million observed and random eigenvalues and its CSV and JSON output,
// and the whole of tarvodex-cli on files of that size; and the default run on a survey's items
// (polychoric correlations, simulated parallel analysis, every criterion and the recommended
// number), goal 10 s: on the file named by TARVODEX_BENCH_SURVEY (for example psych's bfi, 2,436
// complete rows × 25 six-category items), else on simulated items of that shape.
#include "cli/json_output.h"
#include "cli/run.h"
#include "cli/table_output.h"
#include "engine/number_format.h"
#include "engine/retention.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
        const tarvodex::RetentionAnalysis analysis =
            tarvodex::AnalyseRetention(observed, 301, random);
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
            file << tarvodex::FormatShortest(value) << '\n';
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

// 2,436 rows × 25 items with six skewed categories: five factors of five items (loadings .5 to
// .75, factor correlations .2) and two minor factors across them, as personality scales have.
std::string SimulatedSurvey() {
    constexpr std::size_t kRows = 2436;
    constexpr std::size_t kItems = 25;
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal;
    const double cuts[] = {-1.5, -0.9, -0.3, 0.3, 1.0};
    std::ostringstream text;
    for (std::size_t j = 0; j < kItems; ++j)
        text << (j == 0 ? "" : ",") << "item" << j + 1;
    text << '\n';
    for (std::size_t i = 0; i < kRows; ++i) {
        const double general = normal(random);
        double factors[5];
        for (double& factor : factors)
            factor = std::sqrt(0.8) * normal(random) + std::sqrt(0.2) * general;
        const double minor[2] = {normal(random), normal(random)};
        for (std::size_t j = 0; j < kItems; ++j) {
            const double loading = 0.5 + 0.05 * static_cast<double>(j % 6);
            const double minorLoading = 0.15 * (j % 3 == 0 ? 1.0 : -1.0);
            const double latent =
                loading * factors[j / 5] + minorLoading * minor[j % 2] +
                std::sqrt(1.0 - loading * loading - minorLoading * minorLoading) * normal(random);
            int category = 1;
            for (const double cut : cuts)
                category += latent > cut ? 1 : 0;
            text << (j == 0 ? "" : ",") << category;
        }
        text << '\n';
    }
    return text.str();
}

void BM_SurveyDefaultRun(benchmark::State& state) {
    std::string path;
    if (const char* given = std::getenv("TARVODEX_BENCH_SURVEY")) {
        path = given;
    } else {
        path = (std::filesystem::temp_directory_path() / "tarvodex_bench_survey.csv").string();
        std::ofstream(path) << SimulatedSurvey();
    }
    const char* argv[] = {"tarvodex-cli", "--data",     path.c_str(), "--correlation",
                          "polychoric",   "--simulate", "--format",   "json"};
    TimeCommandLine(state, argv);
    if (std::getenv("TARVODEX_BENCH_SURVEY") == nullptr)
        std::remove(path.c_str());
}

BENCHMARK(BM_SurveyDefaultRun)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

BENCHMARK_CAPTURE(BM_CommandLine, csv, "csv")->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommandLine, json, "json")->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
