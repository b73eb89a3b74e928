/*
 * Draws 16 bytes from the kernel and appends them to the prefix as lowercase hex.
 */
#include "devserver/RandomToken.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace devserver {

std::string randomToken(const std::string& prefix) {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may be interrupted or return fewer bytes, so it is asked again for the rest.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes from the kernel");
    }
    got += static_cast<size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string text = prefix;
  for (unsigned char b : bytes) {
    // High half first: 0x3f gives "3f".
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

}  // namespace devserver
