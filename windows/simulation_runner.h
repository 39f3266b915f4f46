// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a window's long computations off the event thread: a simulated or permuted parallel
// analysis, the model criteria, or bootstrap intervals of eigenvalues or of a factor solution.
// One run at a time (a new request cancels the one running), results kept by key so that going
// back to earlier settings costs nothing, progress polled for the window's bar.
#pragma once

#include "analysis/model_criteria.h"
#include "factor/solution_bootstrap.h"
#include "simulation/bootstrap.h"
#include "simulation/parallel_analysis.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include <QObject>

namespace tarvodex::windows {

using RunResult = std::variant<simulation::SimulationResult, simulation::BootstrapResult,
                               analysis::ModelCriteriaResult, factor::SolutionBootstrap>;
using RunJob = std::function<RunResult(const simulation::SimulationControl&)>;

class SimulationRunner : public QObject {
    Q_OBJECT

public:
    explicit SimulationRunner(QObject* parent = nullptr);
    // Cancels a run and lets its thread end by itself (within a replication each), without
    // waiting for it: the event thread goes on, and the run's result is dropped.
    ~SimulationRunner() override;

    // The result stored under `key`, when it has been computed.
    template <typename Result> const Result* Cached(const std::string& key) const {
        const auto found = cache_.find(key);
        return found == cache_.end() ? nullptr : std::get_if<Result>(&found->second);
    }
    // Starts `job` (of `total` steps) under `key` unless it is the one running; cancels any other.
    // The key starts with the run's kind, as analysis::Runner's keys do: "simulate", "permute",
    // "bootstrap" or "criteria".
    void Request(const std::string& key, std::size_t total, RunJob job);
    void Cancel();
    // Drops every result (the data they came from changed).
    void Forget();
    bool Running() const { return running_.has_value(); }
    // The current run's cancel flag and whether its thread has ended, which outlive the runner
    // (for tests); null when no run was started.
    std::shared_ptr<const std::atomic<bool>> CancelFlag() const { return cancel_; }
    std::shared_ptr<const std::atomic<bool>> EndedFlag() const { return ended_; }
    // Steps done and asked for in the current run.
    std::size_t Done() const { return done_ ? done_->load() : 0; }
    std::size_t Total() const { return running_ ? total_ : 0; }
    bool RunningBootstrap() const { return running_ && running_->starts_with("bootstrap"); }
    bool RunningModelCriteria() const { return running_ && running_->starts_with("criteria"); }
    // What the current run is, in words: "bootstrap", "permutation", "run of NEST and comparison
    // data" or "simulation"; empty when none runs.
    std::string RunningKind() const {
        if (!running_)
            return {};
        return RunningBootstrap()                 ? "bootstrap"
               : running_->starts_with("permute") ? "permutation"
               : RunningModelCriteria()           ? "run of NEST and comparison data"
                                                  : "simulation";
    }

    // The runner that a run's thread reports to, cleared when the runner goes.
    struct Link {
        std::mutex Mutex;
        SimulationRunner* Runner = nullptr;
    };

signals:
    void Finished(); // a run ended with a result, now cached
    // A run found too little memory and ended without a result; Running and RunningKind still
    // tell of it while the signal is handled.
    void OutOfMemory();

private:
    // Leaves the current run's thread to end by itself (it has been cancelled).
    void Release();

    std::map<std::string, RunResult> cache_;
    std::optional<std::string> running_;
    std::size_t total_ = 0;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::shared_ptr<std::atomic<std::size_t>> done_;
    std::shared_ptr<std::atomic<bool>> ended_;
    std::shared_ptr<Link> link_;
    std::thread worker_;
};

} // namespace tarvodex::windows
