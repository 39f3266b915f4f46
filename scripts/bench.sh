#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds optimised and runs the benchmarks; extra arguments go to the benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release --target calculate_bench simulation_bench data_bench factor_bench retention_bench window_calculate_bench paste_bench retention_window_bench
build-release/bin/calculate_bench "$@"
build-release/bin/simulation_bench "$@"
build-release/bin/data_bench "$@"
build-release/bin/factor_bench "$@"
build-release/bin/retention_bench "$@"
build-release/bin/window_calculate_bench "$@"
build-release/bin/paste_bench "$@"
build-release/bin/retention_window_bench "$@"
