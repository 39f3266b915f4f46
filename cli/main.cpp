// SPDX-License-Identifier: GPL-3.0-or-later
// tarvodex-cli: the intervals and the retention analysis for scripts, with no display needed.
#include "cli/run.h"

#include <cstdlib>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // Output is byte for byte the same as on other systems: LF line endings, no translation.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::optional<std::string> sourceDateEpoch;
    if (const char* value = std::getenv("SOURCE_DATE_EPOCH"))
        sourceDateEpoch = value;
    return tarvodex::cli::Run(argc, argv, {std::cin, std::cout, std::cerr}, sourceDateEpoch);
}
