#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs into a scratch prefix, validates the desktop entry and the AppStream metadata, and
# starts the installed program from another folder to see that it reads its pictures.
# Usage: install_test.sh build-dir
set -euo pipefail
build=$(realpath "$1")
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
app_id=org.tarvodex.Tarvodex
for file in bin/tarvodex bin/tarvodex-cli libexec/tarvodex/tarvodex-plot share/man/man1/tarvodex.1.gz share/man/man1/tarvodex-cli.1.gz \
            share/doc/tarvodex/copyright share/doc/tarvodex/changelog.gz share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
            share/icons/hicolor/16x16/apps/$app_id.png share/icons/hicolor/32x32/apps/$app_id.png \
            share/icons/hicolor/48x48/apps/$app_id.png share/icons/hicolor/256x256/apps/$app_id.png \
            share/icons/hicolor/scalable/apps/$app_id.svg \
            share/tarvodex/Quest35.png share/tarvodex/NormalSmall.png share/tarvodex/TVtitle200.png \
            share/tarvodex/Quest35@2x.png share/tarvodex/NormalSmall@2x.png share/tarvodex/TVtitle200@2x.png; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "metainfo"
grep -q '<release version="2.0.0"' "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "metainfo release is not the project version"

[ "$("$prefix/bin/tarvodex-cli" --version)" = "tarvodex-cli 2.0.0" ] || fail "installed tarvodex-cli --version"
# The installed command line draws plots through its helper, with no display.
env -u DISPLAY "$prefix/bin/tarvodex-cli" --subjects 301 --plot "$elsewhere/plot.svg" \
  <<<$'2.945\n1.778' >/dev/null || fail "the installed tarvodex-cli --plot"
grep -q '<svg' "$elsewhere/plot.svg" || fail "the installed tarvodex-cli --plot wrote no SVG"
for page in tarvodex tarvodex-cli; do
  zcat "$prefix/share/man/man1/$page.1.gz" | grep -qi "^\.TH $page 1 .*\"Tarvodex 2\.0\.0\"" ||
    fail "the manual page of $page is not that of version 2.0.0"
done
zcat "$prefix/share/doc/tarvodex/changelog.gz" | head -n 1 | grep -qx 'tarvodex (2.0.0) unstable; urgency=medium' ||
  fail "the changelog does not start with version 2.0.0"

# The splash reads two pictures at once, the main window the third after four seconds.
cd "$elsewhere"
status=0
QT_QPA_PLATFORM=offscreen strace -f -e trace=openat -o trace.log \
  timeout 6 "$prefix/bin/tarvodex" >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the installed program ended early with code $status"
for picture in Quest35 NormalSmall TVtitle200; do
  grep -qE "openat\(.*\"$prefix/share/tarvodex/$picture\.png\".*= [0-9]+$" trace.log ||
    fail "the installed program did not read $picture.png"
done
echo "PASS: installed layout, desktop entry, metainfo, pictures and the command-line program"
