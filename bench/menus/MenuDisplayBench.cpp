// OnMenuDisplayed of the share entry point with N selected occurrences, against a bare walk of
// the same selection. The target: the display costs at most 3 times the walk, at every size.
// The ratio is printed as the counter "ratio_to_walk" of the display lines.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <LUMPublishCommon/platform/KORFrmEditor.h>

#include <chrono>
#include <cstdlib>

#include "LUMPublishCommon/menus/KORLUMShareToCommunityMenuEntryPoints.h"
#include "bench/selection/BenchSelection.h"
#include "host/frame/editor/KORFrmEditorControls.h"
#include "host/frame/headers/KORFrmHeaders.h"
#include "host/frame/menus/KORFrmMenu.h"
#include "host/plm/KORPLMTestControls.h"
#include "host/system/KOREventLoop.h"
#include "bench/support/BenchMain.h"

namespace {

// Seconds per bare walk of a selection of that size.
double WalkSeconds(const BenchSelection& selection) {
  constexpr int rounds = 20;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(selection.Walk());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void ShareMenuDisplay(benchmark::State& state) {
  // The share entry point acts: new UI on, command supported.
  setenv("TQOLOER_URL", "http://127.0.0.2:9/", 1);
  setenv("TQOLOER_CAS_URL", "http://127.0.0.1:9/", 1);
  unsetenv("_QOLO_ACTIVATE_NEW_UI");
  auto* editor = new KORFrmEditor;
  KORFrmSetCurrentEditor(editor);
  {
    BenchSelection selection(static_cast<int>(state.range(0)), editor->GetCSO());
    KORPLMTestControls::SetPublishSupported(true);
    KORPLMTestControls::SetAccessRights({"EXPORT"});
    auto* entryPoint = new KORLUMShareToCommunityMenuEntryPoints;
    auto* menu = new KORFrmMenu("Publish");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      entryPoint->OnMenuDisplayed(menu);
      KOREventLoop::Main().RunPending();  // the busy cursor goes off, as between two displays
    }
    const double display = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    // The walk measured in the same run, so both see the same machine load.
    const double walk = WalkSeconds(selection);
    state.counters["walk_ms"] = walk * 1e3;
    state.counters["ratio_to_walk"] = display / walk;
    menu->Release();
    entryPoint->Release();
    KORFrmHeaders::RemoveAll();
  }
  KORFrmSetCurrentEditor(nullptr);
  editor->Release();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(ShareMenuDisplay)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void PrintHelp() {
  std::fputs(
      "bench_menus: the share entry point's menu display with 1,000 to 100,000 selected occurrences\n"
      "against a bare walk of the same selection (counter ratio_to_walk, target at most 3).\n"
      "\n"
      "Environment:\n"
      "  TQOLOER_URL, TQOLOER_CAS_URL, _QOLO_ACTIVATE_NEW_UI\n"
      "                  set by the program for itself (unreachable loopback addresses, the new interface on)\n"
      "\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintHelp); }
