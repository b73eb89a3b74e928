#include "devserver/DevServer.h"

#include <memory>
#include <stdexcept>

#include "devserver/CasRole.h"
#include "devserver/CasValidator.h"
#include "devserver/CommunityRole.h"
#include "devserver/DataFolder.h"
#include "devserver/FaultTable.h"
#include "devserver/MediaRole.h"
#include "devserver/MediaStore.h"
#include "devserver/Recorder.h"
#include "devserver/RoleServer.h"
#include "devserver/ServerConfig.h"
#include "devserver/SessionStore.h"
#include "devserver/TlsContext.h"
#include "devserver/UserDirectory.h"

namespace devserver {

namespace {
constexpr const char* kCasHost = "127.0.0.1";
constexpr const char* kCommunityHost = "127.0.0.2";

ServerConfig configOf(const Options& options) {
  return options.configFile.empty() ? ServerConfig::defaults() : ServerConfig::load(options.configFile);
}

std::shared_ptr<const TlsContext> tlsOf(const Options& options) {
  if (options.tlsCertFile.empty() && options.tlsKeyFile.empty()) return nullptr;
  if (options.tlsCertFile.empty() || options.tlsKeyFile.empty())
    throw std::runtime_error("https needs both a certificate and its private key");
  return std::make_shared<const TlsContext>(options.tlsCertFile, options.tlsKeyFile);
}
}  // namespace

struct DevServer::Impl {
  explicit Impl(Options opts)
      : options(std::move(opts)),
        config(configOf(options)),
        tls(tlsOf(options)),
        data(options.dataDir),
        store(data.path()),
        recorder(options.recordBodyLimit, options.recordMaxRequests),
        casServer("cas", recorder, faults, options.log),
        communityServer("community", recorder, faults, options.log) {
    if (tls) {
      casServer.useTls(tls);
      communityServer.useTls(tls);
    }
    casServer.bindTo(kCasHost, options.casPort);
    communityServer.bindTo(kCommunityHost, options.communityPort);
    cas = std::make_unique<CasRole>(casServer, effectiveUsers(options), options.loginFormVariant);
    community = std::make_unique<CommunityRole>(communityServer, sessions, config, casServer.baseUrl(),
                                                CasValidator(kCasHost, casServer.port(), tls));
    media = std::make_unique<MediaRole>(communityServer, sessions, config, store);
    cas->allowService(community->serviceUrl());
    casServer.start();
    communityServer.start();
  }

  ~Impl() {
    // Release held and delayed requests first, so both servers can finish their workers.
    faults.signalStop();
    communityServer.stopAndJoin();
    casServer.stopAndJoin();
  }

  Options options;
  ServerConfig config;
  std::shared_ptr<const TlsContext> tls;
  DataFolder data;
  MediaStore store;
  Recorder recorder;
  FaultTable faults;
  SessionStore sessions;
  RoleServer casServer;
  RoleServer communityServer;
  std::unique_ptr<CasRole> cas;
  std::unique_ptr<CommunityRole> community;
  std::unique_ptr<MediaRole> media;
};

DevServer::DevServer(Options options) : _Impl(std::make_unique<Impl>(std::move(options))) {}
DevServer::~DevServer() = default;

std::string DevServer::casUrl() const { return _Impl->casServer.baseUrl(); }
std::string DevServer::communityUrl() const { return _Impl->communityServer.baseUrl(); }
std::string DevServer::dataDir() const { return _Impl->data.path().string(); }

std::vector<RecordedRequest> DevServer::requests() const { return _Impl->recorder.all(); }
size_t DevServer::countRequests(const std::string& path) const { return _Impl->recorder.count(path); }
void DevServer::clearRequests() { _Impl->recorder.clear(); }

void DevServer::setFault(const std::string& path, Fault fault) { _Impl->faults.set(path, std::move(fault)); }
void DevServer::clearFaults() { _Impl->faults.clear(); }

std::vector<MediaItem> DevServer::media() const { return _Impl->store.all(); }
std::string DevServer::tokenOfUser(const std::string& user) const { return _Impl->sessions.tokenOfUser(user); }

}  // namespace devserver
