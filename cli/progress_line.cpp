// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress_line.h"

#include "engine/progress_text.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace tarvodex::cli {

ProgressTimes DefaultProgressTimes(ProgressMode mode) {
    using namespace std::chrono_literals;
    return mode == ProgressMode::Terminal ? ProgressTimes{1000ms, 250ms}
                                          : ProgressTimes{30000ms, 30000ms};
}

ProgressLine::ProgressLine(std::ostream& err, ProgressMode mode, std::size_t total,
                           const std::atomic<std::size_t>& done)
    : ProgressLine(err, mode, total, done, DefaultProgressTimes(mode)) {}

ProgressLine::ProgressLine(std::ostream& err, ProgressMode mode, std::size_t total,
                           const std::atomic<std::size_t>& done, ProgressTimes times) {
    if (mode == ProgressMode::Quiet)
        return;
    const bool terminal = mode == ProgressMode::Terminal;
    thread_ = std::jthread([this, &err, total, &done, terminal, times] {
        const auto [first, every] = times;
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, first, [this] { return finished_; }))
            return;
        const auto start = std::chrono::steady_clock::now() - first;
        std::size_t width = 0; // the longest line yet, so that a shorter one covers it whole
        do {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            std::string line =
                "Simulating: " +
                engine::ProgressText(done.load(), total, "replications", elapsed.count());
            if (terminal) {
                width = std::max(width, line.size());
                line.resize(width, ' ');
                err << '\r' << line << std::flush;
            } else {
                err << line << '\n' << std::flush;
            }
        } while (!wake_.wait_for(lock, every, [this] { return finished_; }));
        if (terminal)
            err << '\r' << std::string(width, ' ') << '\r' << std::flush;
    });
}

ProgressLine::~ProgressLine() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
}

} // namespace tarvodex::cli
