#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A key dismisses the splash at once; the question mark opens the description window; closing the
# main window through the window manager ends the program with exit code 0, description and all.
# Usage: close_with_description.sh path/to/tarvodex [command that runs it, such as wine]
# (needs a window manager on the display)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_program "$@"

sleep 1.5                                  # the splash is up and has the focus
started=$(date +%s.%N)
keys space
window=$(main_window) || fail "the main window did not appear"
waited=$(echo "$(date +%s.%N) - $started" | bc)
(( $(echo "$waited < 2" | bc) )) || fail "a key did not dismiss the splash (${waited}s)"

# Click the question mark: 462, 198 in the content area, below the menu bar.
menu_height=$(( $(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: [0-9]*x//p') - 550 ))
xdotool mousemove --window "$window" 462 $(( 198 + menu_height )) click 1
timeout 10 xdotool search --sync --onlyvisible --name '^Description$' >/dev/null ||
  fail "the question mark did not open the description window"

xdotool windowactivate --sync "$window"
keys alt+F4
expect_exit_code 0
echo "PASS: closing the main window with the description open ends the program with code 0"
