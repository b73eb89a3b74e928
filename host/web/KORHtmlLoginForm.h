#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// The logon form of an HTML page, as a browser would submit it.
struct ExportedByKORPlatform KORHtmlFormField {
  enum class Role { Value, User, Password };
  Role role = Role::Value;
  std::string name;
  std::string value;  // for Role::Value
};

struct ExportedByKORPlatform KORHtmlLoginForm {
  std::optional<std::string> action;  // as written; none: the page's own address
  std::string method = "post";        // lower case
  std::optional<std::string> baseHref;
  // Every control the form submits, in document order: hidden fields whatever their names,
  // other named controls with their values, checked boxes, the first submit button.
  std::vector<KORHtmlFormField> fields;
  // The page's error message (a refused logon shows the form again with one): the text of the
  // first element with id "msg" or class "errors", "error", "alert-danger" or "banner-danger",
  // without control characters, spaces collapsed, at most 300 bytes. Empty when there is none.
  std::string message;
};

// The first form of the page that holds a password input and a user name input (its first text
// or email input). Nothing when the page has no such form, or is far larger or more complex than
// a login page (over 2 MiB or 8000 tags).
ExportedByKORPlatform std::optional<KORHtmlLoginForm> KORFindLoginForm(std::string_view html);
