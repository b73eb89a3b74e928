/*
 * Decodes padded base64 with a lookup table, four characters to three bytes, and gives nothing for
 * malformed text.
 */
#include "host/frame/viewers/chromium/KORBase64.h"

#include <array>
#include <cstdint>

std::optional<std::string> KORDecodeBase64(std::string_view text) {
  static const std::array<std::int8_t, 256> values = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
  }();
  if (text.size() % 4 != 0) return std::nullopt;
  // At most two signs count as padding; a third one reaches the table as an ordinary character and
  // is refused. Empty text decodes to an empty string, not to nothing.
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const std::int8_t v = values[static_cast<unsigned char>(text[i])];
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      // Four characters hold 24 bits, taken out from the top byte down.
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
      count = 0;
    }
  }
  // Three characters hold 18 bits, the last 2 unused: "TWE=" gives 79236, and shifts by 10 and 2
  // give "Ma".
  if (count == 3) {
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  } else if (count == 2) {
    // Two characters hold 12 bits: "TQ==" gives 1232, and 1232 >> 4 is 77, "M".
    out.push_back(static_cast<char>(bits >> 4));
  } else if (count != 0) {
    return std::nullopt;
  }
  return out;
}
