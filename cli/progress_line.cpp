// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress_line.h"

#include "engine/progress_text.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace tarvodex::cli {

ProgressLine::ProgressLine(std::ostream& err, bool terminal, std::size_t total,
                           const std::atomic<std::size_t>& done) {
    if (!terminal)
        return;
    thread_ = std::jthread([this, &err, total, &done] {
        using namespace std::chrono_literals;
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, 1s, [this] { return finished_; }))
            return;
        const auto start = std::chrono::steady_clock::now() - 1s;
        std::size_t width = 0; // the longest line yet, so that a shorter one covers it whole
        do {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            std::string line =
                "Simulating: " + ProgressText(done.load(), total, "replications", elapsed.count());
            width = std::max(width, line.size());
            line.resize(width, ' ');
            err << '\r' << line << std::flush;
        } while (!wake_.wait_for(lock, 250ms, [this] { return finished_; }));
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
