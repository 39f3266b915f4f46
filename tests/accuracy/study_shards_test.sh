#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The accuracy study in shards on the tiny design: a job array's task runs its shard, a stopped
# shard goes on where it stopped (a run of other options is refused), a data set that fails is a
# line with its error, and the merge gives the one-process run's lines and refuses a missing or
# doubled data set; options out of range are refused; study.sbatch runs the study with its
# documented defaults.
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
cp "$work/shard-2.jsonl.options" "$work/stopped.jsonl.options"
run --shard 2/3 --output "$work/stopped.jsonl"
diff <(untimed "$work/shard-2.jsonl") <(untimed "$work/stopped.jsonl") ||
    fail "the resumed shard differs"
# A finished shard run again writes nothing new.
cp "$work/stopped.jsonl" "$work/again.jsonl"
cp "$work/stopped.jsonl.options" "$work/again.jsonl.options"
run --shard 2/3 --output "$work/again.jsonl"
cmp -s "$work/stopped.jsonl" "$work/again.jsonl" || fail "a finished shard was run again"
# A run with other options is refused by the options file beside the output, and neither is
# changed.
[ "$(tr -d ' \n' < "$work/again.jsonl.options")" = '{"--cd-runs":"0","--default-only":"no","--design":"d37aebeee03ae544","--pa-variants":"no","--part":"tiny","--replications":"20","--rule-seeds":"no","--seed":"7","--sets":"9","--shard":"2/3","--stability":"no"}' ] ||
    fail "the options file: $(cat "$work/again.jsonl.options")"
cp "$work/again.jsonl.options" "$work/options"
{ head -n 1 "$work/stopped.jsonl"; sed -n 2p "$work/stopped.jsonl" | head -c 40; } > "$work/cut.jsonl"
cp "$work/options" "$work/cut.jsonl.options"
cp "$work/cut.jsonl" "$work/cut-before.jsonl"
if run --shard 2/3 --default-only yes --output "$work/cut.jsonl" 2> "$work/message"; then
    fail "a file of other options was taken"
fi
grep -qxF "accuracy_study: $work/cut.jsonl: its data sets were written with other options ($work/cut.jsonl.options): --default-only no (this run: yes)" \
    "$work/message" || fail "message: $(cat "$work/message")"
cmp -s "$work/cut-before.jsonl" "$work/cut.jsonl" || fail "a refused file was changed"
cmp -s "$work/options" "$work/cut.jsonl.options" || fail "a refused file's options were changed"
# An earlier version's file, with no options beside it, is taken up with a note; its lines still
# refuse another run.
cp "$work/cut-before.jsonl" "$work/legacy.jsonl"
run --shard 2/3 --output "$work/legacy.jsonl" 2> "$work/message"
grep -qxF "accuracy_study: $work/legacy.jsonl: no $work/legacy.jsonl.options beside it (an earlier version wrote it): its data sets are taken up without checking the options they were written with" \
    "$work/message" || fail "legacy message: $(cat "$work/message")"
diff <(untimed "$work/shard-2.jsonl") <(untimed "$work/legacy.jsonl") || fail "the legacy shard differs"
cmp -s "$work/options" "$work/legacy.jsonl.options" || fail "the legacy file got no options"
cp "$work/cut-before.jsonl" "$work/legacy.jsonl"
rm "$work/legacy.jsonl.options"
if run --seed 8 --shard 2/3 --output "$work/legacy.jsonl" 2> "$work/message"; then
    fail "another seed's file was taken"
fi
grep -qx "accuracy_study: $work/legacy.jsonl:1: a data set of another run (part \"tiny\", seed 7, 9 sets)" \
    "$work/message" || fail "message: $(cat "$work/message")"

# Options that are no whole number in range, or not one of their words, are refused (exit 2).
refused_option() { # expected message, then the options
    local expected=$1 status=0
    shift
    "$study" --design "$design" "$@" > "$work/out" 2> "$work/message" || status=$?
    [ "$status" = 2 ] || fail "$* ended with $status"
    [ "$(head -n 1 "$work/message")" = "accuracy_study: $expected" ] ||
        fail "$*: $(cat "$work/message")"
    sed -n 2p "$work/message" | grep -q '^usage: accuracy_study ' || fail "$*: no usage line"
    [ ! -s "$work/out" ] || fail "$*: wrote lines"
}
refused_option '--threads: "abc" is not a whole number from 0 to 1024' --threads abc
refused_option '--threads: "-1" is not a whole number from 0 to 1024' --threads -1
refused_option '--sets: "0" is not a whole number from 1 to 1000000000' --sets 0
refused_option '--sets: "5x" is not a whole number from 1 to 1000000000' --sets 5x
refused_option '--seed: "" is not a whole number from 0 to 18446744073709551615' --seed ""
refused_option '--seed: "18446744073709551616" is not a whole number from 0 to 18446744073709551615' \
    --seed 18446744073709551616
refused_option '--replications: "9" is not a whole number from 10 to 100000' --replications 9
refused_option '--cd-runs: "2.5" is not a whole number from 0 to 100' --cd-runs 2.5
refused_option '--shard'"'"'s I: "4" is not a whole number from 1 to 3' --shard 4/3
refused_option '--shard'"'"'s K: "x" is not a whole number from 1 to 1000000000' --shard 1/x
refused_option '--shard: "2" is not I/K (the shard I of K)' --shard 2
refused_option '--default-only: "true" is neither yes nor no' --default-only true
refused_option '--part: "test" is neither training nor held-out' --part test
refused_option '--set: no such option' --set 3
refused_option '--sets: no value after it' --sets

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
