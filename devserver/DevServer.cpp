/*
 * Wires the CAS server and the community instances into one object that runs them from
 * construction to destruction. Impl owns everything they share: the configuration, the TLS
 * context, the data folder, the recorder and the fault table. Addresses flow both ways, since the
 * instances need the CAS address and CAS needs their service addresses, so all servers are bound
 * first, then configured, then started. The public methods read the recorder and the stores or
 * change the fault table while the servers run.
 */
#include "devserver/DevServer.h"

#include <memory>
#include <stdexcept>

#include "devserver/CasRole.h"
#include "devserver/CasValidator.h"
#include "devserver/CommunityInstance.h"
#include "devserver/DataFolder.h"
#include "devserver/FaultTable.h"
#include "devserver/Recorder.h"
#include "devserver/RoleServer.h"
#include "devserver/ServerConfig.h"
#include "devserver/TlsContext.h"
#include "devserver/UserDirectory.h"
#include "devserver/ViewerScripts.h"

namespace devserver {

namespace {
constexpr const char* kCasHost = "127.0.0.1";

// The second community is ensured on top of either source, so the option also works with a
// configuration file.
ServerConfig configOf(const Options& options) {
  ServerConfig config = options.configFile.empty() ? ServerConfig::defaults() : ServerConfig::load(options.configFile);
  if (options.secondCommunity) config.ensureInstances(2);
  return config;
}

// Instance 1 on 127.0.0.2, instance 2 on 127.0.0.3, ...: separate hosts, so their cookies stay
// apart in a browser as between two real servers.
std::string instanceHost(size_t index) { return "127.0.0." + std::to_string(2 + index); }

// Only the first two instances have a port option; further ones get 0.
int instancePort(const Options& options, size_t index) {
  if (index == 0) return options.communityPort;
  return index == 1 ? options.secondCommunityPort : 0;
}

// The first instance keeps its media at the top of the data folder; the others below it.
std::filesystem::path mediaRootOf(const DataFolder& data, size_t index) {
  return index == 0 ? data.path() : data.path() / ("instance-" + std::to_string(index + 1));
}

// Null when neither file is given, which leaves the servers on plain HTTP. Naming just one of the
// two throws instead of quietly falling back to HTTP.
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
        recorder(options.recordBodyLimit, options.recordMaxRequests),
        viewer(loadViewerScripts(options.threeJsDir)),
        casServer("cas", recorder, faults, options.log) {
    if (tls) casServer.useTls(tls);
    // Bound here but started last, because the setup below already asks for baseUrl() and port().
    casServer.bindTo(kCasHost, options.casPort);
    const auto& names = config.instanceNames();
    std::vector<InstanceInfo> infos;
    for (size_t i = 0; i < names.size(); ++i) {
      // The first role has no number and the rest count from 2, so i = 1 gives "community2".
      std::string role = i == 0 ? "community" : "community" + std::to_string(i + 1);
      instances.push_back(std::make_unique<CommunityInstance>(role, names[i], mediaRootOf(data, i), recorder, faults,
                                                              options.log));
      if (tls) instances.back()->useTls(tls);
      instances.back()->bindTo(instanceHost(i), instancePort(options, i));
      infos.push_back(instances.back()->info());
    }
    cas = std::make_unique<CasRole>(casServer, effectiveUsers(options), options.loginFormVariant);
    // A second loop, because serve() hands every instance the list of all addresses, which is
    // complete only after the first loop has bound them all.
    for (size_t i = 0; i < instances.size(); ++i) {
      instances[i]->serve(config, casServer.baseUrl(), CasValidator(kCasHost, casServer.port(), tls), infos, i, viewer);
      cas->allowService(instances[i]->serviceUrl());
    }
    // Started only after all serve() and allowService() calls, so no request meets a server that
    // is still being set up.
    casServer.start();
    for (auto& instance : instances) instance->start();
  }

  // This body runs before the members are destroyed, so the servers are stopped while the
  // recorder, the fault table and the data folder still exist.
  ~Impl() {
    // Release held and delayed requests first, so all servers can finish their workers.
    faults.signalStop();
    for (auto& instance : instances) instance->stopAndJoin();
    casServer.stopAndJoin();
  }

  // The order of these members matters. They are built from top to bottom, so options comes before
  // everything that reads it, and recorder and faults come before the servers that receive them.
  // They are destroyed in reverse, so the servers go before what they use.
  Options options;
  ServerConfig config;
  std::shared_ptr<const TlsContext> tls;
  DataFolder data;
  Recorder recorder;
  FaultTable faults;
  ViewerScripts viewer;
  RoleServer casServer;
  std::unique_ptr<CasRole> cas;
  std::vector<std::unique_ptr<CommunityInstance>> instances;
};

DevServer::DevServer(Options options) : _Impl(std::make_unique<Impl>(std::move(options))) {}
DevServer::~DevServer() = default;

std::string DevServer::casUrl() const { return _Impl->casServer.baseUrl(); }
std::string DevServer::communityUrl() const { return _Impl->instances.front()->info().address; }
std::vector<std::string> DevServer::communityUrls() const {
  std::vector<std::string> urls;
  for (const auto& instance : _Impl->instances) urls.push_back(instance->info().address);
  return urls;
}
std::string DevServer::dataDir() const { return _Impl->data.path().string(); }

std::vector<RecordedRequest> DevServer::requests() const { return _Impl->recorder.all(); }
size_t DevServer::countRequests(const std::string& path) const { return _Impl->recorder.count(path); }
void DevServer::clearRequests() { _Impl->recorder.clear(); }

void DevServer::setFault(const std::string& path, Fault fault) { _Impl->faults.set(path, std::move(fault)); }
void DevServer::clearFaults() { _Impl->faults.clear(); }

// An instance number out of range gives an empty list, not an error.
std::vector<MediaItem> DevServer::media(size_t instance) const {
  return instance < _Impl->instances.size() ? _Impl->instances[instance]->store().all() : std::vector<MediaItem>{};
}
// An unknown instance gives an empty string, the same answer as a user without a session.
std::string DevServer::tokenOfUser(const std::string& user, size_t instance) const {
  return instance < _Impl->instances.size() ? _Impl->instances[instance]->sessions().tokenOfUser(user) : std::string();
}

}  // namespace devserver
