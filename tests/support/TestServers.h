#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

// An httplib server on a loopback address and a free port, for the client's own mechanics.
// Routes go on server() before Start(); the server stops when the object goes.
class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(std::string host = "127.0.0.1");
  ~LoopbackHttpServer();
  httplib::Server& server() { return _Server; }
  void Start();
  // Stops serving and waits for the server's threads (the destructor does it too).
  void Stop();
  std::string Url(const std::string& path = "/") const;
  int Port() const { return _Port; }

 private:
  std::string _Host;
  httplib::Server _Server;
  int _Port = 0;
  std::thread _Thread;
};

// Keeps the exact bytes of every request it gets and answers each with the same response.
class RawCaptureServer {
 public:
  explicit RawCaptureServer(std::string response);
  ~RawCaptureServer();
  std::string Url(const std::string& path = "/") const;
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  void HandleConnection(int fd);

  std::string _Response;
  int _Listen = -1;
  int _Port = 0;
  std::atomic<bool> _Stop{false};
  mutable std::mutex _Mutex;
  std::vector<std::string> _Requests;
  std::thread _Thread;
};

// Listens, so connections are established by the kernel, and never reads or answers.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  std::string Url(const std::string& path = "/") const;

 private:
  int _Listen = -1;
  int _Port = 0;
};

// Runs `serve` with each accepted connection (each on a thread of its own), for servers that
// misbehave at the byte level: trickling, endless, or closing at a chosen moment. When the
// object goes, `stop` is set and the connections are shut down, so `serve` returns.
class ScriptedServer {
 public:
  using Serve = std::function<void(int fd, const std::atomic<bool>& stop)>;
  explicit ScriptedServer(Serve serve);
  ~ScriptedServer();
  std::string Url(const std::string& path = "/") const;
  int Connections() const { return _Connections; }

 private:
  Serve _Serve;
  int _Listen = -1;
  int _Port = 0;
  std::atomic<bool> _Stop{false};
  std::atomic<int> _Connections{0};
  std::mutex _Mutex;
  std::vector<int> _Open;
  std::vector<std::thread> _Workers;
  std::thread _Thread;
};

// Reads one request (head and Content-Length body) from a connection; empty when it closed first.
std::string ReadRequest(int fd);
// False when the peer went away.
bool WriteAll(int fd, std::string_view bytes);

// A loopback port that nothing listens on.
int ClosedLoopbackPort();
