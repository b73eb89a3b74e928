#include "host/frame/headers/KORModuleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr int kMostLinks = 40;  // as the system's own lookup

// The parts of a path between its slashes, in order.
std::deque<std::string> Parts(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Why no one but this user and root may be trusted with what `info` describes; "" when they may.
std::string Untrusted(const struct stat& info, bool folder) {
  if (info.st_uid != ::geteuid() && info.st_uid != 0)
    return "belongs to another user (uid " + std::to_string(info.st_uid) +
           "); modules are loaded only from files and folders of this user or root";
  const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (othersWrite && !(folder && (info.st_mode & S_ISVTX)))
    return "can be written by other users; remove their write permission (chmod go-w) to load it";
  return {};
}

// One resolved folder of the walk, held open.
struct Folder {
  int fd;
  std::string path;  // "" for "/"
};

class Walk {
 public:
  ~Walk() {
    for (const Folder& f : _Folders) ::close(f.fd);
  }
  bool Root() {
    for (const Folder& f : _Folders) ::close(f.fd);
    _Folders.clear();
    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return false;
    _Folders.push_back({root, ""});
    Enter(root, "/");
    return true;
  }
  void Up() {
    if (_Folders.size() < 2) return;  // "/.." is "/"
    ::close(_Folders.back().fd);
    _Folders.pop_back();
  }
  // Checks a folder reached, remembering the first one that cannot be trusted (the walk goes on,
  // so that the refusal can say whether it is the file's own folder).
  void Enter(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      if (_Refused.empty()) _Refused = path, _Why = "cannot be examined";
      return;
    }
    if (const std::string why = Untrusted(info, true); !why.empty() && _Refused.empty()) _Refused = path, _Why = why;
  }
  void Push(int fd, const std::string& path) {
    _Folders.push_back({fd, path});
    Enter(fd, path);
  }
  const Folder& Here() const { return _Folders.back(); }
  std::string PathOf(const std::string& name) const { return Here().path + "/" + name; }
  const std::string& Refused() const { return _Refused; }
  const std::string& Why() const { return _Why; }

 private:
  std::vector<Folder> _Folders;
  std::string _Refused, _Why;
};

}  // namespace

KORModuleFile::~KORModuleFile() {
  if (fd >= 0) ::close(fd);
}

KORModuleFile::KORModuleFile(KORModuleFile&& other) noexcept
    : outcome(other.outcome), fd(other.fd), realPath(std::move(other.realPath)), why(std::move(other.why)) {
  other.fd = -1;
}

KORModuleFile KORModuleFile::Open(const std::string& absolutePath) {
  KORModuleFile result;
  const auto refuse = [&](std::string why) {
    result.outcome = Outcome::Refused;
    result.why = std::move(why);
    return std::move(result);
  };
  Walk walk;
  if (absolutePath.empty() || absolutePath[0] != '/' || !walk.Root()) return refuse("it is not an absolute path");
  std::deque<std::string> pending = Parts(absolutePath);
  int links = 0;
  while (!pending.empty()) {
    const std::string name = pending.front();
    pending.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      walk.Up();
      continue;
    }
    const int next = ::openat(walk.Here().fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      if (errno == ENOENT || errno == ENOTDIR) return result;  // Missing
      return refuse("'" + walk.PathOf(name) + "' cannot be opened (" + std::strerror(errno) + ")");
    }
    struct stat info {};
    if (::fstat(next, &info) != 0) {
      ::close(next);
      return refuse("'" + walk.PathOf(name) + "' cannot be examined");
    }
    if (S_ISLNK(info.st_mode)) {
      // Read through the folder checked, then followed from there as the system would.
      std::vector<char> target(PATH_MAX + 1);
      const ssize_t length = ::readlinkat(next, "", target.data(), target.size() - 1);
      ::close(next);
      if (length <= 0 || ++links > kMostLinks) return refuse("'" + walk.PathOf(name) + "' is a link that leads nowhere");
      const std::string text(target.data(), static_cast<std::size_t>(length));
      std::deque<std::string> further = Parts(text);
      pending.insert(pending.begin(), further.begin(), further.end());
      if (text[0] == '/' && !walk.Root()) return refuse("'/' cannot be opened");
      continue;
    }
    const std::string path = walk.PathOf(name);
    if (S_ISDIR(info.st_mode)) {
      walk.Push(next, path);
      continue;
    }
    if (!pending.empty() || !S_ISREG(info.st_mode)) {
      ::close(next);
      return result;  // Missing: a file where a folder should be, or no regular file
    }
    // The file opened once, from the folder checked; the descriptor of the path open is its twin.
    const int file = ::openat(walk.Here().fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    const bool same = file >= 0 && ::fstat(file, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino;
    ::close(next);
    if (!same) {
      if (file >= 0) ::close(file);
      return refuse("the module file '" + path + "' changed while it was opened");
    }
    result.fd = file;
    result.realPath = path;
    if (!walk.Refused().empty()) {
      const bool own = walk.Refused() == (walk.Here().path.empty() ? "/" : walk.Here().path);
      return refuse(std::string(own ? "its folder '" : "the folder '") + walk.Refused() +
                    (own ? "' " : "' on its path ") + walk.Why());
    }
    if (const std::string why = Untrusted(opened, false); !why.empty())
      return refuse("the module file '" + path + "' " + why);
    result.outcome = Outcome::Opened;
    return result;
  }
  return result;  // the path names a folder
}
