#pragma once
#include <string>

namespace devserver {

// The request target with the values of secret-bearing query parameters (tickets, form keys,
// tokens) replaced by "***", fit for a log line.
std::string maskedTarget(const std::string& target);

}  // namespace devserver
