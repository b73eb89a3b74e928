#!/usr/bin/env bash
# Opening and sharing a STEP assembly and a mesh file at 1, 10 and 100 times the sample bracket
# (generated with make_sample_models --copies N: each copy with parts of its own, so the file, the
# tessellation and the structure all grow N times), on one core and on all: the importer alone
# (read and mesh), korhost objects (the importer, the product built, the table), and a dry-run
# share against a devserver of its own (import, simplification, export, sign-in, type check).
# Each line: wall time and peak memory (the largest of korhost and its importer). The growth from
# size to size comes last: near the ratio of the sizes is linear.
# Usage: bench/import/run-import.sh BUILD_DIR [SIZES...]   (default sizes: 1 10 100)
#        FORMATS=stl bench/import/run-import.sh ...           (one format only; default "step stl")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: run-import.sh BUILD_DIR [SIZES...]}" && pwd)
shift
sizes=("${@:-1 10 100}")
read -r -a sizes <<<"${sizes[*]}"
read -r -a formats <<<"${FORMATS:-step stl}"
bin=$build/bin
source "$root/scripts/lib/devserver.sh"

scratch=$(mktemp -d)
trap '[[ -n ${server_pid:-} ]] && kill "$server_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
export KORTemp=$scratch
start_devserver "$bin" "$scratch"
export TQOLOER_URL=$community_url TQOLOER_CAS_URL=$cas_url KOR_LOGON_USER=demo KOR_LOGON_PASSWORD=$password

echo "making the models (${sizes[*]} brackets)..." >&2
for n in "${sizes[@]}"; do
  for format in "${formats[@]}"; do
    "$bin/make_sample_models" "$scratch/models" --copies "$n" --only "$format" >/dev/null
  done
done
name() { (($1 > 1)) && echo "bracket-row-$1" || echo bracket; }
# The product to share: the STEP file's root assembly; an STL file's one part is named by the file.
root_name() {
  if [[ $2 == stl ]]; then echo "$(name "$1").stl"; elif (($1 > 1)); then echo "Row of $1 brackets"; else echo "Hinged bracket"; fi
}

# measure CORES COMMAND...: prints "seconds peak_MB" of one run, on core 0 alone or on all
measure() {
  local cores=$1
  shift
  local pin=()
  [[ $cores == 1 ]] && pin=(taskset -c 0)
  /usr/bin/time -o "$scratch/time" -f '%e %M' "${pin[@]}" "$@" >/dev/null 2>&1 || echo "bench: failed: $*" >&2
  awk '{ printf "%.2f %.0f\n", $1, $2 / 1024 }' "$scratch/time"
}

declare -A results
printf '%-6s %-5s %-6s %10s %14s %12s %12s %12s %12s %12s\n' format size cores "file MB" triangles \
  "import s" "import MB" "objects s" "objects MB" "share s" >&2
for format in "${formats[@]}"; do
  for n in "${sizes[@]}"; do
    file=$scratch/models/$(name "$n").$format
    [[ $format == stl ]] && key=stl || key=step
    mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1e6 }')
    triangles=$("$bin/korhost" objects "$file" --json -q | awk -F'"triangles":' '/"tree_depth":0/ && !seen++ { split($2, a, /[,}]/); print a[1] }')
    for cores in 1 all; do
      read -r is im < <(measure "$cores" "$bin/korimport" "$file" --format "$key")
      read -r os om < <(measure "$cores" "$bin/korhost" objects "$file" -q)
      read -r ss sm < <(measure "$cores" "$bin/korhost" share "$file" --select "$(root_name "$n" "$format")" --dry-run -q)
      printf '%-6s %-5s %-6s %10s %14s %12s %12s %12s %12s %12s  (share peak %s MB)\n' "$format" "${n}x" "$cores" \
        "$mb" "$triangles" "$is" "$im" "$os" "$om" "$ss" "$sm"
      results[$format,$n,$cores]="$is $im $os $om $ss $sm"
    done
  done
done

echo
echo "growth from size to size (time and peak memory; linear is the ratio of the sizes, x10 for 10 times the model):"
for format in "${formats[@]}"; do
  for cores in 1 all; do
    previous=""
    for n in "${sizes[@]}"; do
      if [[ -n $previous ]]; then
        read -r a1 b1 c1 d1 e1 f1 <<<"${results[$format,$previous,$cores]}"
        read -r a2 b2 c2 d2 e2 f2 <<<"${results[$format,$n,$cores]}"
        awk -v f="$format" -v c="$cores" -v from="$previous" -v to="$n" \
          -v a1="$a1" -v a2="$a2" -v b1="$b1" -v b2="$b2" -v e1="$e1" -v e2="$e2" -v f1="$f1" -v f2="$f2" \
          'function r(x, y) { return y > 0 ? sprintf("%.1f", x / y) : "-" }
           BEGIN { printf "%-4s %-3s cores  %sx -> %sx: import time x%s memory x%s, share time x%s memory x%s\n",
                   f, c, from, to, r(a2, a1), r(b2, b1), r(e2, e1), r(f2, f1) }'
      fi
      previous=$n
    done
  done
done
