#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One shard of the accuracy study per task of a Slurm job array. Without variables it runs the
# learned recommendation's training data: the wide design, seed 101, 20,000 data sets, only the
# program's default run with its features (--default-only yes), one thread a task:
#   STUDY_SHARDS=200 sbatch --array=1-200 bench/accuracy/slurm/study.sbatch
# and its held-out data, of levels the wide design never draws:
#   STUDY_DESIGN=bench/accuracy/designs/wide-held-out.json STUDY_SEED=202 STUDY_SETS=3000 \
#       STUDY_SHARDS=30 sbatch --array=1-30 bench/accuracy/slurm/study.sbatch
# then, when every task is done:
#   python3 bench/accuracy/slurm/merge_shards.py --output wide-seed101.jsonl \
#       shards/wide-seed101/shard-*.jsonl
# Submit from the source folder (the defaults are paths from there). The variables:
#   STUDY_BIN     the study program (build/bin/accuracy_study)
#   STUDY_DESIGN  the design file (bench/accuracy/designs/wide.json)
#   STUDY_SEED    the seed (101)
#   STUDY_SETS    the number of data sets (20000)
#   STUDY_ARGS    more options of accuracy_study ("--default-only yes"; "" runs every criterion,
#                 on polychoric correlations too; e.g. "--default-only yes --replications 500")
#   STUDY_OUT     the folder of the shard files (shards/DESIGN-seedSEED, so that two runs never
#                 share one)
#   STUDY_SHARDS  the number of shards K (the array's size)
# Each task uses the CPUs it is given (--cpus-per-task, 1 here): --threads is that number.
# Task I of K runs the data sets whose index is I − 1 modulo K and appends them to
# $STUDY_OUT/shard-I.jsonl; a task run again (requeued, or after a time limit) leaves out the data
# sets already there. With STUDY_SHARDS=K the task id is the shard's number, so a single task can
# be submitted again on its own (sbatch --array=3 with the same STUDY_SHARDS); without it the
# shard is the task's place in the array, which must then be the whole array 1-K.
#SBATCH --job-name=tarvodex-study
#SBATCH --cpus-per-task=1
#SBATCH --requeue
#SBATCH --open-mode=append
set -euo pipefail

study_bin=${STUDY_BIN:-build/bin/accuracy_study}
design=${STUDY_DESIGN:-bench/accuracy/designs/wide.json}
seed=${STUDY_SEED:-101}
sets=${STUDY_SETS:-20000}
args=${STUDY_ARGS-"--default-only yes"}
out=${STUDY_OUT:-shards/$(basename "$design" .json)-seed$seed}
: "${SLURM_ARRAY_TASK_ID:?submit with sbatch --array=1-K}"

# The study's threads are its own; the linear algebra library should start none beside them.
export OPENBLAS_NUM_THREADS=${OPENBLAS_NUM_THREADS:-1}
mkdir -p "$out"
shard=()
[ -n "${STUDY_SHARDS:-}" ] && shard=(--shard "$SLURM_ARRAY_TASK_ID/$STUDY_SHARDS")
# shellcheck disable=SC2086
exec "$study_bin" --design "$design" --sets "$sets" --seed "$seed" \
    --threads "${SLURM_CPUS_PER_TASK:-1}" --output "$out/shard-$SLURM_ARRAY_TASK_ID.jsonl" \
    "${shard[@]}" $args
