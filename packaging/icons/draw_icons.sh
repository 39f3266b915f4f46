#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the application icon from its SVG: the hicolor PNGs and the Windows icon of seven
# images (16, 32, 48 in 256 colours; 16, 32, 48, 256 in 32-bit colour).
# Needs rsvg-convert (librsvg2-bin), convert (imagemagick) and icotool (icoutils).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 256; do
  rsvg-convert -w "$size" -h "$size" org.tarvodex.Tarvodex.svg -o "icon-$size.png"
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for size in 16 32 48; do
  convert "icon-$size.png" -channel A -threshold 50% +channel -colors 255 "PNG8:$scratch/$size.png"
done
icotool -c -o ../windows/tarvodex.ico \
  -b 8 "$scratch/16.png" -b 8 "$scratch/32.png" -b 8 "$scratch/48.png" \
  -b 32 icon-16.png -b 32 icon-32.png -b 32 icon-48.png -r icon-256.png
