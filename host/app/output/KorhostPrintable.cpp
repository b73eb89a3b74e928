/*
 * Turns text from outside into lines fit to print, and tells a media id by its form before others
 * build an address from it.
 */
#include "host/app/output/KorhostPrintable.h"

#include <algorithm>

#include "host/base/KORPrintable.h"

std::string KorhostPrintable(std::string_view text) { return KORPrintable(text); }

void KorhostPrintLine(std::FILE* out, std::string_view text) {
  const std::string line = KorhostPrintable(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

std::vector<std::string> KorhostLines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start <= text.size();) {
    // Without a further line feed the end is the text's own, and `next` then lies past it, which
    // ends the loop.
    size_t end = std::min(text.find('\n', start), text.size());
    const size_t next = end + 1;
    if (end > start && end < text.size() && text[end - 1] == '\r') --end;
    if (end > start) lines.emplace_back(text.substr(start, end - start));
    start = next;
  }
  return lines;
}

bool KorhostIsMediaId(std::string_view text) {
  // Plain ASCII ranges keep the answer independent of the locale.
  return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
  });
}

std::string KorhostUnlikeMediaId(std::string_view text) {
  // Cut before escaping, so the quoted part can come out longer than 80 characters.
  return "the server answered \"" + KorhostPrintable(text.substr(0, 80)) +
         "\" where a media id belongs, which is not one; the item may exist: look for it on the community's pages";
}
