#pragma once
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

// One login form as issued: its hidden fields (in page order) and where it posts to.
struct LoginForm {
  std::vector<std::pair<std::string, std::string>> hidden;
  std::string action;  // path and query, not yet HTML-escaped
};

// Issues the one-time hidden values of the login form and redeems them on POST. Two variants:
// "standard" (lt, execution, _eventId) and "alternate" (csrf_token, flowExecutionKey, another
// action path), so a client proves it submits whatever the form holds. Thread-safe.
class CasLoginForms {
 public:
  explicit CasLoginForms(std::string variant);

  const std::string& variant() const { return _Variant; }
  LoginForm issue(const std::string& service);
  // True when the posted hidden values are exactly those of one issued, unused form for this
  // service; that form is used up either way.
  bool redeem(const httplib::Params& posted, const std::string& service);

 private:
  using Clock = std::chrono::steady_clock;
  struct Issued {
    std::vector<std::pair<std::string, std::string>> hidden;
    std::string service;
    Clock::time_point expires;
  };

  std::string _Variant;
  std::string _KeyField;
  std::mutex _Mutex;
  std::map<std::string, Issued> _Issued;  // by the value of the key field
};

}  // namespace devserver
