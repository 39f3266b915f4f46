// SPDX-License-Identifier: GPL-3.0-or-later
// A long computation on a worker thread while the R thread waits for it and for the user's
// interrupt (Esc, Ctrl-C), which cancels it: R's API is touched only from R's own thread.
#pragma once

#include "simulation/parallel_analysis.h"

#include <Rcpp.h>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>

namespace tarvodex::r {

namespace detail {
inline void CheckInterrupt(void*) {
    R_CheckUserInterrupt();
}
// Whether the user interrupted, without leaving this C++ frame by a long jump.
inline bool Interrupted() {
    return R_ToplevelExec(CheckInterrupt, nullptr) == FALSE;
}
} // namespace detail

// Runs `work(control)` with `threads` threads (0: every core); an interrupt cancels it and stops
// the R call once the work has wound down.
template <typename Work> auto RunInterruptibly(unsigned threads, Work work) {
    std::atomic<bool> cancel{false};
    const simulation::SimulationControl control{&cancel, nullptr, threads};
    auto future = std::async(std::launch::async, [&] { return work(control); });
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (!cancel && detail::Interrupted())
            cancel = true;
    }
    auto result = future.get();
    if (cancel)
        throw Rcpp::exception("Interrupted: the computation was cancelled.", false);
    return result;
}

} // namespace tarvodex::r
