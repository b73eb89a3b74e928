#include "host/app/files/KorhostPrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/app/files/KorhostFolders.h"

namespace {

constexpr size_t kLargest = 1 << 20;  // a kept sign-in is a few hundred bytes

std::string Shown(const std::filesystem::path& path) { return KorhostShownPath(path); }

std::string Mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The folder korhost's file goes in: made 0700 when missing; when it is there, the person's own and
// writable by nobody else, or another user could put a file of theirs in place of korhost's.
std::string ReadyFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot make the folder " + Shown(folder) + ": " + std::strerror(errno);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return "cannot use the folder " + Shown(folder) + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return Shown(folder) + " is not a folder";
  if (info.st_uid != ::getuid()) return "the folder " + Shown(folder) + " belongs to another user";
  if (info.st_mode & 022)
    return "the folder " + Shown(folder) + " can be written by others (mode " + Mode(info.st_mode) +
           "); chmod 700 " + Shown(folder);
  return "";
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string KorhostWritePrivateFile(const std::filesystem::path& file, const std::string& text) {
  if (const std::string problem = ReadyFolder(file.parent_path()); !problem.empty()) return problem;
  std::string temporary = file.string() + ".XXXXXX";
  // mkstemp makes the file 0600 and only if no file of that name was there.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return "cannot write " + Shown(file) + ": " + std::strerror(errno);
  const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const int failure = written ? errno : error;
    ::unlink(temporary.c_str());
    return "cannot write " + Shown(file) + ": " + std::strerror(failure);
  }
  return "";
}

std::optional<std::string> KorhostReadPrivateFile(const std::filesystem::path& file, std::string& problem) {
  problem.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) problem = "cannot read " + Shown(file) + ": " + (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    return std::nullopt;
  }
  struct stat info {};
  std::string text;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = Shown(file) + " is not a file";
  } else if (info.st_uid != ::getuid()) {
    problem = Shown(file) + " belongs to another user; korhost does not use it";
  } else if (info.st_mode & 077) {
    problem = Shown(file) + " can be read or written by others (mode " + Mode(info.st_mode) +
              "); korhost does not use it: chmod 600 " + Shown(file) + " if only you could reach it, else remove it";
  } else if (static_cast<size_t>(info.st_size) > kLargest) {
    problem = Shown(file) + " is too large to be korhost's";
  } else {
    text.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    text.resize(done);
  }
  ::close(fd);
  if (!problem.empty()) return std::nullopt;
  return text;
}

std::string KorhostRemovePrivateFile(const std::filesystem::path& file) {
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return "cannot remove " + Shown(file) + ": " + std::strerror(errno);
  return "";
}
