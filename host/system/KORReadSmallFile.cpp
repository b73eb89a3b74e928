/*
 * Collects a file in reads of up to 4096 bytes, so its size need not be known beforehand.
 */
#include "host/system/KORReadSmallFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::string KORReadSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got > 0) {
      text.append(block, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) text.clear();  // half a file reads as none
    // Zero bytes mean end of file; an empty file answers empty too.
    break;
  }
  ::close(fd);
  return text;
}
