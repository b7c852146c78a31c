#!/usr/bin/env bash
# How fast a headless run plays, as whole processes: RUNS runs of `deadline sim` (stage
# 1.1 and seed 1 unless options say otherwise), each timed from launch to exit, start-up
# included, with the CPU time the process used (which a loaded machine bends less).
# Prints the median and the spread of the wall time, the CPU time and the real-time
# factor (seconds played / wall seconds of the whole process).
#
#   bench/headless.sh [RUNS] [-- sim options, e.g. --stage 2.1 --seed 4]
#   DEADLINE=path/to/deadline  CPU=N (pins every run to one core with taskset)
#
# The record is a scratch copy: the player's own is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=10
if [[ $# -gt 0 && $1 != -- ]]; then runs=$1; shift; fi
[[ ${1:-} == -- ]] && shift
opts=("$@")
[[ ${#opts[@]} -gt 0 ]] || opts=(--stage 1.1 --seed 1)
game=${DEADLINE:-build/default/deadline}
[[ -x $game ]] || { echo "headless.sh: no $game; build first" >&2; exit 2; }
data=$(mktemp -d)
out=$(mktemp)
trap 'rm -rf "$data" "$out"' EXIT
pin=()
[[ -n ${CPU:-} ]] && pin=(taskset -c "$CPU")

results=""
TIMEFORMAT='%R %U %S'
for ((i = 0; i < runs; i++)); do
  times=$( { time DEADLINE_DATA_DIR="$data" "${pin[@]}" "$game" sim "${opts[@]}" >"$out" 2>&1; } 2>&1 )
  # "simulated 47.7 s in 0.68 s of wall time: 71x real time"
  played=$(sed -nE 's/^simulated ([0-9.]+) s in .*/\1/p' "$out" | tail -1)
  [[ -n $played ]] || { echo "headless.sh: run $i printed no \"simulated\" line:" >&2; tail -5 "$out" >&2; exit 1; }
  read -r wall user sys <<<"$times"
  results+="$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $(awk -v p="$played" -v w="$wall" 'BEGIN { print p / w }') $played"$'\n'
done

source bench/support/spread.sh
echo "deadline sim ${opts[*]}, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)${CPU:+, pinned to CPU $CPU}"
spread "$results" 4 "seconds played" s
spread "$results" 1 "process (launch-exit)" s
spread "$results" 2 "CPU time (user+sys)" s
spread "$results" 3 "real-time factor" x
