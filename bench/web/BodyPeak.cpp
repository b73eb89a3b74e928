// Peak memory of one GET whose server streams a body without end, against the response limit:
// the body kept (a caller that takes it) and discarded (a check that needs only the headers).
// Prints the HTTP defaults that bound a transfer in time as well.
//   bench_web_body_peak [LIMIT_MIB]   (default 256)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <LUMPublishCommon/platform/KORHttpClient.h>

#include "bench/support/PeakMemory.h"
#include "host/web/KORHttpSettings.h"

namespace {

// Accepts connections on loopback and answers each request with a body without a length that
// ends after `total` bytes (never when 0), by closing the connection.
class StreamServer {
 public:
  // The port is left at 0, so the system picks a free one and getsockname reads it back. The
  // thread starts last, once the socket listens and the port is known; a client that connects
  // before the first accept waits in the backlog.
  explicit StreamServer(std::uint64_t total) : _Total(total) {
    _Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(_Listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(_Listen, 8) != 0 ||
        ::getsockname(_Listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    _Port = ntohs(a.sin_port);
    _Thread = std::thread([this] { Serve(); });
  }
  // The thread is joined before the socket is closed, so Serve never polls or accepts on a closed
  // descriptor.
  ~StreamServer() {
    _Stop = true;
    _Thread.join();
    ::close(_Listen);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_Port) + "/endless"; }

 private:
  // Serves one connection at a time and gives the same answer whatever was asked.
  void Serve() {
    // Without a Content-Length the body ends only when the connection closes, so the client cannot
    // know the size beforehand.
    static const char head[] = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    const std::string chunk(1u << 20, 'e');
    while (!_Stop) {
      pollfd p{_Listen, POLLIN, 0};
      // Waits 20 ms at most, so that a stop request is noticed even when nobody connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(_Listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      char request[4096];
      (void)::read(fd, request, sizeof request);
      // The - 1 leaves out the string's closing zero byte. MSG_NOSIGNAL matters because client and
      // server share this process: when the client drops the connection at its limit, send fails
      // and ends the loop instead of raising SIGPIPE.
      bool ok = ::send(fd, head, sizeof head - 1, MSG_NOSIGNAL) > 0;
      // Sends in steps of 1 MiB: a total of 256 << 20 takes 256 chunks, while 0 goes on until the
      // client leaves or the server stops.
      for (std::uint64_t sent = 0; ok && !_Stop && (_Total == 0 || sent < _Total); sent += chunk.size())
        ok = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
      ::close(fd);
    }
  }
  std::uint64_t _Total;
  int _Listen = -1;
  int _Port = 0;
  // Written by the destroying thread and read by the serving one, hence atomic.
  std::atomic<bool> _Stop{false};
  std::thread _Thread;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: %s [LIMIT_MIB]\n"
                "Peak memory of a GET of an endless body against the response limit (default 256 MiB),\n"
                "the body kept and discarded, and the HTTP defaults that bound a transfer in time.\n"
                "\n"
                "Environment:\n"
                "  KOR_HTTP_CONNECT_TIMEOUT, KOR_HTTP_LOW_SPEED_LIMIT, KOR_HTTP_LOW_SPEED_TIME, KOR_HTTP_TIMEOUT,\n"
                "  KOR_HTTP_MIN_UPLOAD_RATE, KOR_HTTP_MAX_REDIRECTS, KOR_HTTP_MAX_RESPONSE_BYTES\n"
                "                  the host's HTTP limits, printed before the run (see the README)\n",
                argv[0]);
    return 0;
  }
  // Text that is not a number gives 0 and is refused below with exit code 2, apart from the 1 of a
  // failed measurement.
  const long limitMiB = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 256;
  if (limitMiB <= 0) {
    std::fprintf(stderr, "LIMIT_MIB must be a positive number\n");
    return 2;
  }
  // A freshly constructed set, not the values in force, which are taken from Current() further
  // down.
  const KORHttpSettingsValues defaults;
  std::printf("defaults: connect %lld s, speed floor %ld B/s over %lld s, deadline %lld s plus a body's size at %llu B/s\n",
              static_cast<long long>(defaults.connectTimeout.count() / 1000), defaults.lowSpeedLimitBytesPerSecond,
              static_cast<long long>(defaults.lowSpeedTime.count()),
              static_cast<long long>(defaults.totalTimeout.count() / 1000),
              static_cast<unsigned long long>(defaults.minUploadBytesPerSecond));

  // Starts from the current settings so that only the response limit changes. The shift turns MiB
  // into bytes: 256 becomes 268,435,456.
  KORHttpSettingsValues v = KORHttpSettings::Current();
  v.maxResponseBytes = static_cast<std::uint64_t>(limitMiB) << 20;
  KORHttpSettings::Set(v);
  StreamServer server(0);
  int failures = 0;
  for (const bool keep : {false, true}) {
    ResetPeakMemory();
    // Read after the peak mark is reset, so the difference taken later belongs to this transfer
    // alone.
    const long idle = StatusKiB("VmRSS");
    KORHttpClient client(nullptr, 1, 1);
    char* body = nullptr;
    int length = 0;
    // A null body pointer is the discarding case. The body never ends, so the right outcome is a
    // refusal, and a result of 0 counts as a failure.
    const int result = client.Get(server.Url().c_str(), 1, keep ? &body : nullptr, &length, nullptr);
    ::operator delete(body);
    // Freeing the body first does not matter, since the high-water mark does not fall with it.
    // Both values are in kB: a difference of 262,144 prints as 256.0 MiB, or 1.00 times a limit of
    // 256.
    const long peak = StatusKiB("VmHWM") - idle;
    std::printf("%-9s limit %ld MiB: %s, peak %.1f MiB above idle (%.2f x the limit)\n", keep ? "kept" : "discarded",
                limitMiB, result == 0 ? "ANSWERED (wrong)" : "refused", peak / 1024.0,
                peak / 1024.0 / static_cast<double>(limitMiB));
    if (result == 0) ++failures;
  }

  // A body below the limit that arrives without a length: chunks joined at the end.
  v.maxResponseBytes = 1ull << 40;
  // The limit is now 1 TiB, far above the body, so it cannot be what ends this transfer.
  KORHttpSettings::Set(v);
  StreamServer finite(static_cast<std::uint64_t>(limitMiB) << 20);
  ResetPeakMemory();
  const long idle = StatusKiB("VmRSS");
  {
    KORHttpClient client(nullptr, 1, 1);
    char* body = nullptr;
    int length = 0;
    const int result = client.Get(finite.Url().c_str(), 1, &body, &length, nullptr);
    const long peak = StatusKiB("VmHWM") - idle;
    ::operator delete(body);
    // The length is checked as well as the result, so a body cut short does not pass as answered.
    const bool whole = result == 0 && static_cast<std::uint64_t>(length) == static_cast<std::uint64_t>(limitMiB) << 20;
    std::printf("joined    %ld MiB without a length: %s, peak %.1f MiB above idle (%.2f x the body)\n", limitMiB,
                whole ? "answered" : "FAILED", peak / 1024.0, peak / 1024.0 / static_cast<double>(limitMiB));
    if (!whole) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
