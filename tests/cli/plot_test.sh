#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tarvodex-cli --plot with no display: each file type is written and is what its name says,
# standard output stays empty unless --format is given, and an unwritable file is bad data.
# Usage: plot_test.sh path/to/tarvodex-cli
set -uo pipefail
cli=$1
here="$(cd "$(dirname "$0")" && pwd)"
observed="$here/../fixtures/observed/worked_example.txt"
random="$here/../fixtures/random/one_per_line.txt"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
passed=0
failed=0
check() { # name condition-command...
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED $name"; fi
}

for type in svg png pdf; do
  out=$("$cli" --subjects 301 --random "$random" --plot "$scratch/plot.$type" "$observed" 2>"$scratch/err")
  status=$?
  check "$type: exit code 0" test "$status" -eq 0
  check "$type: nothing on standard output" test -z "$out"
  check "$type: nothing on standard error" test ! -s "$scratch/err"
done
check "svg is SVG" grep -q '<svg' "$scratch/plot.svg"
check "png is 800 x 560" grep -q 'PNG image data, 800 x 560' <(file "$scratch/plot.png")
check "pdf is PDF" grep -q 'PDF document' <(file "$scratch/plot.pdf")

csv=$("$cli" --subjects 301 --format csv --plot "$scratch/again.svg" "$observed")
check "--format with --plot prints" test "$(head -n 1 <<<"$csv")" = "component,eigenvalue,se,lower,upper"

"$cli" --subjects 301 --plot /nonexistent-folder/plot.svg "$observed" >"$scratch/out" 2>"$scratch/err"
status=$?
check "unwritable: exit code 1" test "$status" -eq 1
check "unwritable: the message" test "$(cat "$scratch/err")" = \
  "The plot could not be saved to “/nonexistent-folder/plot.svg”. No such file or directory."
echo "plot: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
