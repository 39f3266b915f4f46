// SPDX-License-Identifier: GPL-3.0-or-later
// The replications of a parallel analysis run on every core this process may use and are
// summarised per component: the simulated and the permuted analyses differ only in how one
// replication's eigenvalues are drawn.
#pragma once

#include "simulation/parallel_analysis.h"
#include "simulation/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace tarvodex::simulation {

// The mean, SD and percentile of each component, and the criterion the settings ask for.
void Summarise(const SimulationSettings& settings, const std::vector<double>& all,
               SimulationResult& result);

// One component's values over the replications, sorted, with their mean and SD (divisor R − 1).
struct ComponentValues {
    const std::vector<double>& Sorted;
    double Mean = 0.0;
    double StdDev = 0.0;
};

// Calls `use` for each of the p components of `all` (one row of p values per replication).
template <typename Use>
void ForEachComponent(const std::vector<double>& all, std::size_t p, Use use) {
    const std::size_t count = all.size() / p;
    std::vector<double> column(count);
    for (std::size_t k = 0; k < p; ++k) {
        double sum = 0.0;
        for (std::size_t r = 0; r < count; ++r) {
            column[r] = all[r * p + k];
            sum += column[r];
        }
        const double mean = sum / static_cast<double>(count);
        double squares = 0.0;
        for (const double value : column)
            squares += (value - mean) * (value - mean);
        std::sort(column.begin(), column.end());
        use(ComponentValues{column, mean, std::sqrt(squares / static_cast<double>(count - 1))});
    }
}

// `makeWorkspace()` gives each thread its own work space; `replicate(workspace, r, out)` writes
// replication r's p eigenvalues, non-increasing, to `out`. Returns every replication's
// eigenvalues, one row of p each (O(R·p) memory), or nothing when cancelled. The threads are
// those ReplicationThreads allows (fewer where no more can be started, or where a helper finds no
// memory for its work space); an exception in any of them, std::bad_alloc above all, stops the
// others and is thrown here once they have ended.
template <typename MakeWorkspace, typename Replicate>
std::optional<std::vector<double>>
RunEachReplication(std::size_t replications, std::size_t p, const SimulationControl& control,
                   MakeWorkspace makeWorkspace, Replicate replicate) {
    std::vector<double> all(replications * p);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto cancelled = [&control] {
        return control.Cancel != nullptr && control.Cancel->load(std::memory_order_relaxed);
    };
    const auto work = [&](bool helper) {
        try {
            // Made where it stays: a workspace holds Eigen decompositions, whose move reads
            // members a fresh one has not set, so it is never moved.
            using Workspace = decltype(makeWorkspace());
            std::unique_ptr<Workspace> workspace;
            try {
                workspace.reset(new Workspace(makeWorkspace()));
            } catch (const std::bad_alloc&) {
                if (helper)
                    return; // the other threads do its share
                throw;
            }
            for (std::size_t r = next++; r < replications && !cancelled() && !failed.load();
                 r = next++) {
                replicate(*workspace, r, all.data() + r * p);
                if (control.Done != nullptr)
                    control.Done->fetch_add(1, std::memory_order_relaxed);
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    };
    const unsigned threads = ReplicationThreads(control.Threads, replications);
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(threads);
        try {
            for (unsigned t = 1; t < threads; ++t)
                helpers.emplace_back(work, true);
        } catch (const std::system_error&) {
            // The system starts no more threads: those started do the work.
        }
        NoteReplicationThreads(static_cast<unsigned>(helpers.size()) + 1);
        work(false);
    }
    if (failure)
        std::rethrow_exception(failure);
    if (cancelled())
        return std::nullopt;
    return all;
}

// A parallel analysis: the replications as above, summarised per component.
template <typename MakeWorkspace, typename Replicate>
SimulationResult RunReplications(const SimulationSettings& settings,
                                 const SimulationControl& control, MakeWorkspace makeWorkspace,
                                 Replicate replicate) {
    SimulationResult result;
    result.Settings = settings;
    const auto all = RunEachReplication(settings.Replications, settings.Variables, control,
                                        std::move(makeWorkspace), std::move(replicate));
    if (!all) {
        result.Cancelled = true;
        return result;
    }
    Summarise(settings, *all, result);
    return result;
}

} // namespace tarvodex::simulation
