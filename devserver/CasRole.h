#pragma once
#include <httplib.h>

#include <string>
#include <vector>

#include "devserver/CasLoginForm.h"
#include "devserver/CasTickets.h"
#include "devserver/Options.h"
#include "devserver/RoleServer.h"
#include "devserver/UserDirectory.h"

namespace devserver {

// The CAS protocol 2.0 login server: cas/login (form and POST), cas/serviceValidate, cas/logout.
class CasRole {
 public:
  CasRole(RoleServer& server, const std::vector<User>& users, const std::string& formVariant);
  // Adds a service allowed to receive tickets (compared without its query): the login address of
  // each community instance.
  void allowService(const std::string& service) { _AllowedServices.push_back(service); }

 private:
  void showLogin(const httplib::Request& req, httplib::Response& res);
  void submitLogin(const httplib::Request& req, httplib::Response& res);
  void validate(const httplib::Request& req, httplib::Response& res);
  void logout(const httplib::Request& req, httplib::Response& res);

  bool serviceAllowed(const std::string& service) const;
  void refuseService(httplib::Response& res) const;
  void answerLoginPage(const std::string& service, const std::string& errorText, httplib::Response& res);
  void redirectWithTicket(const std::string& service, const std::string& user, httplib::Response& res);

  UserDirectory _Users;
  CasLoginForms _Forms;
  CasTickets _Tickets;
  std::vector<std::string> _AllowedServices;
};

}  // namespace devserver
