#include "devserver/ScriptJson.h"

namespace devserver {

std::string scriptJson(const nlohmann::ordered_json& value) {
  // These characters can only stand inside JSON strings, where the escapes mean the same.
  std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace devserver
