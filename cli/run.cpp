// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run.h"

#include "analysis/factor_scores_export.h"
#include "analysis/full_information_report.h"
#include "analysis/lavaan_model.h"
#include "analysis/pipeline.h"
#include "analysis/request_checks.h"
#include "analysis/runner.h"
#include "analysis/solution_intervals.h"
#include "cli/command_line.h"
#include "cli/data_input.h"
#include "cli/data_options.h"
#include "cli/fit_command.h"
#include "cli/json_output.h"
#include "cli/observed_file.h"
#include "cli/progress_line.h"
#include "cli/report_clock.h"
#include "cli/simulation_output.h"
#include "cli/summary_output.h"
#include "cli/table_output.h"
#include "data/matrix_file.h"
#include "engine/calculate.h"
#include "engine/counted.h"
#include "engine/criteria.h"
#include "engine/number_reading.h"
#include "engine/random_list.h"
#include "engine/report.h"
#include "engine/whole_file.h"
#include "simulation/bootstrap.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

// Writes the output with `write(out)` and makes sure it all reached standard output: a full disk
// or a closed pipe is bad data, with the system's reason when it gave one.
template <typename Write> int WriteStandardOutput(Streams& streams, Write write) {
    errno = 0;
    write(streams.Out);
    if (streams.Out.flush())
        return kExitSuccess;
    const int error = errno;
    streams.Err << "tarvodex-cli: could not write the output.";
    if (error != 0)
        streams.Err << ' ' << engine::WriteFailureReason({error, std::generic_category()});
    streams.Err << '\n';
    return kExitBadData;
}

// The report's rows are the analysis's intervals: the report is printed only with the default
// settings, which compute exactly the report's rows.
std::vector<engine::IntervalRow> ReportRows(const engine::RetentionAnalysis& analysis) {
    std::vector<engine::IntervalRow> rows;
    rows.reserve(analysis.Components.size());
    for (const engine::ComponentResult& component : analysis.Components)
        rows.push_back(component.Interval);
    return rows;
}

void WriteOutput(const CliOptions& options, const engine::RetentionAnalysis& analysis,
                 const engine::CriteriaCounts& criteria, const ReportMoment& moment,
                 const JsonExtras& extras, const std::string& methods, std::ostream& out) {
    switch (options.Format) {
    case OutputFormat::Report:
        out << engine::BuildReport(options.Label, ReportRows(analysis), moment.Date, moment.Time,
                                   "\n");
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
    case OutputFormat::Methods:
        out << methods;
        return;
    case OutputFormat::Summary:
        WriteSummary(analysis, criteria, out);
        return;
    }
}

// The reader's message with what to do about it in this program's terms.
std::string RandomListFailure(const engine::RandomListReading& random) {
    if (random.NeedsColumnChoice)
        return random.FailureMessage + " Give it with --random-column.";
    if (random.AmbiguousComma)
        return random.FailureMessage +
               " Give --decimal-comma, or separate the numbers with blanks.";
    return random.FailureMessage;
}

// Runs `total` replications, `run(control)`, on the threads --threads allows, with progress on
// standard error.
template <typename Analysis>
auto WithProgress(std::size_t total, const CliOptions& options, Streams& streams, Analysis run) {
    std::atomic<std::size_t> done{0};
    const ProgressMode mode = streams.Quiet           ? ProgressMode::Quiet
                              : streams.ErrIsTerminal ? ProgressMode::Terminal
                                                      : ProgressMode::Log;
    const ProgressLine progress(streams.Err, mode, total, done);
    return run(simulation::SimulationControl{nullptr, &done, options.Threads});
}

int RunSimulateCommand(const CliOptions& options, Streams& streams, std::string& task) {
    task = "simulate " + std::to_string(options.Simulation.Replications) + " data sets";
    const simulation::SimulationResult result =
        WithProgress(options.Simulation.Replications, options, streams,
                     [&](const simulation::SimulationControl& control) {
                         return simulation::SimulateParallelAnalysis(options.Simulation, control);
                     });
    for (const std::string& warning : result.Warnings)
        streams.Err << "Warning: " << warning << '\n';
    return WriteStandardOutput(streams, [&](std::ostream& out) {
        if (options.Format == OutputFormat::Json)
            WriteSimulationJson(result, out);
        else
            WriteSimulationTable(result, options.Format == OutputFormat::Tsv ? '\t' : ',', out);
    });
}

// The number of subjects a correlation matrix of p variables came from, as --subjects gives it
// (a whole number, as the options were checked), or why it cannot be: a matrix needs more than p
// subjects (N − 1 ≥ p for a matrix of full rank, and the χ² fits divide by N − p).
struct MatrixSubjects {
    std::size_t Count = 0;
    std::string FailureMessage;
};

MatrixSubjects ReadMatrixSubjects(const std::string& text, std::size_t variables) {
    if (IsBeyondCount(text))
        return {0, "--subjects " + text + " is more subjects than this program can count."};
    const std::int64_t count = engine::ReadSubjectCount(text);
    if (std::string problem =
            analysis::MatrixSubjectsProblem(variables, count, text, analysis::Asker::CommandLine);
        !problem.empty())
        return {0, std::move(problem)};
    return {static_cast<std::size_t>(count), {}};
}

// The fit command's correlation matrix and what it came from: a data file, prepared as the main
// command prepares it, or a matrix file with the number of subjects given.
struct FitInput {
    std::vector<std::string> Names;
    Eigen::MatrixXd Correlation;
    std::size_t Rows = 0;
    std::string CorrelationName;
    bool Ordinal = false;
    std::shared_ptr<const analysis::PreparedData> Data; // a data file's, for the bootstrap
    // --missing fiml: every row with a value and the EM estimate, in place of Data.
    std::optional<analysis::FullInformationData> FullInformation;
    std::string FailureMessage;
};

FitInput ReadFitInput(const CliOptions& options, Streams& streams) {
    FitInput input;
    if (!options.MatrixFile.empty()) {
        data::MatrixFile file =
            data::ReadCorrelationMatrixFile(options.MatrixFile, options.DecimalComma);
        if (!file.FailureMessage.empty()) {
            input.FailureMessage = file.FailureMessage;
            return input;
        }
        MatrixSubjects subjects = ReadMatrixSubjects(options.SubjectText, file.Names.size());
        if (!subjects.FailureMessage.empty()) {
            input.FailureMessage = std::move(subjects.FailureMessage);
            return input;
        }
        // Read and smoothed as the retention command reads it; the fit needs no eigenvalues.
        const analysis::PreparedData matrix =
            analysis::PrepareMatrix(std::move(file.Names), std::move(file.Matrix), subjects.Count,
                                    {file.LowerTriangle, false});
        for (const std::string& note : matrix.Notes)
            streams.Err << "Note: " << note << '\n';
        for (const std::string& warning : matrix.Warnings)
            streams.Err << "Warning: " << warning << '\n';
        const auto p = static_cast<Eigen::Index>(matrix.Variables());
        input.Rows = subjects.Count;
        input.Names = matrix.Data.Names;
        input.Correlation = Eigen::Map<const Eigen::MatrixXd>(matrix.Matrix.data(), p, p);
        input.CorrelationName = "given";
        return input;
    }
    const data::DataOptions dataOptions = DataOptionsOf(options);
    if (options.FullInformation) {
        const data::DataSet data = data::ReadDataFile(options.DataFile, dataOptions);
        if (!data.FailureMessage.empty()) {
            input.FailureMessage = data.FailureMessage;
            return input;
        }
        input.FullInformation = analysis::EstimateFullInformation(data);
        if (!input.FullInformation->Em.FailureMessage.empty()) {
            input.FailureMessage = input.FullInformation->Em.FailureMessage;
            return input;
        }
        streams.Err << "Note: " << input.FullInformation->Note << '\n';
        if (const std::string warning = analysis::UncoveredPairsWarning(data); !warning.empty())
            streams.Err << "Warning: " << warning << '\n';
        input.Names = data.Names;
        input.Rows = input.FullInformation->Em.Rows;
        const auto p = static_cast<Eigen::Index>(data.Names.size());
        input.Correlation =
            Eigen::Map<const Eigen::MatrixXd>(input.FullInformation->Em.Correlation.data(), p, p);
        input.CorrelationName = "pearson";
        return input;
    }
    const auto data = ReadDataInput(options.DataFile, dataOptions, options.Correlation);
    if (!data->FailureMessage.empty()) {
        input.FailureMessage = data->FailureMessage;
        return input;
    }
    for (const std::string& note : data->Notes)
        streams.Err << "Note: " << note << '\n';
    const auto p = static_cast<Eigen::Index>(data->Variables());
    input.Names = data->Data.Names;
    input.Correlation = Eigen::Map<const Eigen::MatrixXd>(data->Matrix.data(), p, p);
    input.Rows = data->Data.Rows;
    input.CorrelationName = std::string(analysis::CorrelationName(data->Kind, data->Tetrachoric));
    input.Ordinal = data->Kind == analysis::Correlation::Polychoric;
    input.Data = data;
    return input;
}

// fit --scores: the data's factor scores into their file, written whole, and what they are on
// standard error; 0, or the exit code of a failure.
int SaveFactorScores(const CliOptions& options, const analysis::PreparedData& data,
                     analysis::SolutionReport& report, Streams& streams, std::string& task) {
    task = "compute the factor scores";
    const analysis::FactorScoresExport scores =
        options.EbmScores ? analysis::ExportEbmFactorScores(data, report)
                          : analysis::ExportFactorScores(data, report, options.ScoreMethod);
    if (!scores.FailureMessage.empty())
        return BadData(streams, scores.FailureMessage);
    const std::filesystem::path path(
        std::u8string(options.ScoresFile.begin(), options.ScoresFile.end()));
    if (const std::string reason = engine::WriteWholeFile(path, scores.Text); !reason.empty())
        return BadData(streams, "Could not write the factor scores to \"" + options.ScoresFile +
                                    "\". " + reason);
    if (options.EbmScores) {
        streams.Err << "Note: " << analysis::EbmScoresSummary(scores) << '\n';
        report.EbmScoresSaved = true;
        return 0;
    }
    streams.Err << "Note: " << analysis::FactorScoresSummary(data, scores) << '\n';
    report.Scores = scores.Weights;
    return 0;
}

int RunFitCommand(const CliOptions& options, Streams& streams, std::string& task) {
    task = "read " + InputName(options.MatrixFile.empty() ? options.DataFile : options.MatrixFile);
    const FitInput input = ReadFitInput(options, streams);
    if (!input.FailureMessage.empty())
        return BadData(streams, input.FailureMessage);
    task = "fit " + std::to_string(options.FitFactors) + " factors";
    analysis::SolutionReport report =
        input.FullInformation
            ? analysis::SolveFullInformationReport(input.Names, *input.FullInformation,
                                                   options.FitFactors, options.Rotation,
                                                   options.LoadingCut)
            : analysis::SolveAndReport(
                  input.Names, input.Correlation, input.Rows, input.CorrelationName, input.Ordinal,
                  options.FitFactors, options.FitMethod, options.Rotation, options.LoadingCut,
                  input.Data ? analysis::ItemCovariances(*input.Data) : std::nullopt,
                  input.Data ? &input.Data->Items : nullptr);
    if (!report.Solution.FailureMessage.empty())
        return BadData(streams, report.Solution.FailureMessage);
    // With pairwise deletion N is the fewest rows two variables share, as in the window.
    report.Pairwise = input.Data && input.Data->Data.Pairwise;
    if (options.CompareWithNext) {
        report.NextModel =
            factor::CompareWithNextFactor(input.Correlation, input.Rows, report.Solution);
        if (!report.NextModel)
            streams.Err << "Note: " << options.FitFactors + 1 << " factors leave no degrees of "
                        << "freedom for " << input.Names.size()
                        << " variables: there is no test against them.\n";
    }
    if (options.SolutionResamples > 0 && options.FitFactors > 0) {
        const analysis::PreparedData& data = *input.Data;
        if (const auto refusal = analysis::SolutionBootstrapRefusal(data))
            return BadData(streams, *refusal);
        const factor::SolutionBootstrapSettings settings = analysis::SolutionBootstrapSettingsFor(
            data, options.SolutionResamples, options.Rotation.Seed);
        task = "resample the data " + std::to_string(settings.Resamples) + " times";
        report.Bootstrap = WithProgress(
            settings.Resamples, options, streams, [&](const simulation::SimulationControl& c) {
                return analysis::BootstrapReport(data, report, settings, c);
            });
        if (!report.Bootstrap->FailureMessage.empty())
            return BadData(streams, report.Bootstrap->FailureMessage);
    }
    if (!options.ScoresFile.empty())
        if (const int failed = SaveFactorScores(options, *input.Data, report, streams, task))
            return failed;
    for (const std::string& warning : analysis::SolutionWarnings(report))
        streams.Err << "Warning: " << warning << '\n';
    if (options.FitLavaan) {
        const analysis::LavaanModel model = analysis::WriteLavaanModel(
            report.Names, report.Solution.Rotated.Pattern, options.LoadingCut);
        if (!model.FailureMessage.empty())
            return BadData(streams, model.FailureMessage);
        return WriteStandardOutput(streams, [&](std::ostream& out) { out << model.Text; });
    }
    // Every method's weights from the matrix the scores use: the JSON's determinacies.
    const Eigen::MatrixXd scoring =
        input.Data ? analysis::ScoringCorrelation(*input.Data) : input.Correlation;
    return WriteStandardOutput(streams, [&](std::ostream& out) {
        if (options.Format == OutputFormat::Json)
            WriteSolutionJson(report, out, &scoring);
        else
            analysis::WriteSolutionTable(report, out);
    });
}

// The reader's notes on the data, and the eigenvalues that the analysis leaves out.
void WriteDataNotes(const analysis::PreparedData& data, simulation::PaAnalysis analysis,
                    Streams& streams) {
    for (const std::string& note : data.Notes)
        streams.Err << "Note: " << note << '\n';
    const std::size_t leftOut =
        analysis == simulation::PaAnalysis::Factor ? data.Reduced.LeftOut : data.Full.LeftOut;
    if (leftOut > 0)
        streams.Err << "Note: " << leftOut << " eigenvalue" << (leftOut == 1 ? "" : "s")
                    << (analysis == simulation::PaAnalysis::Factor ? " of the reduced matrix" : "")
                    << (leftOut == 1 ? " is" : " are")
                    << " below 0.0001, the smallest an interval is computed for, and left "
                       "out.\n";
}

analysis::RandomSource SourceOf(const CliOptions& options) {
    if (options.Permute)
        return analysis::RandomSource::Permute;
    if (options.Simulate)
        return analysis::RandomSource::Simulate;
    if (!options.RandomFile.empty())
        return analysis::RandomSource::Given;
    return analysis::RandomSource::None;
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

    analysis::Request request;
    request.Analysis = options.Simulation.Analysis;
    request.Simulation = options.Simulation;
    request.Interval = options.Settings;
    request.Resamples = options.Resamples;
    request.ModelCriteria = options.ModelCriteria;
    request.Source = SourceOf(options);
    std::string text;
    std::string message;
    if (!options.DataFile.empty()) {
        task = "read " + InputName(options.DataFile);
        request.Data = ReadDataInput(options.DataFile, DataOptionsOf(options), options.Correlation);
        if (!request.Data->FailureMessage.empty())
            return BadData(streams, request.Data->FailureMessage);
        WriteDataNotes(*request.Data, request.Analysis, streams);
    } else if (!options.MatrixFile.empty()) {
        task = "read " + InputName(options.MatrixFile);
        data::MatrixFile file =
            data::ReadCorrelationMatrixFile(options.MatrixFile, options.DecimalComma);
        if (!file.FailureMessage.empty())
            return BadData(streams, file.FailureMessage);
        const MatrixSubjects subjects = ReadMatrixSubjects(options.SubjectText, file.Names.size());
        if (!subjects.FailureMessage.empty())
            return BadData(streams, subjects.FailureMessage);
        request.Data = std::make_shared<const analysis::PreparedData>(analysis::PrepareMatrix(
            std::move(file.Names), std::move(file.Matrix), subjects.Count, {file.LowerTriangle}));
        WriteDataNotes(*request.Data, request.Analysis, streams);
    } else {
        task = "read " + InputName(options.EigenvalueFile);
        if (!ReadInput(options.EigenvalueFile, streams.In, text, message))
            return BadData(streams, message);
        PreparedEigenvalues prepared = PrepareEigenvalueFile(text);
        if (!prepared.FailureMessage.empty())
            return BadData(streams, prepared.FailureMessage);
        // A common factor analysis's reduced eigenvalues may be at or below zero.
        engine::ObservedInput typed =
            engine::ReadObservedInput(options.SubjectText, std::move(prepared.Text),
                                      request.Analysis == simulation::PaAnalysis::Factor);
        if (!typed.FailureMessage.empty()) {
            const std::string detail = ObservedInputDetail(typed, options.SubjectText);
            return BadData(streams, typed.FailureMessage + (detail.empty() ? "" : "\n" + detail));
        }
        request.Subjects = typed.Subjects;
        request.Typed = std::move(typed.Eigenvalues);
        request.Variables = options.SimulationVariables;
    }
    analysis::Runner runner(std::move(request), analysis::Asker::CommandLine);
    if (const std::string problem = runner.Prepare(); !problem.empty())
        return BadData(streams, problem);
    const analysis::ObservedValues& observed = runner.Observed();
    if (runner.NeedsRandom()) {
        const std::string count = std::to_string(runner.RandomSettings().Replications);
        task = options.Permute ? "permute the data " + count + " times"
                               : "simulate " + count + " data sets";
        WithProgress(runner.RandomSettings().Replications, options, streams,
                     [&](const simulation::SimulationControl& c) { return runner.RandomStage(c); });
    }
    if (!options.RandomFile.empty()) {
        task = "read " + InputName(options.RandomFile);
        if (!ReadInput(options.RandomFile, streams.In, text, message))
            return BadData(streams, message);
        engine::RandomListReading list =
            engine::ReadRandomList(text, {options.DecimalComma, options.RandomColumn});
        if (!list.FailureMessage.empty())
            return BadData(streams, RandomListFailure(list));
        if (!list.Note.empty())
            streams.Err << "Note: " << list.Note << '\n';
        runner.GiveRandom(std::move(list.Values));
    }
    text = std::string();

    if (runner.NeedsBootstrap()) {
        task = "resample the data " + std::to_string(options.Resamples) + " times";
        WithProgress(
            options.Resamples, options, streams,
            [&](const simulation::SimulationControl& c) { return runner.BootstrapStage(c); });
        const simulation::BootstrapResult& bootstrap = *runner.Bootstrap();
        if (!bootstrap.FailureMessage.empty())
            return BadData(streams, bootstrap.FailureMessage);
        streams.Err << "Note: Bootstrap: " << simulation::DescribeBootstrap(bootstrap.Settings)
                    << ".\n";
        if (bootstrap.Redrawn > 0)
            streams.Err << "Note: " << bootstrap.Redrawn
                        << (bootstrap.Redrawn == 1 ? " resample had" : " resamples had")
                        << " a variable with a single value and "
                        << (bootstrap.Redrawn == 1 ? "was" : "were") << " drawn again.\n";
    }

    task = "analyse " + engine::Counted(observed.Eigenvalues.size(), "eigenvalue", "eigenvalues");
    analysis::Result& result = runner.Assemble();
    if (!result.FailureMessage.empty())
        return BadData(streams, result.FailureMessage);
    if (runner.Requested().ModelCriteria.Any()) {
        task = "run the criteria on fitted factor models";
        WithProgress(runner.CriteriaWork(), options, streams,
                     [&](const simulation::SimulationControl& c) { return runner.Criteria(c); });
    }
    if (!options.PlotFile.empty()) {
        if (const std::string error =
                plotWriter(result.Analysis, options.Label, result.RandomSource, options.PlotFile,
                           options.Figure);
            !error.empty())
            return BadData(streams, error);
    }
    // A summary on standard output says these itself.
    if (!(options.Format == OutputFormat::Summary && printsOutput)) {
        for (const std::string& warning : result.Analysis.Warnings)
            streams.Err << "Warning: " << warning << '\n';
        if (result.Criteria.Recommended)
            streams.Err << "Note: " << engine::RecommendationLine(*result.Criteria.Recommended)
                        << '\n';
    }
    task = "write the output";
    JsonExtras extras{options.Simulate ? &*result.Simulation : nullptr, &result.Criteria};
    if (options.Permute)
        extras.Permutation = &*result.Simulation;
    if (result.Bootstrap)
        extras.Bootstrap = &*result.Bootstrap;
    extras.Data = runner.Requested().Data.get();
    extras.Reduced = observed.Reduced;
    const std::string methods = analysis::MethodsParagraph(runner.Requested(), result);
    if (!options.MethodsFile.empty()) {
        if (const std::string reason =
                engine::WriteWholeFile(std::filesystem::path(std::u8string(
                                           options.MethodsFile.begin(), options.MethodsFile.end())),
                                       methods);
            !reason.empty())
            return BadData(streams, "Could not write the methods paragraph to \"" +
                                        options.MethodsFile + "\". " + reason);
    }
    return WriteStandardOutput(streams, [&](std::ostream& out) {
        if (printsOutput)
            WriteOutput(options, result.Analysis, result.Criteria, moment, extras, methods, out);
    });
}

} // namespace

int Run(int argc, const char* const* argv, Streams streams,
        const std::optional<std::string>& sourceDateEpoch, const PlotWriter& plotWriter) {
    const CommandLine line = ParseCommandLine(argc, argv);
    if (!line.Run) {
        const int written =
            WriteStandardOutput(streams, [&](std::ostream& out) { out << line.Output; });
        streams.Err << line.Error;
        return line.ExitCode == kExitSuccess ? written : line.ExitCode;
    }
    if (!line.Options.PlotFile.empty() && !plotWriter) {
        streams.Err << "tarvodex-cli: this build draws no plots (--plot needs the tarvodex-plot "
                       "program beside it)\n";
        return kExitUsage;
    }
    streams.Quiet = line.Options.Quiet;
    std::string task;
    try {
        if (line.Options.SimulateCommand)
            return RunSimulateCommand(line.Options, streams, task);
        if (line.Options.FitCommand)
            return RunFitCommand(line.Options, streams, task);
        return RunParsed(line.Options, streams, sourceDateEpoch, plotWriter, task);
    } catch (const std::bad_alloc&) {
        streams.Out.flush();
        return BadData(streams, "Not enough memory to " + task + ".");
    }
}

} // namespace tarvodex::cli
