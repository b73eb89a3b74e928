/*
 * Exchanges NUL-ended JSON messages with the browser over two descriptors: commands are written on
 * the calling thread, and one reader thread takes in replies and events. Send files a handler
 * under the command's id, the reader matches the reply to it by that id, and Call builds a
 * blocking wait on top. A handler is taken out of the shared map under its lock before it runs, so
 * it runs at most once, on the reader thread or on a thread inside Send or Stop.
 */
#include "host/frame/viewers/chromium/KORDevToolsPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "host/system/KOREventLoop.h"

using nlohmann::json;

namespace {

constexpr std::chrono::milliseconds kWriteLimit{10000};
constexpr std::size_t kReadChunk = 256 * 1024;
thread_local bool tOnReaderThread = false;

// The id of a reply that did not parse, when its text begins as the browser writes replies, so
// that its waiter learns at once instead of at its time limit.
std::uint64_t LeadingReplyId(const char* begin, const char* end) {
  static constexpr char kPrefix[] = "{\"id\":";
  const std::size_t n = sizeof(kPrefix) - 1;
  if (static_cast<std::size_t>(end - begin) <= n || std::memcmp(begin, kPrefix, n) != 0) return 0;
  std::uint64_t id = 0;
  // A text beginning {"id":17, gives 17, and 0 means no id was found. The bound is checked before
  // each digit, so the result stays below about ten times 2^52 and cannot overflow.
  for (const char* p = begin + n; p < end && *p >= '0' && *p <= '9' && id < (1ull << 52); ++p) id = id * 10 + (*p - '0');
  return id;
}

}  // namespace

std::string KORDevToolsLimitText(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

namespace KORDevToolsFields {

const json& Object(const json& j, const char* key) {
  static const json empty = json::object();
  if (!j.is_object()) return empty;
  const auto it = j.find(key);
  return it != j.end() && it->is_object() ? *it : empty;
}

std::string String(const json& j, const char* key) {
  if (!j.is_object()) return {};
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get_ref<const std::string&>() : std::string();
}

bool Bool(const json& j, const char* key, bool fallback) {
  if (!j.is_object()) return fallback;
  const auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

double Number(const json& j, const char* key, double fallback) {
  if (!j.is_object()) return fallback;
  const auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

bool Has(const json& j, const char* key) { return j.is_object() && j.contains(key); }

}  // namespace KORDevToolsFields

KORDevToolsPipe::KORDevToolsPipe(int commandFd, int eventFd, Handlers handlers)
    : _CommandFd(commandFd), _EventFd(eventFd), _Handlers(std::move(handlers)) {
  if (::pipe2(_Wake, O_CLOEXEC | O_NONBLOCK) != 0) _Wake[0] = _Wake[1] = -1;
  try {
    _Reader = std::thread([this] { ReadLoop(); });
  } catch (const std::system_error&) {
    // The destructor does not run for an object whose constructor throws, so the wake pipe is
    // closed here.
    for (int& fd : _Wake)
      if (fd >= 0) ::close(fd);
    throw;  // the browser's start fails with the reason
  }
}

KORDevToolsPipe::~KORDevToolsPipe() { Stop(); }

// Must not run on the reader thread, which cannot join itself. A second call finds no thread to
// join and the descriptors at -1, so it closes nothing twice.
void KORDevToolsPipe::Stop() {
  if (_Reader.joinable()) {
    if (_Wake[1] >= 0) {
      const char stop = 1;
      [[maybe_unused]] ssize_t ignored = ::write(_Wake[1], &stop, 1);
    }
    _Reader.join();
  }
  // Set before the map is emptied. Send files its handler first and reads the flag afterwards, so
  // a racing command is either swept up here or fails itself; in the other order a handler could
  // stay behind unanswered.
  _Closed = true;
  FailAllReplies("the browser connection is closed");
  for (int& fd : _Wake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool KORDevToolsPipe::Send(const std::string& method, json params, const std::string& sessionId,
                           ReplyHandler onReply) {
  const std::uint64_t id = _NextId++;
  json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!sessionId.empty()) message["sessionId"] = sessionId;
  // Invalid UTF-8 in a script or address must not throw; the browser gets U+FFFD instead.
  std::string bytes = message.dump(-1, ' ', false, json::error_handler_t::replace);
  // NUL ends a message. It cannot occur inside one, because the JSON writer escapes control
  // characters in strings.
  bytes.push_back('\0');
  // Filed before the write, since the reader thread may see the reply before WriteAll returns.
  if (onReply) {
    std::lock_guard lock(_PendingMutex);
    _Pending.emplace(id, std::move(onReply));
  }
  if (_Closed || !WriteAll(bytes)) {
    FailReply(id, "the browser connection is closed");
    return false;
  }
  return true;
}

KORDevToolsPipe::Reply KORDevToolsPipe::Call(const std::string& method, json params, const std::string& sessionId,
                                             std::chrono::milliseconds limit, const std::function<bool()>& giveUp) {
  struct Wait {
    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;
    Reply reply;
  };
  // Shared with the handler, because a reply can still come after this call stopped waiting, when
  // its locals are gone.
  auto wait = std::make_shared<Wait>();
  // Send's result is not needed: on failure the handler is run with the reason, which ends the
  // wait.
  Send(method, std::move(params), sessionId, [wait](const Reply& reply) {
    {
      std::lock_guard lock(wait->mutex);
      wait->reply = reply;
      wait->done = true;
    }
    wait->arrived.notify_all();
    KOREventLoop::Main().Wake();
  });
  auto isDone = [&] {
    std::lock_guard lock(wait->mutex);
    return wait->done;
  };
  bool gaveUp = false;
  const auto givingUp = [&] { return gaveUp = giveUp && giveUp(); };
  KOREventLoop& loop = KOREventLoop::Main();
  if (loop.IsLoopThread()) {
    KOREventLoop::NestedTurn nested(loop);
    loop.RunUntil([&] { return isDone() || givingUp(); }, limit);
  } else {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(wait->mutex);
    // Nothing notifies this thread when giveUp turns true, so it wakes about every 20 ms to ask.
    // giveUp runs with wait->mutex held here.
    while (!wait->done && !givingUp() && std::chrono::steady_clock::now() < until)
      wait->arrived.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
  }
  std::lock_guard lock(wait->mutex);
  if (!wait->done) {
    Reply late;
    late.timedOut = !gaveUp;
    late.error = gaveUp ? "the host stopped waiting for the browser's answer to " + method
                        : "the browser did not answer " + method + " within " + KORDevToolsLimitText(limit);
    return late;
  }
  return wait->reply;
}

bool KORDevToolsPipe::WriteAll(const std::string& bytes) {
  // Held for the whole message, so that two threads' commands cannot mix their bytes. The deadline
  // is set once the lock is gained and covers all partial writes together.
  std::lock_guard lock(_WriteMutex);
  const auto deadline = std::chrono::steady_clock::now() + kWriteLimit;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(_CommandFd, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;  // EPIPE: the browser is gone
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd out{_CommandFd, POLLOUT, 0};
    ::poll(&out, 1, static_cast<int>(left.count()));
  }
  return true;
}

// Call must not wait on this thread, since the reply it waits for is read here and nowhere else.
bool KORDevToolsPipe::OnReaderThread() { return tOnReaderThread; }

// One read can bring several messages or part of one. With A NUL B C in the buffer, A is
// dispatched, start becomes 2 and scanned 4. A next chunk of D NUL is searched from 4 only, its
// NUL is found at 5, and BCD is dispatched.
void KORDevToolsPipe::ReadLoop() {
  tOnReaderThread = true;
  std::string buffer;
  std::size_t start = 0;     // first byte of the message being read
  std::size_t scanned = 0;   // bytes already searched for the NUL
  bool skipping = false;     // inside a message too long to keep
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    pollfd fds[2] = {{_EventFd, POLLIN, 0}, {_Wake[0], POLLIN, 0}};
    const int ready = ::poll(fds, _Wake[0] >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (_Wake[0] >= 0 && (fds[1].revents & POLLIN)) return;  // Stop(): not a closed browser
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = ::read(_EventFd, chunk.data(), chunk.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    buffer.append(chunk.data(), static_cast<std::size_t>(n));
    for (;;) {
      const std::size_t nul = buffer.find('\0', scanned);
      if (nul == std::string::npos) {
        scanned = buffer.size();
        break;
      }
      if (!skipping) Dispatch(buffer.data() + start, buffer.data() + nul);
      skipping = false;
      start = scanned = nul + 1;
    }
    if (!skipping && buffer.size() - start > kMaxMessageBytes) {
      skipping = true;
      if (_Handlers.dropped) _Handlers.dropped("a browser message longer than 256 MiB was skipped");
    }
    // The bytes of a skipped message are dropped as they come, so the buffer does not grow with
    // it. The NUL that ends it clears skipping above without a dispatch.
    if (skipping) start = buffer.size();
    // Erasing moves the bytes that remain, so it waits until more than half is used up: of 100
    // bytes, a start of 40 stays, while a start of 60 moves 40 bytes down.
    if (start > 0 && (start == buffer.size() || start > buffer.size() / 2)) {
      buffer.erase(0, start);
      scanned -= start;
      start = 0;
    }
  }
  // The flag goes first for the same reason as in Stop.
  _Closed = true;
  FailAllReplies("the browser closed the connection");
  if (_Handlers.closed) _Handlers.closed();
}

void KORDevToolsPipe::Dispatch(const char* begin, const char* end) {
  json message = json::parse(begin, end, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    // A page string holding a lone surrogate comes as JSON no standard parser reads.
    if (_Handlers.dropped) _Handlers.dropped("a browser message that is not valid JSON was dropped");
    if (const std::uint64_t id = LeadingReplyId(begin, end)) FailReply(id, "the browser's answer could not be read");
    return;
  }
  const auto idField = message.find("id");
  if (idField != message.end() && idField->is_number_unsigned()) {
    ReplyHandler handler;
    {
      std::lock_guard lock(_PendingMutex);
      const auto it = _Pending.find(idField->get<std::uint64_t>());
      if (it == _Pending.end()) return;
      // Run after the lock is released, so that a handler may itself call Send, which takes the
      // same mutex.
      handler = std::move(it->second);
      _Pending.erase(it);
    }
    Reply reply;
    const auto error = message.find("error");
    if (error != message.end()) {
      reply.error = KORDevToolsFields::String(*error, "message");
      if (reply.error.empty()) reply.error = "the browser refused the command";
    } else {
      reply.ok = true;
      reply.result = KORDevToolsFields::Object(message, "result");
    }
    handler(reply);
    return;
  }
  const std::string method = KORDevToolsFields::String(message, "method");
  if (!method.empty() && _Handlers.event)
    _Handlers.event(method, KORDevToolsFields::Object(message, "params"), KORDevToolsFields::String(message, "sessionId"));
}

void KORDevToolsPipe::FailReply(std::uint64_t id, const std::string& why) {
  ReplyHandler handler;
  {
    std::lock_guard lock(_PendingMutex);
    const auto it = _Pending.find(id);
    if (it == _Pending.end()) return;
    handler = std::move(it->second);
    _Pending.erase(it);
  }
  Reply reply;
  reply.error = why;
  handler(reply);
}

void KORDevToolsPipe::FailAllReplies(const std::string& why) {
  std::map<std::uint64_t, ReplyHandler> pending;
  {
    std::lock_guard lock(_PendingMutex);
    // Swapped out whole, so the handlers run unlocked and one that calls Send does not alter the
    // map being walked.
    pending.swap(_Pending);
  }
  Reply reply;
  reply.error = why;
  for (auto& [id, handler] : pending) handler(reply);
}
