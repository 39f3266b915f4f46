#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real program on an X display (started by the caller, for example with xvfb-run) on the
# xcb platform: waits for the main window after the splash, types the worked example with real
# key events, presses Calculate, reads the report back through the clipboard and quits with Ctrl+Q.
# Usage: worked_example.sh path/to/tarvodex [command that runs it, such as wine]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_program "$@"

# The main window is built only when the splash gives way, after 4 seconds at the latest.
started=$(date +%s.%N)
window=$(main_window) ||
  fail "the main window did not appear"
waited=$(echo "$(date +%s.%N) - $started" | bc)
echo "main window after ${waited}s"
(( $(echo "$waited > 2.5" | bc) )) || fail "the main window appeared before the splash ended"

xdotool windowfocus --sync "$window"
sleep 0.3

type_worked_example
keys Tab Tab space                      # Clear, then Calculate
sleep 0.5
keys shift+Tab shift+Tab                # back into the eigenvalue field
keys ctrl+Home ctrl+shift+End ctrl+c
sleep 0.5
report=$(clipboard_text)

expected_rows="+2.9450      +0.2401      2.4745 – 3.4155
+1.7780      +0.1449      1.4939 – 2.0621
+1.3960      +0.1138      1.1730 – 1.6190
+0.7170      +0.0584      0.6024 – 0.8316
+0.6290      +0.0513      0.5285 – 0.7295
+0.5350      +0.0436      0.4495 – 0.6205
+0.4780      +0.0390      0.4016 – 0.5544
+0.2890      +0.0236      0.2428 – 0.3352
+0.2510      +0.0205      0.2109 – 0.2911"
rows=$(printf '%s\n' "$report" | sed -n '7,15p')
[ "$rows" = "$expected_rows" ] || fail "unexpected report:
$report"
[ "$(printf '%s\n' "$report" | sed -n '3p')" = "Worked example" ] || fail "label line missing"

keys ctrl+q
expect_exit_code 0
echo "PASS: worked example through the real program, exit code 0"
