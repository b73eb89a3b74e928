#pragma once
#include <httplib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/Fault.h"
#include "devserver/RecordedRequest.h"
#include "devserver/Recorder.h"

using SSL = struct ssl_st;

namespace devserver {

// One accepted connection as httplib reads and writes it. Every byte httplib consumes passes
// through here, so the request head is recorded exactly as sent (header order included) and the
// body as read (over https, the bytes inside TLS). A dropped connection refuses further reads and
// writes.
class ConnectionStream final : public httplib::Stream {
 public:
  struct Settings {
    std::string role;
    Recorder* recorder = nullptr;
    time_t readTimeoutSec = 5;
    time_t writeTimeoutSec = 5;
    std::function<bool()> stopping;  // true once the server is being stopped
    SSL* tls = nullptr;              // the connection's TLS session; null for plain HTTP
  };

  ConnectionStream(socket_t sock, Settings settings);
  ~ConnectionStream() override;

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override;

  // Waits for the first byte of the next request; false on timeout or stop.
  bool waitForRequest(time_t keepAliveSec);
  // Starts recording the next request of this connection.
  void beginRequest();
  // True when the announced body of the current request has been read completely.
  bool bodyComplete() const;
  // Reads and drops body bytes: all that remain, or at most maxBytes.
  void discardBody(uint64_t maxBytes = UINT64_MAX);
  uint64_t bodyRemaining() const;
  // Closes both directions now; httplib's answer, if any, goes nowhere.
  void drop();
  bool dropped() const { return _Dropped; }

  // The fault taken for the current request, if any.
  std::optional<Fault> activeFault;

  // The connection that the calling handler thread is serving.
  static ConnectionStream* current();
  class Scope {
   public:
    explicit Scope(ConnectionStream& stream);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

 private:
  bool waitReadable(time_t timeoutSec) const;
  bool waitWritable(time_t timeoutSec) const;
  void record(const char* data, size_t size);
  ssize_t receive(char* ptr, size_t size);
  ssize_t send(const char* ptr, size_t size);

  socket_t _Socket;
  Settings _Settings;
  std::vector<char> _Buffer;
  size_t _Begin = 0, _End = 0;
  bool _Dropped = false;

  std::string _Head;
  bool _HeadDone = false;
  std::shared_ptr<RecordedRequest> _Entry;
  std::optional<uint64_t> _BodyLength;
  uint64_t _BodyRead = 0;
};

}  // namespace devserver
