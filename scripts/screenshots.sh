#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real program on a virtual display and saves pictures of it in docs/screenshots: the
# splash, the main window with the worked example's report, the description window, the first
# printed page of the report (printed to PDF through the standard print dialog), the retention
# window with its simulated parallel analysis, File > Open Data's variables dialog and the
# retention window with the data permuted and bootstrapped, the Factor Solution window, the dialog
# for Likert items with
# polychoric correlations, and the scree plot that
# tarvodex-cli --plot exports.
set -euo pipefail
cd "$(dirname "$0")/.."
out=docs/screenshots

if [ -z "${DISPLAY:-}" ]; then
  scripts/setup.sh test
  command -v import >/dev/null || { echo "Needs imagemagick's import" >&2; exit 1; }
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target tarvodex tarvodex-cli tarvodex-plot
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0"
fi

mkdir -p "$out"
scratch=$(mktemp -d)
trap 'kill "${pid:-}" "${manager:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
sleep 1

shoot() { import -window "$1" "$out/$2.png"; }
# The newest visible window whose name matches; searched again while windows come and go.
find_window() {
  for _ in $(seq 40); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1) || true
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.25
  done
  echo "No window named $1" >&2
  return 1
}

HOME="$scratch" QT_QPA_PLATFORM=xcb build/bin/tarvodex &
pid=$!
sleep 1.5
shoot "$(xdotool getactivewindow)" splash

xdotool key space
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarvodex$' | tail -n 1)
sleep 0.5
xdotool type --delay 20 "301"
xdotool key Tab
xdotool type --delay 20 "Worked example"
xdotool key Tab
for value in 2.945 1.778 1.396 0.717 0.629 0.535 0.478 0.289 0.251; do
  xdotool type --delay 20 "$value"
  xdotool key Return
done
xdotool key Tab Tab space
sleep 0.5
shoot "$window" main-window

# Print: the dialog offers printing to a PDF file in the home folder.
xdotool key Tab space
sleep 2
xdotool key Return
sleep 2
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$scratch/print.pdf" "$out/printed-report"

menu_height=$(( $(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x//p') - 550 ))
xdotool mousemove --window "$window" 462 $(( 198 + menu_height )) click 1
description=$(timeout 10 xdotool search --sync --onlyvisible --name '^Description$' | tail -n 1)
sleep 0.5
shoot "$description" description-window

# Window > Retention (Ctrl+R) from the main window, which simulates the parallel analysis by
# itself.
xdotool windowactivate --sync "$window"
xdotool key ctrl+r
retention=$(timeout 10 xdotool search --sync --onlyvisible --name '^Retention$' | tail -n 1)
xdotool windowactivate --sync "$retention"
sleep 2
shoot "$retention" retention-window

# File > Open Data from the main window with a fixture; sets `variables` to its variables dialog.
open_data() {
  xdotool windowactivate --sync "$window"
  xdotool key ctrl+o
  opener=$(find_window '^Open Data$')
  xdotool windowactivate --sync "$opener"
  sleep 0.5
  xdotool type --delay 10 "$PWD/tests/fixtures/data/$1"
  xdotool key Return
  variables=$(find_window "^Variables of $1\$")
}

# File > Open Data on the survey example: the variables dialog, then the retention window with the
# data permuted and the intervals bootstrapped.
open_data survey.csv
sleep 0.5
shoot "$variables" data-dialog
xdotool key Return
sleep 1
retention=$(find_window '^Retention — survey')
xdotool windowactivate --sync "$retention"
# The random source, then the interval method: the third item of each list.
xdotool mousemove --window "$retention" 165 382 click 1
sleep 0.5
xdotool key Down Down Return
sleep 0.5
xdotool mousemove --window "$retention" 192 645 click 1
sleep 0.5
xdotool key Down Down Return
sleep 0.5
# A 90% level, at which the survey's first two eigenvalues stand apart (at 95% they touch).
xdotool mousemove --window "$retention" 197 690 click 1
sleep 0.5
xdotool key Up Return
sleep 5
shoot "$retention" retention-data

# Window > Factor Solution (Ctrl+L) from the retention window: the recommended number's solution,
# with bootstrap intervals (Alt+B ticks the box; 1,000 resamples of the survey take a moment).
xdotool key ctrl+l
solution=$(find_window '^Factor Solution — survey')
xdotool windowactivate --sync "$solution"
sleep 1
xdotool key alt+b
sleep 3
shoot "$solution" factor-solution

# Likert items: the variables dialog recommends polychoric correlations; they are chosen with the
# keyboard (the list, the missing values, then the correlation).
open_data ordinal.csv
xdotool windowactivate --sync "$variables"
sleep 0.5
xdotool key Tab Tab Down Down
sleep 0.5
shoot "$variables" data-dialog-ordinal
xdotool key Escape

build/bin/tarvodex-cli --subjects 301 --label "Worked example" --simulate \
  --plot "$out/scree-plot.svg" --plot-size 17.5x10cm tests/fixtures/observed/worked_example.txt
echo "Saved in $out: $(ls "$out" | tr '\n' ' ')"
