#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a fresh Debian 12 machine, builds with warnings as errors and runs every test: the
# formatting check, the CTest suite, the accuracy study's job array on a one-node Slurm cluster,
# the R package's tests, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# short fuzz runs of the Calculate sequence, the retention analysis, the data-file reader and the
# SPSS and Stata readers, and the Windows programs and installer under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test
started=$SECONDS

# Qt for Windows, unless the cache has it, builds from the start in the background at the lowest
# priority (about 35 minutes of both cores), so that it takes the time the other stages leave
# idle and does not slow them; the Windows stage at the end waits for it.
qt_log=$(mktemp)
nice -n 19 scripts/windows-qt.sh >"$qt_log" 2>&1 &
qt_build=$!
# A stage that fails stops the background build too (the script, its ninja and compilers).
stop_tree() {
  local child
  for child in $(pgrep -P "$1"); do stop_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
trap 'stop_tree "$qt_build"' EXIT

echo "== Source formatting"
git ls-files '*.cpp' '*.h' '*.h.in' | grep -v '\.in$' | xargs clang-format --dry-run --Werror

cmake -S . -B build -G Ninja -DTARVODEX_WARNINGS_AS_ERRORS=ON
cmake --build build
ctest --test-dir build --output-on-failure

echo "== The accuracy study's job array on a one-node Slurm cluster"
# Its daemons run as root, on ports and in a state folder of their own, and stop at its end.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo bench/accuracy/slurm/check_on_one_node.sh build/bin/accuracy_study

echo "== The R package, its numbers against the command line's"
scripts/r-test.sh build
echo "== The R package's R CMD check --as-cran"
scripts/r-check.sh build/r-check

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVODEX_BUILD_BENCHMARKS=OFF \
  -DTARVODEX_SANITIZE=ON -DTARVODEX_WARNINGS_AS_ERRORS=ON
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure -R '^engine$'
# The toolkit keeps some allocations until the process ends, so leaks are checked in the engine only.
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-sanitize --output-on-failure \
  -E '^(engine|install_layout|windows_resources|debian_package)$'

echo "== Fuzzing the Calculate sequence, the retention analysis and the data-file readers"
scripts/fuzz.sh "${TARVODEX_FUZZ_SECONDS:-30}"

echo "== The Windows programs and installer, tested under Wine"
echo "(the other stages took $(((SECONDS - started) / 60)) min)"
# The whole run must stay well inside the 90 minutes a run may take: Qt for Windows gets until
# minute 70 (a machine slower than this one's two cores may need longer the first time). Past
# that, its build stops where it is (the next run goes on from there) and the Windows stage
# builds and tests the command line alone, as a run without the desktop program did before.
deadline=$((started + ${TARVODEX_QT_DEADLINE_MINUTES:-70} * 60))
while kill -0 "$qt_build" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
  sleep 10
done
if kill -0 "$qt_build" 2>/dev/null; then
  stop_tree "$qt_build"
  wait "$qt_build" 2>/dev/null || true
  echo "NOTE: Qt for Windows was still building at minute $(((SECONDS - started) / 60))" \
       "($(grep -o '^\[[0-9]*/[0-9]*\]' "$qt_log" | tail -n 1) steps); the desktop program is" \
       "not built in this run. scripts/windows.sh builds and tests it."
  scripts/windows.sh cli
elif wait "$qt_build"; then
  tail -n 2 "$qt_log"
  scripts/windows.sh
else
  cat "$qt_log"
  echo "Qt for Windows could not be built" >&2
  exit 1
fi
echo "All tests passed in $(((SECONDS - started) / 60)) min"
