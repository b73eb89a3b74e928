#!/usr/bin/env bash
# Peak memory of korhost's whole share (headless, to a fresh devserver) of a product generated
# here, against the exported file: one run per build, size and simplification mode, the builds
# interleaved. korhost's own peak (VmHWM, the browser is another process) is read from /proc while
# it runs; "idle" is its peak during a share of the sample bicycle, which has all the rest of a
# share and no big model. Usage:
#   bench/export/share-memory.sh [--triangles N]... [--modes "0 2"] BUILD_DIR [BUILD_DIR...]
set -euo pipefail
cd "$(dirname "$0")/../.."
sizes=()
modes="0 2"
while [[ $# -gt 0 ]]; do
  case $1 in
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; echo "Environment: none read."; exit 0 ;;
    --triangles) sizes+=("$2"); shift 2 ;;
    --modes) modes=$2; shift 2 ;;
    *) break ;;
  esac
done
[[ ${#sizes[@]} -gt 0 ]] || sizes=(1000000 5000000)
[[ $# -gt 0 ]] || set -- build
builds=("$@")

work=$(mktemp -d)
server_pid=""
trap '[[ -n $server_pid ]] && { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }; rm -rf "$work"' EXIT
source scripts/lib/devserver.sh
source scripts/lib/generated-product.sh
start_devserver "${builds[0]}/bin" "$work"

# Shares one product with one build; prints "peak_kib file_bytes".
share() {  # build product select mode
  rm -rf "$work/temp" "$work/data/"*/ 2>/dev/null || true
  mkdir -p "$work/temp"
  PUBLISH_TO_QOLO_COMPRESSION=$4 TQOLOER_URL=$community_url TQOLOER_CAS_URL=$cas_url KOR_LOGON_USER=demo \
    KOR_LOGON_PASSWORD=$password KOR_LOGON_PROMPT=0 KORTemp=$work/temp \
    "$1/bin/korhost" share "$2" --select "$3" --community 1001 --content-type 3d_model >"$work/out" 2>&1 &
  local pid=$! peak=0 now
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [[ -n $now && $now -gt $peak ]] && peak=$now
    sleep 0.02
  done
  if ! wait "$pid"; then
    echo "korhost share failed:" >&2
    tail -5 "$work/out" >&2
    exit 1
  fi
  echo "$peak $(stat -c %s "$work/temp/Product.kvmd")"
}

for size in "${sizes[@]}"; do write_sphere_product "$size" "$work/product-$size.json"; done
printf '%-28s %10s %5s %10s %10s %10s %8s\n' build triangles mode "file MB" "peak MiB" "idle MiB" "x file"
for mode in $modes; do
  for size in "${sizes[@]}"; do
    for build in "${builds[@]}"; do  # the builds one after the other for each case
      read -r idle _ < <(share "$build" resources/products/bicycle.json "City bicycle" "$mode")
      read -r peak bytes < <(share "$build" "$work/product-$size.json" root "$mode")
      awk -v b="$build" -v t="$size" -v m="$mode" -v f="$bytes" -v p="$peak" -v i="$idle" \
        'BEGIN { printf "%-28s %10d %5d %10.1f %10.1f %10.1f %8.2f\n", b, t, m, f / 1e6, p / 1024, i / 1024, (p - i) * 1024 / f }'
    done
  done
done
echo "(x file: korhost's peak above idle as a multiple of the exported file; targets at 5M triangles: 1.6 at mode 0, 3 at mode 2)"
