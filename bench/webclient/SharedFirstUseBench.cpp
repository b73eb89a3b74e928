// The first use of the shared web-service client while the server holds the extension answer
// back: how long Get() keeps the interactive thread, against how long the background fetch takes.
// Get() may block for the silent login (service check and token fetch) and for starting the
// fetch; the slow answer itself must not count.
//   bench_webclient_shared_first_use [delay-ms]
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
  const int delayMs = argc > 1 ? std::atoi(argv[1]) : 2000;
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
