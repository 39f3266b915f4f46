#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The accuracy study in shards on the tiny design: a job array's task runs its shard, a stopped
# shard goes on where it stopped, a data set that fails is a line with its error, and the merge
# gives the one-process run's lines and refuses a missing or doubled data set; study.sbatch runs
# the study with its documented defaults.
# Usage: study_shards_test.sh ACCURACY_STUDY MERGE_SHARDS_PY PYTHON3
set -euo pipefail
study=$1 merge=$2 python=$3
design=$(dirname "$0")/tiny.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
run() { "$study" --design "$design" --sets 9 --seed 7 --replications 20 --threads 1 "$@"; }
untimed() { sed -E 's/, "seconds": [0-9.]+//' "$@"; }

run > "$work/whole.jsonl"
[ "$(wc -l < "$work/whole.jsonl")" = 9 ] || fail "the whole run has not 9 lines"

# The data sets at N of 2 cannot be drawn: their lines say why, and the others still run.
grep -c '"error": "in 1000 draws of 2 rows some item always fell into a single category"' \
    "$work/whole.jsonl" | grep -qx 4 || fail "not 4 error lines"
untimed "$work/whole.jsonl" | grep '"index": 0,' | grep -q '"p": 20, "kinds": "ordinal", "error"' ||
    fail "the error line lacks its condition"

# Task 2 of an array 1-3 is the shard 2/3: the data sets 1, 4 and 7.
for task in 1 2 3; do
    SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_MAX=3 \
        SLURM_ARRAY_TASK_COUNT=3 run --output "$work/shard-$task.jsonl"
done
indices=$(grep -o '"index": [0-9]*' "$work/shard-2.jsonl" | tr -d '"index: ' | tr '\n' ' ')
[ "$indices" = "1 4 7 " ] || fail "task 2 ran the data sets $indices"
# --shard names the shard in the array too.
SLURM_ARRAY_TASK_ID=1 SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_MAX=3 SLURM_ARRAY_TASK_COUNT=3 \
    run --shard 2/3 | untimed > "$work/named.jsonl"
diff <(untimed "$work/shard-2.jsonl") "$work/named.jsonl" || fail "--shard 2/3 is not task 2"

# Stopped after one data set and in the middle of the next line: run again, it writes the rest.
{ head -n 1 "$work/shard-2.jsonl"; sed -n 2p "$work/shard-2.jsonl" | head -c 40; } > "$work/stopped.jsonl"
run --shard 2/3 --output "$work/stopped.jsonl"
diff <(untimed "$work/shard-2.jsonl") <(untimed "$work/stopped.jsonl") ||
    fail "the resumed shard differs"
# A finished shard run again writes nothing new.
cp "$work/stopped.jsonl" "$work/again.jsonl"
run --shard 2/3 --output "$work/again.jsonl"
cmp -s "$work/stopped.jsonl" "$work/again.jsonl" || fail "a finished shard was run again"
# Another run's file is refused, and left as it was.
if "$study" --design "$design" --sets 9 --seed 8 --shard 2/3 --output "$work/again.jsonl" \
    2> "$work/message"; then fail "another seed's file was taken"; fi
grep -qx "accuracy_study: $work/again.jsonl:1: a data set of another run (part \"tiny\", seed 7, 9 sets)" \
    "$work/message" || fail "message: $(cat "$work/message")"
cmp -s "$work/stopped.jsonl" "$work/again.jsonl" || fail "a refused file was changed"

# The merged shards are the whole run's lines.
"$python" "$merge" --output "$work/merged.jsonl" "$work"/shard-{1,2,3}.jsonl 2> "$work/message"
grep -qx "merge_shards: 9 data sets of part tiny, seed 7, 4 with an error (0, 2, 5, 8)" \
    "$work/message" || fail "merge message: $(cat "$work/message")"
diff <(untimed "$work/whole.jsonl") <(untimed "$work/merged.jsonl") || fail "the merge differs"

refused() { # expected message, then the merge's arguments
    local expected=$1
    shift
    if "$python" "$merge" "$@" > "$work/out" 2> "$work/message"; then fail "merged: $*"; fi
    grep -qxF "$expected" "$work/message" || fail "message: $(cat "$work/message")"
    [ ! -s "$work/out" ] || fail "a refused merge wrote lines"
}
refused "merge_shards: 3 of the 9 data sets are missing: 1, 4, 7" "$work"/shard-{1,3}.jsonl
refused "merge_shards: data set 1 is there twice ($work/shard-2.jsonl:1 and $work/stopped.jsonl:1)" \
    "$work"/shard-{1,2,3}.jsonl "$work/stopped.jsonl"
refused "merge_shards: 1 of the 10 data sets are missing: 9" --indices 0-9 "$work"/shard-{1,2,3}.jsonl
refused "merge_shards: 2 data sets are not among those expected: 3, 5" --indices 0-2,4,6-8 \
    "$work"/shard-{1,2,3}.jsonl
head -c 50 "$work/shard-3.jsonl" > "$work/partial.jsonl"
refused "merge_shards: $work/partial.jsonl ends in a partial line: its task did not finish; run it again (it goes on where it stopped)" \
    "$work"/shard-{1,2}.jsonl "$work/partial.jsonl"
# study.sbatch's command line: by default the learned recommendation's training data, one thread
# a task; the held-out data with its own variables, in a folder of its own.
sbatch=$(dirname "$merge")/study.sbatch
sbatch_line() { (cd "$work" && env -u SLURM_CPUS_PER_TASK SLURM_ARRAY_TASK_ID=3 STUDY_BIN=echo "$@" bash "$sbatch"); }
[ "$(sbatch_line STUDY_SHARDS=200)" = "--design bench/accuracy/designs/wide.json --sets 20000 --seed 101 --threads 1 --output shards/wide-seed101/shard-3.jsonl --shard 3/200 --default-only yes" ] ||
    fail "study.sbatch's default command: $(sbatch_line STUDY_SHARDS=200)"
held_out=(STUDY_DESIGN=bench/accuracy/designs/wide-held-out.json STUDY_SEED=202 STUDY_SETS=3000 STUDY_ARGS=)
[ "$(sbatch_line "${held_out[@]}")" = "--design bench/accuracy/designs/wide-held-out.json --sets 3000 --seed 202 --threads 1 --output shards/wide-held-out-seed202/shard-3.jsonl" ] ||
    fail "study.sbatch's held-out command: $(sbatch_line "${held_out[@]}")"
echo "study shards: all checks passed"
