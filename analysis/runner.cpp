// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/runner.h"

#include <utility>

namespace tarvodex::analysis {

namespace {

Result CancelledResult() {
    Result result;
    result.Cancelled = true;
    return result;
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
    random_ = RunRandomSource(request_, settings_, control);
    return !random_->Cancelled;
}

void Runner::GiveRandom(std::vector<double> values) {
    request_.GivenRandom = std::move(values);
}

bool Runner::BootstrapStage(const simulation::SimulationControl& control) {
    bootstrap_ = RunBootstrap(request_, control);
    return !bootstrap_->Cancelled;
}

Result& Runner::Assemble() {
    result_ = analysis::Assemble(request_, observed_, random_ ? &*random_ : nullptr,
                                 bootstrap_ ? &*bootstrap_ : nullptr);
    return result_;
}

std::size_t Runner::CriteriaWork() const {
    return request_.Data ? ModelCriteriaWork(*request_.Data, request_.ModelCriteria,
                                             request_.ModelSettings, ParallelCount(result_))
                         : 1;
}

bool Runner::Criteria(const simulation::SimulationControl& control) {
    if (!request_.ModelCriteria.Any())
        return true;
    const ModelCriteriaResult criteria = RunModelCriteriaFor(request_, result_, control);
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
