#include "devserver/ContentDisposition.h"

#include <cstdio>

namespace devserver {

namespace {
// The characters a "filename*" value may carry unencoded.
bool attrChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  for (char allowed : std::string("!#$&+-.^_`|~"))
    if (c == static_cast<unsigned char>(allowed)) return true;
  return false;
}

// Printable ASCII without the quote, the backslash and "%" (which some clients decode); anything
// else becomes "_", one for each non-ASCII character.
std::string asciiFallback(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x80 && c < 0xc0) continue;  // continuation byte of a character already replaced
    bool plain = c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '%';
    out += plain ? static_cast<char>(c) : '_';
  }
  return out;
}

std::string percentEncoded(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (attrChar(c)) {
      out += static_cast<char>(c);
    } else {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      out += code;
    }
  }
  return out;
}
}  // namespace

std::string attachmentDisposition(const std::string& fileName) {
  return "attachment; filename=\"" + asciiFallback(fileName) + "\"; filename*=UTF-8''" + percentEncoded(fileName);
}

}  // namespace devserver
