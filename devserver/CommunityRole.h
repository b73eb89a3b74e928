#pragma once
#include <httplib.h>

#include <string>

#include "devserver/CasValidator.h"
#include "devserver/RoleServer.h"
#include "devserver/ServerConfig.h"
#include "devserver/SessionStore.h"

namespace devserver {

// The community's login gateway and session token: api/passport/login (a CAS client of its own),
// api/index/tk, and the supported extensions.
class CommunityRole {
 public:
  CommunityRole(RoleServer& server, SessionStore& sessions, const ServerConfig& config, std::string casUrl,
                CasValidator validator);
  std::string serviceUrl() const { return _ServiceUrl; }

 private:
  void passportLogin(const httplib::Request& req, httplib::Response& res);
  void sessionToken(const httplib::Request& req, httplib::Response& res);
  void supportedExtensions(const httplib::Request& req, httplib::Response& res);

  SessionStore& _Sessions;
  const ServerConfig& _Config;
  std::string _CasUrl;
  std::string _ServiceUrl;
  CasValidator _Validator;
};

}  // namespace devserver
