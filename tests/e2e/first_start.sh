#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program once, waits up to three minutes for its main window and ends it: under Wine
# the first program with windows in a new prefix sets up Wine's desktop and fonts, which can take
# longer than a test waits for a window. Nothing of it is tested.
# Usage: first_start.sh path/to/Tarvodex.exe command that runs it (such as wine)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_program "$@"
main_window 180 >/dev/null || fail "no main window in three minutes"
kill "$pid"
wait "$pid" 2>/dev/null || true
