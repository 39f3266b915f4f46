#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt for 64-bit Windows (MinGW-w64, static) from Debian's qt6-base source at the version of
# the host's Qt, whose moc, rcc and uic serve the cross build. The result goes into a cache outside
# the source tree, keyed by Qt version and configuration, so that a machine builds it only once
# (about 35 minutes on two cores). Prints the installed prefix on its last line.
# Usage: scripts/windows-qt.sh            (TARVODEX_CACHE chooses the cache folder)
set -euo pipefail
cd "$(dirname "$0")/.."
project="$PWD"

scripts/setup.sh windows-qt

cache="${TARVODEX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvodex}"
qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)" # e.g. 6.4.2+dfsg-10
upstream="${qt_version%%+*}"
upstream="${upstream%%-*}"

# Only what Tarvodex uses: Core, Gui, Widgets, PrintSupport and Test with the Windows platform
# plugin and styles. No OpenGL (the program paints with QPainter), no tablet input (Debian's source
# leaves out wintab.h), no SQL, network, D-Bus, Concurrent or QtXml. Direct2D stays: without it
# Qt 6.4.2 leaves out the DirectWrite font database that its Windows plugin still links to.
configuration=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
)
key="$(printf '%s\n' "$qt_version" "${configuration[@]}" | sha256sum | cut -c1-12)"
prefix="$cache/qt-$upstream-mingw-static-$key"

if [ -f "$prefix/.complete" ]; then
  echo "Qt for Windows is in the cache"
  echo "$prefix"
  exit 0
fi

work="$cache/work-qt-$upstream-$key"
mkdir -p "$work"
source_dir="$work/qtbase-everywhere-src-$upstream"
if [ ! -d "$source_dir" ]; then
  # The same Debian release's source packages: the machine's own package list, read as deb-src.
  sources=/etc/apt/sources.list.d/tarvodex-deb-src.sources
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ ! -f "$sources" ] && [ ! -f "${sources%.sources}.list" ]; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$sources" >/dev/null
    else
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee "${sources%.sources}.list" >/dev/null
    fi
    $sudo apt-get update -qq
  fi
  (cd "$work" && apt-get source --download-only "qt6-base=$qt_version" >/dev/null 2>&1)
  # Unpacked whole or not at all: a build stopped meanwhile starts again from here.
  rm -rf "$work/unpacking"
  mkdir "$work/unpacking"
  tar -C "$work/unpacking" -xf "$work/qt6-base_${qt_version%-*}.orig.tar.xz"
  mv "$work/unpacking/qtbase-everywhere-src-$upstream" "$source_dir"
fi

echo "== Building Qt $upstream for Windows (static, MinGW-w64) into $prefix"
start=$SECONDS
cmake -S "$source_dir" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$project/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  "${configuration[@]}" >"$work/configure.log"
cmake --build "$work/build"
cmake --install "$work/build" >/dev/null
touch "$prefix/.complete"
rm -rf "$work"
echo "Qt for Windows built in $(((SECONDS - start) / 60)) min"
echo "$prefix"
