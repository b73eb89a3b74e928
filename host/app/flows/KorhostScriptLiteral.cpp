#include "host/app/flows/KorhostScriptLiteral.h"

#include <cctype>
#include <cstdint>

namespace {

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

class LiteralReader {
 public:
  explicit LiteralReader(std::string_view text) : _Text(text) {}

  std::size_t& Position() { return _At; }

  void SkipSpace() {
    while (_At < _Text.size() && std::isspace(static_cast<unsigned char>(_Text[_At]))) ++_At;
  }
  bool Take(char c) {
    SkipSpace();
    if (_At >= _Text.size() || _Text[_At] != c) return false;
    ++_At;
    return true;
  }

  // One string literal at the current position.
  std::optional<std::string> Literal() {
    SkipSpace();
    if (_At >= _Text.size() || (_Text[_At] != '"' && _Text[_At] != '\'')) return std::nullopt;
    const char quote = _Text[_At++];
    std::string value;
    std::uint32_t pendingHigh = 0;  // a high surrogate waiting for its low half
    auto flushHigh = [&] {
      if (pendingHigh) AppendUtf8(value, 0xFFFD);
      pendingHigh = 0;
    };
    while (_At < _Text.size()) {
      const char c = _Text[_At++];
      if (c == quote) {
        flushHigh();
        return value;
      }
      if (c == '\n' || c == '\r') return std::nullopt;  // a literal cannot span lines
      if (c != '\\') {
        flushHigh();
        value += c;
        continue;
      }
      if (_At >= _Text.size()) return std::nullopt;
      const char e = _Text[_At++];
      std::optional<std::uint32_t> unit;
      switch (e) {
        case 'n': unit = '\n'; break;
        case 'r': unit = '\r'; break;
        case 't': unit = '\t'; break;
        case 'b': unit = '\b'; break;
        case 'f': unit = '\f'; break;
        case 'v': unit = '\v'; break;
        case '0':
          if (_At < _Text.size() && std::isdigit(static_cast<unsigned char>(_Text[_At]))) return std::nullopt;
          unit = 0;
          break;
        case 'x': unit = Hex(2); if (!unit) return std::nullopt; break;
        case 'u':
          if (_At < _Text.size() && _Text[_At] == '{') {
            const std::size_t close = _Text.find('}', _At);
            if (close == std::string_view::npos || close == _At + 1 || close - _At - 1 > 6) return std::nullopt;
            ++_At;
            unit = Hex(close - _At);
            if (!unit || *unit > 0x10FFFF) return std::nullopt;
            ++_At;
          } else {
            unit = Hex(4);
            if (!unit) return std::nullopt;
          }
          break;
        case '\r':
          if (_At < _Text.size() && _Text[_At] == '\n') ++_At;
          continue;  // a line continuation adds nothing
        case '\n': continue;
        default:
          if (std::isdigit(static_cast<unsigned char>(e))) return std::nullopt;  // octal: not in strict code
          flushHigh();
          value += e;  // any other character, or a UTF-8 byte, escaped as itself
          continue;
      }
      // Code units: pair the surrogates, as the page's string would hold them.
      if (pendingHigh && *unit >= 0xDC00 && *unit <= 0xDFFF) {
        AppendUtf8(value, 0x10000 + ((pendingHigh - 0xD800) << 10) + (*unit - 0xDC00));
        pendingHigh = 0;
      } else {
        flushHigh();
        if (*unit >= 0xD800 && *unit <= 0xDBFF) pendingHigh = *unit;
        else AppendUtf8(value, *unit);
      }
    }
    return std::nullopt;
  }

 private:
  std::optional<std::uint32_t> Hex(std::size_t digits) {
    if (_At + digits > _Text.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      const char h = _Text[_At + i];
      if (!std::isxdigit(static_cast<unsigned char>(h))) return std::nullopt;
      v = v * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                                                                                         : std::tolower(h) - 'a' + 10);
    }
    _At += digits;
    return v;
  }

  std::string_view _Text;
  std::size_t _At = 0;
};

}  // namespace

std::optional<std::vector<std::string>> KorhostCallStringArguments(std::string_view script, std::string_view function) {
  const std::string call = std::string(function) + "(";
  const std::size_t at = script.find(call);
  if (at == std::string_view::npos) return std::nullopt;
  LiteralReader reader(script);
  reader.Position() = at + call.size();
  std::vector<std::string> values;
  if (reader.Take(')')) return values;
  do {
    auto value = reader.Literal();
    if (!value) return std::nullopt;
    values.push_back(std::move(*value));
  } while (reader.Take(','));
  if (!reader.Take(')')) return std::nullopt;
  return values;
}
