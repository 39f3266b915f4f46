// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include "cli/data_options.h"
#include "cli/observed_file.h"
#include "cli/simulation_options.h"
#include "engine/label.h"
#include "engine/number_reading.h"
#include "engine/product.h"
#include "simulation/bootstrap.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

namespace tarvodex::cli {

namespace {

constexpr const char* kUsageLine =
    "Usage: tarvodex-cli --subjects N [--label TEXT]\n"
    "                    [--format report|summary|csv|tsv|json|methods] [--quiet]\n"
    "                    [--random FILE [--random-column NAME|NUMBER] [--decimal-comma]]\n"
    "                    [--data FILE [--columns NAME,...] [--missing listwise|pairwise|fiml]\n"
    "                     [--missing-code TEXT] [--correlation pearson|spearman|polychoric]\n"
    "                     [--permute]] [--matrix FILE]\n"
    "                    [--simulate [--variables P] [--replications R]\n"
    "                     [--criterion mean|crawford|PERCENT] [--seed S] [--analysis pca|factor]]\n"
    "                    [--interval asymptotic|log|bootstrap [--resamples B]] [--level PERCENT]\n"
    "                    [--divisor n|n-1] [--methods FILE] [--threads N]\n"
    "                    [--plot FILE.svg|FILE.png|FILE.pdf [--plot-size WxH(cm|mm|in)]\n"
    "                     [--plot-dpi DPI] [--plot-font-size POINTS]] [FILE|-]\n";

std::string VersionText() {
    return "tarvodex-cli " + std::to_string(engine::kMajorVersion) + "." +
           std::to_string(engine::kMinorVersion) + "." + std::to_string(engine::kBugVersion);
}

constexpr const char* kSimulateUsageLine =
    "Usage: tarvodex-cli simulate --subjects N --variables P [--replications R]\n"
    "                    [--criterion mean|crawford|PERCENT] [--seed S] [--analysis pca|factor]\n"
    "                    [--format csv|tsv|json] [--threads N] [--quiet]\n";

constexpr const char* kFitUsageLine =
    "Usage: tarvodex-cli fit (--data FILE | --matrix FILE --subjects N) --factors K\n"
    "                    [--columns NAMES] [--missing-code TEXT]\n"
    "                    [--missing listwise|pairwise|fiml] [--compare]\n"
    "                    [--correlation pearson|spearman|polychoric] [--decimal-comma]\n"
    "                    [--method ml|minres | --estimator wlsmv|ulsmv]\n"
    "                    [--rotate NAME] [--starts N] [--seed S]\n"
    "                    [--kaiser on|off] [--gamma G] [--cut C] [--bootstrap B]\n"
    "                    [--scores FILE [--score-method regression|bartlett|tenberge|ebm]]\n"
    "                    [--format json|table|lavaan] [--threads N] [--quiet]\n";

CommandLine UsageError(const std::string& problem, const char* usage = kUsageLine) {
    CommandLine line;
    line.ExitCode = kExitUsage;
    const char* command = usage == kUsageLine ? "" : usage == kFitUsageLine ? "fit " : "simulate ";
    line.Error = "tarvodex-cli: " + problem + "\n" + usage + "Run tarvodex-cli " + command +
                 "--help for more.\n";
    return line;
}

// The report is the window's fixed 95% asymptotic report: it has no column for other intervals
// or for random eigenvalues.
std::string ReportConflict(const CliOptions& options) {
    const bool printsOutput = options.PlotFile.empty() || options.FormatGiven;
    if (options.Format != OutputFormat::Report || !printsOutput)
        return "";
    if (!options.RandomFile.empty() || options.Simulate || options.Permute)
        return "the report has no random eigenvalues; choose --format summary, csv, tsv or json";
    const engine::IntervalSettings defaults;
    if (options.Settings.Method != defaults.Method || options.Settings.Level != defaults.Level ||
        options.Settings.Divisor != defaults.Divisor)
        return "the report shows the 95% asymptotic interval with divisor n; choose --format "
               "summary, "
               "csv, tsv or json for other intervals";
    return "";
}

template <typename Value> using Choice = std::pair<std::string_view, Value>;

constexpr Choice<OutputFormat> kFormats[] = {
    {"report", OutputFormat::Report},   {"csv", OutputFormat::Csv},
    {"tsv", OutputFormat::Tsv},         {"json", OutputFormat::Json},
    {"methods", OutputFormat::Methods}, {"summary", OutputFormat::Summary}};
constexpr Choice<engine::IntervalMethod> kMethods[] = {
    {"asymptotic", engine::IntervalMethod::Asymptotic},
    {"log", engine::IntervalMethod::Log},
    {"bootstrap", engine::IntervalMethod::Bootstrap}};
constexpr Choice<engine::DivisorChoice> kDivisors[] = {
    {"n", engine::DivisorChoice::Subjects}, {"n-1", engine::DivisorChoice::SubjectsLessOne}};

// Sets `value` to the choice named `text`, or says which names the option takes.
template <typename Value, std::size_t Count>
bool Choose(std::string_view option, const std::string& text, const Choice<Value> (&choices)[Count],
            Value& value, std::string& problem) {
    std::string names;
    for (const auto& [name, choice] : choices) {
        if (name == text) {
            value = choice;
            return true;
        }
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    problem = std::string(option) + ": \"" + text + "\" is not one of " + names;
    return false;
}

bool ReadWholeNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// Whether `path` ends in one of the plot types, or in `only` alone where that is given.
bool EndsWithPlotType(std::string_view path, std::string_view only = {}) {
    if (path.size() < 4)
        return false;
    std::string ending(path.substr(path.size() - 4));
    for (char& c : ending)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (!only.empty())
        return ending == only;
    return ending == ".svg" || ending == ".png" || ending == ".pdf";
}

// --threads, which every command takes: the replications, resamples and draws run on at most this
// many threads.
void AddThreadsOption(CLI::App& app, std::string& text) {
    app.add_option("--threads", text,
                   "Most threads to run on (default: one per core this program may use)")
        ->type_name("N");
}

std::string ReadThreads(const std::string& text, unsigned& threads) {
    const char* end = text.data() + text.size();
    if (text.empty())
        return {};
    const auto [stop, error] = std::from_chars(text.data(), end, threads);
    if (error != std::errc() || stop != end || threads < 1)
        return "--threads: give a whole number of threads, at least 1";
    return {};
}

} // namespace

bool AsksForPlot(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            return false;
        if (arg == "--plot" || arg.starts_with("--plot="))
            return true;
    }
    return false;
}

// Parses a subcommand's arguments: nothing when they are good, else what to print and the exit
// code (its help, or a usage error).
std::optional<CommandLine> ParseSubcommand(CLI::App& app, int argc, const char* const* argv,
                                           const char* usage) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        CommandLine line;
        line.Output = app.help();
        return line;
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what(), usage);
    }
    return std::nullopt;
}

// `tarvodex-cli simulate …`: the random eigenvalues alone, for other tools.
CommandLine ParseSimulateCommand(int argc, const char* const* argv) {
    CommandLine line;
    CliOptions& options = line.Options;
    options.SimulateCommand = true;
    options.Simulate = true;
    options.Format = OutputFormat::Csv;
    CLI::App app{"Random eigenvalues of a parallel analysis of normal data, simulated from the "
                 "number of subjects and of variables.",
                 "tarvodex-cli simulate"};
    app.allow_windows_style_options(false);
    app.get_formatter()->column_width(30);
    app.add_flag("-q,--quiet", options.Quiet,
                 "No progress lines on standard error (shown on long runs, also into a log)");
    app.add_option("-n,--subjects", options.SubjectText, "Number of subjects (at least 4)")
        ->required()
        ->type_name("N");
    SimulationTexts simulation;
    AddSimulationOptions(app, simulation, "required");
    std::string format = "csv";
    app.add_option("-f,--format", format, "Output: csv (default), tsv or json")
        ->type_name("FORMAT");
    std::string threads;
    AddThreadsOption(app, threads);
    if (auto stop = ParseSubcommand(app, argc, argv, kSimulateUsageLine))
        return *stop;
    if (const std::string problem = ReadThreads(threads, options.Threads); !problem.empty())
        return UsageError(problem, kSimulateUsageLine);
    if (const std::string problem = SubjectCountProblem(options.SubjectText); !problem.empty())
        return UsageError("--subjects: " + problem, kSimulateUsageLine);
    if (IsBeyondCount(options.SubjectText))
        return UsageError("--subjects: " + options.SubjectText +
                              " is more subjects than this program can count",
                          kSimulateUsageLine);
    options.Simulation.Subjects = engine::ReadSubjectCount(options.SubjectText);
    if (options.Simulation.Subjects < 4)
        return UsageError("--subjects: a parallel analysis needs at least 4 subjects",
                          kSimulateUsageLine);
    std::optional<std::size_t> variables;
    if (const std::string problem =
            ReadSimulationOptions(simulation, options.Simulation, variables);
        !problem.empty())
        return UsageError(problem, kSimulateUsageLine);
    if (!variables)
        return UsageError("--variables is required", kSimulateUsageLine);
    options.Simulation.Variables = *variables;
    constexpr Choice<OutputFormat> kTableFormats[] = {
        {"csv", OutputFormat::Csv}, {"tsv", OutputFormat::Tsv}, {"json", OutputFormat::Json}};
    std::string problem;
    if (!Choose("--format", format, kTableFormats, options.Format, problem))
        return UsageError(problem, kSimulateUsageLine);
    if (const std::string invalid = simulation::SimulationProblem(options.Simulation);
        !invalid.empty())
        return UsageError(invalid, kSimulateUsageLine);
    line.Run = true;
    return line;
}

// `tarvodex-cli fit …`: the maximum likelihood factor fit of a data file, as JSON for scripts.
CommandLine ParseFitCommand(int argc, const char* const* argv) {
    CommandLine line;
    CliOptions& options = line.Options;
    options.FitCommand = true;
    options.Format = OutputFormat::Json;
    CLI::App app{"The exploratory factor analysis of a data file's correlation matrix with K "
                 "factors: the rotated loadings, factor correlations, communalities, the fit "
                 "(chi-square, RMSEA with its 90% interval, TLI, CFI, SRMR, BIC) and each "
                 "scale's alpha and omega, as JSON or as a table.",
                 "tarvodex-cli fit"};
    app.allow_windows_style_options(false);
    app.get_formatter()->column_width(30);
    app.add_flag("-q,--quiet", options.Quiet,
                 "No progress lines on standard error (shown on long runs, also into a log)");
    DataTexts data;
    const DataOptionDeclarations declared = AddDataOptions(app, options, data);
    // As in the retention command: a correlation matrix has no variables to choose, no cells to
    // read as missing and no correlation to choose.
    for (CLI::Option* option : {declared.Columns, declared.MissingCode, declared.Correlation})
        option->needs(declared.Data);
    app.add_option("--factors", options.FitFactors, "Number of factors (0: independence model)")
        ->required()
        ->type_name("K");
    std::string method;
    app.add_option("--method", method, "ml: maximum likelihood (default); minres: minimum residual")
        ->type_name("ml|minres");
    std::string estimator;
    app.add_option("--estimator", estimator,
                   "For ordinal items: wlsmv (diagonally weighted least squares) or ulsmv "
                   "(unweighted) of the polychoric correlations, with the mean-and-variance "
                   "adjusted chi-square and scaled and robust RMSEA, CFI and TLI, as lavaan's; "
                   "implies --correlation polychoric")
        ->type_name("wlsmv|ulsmv");
    app.add_flag("--compare", options.CompareWithNext,
                 "Also test K against K + 1 factors: the chi-square difference of the two maximum "
                 "likelihood fits, its df and p");
    std::string rotation = "oblimin";
    app.add_option("--rotate", rotation,
                   "oblimin (default), geomin-q, promax (psych's fa), promax-stats "
                   "(stats::promax) (oblique); varimax, quartimax, geomin-t (orthogonal); none")
        ->type_name("NAME");
    app.add_option("--starts", options.Rotation.RandomStarts,
                   "Starts of the rotation, the unrotated solution first (default 50)")
        ->type_name("N");
    app.add_option("--seed", options.Rotation.Seed, "Seed of the random starts (default 1)")
        ->type_name("S");
    std::string kaiser;
    app.add_option(
           "--kaiser", kaiser,
           "Kaiser normalisation (default: on for varimax and both promaxes, off otherwise)")
        ->type_name("on|off");
    app.add_option("--gamma", options.Rotation.ObliminGamma,
                   "Oblimin's gamma (default 0: quartimin)")
        ->type_name("G");
    app.add_option("--cut", options.LoadingCut,
                   "Smallest loading that puts an item in a scale (default 0.30)")
        ->type_name("C");
    std::string resamples;
    app.add_option("--bootstrap", resamples,
                   "Basic bootstrap intervals of the loadings and factor correlations from B "
                   "resamples of the data's rows (seeded by --seed)")
        ->type_name("B");
    app.add_option("--scores", options.ScoresFile,
                   "Save the factor scores of the data's rows to this CSV file")
        ->type_name("FILE");
    std::string scoreMethod;
    app.add_option("--score-method", scoreMethod,
                   "regression (default, Thurstone), bartlett, tenberge (ten Berge's, keeping "
                   "the factors' correlations) or ebm (empirical Bayes modal, of a WLSMV or "
                   "ULSMV solution's ordinal items)")
        ->type_name("NAME");
    std::string format = "json";
    app.add_option("--format", format,
                   "json (default), table, or lavaan (the structure as lavaan model syntax)")
        ->type_name("json|table|lavaan");
    std::string threads;
    AddThreadsOption(app, threads);
    if (auto stop = ParseSubcommand(app, argc, argv, kFitUsageLine))
        return *stop;
    if (const std::string problem = ReadThreads(threads, options.Threads); !problem.empty())
        return UsageError(problem, kFitUsageLine);
    if (options.DataFile.empty() == options.MatrixFile.empty())
        return UsageError(options.DataFile.empty() ? "--data or --matrix is required"
                                                   : "--data and --matrix: give one of them",
                          kFitUsageLine);
    if (!options.MatrixFile.empty()) {
        if (options.SubjectText.empty())
            return UsageError("--matrix needs --subjects: the number of subjects the matrix came "
                              "from",
                              kFitUsageLine);
        if (const std::string problem = SubjectCountProblem(options.SubjectText); !problem.empty())
            return UsageError("--subjects: " + problem, kFitUsageLine);
    } else if (!options.SubjectText.empty()) {
        return UsageError("--subjects: the data give the number of subjects; it goes with "
                          "--matrix",
                          kFitUsageLine);
    }
    if (options.FitFactors < 0)
        return UsageError("--factors: give 0 or more factors", kFitUsageLine);
    if (const std::string problem = ReadMissing(data.Missing, options); !problem.empty())
        return UsageError(problem, kFitUsageLine);
    if (!data.Missing.empty() && !options.MatrixFile.empty())
        return UsageError("--missing: a correlation matrix has no missing values; it goes with "
                          "--data",
                          kFitUsageLine);
    if (const auto chosen = factor::FitMethodFromName(method.empty() ? "ml" : method))
        options.FitMethod = *chosen;
    else
        return UsageError("--method: \"" + method + "\" is not one of ml, minres", kFitUsageLine);
    if (!estimator.empty()) {
        const auto chosen = factor::OrdinalEstimatorFromName(estimator);
        if (!chosen)
            return UsageError("--estimator: \"" + estimator + "\" is not one of wlsmv, ulsmv",
                              kFitUsageLine);
        // What the least squares fit of ordinal items' rows cannot go with.
        const char* refusal = nullptr;
        if (!method.empty())
            refusal = "--estimator and --method: give one of them";
        else if (!options.MatrixFile.empty())
            refusal = "--estimator: WLSMV and ULSMV need the items' rows, not a correlation "
                      "matrix: give --data";
        else if (!data.Correlation.empty() && data.Correlation != "polychoric")
            refusal = "--estimator: WLSMV and ULSMV fit polychoric correlations; leave out "
                      "--correlation or choose polychoric";
        else if (options.Pairwise || options.FullInformation)
            refusal = "--estimator: WLSMV and ULSMV need complete rows; choose --missing listwise";
        else if (options.FitFactors == 0)
            refusal = "--estimator: give at least one factor";
        else if (options.CompareWithNext)
            refusal = "--compare: the chi-square difference test compares maximum likelihood "
                      "fits; leave out --estimator";
        if (refusal != nullptr)
            return UsageError(refusal, kFitUsageLine);
        options.FitMethod = *chosen;
        data.Correlation = "polychoric";
    }
    if (options.CompareWithNext && options.FitMethod != factor::FitMethod::MaximumLikelihood)
        return UsageError("--compare: the chi-square difference test compares maximum "
                          "likelihood fits; leave out --method minres",
                          kFitUsageLine);
    if (const auto chosen = factor::RotationMethodFromName(rotation))
        options.Rotation.Method = *chosen;
    else
        return UsageError("--rotate: \"" + rotation +
                              "\" is not one of none, varimax, quartimax, oblimin, geomin-t, "
                              "geomin-q, promax, promax-stats",
                          kFitUsageLine);
    if (options.Rotation.RandomStarts < 1 || options.Rotation.RandomStarts > 10000)
        return UsageError("--starts: give 1 to 10000 starts", kFitUsageLine);
    if (kaiser == "on" || kaiser == "off")
        options.Rotation.KaiserNormalisation = kaiser == "on";
    else if (!kaiser.empty())
        return UsageError("--kaiser: \"" + kaiser + "\" is not one of on, off", kFitUsageLine);
    if (!(options.LoadingCut >= 0.0 && options.LoadingCut < 1.0))
        return UsageError("--cut: give a loading from 0 to below 1", kFitUsageLine);
    if (!resamples.empty()) {
        double count = 0;
        if (!ReadWholeNumber(resamples, count) ||
            count != static_cast<double>(static_cast<std::size_t>(count)) ||
            count < static_cast<double>(simulation::kFewestResamples) ||
            count > static_cast<double>(simulation::kMostResamples))
            return UsageError("--bootstrap: give a whole number from 100 to 100000", kFitUsageLine);
        if (!options.MatrixFile.empty())
            return UsageError("--bootstrap resamples the data's rows, which a correlation matrix "
                              "does not have: give --data",
                              kFitUsageLine);
        if (options.Pairwise)
            return UsageError("--missing pairwise: the bootstrap resamples whole rows, so it "
                              "needs complete ones; choose --missing listwise",
                              kFitUsageLine);
        if (factor::IsOrdinalEstimator(options.FitMethod))
            return UsageError("--bootstrap refits by maximum likelihood or minimum residual; "
                              "leave out --estimator",
                              kFitUsageLine);
        options.SolutionResamples = static_cast<std::size_t>(count);
    }
    if (!scoreMethod.empty()) {
        if (scoreMethod == "ebm")
            options.EbmScores = true;
        else if (const auto chosen = factor::ScoreMethodFromName(scoreMethod))
            options.ScoreMethod = *chosen;
        else
            return UsageError("--score-method: \"" + scoreMethod +
                                  "\" is not one of regression, bartlett, tenberge, ebm",
                              kFitUsageLine);
        if (options.EbmScores && !factor::IsOrdinalEstimator(options.FitMethod))
            return UsageError("--score-method ebm scores ordinal items by the thresholds and "
                              "loadings of a WLSMV or ULSMV solution: add --estimator wlsmv or "
                              "--estimator ulsmv",
                              kFitUsageLine);
        if (options.ScoresFile.empty())
            return UsageError("--score-method goes with --scores FILE", kFitUsageLine);
    }
    if (!options.ScoresFile.empty() && !options.MatrixFile.empty())
        return UsageError("--scores needs the data's rows, which a correlation matrix does not "
                          "have: give --data",
                          kFitUsageLine);
    if (format == "table")
        options.Format = OutputFormat::Report;
    else if (format == "lavaan")
        options.FitLavaan = true;
    else if (format != "json")
        return UsageError("--format: \"" + format + "\" is not one of json, table, lavaan",
                          kFitUsageLine);
    options.Columns = data.Columns;
    if (const std::string problem = ReadCorrelation(data.Correlation, options.Correlation);
        !problem.empty())
        return UsageError(problem, kFitUsageLine);
    if (options.FullInformation) {
        // The full-information fit is the maximum likelihood one of continuous data, fitted to
        // the rows themselves; what needs complete rows or a correlation matrix does not apply.
        const char* refusal = nullptr;
        if (options.Correlation != analysis::Correlation::Pearson)
            refusal = "--missing fiml: the full-information fit is for continuous data with "
                      "Pearson correlations; for ordinal items with missing values choose "
                      "--missing pairwise (each polychoric correlation from the rows its two "
                      "items share) or listwise";
        else if (options.FitMethod != factor::FitMethod::MaximumLikelihood)
            refusal = "--missing fiml: the full-information fit is maximum likelihood; leave out "
                      "--method minres";
        else if (options.FitFactors == 0)
            refusal = "--missing fiml: give at least one factor";
        else if (options.SolutionResamples > 0 || !options.ScoresFile.empty() ||
                 options.CompareWithNext)
            refusal = "--missing fiml: --bootstrap, --scores and --compare need complete rows; "
                      "choose --missing listwise";
        if (refusal != nullptr)
            return UsageError(refusal, kFitUsageLine);
    }
    line.Run = true;
    return line;
}

bool ReadModelCriteria(const std::string& text, analysis::ModelCriteriaChoice& choice,
                       std::string& problem) {
    if (text == "all") {
        choice = analysis::ModelCriteriaChoice::All();
        return true;
    }
    choice = {};
    if (text == "none")
        return true;
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (name == "nest")
            choice.Nest = true;
        else if (name == "cd")
            choice.ComparisonData = true;
        else if (name == "hull")
            choice.Hull = true;
        else if (name == "smt")
            choice.SequentialTest = true;
        else {
            problem = "\"" + std::string(name) + "\" is not one of all, none, nest, cd, hull, smt";
            return false;
        }
        if (comma == std::string_view::npos)
            return true;
        rest.remove_prefix(comma + 1);
    }
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    if (argc > 1 && std::string_view(argv[1]) == "simulate")
        return ParseSimulateCommand(argc - 1, argv + 1);
    if (argc > 1 && std::string_view(argv[1]) == "fit")
        return ParseFitCommand(argc - 1, argv + 1);
    CommandLine line;
    CliOptions& options = line.Options;
    CLI::App app{"Confidence intervals for the eigenvalues of a principal components or common "
                 "factor analysis, and how many components to keep by parallel analysis.",
                 "tarvodex-cli"};
    app.set_version_flag("--version", VersionText());
    // On Windows CLI11 would read "/name" as an option; a path may start with a slash there too.
    app.allow_windows_style_options(false);
    app.get_formatter()->column_width(30);
    app.add_flag("-q,--quiet", options.Quiet,
                 "No progress lines on standard error (shown on long runs, also into a log)");

    DataTexts dataTexts;
    const DataOptionDeclarations declared = AddDataOptions(app, options, dataTexts);
    CLI::Option* data = declared.Data;
    for (CLI::Option* option :
         {declared.Columns, declared.Missing, declared.MissingCode, declared.Correlation})
        option->needs(data);
    std::string criteria;
    app.add_option("--criteria", criteria,
                   "Criteria on fitted factor models, from the data: all (the default with a "
                   "random source), none (the default without one), or a comma-separated list of "
                   "nest, cd (comparison data), hull, smt (sequential chi-square test)")
        ->type_name("LIST");
    app.add_flag("--permute", options.Permute,
                 "Random eigenvalues from the data, each column shuffled on its own")
        ->needs(data);
    std::string label;
    app.add_option("--label", label, "Label line of the report (at most 49 characters)")
        ->type_name("TEXT");
    std::string format = "report";
    app.add_option("-f,--format", format,
                   "Output: report (default where it can hold the result), summary (for a "
                   "person: the recommendation, the eigenvalues and every criterion; the default "
                   "with random eigenvalues or other intervals), csv, tsv, json, or methods (the "
                   "methods paragraph that the retention window copies)")
        ->type_name("FORMAT");
    app.add_option("--methods", options.MethodsFile,
                   "Also write the methods paragraph to this file")
        ->type_name("FILE");
    auto* random = app.add_option("-r,--random", options.RandomFile,
                                  "Random eigenvalues from parallel analysis, to compare with")
                       ->type_name("FILE");
    app.add_option("--random-column", options.RandomColumn,
                   "Column of a random-eigenvalue table, by header name or number")
        ->needs(random)
        ->type_name("NAME|NUMBER");
    std::string method = "asymptotic";
    app.add_option("--interval", method,
                   "Interval: asymptotic (default, as the report), log, or bootstrap (with --data)")
        ->type_name("METHOD");
    std::string resamples;
    app.add_option("--resamples", resamples,
                   "Bootstrap resamples of the data's rows (default 1000, from 100 to 100000)")
        ->type_name("B");
    std::string level;
    app.add_option("--level", level, "Confidence level in percent (default 95)")
        ->type_name("PERCENT");
    std::string divisor = "n";
    app.add_option("--divisor", divisor,
                   "Divisor of the standard error: n (default, as the report) or n-1")
        ->type_name("n|n-1");
    app.add_option("--plot", options.PlotFile,
                   "Also draw the scree plot into FILE (.svg, .png or .pdf); standard output then "
                   "stays empty unless --format is given")
        ->type_name("FILE");
    std::string plotSize;
    app.add_option("--plot-size", plotSize,
                   "Figure size: 8.5x6.5cm (default, a journal's column), 85x65mm or 3.5x2.5in")
        ->needs("--plot")
        ->type_name("WxH");
    std::string plotDpi;
    app.add_option("--plot-dpi", plotDpi, "Resolution of a PNG plot (default 300)")
        ->needs("--plot")
        ->type_name("DPI");
    std::string plotFontSize;
    app.add_option("--plot-font-size", plotFontSize, "Font size of the plot in points (default 8)")
        ->needs("--plot")
        ->type_name("POINTS");
    app.add_flag("--simulate", options.Simulate,
                 "Random eigenvalues from a parallel analysis simulated here, from N and p");
    SimulationTexts simulation;
    AddSimulationOptions(app, simulation, "default: the number of eigenvalues given");
    std::string threads;
    AddThreadsOption(app, threads);
    app.add_option("FILE", options.EigenvalueFile,
                   "Observed eigenvalues, one per line (default or -: standard input)")
        ->type_name("");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        line.Output = app.help();
        return line;
    } catch (const CLI::CallForVersion&) {
        line.Output = VersionText() + "\n";
        return line;
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }

    std::string problem = ReadThreads(threads, options.Threads);
    if (!problem.empty())
        return UsageError(problem);
    if (!Choose("--format", format, kFormats, options.Format, problem) ||
        !Choose("--interval", method, kMethods, options.Settings.Method, problem) ||
        !Choose("--divisor", divisor, kDivisors, options.Settings.Divisor, problem))
        return UsageError(problem);
    options.FormatGiven = app.count("--format") > 0;
    if (!options.PlotFile.empty() && !EndsWithPlotType(options.PlotFile))
        return UsageError("--plot: the file name must end in .svg, .png or .pdf");
#ifndef TARVODEX_PLOT_SVG
    if (!options.PlotFile.empty() && EndsWithPlotType(options.PlotFile, ".svg"))
        return UsageError("--plot: this build draws PNG and PDF files, not SVG (the Windows build "
                          "has no SVG writer); give the file name the ending .png or .pdf");
#endif
    if (!options.MatrixFile.empty() && options.SubjectText.empty())
        return UsageError("--matrix needs --subjects: the number of subjects the matrix came from");
    if (const std::string subjects = SubjectCountProblem(options.SubjectText);
        options.DataFile.empty() && !subjects.empty())
        return UsageError("--subjects: " + subjects);
    // Read with from_chars: the nearest double to the text, as the engine reads every number.
    if (!level.empty() && !ReadWholeNumber(level, options.Settings.Level))
        return UsageError("--level: \"" + level + "\" is not a number");
    if (!plotSize.empty()) {
        if (const std::string problem = ReadFigureSize(plotSize, options.Figure); !problem.empty())
            return UsageError("--plot-size: " + problem);
    }
    if (!plotDpi.empty() && (!ReadWholeNumber(plotDpi, options.Figure.Dpi) ||
                             !(options.Figure.Dpi >= kFewestDpi && options.Figure.Dpi <= kMostDpi)))
        return UsageError("--plot-dpi: give a resolution from 72 to 2400");
    if (!plotFontSize.empty() && (!ReadWholeNumber(plotFontSize, options.Figure.FontPoints) ||
                                  !(options.Figure.FontPoints >= kSmallestFontPoints &&
                                    options.Figure.FontPoints <= kLargestFontPoints)))
        return UsageError("--plot-font-size: give a size from 4 to 36 points");
    if (!engine::IsLevelInRange(options.Settings.Level))
        return UsageError("--level: the level must be from 50 to 99.9 percent");
    options.Label = engine::JoinLabelLines(label);
    if (engine::CharacterCount(options.Label) > engine::kLabelMaxLength)
        return UsageError("--label: at most " + std::to_string(engine::kLabelMaxLength) +
                          " characters");
    options.Columns = dataTexts.Columns;
    if (const std::string invalid = ReadCorrelation(dataTexts.Correlation, options.Correlation);
        !invalid.empty())
        return UsageError(invalid);
    if (!criteria.empty() && !ReadModelCriteria(criteria, options.ModelCriteria, problem))
        return UsageError("--criteria: " + problem);
    // A run without a random source stays quick (the eigenvalues, their intervals, Kaiser, MAP):
    // the criteria on fitted models, comparison data above all, come by default with a random
    // source, or when named.
    if (criteria.empty() && !options.Simulate && !options.Permute && options.RandomFile.empty())
        options.ModelCriteria = {};
    if (const std::string invalid = ReadMissing(dataTexts.Missing, options); !invalid.empty())
        return UsageError(invalid);
    const bool bootstrap = options.Settings.Method == engine::IntervalMethod::Bootstrap;
    if (!options.MatrixFile.empty()) {
        if (!options.DataFile.empty())
            return UsageError("--data and --matrix: give one of them");
        if (!options.EigenvalueFile.empty())
            return UsageError("--matrix gives the eigenvalues: give no eigenvalue file with it");
        if (bootstrap || options.Permute)
            return UsageError("--matrix: the permutation and the bootstrap resample the data's "
                              "rows, which a correlation matrix does not have; choose --simulate");
        if (!dataTexts.Correlation.empty())
            return UsageError("--correlation: a correlation matrix is analysed as it is given");
    }
    if (bootstrap && options.DataFile.empty())
        return UsageError("--interval bootstrap resamples the rows of a data file: give --data");
    if (!resamples.empty()) {
        double count = 0;
        if (!bootstrap)
            return UsageError("--resamples needs --interval bootstrap");
        if (!ReadWholeNumber(resamples, count) ||
            count != static_cast<double>(static_cast<std::size_t>(count)) ||
            count < static_cast<double>(simulation::kFewestResamples) ||
            count > static_cast<double>(simulation::kMostResamples))
            return UsageError("--resamples: give a whole number from 100 to 100000");
        options.Resamples = static_cast<std::size_t>(count);
    }
    if (options.Pairwise && (bootstrap || options.Permute))
        return UsageError("--missing pairwise: the permutation and the bootstrap resample whole "
                          "rows, so they need complete ones; choose --missing listwise");
    if (options.FullInformation && (bootstrap || options.Permute))
        return UsageError("--missing fiml: the permutation and the bootstrap resample whole "
                          "rows, so they need complete ones; choose --missing listwise");
    if (options.FullInformation && options.Correlation == analysis::Correlation::Polychoric)
        return UsageError("--missing fiml is for continuous data: for ordinal items with missing "
                          "values choose --correlation polychoric with --missing pairwise, or "
                          "--missing listwise");
    if (options.FullInformation && options.Correlation == analysis::Correlation::Spearman)
        return UsageError("--missing fiml models the values, not their ranks: choose "
                          "--correlation pearson with it, or --missing pairwise or listwise "
                          "with --correlation spearman");
    if (options.DataFile.empty() && options.SubjectText.empty())
        return UsageError("--subjects is required (or --data FILE)");
    if (!options.DataFile.empty() &&
        (!options.SubjectText.empty() || !options.EigenvalueFile.empty()))
        return UsageError("--data gives the subjects and the eigenvalues: give neither --subjects "
                          "nor an eigenvalue file with it");
    if (options.DecimalComma && options.RandomFile.empty() && options.DataFile.empty() &&
        options.MatrixFile.empty())
        return UsageError("--decimal-comma needs --random, --data or --matrix");
    std::optional<std::size_t> variables;
    if (const std::string problem =
            ReadSimulationOptions(simulation, options.Simulation, variables);
        !problem.empty())
        return UsageError(problem);
    options.SimulationVariables = variables;
    if (options.Permute && (options.Simulate || !options.RandomFile.empty()))
        return UsageError("--permute, --simulate and --random: choose one source of random "
                          "eigenvalues");
    const bool simulationOptions =
        !simulation.Variables.empty() || !simulation.Replications.empty() ||
        !simulation.Criterion.empty() || !simulation.Seed.empty() || !simulation.Analysis.empty();
    if (simulationOptions && !options.Simulate && !options.Permute &&
        !(bootstrap && simulation.Variables.empty() && simulation.Replications.empty() &&
          simulation.Criterion.empty() && simulation.Analysis.empty()))
        return UsageError("--variables, --replications, --criterion, --seed and --analysis need "
                          "--simulate or --permute (--seed also serves --interval bootstrap)");
    if (options.Simulate && !options.RandomFile.empty())
        return UsageError("--simulate and --random: choose one source of random eigenvalues");
    const auto fromStandardInput = [](const std::string& path) {
        return path.empty() || path == "-";
    };
    if (options.RandomFile == "-" && fromStandardInput(options.EigenvalueFile))
        return UsageError("--random -: the random and the observed eigenvalues cannot both come "
                          "from standard input; give one of them as a file");
    // Where the fixed report has no room for the result, a summary is the default; a report
    // asked for by name is refused with the reason.
    if (const std::string conflict = ReportConflict(options); !conflict.empty()) {
        if (options.FormatGiven)
            return UsageError(conflict);
        options.Format = OutputFormat::Summary;
    }
    line.Run = true;
    return line;
}

} // namespace tarvodex::cli
