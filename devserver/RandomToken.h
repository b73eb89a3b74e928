#pragma once
#include <string>

namespace devserver {

// A fresh random text from the kernel's CSPRNG: prefix + 32 hex digits (128 bits).
std::string randomToken(const std::string& prefix = "");

}  // namespace devserver
