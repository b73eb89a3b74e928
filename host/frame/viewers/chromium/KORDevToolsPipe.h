#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

// The DevTools protocol on the browser's pipe: JSON messages, each ended by a NUL byte. A reader
// thread of the host reads and parses every message as it arrives, answers the replies to the
// commands sent and hands the events on; writes are serialized. Internal to the Chromium viewer.
class KORDevToolsPipe {
 public:
  struct Reply {
    bool ok = false;         // a result arrived
    nlohmann::json result;   // the command's result object
    std::string error;       // why not, in words
    bool timedOut = false;   // Call: no reply within the limit
  };
  using ReplyHandler = std::function<void(const Reply&)>;
  struct Handlers {
    // An event (a message without id). On the reader thread.
    std::function<void(const std::string& method, const nlohmann::json& params, const std::string& sessionId)> event;
    // A message that could not be read and was dropped. On the reader thread.
    std::function<void(const std::string& why)> dropped;
    // The browser's end closed (EOF or a read error). Once, on the reader thread.
    std::function<void()> closed;
  };

  // Starts reading `eventFd`; writes go to `commandFd`. Both stay owned by the caller and must
  // outlive Stop().
  KORDevToolsPipe(int commandFd, int eventFd, Handlers handlers);
  ~KORDevToolsPipe();  // Stop()
  KORDevToolsPipe(const KORDevToolsPipe&) = delete;
  KORDevToolsPipe& operator=(const KORDevToolsPipe&) = delete;

  // Ends the reader thread; replies still awaited fail. Safe to call more than once.
  void Stop();

  // Sends a command (to the browser when `sessionId` is empty, else to that session). `onReply`
  // runs on the reader thread when the reply comes, or with an error when it cannot come.
  // Answers false when the message could not be written.
  bool Send(const std::string& method, nlohmann::json params, const std::string& sessionId = {},
            ReplyHandler onReply = {});
  // Sends a command and waits up to `limit` for its reply, or until `giveUp` answers true (asked
  // every few milliseconds). On the interactive thread the wait is a nested turn of the event
  // loop, so the host's own work keeps running and no module work does.
  Reply Call(const std::string& method, nlohmann::json params, const std::string& sessionId,
             std::chrono::milliseconds limit, const std::function<bool()>& giveUp = {});

  bool IsClosed() const { return _Closed.load(); }
  // True on the reader thread of any pipe (its handlers run there).
  static bool OnReaderThread();

  // Largest message read; a longer one is skipped up to its end and reported as dropped.
  static constexpr std::size_t kMaxMessageBytes = 256u << 20;

 private:
  void ReadLoop();
  void Dispatch(const char* begin, const char* end);
  void FailReply(std::uint64_t id, const std::string& why);
  void FailAllReplies(const std::string& why);
  bool WriteAll(const std::string& bytes);

  int _CommandFd;
  int _EventFd;
  int _Wake[2] = {-1, -1};
  Handlers _Handlers;
  std::atomic<bool> _Closed{false};
  std::atomic<std::uint64_t> _NextId{1};
  std::mutex _WriteMutex;
  std::mutex _PendingMutex;
  std::map<std::uint64_t, ReplyHandler> _Pending;
  std::thread _Reader;
};

// "300 ms", "20 s": a time limit in words.
std::string KORDevToolsLimitText(std::chrono::milliseconds limit);

// Reading fields without exceptions: a field of the wrong type reads as absent.
namespace KORDevToolsFields {
const nlohmann::json& Object(const nlohmann::json& j, const char* key);  // an empty object when absent
std::string String(const nlohmann::json& j, const char* key);
bool Bool(const nlohmann::json& j, const char* key, bool fallback = false);
double Number(const nlohmann::json& j, const char* key, double fallback = 0);
bool Has(const nlohmann::json& j, const char* key);
}  // namespace KORDevToolsFields
