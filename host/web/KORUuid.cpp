/*
 * Keeps a 16-byte identifier that is read from text, drawn at random or written as lower-case
 * text. Assignment takes what Parse accepts and turns everything else, null included, into the
 * all-zero value that IsNull reports. ToString output can be assigned back and gives the same
 * bytes.
 */
#include <LUMPublishCommon/platform/KORUuid.h>

#include <cstring>
#include <mutex>
#include <random>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 8-4-4-4-12 hexadecimal digits, optionally in braces. False for anything else.
bool Parse(const char* text, std::array<std::uint8_t, 16>& bytes) {
  std::size_t n = std::strlen(text);
  if (n == 38 && text[0] == '{' && text[37] == '}') {
    ++text;
    n = 36;
  }
  if (n != 36) return false;
  std::size_t byte = 0;
  for (std::size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    // Each group has an even number of digits, so a pair never spans a hyphen and i + 1 stays
    // below 36. "4f" gives 4 << 4 | 15 = 0x4F.
    const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[byte++] = static_cast<std::uint8_t>(hi << 4 | lo);
    i += 2;
  }
  return true;
}

}  // namespace

KORUuid::KORUuid(const char* text) { *this = text; }

KORUuid& KORUuid::operator=(const char* text) {
  std::array<std::uint8_t, 16> parsed{};
  // Parse may have filled some bytes before failing, so its result is used only on success.
  _Bytes = (text && Parse(text, parsed)) ? parsed : std::array<std::uint8_t, 16>{};
  return *this;
}

KORUuid KORUuid::Generate() {
  static std::mutex mutex;
  static std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  KORUuid id;
  {
    // The engine is shared by all threads; two 64-bit draws fill the 16 bytes.
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < 16; i += 8) {
      const std::uint64_t r = engine();
      std::memcpy(id._Bytes.data() + i, &r, 8);
    }
  }
  // For example 0xAB becomes 0x4B, so a generated id is never null.
  id._Bytes[6] = static_cast<std::uint8_t>((id._Bytes[6] & 0x0F) | 0x40);  // version 4
  id._Bytes[8] = static_cast<std::uint8_t>((id._Bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return id;
}

bool KORUuid::IsNull() const {
  for (auto b : _Bytes)
    if (b) return false;
  return true;
}

std::string KORUuid::ToString() const {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[_Bytes[i] >> 4];
    out += hex[_Bytes[i] & 15];
  }
  return out;
}
