// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/model_criteria.h"

#include "engine/counted.h"
#include "factor/comparison_data.h"
#include "factor/ml_fit.h"
#include "factor/model_sequence.h"
#include "factor/nest.h"

#include <Eigen/Dense>
#include <algorithm>
#include <iterator>

namespace tarvodex::analysis {

namespace {

// Eigen's self-adjoint solver returns eigenvalues in ascending order, so they are copied through
// reversed iterators to put the largest first. The matrix must be symmetric, as the solver reads
// only one triangle of it.
std::vector<double> DescendingEigenvalues(const Eigen::MatrixXd& matrix) {
    const Eigen::VectorXd ascending =
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(matrix, Eigen::EigenvaluesOnly)
            .eigenvalues();
    return {std::make_reverse_iterator(ascending.end()),
            std::make_reverse_iterator(ascending.begin())};
}

// The cross-products of the centred columns are scaled by the inverse roots of their own diagonal.
// The usual division by n - 1 would cancel out, so it is left out. Each column must vary: a
// constant one has a zero on the diagonal and no finite inverse.
Eigen::MatrixXd PearsonOf(const Eigen::MatrixXd& columns) {
    const Eigen::MatrixXd centred = columns.rowwise() - columns.colwise().mean();
    const Eigen::MatrixXd product = centred.transpose() * centred;
    const Eigen::VectorXd scale = product.diagonal().cwiseSqrt().cwiseInverse();
    return scale.asDiagonal() * product * scale.asDiagonal();
}

// A reason is kept only for a criterion that was asked for; one not chosen stays blank even where
// it could not have run.
void Mark(engine::ModelCriterion& criterion, bool chosen, const std::string& unavailable) {
    criterion.Chosen = chosen;
    criterion.Unavailable = chosen ? unavailable : std::string();
}

// A simulated criterion's count or why it has none; false (the whole run cancelled) when it was
// cancelled.
template <typename Run>
bool Record(const Run& run, engine::ModelCriterion& criterion, ModelCriteriaResult& result) {
    // Cancellation is looked at before the count, so nothing from a run cut short is recorded as a
    // result.
    if (run.Cancelled) {
        result.Cancelled = true;
        return false;
    }
    // No count is not a cancellation: the reason is kept and the caller goes on to the next
    // criterion.
    if (run.Count)
        criterion.Count = static_cast<std::size_t>(*run.Count);
    else
        criterion.Unavailable = run.FailureMessage;
    return true;
}

} // namespace

// A parallel count of 3 gives 4, unless fewer factors than that are identified for this number of
// variables; the cap holds in both cases.
std::size_t HullMost(std::size_t variables, std::optional<std::size_t> parallel) {
    const auto largest = static_cast<std::size_t>(factor::LargestIdentifiedFactors(variables));
    return parallel ? std::min(*parallel + 1, largest) : largest;
}

// The criteria run from the sequential test through Hull and NEST to comparison data. A cancelled
// run returns what it has so far, so the caller must look at Cancelled before using the counts.
ModelCriteriaResult RunModelCriteria(const PreparedData* data, const ModelCriteriaChoice& choice,
                                     engine::ModelCriteriaSettings settings,
                                     std::optional<std::size_t> parallel,
                                     const simulation::SimulationControl& control) {
    ModelCriteriaResult result;
    const std::string missing = data == nullptr ? kNeedsTheData : "";
    Mark(result.Nest, choice.Nest, missing);
    // The order of the conditions matters: a non-empty `missing` means `data` is null, and it ends
    // the test before `data` is read. Data that can be resampled gets the empty reason; the others
    // get the reason that fits how their rows were lost.
    Mark(result.ComparisonData, choice.ComparisonData,
         !missing.empty() || data->Resamplable() ? missing
         : data->FromMatrix                      ? kNeedsRows
         : data->FullInformation()               ? kNeedsWholeRowsFiml
                                                 : kNeedsWholeRows);
    Mark(result.Hull, choice.Hull, missing);
    Mark(result.SequentialTest, choice.SequentialTest, missing);
    // Without data the settings go back as they came, with no Hull limit worked out.
    if (data == nullptr) {
        result.Settings = settings;
        return result;
    }
    const auto p = static_cast<Eigen::Index>(data->Variables());
    const Eigen::MatrixXd correlation =
        Eigen::Map<const Eigen::MatrixXd>(data->ModelMatrix().data(), p, p);
    // This is the N of the analysis, which can be smaller than StoredRows, the length of each
    // stored column used further down.
    const std::size_t rows = data->Data.Rows;
    // These two settings are worked out here, whatever the caller set, and are copied to the
    // result only afterwards, so a report shows what was really used.
    settings.HullMost = HullMost(data->Variables(), parallel);
    settings.OnPearsonOfItems = !data->PearsonMatrix.empty();
    result.Settings = settings;
    // SMT's and Hull's fits run on this thread alone, for many seconds on a few hundred variables:
    // neither starts once the run is cancelled.
    const auto cancelled = [&control, &result] {
        // Cancel may be null, which means that the run cannot be cancelled.
        result.Cancelled = control.Cancel != nullptr && control.Cancel->load();
        return result.Cancelled;
    };
    if (cancelled())
        return result;
    if (choice.SequentialTest) {
        const factor::SequentialTest test =
            factor::SequentialModelTest(correlation, rows, settings.SequentialAlpha);
        // No count means that each model tested was rejected; the message names the largest one so
        // the user knows how far the test went.
        if (test.Count)
            result.SequentialTest.Count = static_cast<std::size_t>(*test.Count);
        else
            result.SequentialTest.Unavailable =
                "every model up to " +
                engine::Counted(static_cast<std::size_t>(test.LargestTested), "factor", "factors") +
                " is rejected";
    }
    if (cancelled())
        return result;
    if (choice.Hull) {
        const factor::HullResult hull =
            factor::HullMethod(correlation, rows, static_cast<int>(settings.HullMost));
        // The fits are kept even when Hull settles on no count, so they can still be shown.
        for (const factor::HullPoint& point : hull.Points)
            result.HullFits.push_back(point.Fit);
        if (hull.Count)
            result.Hull.Count = static_cast<std::size_t>(*hull.Count);
        else
            result.Hull.Unavailable = "no solution inside the hull";
    }
    if (choice.Nest) {
        factor::NestSettings nest;
        nest.Replications = settings.NestReplications;
        nest.Alpha = settings.NestAlpha;
        nest.Seed = settings.Seed;
        const factor::NestResult run = factor::NextEigenvalueSufficiencyTest(
            correlation, DescendingEigenvalues(correlation), rows, nest, control);
        // Only a cancellation ends the run here. If NEST fails for another reason, its message is
        // stored and the remaining steps still run.
        if (!Record(run, result.Nest, result))
            return result;
    }
    // The Heywood cases of the models the fitted criteria chose (comparison data fits none).
    for (engine::ModelCriterion* criterion : {&result.Nest, &result.Hull, &result.SequentialTest})
        if (criterion->Count && *criterion->Count > 0)
            criterion->HeywoodCases = static_cast<std::size_t>(
                factor::FitMaximumLikelihood(correlation, static_cast<int>(*criterion->Count), rows)
                    .HeywoodCases);
    // If the rows cannot be resampled, the reason was already stored by Mark above, so the step is
    // simply passed over.
    if (choice.ComparisonData && data->Resamplable()) {
        // The values are stored variable by variable, StoredRows to each, which matches Eigen's
        // column-major default. The target eigenvalues are computed from these same columns,
        // because the model matrix may hold another kind of correlation.
        const Eigen::MatrixXd columns = Eigen::Map<const Eigen::MatrixXd>(
            data->Data.Values.data(), static_cast<Eigen::Index>(data->Data.StoredRows), p);
        factor::ComparisonDataSettings comparison;
        comparison.Population = settings.ComparisonPopulation;
        comparison.Samples = settings.ComparisonSamples;
        comparison.Alpha = settings.ComparisonAlpha;
        comparison.Seed = settings.Seed;
        comparison.Runs = settings.ComparisonRuns;
        const factor::ComparisonDataResult run = factor::ComparisonData(
            columns, DescendingEigenvalues(PearsonOf(columns)), comparison, control);
        if (!Record(run, result.ComparisonData, result))
            return result;
        // The counts of single runs are worth keeping only when there are several; with one run
        // they would repeat Count.
        if (run.Count && run.RunCounts.size() > 1)
            result.ComparisonData.RunCounts.assign(run.RunCounts.begin(), run.RunCounts.end());
    }
    return result;
}

std::size_t ModelCriteriaWork(const PreparedData& data, const ModelCriteriaChoice& choice,
                              const engine::ModelCriteriaSettings& settings,
                              std::optional<std::size_t> parallel) {
    // Each method tests no more factors than its own most: NEST up to 80% of the variables,
    // comparison data as many as leave degrees of freedom too.
    const std::size_t guess = parallel.value_or(1) + 2;
    const int nestMost = factor::NestMostTested(data.Variables());
    // The limit is raised to at least 1 before the cast, since a negative one would turn into a
    // huge unsigned number.
    const auto steps = [guess](int most) {
        return std::min<std::size_t>(guess, static_cast<std::size_t>(std::max(1, most)));
    };
    std::size_t work = 0;
    // With a parallel count of 3 the guess is 5 steps, so 1,000 replications make 5,000 units of
    // work, provided NEST may test that many factors.
    if (choice.Nest)
        work += steps(nestMost) * settings.NestReplications;
    if (choice.ComparisonData && data.Resamplable())
        work += steps(std::min(nestMost, factor::LargestIdentifiedFactors(data.Variables()))) *
                settings.ComparisonSamples * std::max<std::size_t>(settings.ComparisonRuns, 1);
    // Hull and the sequential test add nothing to the sum, so with those alone it would be 0; at
    // least 1 keeps a progress fraction from dividing by zero.
    return std::max<std::size_t>(work, 1);
}

// Everything is overwritten, so counts from an earlier run do not survive under a criterion that
// was not chosen this time. Cancelled is not carried over; the caller has to check it first.
void ApplyModelCriteria(const ModelCriteriaResult& result, engine::CriteriaCounts& criteria) {
    criteria.Nest = result.Nest;
    criteria.ComparisonData = result.ComparisonData;
    criteria.Hull = result.Hull;
    criteria.HullFits = result.HullFits;
    criteria.SequentialTest = result.SequentialTest;
    criteria.ModelSettings = result.Settings;
    criteria.Recommended = result.Recommended;
}

// The four choices come first as digits: NEST and Hull alone, with 1,000 replications, 500 samples
// in 1 run, seed 1 and a parallel count of 4, give "criteria 1010 1000 500x1 1 4". A dash stands
// for no parallel count, which keeps it apart from a count of 0.
std::string ModelCriteriaKey(const ModelCriteriaChoice& choice,
                             const engine::ModelCriteriaSettings& settings,
                             std::optional<std::size_t> parallel) {
    return "criteria " + std::to_string(choice.Nest) + std::to_string(choice.ComparisonData) +
           std::to_string(choice.Hull) + std::to_string(choice.SequentialTest) + " " +
           std::to_string(settings.NestReplications) + " " +
           std::to_string(settings.ComparisonSamples) + "x" +
           std::to_string(settings.ComparisonRuns) + " " + std::to_string(settings.Seed) + " " +
           (parallel ? std::to_string(*parallel) : std::string("-"));
}

} // namespace tarvodex::analysis
