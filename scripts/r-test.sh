#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the R package from the checkout into a library of its own and runs its tests, which
# compare its numbers with the command line's on the project's fixtures (and with psych's and
# lavaan's).
# Usage: scripts/r-test.sh [BUILD]   (BUILD: the CMake build whose bin/tarvodex-cli the tests
# compare with; default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
library="$build/r-library"
mkdir -p "$library"
# Make's jobs as the CMake build's: every core the machine has.
# --preclean: the glue's objects do not know which library headers they were built on.
MAKEFLAGS="-j$(nproc)" R CMD INSTALL --preclean --no-docs --no-multiarch -l "$library" r/tarvodex
(cd r/tarvodex/tests &&
  TARVODEX_CLI="$build/bin/tarvodex-cli" TARVODEX_FIXTURES="$PWD/../../../tests/fixtures/data" \
    R_LIBS="$library" Rscript -e 'options(tarvodex.threads = 2)' \
      -e 'testthat::test_dir("testthat", package = "tarvodex", load_package = "installed",
                             stop_on_failure = TRUE)')
