// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a data file of 100,000 rows × 50 variables as CSV (the goal: at least 250 MB/s on one
// core) and as SPSS .sav (our reader against ReadStat's, which the Linux build used before: at
// least as fast), and 1,000 permutations or bootstrap resamples of 10,000 × 50, on every core.
#include "data/data_set.h"
#include "data/statistical_file.h"
#include "simulation/bootstrap.h"
#include "simulation/permutation.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#ifdef TARVODEX_HAVE_READSTAT
#include <readstat.h>
#endif

namespace {

std::string Csv(std::size_t rows, std::size_t columns) {
    std::mt19937_64 random(1);
    std::normal_distribution<double> normal;
    std::string text = "v1";
    for (std::size_t j = 2; j <= columns; ++j)
        text += ",v" + std::to_string(j);
    text += '\n';
    char cell[32];
    for (std::size_t i = 0; i < rows; ++i) {
        const double common = normal(random);
        for (std::size_t j = 0; j < columns; ++j) {
            std::snprintf(cell, sizeof cell, "%s%.4f", j == 0 ? "" : ",", common + normal(random));
            text += cell;
        }
        text += '\n';
    }
    return text;
}

// From a file, as the program reads one: 100,000 rows × 50 variables, about 38 MB.
void BM_ReadCsv(benchmark::State& state) {
    const auto path = (std::filesystem::temp_directory_path() / "tarvodex-bench.csv").string();
    const std::string text = Csv(100'000, 50);
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        const tarvodex::data::DataSet data = tarvodex::data::ReadDataFile(path, {});
        benchmark::DoNotOptimize(data.Values.data());
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reading alone of the file named by TARVODEX_BENCH_CSV, to set beside other readers on the
// same file (scripts/bench-pa-peers.sh): a data set with its values, as the program keeps them.
void BM_ReadCsvFile(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        const tarvodex::data::DataSet data = tarvodex::data::ReadDataFile(path, {});
        if (!data.FailureMessage.empty())
            state.SkipWithError(data.FailureMessage.c_str());
        benchmark::DoNotOptimize(data.Values.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

#ifdef TARVODEX_HAVE_READSTAT
ssize_t WriteBytes(const void* bytes, size_t length, void* context) {
    static_cast<std::ofstream*>(context)->write(static_cast<const char*>(bytes),
                                                static_cast<std::streamsize>(length));
    return static_cast<ssize_t>(length);
}

// The kinds of .sav file read: continuous values like the CSV's, stored as they are or
// bytecode-compressed (where each such value still takes 8 bytes and a code), and five-point
// items, compressed (a byte each).
enum SavKind { kContinuousPlain, kContinuousCompressed, kItemsCompressed };

std::string WriteSav(std::size_t rows, std::size_t columns, SavKind kind) {
    const auto path = (std::filesystem::temp_directory_path() /
                       ("tarvodex-bench-" + std::to_string(kind) + ".sav"))
                          .string();
    std::ofstream out(path, std::ios::binary);
    readstat_writer_t* writer = readstat_writer_init();
    readstat_set_data_writer(writer, WriteBytes);
    if (kind != kContinuousPlain)
        readstat_writer_set_compression(writer, READSTAT_COMPRESS_ROWS);
    std::vector<readstat_variable_t*> variables;
    for (std::size_t j = 1; j <= columns; ++j) {
        const std::string name = std::string(1, 'v').append(std::to_string(j));
        variables.push_back(readstat_add_variable(writer, name.c_str(), READSTAT_TYPE_DOUBLE, 0));
    }
    readstat_begin_writing_sav(writer, &out, static_cast<long>(rows));
    std::mt19937_64 random(1);
    std::normal_distribution<double> normal;
    for (std::size_t i = 0; i < rows; ++i) {
        readstat_begin_row(writer);
        const double common = normal(random);
        for (readstat_variable_t* variable : variables) {
            const double value = common + normal(random);
            readstat_insert_double_value(
                writer, variable,
                kind == kItemsCompressed ? std::clamp(std::round(value + 3), 1.0, 5.0) : value);
        }
        readstat_end_row(writer);
    }
    readstat_end_writing(writer);
    readstat_writer_free(writer);
    return path;
}

// Ours (every build) and ReadStat's (the Linux build's before), each as far as the data set.
template <bool kReadStat> void BM_ReadSav(benchmark::State& state) {
    const std::string path = WriteSav(100'000, 50, static_cast<SavKind>(state.range(0)));
    for (auto _ : state) {
        const tarvodex::data::DataSet data =
            kReadStat
                ? tarvodex::data::SelectVariables(tarvodex::data::ReadThroughReadStat(path), {})
                : tarvodex::data::ReadDataFile(path, {});
        benchmark::DoNotOptimize(data.Values.data());
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}

BENCHMARK(BM_ReadSav<false>)
    ->Name("BM_ReadSav")
    ->ArgName("kind")
    ->DenseRange(kContinuousPlain, kItemsCompressed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReadSav<true>)
    ->Name("BM_ReadSavThroughReadStat")
    ->ArgName("kind")
    ->DenseRange(kContinuousPlain, kItemsCompressed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

void BM_Bootstrap(benchmark::State& state) {
    std::istringstream in(Csv(10'000, 50));
    const tarvodex::data::DataSet data = tarvodex::data::ReadDelimitedData(in, {});
    tarvodex::simulation::BootstrapSettings settings;
    settings.Resamples = 1000;
    for (auto _ : state) {
        const tarvodex::simulation::BootstrapResult result =
            tarvodex::simulation::BootstrapEigenvalues(data.Values, data.StoredRows,
                                                       data.Names.size(), settings);
        benchmark::DoNotOptimize(result.Lower.data());
    }
}

BENCHMARK(BM_Bootstrap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Permutation(benchmark::State& state) {
    std::istringstream in(Csv(10'000, 50));
    const tarvodex::data::DataSet data = tarvodex::data::ReadDelimitedData(in, {});
    tarvodex::simulation::SimulationSettings settings;
    settings.Subjects = static_cast<std::int64_t>(data.Rows);
    settings.Variables = data.Names.size();
    settings.Replications = 1000;
    for (auto _ : state) {
        const tarvodex::simulation::SimulationResult result =
            tarvodex::simulation::PermutationParallelAnalysis(data.Values, data.Rows, settings);
        benchmark::DoNotOptimize(result.Criterion.data());
    }
}

BENCHMARK(BM_Permutation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (const char* path = std::getenv("TARVODEX_BENCH_CSV"))
        benchmark::RegisterBenchmark("BM_ReadCsvFile", BM_ReadCsvFile, std::string(path))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
