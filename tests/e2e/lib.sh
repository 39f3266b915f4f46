#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared steps of the end-to-end tests: they run the real program on the X display that the caller
# started (for example with xvfb-run), on the xcb platform, and drive it with X key and mouse events.

fail() {
  echo "FAIL: $*" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
}

# Starts the program in the background; sets pid. Arguments: the program, then the command that
# runs it where that is not the system itself (Wine for Tarvodex.exe, which has its own platform).
start_program() {
  local program=$1
  shift
  if [ $# -gt 0 ]; then
    "$@" "$program" &
  else
    QT_QPA_PLATFORM=xcb "$program" &
  fi
  pid=$!
}

# Starts from no remembered settings: a home folder of its own, or for a Windows program (the same
# arguments as start_program) no settings in the registry.
forget_settings() {
  if [ $# -gt 1 ]; then
    "${@:2}" reg delete 'HKCU\Software\Tarvodex' /f >/dev/null 2>&1 || true
  else
    HOME=$(mktemp -d)
    export HOME
  fi
}

# The clipboard's text, without the carriage returns of a Windows program's line endings.
clipboard_text() {
  xclip -o -selection clipboard | tr -d '\r'
}

# Waits for the visible main window and prints its id. The splash bears the program's name too
# (on Windows always), so the main window is told by its width: 500 pixels, the splash's 350. A
# window looked at can go away meanwhile (the splash hides itself); the search goes on for 30
# seconds, or as many as the argument says.
main_window() {
  local deadline=$((SECONDS + ${1:-30})) id width
  while [ $SECONDS -lt $deadline ]; do
    for id in $(xdotool search --onlyvisible --name '^Tarvodex$' 2>/dev/null); do
      width=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
      if [ "${width:-0}" -ge 500 ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.2
  done
  return 1
}

# Waits for a visible window whose title matches the pattern and prints its id; fails after the
# given seconds (15 by default). Searched again and again rather than with --sync: a window that
# closes during a search (a file dialog giving way) makes xdotool stop with an X error.
visible_window() {
  local deadline=$((SECONDS + ${2:-15})) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Types the worked example into the main window, whose focus starts in the subject field, and
# leaves the focus after the last eigenvalue.
type_worked_example() {
  type_text "301"
  keys Tab
  type_text "Worked example"
  keys Tab
  local value
  for value in 2.945 1.778 1.396 0.717 0.629 0.535 0.478 0.289 0.251; do
    type_text "$value"
    keys Return
  done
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
