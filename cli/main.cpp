// SPDX-License-Identifier: GPL-3.0-or-later
// tarvodex-cli: the intervals and the retention analysis for scripts, with no display needed.
#include "cli/command_line.h"
#include "cli/run.h"
#include "cli/windows_streams.h"

#include <cstdlib>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#include <string>
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Plots are drawn by tarvodex-plot.exe, which lies beside this program: it links the toolkit that
// draws them, which would slow every other run of this program. It gets this program's own command
// line, quoting untouched, and the same standard handles; its exit code is this program's.
int RunPlotProgram() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size())
        path.resize(path.size() * 2);
    path.resize(length);
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"tarvodex-plot.exe";
    std::wstring commandLine = GetCommandLineW(); // CreateProcessW may write into it

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
        std::cerr << "tarvodex-cli: --plot needs the program tarvodex-plot.exe beside "
                     "tarvodex-cli.exe, which could not be started (error "
                  << GetLastError() << ")\n";
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 2;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
#else
// Plots are drawn by tarvodex-plot: it links the toolkit that draws them, which would slow every
// other run of this program. It lies beside this program in a build, and in
// ../libexec/tarvodex when installed. It takes over with the same arguments; this returns only
// when it could not be started.
int RunPlotProgram(char** argv) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    for (const std::string& helper :
         {folder + "tarvodex-plot", folder + "../libexec/tarvodex/tarvodex-plot"})
        execv(helper.c_str(), argv);
    std::cerr << "tarvodex-cli: --plot needs the program tarvodex-plot, which is not installed ("
              << std::strerror(errno) << ")\n";
    return 2;
}
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    tarvodex::cli::PrepareStandardStreams();
#endif
    if (tarvodex::cli::AsksForPlot(argc, argv)) {
#ifdef _WIN32
        return RunPlotProgram();
#else
        return RunPlotProgram(argv);
#endif
    }
    std::optional<std::string> sourceDateEpoch;
    if (const char* value = std::getenv("SOURCE_DATE_EPOCH"))
        sourceDateEpoch = value;
#ifdef _WIN32
    const bool errIsTerminal = _isatty(_fileno(stderr)) != 0;
#else
    const bool errIsTerminal = isatty(STDERR_FILENO) != 0;
#endif
    return tarvodex::cli::Run(argc, argv, {std::cin, std::cout, std::cerr, errIsTerminal},
                              sourceDateEpoch);
}
