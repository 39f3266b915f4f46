#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A run of replications on fewer cores than the machine has, as taskset and batch systems allow a
# process (its CPU affinity): without --threads it runs on as many threads as it may use cores,
# with --threads T on no more than T, and never on more than those cores. The threads are counted
# as the system starts and ends them (strace: a clone that makes a thread, a thread's exit), the
# most at once being the number the run chose, its own thread among them.
# Usage: affinity_threads_test.sh PROGRAM ARGUMENT...   (a run that takes --threads T after them)
set -euo pipefail
command -v strace > /dev/null || { echo "needs strace"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The cores this test may use, from its own affinity list ("0-3,8").
cores=()
IFS=, read -ra ranges <<< "$(sed -n 's/^Cpus_allowed_list:\s*//p' /proc/self/status)"
for range in "${ranges[@]}"; do
    for ((cpu = ${range%-*}; cpu <= ${range#*-}; cpu++)); do cores+=("$cpu"); done
done

# The most threads the program had at once on the first CORES usable cores with --threads T
# (-: without it).
most_threads() { # CORES T
    local list threads=()
    list=$(IFS=,; echo "${cores[*]:0:$1}")
    [ "$2" = - ] || threads=(--threads "$2")
    if ! taskset -c "$list" strace -f -q -o "$work/trace" -e trace=clone,clone3,exit \
        "${program[@]}" "${threads[@]}" < /dev/null > /dev/null 2> "$work/err"; then
        echo "FAIL: the run on $1 cores with --threads $2 failed:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    # A clone that makes a thread is written when it starts, before the thread can run; a
    # thread's exit before the thread that waits for it goes on.
    awk '/clone3?\(/ && /CLONE_THREAD/ && !/resumed>/ { if (++now > most) most = now }
         $2 ~ /^exit\(/ { --now }
         END { print most + 1 }' "$work/trace"
}

program=("$@")
failed=0
while read -r on threads expected; do
    if [ "$on" -gt "${#cores[@]}" ]; then
        echo "skipped: $on cores with --threads $threads (this machine lets the test use ${#cores[@]})"
        continue
    fi
    got=$(most_threads "$on" "$threads") || exit 1
    if [ "$got" != "$expected" ]; then
        echo "FAIL: on $on cores with --threads $threads: $got threads at once, not $expected" >&2
        failed=1
    else
        echo "on $on cores with --threads $threads: $got at once"
    fi
done << 'CASES'
1 - 1
1 4 1
2 - 2
2 1 1
2 8 2
CASES
[ "$failed" = 0 ] || exit 1
echo "threads under a CPU affinity: all checks passed"
