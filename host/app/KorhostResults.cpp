#include "host/app/KorhostResults.h"

void KorhostResults::Add(const nlohmann::json& fields, const std::string& text) const {
  if (_Json && fields.is_object() && fields.contains("error")) _FailureGiven = true;
  // Text from a server or a file may hold anything: dump() escapes it, or replaces what is no UTF-8.
  const std::string line = _Json ? fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n" : text;
  std::fputs(line.c_str(), _Out);
  std::fflush(_Out);
}

void KorhostResults::Failure(const std::string& sentence, int exitStatus) const {
  if (_Json && !_FailureGiven) Add({{"error", sentence}, {"exit_status", exitStatus}}, "");
}

std::string KorhostPadded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}
