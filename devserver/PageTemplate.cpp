/*
 * Fills page templates by copying literal text and looked-up values in turn into a new string.
 */
#include "devserver/PageTemplate.h"

namespace devserver {

std::string fillTemplate(std::string_view page, const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(page.size());
  size_t pos = 0;
  while (pos < page.size()) {
    size_t open = page.find("{{", pos);
    size_t close = open == std::string_view::npos ? open : page.find("}}", open + 2);
    // An opening without its closing braces ends the scan, and the rest is copied unchanged.
    if (close == std::string_view::npos) break;
    auto value = values.find(std::string(page.substr(open + 2, close - open - 2)));
    out += page.substr(pos, open - pos);
    // An unknown name stays in the page with its braces.
    out += value != values.end() ? value->second : std::string(page.substr(open, close + 2 - open));
    pos = close + 2;
  }
  out += page.substr(pos);
  return out;
}

}  // namespace devserver
