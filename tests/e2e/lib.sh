#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared steps of the end-to-end tests: they run the real program on the X display that the caller
# started (for example with xvfb-run), on the xcb platform, and drive it with X key and mouse events.

fail() {
  echo "FAIL: $*" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

# Starts the program in the background; sets pid.
start_program() {
  QT_QPA_PLATFORM=xcb "$1" &
  pid=$!
}

# Waits for the visible main window and prints its id.
main_window() {
  timeout 20 xdotool search --sync --onlyvisible --name '^Tarvodex$' | tail -n 1
}

# Waits for the program to end and checks its exit code.
expect_exit_code() {
  local expected=$1 status=0
  timeout 10 tail --pid="$pid" -f /dev/null || fail "the program did not end"
  wait "$pid" || status=$?
  [ "$status" -eq "$expected" ] || fail "exit code $status, expected $expected"
}

keys() { xdotool key --delay 30 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }
