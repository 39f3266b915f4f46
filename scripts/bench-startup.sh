#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of Tarvodex to its About window on screen, against a bare Qt window of the same size,
# side by side on one virtual X display: mean wall time and mean peak memory over N runs.
# Usage: scripts/bench-startup.sh [runs]   (default 20; needs a build in build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-20}"
probe=build-release/bin/startup_probe
[ -x "$probe" ] || { scripts/setup.sh test; cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release; cmake --build build-release --target startup_probe; }

timing=$(mktemp)
trap 'rm -f "$timing"' EXIT

measure() {
  local mode=$1 total_ms=0 total_kb=0
  for _ in $(seq "$runs"); do
    local out
    /usr/bin/time -o "$timing" -f '%e %M' env QT_QPA_PLATFORM=xcb "$probe" "$mode" >/dev/null 2>&1
    out=$(tail -n 1 "$timing")
    total_ms=$(echo "$total_ms + ${out% *} * 1000" | bc)
    total_kb=$((total_kb + ${out#* }))
  done
  echo "$mode: $(echo "scale=1; $total_ms / $runs" | bc) ms, $((total_kb / runs)) KB peak"
}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$runs"
fi
measure bare
measure tarvodex
measure bare
measure tarvodex
