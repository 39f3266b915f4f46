// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/simulation_runner.h"

#include <QMetaObject>

namespace tarvodex {

SimulationRunner::SimulationRunner(QObject* parent) : QObject(parent) {}

SimulationRunner::~SimulationRunner() {
    Cancel();
    Join();
}

std::string SimulationKey(const SimulationSettings& settings, bool permuted, bool ordinal) {
    const double percentile =
        settings.Criterion == PaCriterion::Percentile ? settings.Percentile : 0.0;
    return std::string(permuted ? "permute " : "simulate ") + (ordinal ? "ordinal " : "") +
           std::to_string(settings.Subjects) + ' ' + std::to_string(settings.Variables) + ' ' +
           std::to_string(settings.Replications) + ' ' +
           std::to_string(static_cast<int>(settings.Criterion)) + ' ' + std::to_string(percentile) +
           ' ' + std::to_string(static_cast<int>(settings.Analysis)) + ' ' +
           std::to_string(settings.Seed);
}

std::string BootstrapKey(const BootstrapSettings& settings) {
    return "bootstrap " + std::to_string(settings.Resamples) + ' ' +
           std::to_string(settings.Level) + ' ' + std::to_string(settings.Seed) + ' ' +
           (settings.Ranks        ? "ranks"
            : settings.Polychoric ? "polychoric"
                                  : "values") +
           (settings.Reduced ? " reduced" : "");
}

void SimulationRunner::Join() {
    if (worker_.joinable())
        worker_.join();
}

void SimulationRunner::Cancel() {
    if (cancel_)
        cancel_->store(true);
    running_.reset();
}

void SimulationRunner::Forget() {
    Cancel();
    cache_.clear();
}

void SimulationRunner::Request(const std::string& key, std::size_t total, RunJob job) {
    if (running_ == key)
        return;
    Cancel();
    Join(); // a cancelled run stops within one replication
    running_ = key;
    total_ = total;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    done_ = std::make_shared<std::atomic<std::size_t>>(0);
    // The destructor waits for the thread, so `this` outlives it; a result posted after the
    // object is gone is dropped with the object's events.
    worker_ = std::thread([this, key, job = std::move(job), cancel = cancel_, done = done_] {
        RunResult result = job({cancel.get(), done.get(), 0});
        if (std::visit([](const auto& r) { return r.Cancelled; }, result))
            return;
        // Back on the event thread, where the cache and the window live.
        QMetaObject::invokeMethod(
            this,
            [this, key, cancel, result = std::move(result)]() mutable {
                if (cancel->load())
                    return;
                cache_[key] = std::move(result);
                running_.reset();
                emit Finished();
            },
            Qt::QueuedConnection);
    });
}

} // namespace tarvodex
