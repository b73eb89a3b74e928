/*
 * Carries the bytes of one connection, plain or TLS, between the socket and the HTTP library, and
 * records each request as it is read. For each request, beginRequest() must come first; read()
 * then feeds record(), which collects the head, opens a recorder entry and counts body bytes
 * against the announced length. Waiting is done in short slices so that a drop or a server stop is
 * noticed soon.
 */
#include "devserver/ConnectionStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>

#include "devserver/RequestHead.h"

namespace devserver {

namespace {
thread_local ConnectionStream* tCurrent = nullptr;
constexpr int kSliceMs = 50;
// Limits how much is collected while looking for the end of the head. If the end does not come
// within it, no entry is opened, though read() still delivers the bytes.
constexpr size_t kHeadCap = 1u << 20;

std::string addressText(const sockaddr_storage& addr, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    port = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    port = ntohs(a.sin6_port);
  }
  // For another address family the text is empty and port stays unchanged.
  return text;
}

// The end of the head (one past its empty line) at or after `from`, or npos.
size_t headEnd(const std::string& head, size_t from) {
  // Accepts bare line feeds as well as CRLF. In "A\r\n\r\n" the first '\n' is at index 2 and the
  // empty line follows, so the result is 5, the full size.
  for (size_t i = head.find('\n', from); i != std::string::npos; i = head.find('\n', i + 1)) {
    if (i + 1 < head.size() && head[i + 1] == '\n') return i + 2;
    if (i + 2 < head.size() && head[i + 1] == '\r' && head[i + 2] == '\n') return i + 3;
  }
  return std::string::npos;
}
}  // namespace

ConnectionStream::ConnectionStream(socket_t sock, Settings settings)
    : _Socket(sock), _Settings(std::move(settings)), _Buffer(64 * 1024) {}

ConnectionStream::~ConnectionStream() = default;

ConnectionStream* ConnectionStream::current() { return tCurrent; }
// Makes the stream reachable from handlers on this thread. The destructor resets to null, not to
// an earlier stream, so scopes must not be nested.
ConnectionStream::Scope::Scope(ConnectionStream& stream) { tCurrent = &stream; }
ConnectionStream::Scope::~Scope() { tCurrent = nullptr; }

bool ConnectionStream::waitReadable(time_t timeoutSec) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
  for (;;) {
    if (_Dropped || (_Settings.stopping && _Settings.stopping())) return false;
    // TLS may hold decrypted bytes that the socket no longer shows.
    if (_Settings.tls && SSL_pending(_Settings.tls) > 0) return true;
    pollfd p{_Socket, POLLIN, 0};
    int r = ::poll(&p, 1, kSliceMs);
    // Also true on hang-up or error; the read that follows then reports it.
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
    // Tested after the poll, so a timeout of 0 still waits one slice, and the wait can overrun by
    // up to about 50 ms.
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
}

bool ConnectionStream::waitWritable(time_t timeoutSec) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
  for (;;) {
    // Unlike waitReadable(), this ignores stopping, so an answer under way can still be written
    // during a stop.
    if (_Dropped) return false;
    pollfd p{_Socket, POLLOUT, 0};
    int r = ::poll(&p, 1, kSliceMs);
    if (r > 0) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
    if (r < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
}

bool ConnectionStream::is_readable() const {
  // Buffered bytes count first; the socket may have nothing more to show although data is at hand.
  return !_Dropped && (_Begin < _End || waitReadable(_Settings.readTimeoutSec));
}

bool ConnectionStream::is_writable() const {
  return !_Dropped && waitWritable(_Settings.writeTimeoutSec);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (_Dropped) return -1;
  // _Begin == _End means the buffer is empty, and only then is the socket read.
  if (_Begin == _End) {
    if (!waitReadable(_Settings.readTimeoutSec)) return -1;
    const ssize_t n = receive(_Buffer.data(), _Buffer.size());
    if (n <= 0) return n;
    _Begin = 0;
    _End = static_cast<size_t>(n);
  }
  size_t n = std::min(size, _End - _Begin);
  std::copy_n(_Buffer.data() + _Begin, n, ptr);
  _Begin += n;
  // Recorded on delivery, not on arrival. If 700 bytes arrive and the caller takes 500, the other
  // 200 are recorded when they are taken, so bytes of a following request are not added to this
  // one.
  record(ptr, n);
  return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    if (!waitWritable(_Settings.writeTimeoutSec)) return -1;
    const ssize_t n = send(ptr + sent, size - sent);
    if (n < 0) {
      // Goes back to waiting with the same offset, so nothing is skipped or sent twice.
      if (errno == EINTR || errno == EAGAIN) continue;
      return -1;
    }
    sent += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

ssize_t ConnectionStream::receive(char* ptr, size_t size) {
  if (_Settings.tls) {
    const int n = SSL_read(_Settings.tls, ptr, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
    if (n > 0) return n;
    const int error = SSL_get_error(_Settings.tls, n);
    // Cleared after SSL_get_error(), which consults the queue; leftovers would distort the next
    // TLS call on this thread.
    ERR_clear_error();
    return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
  }
  ssize_t n;
  do {
    n = ::recv(_Socket, ptr, size, 0);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t ConnectionStream::send(const char* ptr, size_t size) {
  if (_Settings.tls) {
    const int n = SSL_write(_Settings.tls, ptr, static_cast<int>(std::min<size_t>(size, INT32_MAX)));
    if (n > 0) return n;
    ERR_clear_error();
    // write() decides by errno, and an old EAGAIN left there would make it retry a failed TLS
    // connection.
    errno = EPIPE;
    return -1;
  }
  // Without MSG_NOSIGNAL, writing to a connection closed by the peer would raise SIGPIPE, which by
  // default ends the process.
  return ::send(_Socket, ptr, size, MSG_NOSIGNAL);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getpeername(_Socket, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ip = addressText(addr, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(_Socket, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ip = addressText(addr, port);
}

socket_t ConnectionStream::socket() const { return _Socket; }

bool ConnectionStream::waitForRequest(time_t keepAliveSec) {
  return _Begin < _End || waitReadable(keepAliveSec);
}

// Leaves _Buffer alone, because it may already hold the start of the next request.
void ConnectionStream::beginRequest() {
  _Head.clear();
  _HeadDone = false;
  _Entry.reset();
  _BodyLength.reset();
  _BodyRead = 0;
  activeFault.reset();
}

void ConnectionStream::record(const char* data, size_t size) {
  if (!_HeadDone) {
    // Steps back 3 bytes because the empty line may be split between reads: with "\r\n\r"
    // collected and "\n" arriving, a search from the new byte alone would miss it.
    size_t from = _Head.size() >= 3 ? _Head.size() - 3 : 0;
    _Head.append(data, std::min(size, kHeadCap - std::min(kHeadCap, _Head.size())));
    size_t end = headEnd(_Head, from);
    if (end == std::string::npos) return;
    // One read can bring the head and the start of the body: of 500 bytes with a 300-byte head,
    // 200 go to the body.
    std::string rest = _Head.substr(end);
    _Head.resize(end);
    _HeadDone = true;
    RecordedRequest head = parseRequestHead(_Settings.role, _Head);
    // Read before head is moved into the recorder.
    _BodyLength = announcedBodyLength(head);
    _Entry = _Settings.recorder->begin(std::move(head), _BodyLength.value_or(0));
    if (rest.empty()) return;
    _Settings.recorder->appendBody(*_Entry, rest.data(), rest.size());
    _BodyRead += rest.size();
    return;
  }
  if (_Entry) _Settings.recorder->appendBody(*_Entry, data, size);
  _BodyRead += size;
}

bool ConnectionStream::bodyComplete() const {
  // Without an announced length this stays false, while bodyRemaining() gives 0, so the two are
  // not opposites.
  return _HeadDone && _BodyLength && _BodyRead >= *_BodyLength;
}

uint64_t ConnectionStream::bodyRemaining() const {
  if (!_HeadDone || !_BodyLength || _BodyRead >= *_BodyLength) return 0;
  return *_BodyLength - _BodyRead;
}

void ConnectionStream::discardBody(uint64_t maxBytes) {
  std::vector<char> scratch(64 * 1024);
  uint64_t left = std::min(bodyRemaining(), maxBytes);
  while (left > 0) {
    // Goes through read(), so discarded bytes are still recorded and counted. With 100000
    // remaining and a limit of 70000, full reads take 65536 and then 4464.
    ssize_t n = read(scratch.data(), static_cast<size_t>(std::min<uint64_t>(left, scratch.size())));
    if (n <= 0) return;
    left -= static_cast<uint64_t>(n);
  }
}

void ConnectionStream::drop() {
  if (_Dropped) return;
  // Set before the shutdown, so a wait that it wakes finds the flag. The socket is shut down but
  // not closed here, so the descriptor stays valid.
  _Dropped = true;
  ::shutdown(_Socket, SHUT_RDWR);
}

}  // namespace devserver
