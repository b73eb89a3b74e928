/*
 * Turns a catalog file into a map from key to text, and fills parameters into one such text. Read
 * loads the whole file and hands it to Parse, which goes line by line and drops a line at the
 * first check it fails. Substitute works on a text already taken from the map, and nothing is kept
 * between calls.
 */
#include "host/frame/window/KORMsgCatalogFile.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace KORMsgCatalogFile {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// `rest` starts after the opening quote; answers false when the text has no closing quote.
bool ReadQuoted(std::string_view rest, std::string& text, std::string_view& after) {
  text.clear();
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') {
      after = rest.substr(i + 1);
      return true;
    }
    // The character after a backslash is consumed with it, so \" does not end the text. A
    // backslash that comes last is kept as it is.
    if (c == '\\' && i + 1 < rest.size()) {
      const char next = rest[++i];
      text += next == 'n' ? '\n' : next;
    } else {
      text += c;
    }
  }
  return false;
}

}  // namespace

std::map<std::string, std::string> Parse(std::string_view all) {
  std::map<std::string, std::string> texts;
  while (!all.empty()) {
    const std::size_t end = all.find('\n');
    std::string_view line = Trim(all.substr(0, end));
    all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
    if (line.empty() || line.starts_with("//")) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key.empty() || !value.starts_with('"')) continue;
    std::string text;
    std::string_view after;
    // Only a single semicolon may follow the closing quote; a remark after it makes the line
    // invalid.
    if (!ReadQuoted(value.substr(1), text, after) || Trim(after) != ";") continue;
    // A key that occurs twice keeps its later text.
    texts[std::string(key)] = std::move(text);
  }
  return texts;
}

std::map<std::string, std::string> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream all;
  all << in.rdbuf();
  return Parse(all.str());
}

std::string Substitute(std::string_view text, const std::string* parameters, int count) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '/' && i + 2 < text.size() && text[i + 1] == 'P' &&
        std::isdigit(static_cast<unsigned char>(text[i + 2]))) {
      std::size_t j = i + 2;
      int index = 0;
      // The limit keeps the number from overflowing: /P12345 is read as 1234 and reading stops.
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && index < 1000)
        index = index * 10 + (text[j++] - '0');
      // Digits are taken greedily, so with one parameter /P12 stays as text and is not read as /P1
      // followed by 2.
      if (parameters && index >= 1 && index <= count) {
        out += parameters[index - 1];
        i = j;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace KORMsgCatalogFile
