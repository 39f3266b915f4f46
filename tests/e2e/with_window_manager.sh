#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with openbox managing the windows of the current X display.
# Usage: with_window_manager.sh command [arguments...]
set -euo pipefail
openbox --sm-disable &
manager=$!
trap 'kill "$manager" 2>/dev/null || true' EXIT
sleep 1
"$@"
