// SPDX-License-Identifier: GPL-3.0-or-later
// "Simulating: 412 of 1,000 replications, about 3 s left" on standard error while a long
// simulation runs, only when standard error is a terminal and only after the first second; the
// line is wiped at the end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <thread>

namespace tarvodex::cli {

class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool terminal, std::size_t total,
                 const std::atomic<std::size_t>& done);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine(); // stops and wipes the line

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::jthread thread_;
};

} // namespace tarvodex::cli
