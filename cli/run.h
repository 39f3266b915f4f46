// SPDX-License-Identifier: GPL-3.0-or-later
// tarvodex-cli from the parsed command line to the exit code, with its streams passed in.
#pragma once

#include "cli/figure_options.h"
#include "engine/retention.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace tarvodex::cli {

struct Streams {
    std::istream& In;
    std::ostream& Out;
    std::ostream& Err;
    bool ErrIsTerminal = false; // a progress line is then rewritten in place
    bool Quiet = false;         // no progress lines at all (--quiet)
};

// Draws the scree plot of `analysis`, titled `label`, its random eigenvalues from `randomSource`
// (as the legend names them), into `path`; returns an empty text, or why the file could not be
// written.
using PlotWriter = std::function<std::string(
    const engine::RetentionAnalysis& analysis, const std::string& label,
    const std::string& randomSource, const std::string& path, const FigureOptions& figure)>;

// Exit codes: 0 success, 1 bad data (its message on standard error, nothing on standard output),
// 2 a usage error. Warnings go to standard error and leave the exit code at 0. Without a
// `plotWriter`, --plot is a usage error: the program that draws plots passes one.
int Run(int argc, const char* const* argv, Streams streams,
        const std::optional<std::string>& sourceDateEpoch, const PlotWriter& plotWriter = {});

} // namespace tarvodex::cli
