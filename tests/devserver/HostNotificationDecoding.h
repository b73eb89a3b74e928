#pragma once
#include <string>

namespace devserver_test {

// The host's reading of a page notification: the name before the first "=", and the payload after
// it with the host's fifteen sequences decoded one after the other, "%25" first.
struct HostNotification {
  std::string name;
  std::string payload;
};

std::string hostDecodedPayload(std::string payload);
HostNotification hostDecodedNotification(const std::string& text);

}  // namespace devserver_test
