#pragma once
#include <benchmark/benchmark.h>

// The main of a benchmark program with its own help (`help` prints it for --help): runs the
// benchmarks asked for and refuses an option it does not know rather than ignore it.
inline int RunBenchmarks(int argc, char** argv, void (*help)()) {
  benchmark::Initialize(&argc, argv, help);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
