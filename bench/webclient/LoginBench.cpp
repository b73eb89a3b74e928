// Login with a live CAS session: the web-service client's silent login (service check and
// token fetch) against curl sending the same two requests with the same cookies, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "BenchSupport.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"

namespace {

// Benchmark functions receive only their state, so main hands them the server and the jar's path
// through these two. Both must be set before the benchmarks run.
BenchServer* server = nullptr;
std::string jar;

// Clears the server's request record first, so the logon in main is not counted, then builds a new
// client for each login. The counters are worked out after the loop, outside the measured time.
void ClientLoginWithLiveSession(benchmark::State& state) {
  server->server().clearRequests();
  const KORUnicodeString address(server->community().c_str());
  for (auto _ : state) {
    KORLUMQoLoServices client(address, nullptr);
    if (client.Login(0) < 0) state.SkipWithError("login failed");
  }
  const auto sent = server->server().requests();
  bool onlyTheTwo = true;
  for (const auto& r : sent) onlyTheTwo = onlyTheTwo && (r.path == "/api/passport/login" || r.path == "/api/index/tk");
  // For example, 800 recorded requests over 400 iterations give 2 per login.
  state.counters["requests_per_login"] = static_cast<double>(sent.size()) / static_cast<double>(state.iterations());
  state.counters["only_check_and_token"] = onlyTheTwo ? 1 : 0;
}

// Measures a whole curl process per iteration, start and exit included, and separately adds up the
// transfer times curl itself reports.
void CurlSameChain(benchmark::State& state) {
  const std::string base = server->community();
  double transfer = 0;
  for (auto _ : state) {
    std::string output;
    double wall = 0;
    // Each URL needs its own --output; without the second, the token answer would land in stdout
    // among the times.
    const int status = RunProgram({"/usr/bin/curl", "--silent", "--show-error", "--fail", "--cookie", jar, "--write-out",
                                   "%{time_total}\n", "--output", "/dev/null", base + "api/passport/login", "--output",
                                   "/dev/null", base + "api/index/tk"},
                                  &output, &wall);
    if (status != 0) state.SkipWithError("curl failed");
    double a = 0, b = 0;
    // curl writes one time per URL, each on its own line: 0.001 and 0.002 add 0.003 s to the sum.
    if (std::sscanf(output.c_str(), "%lf %lf", &a, &b) == 2) transfer += a + b;
  }
  state.counters["curl_own_transfer_ms"] = 1000.0 * transfer / static_cast<double>(state.iterations());
}

// The iteration counts are fixed and become part of the benchmark names that main looks up.
BENCHMARK(ClientLoginWithLiveSession)->Iterations(400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlSameChain)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's real time per iteration (seconds) and its counters.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The accumulated time covers all iterations: 0.8 s over 400 gives 0.002 s.
      seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
      for (const auto& [name, counter] : run.counters) counters[run.benchmark_name() + "/" + name] = counter.value;
    }
    // The base class still prints the usual console table.
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
  std::map<std::string, double> counters;
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Login with a live CAS session: the client's silent login against curl sending the same two\n"
          "requests with the same cookies, on an in-process devserver on loopback.\n"
          "Usage: %s [Google Benchmark flags, listed below]\n"
          "Environment: none read; it sets TQOLOER_URL, TQOLOER_CAS_URL, KOR_LOGON_USER and\n"
          "KOR_LOGON_PASSWORD for itself to its own devserver and user.\n\n",
          argv[0]);
      // -h is rewritten because the library knows only the long form.
      argv[i] = const_cast<char*>("--help");  // the library prints its flags and exits 0
    }
  // Comes before the server is built, so a call for help exits without starting one.
  benchmark::Initialize(&argc, argv);
  BenchServer bench;
  server = &bench;
  if (!bench.LogOn()) {
    std::fprintf(stderr, "logon through the CAS form failed\n");
    return 1;
  }
  // Must follow the logon, since the jar is a copy of the cookie store at this moment.
  jar = bench.WriteCookieJar();
  KeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  // These names must match the registrations above, iteration count and the real_time suffix
  // included. If only one place changes, the lookup below misses and the summary is left out.
  const std::string ours = "ClientLoginWithLiveSession/iterations:400/real_time";
  const std::string curl = "CurlSameChain/iterations:100/real_time";
  if (!reporter.seconds.count(ours) || !reporter.seconds.count(curl)) return 0;  // filtered out
  const double oursMs = 1000 * reporter.seconds[ours];
  const double curlMs = 1000 * reporter.seconds[curl];
  const double curlOwnMs = reporter.counters[curl + "/curl_own_transfer_ms"];
  std::printf("\nlogin with a live CAS session: %.0f request(s) per login, %s\n",
              reporter.counters[ours + "/requests_per_login"],
              reporter.counters[ours + "/only_check_and_token"] == 1 ? "only the service check and the token fetch"
                                                                      : "OTHER REQUESTS SENT");
  std::printf("client %.3f ms, curl process %.3f ms (its own transfer time %.3f ms)\n", oursMs, curlMs, curlOwnMs);
  // Below 1 the client is faster: 3 ms against 10 ms prints 0.30. The second ratio leaves out
  // curl's process start and exit.
  std::printf("ratio client/curl process: %.2f (target <= 1.2); client/curl transfer time: %.2f\n", oursMs / curlMs,
              oursMs / curlOwnMs);
  return 0;
}
