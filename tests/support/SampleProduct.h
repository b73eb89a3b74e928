#pragma once
#include <string>

// The sample products of the repository.
inline std::string SampleProductPath(const std::string& name = "bicycle.json") {
  return std::string(LUM_SOURCE_DIR) + "/resources/products/" + name;
}
