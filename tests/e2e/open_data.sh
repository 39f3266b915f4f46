#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# File > Open Data through the real program, with a window manager: opens the survey as an SPSS
# file and then as a Stata file with Ctrl+O, typing the path into the file dialog and taking the
# variables dialog's choice, and reads the report back through the clipboard each time: the
# eigenvalues of the survey's CSV file (on Windows, from the same readers as on Linux).
# Usage: open_data.sh path/to/tarvodex [command that runs it, such as wine]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
fixtures="$(cd "$(dirname "$0")/../fixtures/packages" && pwd)"
forget_settings "$@"
start_program "$@"
window=$(main_window) || fail "the main window did not appear"

expected_rows="+2.2150      +0.2232      1.7775 – 2.6524
+1.8813      +0.1896      1.5098 – 2.2528
+0.5840      +0.0588      0.4686 – 0.6993
+0.4901      +0.0494      0.3933 – 0.5869
+0.4437      +0.0447      0.3561 – 0.5313
+0.3859      +0.0389      0.3097 – 0.4621"

for file in survey.sav survey.dta; do
  path="$fixtures/$file"
  # A Windows program under Wine takes the file by its Windows path.
  [ $# -gt 1 ] && path=$(winepath -w "$path" 2>/dev/null)
  xdotool windowfocus --sync "$window"
  sleep 0.3
  keys ctrl+o
  chooser=$(visible_window '^Open Data$') || fail "Ctrl+O did not open the file dialog"
  xdotool windowfocus --sync "$chooser"
  sleep 0.5
  type_text "$path"
  keys Return
  variables=$(visible_window "^Variables of $file\$" 30) || fail "$file was not read: no variables dialog"
  xdotool windowfocus --sync "$variables"
  sleep 0.3
  keys Return # OK: the numeric variables but the ID
  sleep 1
  xdotool windowfocus --sync "$window"
  sleep 0.3
  # The focus is back in the subject field: two Tabs lead to the report, copied until it is
  # there (a slower build may still be calculating).
  keys Tab Tab
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    printf '' | xclip -selection clipboard
    keys ctrl+Home ctrl+shift+End ctrl+c
    sleep 0.5
    report=$(clipboard_text)
    rows=$(printf '%s\n' "$report" | sed -n '7,12p')
    [ "$rows" = "$expected_rows" ] && break
  done
  [ "$rows" = "$expected_rows" ] || fail "unexpected report from $file:
$report"
  keys shift+Tab shift+Tab # back to the subject field
done
kill "$pid"
echo "PASS: File > Open Data reads the survey's SPSS and Stata files into the CSV's eigenvalues"
