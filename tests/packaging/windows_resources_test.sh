#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows resources: the resource script compiles, the manifest is well-formed and asks for
# what the program needs, and the icon holds exactly its seven images.
# Usage: windows_resources_test.sh source-dir build-dir
set -euo pipefail
source_dir=$(realpath "$1")
generated=$(realpath "$2")/packaging
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

x86_64-w64-mingw32-windres --preprocessor=cpp -i "$generated/tarvodex.rc" -o "$scratch/tarvodex.res" \
  -O coff || fail "the resource script does not compile"
for text in 'FILEVERSION 2,0,0,0' 'PRODUCTVERSION 2,0,0,0' '"FileVersion", "2.0.0.0"' \
            '"ProductVersion", "Tarvodex"' '"OriginalFilename", "Tarvodex.exe"' '"Release", "Final"' \
            '"PackageInfo", "Tarvodex"' '"FileDescription", "Tarvodex"' '"ProductName", "Tarvodex"'; do
  grep -qF "$text" "$generated/tarvodex.rc" || fail "version resource lacks $text"
done

manifest="$generated/tarvodex.manifest"
xmllint --noout "$manifest" || fail "the manifest is not well-formed XML"
for text in 'version="2.0.0.0"' 'level="asInvoker"' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
            '>True/pm</dpiAware>' '>permonitorv2,permonitor</dpiAwareness>' \
            '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' \
            '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
  grep -qF "$text" "$manifest" || fail "manifest lacks $text"
done

expected="--width=16 --height=16 --bit-depth=8
--width=32 --height=32 --bit-depth=8
--width=48 --height=48 --bit-depth=8
--width=16 --height=16 --bit-depth=32
--width=32 --height=32 --bit-depth=32
--width=48 --height=48 --bit-depth=32
--width=256 --height=256 --bit-depth=32"
images=$(icotool -l "$source_dir/packaging/windows/tarvodex.ico" | grep -oE -- '--width=[0-9]+ --height=[0-9]+ --bit-depth=[0-9]+')
[ "$images" = "$expected" ] || fail "the icon holds other images:
$images"
echo "PASS: resource script, manifest and icon"
