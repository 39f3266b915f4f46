// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run.h"

#include "cli/command_line.h"
#include "cli/data_input.h"
#include "cli/json_output.h"
#include "cli/observed_file.h"
#include "cli/progress_line.h"
#include "cli/report_clock.h"
#include "cli/simulation_output.h"
#include "cli/table_output.h"
#include "data/velicer_map.h"
#include "engine/calculate.h"
#include "engine/counted.h"
#include "engine/criteria.h"
#include "engine/random_list.h"
#include "engine/report.h"
#include "simulation/bootstrap.h"
#include "simulation/permutation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <vector>

namespace tarvodex::cli {

namespace {

// Reads in large blocks straight into the text: a string stream would copy a large file twice.
bool ReadAll(std::istream& in, std::string& text) {
    constexpr std::size_t kBlock = 1 << 20;
    text.clear();
    while (in) {
        const std::size_t size = text.size();
        if (text.capacity() < size + kBlock)
            text.reserve(std::max(text.capacity() * 2, size + kBlock));
        text.resize(size + kBlock);
        in.read(text.data() + size, static_cast<std::streamsize>(kBlock));
        text.resize(size + static_cast<std::size_t>(in.gcount()));
    }
    return !in.bad();
}

bool IsStandardInput(const std::string& path) {
    return path.empty() || path == "-";
}

std::string InputName(const std::string& path) {
    return IsStandardInput(path) ? "standard input" : "the file \"" + path + "\"";
}

// Reads a named file, or standard input for "" and "-".
bool ReadInput(const std::string& path, std::istream& standardInput, std::string& text,
               std::string& message) {
    if (IsStandardInput(path)) {
        if (ReadAll(standardInput, text))
            return true;
        message = "Could not read standard input.";
        return false;
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        message = "\"" + path + "\" is a folder, not a file.";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (const auto size = std::filesystem::file_size(path, error); !error)
        text.reserve(static_cast<std::size_t>(size));
    if (file && ReadAll(file, text))
        return true;
    message = "Could not read the file \"" + path + "\".";
    return false;
}

int BadData(Streams& streams, const std::string& message) {
    streams.Err << message << '\n';
    return kExitBadData;
}

// The report's rows are the analysis's intervals: the report is printed only with the default
// settings, which compute exactly the report's rows.
std::vector<IntervalRow> ReportRows(const RetentionAnalysis& analysis) {
    std::vector<IntervalRow> rows;
    rows.reserve(analysis.Components.size());
    for (const ComponentResult& component : analysis.Components)
        rows.push_back(component.Interval);
    return rows;
}

void WriteOutput(const CliOptions& options, const RetentionAnalysis& analysis,
                 const ReportMoment& moment, const JsonExtras& extras, std::ostream& out) {
    switch (options.Format) {
    case OutputFormat::Report:
        out << BuildReport(options.Label, ReportRows(analysis), moment.Date, moment.Time, "\n");
        return;
    case OutputFormat::Csv:
        WriteTable(analysis, ',', out);
        return;
    case OutputFormat::Tsv:
        WriteTable(analysis, '\t', out);
        return;
    case OutputFormat::Json:
        WriteJson(analysis, options.Label, out, extras);
        return;
    }
}

// The reader's message with what to do about it in this program's terms.
std::string RandomListFailure(const RandomListReading& random) {
    if (random.NeedsColumnChoice)
        return random.FailureMessage + " Give it with --random-column.";
    if (random.AmbiguousComma)
        return random.FailureMessage +
               " Give --decimal-comma, or separate the numbers with blanks.";
    return random.FailureMessage;
}

// Runs `total` replications, `run(control)`, with a progress line on a terminal.
template <typename Analysis> auto WithProgress(std::size_t total, Streams& streams, Analysis run) {
    std::atomic<std::size_t> done{0};
    const ProgressLine progress(streams.Err, streams.ErrIsTerminal, total, done);
    return run(SimulationControl{nullptr, &done, 0});
}

int RunSimulateCommand(const CliOptions& options, Streams& streams, std::string& task) {
    task = "simulate " + std::to_string(options.Simulation.Replications) + " data sets";
    const SimulationResult result = WithProgress(
        options.Simulation.Replications, streams, [&](const SimulationControl& control) {
            return SimulateParallelAnalysis(options.Simulation, control);
        });
    for (const std::string& warning : result.Warnings)
        streams.Err << "Warning: " << warning << '\n';
    if (options.Format == OutputFormat::Json)
        WriteSimulationJson(result, streams.Out);
    else
        WriteSimulationTable(result, options.Format == OutputFormat::Tsv ? '\t' : ',', streams.Out);
    if (!streams.Out.flush()) {
        streams.Err << "tarvodex-cli: could not write the output.\n";
        return kExitBadData;
    }
    return kExitSuccess;
}

// The simulation's settings for these eigenvalues: p is the number given, or --variables when the
// user typed only the first few.
std::string SimulationFor(const CliOptions& options, const ObservedInput& observed,
                          std::size_t variables, SimulationSettings& settings) {
    settings = options.Simulation;
    settings.Subjects = observed.Subjects;
    settings.Variables = variables;
    if (settings.Variables < observed.Eigenvalues.size())
        return TooFewVariables(observed.Eigenvalues.size()) + ": --variables " +
               std::to_string(settings.Variables) + " is too few.";
    return SimulationProblem(settings);
}

// Runs the parsed command line; `task` always says what is being done, for the message when
// memory runs out.
int RunParsed(const CliOptions& options, Streams& streams,
              const std::optional<std::string>& sourceDateEpoch, const PlotWriter& plotWriter,
              std::string& task) {
    const bool printsOutput = options.PlotFile.empty() || options.FormatGiven;
    ReportMoment moment;
    if (options.Format == OutputFormat::Report && printsOutput) {
        moment = ReportMomentFrom(sourceDateEpoch);
        if (!moment.FailureMessage.empty()) {
            streams.Err << "tarvodex-cli: " << moment.FailureMessage << '\n';
            return kExitUsage;
        }
    }

    std::string text;
    std::string message;
    ObservedInput observed;
    DataInput data;
    if (!options.DataFile.empty()) {
        task = "read " + InputName(options.DataFile);
        data::DataOptions dataOptions;
        dataOptions.DecimalComma = options.DecimalComma;
        dataOptions.MissingCode = options.MissingCode;
        dataOptions.Columns = options.Columns;
        dataOptions.Missing =
            options.Pairwise ? data::MissingData::Pairwise : data::MissingData::Listwise;
        data = ReadDataInput(options.DataFile, dataOptions, options.Spearman);
        if (!data.FailureMessage.empty())
            return BadData(streams, data.FailureMessage);
        for (const std::string& note : data.Notes)
            streams.Err << "Note: " << note << '\n';
        observed = data.Observed;
    } else {
        task = "read " + InputName(options.EigenvalueFile);
        if (!ReadInput(options.EigenvalueFile, streams.In, text, message))
            return BadData(streams, message);
        PreparedEigenvalues prepared = PrepareEigenvalueFile(text);
        if (!prepared.FailureMessage.empty())
            return BadData(streams, prepared.FailureMessage);
        observed = ReadObservedInput(options.SubjectText, std::move(prepared.Text));
        if (!observed.FailureMessage.empty())
            return BadData(streams, observed.FailureMessage);
    }
    // p: the data's variables, else --variables, else the eigenvalues given.
    const std::size_t variables =
        !options.DataFile.empty()
            ? data.Data.Names.size()
            : options.SimulationVariables.value_or(observed.Eigenvalues.size());

    RandomListReading random;
    SimulationSettings simulation;
    std::vector<std::string> simulationWarnings; // go with the analysis's own
    if (options.Simulate || options.Permute) {
        if (const std::string problem = SimulationFor(options, observed, variables, simulation);
            !problem.empty())
            return BadData(streams, problem);
        const std::string count = std::to_string(simulation.Replications);
        task = options.Permute ? "permute the data " + count + " times"
                               : "simulate " + count + " data sets";
        const SimulationResult result =
            WithProgress(simulation.Replications, streams, [&](const SimulationControl& control) {
                return options.Permute
                           ? PermutationParallelAnalysis(data.Data.Values, data.Data.StoredRows,
                                                         simulation, control)
                           : SimulateParallelAnalysis(simulation, control);
            });
        simulationWarnings = result.Warnings;
        if (options.Simulate)
            for (std::string& warning :
                 EigenvalueSumWarnings(observed.Eigenvalues, simulation.Variables,
                                       simulation.Analysis == PaAnalysis::Pca))
                simulationWarnings.push_back(std::move(warning));
        // As many random eigenvalues as observed ones: the rest were not typed or left out.
        random.Values.assign(result.Criterion.begin(),
                             result.Criterion.begin() +
                                 static_cast<std::ptrdiff_t>(observed.Eigenvalues.size()));
    }
    if (!options.RandomFile.empty()) {
        task = "read " + InputName(options.RandomFile);
        if (!ReadInput(options.RandomFile, streams.In, text, message))
            return BadData(streams, message);
        random = ReadRandomList(text, {options.DecimalComma, options.RandomColumn});
        if (!random.FailureMessage.empty())
            return BadData(streams, RandomListFailure(random));
        if (!random.Note.empty())
            streams.Err << "Note: " << random.Note << '\n';
    }
    text = std::string();

    BootstrapResult bootstrap;
    BootstrapBounds bounds;
    if (options.Settings.Method == IntervalMethod::Bootstrap) {
        bootstrap.Settings = {options.Resamples, options.Settings.Level, options.Simulation.Seed,
                              options.Spearman};
        task = "resample the data " + std::to_string(options.Resamples) + " times";
        bootstrap = WithProgress(options.Resamples, streams, [&](const SimulationControl& control) {
            return BootstrapEigenvalues(data.Data.Values, data.Data.StoredRows,
                                        data.Data.Names.size(), bootstrap.Settings, control);
        });
        if (!bootstrap.FailureMessage.empty())
            return BadData(streams, bootstrap.FailureMessage);
        streams.Err << "Note: Bootstrap: " << DescribeBootstrap(bootstrap.Settings) << ".\n";
        if (bootstrap.Redrawn > 0)
            streams.Err << "Note: " << bootstrap.Redrawn
                        << (bootstrap.Redrawn == 1 ? " resample had" : " resamples had")
                        << " a variable with a single value and "
                        << (bootstrap.Redrawn == 1 ? "was" : "were") << " drawn again.\n";
        bounds = {bootstrap.Lower, bootstrap.Upper, bootstrap.StdDev, bootstrap.Separated};
    }

    task = "analyse " + Counted(observed.Eigenvalues.size(), "eigenvalue", "eigenvalues");
    RetentionAnalysis analysis = AnalyseRetention(observed.Eigenvalues, observed.Subjects,
                                                  random.Values, options.Settings, &bounds);
    simulationWarnings.insert(simulationWarnings.begin(), data.Warnings.begin(),
                              data.Warnings.end());
    analysis.Warnings.insert(analysis.Warnings.begin(), simulationWarnings.begin(),
                             simulationWarnings.end());
    if (!options.PlotFile.empty()) {
        if (const std::string error =
                plotWriter(analysis, options.Label, options.PlotFile, options.Figure);
            !error.empty())
            return BadData(streams, error);
    }
    for (const std::string& warning : analysis.Warnings)
        streams.Err << "Warning: " << warning << '\n';
    task = "write the output";
    CriteriaCounts criteria = CountCriteria(
        observed.Eigenvalues, observed.Subjects, variables, random.Values,
        !(options.Simulate || options.Permute) || simulation.Analysis == PaAnalysis::Pca);
    if (!options.DataFile.empty()) {
        const data::MapResult map = data::VelicerMap(data.Correlation, variables);
        criteria.MapSquared = map.SquaredCount;
        criteria.MapFourth = map.FourthCount;
    }
    JsonExtras extras{options.Simulate ? &simulation : nullptr, &criteria};
    if (options.Permute)
        extras.Permutation = &simulation;
    if (options.Settings.Method == IntervalMethod::Bootstrap)
        extras.Bootstrap = &bootstrap.Settings;
    if (!options.DataFile.empty())
        extras.Data = &data.Data;
    if (printsOutput)
        WriteOutput(options, analysis, moment, extras, streams.Out);
    if (!streams.Out.flush()) {
        streams.Err << "tarvodex-cli: could not write the output.\n";
        return kExitBadData;
    }
    return kExitSuccess;
}

} // namespace

int Run(int argc, const char* const* argv, Streams streams,
        const std::optional<std::string>& sourceDateEpoch, const PlotWriter& plotWriter) {
    const CommandLine line = ParseCommandLine(argc, argv);
    if (!line.Run) {
        streams.Out << line.Output;
        streams.Err << line.Error;
        return line.ExitCode;
    }
    if (!line.Options.PlotFile.empty() && !plotWriter) {
        streams.Err << "tarvodex-cli: this build draws no plots (--plot needs the tarvodex-plot "
                       "program beside it)\n";
        return kExitUsage;
    }
    std::string task;
    try {
        if (line.Options.SimulateCommand)
            return RunSimulateCommand(line.Options, streams, task);
        return RunParsed(line.Options, streams, sourceDateEpoch, plotWriter, task);
    } catch (const std::bad_alloc&) {
        streams.Out.flush();
        return BadData(streams, "Not enough memory to " + task + ".");
    }
}

} // namespace tarvodex::cli
