#include "host/plm/KORPLMXmlFileWriter.h"

#include <charconv>
#include <cstring>
#include <new>

KORPLMXmlFileWriter::KORPLMXmlFileWriter(KORFileHandle file)
    : _File(file), _Buffer(new (std::nothrow) char[kCapacity]), _Ok(file && _Buffer) {}

bool KORPLMXmlFileWriter::Flush() {
  if (_Ok && _Used) {
    std::size_t count = 0;
    if (FAILED(KORFWrite(_File, _Buffer.get(), _Used, &count)) || count != _Used) _Ok = false;
  }
  _Used = 0;
  return _Ok;
}

void KORPLMXmlFileWriter::Raw(std::string_view text) {
  if (!_Ok) return;
  while (!text.empty()) {
    if (_Used == kCapacity) Flush();
    if (!_Ok) return;
    const std::size_t n = std::min(text.size(), kCapacity - _Used);
    std::memcpy(_Buffer.get() + _Used, text.data(), n);
    _Used += n;
    text.remove_prefix(n);
  }
}

void KORPLMXmlFileWriter::Escaped(const std::string& value) {
  const char* s = value.c_str();  // a value ends at its first NUL, as a C string does
  while (*s) {
    const char* plain = s;
    while (*s && static_cast<unsigned char>(*s) >= 32 && *s != '&' && *s != '<' && *s != '"') ++s;
    Raw(std::string_view(plain, static_cast<std::size_t>(s - plain)));
    if (!*s) break;
    const unsigned char c = static_cast<unsigned char>(*s++);
    if (c == '&') Raw("&amp;");
    else if (c == '<') Raw("&lt;");
    else if (c == '"') Raw("&quot;");
    else {
      const char entity[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
      Raw(std::string_view(entity, sizeof entity));
    }
  }
}

void KORPLMXmlFileWriter::Attribute(std::string_view name, const std::string& value) {
  Raw(" ");
  Raw(name);
  Raw("=\"");
  Escaped(value);
  Raw("\"");
}

void KORPLMXmlFileWriter::Attribute(std::string_view name, unsigned long long value) {
  char text[kLongestNumber];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  Raw(" ");
  Raw(name);
  Raw("=\"");
  Raw(std::string_view(text, static_cast<std::size_t>(end - text)));
  Raw("\"");
}

template <class Number>
void KORPLMXmlFileWriter::WriteNumbers(const Number* values, std::size_t count, bool continued) {
  for (std::size_t i = 0; i < count && _Ok; ++i) {
    Reserve(kLongestNumber + 1);
    char* out = _Buffer.get() + _Used;
    if (i || continued) *out++ = ' ';
    out = std::to_chars(out, _Buffer.get() + kCapacity, values[i]).ptr;
    _Used = static_cast<std::size_t>(out - _Buffer.get());
  }
}

void KORPLMXmlFileWriter::Numbers(const float* values, std::size_t count, bool continued) {
  WriteNumbers(values, count, continued);
}

void KORPLMXmlFileWriter::Numbers(const std::uint32_t* values, std::size_t count, bool continued) {
  WriteNumbers(values, count, continued);
}
