#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the whole Calculate sequence with libFuzzer (clang, ASan, UBSan) for a bounded time.
# Usage: scripts/fuzz.sh [seconds]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVODEX_BUILD_GUI=OFF -DTARVODEX_BUILD_BENCHMARKS=OFF -DTARVODEX_FUZZ=ON
cmake --build build-fuzz --target calculate_fuzz

corpus=build-fuzz/corpus
mkdir -p "$corpus"
cp fuzz/seeds/* "$corpus"/
build-fuzz/bin/calculate_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
  -dict=fuzz/calculate.dict "$corpus"
