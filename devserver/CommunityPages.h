#pragma once
#include <httplib.h>

#include <vector>

#include "devserver/InstanceInfo.h"
#include "devserver/RoleServer.h"
#include "devserver/ServerConfig.h"
#include "devserver/ViewerScripts.h"

namespace devserver {

// The community's pages for people: "/" (the start page, or the share page with
// "?page=sharefromkoradev") and the styles and scripts the pages load (/static/...).
class CommunityPages {
 public:
  CommunityPages(RoleServer& server, const ServerConfig& config, std::vector<InstanceInfo> instances, size_t self,
                 const ViewerScripts& viewer);

 private:
  void root(const httplib::Request& req, httplib::Response& res);

  const ServerConfig& _Config;
  std::vector<InstanceInfo> _Instances;
  size_t _Self;
};

}  // namespace devserver
