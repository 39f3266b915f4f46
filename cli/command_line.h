// SPDX-License-Identifier: GPL-3.0-or-later
// The options of tarvodex-cli, read with CLI11.
#pragma once

#include "analysis/model_criteria.h"
#include "analysis/prepared_data.h"
#include "cli/figure_options.h"
#include "engine/retention.h"
#include "factor/factor_scores.h"
#include "factor/reliability.h"
#include "factor/solution.h"
#include "simulation/parallel_analysis.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvodex::cli {

// Summary: for a person; the default where the fixed report cannot hold the result.
enum class OutputFormat { Report, Csv, Tsv, Json, Methods, Summary };

struct CliOptions {
    std::string SubjectText; // read by the Calculate rules, so bad counts get its message
    std::string Label;       // line breaks already made spaces
    OutputFormat Format = OutputFormat::Report;
    std::string MethodsFile; // --methods: the methods paragraph written here too
    std::string RandomFile;  // empty: no random eigenvalues
    std::string RandomColumn;
    bool DecimalComma = false;
    engine::IntervalSettings Settings;
    std::string EigenvalueFile; // empty or "-": standard input
    std::string PlotFile;       // also draw the scree plot here (.svg, .png or .pdf)
    FigureOptions Figure;       // its size, font size and PNG resolution
    bool Quiet = false;         // --quiet: no progress lines on standard error
    bool FitLavaan = false;     // fit --format lavaan: the structure as lavaan model syntax
    bool FormatGiven = false;   // with --plot, standard output stays empty unless --format is given
    // A simulated parallel analysis in place of --random (subjects set when the count is read);
    // with SimulateCommand, the random eigenvalues alone are the output.
    bool Simulate = false;
    bool SimulateCommand = false;
    simulation::SimulationSettings Simulation;
    std::optional<std::size_t> SimulationVariables; // default: the number of eigenvalues
    // A data file in place of the subject count and the eigenvalues.
    std::string DataFile;
    // `fit`: a correlation matrix file in place of the data (with SubjectText for N).
    std::string MatrixFile;
    std::vector<std::string> Columns;
    std::string MissingCode;
    bool Permute = false; // random eigenvalues by shuffling the data's columns
    analysis::Correlation Correlation = analysis::Correlation::Pearson; // of the data
    bool Pairwise = false;        // pairwise deletion of missing values in place of listwise
    bool FullInformation = false; // full-information ML (the EM estimate) with every row that
                                  // has a value
    // --interval bootstrap: resamples of the data's rows (seeded by --seed).
    std::size_t Resamples = 1000;
    // --criteria: which criteria on fitted factor models run (they need --data).
    analysis::ModelCriteriaChoice ModelCriteria = analysis::ModelCriteriaChoice::All();
    // `tarvodex-cli fit`: the rotated solution of FitFactors factors, with its fit and the
    // reliability of its scales; as JSON (Format Json) or as a table (Format Report).
    bool FitCommand = false;
    int FitFactors = 0;
    factor::FitMethod FitMethod = factor::FitMethod::MaximumLikelihood;
    factor::RotationSettings Rotation;
    double LoadingCut = factor::kDefaultLoadingCut;
    std::size_t SolutionResamples = 0; // fit --bootstrap: 0 for none
    bool CompareWithNext = false;      // fit --compare: the χ² difference test of K against K + 1
    unsigned Threads = 0;              // --threads: at most this many; 0 for one per usable core
    // fit --scores: the data's factor scores saved to this CSV file (empty: none), by this method.
    std::string ScoresFile;
    factor::ScoreMethod ScoreMethod = factor::ScoreMethod::Regression;
    bool EbmScores = false; // --score-method ebm: empirical Bayes modal scores in place of those
};

// "all", "none" or a comma-separated list of nest, cd, hull and smt; false with a message for
// anything else.
bool ReadModelCriteria(const std::string& text, analysis::ModelCriteriaChoice& choice,
                       std::string& problem);

// What the command line asks for: run with the options, or stop at once with an exit code and
// the text for standard output (help, version) or standard error (a usage error).
struct CommandLine {
    bool Run = false;
    int ExitCode = 0;
    std::string Output;
    std::string Error;
    CliOptions Options;
};

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitBadData = 1;
inline constexpr int kExitUsage = 2;

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Whether the arguments ask for a plot; checked before anything else is read, so that the
// program that draws plots can take over with standard input untouched.
bool AsksForPlot(int argc, const char* const* argv);

} // namespace tarvodex::cli
