#!/bin/sh
# Runs the export benchmark once per simplification mode (the mode is read once per process).
# Usage: bench/export/run-modes.sh <build-dir>
set -eu
build=${1:?build directory}
for mode in 0 1 2 3; do
  PUBLISH_TO_QOLO_COMPRESSION=$mode "$build/bin/bench_export" --benchmark_filter="$([ "$mode" = 0 ] && echo . || echo Share)"
done
