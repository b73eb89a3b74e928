#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 helpers of the host's string classes.
namespace korutf8 {

// The text with every invalid sequence replaced by U+FFFD.
std::string Sanitize(std::string_view bytes);
// Number of code points of valid UTF-8.
std::size_t CountCodePoints(std::string_view utf8);
// Byte offset of the code point at `position` (0-based); the size when past the end.
std::size_t OffsetOfCodePoint(std::string_view utf8, std::size_t position);
// The code point starting at byte `offset` of valid UTF-8.
char32_t DecodeAt(std::string_view utf8, std::size_t offset);

}  // namespace korutf8
