#pragma once
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "devserver/FaultTable.h"
#include "devserver/Recorder.h"
#include "devserver/TlsContext.h"

namespace devserver {

// The HTTP server of one role. It reads each connection through a ConnectionStream (recording)
// and lets the fault switches act on every request before its handler runs and after.
class RoleServer : public httplib::Server {
 public:
  RoleServer(std::string role, Recorder& recorder, FaultTable& faults,
             std::function<void(const std::string&)> log);
  ~RoleServer() override;

  // Serves https with this certificate instead of plain HTTP; call before start().
  void useTls(std::shared_ptr<const TlsContext> tls);
  bool secure() const { return _Tls != nullptr; }

  // Binds the loopback address (port 0: any free port); throws std::runtime_error when it cannot.
  void bindTo(const std::string& host, int port);
  // Serves on a thread of its own; returns when it accepts connections.
  void start();
  // Stops and waits; safe to call more than once.
  void stopAndJoin();

  int port() const { return _Port; }
  std::string baseUrl() const;  // "http://host:port/" ("https://" with TLS)

  void onGet(const std::string& pattern, Handler handler);
  void onPost(const std::string& pattern, Handler handler);
  // A POST handler that reads the body itself (large uploads).
  void onPostStreamed(const std::string& pattern, HandlerWithContentReader handler);

 private:
  bool process_and_close_socket(socket_t sock) override;
  HandlerResponse beforeRouting(const httplib::Request& req, httplib::Response& res);
  void afterHandler(httplib::Response& res) const;
  bool stopping() const;
  // True for a Host header value that names the bound address and port.
  bool namesThisServer(const std::string& hostHeader) const;

  std::string _Role;
  Recorder& _Recorder;
  FaultTable& _Faults;
  std::string _Host;
  int _Port = 0;
  std::thread _Thread;
  std::shared_ptr<const TlsContext> _Tls;
};

}  // namespace devserver
