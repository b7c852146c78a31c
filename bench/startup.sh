#!/usr/bin/env bash
# How long a windowed start takes, as whole processes under one Xvfb server: RUNS starts
# of `deadline --frames 1` (after one start that warms the caches), each reporting when
# its window opened, its first scene was built and its first frame was shown, counted
# from the process's launch, and the main thread's own CPU time by then (which a loaded
# machine bends less); and the wall time of the whole process (launch to exit).
# Prints the median and the spread of each.
#
#   bench/startup.sh [RUNS] [-- extra deadline options]
#   DEADLINE=path/to/deadline  CPU=N (pins every start to one core with taskset)
#
# The caches are the player's own ($XDG_CACHE_HOME); the record is a scratch copy.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=10
if [[ $# -gt 0 && $1 != -- ]]; then runs=$1; shift; fi
[[ ${1:-} == -- ]] && shift
game=${DEADLINE:-build/default/deadline}
[[ -x $game ]] || { echo "startup.sh: no $game; build first" >&2; exit 2; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
pin=()
[[ -n ${CPU:-} ]] && pin=(taskset -c "$CPU")

inner() {
  local i line t0 t1
  for ((i = 0; i <= runs; i++)); do
    t0=$(date +%s%N)
    line=$(DEADLINE_LOG=debug DEADLINE_DATA_DIR="$data" "${pin[@]}" "$game" --frames 1 "$@" 2>&1 | grep 'Start-up:' || true)
    t1=$(date +%s%N)
    [[ -n $line ]] || { echo "startup.sh: run $i printed no start-up line" >&2; exit 1; }
    # the first start fills the caches; it is not counted
    ((i == 0)) && continue
    # "Start-up: window W s, scene S s, first frame shown F s after launch (C s of the main thread's CPU time)"
    # (older builds print no CPU time: it reads 0)
    fields=$(sed -nE 's/.*window ([0-9.]+) s, scene ([0-9.]+) s, first frame shown ([0-9.]+) s[^(]*(\(([0-9.]+) s)?.*/\1 \2 \3 \5/p' <<<"$line")
    read -r w s f c <<<"$fields"
    [[ -n $f ]] || { echo "startup.sh: cannot read \"$line\"" >&2; exit 1; }
    echo "$w $s $f ${c:-0} $(( (t1 - t0) / 1000000 ))"
  done
}
export -f inner
export runs game data
export pin_text="${pin[*]}"

results=$(xvfb-run -a -s "-screen 0 1280x720x24" bash -c "$(declare -p pin); $(declare -f inner); inner \"\$@\"" inner "$@")

source bench/support/spread.sh
echo "deadline start-up, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)${CPU:+, pinned to CPU $CPU}"
spread "$results" 1 "window open" s
spread "$results" 2 "scene built" s
spread "$results" 3 "first frame shown" s
spread "$results" 4 "main thread CPU then" s
spread "$results" 5 "process (launch-exit)" ms
