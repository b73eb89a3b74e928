// The share command with its page in headless Chromium, as a person meets it.
//
// CommandToPageShown: from creating the command to the share page loaded and ready for a choice,
// with a new panel (its browser starts) and with the hidden panel of an earlier share (its
// browser shows the page again). Phases: command to address given, address to page ready.
//
// StartUploadToUploadDone: from the person's click on Share until the page, having run uploadDone,
// answered "ContentCreated", for the sample bicycle. Phases, each ending at what the host saw: the
// click reaching the host; the export and the login (until the session token arrived); the
// classification; the upload; the completion call; the page running it and answering; and,
// outside the timing, the notice, the hidden panel and the end of the command. The person's CAS
// session is live, as after the first share of a day.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bench/support/ShareBenchSession.h"
#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/frame/viewers/chromium/KORChromiumUrlViewer.h"
#include "host/system/KOREventLoop.h"
#include "host/web/KORHttpJournal.h"
#include "bench/support/BenchMain.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kPanel = "LUMWebSharePanel";

// When each thing first happened in the current run, by name.
struct Moments {
  std::mutex mutex;
  std::map<std::string, Clock::time_point> at;
  void Mark(const std::string& name) {
    std::lock_guard lock(mutex);
    at.emplace(name, Clock::now());
  }
  bool Has(const std::string& name) {
    std::lock_guard lock(mutex);
    return at.count(name) != 0;
  }
  double Millis(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex);
    if (!at.count(from) || !at.count(to)) return 0;
    return std::chrono::duration<double, std::milli>(at[to] - at[from]).count();
  }
  void Clear() {
    std::lock_guard lock(mutex);
    at.clear();
  }
} moments;

void Watch() {
  KORFrmJournal::SetSink([](const KORFrmJournal::Entry& e) {
    using Kind = KORFrmJournal::Kind;
    if (e.kind == Kind::PanelAddress) moments.Mark("address");
    if (e.kind == Kind::Viewer && e.text.rfind("page notification StartUpload", 0) == 0) moments.Mark("notified");
    if (e.kind == Kind::Viewer && e.text.rfind("page notification ContentCreated", 0) == 0) moments.Mark("answered");
    if (e.kind == Kind::Script && e.text.rfind("uploadDone(", 0) == 0) moments.Mark("done");
    if (e.kind == Kind::Dialog) moments.Mark("notice");
    if (e.kind == Kind::PanelVisible && e.text == "hidden") moments.Mark("hidden");
  });
  KORHttpJournal::SetObserver([](const KORHttpExchange& exchange) {
    if (exchange.address.find("/api/index/tk") != std::string::npos) moments.Mark("logged in");
    if (exchange.address.find("/api/media/getsupportedfileextensionspertype") != std::string::npos)
      moments.Mark("classified");
    if (exchange.address.find("/api/media/addmedia") != std::string::npos) moments.Mark("uploaded");
  });
}

bool Pump(const std::function<bool()>& done) { return KOREventLoop::Main().RunUntil(done, std::chrono::seconds(60)); }

KORChromiumBrowser* Browser() {
  auto* viewer = dynamic_cast<KORChromiumUrlViewer*>(KORFrmTestControls::ViewerBackend(kPanel));
  return viewer ? &viewer->Browser() : nullptr;
}

bool PageHolds(const std::string& expression) {
  KORChromiumBrowser* browser = Browser();
  std::string value;
  return browser &&
         browser->Evaluate("(() => { try { return !!(" + expression + "); } catch (e) { return false; } })()", value,
                           std::chrono::seconds(5)) &&
         value == "true";
}

// The page is there and a person can choose (its Share button is enabled).
bool SharePageReady() {
  return Pump([] {
    return PageHolds("document.readyState === 'complete' && !document.getElementById('share').disabled && "
                     "!document.getElementById('status').textContent");
  });
}

void Cancel(benchmark::State& state) {
  if (KORChromiumBrowser* browser = Browser()) {
    std::string ignored;
    browser->Evaluate("document.getElementById('cancel').click(), 'clicked'", ignored, std::chrono::seconds(5));
  }
  if (!Pump([] { return !ShareBenchSession::CommandAlive(); })) state.SkipWithError("the command did not end");
}

void CommandToPageShown(benchmark::State& state) {
  const bool reuse = state.range(0) == 1;
  double toAddress = 0, toReady = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!reuse) KORFrmTestControls::RemoveAllComponents();
    KOREventLoop::Main().RunUntil([] { return false; }, std::chrono::milliseconds(1));
    moments.Clear();
    state.ResumeTiming();
    moments.Mark("created");
    ShareBenchSession::StartShare();
    if (!SharePageReady()) state.SkipWithError("the page was not shown");
    moments.Mark("ready");
    state.PauseTiming();
    toAddress += moments.Millis("created", "address");
    toReady += moments.Millis("address", "ready");
    Cancel(state);
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["1_command_to_address_ms"] = toAddress / n;
  state.counters["2_address_to_page_ready_ms"] = toReady / n;
  state.SetLabel(reuse ? "hidden panel shown again" : "new panel, browser started");
}

void StartUploadToUploadDone(benchmark::State& state) {
  const std::vector<std::pair<std::string, std::string>> phases = {
      {"clicked", "notified"}, {"notified", "logged in"}, {"logged in", "classified"}, {"classified", "uploaded"},
      {"uploaded", "done"},    {"done", "answered"},      {"answered", "ended"}};
  std::vector<double> sums(phases.size(), 0);
  for (auto _ : state) {
    state.PauseTiming();
    ShareBenchSession::StartShare();
    if (!SharePageReady()) state.SkipWithError("the page was not shown");
    moments.Clear();
    std::string ignored;
    state.ResumeTiming();
    moments.Mark("clicked");
    Browser()->Evaluate("document.getElementById('share').click(), 'clicked'", ignored, std::chrono::seconds(5));
    // The page has run uploadDone when its answer arrives.
    if (!Pump([] { return moments.Has("answered"); })) state.SkipWithError("the page did not answer");
    state.PauseTiming();
    if (!PageHolds("document.getElementById('status').className === 'done'")) state.SkipWithError("no result shown");
    if (!Pump([] { return !ShareBenchSession::CommandAlive(); })) state.SkipWithError("the command did not end");
    moments.Mark("ended");
    for (std::size_t i = 0; i < phases.size(); ++i) sums[i] += moments.Millis(phases[i].first, phases[i].second);
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  const char* names[] = {"1_click_to_host", "2_export_and_login", "3_classification",       "4_upload",
                         "5_upload_to_uploadDone", "6_uploadDone_to_page_answer", "7_notice_hide_and_end"};
  for (std::size_t i = 0; i < phases.size(); ++i) state.counters[names[i]] = sums[i] / n;
  state.counters["file_bytes"] = static_cast<double>(
      std::filesystem::file_size(std::filesystem::path(std::getenv("KORTemp")) / "Product.kvmd"));
}

BENCHMARK(CommandToPageShown)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartUploadToUploadDone)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

void PrintHelp() {
  std::fputs(
      "bench_e2e: the share flow with the devserver's page in headless Chromium: from the command to the\n"
      "page ready (a new panel and a hidden one found again) and from the click on Share to the page's\n"
      "answer, phase by phase. The devserver runs in-process on loopback.\n"
      "\n"
      "Environment:\n"
      "  KOR_CHROMIUM    the chromium program (default: chromium on the PATH)\n"
      "  PATH, TMPDIR    where chromium is found; where its temporary profile goes\n"
      "  KOR_URL_VIEWER, KORTemp, TQOLOER_URL, TQOLOER_CAS_URL, KOR_LOGON_USER, KOR_LOGON_PASSWORD\n"
      "                  set by the program for itself (chromium, a fresh folder, its own devserver and user)\n"
      "\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerHelp(argc, argv, PrintHelp)) return 0;
  benchmark::Initialize(&argc, argv);
  ShareBenchSession session("chromium", "lum-bench-e2e-");
  if (!session.Ready()) return 1;
  // Whatever notice the flow shows is read and closed at once.
  KORFrmTestControls::SetDialogAnswerer([](const KORFrmTestControls::DialogView&) { return std::string("OK"); });
  Watch();
  benchmark::RunSpecifiedBenchmarks();
  KORFrmJournal::SetSink({});
  KORHttpJournal::SetObserver({});
  benchmark::Shutdown();
  return 0;
}
