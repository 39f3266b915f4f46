#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the R package's source tarball and runs `R CMD check --as-cran` on it (without the PDF
# manual, which needs LaTeX, and without the checks that need the network). Fails on an error or
# a warning; notes are printed.
# Usage: scripts/r-check.sh [FOLDER]   (FOLDER: where the tarball and the check go; default
# build/r-check)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
folder=$(mkdir -p "${1:-build/r-check}" && cd "${1:-build/r-check}" && pwd)
cd "$folder"
rm -rf tarvodex_*.tar.gz tarvodex.Rcheck
"$root/r/build.sh" > build.log 2>&1 || { cat build.log; exit 1; }
_R_CHECK_CRAN_INCOMING_=false _R_CHECK_CRAN_INCOMING_REMOTE_=false MAKEFLAGS="-j$(nproc)" \
  R CMD check --as-cran --no-manual tarvodex_*.tar.gz > check.log 2>&1 || true
log=tarvodex.Rcheck/00check.log
[ -f "$log" ] || { cat check.log; exit 1; }
grep -E "(NOTE|WARNING|ERROR)$" "$log" || true
status=$(grep '^Status:' "$log" || echo "Status: no status")
echo "R CMD check: $status"
if grep -qE '^Status:.*(ERROR|WARNING)' "$log" || ! grep -q '^Status:' "$log"; then
  cat check.log
  exit 1
fi
