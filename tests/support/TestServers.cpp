/*
 * Provides loopback servers for client tests, from a full httplib server to raw sockets that
 * record, script or withhold their answers. Each gets a free port from the system and builds its
 * address from it. The capturing and the scripted server accept on a thread of their own that
 * looks at a stop flag between short polls; their destructors set the flag, join the threads and
 * only then close the descriptors.
 */
#include "tests/support/TestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "tests/support/BoundedWait.h"

namespace {

int ListenOnLoopback(int& port, int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below writes the choice back into the
  // same structure. The caller owns the returned descriptor.
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  port = ntohs(a.sin_port);
  return fd;
}

// The path is appended as it is, so it starts with a slash or is empty; an empty one gives just
// scheme, host and port.
std::string LoopbackUrl(const std::string& host, int port, const std::string& path) {
  return "http://" + host + ":" + std::to_string(port) + path;
}

}  // namespace

// One request per connection: a kept-alive connection would hold stop() for the keep-alive time.
LoopbackHttpServer::LoopbackHttpServer(std::string host) : _Host(std::move(host)) { _Server.set_keep_alive_max_count(1); }

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

void LoopbackHttpServer::Stop() {
  _Server.stop();
  // Not joinable before Start() or after an earlier Stop(), so the destructor may call this again.
  if (_Thread.joinable()) _Thread.join();
}

void LoopbackHttpServer::Start() {
  // Binding comes before the thread so that the port is known, and Url() usable, once Start()
  // returns.
  _Port = _Server.bind_to_any_port(_Host);
  if (_Port <= 0) throw std::runtime_error("bind_to_any_port");
  _Thread = std::thread([this] { _Server.listen_after_bind(); });
  if (!WaitUntil("the test server's start", [this] { return _Server.is_running(); }, std::chrono::seconds(10)))
    throw std::runtime_error("the test server did not start within 10 s");
}

std::string LoopbackHttpServer::Url(const std::string& path) const { return LoopbackUrl(_Host, _Port, path); }

RawCaptureServer::RawCaptureServer(std::string response) : _Response(std::move(response)) {
  _Listen = ListenOnLoopback(_Port, 16);
  _Thread = std::thread([this] { Serve(); });
}

RawCaptureServer::~RawCaptureServer() {
  // The thread notices the flag after at most one 20 ms poll when idle. The listening descriptor
  // is closed after the join, since its number could otherwise be reused while the thread still
  // polls it.
  _Stop = true;
  _Thread.join();
  ::close(_Listen);
}

std::string RawCaptureServer::Url(const std::string& path) const { return LoopbackUrl("127.0.0.1", _Port, path); }

std::vector<std::string> RawCaptureServer::Requests() const {
  std::lock_guard lock(_Mutex);
  return _Requests;
}

// Connections are handled one at a time; later ones wait in the listen backlog.
void RawCaptureServer::Serve() {
  while (!_Stop) {
    pollfd p{_Listen, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(_Listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) HandleConnection(fd);
  }
}

void RawCaptureServer::HandleConnection(int fd) {
  const std::string bytes = ReadRequest(fd);
  {
    // The request is stored before the response goes out, so a client that has its answer will
    // find its request in Requests().
    std::lock_guard lock(_Mutex);
    _Requests.push_back(bytes);
  }
  WriteAll(fd, _Response);
  ::close(fd);
}

// Until the head is complete, total stays npos and the loop goes on. With a head of 34 bytes and
// "Content-Length: 5", total becomes 34 + 4 + 5 = 43. On a close, an error or five seconds of
// silence, whatever has arrived so far is returned, even if it is incomplete.
std::string ReadRequest(int fd) {
  std::string bytes;
  std::size_t headEnd = std::string::npos, total = std::string::npos;
  char buffer[65536];
  while (total == std::string::npos || bytes.size() < total) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // The search covers all bytes so far, because the blank line may be split between two reads.
    if (headEnd == std::string::npos && (headEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
      std::string head = bytes.substr(0, headEnd);
      // Header names ignore case. The leading line break in the search below keeps a name that
      // merely ends in "content-length" from matching; 17 is the length of the searched text.
      std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
      std::size_t length = 0;
      if (const auto at = head.find("\r\ncontent-length:"); at != std::string::npos)
        length = std::stoul(head.substr(at + 17));
      total = headEnd + 4 + length;
    }
  }
  return bytes;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
    // into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

ScriptedServer::ScriptedServer(Serve serve) : _Serve(std::move(serve)) {
  _Listen = ListenOnLoopback(_Port, 16);
  _Thread = std::thread([this] {
    while (!_Stop) {
      pollfd p{_Listen, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(_Listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++_Connections;
      std::lock_guard lock(_Mutex);
      _Open.push_back(fd);
      // Shut down when served; the descriptor itself is closed with the server.
      _Workers.emplace_back([this, fd] {
        // Several connections can be served at once, so the script runs on several threads at the
        // same time and must guard what it shares.
        _Serve(fd, _Stop);
        ::shutdown(fd, SHUT_RDWR);
      });
    }
  });
}

// Joining the accepting thread first fixes the lists of connections and workers. The shutdown then
// wakes workers blocked on a socket, and the descriptors are closed last, so no worker can touch a
// reused number. A script that ignores both the flag and the closed connection would block here.
ScriptedServer::~ScriptedServer() {
  _Stop = true;
  _Thread.join();
  for (const int fd : _Open) ::shutdown(fd, SHUT_RDWR);
  for (auto& worker : _Workers) worker.join();
  for (const int fd : _Open) ::close(fd);
  ::close(_Listen);
}

std::string ScriptedServer::Url(const std::string& path) const { return LoopbackUrl("127.0.0.1", _Port, path); }

// No thread accepts; the connections stay in the backlog until the descriptor is closed.
SilentServer::SilentServer() { _Listen = ListenOnLoopback(_Port, 64); }
SilentServer::~SilentServer() { ::close(_Listen); }
std::string SilentServer::Url(const std::string& path) const { return LoopbackUrl("127.0.0.1", _Port, path); }

// Takes a free port and gives it up at once. Nothing reserves it afterwards, so use it right away.
int ClosedLoopbackPort() {
  int port = 0;
  ::close(ListenOnLoopback(port, 1));
  return port;
}
