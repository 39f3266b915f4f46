#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer and the portable .zip under Wine: a silent install puts the three programs,
# the pictures, the licence, the uninstaller, one Start menu entry and the uninstall entry in
# place, and the installed command line draws a plot through its plot program; a silent uninstall
# removes all of it again. The .zip holds the same programs in one folder.
# Usage: windows_installer_test.sh setup.exe portable.zip command that runs Windows programs...
set -euo pipefail
installer=$1
zip=$2
runner=("${@:3}")
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=
for argument in "${runner[@]}"; do
  [[ $argument == WINEPREFIX=* ]] && prefix=${argument#WINEPREFIX=}
done
[ -n "$prefix" ] || fail "the command that runs Windows programs names no WINEPREFIX"
folder="$prefix/drive_c/Program Files/Tarvodex"
entry="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tarvodex.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvodex'
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

installed="LICENSE.txt
Tarvodex.exe
resources
resources/NormalSmall.png
resources/NormalSmall@2x.png
resources/Quest35.png
resources/Quest35@2x.png
resources/TVtitle200.png
resources/TVtitle200@2x.png
tarvodex-cli.exe
tarvodex-plot.exe"

"${runner[@]}" "$installer" /S || fail "the silent install failed"
listing=$(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
[ "$listing" = "$installed
uninstall.exe" ] || fail "installed files differ:
$listing"
[ -f "$entry" ] || fail "no Start menu entry"
"${runner[@]}" reg query "$key" /v DisplayVersion | grep -q 'REG_SZ *2\.0\.0' ||
  fail "no uninstall entry with the version"

# The installed desktop program carries its icon's seven images, the version resource and the
# manifest, each once.
resources=$(wrestool -l "$folder/Tarvodex.exe" | grep -o -- '--type=[0-9]*' | sort | uniq -c | tr -s ' ')
# (types: 3 icon, 14 icon group, 16 version, 24 manifest)
[ "$resources" = " 1 --type=14
 1 --type=16
 1 --type=24
 7 --type=3" ] || fail "Tarvodex.exe's resources: $resources"
wrestool -x --raw -t 16 "$folder/Tarvodex.exe" | strings -el | grep -x '2\.0\.0\.0' >/dev/null ||
  fail "Tarvodex.exe has no version 2.0.0.0"
for text in 'level="asInvoker"' 'Microsoft.Windows.Common-Controls' 'permonitorv2'; do
  wrestool -x --raw -t 24 "$folder/Tarvodex.exe" | grep -F "$text" >/dev/null || fail "the manifest lacks $text"
done

cli='C:\Program Files\Tarvodex\tarvodex-cli.exe'
[ "$("${runner[@]}" "$cli" --version)" = "tarvodex-cli 2.0.0" ] || fail "the installed tarvodex-cli.exe"
fixtures="$(cd "$(dirname "$0")/../fixtures" && pwd)"
"${runner[@]}" "$cli" --subjects 301 --plot "$scratch/plot.png" "$fixtures/observed/worked_example.txt" ||
  fail "the installed tarvodex-cli.exe draws no plot"
file "$scratch/plot.png" | grep -q 'PNG image data, 1004 x 768' || fail "the plot is no PNG"

# The uninstaller copies itself elsewhere and ends at once; its copy removes the folder.
"${runner[@]}" "$folder/uninstall.exe" /S || fail "the silent uninstall failed"
for _ in $(seq 60); do
  [ -e "$folder" ] || break
  sleep 0.5
done
[ ! -e "$folder" ] || fail "the uninstaller left: $(cd "$folder" && find . -mindepth 1)"
[ ! -e "$entry" ] || fail "the Start menu entry is left"
! "${runner[@]}" reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry is left"

portable=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n.rstrip("/") for n in zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
expected=$(sed 's|^|Tarvodex-2.0.0/|' <<<"$installed" | sed '1i Tarvodex-2.0.0' | LC_ALL=C sort)
[ "$portable" = "$expected" ] || fail "the .zip holds:
$portable"
echo "PASS: silent install and uninstall, Start menu entry, installed tarvodex-cli.exe with --plot, the .zip"
echo "sizes: installer $(stat -c %s "$installer") bytes, .zip $(stat -c %s "$zip") bytes"
