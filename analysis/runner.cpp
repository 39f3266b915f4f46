// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/runner.h"

#include "analysis/recommendation.h"

#include <utility>

namespace tarvodex::analysis {

namespace {

Result CancelledResult() {
    Result result;
    result.Cancelled = true;
    return result;
}

// `ordinal`: reference data that keep the data's ordinal items (a polychoric matrix each).
std::string SimulationKeyOf(const simulation::SimulationSettings& settings, bool permuted,
                            bool ordinal) {
    const double percentile =
        settings.Criterion == simulation::PaCriterion::Percentile ? settings.Percentile : 0.0;
    return std::string(permuted ? "permute " : "simulate ") + (ordinal ? "ordinal " : "") +
           std::to_string(settings.Subjects) + ' ' + std::to_string(settings.Variables) + ' ' +
           std::to_string(settings.Replications) + ' ' +
           std::to_string(static_cast<int>(settings.Criterion)) + ' ' + std::to_string(percentile) +
           ' ' + std::to_string(static_cast<int>(settings.Analysis)) + ' ' +
           std::to_string(settings.Seed);
}

std::string BootstrapKeyOf(const simulation::BootstrapSettings& settings) {
    return "bootstrap " + std::to_string(settings.Resamples) + ' ' +
           std::to_string(settings.Level) + ' ' + std::to_string(settings.Seed) + ' ' +
           (settings.Ranks        ? "ranks"
            : settings.Polychoric ? "polychoric"
                                  : "values") +
           (settings.Reduced ? " reduced" : "");
}

} // namespace

Runner::Runner(Request request, Asker asker) : request_(std::move(request)), asker_(asker) {}

std::string Runner::Prepare() {
    observed_ = ObservedFor(request_);
    if (!observed_.FailureMessage.empty())
        return observed_.FailureMessage;
    if (!NeedsRandom())
        return {};
    settings_ = SimulationFor(request_, observed_);
    return RandomSourceProblem(settings_, observed_.Eigenvalues.size(), asker_);
}

bool Runner::NeedsRandom() const {
    return request_.Source == RandomSource::Simulate || Permutes(request_);
}

bool Runner::RandomStage(const simulation::SimulationControl& control) {
    return UseRandom(ComputeRandom(control));
}

std::string Runner::RandomKey() const {
    return SimulationKeyOf(settings_, Permutes(request_), OrdinalReference(request_));
}

simulation::SimulationResult
Runner::ComputeRandom(const simulation::SimulationControl& control) const {
    return RunRandomSource(request_, settings_, control);
}

bool Runner::UseRandom(simulation::SimulationResult random) {
    random_ = std::move(random);
    return !random_->Cancelled;
}

void Runner::GiveRandom(std::vector<double> values) {
    request_.GivenRandom = std::move(values);
}

bool Runner::BootstrapStage(const simulation::SimulationControl& control) {
    return UseBootstrap(ComputeBootstrap(control));
}

std::string Runner::BootstrapKey() const {
    return BootstrapKeyOf(BootstrapFor(request_));
}

simulation::BootstrapResult
Runner::ComputeBootstrap(const simulation::SimulationControl& control) const {
    return RunBootstrap(request_, control);
}

bool Runner::UseBootstrap(simulation::BootstrapResult bootstrap) {
    bootstrap_ = std::move(bootstrap);
    return !bootstrap_->Cancelled;
}

Result& Runner::Assemble() {
    result_ = analysis::Assemble(request_, observed_, random_ ? &*random_ : nullptr,
                                 bootstrap_ ? &*bootstrap_ : nullptr);
    return result_;
}

std::size_t Runner::CriteriaWork() const {
    return ModelCriteriaWorkFor(request_, result_);
}

bool Runner::Criteria(const simulation::SimulationControl& control) {
    if (!request_.ModelCriteria.Any())
        return true;
    return UseCriteria(ComputeCriteria(control));
}

std::string Runner::CriteriaKey() const {
    engine::ModelCriteriaSettings settings = request_.ModelSettings;
    settings.Seed = request_.Simulation.Seed;
    // The recommendation among them reads the run's parallel analysis too.
    return ModelCriteriaKey(request_.ModelCriteria, settings, ParallelCount(result_)) + " " +
           RecommendationKey(request_);
}

ModelCriteriaResult Runner::ComputeCriteria(const simulation::SimulationControl& control) const {
    return RunModelCriteriaFor(request_, result_, control);
}

bool Runner::UseCriteria(const ModelCriteriaResult& criteria) {
    if (criteria.Cancelled)
        return false;
    ApplyModelCriteria(criteria, result_.Criteria);
    return true;
}

Result Runner::Straight(const simulation::SimulationControl& control) {
    if (const std::string problem = Prepare(); !problem.empty()) {
        // The observed values' refusal comes with them, as the result of a failed Assemble.
        if (!observed_.FailureMessage.empty())
            return Assemble();
        Result result;
        result.FailureMessage = problem;
        return result;
    }
    if (NeedsRandom() && !RandomStage(control))
        return CancelledResult();
    if (NeedsBootstrap() && !BootstrapStage(control))
        return CancelledResult();
    Assemble();
    if (result_.FailureMessage.empty() && !Criteria(control))
        return CancelledResult();
    return result_;
}

} // namespace tarvodex::analysis
