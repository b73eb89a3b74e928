#pragma once
#include <string>

// The text broken at spaces into lines of at most `width` columns; lines after the first start
// with `indent` spaces, and the first is taken to start at column `indent` too.
std::string KorhostWrap(const std::string& text, size_t indent, size_t width);
