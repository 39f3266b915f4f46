// SPDX-License-Identifier: GPL-3.0-or-later
// The replications of a parallel analysis run on every core and summarised per component: the
// simulated and the permuted analyses differ only in how one replication's eigenvalues are drawn.
#pragma once

#include "simulation/parallel_analysis.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

namespace tarvodex {

// The mean, SD and percentile of each component, and the criterion the settings ask for.
void Summarise(const SimulationSettings& settings, const std::vector<double>& all,
               SimulationResult& result);

// `makeWorkspace()` gives each thread its own work space; `replicate(workspace, r, out)` writes
// replication r's p eigenvalues, non-increasing, to `out`. Returns every replication's
// eigenvalues, one row of p each (O(R·p) memory), or nothing when cancelled.
template <typename MakeWorkspace, typename Replicate>
std::optional<std::vector<double>>
RunEachReplication(std::size_t replications, std::size_t p, const SimulationControl& control,
                   MakeWorkspace makeWorkspace, Replicate replicate) {
    std::vector<double> all(replications * p);
    std::atomic<std::size_t> next{0};
    const auto cancelled = [&control] {
        return control.Cancel != nullptr && control.Cancel->load(std::memory_order_relaxed);
    };
    const auto work = [&] {
        auto workspace = makeWorkspace();
        for (std::size_t r = next++; r < replications && !cancelled(); r = next++) {
            replicate(workspace, r, all.data() + r * p);
            if (control.Done != nullptr)
                control.Done->fetch_add(1, std::memory_order_relaxed);
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads =
        std::clamp(control.Threads == 0 ? cores : control.Threads, 1u,
                   static_cast<unsigned>(std::max<std::size_t>(1, replications)));
    {
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }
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

} // namespace tarvodex
