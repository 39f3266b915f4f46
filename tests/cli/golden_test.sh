#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs tarvodex-cli on every case under golden/ and compares standard output, standard error and
# the exit code with the case's files, byte for byte.
# Usage: golden_test.sh PROGRAM [RUNNER...]   (a runner such as wine goes in front of the program)
# A case is a folder: args (one argument a line), optionally stdin and env (NAME=VALUE lines,
# replacing the default SOURCE_DATE_EPOCH), and the expected stdout, stderr and status.
# With GOLDEN_UPDATE=1 the actual output is written as the expected one, to be reviewed in git.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
for case in "$here"/golden/*/; do
  name=$(basename "$case")
  mapfile -t args < "$case/args"
  environment=(SOURCE_DATE_EPOCH=1767225600)
  [ -f "$case/env" ] && mapfile -t environment < "$case/env"
  input=/dev/null
  [ -f "$case/stdin" ] && input="$case/stdin"
  # Paths in the arguments are relative to tests/cli.
  (cd "$here" && env -u SOURCE_DATE_EPOCH "${environment[@]}" "$@" "$program" "${args[@]}" \
    < "$input" > "$scratch/stdout" 2> "$scratch/stderr")
  echo $? > "$scratch/status"
  if [ "${GOLDEN_UPDATE:-0}" = 1 ]; then
    for stream in stdout stderr status; do
      rm -f "$case/$stream"
      [ -s "$scratch/$stream" ] && cp "$scratch/$stream" "$case/$stream"
    done
  fi
  problems=""
  for stream in stdout stderr status; do
    expected="$case/$stream"
    [ -f "$expected" ] || expected=/dev/null
    if ! cmp -s "$expected" "$scratch/$stream"; then
      problems+=" $stream"
      diff -u --label "expected $stream" --label "actual $stream" "$expected" "$scratch/$stream" | head -n 40
    fi
  done
  if [ -z "$problems" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED $name:$problems"
  fi
done
echo "golden: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
