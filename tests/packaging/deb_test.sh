#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with the README's package script in a build folder of its own, as on
# a fresh clone, and checks its files, that every dependency it declares is a package that can be
# installed here, and that lintian finds no error and no warning in it.
# Usage: deb_test.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source_dir/scripts/package.sh" "$scratch/build" > "$scratch/package.log" 2>&1 ||
  { tail -n 30 "$scratch/package.log"; fail "scripts/package.sh"; }
package=$(ls "$scratch"/build/tarvodex_2.0.0_*.deb) || fail "no package named for version 2.0.0"

files=$(dpkg-deb -c "$package" | awk '{print $6}')
for file in ./usr/bin/tarvodex ./usr/bin/tarvodex-cli ./usr/libexec/tarvodex/tarvodex-plot ./usr/share/man/man1/tarvodex.1.gz \
            ./usr/share/man/man1/tarvodex-cli.1.gz ./usr/share/doc/tarvodex/copyright \
            ./usr/share/doc/tarvodex/changelog.gz ./usr/share/tarvodex/Quest35.png ./usr/share/tarvodex/NormalSmall.png \
            ./usr/share/tarvodex/TVtitle200.png ./usr/share/applications/org.tarvodex.Tarvodex.desktop \
            ./usr/share/metainfo/org.tarvodex.Tarvodex.metainfo.xml \
            ./usr/share/icons/hicolor/48x48/apps/org.tarvodex.Tarvodex.png \
            ./usr/share/icons/hicolor/scalable/apps/org.tarvodex.Tarvodex.svg; do
  grep -qxF "$file" <<<"$files" || fail "the package lacks $file"
done

depends=$(dpkg-deb -f "$package" Depends)
for name in libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins liblapacke libopenblas0-pthread; do
  grep -qw "$name" <<<"$depends" || fail "the package does not depend on $name"
done
# Each name, without its version and alternatives, must be known to apt.
for name in $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | sort -u); do
  apt-cache show "$name" >/dev/null 2>&1 || fail "dependency $name is not an installable package"
done
# Debian's own checker: no error and no warning.
lintian --allow-root --fail-on error,warning "$package" || fail "lintian"
echo "PASS: $(basename "$package"), depends on: $depends; lintian is content"
