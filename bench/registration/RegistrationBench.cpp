// Module load to registered. The first load in a process is timed on its own (the library's
// pages come from the file system then) with a check that all seven entries arrived; then each
// iteration loads (registering again: the dictionary keeps the first entries, the trace channel
// is made anew), checks that the last registration, the trace channel, is there, and unloads.
// Target: under 20 ms.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "host/objectmodel/KORObjectDictionary.h"
#include "bench/support/BenchMain.h"

namespace {

bool FirstLoad(void*& handle) {
  const size_t before = KORObjectDictionary::Entries().size();
  handle = dlopen(MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
  return handle && KORObjectDictionary::Entries().size() == before + 7;
}

bool LoadAndCheck(void*& handle) {
  handle = dlopen(MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
  return handle && !KORObjectDictionary::Traces().empty();
}

void LoadToRegistered(benchmark::State& state) {
  for (auto _ : state) {
    void* handle = nullptr;
    if (!LoadAndCheck(handle)) {
      state.SkipWithError("the module did not load or register");
      break;
    }
    state.PauseTiming();
    dlclose(handle);
    state.ResumeTiming();
  }
}
BENCHMARK(LoadToRegistered)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void PrintHelp() {
  std::fputs(
      "bench_registration: the module's load until it is registered: the first load of the process on\n"
      "its own (printed before the benchmarks, target under 20 ms), then load, check and unload per\n"
      "iteration.\n"
      "\n"
      "Environment:\n"
      "  KOR_MODULE_PATH  folders the module is loaded from (default: the folder of the host library)\n"
      "\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerHelp(argc, argv, PrintHelp)) return 0;
  const auto start = std::chrono::steady_clock::now();
  void* handle = nullptr;
  const bool ok = FirstLoad(handle);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("first load to registered: %.2f ms%s (target under 20 ms)\n", ms, ok ? "" : " -- FAILED");
  if (handle) dlclose(handle);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ok ? 0 : 1;
}
