// SPDX-License-Identifier: GPL-3.0-or-later
// The retention analysis stage by stage, as every front end drives it: Prepare (the observed
// eigenvalues and every check before a long stage), RandomStage (simulated or permuted random
// eigenvalues), BootstrapStage, Assemble and Criteria (the criteria on fitted factor models).
// The command line runs the stages in turn with its progress and notes between them; Run runs
// them straight through. A front end that keeps results and runs the long stages on a worker
// thread takes each in three steps: its key, its computation on a copy of the runner, and Use
// with the result (computed, or kept from an earlier run under the same key).
#pragma once

#include "analysis/pipeline.h"
#include "analysis/request_checks.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvodex::analysis {

class Runner {
public:
    explicit Runner(Request request, Asker asker = Asker::Library);

    const Request& Requested() const { return request_; }

    // The observed eigenvalues and every check of the request: an empty text, or the refusal.
    std::string Prepare();
    const ObservedValues& Observed() const { return observed_; }

    // Whether a simulated or permuted source is to run, and its settings (after Prepare).
    bool NeedsRandom() const;
    const simulation::SimulationSettings& RandomSettings() const { return settings_; }
    // False when cancelled.
    bool RandomStage(const simulation::SimulationControl& control = {});
    // Its result's key ("simulate …" or "permute …"), computation and use (false when cancelled).
    std::string RandomKey() const;
    simulation::SimulationResult
    ComputeRandom(const simulation::SimulationControl& control = {}) const;
    bool UseRandom(simulation::SimulationResult random);

    // A list of random eigenvalues from another program, for a given source.
    void GiveRandom(std::vector<double> values);

    bool NeedsBootstrap() const { return WantsBootstrap(request_); }
    // False when cancelled; a bootstrap that failed says so in Bootstrap()'s FailureMessage.
    bool BootstrapStage(const simulation::SimulationControl& control = {});
    const simulation::BootstrapResult* Bootstrap() const {
        return bootstrap_ ? &*bootstrap_ : nullptr;
    }
    // Its result's key ("bootstrap …"), computation and use (false when cancelled).
    std::string BootstrapKey() const;
    simulation::BootstrapResult
    ComputeBootstrap(const simulation::SimulationControl& control = {}) const;
    bool UseBootstrap(simulation::BootstrapResult bootstrap);

    // The result of the stages run so far; a failure is in its FailureMessage.
    Result& Assemble();

    // The criteria on fitted factor models, into the assembled result's counts: their work for
    // a progress bar, and the run (false when cancelled).
    std::size_t CriteriaWork() const;
    bool Criteria(const simulation::SimulationControl& control = {});
    // Whether Criteria fits models to data, a long run; else it says at once what each needs.
    bool CriteriaFitModels() const { return request_.Data && request_.ModelCriteria.Any(); }
    // After Assemble: the key ("criteria …") of the criteria with the recommendation among them,
    // which reads the result's parallel analysis; their computation and use.
    std::string CriteriaKey() const;
    ModelCriteriaResult ComputeCriteria(const simulation::SimulationControl& control = {}) const;
    bool UseCriteria(const ModelCriteriaResult& criteria);

    // Every stage in turn; control.Done counts the replications and then the resamples.
    Result Straight(const simulation::SimulationControl& control = {});

private:
    Request request_;
    Asker asker_;
    ObservedValues observed_;
    simulation::SimulationSettings settings_;
    std::optional<simulation::SimulationResult> random_;
    std::optional<simulation::BootstrapResult> bootstrap_;
    Result result_;
};

} // namespace tarvodex::analysis
