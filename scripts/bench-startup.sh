#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of Tarvodex to its About window on screen, against a bare Qt window of the same size,
# side by side on one virtual X display inside a D-Bus session, as a desktop has: the time from
# exec to the window mapped (median of N alternating runs), the ratio of the two medians, and
# the mean peak memory.
# Usage: scripts/bench-startup.sh [runs]   (default 9; builds optimised in build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-9}"
probe=build-release/bin/startup_probe

if [ -z "${DISPLAY:-}" ]; then
  scripts/setup.sh test
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-release --target startup_probe >/dev/null
  exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" "$runs"
fi

timing=$(mktemp)
trap 'rm -f "$timing"' EXIT
declare -A times memory
for _ in $(seq "$runs"); do
  for mode in bare tarvodex; do
    # $EPOCHREALTIME is read by the shell itself, with no process started in between.
    start=${EPOCHREALTIME/./}
    mapped=$(TARVODEX_EXEC_US=$start QT_QPA_PLATFORM=xcb /usr/bin/time -o "$timing" -f '%M' \
      "$probe" "$mode" 2>/dev/null)
    times[$mode]+="$mapped "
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
