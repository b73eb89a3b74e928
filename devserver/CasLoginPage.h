#pragma once
#include <string>

#include "devserver/CasLoginForm.h"

namespace devserver {

// The HTML login page around an issued form. The alternate variant puts a second, unrelated form
// first and orders its fields differently.
std::string renderLoginPage(const std::string& variant, const LoginForm& form, const std::string& errorText);

// A plain CAS message page (logged in, logged out, refused service).
std::string renderCasMessagePage(const std::string& title, const std::string& text);

}  // namespace devserver
