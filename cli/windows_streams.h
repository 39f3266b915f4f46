// SPDX-License-Identifier: GPL-3.0-or-later
// Standard streams on Windows as on other systems, for tarvodex-cli and tarvodex-plot alike.
#pragma once

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace tarvodex::cli {

// Output is byte for byte the same as on other systems: LF line endings, no translation. The
// manifest makes every narrow string UTF-8; a console shows it as such too.
inline void PrepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

} // namespace tarvodex::cli
#endif
