#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The study's job array on a real Slurm cluster of one node, set up here and torn down after:
# munged, slurmctld and slurmd as root (no systemd needed) with their state in a fresh folder and
# ports of their own, a 4-task array of the tiny design (12 data sets, 3 a task) submitted with
# sbatch --array and study.sbatch's own options (the default run with its features, a thread a
# task), one task's file then cut in the middle of a line and that task submitted again on its own
# (it writes only what is missing), the shards merged, the merge refusing a missing and a doubled
# data set, and the merged lines compared with one process's run of the same data sets (apart
# from the timing fields). Needs root and Debian's slurm-wlm and munge.
# Usage: check_on_one_node.sh [ACCURACY_STUDY] [DESIGN]
set -Eeuo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
study=$(realpath "${1:-$repo/build/bin/accuracy_study}")
design=$(realpath "${2:-$repo/tests/accuracy/tiny.json}")
sets=12 tasks=4 seed=7
# What study.sbatch gives accuracy_study when STUDY_ARGS is not set.
default_options=(--default-only yes)
fail() {
    echo "check_on_one_node: $*" >&2
    exit 1
}
for tool in munged mungekey slurmctld slurmd sbatch squeue sinfo scontrol scancel python3; do
    command -v "$tool" > /dev/null || { echo "needs $tool (apt-get install slurm-wlm munge)" >&2; exit 2; }
done
[ "$(id -u)" = 0 ] || { echo "run it as root: the daemons run as root" >&2; exit 2; }
[ -x "$study" ] || { echo "no accuracy_study at $study" >&2; exit 2; }

state=$(mktemp -d /tmp/tarvodex-slurm.XXXXXX)
chmod 755 "$state"
job="" daemons=() names=()
# Whether the process is there and has not ended (one that has stays a zombie, state Z, until it is
# waited for).
running() {
    local run_state
    read -r _ _ run_state _ 2> /dev/null < "/proc/$1/stat" && [ "$run_state" != Z ]
}
teardown() {
    local status=$?
    set +e
    trap - ERR
    trap '' PIPE HUP INT TERM
    if [ -n "$job" ]; then
        scancel "$job" 2> /dev/null
        for _ in $(seq 50); do [ -z "$(squeue -h -j "$job" 2> /dev/null)" ] && break; sleep 0.2; done
    fi
    if [ "$status" != 0 ]; then
        for log in slurmctld slurmd munge/munged; do
            [ -s "$state/$log.log" ] && { echo "--- the end of $log.log:"; tail -n 15 "$state/$log.log"; } >&2
        done
    fi
    # The daemons this script started, last first, each given 5 s to stop before it is killed.
    for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
        pid=${daemons[i]}
        kill "$pid" 2> /dev/null
        for _ in $(seq 50); do running "$pid" || break; sleep 0.1; done
        kill -9 "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
    done
    rm -rf "$state"
    [ "$status" = 0 ] || echo "check_on_one_node: FAILED (exit status $status)" >&2
}
trap teardown EXIT
# Stopped by a signal (a closed pipe among them), the script still tears the cluster down.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 141' PIPE
trap 'exit 143' TERM
trap 'echo "check_on_one_node: line $LINENO failed: $BASH_COMMAND" >&2' ERR

# Two ports nothing listens on, so that the check never meets a cluster already there.
read -r ctld_port slurmd_port < <(python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))')

# munge: a key of its own and a socket in the state folder.
mkdir -p "$state/munge"
chmod 700 "$state/munge"
mungekey --create --keyfile="$state/munge/munge.key" --force
munged --foreground --key-file="$state/munge/munge.key" --socket="$state/munge/socket" \
    --pid-file="$state/munged.pid" --log-file="$state/munge/munged.log" \
    --seed-file="$state/munge/seed" --force > /dev/null 2>&1 &
daemons+=($!) names+=(munged)
for _ in $(seq 100); do [ -S "$state/munge/socket" ] && break; sleep 0.1; done
[ -S "$state/munge/socket" ] || fail "munged did not start"

host=$(hostname -s)
cpus=$(nproc)
mkdir -p "$state/ctld" "$state/spool" "$state/logs" "$state/shards"
cat > "$state/slurm.conf" << CONF
ClusterName=tarvodex-check
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$state/munge/socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$state/ctld
SlurmdSpoolDir=$state/spool
SlurmctldPidFile=$state/slurmctld.pid
SlurmdPidFile=$state/slurmd.pid
SlurmctldLogFile=$state/slurmctld.log
SlurmdLogFile=$state/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
MinJobAge=600
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=study Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
# slurmd loads a cgroup plugin even where nothing uses one, and the version-2 one sets up cgroups as
# it starts, which a container's read-only or missing cgroup file system refuses; the version-1
# one touches none until a plugin uses it, and none here does (proctrack/linuxproc, task/none).
echo "CgroupPlugin=cgroup/v1" > "$state/cgroup.conf"
export SLURM_CONF=$state/slurm.conf
slurmctld -D -f "$SLURM_CONF" > /dev/null 2>&1 &
daemons+=($!) names+=(slurmctld)
slurmd -D -N "$host" -f "$SLURM_CONF" > /dev/null 2>&1 &
daemons+=($!) names+=(slurmd)
for _ in $(seq 300); do
    sinfo -h -N -o '%t' 2> /dev/null | grep -qx idle && break
    for i in "${!daemons[@]}"; do
        running "${daemons[i]}" || fail "${names[i]} stopped as it started"
    done
    sleep 0.2
done
sinfo -h -N -o '%t' 2> /dev/null | grep -qx idle || fail "the node was not idle within 60 s"
echo "cluster up: $(sinfo -h -N -o '%N, %c CPUs, %t'), ports $ctld_port and $slurmd_port"

# The job array: each task one shard of the design, as study.sbatch runs it.
submit() { # the tasks, then more variables for study.sbatch
    local array=$1 states
    shift
    job=$(cd "$repo" && env STUDY_BIN="$study" STUDY_DESIGN="$design" STUDY_SETS=$sets \
        STUDY_SEED=$seed STUDY_OUT="$state/shards" "$@" \
        sbatch --parsable --array="$array" --output="$state/logs/%A_%a.log" "$here/study.sbatch")
    echo "submitted job array $job (sbatch --array=$array study.sbatch)"
    for _ in $(seq 600); do
        [ -z "$(squeue -h -j "$job" 2> /dev/null)" ] && break
        if sinfo -h -N -o '%t' | grep -Eq '^(down|drain|fail)'; then
            fail "the node went down: $(sinfo -h -R)"
        fi
        sleep 0.5
    done
    [ -z "$(squeue -h -j "$job")" ] || fail "job $job did not finish in 5 minutes"
    states=$(scontrol -o show job "$job" | grep -o 'JobState=[A-Z_]*' | sort | uniq -c | tr -s ' ')
    [ "$(echo "$states" | grep -vc 'JobState=COMPLETED$')" = 0 ] || {
        cat "$state"/logs/"${job}"_*.log >&2
        fail "job $job's tasks did not all complete:$states"
    }
    job=
}
submit "1-$tasks"
# Task 3 stopped after its first data set, in the middle of writing the second: submitted again
# on its own, it writes the last two.
shard3=$state/shards/shard-3.jsonl
cp "$shard3" "$state/shard-3.whole"
{ head -n 1 "$state/shard-3.whole"; sed -n 2p "$state/shard-3.whole" | head -c 60; } > "$shard3"
submit 3 STUDY_SHARDS=$tasks
untimed() { sed -E 's/, "seconds": [0-9.]+//' "$1"; }
cmp -s <(untimed "$state/shard-3.whole") <(untimed "$shard3") || {
    diff "$state/shard-3.whole" "$shard3" >&2
    fail "task 3 run again did not give its lines"
}
echo "task 3, cut after its first data set and run again: its 3 lines as before"
for task in $(seq "$tasks"); do
    file=$state/shards/shard-$task.jsonl
    lines=$(wc -l < "$file" 2> /dev/null || echo 0)
    errors=$(grep -c '"error"' "$file" || true)
    note=
    [ "$errors" = 0 ] || note=" ($errors with an error)"
    echo "task $task: $lines data sets$note"
    [ "$lines" = $((sets / tasks)) ] || fail "task $task wrote $lines lines, not $((sets / tasks))"
    # The default run's lines: its features, no polychoric run and no reduced-matrix analysis.
    [ "$(grep -c '"features": {"' "$file" || true)" = $((lines - errors)) ] ||
        fail "task $task: not every data set's line has its features"
    ! grep -Eq '"(polychoric|pa_fa)"' "$file" || fail "task $task ran more than the default run"
done

# The merge: refused where a shard is missing or one is there twice, and nothing written then.
refused() { # the message expected, then the shard files
    local expected=$1
    shift
    if python3 "$here/merge_shards.py" --indices "0-$((sets - 1))" --output "$state/refused.jsonl" \
        "$@" 2> "$state/message"; then
        fail "the merge of $* was not refused"
    fi
    [ "$(cat "$state/message")" = "$expected" ] || fail "the merge's message: $(cat "$state/message")"
    [ ! -e "$state/refused.jsonl" ] || fail "a refused merge wrote a file"
}
refused "merge_shards: 3 of the 12 data sets are missing: 1, 5, 9" "$state"/shards/shard-{1,3,4}.jsonl
cp "$state/shards/shard-2.jsonl" "$state/shard-2-again.jsonl"
refused "merge_shards: data set 1 is there twice ($state/shards/shard-2.jsonl:1 and $state/shard-2-again.jsonl:1)" \
    "$state"/shards/shard-{1,2,3,4}.jsonl "$state/shard-2-again.jsonl"
echo "the merge refuses a missing shard and a doubled one"
python3 "$here/merge_shards.py" --indices "0-$((sets - 1))" --output "$state/merged.jsonl" \
    "$state"/shards/shard-*.jsonl

OPENBLAS_NUM_THREADS=1 "$study" --design "$design" --sets $sets --seed $seed \
    "${default_options[@]}" --threads 2 > "$state/one-process.jsonl"
if diff <(untimed "$state/one-process.jsonl") <(untimed "$state/merged.jsonl") > "$state/diff"; then
    echo "the merged shards equal the one-process run: $sets data sets, apart from \"seconds\""
else
    head -n 20 "$state/diff" >&2
    fail "the merged shards differ from the one-process run"
fi
