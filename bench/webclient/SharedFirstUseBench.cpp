// The first use of the shared web-service client while the server holds the extension answer
// back: how long Get() keeps the interactive thread, against how long the background fetch takes.
// Get() may block for the silent login (service check and token fetch) and for starting the
// fetch; the slow answer itself must not count.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <LUMPublishCommon/platform/KORResult.h>
#include <LUMPublishCommon/platform/KORUnicodeString.h>

#include "BenchSupport.h"
#include "LUMPublishCommon/webclient/KORLUMQoLoServices.h"
#include "host/system/KOREventLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"How long the first use of the shared web-service client keeps the interactive thread\n"
               "while the devserver (in-process, loopback) holds the extension answer back."};
  app.footer("Environment: none read; it sets TQOLOER_URL, TQOLOER_CAS_URL, KOR_LOGON_USER and\n"
             "KOR_LOGON_PASSWORD for itself to its own devserver and user.");
  int delayMs = 2000;
  app.add_option("delay-ms", delayMs, "how long the server holds the answer back")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  CLI11_PARSE(app, argc, argv);
  KOREventLoop::Main().BindToCurrentThread();
  BenchServer bench;
  if (!bench.LogOn()) {
    std::fprintf(stderr, "logon failed\n");
    return 1;
  }
  devserver::Fault slow;
  slow.delayMs = delayMs;
  bench.server().setFault("/api/media/getsupportedfileextensionspertype", slow);
  bench.server().clearRequests();

  const auto start = Clock::now();
  KORLUMQoLoServices* shared = KORLUMQoLoServices::Get();
  const auto returned = Clock::now();
  if (!shared) return 1;

  // The interactive thread is free meanwhile; the notice arrives when the loop is pumped.
  KORUnicodeString type;
  int limit = 0;
  const auto answered = [&] { return shared->GetInfoFromExtension("kvmd", type, limit) == S_OK; };
  const bool filled = KOREventLoop::Main().RunUntil(answered, std::chrono::milliseconds(delayMs + 10000));
  const auto completed = Clock::now();

  std::printf("server holds the extension answer back %d ms\n", delayMs);
  std::printf("Get() kept the interactive thread %.2f ms (silent login and start of the fetch: %zu requests)\n",
              Milliseconds(returned - start), bench.server().countRequests("/api/passport/login") +
                                                  bench.server().countRequests("/api/index/tk"));
  std::printf("background fetch completed after %.2f ms%s\n", Milliseconds(completed - start),
              filled ? "" : " (did not complete)");
  std::printf("blocked share of the wait: %.4f (target: none beyond starting it)\n",
              Milliseconds(returned - start) / Milliseconds(completed - start));
  return filled ? 0 : 1;
}
