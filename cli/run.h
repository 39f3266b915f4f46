// SPDX-License-Identifier: GPL-3.0-or-later
// tarvodex-cli from the parsed command line to the exit code, with its streams passed in.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace tarvodex::cli {

struct Streams {
    std::istream& In;
    std::ostream& Out;
    std::ostream& Err;
};

// Exit codes: 0 success, 1 bad data (its message on standard error, nothing on standard output),
// 2 a usage error. Warnings go to standard error and leave the exit code at 0.
int Run(int argc, const char* const* argv, Streams streams,
        const std::optional<std::string>& sourceDateEpoch);

} // namespace tarvodex::cli
