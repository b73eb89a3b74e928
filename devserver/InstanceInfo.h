#pragma once
#include <string>

namespace devserver {

// A community instance as the share page lists it.
struct InstanceInfo {
  std::string name;
  std::string address;  // "http://127.0.0.2:<port>/"
};

}  // namespace devserver
