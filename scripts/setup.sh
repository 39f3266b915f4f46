#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building and testing Tarvodex need, only those missing.
# Usage: scripts/setup.sh [build|test|r|windows|windows-qt]   (test adds what the test run needs;
# r is what the R package needs to build, test and pass R CMD check --as-cran; windows is only
# what the Windows cross build of the command-line program needs; windows-qt adds what building
# Qt for Windows and the installer need)
set -euo pipefail

build_packages=(cmake ninja-build g++ qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev libfontconfig-dev libgtest-dev libbenchmark-dev
                libcli11-dev nlohmann-json3-dev libeigen3-dev libboost-dev liblbfgspp-dev libopenblas-dev liblapacke-dev
                libreadstat-dev zlib1g-dev
                fonts-dejavu-core fonts-liberation)
windows_packages=(cmake ninja-build libgtest-dev libcli11-dev nlohmann-json3-dev libeigen3-dev libboost-dev liblbfgspp-dev
                  g++-mingw-w64-x86-64 libz-mingw-w64-dev wine fonts-wine
                  wine64)
# Building Qt for Windows from Debian's source, and the installer.
windows_qt_packages=(dpkg-dev xz-utils nsis zip)
# The R package: compiled from the same libraries (the headers above), tested against psych and
# lavaan; checkbashisms (devscripts) and qpdf for R CMD check --as-cran.
r_packages=(g++ libeigen3-dev libboost-dev liblbfgspp-dev libopenblas-dev liblapacke-dev
            r-base-dev r-cran-rcpp r-cran-testthat r-cran-jsonlite r-cran-psych r-cran-gparotation
            r-cran-lavaan r-cran-knitr r-cran-rmarkdown)
r_check_packages=(devscripts qpdf)
test_packages=(clang clang-format libclang-rt-14-dev xvfb xauth xdotool xclip bc openbox poppler-utils strace
               desktop-file-utils appstream binutils-mingw-w64-x86-64 cpp libxml2-utils icoutils
               dpkg-dev file python3 lintian slurm-wlm munge
               "${windows_packages[@]}" "${windows_qt_packages[@]}")

case "${1:-build}" in
  test) packages=("${build_packages[@]}" "${test_packages[@]}" "${r_packages[@]}") ;;
  r) packages=("${r_packages[@]}" "${r_check_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  windows-qt) packages=("${windows_packages[@]}" "${windows_qt_packages[@]}") ;;
  *) packages=("${build_packages[@]}") ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
