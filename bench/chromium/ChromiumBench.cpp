// The Chromium browser of the web panel: from nothing to the first page shown (start, navigate,
// the page's first notification at the host), and the round trip of one notification (a script
// sent to the page calls the binding, the event reaches the host's sink), small and 1 MiB.
// Start and Close are shown apart as counters (Close is not in the start-up time).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "host/frame/viewers/chromium/KORChromiumBrowser.h"
#include "host/system/KOREventLoop.h"
#include "bench/support/BenchMain.h"

namespace {

using Clock = std::chrono::steady_clock;
// Upper limit of each wait for a page event; a page that stays silent ends the benchmark with an
// error instead of hanging it.
constexpr std::chrono::seconds kGuard{20};

// A loopback page that tells the host it is shown.
class PageServer {
 public:
  // The route is set before the server listens, and the port is known before the thread starts.
  // The constructor returns only once the server runs, so Url() can be used at once.
  PageServer() {
    _Server.Get("/page", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<!doctype html><p>share page</p><script>korHostNotify('Shown=1')</script>", "text/html");
    });
    _Port = _Server.bind_to_any_port("127.0.0.1");
    _Thread = std::thread([this] { _Server.listen_after_bind(); });
    while (!_Server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PageServer() {
    // stop() makes the listening call return, which lets the join finish. The join is required, as
    // destroying a thread that is still joinable ends the program.
    _Server.stop();
    _Thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_Port) + "/page"; }

 private:
  httplib::Server _Server;
  int _Port = 0;
  std::thread _Thread;
};

// Held through a shared pointer: the browser's sink keeps its own copy, so the count stays valid
// even where the local pointer is destroyed before the browser.
struct Counter {
  std::size_t events = 0;
};

// On false the error is already reported to `state`, and the caller only has to leave.
bool StartBrowser(KORChromiumBrowser& browser, const std::shared_ptr<Counter>& counter, benchmark::State& state) {
  std::string error;
  if (browser.Start({}, [counter](const KORChromiumBrowser::Event&) { ++counter->events; }, {}, error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

// Runs the main event loop until the count is reached or the guard time is over. `n` is the total
// since the browser started, not the number of further events.
bool WaitForEvents(const std::shared_ptr<Counter>& counter, std::size_t n) {
  return KOREventLoop::Main().RunUntil([&] { return counter->events >= n; }, kGuard);
}

void StartToFirstPage(benchmark::State& state) {
  PageServer page;
  double startSeconds = 0, closeSeconds = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    KORChromiumBrowser browser;
    auto counter = std::make_shared<Counter>();
    if (!StartBrowser(browser, counter, state)) break;
    const auto started = Clock::now();
    browser.Navigate(page.Url());
    if (!WaitForEvents(counter, 1)) {
      state.SkipWithError("the page did not show");
      break;
    }
    const auto shown = Clock::now();
    // Only the time up to the first notification is reported, so Close stays out of it. With a
    // start of 300 ms and a page after another 100 ms, the iteration counts 400 ms and start_ms
    // gets 300.
    state.SetIterationTime(std::chrono::duration<double>(shown - begin).count());
    startSeconds += std::chrono::duration<double>(started - begin).count();
    browser.Close();
    closeSeconds += std::chrono::duration<double>(Clock::now() - shown).count();
  }
  // Avoids a division by zero when the run stopped before an iteration was counted. The counters
  // are averages: 3 seconds of starts over 10 iterations give 300 ms.
  if (state.iterations() > 0) {
    state.counters["start_ms"] = 1000 * startSeconds / static_cast<double>(state.iterations());
    state.counters["close_ms"] = 1000 * closeSeconds / static_cast<double>(state.iterations());
  }
}
// Manual time makes the library use the value given to SetIterationTime instead of its own clock
// around the loop body.
BENCHMARK(StartToFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void NotificationRoundTrip(benchmark::State& state) {
  PageServer page;
  KORChromiumBrowser browser;
  auto counter = std::make_shared<Counter>();
  if (!StartBrowser(browser, counter, state)) return;
  browser.Navigate(page.Url());
  // The page's own first notification must be counted before the loop, or it could be taken for
  // the answer to the first script.
  if (!WaitForEvents(counter, 1)) {
    state.SkipWithError("the page did not show");
    return;
  }
  // The page builds the long text itself, so the script stays short and only the notification is
  // large: 1 << 20 gives 1,048,576 characters after "Ping=".
  const std::string script = "korHostNotify('Ping=' + 'x'.repeat(" + std::to_string(state.range(0)) + "))";
  for (auto _ : state) {
    // Read before the script is sent. Read afterwards, it could already include the answer, and
    // the wait would then be for one event too many.
    const std::size_t next = counter->events + 1;
    browser.ExecuteJavaScript(script);
    if (!WaitForEvents(counter, next)) {
      state.SkipWithError("no notification");
      break;
    }
  }
  // Counts the repeated characters only, without the "Ping=" prefix: 16 bytes per round trip in
  // the small case.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
// Real time is needed because much of the work happens in the browser's processes, which this
// thread's CPU time does not show.
BENCHMARK(NotificationRoundTrip)->Arg(16)->Arg(1 << 20)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

void PrintHelp() {
  std::fputs(
      "bench_chromium: the web panel's Chromium browser, from nothing to the first page shown (start,\n"
      "navigate, the page's first notification at the host) and the round trip of one page notification,\n"
      "16 bytes and 1 MiB. The page comes from a loopback server of the program's own.\n"
      "\n"
      "Environment:\n"
      "  KOR_CHROMIUM  the chromium program (default: chromium on the PATH)\n"
      "  PATH, TMPDIR  where chromium is found; where its temporary profile goes\n"
      "\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, PrintHelp); }
