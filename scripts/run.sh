#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a fresh Debian 12 machine, builds Tarvodex and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
cmake -S . -B build -G Ninja
cmake --build build --target tarvodex

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tarvodex is built (build/bin/tarvodex) but cannot start: there is no graphical display here." >&2
  exit 1
fi
exec build/bin/tarvodex
