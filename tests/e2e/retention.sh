#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The retention window through the real program, with a window manager: types the worked example,
# presses Calculate, opens Window > Retention with Ctrl+R, where the parallel analysis is simulated
# with no further input, and reads the result back through the clipboard (Copy Methods Text, with
# its Alt shortcut).
# Usage: retention.sh path/to/tarvodex [command that runs it, such as wine]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
forget_settings "$@" # no remembered window settings
start_program "$@"
window=$(main_window) || fail "the main window did not appear"
xdotool windowfocus --sync "$window"
sleep 0.3
type_worked_example
keys Tab Tab space # Calculate
sleep 0.5

# Window > Retention by its shortcut. The window simulates the parallel analysis by itself.
keys ctrl+r
retention=$(timeout 10 xdotool search --sync --onlyvisible --name '^Retention$' | tail -n 1) ||
  fail "Ctrl+R did not open the retention window"
xdotool windowfocus --sync "$retention"
sleep 1.5
printf '' | xclip -selection clipboard
keys alt+m # Copy Methods Text
sleep 0.5
methods=$(clipboard_text)
grep -q "N = 301 subjects, as 95% intervals" <<<"$methods" || fail "unexpected methods text: $methods"
grep -q "95th percentile of 1,000 simulated normal data sets (seed 1) with 301 subjects" \
  <<<"$methods" || fail "the simulation is not named: $methods"
grep -q "By this rule 3 components were retained; .* retained 3 components\." <<<"$methods" ||
  fail "unexpected counts: $methods"
kill "$pid"
echo "PASS: Window > Retention (Ctrl+R) simulates by itself: 3 retained by the interval rule and by PA"
