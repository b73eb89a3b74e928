#!/usr/bin/env bash
# korhost's whole share of the sample bicycle assembly to a fresh devserver, headless, timed phase
# by phase from its journal as it is printed: module and product, page shown, page ready, choices
# and click, CAS login with the token, upload, notice, end. Usage: bench/korhost/share-phases.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-3}
bin=$build/bin

work=$(mktemp -d)
server_pid=""
trap '[[ -n $server_pid ]] && { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }; rm -rf "$work"' EXIT
source scripts/lib/devserver.sh
start_devserver "$bin" "$work"

# Milliseconds since the start at which the first journal line matching each pattern appeared.
phases=("module LUMPublishCommon loaded" "share command started" "browser started" "share page ready"
        "Share clicked" "api/index/tk" "addmedia" "dialog Notif \[information" "media [0-9]* in community")
labels=(loaded command-started browser-started page-ready clicked logged-in uploaded notice result)
# Microseconds from bash itself: a `date` process per journal line would skew what it times.
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }
for run in $(seq "$runs"); do
  start=$(now_us)
  TQOLOER_URL=$community_url TQOLOER_CAS_URL=$cas_url KOR_LOGON_USER=demo KOR_LOGON_PASSWORD=$password \
    KOR_LOGON_PROMPT=0 KORTemp=$work "$bin/korhost" -v share resources/products/bicycle.json --select "City bicycle" \
    --community 1001 --content-type 3d_model 2>&1 >/dev/null |
    while IFS= read -r line; do echo "$(( (${EPOCHREALTIME//[.,]/} - start) / 1000 )) $line"; done >"$work/journal"
  end=$(( ($(now_us) - start) / 1000 ))
  printf 'run %d:' "$run"
  previous=0
  for i in "${!phases[@]}"; do
    at=$(grep -m1 -- "${phases[$i]}" "$work/journal" | cut -d' ' -f1 || true)
    [[ -z $at ]] && { printf ' [%s: missing]' "${labels[$i]}"; continue; }
    printf ' %s +%d ms;' "${labels[$i]}" "$(( at - previous ))"
    previous=$at
  done
  printf ' exit +%d ms; total %d ms\n' "$(( end - previous ))" "$end"
done
