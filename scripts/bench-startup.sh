#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the real tarvodex program to its About window on screen, against a separately built
# program that links only Qt Widgets and shows an empty window of the same size (bare_window),
# side by side on one virtual X display inside a D-Bus session, as a desktop has: the time from
# exec until the X server reports the first window mapped, taken by an X client of its own
# (map_timer) so that nothing the program does before it counts less (median of N alternating
# runs), the ratio of the two medians, and the mean peak memory.
# Usage: scripts/bench-startup.sh [runs]   (default 9; builds optimised in build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-9}"

if [ -z "${DISPLAY:-}" ]; then
  scripts/setup.sh test
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-release --target tarvodex bare_window map_timer >/dev/null
  exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" "$runs"
fi

timing=$(mktemp)
trap 'rm -f "$timing"' EXIT
declare -A times memory
for _ in $(seq "$runs"); do
  for mode in bare tarvodex; do
    program=build-release/bin/tarvodex
    [ "$mode" = bare ] && program=build-release/bin/bare_window
    # Microseconds from exec to the first MapNotify; the program is then ended.
    mapped=$(QT_QPA_PLATFORM=xcb /usr/bin/time -o "$timing" -f '%M' \
      build-release/bin/map_timer "$program" 2>/dev/null)
    times[$mode]+="$(awk -v us="$mapped" 'BEGIN { printf "%.1f", us / 1000 }') "
    memory[$mode]=$(( ${memory[$mode]:-0} + $(tail -n 1 "$timing") ))
  done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ t[NR] = $1 } END {
  printf "%.1f", (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
bare=$(median "${times[bare]}")
tarvodex=$(median "${times[tarvodex]}")
echo "bare Qt window: exec to mapped, median $bare ms; mean peak $(( memory[bare] / runs )) KB"
echo "Tarvodex:       exec to mapped, median $tarvodex ms; mean peak $(( memory[tarvodex] / runs )) KB"
echo "ratio: $(echo "scale=2; $tarvodex / $bare" | bc) (goal: at most 1.25)"
