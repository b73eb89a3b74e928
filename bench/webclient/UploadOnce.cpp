// One upload and nothing else, so that the process's memory is the client's: logs on (timed, so
// that the comparison can leave the login out), resets the peak-memory mark, uploads the file and
// prints the time of AddMediaSync, how much of it went by before the first byte could be sent
// (the body built in memory), and the memory.
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "bench/support/PeakMemory.h"
#include "host/web/KORHostSessionArgs.h"
#include "host/web/KORHttpUploadGate.h"

namespace {

constexpr const char* kEnvironment =
    "Environment:\n"
    "  TQOLOER_URL           community server address\n"
    "  TQOLOER_CAS_URL       CAS server address\n"
    "  KOR_LOGON_USER        CAS user name for the logon form\n"
    "  KOR_LOGON_PASSWORD    CAS password for the logon form\n"
    "  LUM_BENCH_CAS_SESSION when set, the CAS session the host hands to the module (no logon\n"
    "                        form), for a server that only plays the community\n";

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Logs on, uploads FILE into COMMUNITY with AddMediaSync and prints\n"
               "seconds=... idle_kib=... peak_kib=... hr=... media_id=0|1 login_seconds=... body_seconds=..."};
  app.footer(kEnvironment);
  std::string file;
  std::string community;
  app.add_option("FILE", file, "file to upload")->required();
  app.add_option("COMMUNITY", community, "community id")->required();
  CLI11_PARSE(app, argc, argv);

  if (const char* session = std::getenv("LUM_BENCH_CAS_SESSION"); session && *session)
    KORHostSessionArgs::Set("Cas", session);
  const auto loginStart = std::chrono::steady_clock::now();
  KORLUMQoLoServices client(KORUnicodeString(""), nullptr);
  const bool loggedIn = client.Login(1) >= 0;
  const double loginSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loginStart).count();
  if (!loggedIn) {
    std::fprintf(stderr, "login failed\n");
    return 1;
  }
  // From here the peak mark counts only what the upload adds.
  ResetPeakMemory();
  const long idle = StatusKiB("VmRSS");
  KORUnicodeString id, type, message;
  const auto start = std::chrono::steady_clock::now();
  // The host's look at an upload comes just before the connection opens, when the first bytes
  // of the body can be sent.
  std::atomic<double> bodySeconds{-1};
  KORHttpUploadGate::Set([&](const std::string&, const KORHttpUploadGate::Body&) {
    double unset = -1;
    bodySeconds.compare_exchange_strong(
        unset, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return true;
  });
  const HRESULT hr = client.AddMediaSync(community.c_str(), file.c_str(), "", "", "model", id, type, message);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  KORHttpUploadGate::Set(nullptr);
  const long peak = StatusKiB("VmHWM");
  std::printf("seconds=%.6f idle_kib=%ld peak_kib=%ld hr=%d media_id=%d login_seconds=%.6f body_seconds=%.6f\n",
              seconds, idle, peak, static_cast<int>(hr), id.IsEmpty() ? 0 : 1, loginSeconds, bodySeconds.load());
  return hr >= 0 && !id.IsEmpty() ? 0 : 1;
}
