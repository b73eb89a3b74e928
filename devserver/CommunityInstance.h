#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devserver/CasValidator.h"
#include "devserver/CommunityPages.h"
#include "devserver/CommunityRole.h"
#include "devserver/InstanceInfo.h"
#include "devserver/MediaRole.h"
#include "devserver/MediaStore.h"
#include "devserver/RoleServer.h"
#include "devserver/ServerConfig.h"
#include "devserver/SessionStore.h"
#include "devserver/ViewerScripts.h"

namespace devserver {

// One community server: its own address, sessions, tokens and media, logging in through the
// shared CAS. A second instance lets the share page's server pick switch for real.
class CommunityInstance {
 public:
  CommunityInstance(std::string role, std::string name, const std::filesystem::path& mediaRoot, Recorder& recorder,
                    FaultTable& faults, std::function<void(const std::string&)> log);

  // Serve https with this certificate; before bindTo.
  void useTls(std::shared_ptr<const TlsContext> tls) { _Server.useTls(std::move(tls)); }
  // Throws std::runtime_error when the address cannot be bound.
  void bindTo(const std::string& host, int port);
  // Adds every handler; the share page lists all instances, known once all are bound.
  void serve(const ServerConfig& config, const std::string& casUrl, CasValidator validator,
             const std::vector<InstanceInfo>& instances, size_t self, const ViewerScripts& viewer);
  void start() { _Server.start(); }
  void stopAndJoin() { _Server.stopAndJoin(); }

  InstanceInfo info() const { return {_Name, _Server.baseUrl()}; }
  std::string serviceUrl() const { return _Server.baseUrl() + "api/passport/login"; }
  const SessionStore& sessions() const { return _Sessions; }
  const MediaStore& store() const { return _Store; }

 private:
  std::string _Name;
  SessionStore _Sessions;
  MediaStore _Store;
  RoleServer _Server;
  std::unique_ptr<CommunityRole> _Community;
  std::unique_ptr<MediaRole> _Media;
  std::unique_ptr<CommunityPages> _Pages;
};

}  // namespace devserver
