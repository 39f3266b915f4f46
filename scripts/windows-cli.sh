#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the engine and tarvodex-cli for 64-bit Windows with MinGW-w64 and runs the engine
# tests and the command-line tests under Wine. The program lands in build-windows/bin/tarvodex-cli.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows

build=build-windows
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

# -O2: at -O3 GCC 12 warns of uninitialised strings in GoogleTest case tables where there are none.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="env;WINEPREFIX=$PWD/$build/wine;WINEDEBUG=-all;wine" \
  -DTARVODEX_BUILD_GUI=OFF -DTARVODEX_BUILD_BENCHMARKS=OFF -DTARVODEX_WARNINGS_AS_ERRORS=ON \
  -DTARVODEX_HEADER_LIBRARIES_DIR="$PWD/$build/header-libraries" \
  -DTARVODEX_GTEST_SOURCE_DIR=/usr/src/googletest
cmake --build "$build"

# A Wine prefix of the build's own, set up once before the tests so that none of them sees its
# start-up messages; no display is needed.
if [ ! -d "$build/wine" ]; then
  WINEPREFIX="$PWD/$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    wineboot --init >/dev/null 2>&1 || true
fi
ctest --test-dir "$build" --output-on-failure
