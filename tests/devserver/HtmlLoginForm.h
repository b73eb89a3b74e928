#pragma once
#include <optional>
#include <string>

#include "tests/devserver/CurlSession.h"

namespace devserver_test {

// The login form of a page as a generic client sees it: the form holding a password input, its
// action, its hidden fields in page order and the names of its text and password inputs.
struct HtmlLoginForm {
  std::string action;
  std::string method;
  Fields hidden;
  std::string userField;
  std::string passwordField;
};

std::optional<HtmlLoginForm> findLoginForm(const std::string& html);

// The absolute address of a form action relative to the page address.
std::string resolveAction(const std::string& pageUrl, const std::string& action);

}  // namespace devserver_test
