#include "host/app/output/KorhostResults.h"

#include <algorithm>
#include <string_view>

#include "host/app/output/KorhostPrintable.h"

void KorhostResults::Add(const nlohmann::json& fields, const std::string& text) const {
  if (_Json && fields.is_object() && fields.contains("error")) ++_FailuresGiven;
  // Text from a server or a file may hold anything: dump() escapes it, or replaces what is no UTF-8.
  if (_Json) {
    std::fputs((fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n").c_str(), _Out);
    std::fflush(_Out);
    return;
  }
  // The lines for a person carry server and file text too: each is made printable on its own.
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    KorhostPrintLine(_Out, std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

void KorhostResults::Failure(const std::string& sentence, int exitStatus) const {
  if (_Json && !FailureGiven()) Add({{"error", sentence}, {"exit_status", exitStatus}}, "");
}

std::string KorhostPadded(std::string text, size_t width) {
  // Characters, not bytes: a name such as "Ø120" takes one column per character.
  const size_t characters = static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  if (characters < width) text.append(width - characters, ' ');
  return text;
}
