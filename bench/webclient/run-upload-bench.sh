#!/bin/sh
# Runs the web-client benchmarks of a build (it builds nothing) and prints their ratios: login and
# upload against curl, and how long the first use of the shared client blocks.
#   bench/webclient/run-upload-bench.sh [BUILD_DIR] [MiB] [rounds]
set -eu
build=${1:-build}
bin="$build/bin"
for program in bench_webclient_upload bench_webclient_upload_once; do
  if [ ! -x "$bin/$program" ]; then
    echo "missing $bin/$program: build the project first (cmake --build $build)" >&2
    exit 1
  fi
done
command -v curl >/dev/null || { echo "curl is needed for the comparison" >&2; exit 1; }
if [ -x "$bin/bench_webclient_login" ]; then
  echo "== login with a live CAS session"
  "$bin/bench_webclient_login" --benchmark_min_time=0
fi
echo "== upload"
"$bin/bench_webclient_upload" "${2:-256}" "${3:-3}"
if [ -x "$bin/bench_webclient_shared_first_use" ]; then
  echo "== first use of the shared client while the server answers slowly"
  "$bin/bench_webclient_shared_first_use" 2000
fi
