#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Tarvodex for 64-bit Windows with MinGW-w64 and tests it under Wine on Xvfb:
#   scripts/windows.sh       the desktop program Tarvodex.exe, tarvodex-cli.exe with --plot, the
#                            installer and the portable .zip, against a static Qt for Windows that
#                            scripts/windows-qt.sh builds once into a cache
#   scripts/windows.sh cli   the engine and tarvodex-cli.exe alone, without Qt
# The programs land in build-windows/bin, the installer and the .zip in build-windows.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-desktop}

build=build-windows
if [ "$mode" = cli ]; then
  scripts/setup.sh windows
  gui_options=(-DTARVODEX_BUILD_GUI=OFF)
else
  scripts/setup.sh test
  qt=$(scripts/windows-qt.sh | tail -n 1)
  gui_options=(-DTARVODEX_BUILD_GUI=ON -DCMAKE_FIND_ROOT_PATH="$qt" -DCMAKE_PREFIX_PATH="$qt"
               -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
fi

# CLI11, nlohmann-json, Eigen, Boost (Random, Math) and LBFGS++ are header-only: the cross build
# reads the host's copies from a folder that holds only them, so no other host header can reach
# the Windows compiler.
mkdir -p "$build/header-libraries"
ln -sfn /usr/include/CLI "$build/header-libraries/CLI"
ln -sfn /usr/include/nlohmann "$build/header-libraries/nlohmann"
ln -sfn /usr/include/eigen3/Eigen "$build/header-libraries/Eigen"
ln -sfn /usr/include/boost "$build/header-libraries/boost"
ln -sfn /usr/include/LBFGSpp "$build/header-libraries/LBFGSpp"
ln -sfn /usr/include/LBFGS.h "$build/header-libraries/LBFGS.h"
ln -sfn /usr/include/LBFGSB.h "$build/header-libraries/LBFGSB.h"

prefix="$PWD/$build/wine"
# -O2: at -O3 GCC 12 warns of uninitialised strings in GoogleTest case tables where there are none.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="env;WINEPREFIX=$prefix;WINEDEBUG=-all;wine" \
  -DTARVODEX_BUILD_BENCHMARKS=OFF -DTARVODEX_WARNINGS_AS_ERRORS=ON \
  -DTARVODEX_HEADER_LIBRARIES_DIR="$PWD/$build/header-libraries" \
  -DTARVODEX_GTEST_SOURCE_DIR=/usr/src/googletest "${gui_options[@]}"
cmake --build "$build"

# A Wine prefix of the build's own, set up once before the tests so that none of them sees its
# start-up messages. One Wine server serves the whole test run: a server that shut down between
# two tests once broke the next one ("recvmsg: Connection reset by peer").
export WINEPREFIX="$prefix" WINEDEBUG=-all
if [ ! -d "$prefix" ]; then
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1 || true
  # Wine has none of Windows' own fonts: their metric-compatible stand-ins from Debian instead,
  # so that the program looks under Wine as on Windows (Segoe UI and Arial for the controls,
  # Courier New for the report).
  for pair in "Segoe UI=Liberation Sans" "Arial=Liberation Sans" "Times New Roman=Liberation Serif" \
              "Courier New=Liberation Mono"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${pair%%=*}" /d "${pair#*=}" /f >/dev/null
  done
fi
# A server left by the set-up or by an earlier run gives way to one that persists.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's own processes (its services, and the desktop process that owns the clipboard) start with
# the first program that needs them and keep the files that program had open. Started here with
# no output of a test open, so that no test waits for them to close it.
wine cmd /c exit </dev/null >/dev/null 2>&1
if [ "$mode" = cli ]; then
  ctest --test-dir "$build" --output-on-failure
else
  # One X display for the whole run, as for one Wine server: the desktop process lives as long
  # as both. Tarvodex.exe is started once before the tests: the first start of a program with
  # windows in a new prefix sets up Wine's desktop and fonts, which can take longer than a test
  # waits for a window.
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    tests/e2e/with_window_manager.sh tests/e2e/first_start.sh "$1/bin/Tarvodex.exe" wine \
      </dev/null >/dev/null 2>"$1/first-start.log" || cat "$1/first-start.log" >&2
    ctest --test-dir "$1" --output-on-failure' run-tests "$build"
fi
