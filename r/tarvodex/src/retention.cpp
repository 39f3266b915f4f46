// SPDX-License-Identifier: GPL-3.0-or-later
// retention(): the retention pipeline tarvodex-cli runs, its result handed to R as a list.
#include "analysis/pipeline.h"
#include "engine/criteria.h"
#include "r_input.h"
#include "simulation/bootstrap.h"
#include "worker.h"

#include <Rcpp.h>
#include <optional>

using namespace tarvodex;

namespace {

// Takes one retention analysis from R to the C++ pipeline and brings its result back as nested R
// lists. RetentionCpp fills an analysis::Request from the plain R arguments, runs it on a worker
// thread through RunInterruptibly and, back on R's own thread, has ComponentTable build the table
// of components and CountList the counts, the latter drawing on ModelCriterionList and
// RecommendationList. Failures of the input or the pipeline end in r::Fail before any of these
// lists is built. CountOrNa and TextOrNull carry an absent value to R as NA or NULL.
SEXP CountOrNa(std::optional<std::size_t> count) {
    // The test is whether a count is present, not whether it is nonzero: a count of 0 reaches R as
    // 0, an absent one as NA.
    return count ? Rcpp::wrap(static_cast<int>(*count)) : Rcpp::wrap(NA_INTEGER);
}

SEXP TextOrNull(const std::string& text) {
    return text.empty() ? R_NilValue : Rcpp::wrap(text);
}

// Count is NA when the criterion gave none, and the text in Unavailable, if there is some, goes
// along as "unavailable". With no runs, "run_counts" is an integer vector of length 0, not NULL.
Rcpp::List ModelCriterionList(const engine::ModelCriterion& criterion) {
    Rcpp::IntegerVector runs;
    for (const std::size_t count : criterion.RunCounts)
        runs.push_back(static_cast<int>(count));
    return Rcpp::List::create(
        Rcpp::Named("chosen") = criterion.Chosen, Rcpp::Named("count") = CountOrNa(criterion.Count),
        Rcpp::Named("unavailable") = TextOrNull(criterion.Unavailable),
        Rcpp::Named("heywood_cases") = static_cast<int>(criterion.HeywoodCases),
        Rcpp::Named("run_counts") = runs);
}

SEXP RecommendationList(const std::optional<engine::Recommendation>& recommended) {
    // Without a recommendation the whole entry is NULL, so R code has to test for that before it
    // reads a field.
    if (!recommended)
        return R_NilValue;
    Rcpp::CharacterVector names;
    Rcpp::IntegerVector hits, sets;
    // The three vectors grow together, one element per criterion, and become the columns of the
    // evidence data frame, which needs them equally long.
    for (const engine::CriterionEvidence& evidence : recommended->Criteria) {
        names.push_back(evidence.Name);
        hits.push_back(static_cast<int>(evidence.Hits));
        sets.push_back(static_cast<int>(evidence.Sets));
    }
    // A text in OutsideDesign marks a recommendation for which the hit rate, the items and the
    // number of held-out data sets are withheld: they become NA, NULL and NA whatever the
    // structure holds. The count, the probabilities and the evidence are still passed on.
    const bool outside = !recommended->OutsideDesign.empty();
    // The runner-up's probability depends on RunnerUp being present, so the two are NA together.
    // An empty Rule is replaced by the engine's standard rule text.
    return Rcpp::List::create(
        Rcpp::Named("count") = static_cast<int>(recommended->Count),
        Rcpp::Named("rule") = recommended->Rule.empty() ? std::string(engine::kRecommendationRule)
                                                        : recommended->Rule,
        Rcpp::Named("probability") = recommended->Probability ? *recommended->Probability : NA_REAL,
        Rcpp::Named("runner_up") =
            recommended->RunnerUp ? static_cast<int>(*recommended->RunnerUp) : NA_INTEGER,
        Rcpp::Named("runner_up_probability") =
            recommended->RunnerUp ? recommended->RunnerUpProbability : NA_REAL,
        Rcpp::Named("hit_rate") = outside ? NA_REAL : recommended->HitRate,
        Rcpp::Named("items") = outside ? R_NilValue : TextOrNull(recommended->Items),
        Rcpp::Named("held_out_data_sets") =
            outside ? NA_INTEGER : static_cast<int>(recommended->Sets),
        Rcpp::Named("outside_design") = TextOrNull(recommended->OutsideDesign),
        Rcpp::Named("caution") = TextOrNull(recommended->Caution),
        Rcpp::Named("sentence") = engine::RecommendationLine(*recommended),
        Rcpp::Named("evidence") = Rcpp::DataFrame::create(
            Rcpp::Named("criterion") = names, Rcpp::Named("hits") = hits,
            Rcpp::Named("sets") = sets, Rcpp::Named("stringsAsFactors") = false));
}

Rcpp::DataFrame ComponentTable(const engine::RetentionAnalysis& analysis) {
    const auto n = static_cast<R_xlen_t>(analysis.Components.size());
    Rcpp::IntegerVector component(n);
    Rcpp::NumericVector eigenvalue(n), se(n), lower(n), upper(n), random(n);
    Rcpp::CharacterVector status(n);
    Rcpp::LogicalVector overlaps(n), bootstrapped(n), separated(n);
    for (R_xlen_t i = 0; i < n; ++i) {
        const engine::ComponentResult& c = analysis.Components[static_cast<std::size_t>(i)];
        // R counts components from 1, so element 0 is component 1.
        component[i] = static_cast<int>(i + 1);
        eigenvalue[i] = c.Interval.Eigenvalue;
        // With NoInterval set, the standard error and both limits are NA together; the eigenvalue
        // is still reported.
        se[i] = c.NoInterval ? NA_REAL : c.Interval.StdError;
        lower[i] = c.NoInterval ? NA_REAL : c.Interval.Lower;
        upper[i] = c.NoInterval ? NA_REAL : c.Interval.Upper;
        random[i] = c.Random ? *c.Random : NA_REAL;
        // Both branches are wrapped in Rcpp::String because the conditional needs one common type;
        // NA_STRING gives a true NA, not the text "NA".
        status[i] = c.Status == engine::RetentionStatus::None
                        ? Rcpp::String(NA_STRING)
                        : Rcpp::String(std::string(engine::StatusName(c.Status)));
        // Three states: TRUE, FALSE, or NA when OverlapsNext holds no answer. The inner value is
        // dereferenced, so a present false gives FALSE and not NA.
        overlaps[i] = c.OverlapsNext ? static_cast<int>(*c.OverlapsNext) : NA_LOGICAL;
        bootstrapped[i] = c.Bootstrapped;
        // The sense is turned round for R: NotSeparated true becomes separated FALSE.
        separated[i] = !c.NotSeparated;
    }
    Rcpp::DataFrame table = Rcpp::DataFrame::create(
        Rcpp::Named("component") = component, Rcpp::Named("eigenvalue") = eigenvalue,
        Rcpp::Named("se") = se, Rcpp::Named("lower") = lower, Rcpp::Named("upper") = upper,
        Rcpp::Named("random") = random, Rcpp::Named("status") = status,
        Rcpp::Named("overlaps_next") = overlaps, Rcpp::Named("stringsAsFactors") = false);
    // These two columns exist in the table for the bootstrap method alone, so R code must not
    // count on them for the other interval methods.
    if (analysis.Settings.Method == engine::IntervalMethod::Bootstrap) {
        table["bootstrapped"] = bootstrapped;
        table["separated"] = separated;
    }
    return table;
}

Rcpp::List CountList(const analysis::Result& result) {
    const engine::RetentionAnalysis& analysis = result.Analysis;
    const engine::CriteriaCounts& criteria = result.Criteria;
    // The interval rule and parallel analysis compare with random eigenvalues. Without those their
    // stored counts mean nothing, so they are turned into an absent value, which becomes NA in the
    // list and is passed as absent to AgreementLine.
    const auto withRandom = [&](std::size_t count) {
        return analysis.HasRandom ? std::optional<std::size_t>(count) : std::nullopt;
    };
    const std::string agreement =
        engine::AgreementLine(criteria, withRandom(analysis.RetainedByParallelAnalysis));
    Rcpp::List counts = Rcpp::List::create(
        Rcpp::Named("interval_rule") = CountOrNa(withRandom(analysis.RetainedByIntervals)),
        Rcpp::Named("parallel_analysis") =
            CountOrNa(withRandom(analysis.RetainedByParallelAnalysis)),
        Rcpp::Named("kaiser") = CountOrNa(criteria.Kaiser),
        Rcpp::Named("empirical_kaiser") = CountOrNa(criteria.EmpiricalKaiser),
        Rcpp::Named("optimal_coordinates") = CountOrNa(criteria.OptimalCoordinates),
        Rcpp::Named("acceleration_factor") = static_cast<int>(criteria.AccelerationFactor),
        Rcpp::Named("map_squared") = CountOrNa(criteria.MapSquared),
        Rcpp::Named("map_fourth") = CountOrNa(criteria.MapFourth),
        Rcpp::Named("nest") = CountOrNa(criteria.Nest.Count),
        Rcpp::Named("comparison_data") = CountOrNa(criteria.ComparisonData.Count),
        Rcpp::Named("hull") = CountOrNa(criteria.Hull.Count),
        Rcpp::Named("smt") = CountOrNa(criteria.SequentialTest.Count));
    return Rcpp::List::create(
        Rcpp::Named("counts") = counts, Rcpp::Named("agreement") = TextOrNull(agreement),
        Rcpp::Named("model_criteria") = Rcpp::List::create(
            Rcpp::Named("nest") = ModelCriterionList(criteria.Nest),
            Rcpp::Named("comparison_data") = ModelCriterionList(criteria.ComparisonData),
            Rcpp::Named("hull") = ModelCriterionList(criteria.Hull),
            Rcpp::Named("smt") = ModelCriterionList(criteria.SequentialTest)),
        Rcpp::Named("hull_fits") = Rcpp::wrap(criteria.HullFits),
        Rcpp::Named("recommendation") = RecommendationList(criteria.Recommended));
}

} // namespace

// [[Rcpp::export(.retention_cpp)]]
Rcpp::List RetentionCpp(Rcpp::List columns, Rcpp::CharacterVector names, bool isMatrix,
                        Rcpp::NumericMatrix matrix, double nObs, std::string correlation,
                        std::string missing, std::string analysisKind, std::string source,
                        int replications, std::string criterion, double percentile, double seed,
                        Rcpp::LogicalVector modelCriteria, std::string interval, double level,
                        std::string divisor, int resamples, int threads) {
    analysis::Request request;
    // A matrix is prepared from matrix, names and nObs, and the columns, correlation and missing
    // arguments are ignored; for a data frame it is matrix and nObs that are ignored.
    request.Data = isMatrix ? r::PrepareCorrelation(matrix, names, nObs)
                            : r::PrepareColumns(columns, names, correlation, missing);
    if (!request.Data->FailureMessage.empty())
        r::Fail(request.Data->FailureMessage);
    request.Analysis =
        analysisKind == "factor" ? simulation::PaAnalysis::Factor : simulation::PaAnalysis::Pca;
    // In this and the other choices by name, a string that matches none of those listed takes the
    // last branch without an error; here that means no random data.
    request.Source = source == "permute"    ? analysis::RandomSource::Permute
                     : source == "simulate" ? analysis::RandomSource::Simulate
                                            : analysis::RandomSource::None;
    request.Simulation.Replications = static_cast<std::size_t>(replications);
    request.Simulation.Criterion = criterion == "mean"       ? simulation::PaCriterion::Mean
                                   : criterion == "crawford" ? simulation::PaCriterion::Crawford
                                                             : simulation::PaCriterion::Percentile;
    request.Simulation.Percentile = percentile;
    // The seed comes as a double because R has no 64-bit integer type; a double holds whole
    // numbers exactly up to 2^53.
    request.Simulation.Seed = static_cast<std::uint64_t>(seed);
    // Copied from the request so that the simulation uses the same kind of analysis; it has to
    // come after request.Analysis is set.
    request.Simulation.Analysis = request.Analysis;
    // The flags are taken by position, so the R caller must pass at least four, in the order of
    // the members of ModelCriteria.
    request.ModelCriteria = {
        static_cast<bool>(modelCriteria[0]), static_cast<bool>(modelCriteria[1]),
        static_cast<bool>(modelCriteria[2]), static_cast<bool>(modelCriteria[3])};
    request.Interval.Method = interval == "bootstrap" ? engine::IntervalMethod::Bootstrap
                              : interval == "log"     ? engine::IntervalMethod::Log
                                                      : engine::IntervalMethod::Asymptotic;
    request.Interval.Level = level;
    request.Interval.Divisor =
        divisor == "n-1" ? engine::DivisorChoice::SubjectsLessOne : engine::DivisorChoice::Subjects;
    request.Resamples = static_cast<std::size_t>(resamples);

    // The lambda runs on another thread and so must not touch R objects; everything it needs is
    // already in request. Capturing by reference holds because RunInterruptibly waits for the work
    // to end before it returns or throws. A user's interrupt throws from here, and no result is
    // built.
    const analysis::Result result = r::RunInterruptibly(
        static_cast<unsigned>(threads), [&](const simulation::SimulationControl& control) {
            return analysis::Run(request, control);
        });
    if (!result.FailureMessage.empty())
        r::Fail(result.FailureMessage);
    // Both references point into the data owned by request, which lives until the list is
    // complete.
    const data::DataSet& data = request.Data->Data;
    const analysis::PreparedData& prepared = *request.Data;
    // Subjects and dropped rows go out as doubles, since R's integers end at 2147483647 and
    // PrepareCorrelation accepts up to 1e15 subjects.
    return Rcpp::List::create(
        Rcpp::Named("components") = ComponentTable(result.Analysis),
        Rcpp::Named("criteria") = CountList(result),
        Rcpp::Named("warnings") = Rcpp::wrap(result.Analysis.Warnings),
        Rcpp::Named("notes") = Rcpp::wrap(prepared.Notes),
        Rcpp::Named("methods") = analysis::MethodsParagraph(request, result),
        Rcpp::Named("random_source") = TextOrNull(result.RandomSource),
        Rcpp::Named("bootstrap") =
            result.Bootstrap ? Rcpp::wrap(simulation::DescribeBootstrap(*result.Bootstrap))
                             : R_NilValue,
        Rcpp::Named("n.obs") = static_cast<double>(result.Analysis.Subjects),
        Rcpp::Named("variables") = Rcpp::wrap(data.Names),
        Rcpp::Named("rows_dropped") = static_cast<double>(data.RowsDropped),
        Rcpp::Named("correlation") =
            prepared.FromMatrix
                ? std::string("given")
                : std::string(analysis::CorrelationName(prepared.Kind, prepared.Tetrachoric)),
        Rcpp::Named("reduced") = result.Observed.Reduced,
        Rcpp::Named("factors") = result.Analysis.Factors, Rcpp::Named("z") = result.Analysis.Z);
}
