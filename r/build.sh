#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the R package's source tarball (tarvodex_VERSION.tar.gz, in the current folder) that
# compiles anywhere: the package's configure first stages the project's libraries into
# r/tarvodex/src/tarvodex/ (not in git), and the tarball carries that copy.
# Usage: r/build.sh [R CMD build options]
set -euo pipefail
package="$(cd "$(dirname "$0")/tarvodex" && pwd)"
(cd "$package" && ./configure > /dev/null && ./cleanup)
R CMD build "$@" "$package"
