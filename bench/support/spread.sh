# Sourced by the whole-process benchmarks: `spread RESULTS K NAME UNIT` prints the median,
# min and max of column K of RESULTS (one run per line, blank lines skipped).
spread() {
  local results=$1 k=$2 name=$3 unit=$4
  awk -v k="$k" 'NF { print $k }' <<<"$results" | sort -g | awk -v name="$name" -v unit="$unit" '
    { v[NR] = $1 }
    END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%-26s median %8.3f %s   min %8.3f   max %8.3f   (%d runs)\n", name, m, unit, v[1], v[NR], NR
    }'
}
