#pragma once
#include <string>

namespace devserver_test {

// Sends the bytes as they are on a fresh connection to the server of the address
// ("http://host:port/...") and answers everything received until the server closes.
std::string rawExchange(const std::string& url, const std::string& bytes);

// The port of an address "http://host:port/".
int portOf(const std::string& url);

}  // namespace devserver_test
