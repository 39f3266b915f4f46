#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the whole Calculate sequence, the random-list reader with the retention analysis and its
# output, the data-file reader, and the SPSS and Stata readers, with libFuzzer (clang, ASan, UBSan),
# each for a bounded time.
# Usage: scripts/fuzz.sh [seconds]   (default 30 for each)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVODEX_BUILD_GUI=OFF -DTARVODEX_BUILD_BENCHMARKS=OFF -DTARVODEX_FUZZ=ON
cmake --build build-fuzz --target calculate_fuzz retention_fuzz data_fuzz package_fuzz

for target in calculate retention data package; do
  corpus=build-fuzz/corpus-$target
  mkdir -p "$corpus"
  cp fuzz/seeds/"$target"/* "$corpus"/
  build-fuzz/bin/${target}_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -dict=fuzz/$target.dict "$corpus"
done
