#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

// The main of a benchmark program with its own help (`help` prints it for --help): runs the
// benchmarks asked for and refuses an option it does not know rather than ignore it.
inline int RunBenchmarks(int argc, char** argv, void (*help)()) {
  benchmark::Initialize(&argc, argv, help);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// For a benchmark program whose main does work of its own before the benchmarks run: answers
// true after printing the help (its own, then the library's flags) when --help or -h is asked.
inline bool AnswerHelp(int argc, char** argv, void (*help)()) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      help();
      benchmark::PrintDefaultHelp();
      return true;
    }
  return false;
}
