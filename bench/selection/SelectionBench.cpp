// GetSupportedComponentsInCSO on a selection of N occurrences, against a bare walk of the same
// selection (the walk and the path search alone). Compare the two lines of each size; the ratio
// should stay small and flat from 1,000 to 100,000.
#include <benchmark/benchmark.h>

#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORPathElement.h>

#include <cstdio>
#include <string>

#include "LUMPublishCommon/settings/KORLUMPublishServices.h"
#include "bench/selection/BenchSelection.h"
#include "bench/support/BenchMain.h"

namespace {

void Filter(benchmark::State& state) {
  BenchSelection selection(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    KORListPtrKORIPLMComponent list;
    KORLUMPublishServices::GetSupportedComponentsInCSO(selection.cso, list);
    if (list.Size() != state.range(0)) state.SkipWithError("wrong count");
    KORReleaseAll(list);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Filter)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void PrintHelp() {
  std::fputs(
      "bench_selection: selection filtering of 1,000 to 100,000 selected occurrences against a bare\n"
      "walk of the same selection.\n\n"
      "Environment:\n"
      "  _QOLO_ACTIVATE_NEW_UI  read by the filter for documents; the measured selection holds none\n\n",
      stdout);
  benchmark::PrintDefaultHelp();
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintHelp); }
