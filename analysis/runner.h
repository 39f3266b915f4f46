// SPDX-License-Identifier: GPL-3.0-or-later
// The retention analysis stage by stage, as every front end drives it: Prepare (the observed
// eigenvalues and every check before a long stage), RandomStage (simulated or permuted random
// eigenvalues), BootstrapStage, Assemble and Criteria (the criteria on fitted factor models).
// The command line runs the stages in turn with its progress and notes between them; Run runs
// them straight through.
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

    // A list of random eigenvalues from another program, for a given source.
    void GiveRandom(std::vector<double> values);

    bool NeedsBootstrap() const { return WantsBootstrap(request_); }
    // False when cancelled; a bootstrap that failed says so in Bootstrap()'s FailureMessage.
    bool BootstrapStage(const simulation::SimulationControl& control = {});
    const simulation::BootstrapResult* Bootstrap() const {
        return bootstrap_ ? &*bootstrap_ : nullptr;
    }

    // The result of the stages run so far; a failure is in its FailureMessage.
    Result& Assemble();

    // The criteria on fitted factor models, into the assembled result's counts: their work for
    // a progress bar, and the run (false when cancelled).
    std::size_t CriteriaWork() const;
    bool Criteria(const simulation::SimulationControl& control = {});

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
