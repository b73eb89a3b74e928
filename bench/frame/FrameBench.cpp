// What the frame adds to the share flow on the interactive thread: building the web panel from
// its description file, a message from the catalog (read from disk each time), and one page
// notification from the viewer to the controller through the event loop (scripted viewer, so
// the browser's own time is left out).
#include <benchmark/benchmark.h>

#include <cstdio>

#include <LUMPublishCommon/platform/KORAdapterCAfrComponentController.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCAfrComponentServices.h>
#include <LUMPublishCommon/platform/KORICAfrComponent.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrProperty.h>
#include <LUMPublishCommon/platform/KORMsgCatalog.h>
#include <LUMPublishCommon/platform/KORSysEnvironment.h>

#include <string>

#include "host/frame/KORFrmTestControls.h"
#include "host/system/KOREventLoop.h"
#include "bench/support/BenchMain.h"

namespace {

// Serves both to create the panel and to address the notifications posted to it, so the two uses
// must keep the same name.
const char* const kPanel = "LUMWebSharePanel";

// The panel comes back through the last argument and the call's status is dropped, so a null
// pointer is the only sign of failure. The caller releases what it gets.
KORICAfrComponent* MakePanel() {
  KORICAfrComponent* panel = nullptr;
  KORCAfrComponentServices::KORCAfrInstantiateComponent("KORLUMShareToCommunityUrlViewer.xml", "CommunityUrlViewer",
                                                        kPanel, panel);
  return panel;
}

class CountingController : public KORAdapterCAfrComponentController {
 public:
  // The argument is ignored: whatever the event carries, it adds one to the count.
  HRESULT HandleEvent(KORCAfrComponentControllerArg*) override {
    ++count;
    return S_OK;
  }
  long count = 0;
};

void BM_InstantiateSharePanel(benchmark::State& state) {
  KORPutEnv("KOR_URL_VIEWER=scripted");
  for (auto _ : state) {
    KORICAfrComponent* panel = MakePanel();
    // SkipWithError does not leave the loop body, hence the second test before Release.
    if (!panel) state.SkipWithError("panel not created");
    if (panel) panel->Release();
    // Inside the timed body, so the figure covers taking the panel down as well as building it.
    KORFrmTestControls::RemoveAllComponents();
  }
}
BENCHMARK(BM_InstantiateSharePanel);

void BM_BuildMessageWithParameters(benchmark::State& state) {
  // Built once, outside the loop, so only the message is timed. The 3 passed along with the array
  // is its length and must change with it.
  const KORUnicodeString parameters[3] = {"Video", "10", "12.3457"};
  for (auto _ : state)
    benchmark::DoNotOptimize(
        KORMsgCatalog::BuildMessage("KORLUMPublishOnLUMCmd", "ErrorMediaSizeMessage", parameters, 3, ""));
}
BENCHMARK(BM_BuildMessageWithParameters);

void BM_NotificationToController(benchmark::State& state) {
  KORPutEnv("KOR_URL_VIEWER=scripted");
  KORICAfrComponent* panel = MakePanel();
  KORICAfrComponent* viewer = nullptr;
  panel->GetChildComponent(viewer, "CommunityUrlViewer");
  KORICAfrProperty* url = nullptr;
  viewer->GetComponentProperty("Url", url);
  url->SetPropertyValue(KORBoxingOfKORUnicodeString::Box("http://127.0.0.2:1/?page=sharefromkoradev"), 0);
  // The raw pointer stays at hand because count is not reachable through the interface handle
  // below.
  auto* controller = new CountingController;
  {
    KORICAfrComponentController_var handle = controller;
    panel->AttachController(handle);
  }
  // A name, an equals sign and percent-encoded JSON: %7B is an opening brace, %22 a quote, %3A a
  // colon.
  const std::string bytes = "StartUpload=%7B%22platform_instance%22%3A%22http%3A%2F%2F127.0.0.2%2F%22%7D";
  for (auto _ : state) {
    // Posting alone does not run the controller; RunPending delivers the event, so each iteration
    // holds one full trip.
    KORFrmTestControls::PostNotification(kPanel, bytes);
    KOREventLoop::Main().RunPending();
  }
  // One event is due per iteration: after 1,000 iterations the count must be 1,000, and a surplus
  // fails like a loss. It is read before the Release below, which may destroy the controller.
  if (controller->count != static_cast<long>(state.iterations())) state.SkipWithError("events lost");
  controller->Release();
  url->Release();
  viewer->Release();
  panel->Release();
  KORFrmTestControls::RemoveAllComponents();
}
BENCHMARK(BM_NotificationToController);

}  // namespace

namespace {

// Handed to the library as its --help printer, where it replaces the library's own list of flags.
void PrintHelp() {
  std::fputs(
      "bench_frame: what the frame adds to the share flow on the interactive thread: the web panel built\n"
      "from its description file, a catalog message with parameters, and one page notification from the\n"
      "scripted viewer to the controller through the event loop.\n"
      "\n"
      "Environment:\n"
      "  KOR_RESOURCES   folder of message catalogs and component description files (default: this tree's)\n"
      "  KOR_URL_VIEWER  set by the program to scripted for the notification benchmark\n"
      "\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintHelp); }
