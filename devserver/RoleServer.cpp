#include "devserver/RoleServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>

#include "devserver/ConnectionStream.h"
#include "devserver/FaultResponder.h"
#include "devserver/LogMask.h"

namespace devserver {

RoleServer::RoleServer(std::string role, Recorder& recorder, FaultTable& faults,
                       std::function<void(const std::string&)> log)
    : _Role(std::move(role)), _Recorder(recorder), _Faults(faults) {
  // Held requests (faults) occupy a worker each; keep enough for the rest.
  new_task_queue = [] { return new httplib::ThreadPool(32); };
  // Never SO_REUSEPORT: a second server on the same port must fail, not share it.
  set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Uploads of several GiB are accepted; the upload handler streams them to disk.
  set_payload_max_length(size_t{1} << 40);
  set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return beforeRouting(req, res);
  });
  if (log) {
    set_logger([this, log](const httplib::Request& req, const httplib::Response& res) {
      log(_Role + " " + req.method + " " + maskedTarget(req.target) + " " + std::to_string(res.status));
    });
  }
}

RoleServer::~RoleServer() { stopAndJoin(); }

void RoleServer::useTls(std::shared_ptr<const TlsContext> tls) { _Tls = std::move(tls); }

void RoleServer::bindTo(const std::string& host, int port) {
  _Host = host;
  if (port == 0) {
    _Port = bind_to_any_port(host);
    if (_Port <= 0) throw std::runtime_error("cannot listen on " + host);
  } else {
    if (!bind_to_port(host, port)) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    _Port = port;
  }
}

void RoleServer::start() {
  _Thread = std::thread([this] { listen_after_bind(); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!is_running()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("server did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void RoleServer::stopAndJoin() {
  if (!_Thread.joinable()) return;
  stop();
  _Thread.join();
}

std::string RoleServer::baseUrl() const { return (_Tls ? "https://" : "http://") + _Host + ":" + std::to_string(_Port) + "/"; }

bool RoleServer::stopping() const { return svr_sock_ == INVALID_SOCKET || _Faults.stopping(); }

bool RoleServer::process_and_close_socket(socket_t sock) {
  // httplib writes the head and the body of an answer separately; without this, Nagle's algorithm
  // and the client's delayed ACK hold the body back for some 40 ms.
  int yes = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  SSL* tls = nullptr;
  if (_Tls) {
    // TLS writes cannot ask for MSG_NOSIGNAL: a peer gone mid-answer must not stop the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    tls = _Tls->accept(sock, static_cast<int>(read_timeout_sec_ > 0 ? read_timeout_sec_ : 1));
    if (!tls) {
      ::close(sock);
      return false;
    }
  }
  ConnectionStream::Settings settings;
  settings.tls = tls;
  settings.role = _Role;
  settings.recorder = &_Recorder;
  settings.readTimeoutSec = read_timeout_sec_ > 0 ? read_timeout_sec_ : 1;
  settings.writeTimeoutSec = write_timeout_sec_ > 0 ? write_timeout_sec_ : 1;
  settings.stopping = [this] { return stopping(); };
  ConnectionStream stream(sock, std::move(settings));
  ConnectionStream::Scope scope(stream);

  bool ok = false;
  for (size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.waitForRequest(keep_alive_timeout_sec_)) break;
    stream.beginRequest();
    bool clientCloses = false;
    ok = process_request(stream, left == 1, clientCloses, nullptr);
    // A body left unread would be taken for the next request: end the connection instead.
    if (!ok || clientCloses || stream.dropped() || !stream.bodyComplete()) break;
  }
  closeTls(tls, !stream.dropped());
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

bool RoleServer::namesThisServer(const std::string& hostHeader) const {
  std::string host = hostHeader;
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string self = _Host + ":" + std::to_string(_Port);
  const int defaultPort = _Tls ? 443 : 80;
  return host == self || (_Port == defaultPort && host == _Host);
}

httplib::Server::HandlerResponse RoleServer::beforeRouting(const httplib::Request& req,
                                                           httplib::Response& res) {
  // A request naming its host twice is malformed (RFC 9112, 3.2): which name it meant is no
  // server's guess, and a check of the first alone would let the second through to a proxy.
  if (req.get_header_value_count("Host") > 1) {
    res.status = 400;
    res.set_content("A request names its host once: this one has more than one Host header.\n",
                    "text/plain; charset=utf-8");
    return HandlerResponse::Handled;
  }
  // A page of another site that a browser reaches through a name rebound to loopback sends that
  // name: only requests for this server's own address are answered (DNS rebinding).
  if (!namesThisServer(req.get_header_value("Host"))) {
    res.status = 421;
    res.set_content("This server answers only requests for " + _Host + ":" + std::to_string(_Port) +
                        "; open it by that address.\n",
                    "text/plain; charset=utf-8");
    return HandlerResponse::Handled;
  }
  ConnectionStream* connection = ConnectionStream::current();
  if (!connection) return HandlerResponse::Unhandled;
  connection->activeFault = _Faults.take(req.path);
  if (!connection->activeFault) return HandlerResponse::Unhandled;
  std::string self = baseUrl();
  self.pop_back();
  self += req.target;
  return applyFaultBeforeBody(*connection->activeFault, *connection, _Faults, self, res)
             ? HandlerResponse::Handled
             : HandlerResponse::Unhandled;
}

namespace {

// The answer goes out as it is: on loopback compressing saves nothing, and the library's brotli
// at its highest quality holds a page's script back some 15 ms. The library compresses only a
// body of its own, never one a sized content provider writes.
void SendUncompressed(httplib::Response& res) {
  if (res.body.empty()) return;
  auto body = std::make_shared<std::string>(std::move(res.body));
  res.body.clear();
  const std::string type = res.get_header_value("Content-Type");
  res.headers.erase("Content-Type");
  res.set_content_provider(body->size(), type, [body](size_t offset, size_t length, httplib::DataSink& sink) {
    return sink.write(body->data() + offset, length);
  });
}

}  // namespace

void RoleServer::afterHandler(httplib::Response& res) const {
  // Over https every cookie this server sets is for https only.
  if (_Tls)
    for (auto [at, end] = res.headers.equal_range("Set-Cookie"); at != end; ++at) at->second += "; Secure";
  ConnectionStream* connection = ConnectionStream::current();
  if (connection && connection->activeFault) applyFaultToResponse(*connection->activeFault, res);
  SendUncompressed(res);
}

void RoleServer::onGet(const std::string& pattern, Handler handler) {
  Get(pattern, [this, handler](const httplib::Request& req, httplib::Response& res) {
    handler(req, res);
    afterHandler(res);
  });
}

void RoleServer::onPost(const std::string& pattern, Handler handler) {
  Post(pattern, [this, handler](const httplib::Request& req, httplib::Response& res) {
    handler(req, res);
    afterHandler(res);
  });
}

void RoleServer::onPostStreamed(const std::string& pattern, HandlerWithContentReader handler) {
  Post(pattern, [this, handler](const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader) {
    handler(req, res, reader);
    afterHandler(res);
  });
}

}  // namespace devserver
