// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/pipeline.h"

#include "analysis/recommendation.h"
#include "analysis/request_checks.h"
#include "analysis/runner.h"
#include "engine/number_format.h"
#include "engine/version.h"
#include "simulation/ordinal_analysis.h"
#include "simulation/permutation.h"

#include <cmath>
#include <numeric>

namespace tarvodex::analysis {

namespace {

// Typed eigenvalues come with no Data, so the pointer is tested before the kind is read.
bool IsPolychoric(const Request& request) {
    return request.Data && request.Data->Kind == Correlation::Polychoric;
}

// "tetrachoric" when every item is binary, else "polychoric".
std::string OrdinalCorrelationName(const Request& request) {
    // This reads request.Data without a test, so call it only where IsPolychoric or
    // OrdinalReference has held.
    return std::string(CorrelationName(Correlation::Polychoric, request.Data->Tetrachoric));
}

// "principal components analysis" or "common factor analysis".
std::string AnalysisName(simulation::PaAnalysis analysis) {
    return analysis == simulation::PaAnalysis::Factor ? "common factor analysis"
                                                      : "principal components analysis";
}

// The share of the values missing in the rows with any value, as "0.6%" (one decimal; "under
// 0.1%" for a few).
std::string MissingShare(const data::DataSet& data) {
    // Missing values are NaN. They are counted over all stored rows first, and the rows without
    // any value are then taken out, p values each. With 102 stored rows, 100 of them with a value,
    // and 10 variables, 26 NaNs less 20 leave 6 of 1,000 values, written "0.6%".
    const std::size_t p = data.Names.size();
    std::size_t missing = 0;
    for (const double value : data.Values)
        missing += std::isnan(value) ? 1 : 0;
    // The rows without any value are no part of N.
    missing -= (data.StoredRows - data.Rows) * p;
    // Rows and p must both be above zero here, or the share is not a number.
    const double share = static_cast<double>(missing) / static_cast<double>(data.Rows * p);
    // The share is rounded to a whole number of tenths of a percent, so 0.006 becomes 6, and the
    // text is then built from integers.
    const auto tenths = static_cast<long long>(std::llround(share * 1000.0));
    // A share that rounds to nothing would read as "0.0%" and suggest complete data, so it gets
    // its own wording.
    if (missing > 0 && tenths == 0)
        return "under 0.1%";
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

// How a data file's rows were used: "N = 2,436 rows; 364 of 2,800 rows with missing values were
// left out listwise".
std::string RowsText(const data::DataSet& data) {
    // The wording follows how missing values were treated, because Rows and RowsDropped mean
    // something different in each case. Under full information the rows counted in RowsDropped
    // have gaps but are not left out for them.
    if (data.FullInformation) {
        std::string text = "N = " + engine::WithThousands(data.Rows) +
                           " rows with any value, with full-information maximum likelihood; " +
                           engine::WithThousands(data.RowsDropped) + " of " +
                           engine::WithThousands(data.StoredRows) + " rows have missing values, " +
                           MissingShare(data) + " of the values";
        // Rows with no value at all carry no information for the estimate and are not in N; they
        // are mentioned only when there are some.
        if (data.StoredRows > data.Rows)
            text += ", and " + engine::WithThousands(data.StoredRows - data.Rows) +
                    (data.StoredRows - data.Rows == 1 ? " row" : " rows") +
                    " without any value were left out";
        return text;
    }
    // Listwise, the rows kept and the rows dropped add up to the file, such as 2,436 + 364 =
    // 2,800. Pairwise, Rows is the smallest number shared by two variables, so that sum would be
    // wrong and the stored count is used.
    const std::size_t all = data.Pairwise ? data.StoredRows : data.Rows + data.RowsDropped;
    if (data.Pairwise)
        return "N = " + engine::WithThousands(data.Rows) +
               ", the fewest rows any two variables share, with pairwise deletion (each "
               "correlation from the rows its two variables share; " +
               engine::WithThousands(data.RowsDropped) + " of " + engine::WithThousands(all) +
               " rows have missing values)";
    std::string text = "N = " + engine::WithThousands(data.Rows) + " rows";
    if (data.RowsDropped > 0)
        text += "; " + engine::WithThousands(data.RowsDropped) + " of " +
                engine::WithThousands(all) + " rows " +
                "with missing values were left out listwise";
    return text;
}

// What reduced eigenvalues are, for a common factor analysis.
std::string ReducedSentence(const ObservedValues& observed) {
    // The empty text lets the callers append this sentence without a test; the sentence brings its
    // own leading space.
    if (!observed.Reduced)
        return {};
    return " The eigenvalues are those of the reduced correlation matrix of common factor "
           "analysis, with squared multiple correlations on its diagonal; the asymptotic "
           "standard error is derived for the eigenvalues of a full matrix and not for these, "
           "so their intervals are an approximation. In Tarvodex's accuracy study of simulated "
           "data of known structure, parallel analysis of the reduced matrix found the true "
           "number of factors in 62% of the held-out data sets, that of the full matrix in 73% "
           "(with minor factors carrying 15% of the items' variance, 26% and 64%).";
}

// What full-information ML estimated and what ran on it: the EM estimate, and its matrix with the
// rows with any value as N.
std::string FullInformationSentence(const PreparedData& data, bool simulated) {
    // `simulated` adds the clause on random data sets with complete rows, which would be untrue
    // for random eigenvalues from another source.
    const std::string n = engine::WithThousands(data.Data.Rows);
    return " The means and covariances were estimated by maximum likelihood from every row with a "
           "value, missing values included, by the EM algorithm (Dempster, Laird & Rubin, 1977; "
           "converged in " +
           std::to_string(data.Em.Iterations) +
           " iterations), the full-information estimate of the saturated model (Arbuckle, 1996; "
           "Enders, 2010). The eigenvalues, their intervals and the criteria on fitted factor "
           "models come from its correlation matrix with N = " +
           n + ", the rows with any value, as the full-information fit counts them" +
           (simulated ? ", and the random data sets have as many complete rows" : "") +
           "; the matrix holds less information than " + n +
           " complete rows would, so the intervals are somewhat narrow when many values are "
           "missing.";
}

// The paragraph's opening: the software, the analysis, the variables and N; for a data file the
// correlation and its estimator, the rows used, the smoothing; and what reduced eigenvalues are.
std::string OpeningSentence(const Request& request, const ObservedValues& observed) {
    const std::string software = "Tarvodex " + std::to_string(engine::kMajorVersion) + "." +
                                 std::to_string(engine::kMinorVersion) + "." +
                                 std::to_string(engine::kBugVersion);
    const std::string variables = engine::WithThousands(observed.Variables) + " variable" +
                                  (observed.Variables == 1 ? "" : "s");
    // Typed eigenvalues say nothing about the correlations, the file or its missing values, so the
    // paragraph opens with only the analysis, the variables and N.
    if (!request.Data) {
        return software + " was used to analyse the eigenvalues of a " +
               AnalysisName(request.Analysis) + " of " + variables +
               " with N = " + engine::WithThousands(static_cast<std::size_t>(observed.Subjects)) +
               " subjects.";
    }
    const PreparedData& data = *request.Data;
    // A given matrix has no rows to describe, so this branch returns before the wording on the
    // data file and its estimator.
    if (data.FromMatrix) {
        std::string text = software + " was used to analyse the eigenvalues of a " +
                           AnalysisName(request.Analysis) + " of a given correlation matrix of " +
                           variables + " (N = " + engine::WithThousands(data.Data.Rows) + ").";
        if (data.Smoothed.Applied)
            text += " The matrix was not positive definite and was smoothed: " +
                    DescribeSmoothing(data.Smoothed) + " (Wothke, 1993).";
        return text + ReducedSentence(observed);
    }
    // The tetrachoric case is polychoric correlation with every item binary, so the name depends
    // on the flag as well as on the kind.
    const std::string kind = data.Kind == Correlation::Polychoric
                                 ? (data.Tetrachoric ? "tetrachoric" : "polychoric")
                             : data.Kind == Correlation::Spearman ? "Spearman rank"
                                                                  : "Pearson";
    std::string text = software + " was used to analyse the eigenvalues of a " +
                       AnalysisName(request.Analysis) + " of the " + kind + " correlations of " +
                       variables + " from a data file (" + RowsText(data.Data) + ").";
    if (data.Kind == Correlation::Polychoric) {
        text += std::string(data.Tetrachoric ? " The tetrachoric" : " The polychoric") +
                " correlations were estimated by the two-step method, thresholds from each "
                "item's marginal proportions and then the maximum-likelihood correlation of each "
                "pair (Olsson, 1979).";
        if (data.Smoothed.Applied)
            text += " The correlation matrix was not positive definite and was smoothed: " +
                    DescribeSmoothing(data.Smoothed) + " (Wothke, 1993).";
    }
    // The flag tells the sentence whether random data sets were simulated; permuted or given
    // random eigenvalues must not be described that way.
    if (data.FullInformation())
        text += FullInformationSentence(data, request.Source == RandomSource::Simulate);
    return text + ReducedSentence(observed);
}

// Where the random eigenvalues came from, as the methods paragraph says it: "the 95th percentile
// of 1,000 permutations of the data (seed 1), each variable shuffled on its own".
std::string MethodsSource(const Request& request, const Result& result) {
    // With no simulation in the result, the request's own wording for the source is passed on
    // unchanged.
    if (!result.Simulation)
        return request.GivenSource;
    const simulation::SimulationSettings& settings = *result.Simulation;
    const std::string seed = " (seed " + std::to_string(settings.Seed) + ")";
    const std::string count = engine::WithThousands(settings.Replications);
    // Simulation is set for permutations as well as for simulated data, so only Permutes tells
    // which of the two wordings is true.
    if (Permutes(request))
        return "the " + simulation::DescribeCriterion(settings) + " of " + count +
               " permutations of the data" + seed + ", each variable shuffled on its own" +
               (OrdinalReference(request)
                    ? ", with the same " + OrdinalCorrelationName(request) + " correlations"
                    : "");
    // N and the number of variables are read from the settings the run used, so the text describes
    // the random data as they were drawn.
    std::string text = "the " + simulation::DescribeCriterion(settings) + " of " + count +
                       " simulated normal data sets" + seed + " with " +
                       engine::WithThousands(static_cast<std::size_t>(settings.Subjects)) +
                       " subjects and " + engine::WithThousands(settings.Variables) + " variables";
    // Cutting at the observed thresholds gives the random items the category proportions of the
    // real ones, which is why the text says so.
    if (OrdinalReference(request))
        text += ", cut at each item's observed thresholds and analysed with " +
                OrdinalCorrelationName(request) + " correlations";
    return text;
}

} // namespace

// This wording is for a request that states the number of variables: a sum equal to it then
// settles that the matrix was a full one.
std::string FullEigenvaluesUnderFactor(double sum, std::size_t variables) {
    return "The eigenvalues add up to " + engine::FormatPlain(sum) + ", the number of variables (" +
           std::to_string(variables) +
           "): these are principal-component eigenvalues. Choose principal components, or open "
           "the data file so that Tarvodex can compute the reduced matrix's.";
}

// Here only the number of typed eigenvalues is known, so the message has to leave both readings
// open. The first 4 eigenvalues of a reduced matrix of 20 variables may add up to 4 as well, and
// would look like a complete set of 4.
std::string VariablesNeededUnderFactor(double sum, std::size_t count) {
    return "The eigenvalues add up to " + engine::FormatPlain(sum) + ", about their number (" +
           std::to_string(count) +
           "), as a principal components analysis's do when they are all there. If they are, "
           "choose principal components; if they are the first of a reduced matrix's, give the "
           "number of variables.";
}

// A problem is put in FailureMessage and not thrown; the other fields are still filled, and
// Assemble stops when it finds the message.
ObservedValues ObservedFor(const Request& request) {
    ObservedValues observed;
    if (request.Data) {
        const PreparedData& data = *request.Data;
        observed.Reduced = request.Analysis == simulation::PaAnalysis::Factor;
        // Both sets of eigenvalues are already in the prepared data, so changing the analysis only
        // changes which one is read.
        observed.Eigenvalues = observed.Reduced ? data.Reduced.Values : data.Full.Values;
        observed.Subjects = static_cast<std::int64_t>(data.Data.Rows);
        observed.Variables = data.Variables();
        // N comes from the user when the input is a matrix, so it has to be checked against the
        // number of variables; for a data file it is counted from the rows.
        if (data.FromMatrix)
            observed.FailureMessage =
                MatrixSubjectsProblem(observed.Variables, observed.Subjects,
                                      std::to_string(observed.Subjects), Asker::Library);
        if (!observed.FailureMessage.empty())
            return observed;
        // The first eigenvalue is read as the largest. Written as a negated "greater than", the
        // test also catches NaN, which a plain "<= 0" would let through.
        if (observed.Eigenvalues.empty() || !(observed.Eigenvalues.front() > 0.0))
            observed.FailureMessage = "The reduced correlation matrix has no eigenvalue above "
                                      "zero: there is nothing common to the variables to "
                                      "analyse.";
        return observed;
    }
    observed.Eigenvalues = request.Typed;
    observed.Subjects = request.Subjects;
    // Without a stated number of variables, the typed eigenvalues are taken to be all of them.
    observed.Variables = request.Variables.value_or(request.Typed.size());
    // Eigenvalues that add up to p are a full correlation matrix's: compared with reduced random
    // eigenvalues every one would look retained. Without p, the first few of a larger reduced
    // matrix's can add up to their number too, and only the number of variables tells them apart.
    if (request.Analysis == simulation::PaAnalysis::Factor &&
        request.Source != RandomSource::None && observed.Eigenvalues.size() == observed.Variables &&
        observed.Variables > 0) {
        const double sum =
            std::accumulate(observed.Eigenvalues.begin(), observed.Eigenvalues.end(), 0.0);
        const auto p = static_cast<double>(observed.Variables);
        // One percent leaves room for typed values that were rounded: with 10 variables a sum of
        // 9.95 is stopped, while 6.2, a plausible sum for a reduced matrix, goes through.
        if (std::fabs(sum - p) <= 0.01 * p)
            observed.FailureMessage = request.Variables
                                          ? FullEigenvaluesUnderFactor(sum, observed.Variables)
                                          : VariablesNeededUnderFactor(sum, observed.Variables);
    }
    return observed;
}

// Shuffling needs the rows themselves. The run, its description and the citations all ask this one
// function, so a change here keeps them in step.
bool Permutes(const Request& request) {
    return request.Source == RandomSource::Permute && request.Data && request.Data->Resamplable();
}

// True when the random eigenvalues come from ordinal data analysed with the same kind of
// correlation as the observed ones. Given random eigenvalues do not count, even with polychoric
// data.
bool OrdinalReference(const Request& request) {
    return IsPolychoric(request) && (request.Source == RandomSource::Simulate || Permutes(request));
}

// Random eigenvalues can be compared with the observed ones only if they have the same N, number
// of variables and kind of analysis, so these three replace whatever the request's settings hold.
// The replications, seed and criterion stay as the user chose them.
simulation::SimulationSettings SimulationFor(const Request& request,
                                             const ObservedValues& observed) {
    simulation::SimulationSettings settings = request.Simulation;
    settings.Subjects = observed.Subjects;
    settings.Variables = observed.Variables;
    settings.Analysis = request.Analysis;
    return settings;
}

std::string DescribeRandomSource(const Request& request,
                                 const simulation::SimulationSettings& settings) {
    std::string text = simulation::DescribeSimulation(settings, Permutes(request) ? "permutations"
                                                                                  : "simulations");
    if (OrdinalReference(request))
        text += Permutes(request) ? ", " + OrdinalCorrelationName(request)
                                  : std::string(", ordinal data cut at the items' thresholds");
    return text;
}

// Permutation or simulation is crossed with ordinal or continuous data, which gives four ways to
// run. The source is not checked for None or Given, so the caller decides whether to call this at
// all; `settings` should be those of SimulationFor.
simulation::SimulationResult RunRandomSource(const Request& request,
                                             const simulation::SimulationSettings& settings,
                                             const simulation::SimulationControl& control) {
    const bool ordinal = IsPolychoric(request);
    if (Permutes(request)) {
        const PreparedData& data = *request.Data;
        // The ordinal run works on the prepared items, the other one on the stored values, which
        // are passed with StoredRows as the length of a column.
        return ordinal ? simulation::OrdinalPermutationAnalysis(data.Items, settings, control)
                       : simulation::PermutationParallelAnalysis(
                             data.Data.Values, data.Data.StoredRows, settings, control);
    }
    if (ordinal)
        return simulation::OrdinalSimulationAnalysis(request.Data->Items, settings, control);
    // Normal data need only the settings, so typed eigenvalues and a given matrix can come this
    // way too.
    return simulation::SimulateParallelAnalysis(settings, control);
}

// Resampling needs rows, so without them this is false even when the user asked for bootstrap
// intervals.
bool WantsBootstrap(const Request& request) {
    return request.Interval.Method == engine::IntervalMethod::Bootstrap && request.Data &&
           request.Data->Resamplable();
}

// The resamples must be analysed just as the observed data were, with the same kind of correlation
// and the same full or reduced matrix, or the bounds would belong to other eigenvalues. The seed
// is the simulation's, so one number reproduces both.
simulation::BootstrapSettings BootstrapFor(const Request& request) {
    simulation::BootstrapSettings settings;
    settings.Resamples = request.Resamples;
    settings.Level = request.Interval.Level;
    settings.Seed = request.Simulation.Seed;
    if (request.Data) {
        settings.Ranks = request.Data->Kind == Correlation::Spearman;
        settings.Polychoric = request.Data->Kind == Correlation::Polychoric;
    }
    settings.Reduced = request.Analysis == simulation::PaAnalysis::Factor;
    return settings;
}

// request.Data is read without a test: call this only when WantsBootstrap has held.
simulation::BootstrapResult RunBootstrap(const Request& request,
                                         const simulation::SimulationControl& control) {
    const data::DataSet& data = request.Data->Data;
    return simulation::BootstrapEigenvalues(data.Values, data.StoredRows, data.Names.size(),
                                            BootstrapFor(request), control);
}

// `random` and `bootstrap` are null when that step did not run. Nothing is simulated here; the
// finished pieces are only put together, so the steps before can run wherever the caller likes.
Result Assemble(const Request& request, const ObservedValues& observed,
                const simulation::SimulationResult* random,
                const simulation::BootstrapResult* bootstrap) {
    Result result;
    result.Observed = observed;
    // The observed values are stored before this return, so a failed result still shows what was
    // to be analysed.
    if (!observed.FailureMessage.empty()) {
        result.FailureMessage = observed.FailureMessage;
        return result;
    }
    // The data's warnings come first, then the simulation's and those on the eigenvalues' sum; all
    // of them are put in front of the analysis's own further down.
    std::vector<std::string> warnings;
    if (request.Data)
        warnings = request.Data->Warnings;
    std::vector<double> randomValues;
    const std::size_t n = observed.Eigenvalues.size();
    if (random != nullptr) {
        result.Simulation = random->Settings;
        result.RandomSource = DescribeRandomSource(request, random->Settings);
        warnings.insert(warnings.end(), random->Warnings.begin(), random->Warnings.end());
        // As many random eigenvalues as observed ones: the rest were not typed or left out.
        randomValues.assign(random->Criterion.begin(),
                            random->Criterion.begin() +
                                static_cast<std::ptrdiff_t>(std::min(n, random->Criterion.size())));
        // The sum is checked only for eigenvalues the user typed, which may be incomplete or
        // mistyped; those of prepared data were computed from a matrix.
        if (!request.Data)
            for (std::string& warning :
                 engine::EigenvalueSumWarnings(observed.Eigenvalues, observed.Variables,
                                               request.Analysis == simulation::PaAnalysis::Pca))
                warnings.push_back(std::move(warning));
    } else if (request.Source == RandomSource::Given) {
        // When there is neither a simulation nor given values, `randomValues` stays empty and the
        // analysis runs without a comparison.
        randomValues = request.GivenRandom;
    }
    engine::BootstrapBounds bounds;
    if (bootstrap != nullptr) {
        // A failed bootstrap fails the whole result, so the user does not get intervals of another
        // kind than the one asked for.
        if (!bootstrap->FailureMessage.empty()) {
            result.FailureMessage = bootstrap->FailureMessage;
            return result;
        }
        result.Bootstrap = bootstrap->Settings;
        // Without a bootstrap the bounds are passed on empty.
        bounds = {bootstrap->Lower, bootstrap->Upper, bootstrap->StdDev, bootstrap->Separated};
    }
    result.Analysis = engine::AnalyseRetention(observed.Eigenvalues, observed.Subjects,
                                               randomValues, request.Interval, &bounds);
    // Inserting at the front keeps the warnings in the order of the steps: data, random
    // eigenvalues, analysis.
    result.Analysis.Warnings.insert(result.Analysis.Warnings.begin(), warnings.begin(),
                                    warnings.end());
    result.Analysis.Factors = request.Analysis == simulation::PaAnalysis::Factor;
    result.Analysis.Reduced = observed.Reduced;
    const bool components = request.Analysis == simulation::PaAnalysis::Pca;
    result.Criteria = engine::CountCriteria(observed.Eigenvalues, observed.Subjects,
                                            observed.Variables, randomValues, components);
    // MAP needs the correlation matrix and cannot be had from eigenvalues alone, so its counts are
    // copied from the prepared data and stay unset for typed eigenvalues.
    if (request.Data) {
        result.Criteria.MapSquared = request.Data->MapSquared;
        result.Criteria.MapFourth = request.Data->MapFourth;
    }
    return result;
}

Result Run(const Request& request, const simulation::SimulationControl& control) {
    return Runner(request).Straight(control);
}

// No value means that there were no random eigenvalues to compare with, which is not the same as a
// comparison that retained 0 factors. HullMost and ModelCriteriaKey treat the two differently: 0
// gives Hull a limit of 1, no value the largest identified model.
std::optional<std::size_t> ParallelCount(const Result& result) {
    if (!result.Analysis.HasRandom)
        return std::nullopt;
    return result.Analysis.RetainedByParallelAnalysis;
}

ModelCriteriaResult RunModelCriteriaFor(const Request& request, const Result& result,
                                        const simulation::SimulationControl& control) {
    // The settings are a copy, so the seed of the simulation can replace theirs without touching
    // the request; one seed then reproduces the whole analysis.
    engine::ModelCriteriaSettings settings = request.ModelSettings;
    settings.Seed = request.Simulation.Seed;
    // The pointer is null for typed eigenvalues, and RunModelCriteria then gives its reason for
    // each chosen criterion.
    ModelCriteriaResult criteria = RunModelCriteria(request.Data.get(), request.ModelCriteria,
                                                    settings, ParallelCount(result), control);
    // A recommendation drawn from half the counts would mislead, so a cancelled run returns before
    // it; without data there is nothing to base one on.
    if (criteria.Cancelled || !request.Data)
        return criteria;
    // The recommendation reads the run with every criterion's count (a copy: the caller applies
    // the criteria to its own result).
    Result withCriteria = result;
    // This has to come before Recommend, which would otherwise read a result that lacks the new
    // counts.
    ApplyModelCriteria(criteria, withCriteria.Criteria);
    criteria.Recommended = Recommend(request, withCriteria, control);
    // The flag is read again because Recommend runs under the same control: a cancel that arrives
    // meanwhile must mark the result, since the recommendation may be incomplete.
    criteria.Cancelled = control.Cancel != nullptr && control.Cancel->load();
    return criteria;
}

std::size_t ModelCriteriaWorkFor(const Request& request, const Result& result) {
    // One unit, not zero, so that a caller can divide by the total.
    if (!request.Data)
        return 1;
    // The total covers both parts of RunModelCriteriaFor, the criteria and the recommendation
    // after them, so that progress does not reach its end before the second begins.
    return ModelCriteriaWork(*request.Data, request.ModelCriteria, request.ModelSettings,
                             ParallelCount(result)) +
           RecommendationWork(request, result);
}

std::string MethodsParagraph(const Request& request, const Result& result) {
    engine::MethodsExtras extras;
    extras.Criteria = &result.Criteria;
    // Given random eigenvalues, or none, leave Simulation unset, and the citations for simulated
    // criteria then stay at their defaults.
    if (result.Simulation) {
        // A mean criterion needs no citation for percentiles; each other criterion gets it, and
        // Crawford's gets its own citation in addition.
        extras.CitesGlorfeld = result.Simulation->Criterion != simulation::PaCriterion::Mean;
        extras.CitesCrawford = result.Simulation->Criterion == simulation::PaCriterion::Crawford;
        extras.CitesBuja = Permutes(request);
    }
    if (result.Bootstrap) {
        extras.BootstrapResamples = result.Bootstrap->Resamples;
        extras.BootstrapSeed = result.Bootstrap->Seed;
    }
    // The opening is built from the observed values stored in the result, so N and the number of
    // variables are the ones analysed.
    extras.Opening = OpeningSentence(request, result.Observed);
    extras.CitesOlsson = IsPolychoric(request);
    extras.CitesWothke = IsPolychoric(request) && request.Data->Smoothed.Applied;
    // This is the same test that makes MethodsSource mention the ordinal correlations, so text and
    // reference appear together.
    extras.CitesGarrido = OrdinalReference(request);
    extras.CitesFullInformation = request.Data && request.Data->FullInformation();
    return engine::MethodsText(result.Analysis, MethodsSource(request, result), extras);
}

} // namespace tarvodex::analysis
