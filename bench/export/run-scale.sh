#!/usr/bin/env bash
# Export and simplification of generated products of 1M and 5M triangles, keeping every triangle
# (mode 0) and in the default mode (2), on one thread and on the machine's threads, of each build
# given, the runs interleaved round by round and their order reversed every other round. Prints
# each run, then the medians: seconds, MB/s of the file, peak memory above idle over the file, and
# last each build's speed-up of all threads over one.
#   bench/export/run-scale.sh [--rounds N] [--triangles N]... BUILD_DIR [OTHER_BUILD_DIR]
set -euo pipefail
rounds=3
sizes=()
while [[ $# -gt 0 ]]; do
  case $1 in
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; echo "Environment: none read (PUBLISH_TO_QOLO_COMPRESSION is set per run)."; exit 0 ;;
    --rounds) rounds=$2; shift 2 ;;
    --triangles) sizes+=("$2"); shift 2 ;;
    *) break ;;
  esac
done
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1000000 5000000)
build=${1:-build}
other=${2:-}
results=$(mktemp)
trap 'rm -f "$results"' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for size in "${sizes[@]}"; do
  for mode in 0 2; do
    for round in $(seq "$rounds"); do
      runs=("$build 1" "$build 0" ${other:+"$other 1" "$other 0"})
      if (( round % 2 == 0 )); then
        reversed=()
        for ((i = ${#runs[@]} - 1; i >= 0; i--)); do reversed+=("${runs[i]}"); done
        runs=("${reversed[@]}")
      fi
      for run in "${runs[@]}"; do
        set -- $run
        line=$(PUBLISH_TO_QOLO_COMPRESSION=$mode "$1/bin/bench_export_scale" --triangles "$size" --threads "$2")
        echo "$1 threads=$2 triangles=$size mode=$mode round=$round load=$(cut -d' ' -f1 /proc/loadavg) $line"
        echo "$1 $2 $size $mode $line" >>"$results"
      done
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
# Medians per build, threads, size and mode; the speed-up compares a build's two thread settings.
awk '
  function field(name,   i, kv) { for (i = 5; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == name) return kv[2] } }
  function median(list,   n, a, i, j, t) { n = split(list, a, " "); for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t } return a[int((n + 1) / 2)] }
  { key = $1 " " $2 " " $3 " " $4; seconds[key] = seconds[key] " " field("seconds"); over[key] = over[key] " " field("over_file"); bytes[key] = field("file_bytes"); if (!(key in seen)) { order[++n] = key; seen[key] = 1 } }
  END {
    printf "%-32s %7s %9s %4s %9s %9s %11s %9s\n", "build", "threads", "triangles", "mode", "seconds", "MB/s", "peak/file", "speed-up"
    for (i = 1; i <= n; ++i) {
      split(order[i], k, " "); s = median(seconds[order[i]])
      one = k[1] " 1 " k[3] " " k[4]; up = (k[2] != "1" && (one in seen)) ? sprintf("%.2fx", median(seconds[one]) / s) : "-"
      printf "%-32s %7s %9s %4s %9.3f %9.1f %11.2f %9s\n", k[1], k[2] == "0" ? "all" : k[2], k[3], k[4], s, bytes[order[i]] / 1e6 / s, median(over[order[i]]), up
    }
  }' "$results"
echo "(peak/file: the process's peak above its size before the product opened, over the file; the whole"
echo " share with korhost and its upload buffer: bench/export/share-memory.sh)"
