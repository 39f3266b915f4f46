#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a fresh Debian 12 machine and builds the Debian package in build-release/.
# Install it with: sudo apt install ./build-release/tarvodex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build-release --target tarvodex
(cd build-release && cpack -G DEB)
ls build-release/tarvodex_*.deb
