#pragma once
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace devserver {

// Ticket-granting tickets (the CAS session behind the CASTGC cookie) and service tickets
// (single use, bound to one service, short-lived). Thread-safe.
class CasTickets {
 public:
  struct Validation {
    bool ok = false;
    std::string user;
    std::string code;     // CAS 2.0 failure code
    std::string message;
  };

  std::string createGrantingTicket(const std::string& user);
  std::optional<std::string> userOfGrantingTicket(const std::string& tgt);
  void endGrantingTicket(const std::string& tgt);

  // An expired ticket is refused by validate() as a stale one would be (a fault for tests).
  std::string issueServiceTicket(const std::string& service, const std::string& user, bool expired = false);
  Validation validate(const std::string& ticket, const std::string& service);

 private:
  using Clock = std::chrono::steady_clock;
  struct Granting { std::string user; Clock::time_point expires; };
  struct Service { std::string service, user; Clock::time_point expires; };

  std::mutex _Mutex;
  std::map<std::string, Granting> _Granting;
  std::map<std::string, Service> _Service;
};

}  // namespace devserver
