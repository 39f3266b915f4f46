#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a fresh Debian 12 machine, builds with warnings as errors and runs every test: the
# formatting check, the CTest suite, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Windows build of the command-line program under Wine, and short
# fuzz runs of the Calculate sequence, the retention analysis and the data-file reader.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test

echo "== Source formatting"
git ls-files '*.cpp' '*.h' '*.h.in' | grep -v '\.in$' | xargs clang-format --dry-run --Werror

cmake -S . -B build -G Ninja -DTARVODEX_WARNINGS_AS_ERRORS=ON
cmake --build build
ctest --test-dir build --output-on-failure

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVODEX_BUILD_BENCHMARKS=OFF \
  -DTARVODEX_SANITIZE=ON -DTARVODEX_WARNINGS_AS_ERRORS=ON
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure -R '^engine$'
# The toolkit keeps some allocations until the process ends, so leaks are checked in the engine only.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure \
  -E '^(engine|install_layout|windows_resources|debian_package)$'

echo "== The engine and tarvodex-cli built for Windows, tested under Wine"
scripts/windows.sh cli

echo "== Fuzzing the Calculate sequence, the retention analysis and the data-file reader"
scripts/fuzz.sh "${TARVODEX_FUZZ_SECONDS:-30}"
