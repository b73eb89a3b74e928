#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

// One request as it arrived on the wire.
struct RecordedRequest {
  std::string role;    // "cas" or "community"
  std::string method;
  std::string target;  // path and query as sent
  std::string path;    // target without the query, not decoded
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::string rawHead;  // request line and header lines, up to and including the empty line
  std::string body;     // the body bytes as read, up to the recording limit
  size_t bodySize = 0;  // bytes of body read, also beyond the limit
};

}  // namespace devserver
