#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's picture of Tarvodex.exe under Wine: the main window with the worked example's
# report beside the retention window, on a virtual display with a window manager. Needs the Windows
# build (scripts/windows.sh); writes docs/screenshots/windows-wine.png.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0"
fi
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'kill "${pid:-}" "$manager" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
sleep 1
source tests/e2e/lib.sh
forget_settings build-windows/bin/Tarvodex.exe wine
start_program build-windows/bin/Tarvodex.exe wine
window=$(main_window)
xdotool windowmove "$window" 20 20
xdotool windowfocus --sync "$window"
sleep 0.5
type_worked_example
keys Tab Tab space # Calculate
sleep 1
keys ctrl+r
retention=$(timeout 20 xdotool search --sync --onlyvisible --name '^Retention$' | tail -n 1)
xdotool windowsize "$retention" 720 640
xdotool windowmove "$retention" 540 60
sleep 3
import -window root docs/screenshots/windows-wine.png
echo "docs/screenshots/windows-wine.png"
