/*
 * Splits a notification at its first equals sign and decodes what follows, with one full pass over
 * the payload for each sequence.
 */
#include "tests/devserver/HostNotificationDecoding.h"

#include <utility>

namespace devserver_test {

std::string hostDecodedPayload(std::string payload) {
  // Order matters, since each pass reads the previous one's output: "%253A" becomes "%3A" and then
  // ":".
  static const std::pair<const char*, const char*> kSteps[] = {
      {"%25", "%"}, {"%3A", ":"}, {"%2F", "/"}, {"%5B", "["}, {"%5D", "]"},  {"%2C", ","}, {"%20", " "}, {"%3C", "<"},
      {"%3E", ">"}, {"%5E", "^"}, {"%5C", "\\"}, {"%7B", "{"}, {"%7D", "}"}, {"%7C", "|"}, {"%22", "\""}};
  for (const auto& [sequence, replacement] : kSteps) {
    std::string decoded;
    for (size_t pos = 0;;) {
      size_t found = payload.find(sequence, pos);
      // With no match left, found - pos is a huge count, which substr cuts to the remaining tail.
      decoded += payload.substr(pos, found - pos);
      if (found == std::string::npos) break;
      decoded += replacement;
      pos = found + 3;
    }
    payload = std::move(decoded);
  }
  return payload;
}

HostNotification hostDecodedNotification(const std::string& text) {
  size_t equals = text.find('=');
  if (equals == std::string::npos) return {text, ""};
  return {text.substr(0, equals), hostDecodedPayload(text.substr(equals + 1))};
}

}  // namespace devserver_test
