/*
 * Picks a numeric id that can serve as both user and group for one browser, and reserves it
 * through a bound socket. Take first gathers the namespace maps, the delegated ranges and the ids
 * of running processes, then walks the range from a random offset and tests each candidate against
 * them and the account databases. Binding the socket comes last, because it alone settles a race
 * between two hosts that found the same id free. The open descriptor is the reservation, so the id
 * lasts as long as a copy of it does.
 */
#include "host/frame/viewers/chromium/KORChromiumDynamicUser.h"

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "host/system/KORReadSmallFile.h"

namespace {

struct Span {
  std::uint64_t first = 0, count = 0;
  // Subtracting instead of computing first + count avoids overflow for a range near the top of 64
  // bits; a count of 0 holds nothing.
  bool Holds(std::uint64_t id) const { return id >= first && id - first < count; }
};

bool InAny(const std::vector<Span>& spans, std::uint64_t id) {
  for (const Span& span : spans)
    if (span.Holds(id)) return true;
  return false;
}

// The ids this user namespace maps ("inside outside count" lines of /proc/self/uid_map).
std::vector<Span> Mapped(const char* file) {
  std::vector<Span> spans;
  std::istringstream in(KORReadSmallFile(file));
  // Only the inside ids matter, since those are the numbers this process can switch to; outside is
  // read just to reach the count.
  for (std::uint64_t inside, outside, count; in >> inside >> outside >> count;) spans.push_back({inside, count});
  return spans;
}

// The ranges delegated to users for their own user namespaces ("name:first:count" lines): files
// of those users' containers belong to such ids.
std::vector<Span> Delegated(const char* file) {
  std::vector<Span> spans;
  std::istringstream in(KORReadSmallFile(file));
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name, first, count;
    // A line with fewer than three fields is skipped, as is one whose numbers std::stoull rejects
    // by throwing, so one malformed entry does not lose the others.
    if (!std::getline(fields, name, ':') || !std::getline(fields, first, ':') || !std::getline(fields, count)) continue;
    try {
      spans.push_back({std::stoull(first), std::stoull(count)});
    } catch (...) {
    }
  }
  return spans;
}

// Every user and group id a process of the machine runs with.
std::unordered_set<std::uint64_t> IdsInUse() {
  std::unordered_set<std::uint64_t> ids;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Only directories with all-digit names are processes; /proc also holds entries such as "self"
    // and "meminfo".
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::istringstream in(KORReadSmallFile(entry.path().string() + "/status"));
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("Uid:", 0) != 0 && line.rfind("Gid:", 0) != 0 && line.rfind("Groups:", 0) != 0) continue;
      // Reads every number after the colon, so "Groups: 4 24" adds both 4 and 24.
      std::istringstream values(line.substr(line.find(':') + 1));
      for (std::uint64_t id; values >> id;) ids.insert(id);
    }
  }
  return ids;
}

// Looks the number up as a user and then as a group, because Take hands out one number for both
// roles.
bool HasAccount(uid_t id) {
  std::vector<char> buffer(16384);
  struct passwd user {};
  struct passwd* foundUser = nullptr;
  struct group group {};
  struct group* foundGroup = nullptr;
  ::getpwuid_r(id, &user, buffer.data(), buffer.size(), &foundUser);
  if (foundUser) return true;
  ::getgrgid_r(static_cast<gid_t>(id), &group, buffer.data(), buffer.size(), &foundGroup);
  return foundGroup != nullptr;
}

// Binds the abstract socket named after the id: only one process of the machine (of this network
// namespace) can hold it, and the kernel lets it go with the last descriptor.
int Hold(uid_t id) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const std::string name = "kor-browser-uid-" + std::to_string(id);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());  // sun_path[0] == 0: abstract
  // An abstract name is exactly as long as the length says, so the unused zero bytes must stay out
  // of it: for id 2063597568 the name has 26 characters, plus 1 for the leading zero byte.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

KORChromiumDynamicUser::~KORChromiumDynamicUser() {
  if (_Hold >= 0) ::close(_Hold);
}

bool KORChromiumDynamicUser::Take(std::string& error, uid_t first, uid_t count) {
  // A repeated Take gives up the earlier id first, so after a failure Id() and HoldFd() are both
  // back at -1.
  if (_Hold >= 0) ::close(_Hold);
  _Hold = -1;
  _Id = static_cast<uid_t>(-1);
  // Widened to 64 bits so that the end of a range reaching the top of uid_t does not wrap in the
  // message.
  const std::string range = std::to_string(first) + "-" + std::to_string(std::uint64_t(first) + count - 1);
  const std::vector<Span> uids = Mapped("/proc/self/uid_map"), gids = Mapped("/proc/self/gid_map");
  const std::vector<Span> subuids = Delegated("/etc/subuid"), subgids = Delegated("/etc/subgid");
  const std::unordered_set<std::uint64_t> inUse = IdsInUse();
  std::random_device random;
  // The check for 0 avoids a modulo by zero; the loop then does not run and Take returns false.
  const uid_t start = count ? static_cast<uid_t>(random() % count) : 0;
  bool anyMapped = false;
  for (uid_t i = 0; i < count; ++i) {
    // Wraps around so that each id is tried once: with count 5 and start 3 the offsets are 3, 4,
    // 0, 1, 2.
    const uid_t id = first + (start + i) % count;
    if (!InAny(uids, id) || !InAny(gids, id)) continue;
    // Remembered only to tell the two failures apart: a range that is fully taken, or one this
    // namespace does not map.
    anyMapped = true;
    if (inUse.count(id) || InAny(subuids, id) || InAny(subgids, id) || HasAccount(id)) continue;
    const int hold = Hold(id);
    if (hold < 0) continue;  // another host's browser has it
    _Id = id;
    _Hold = hold;
    return true;
  }
  error = anyMapped ? "every user id of the range " + range +
                          " set aside for the browser is taken (by processes, accounts, other hosts' browsers or "
                          "ranges delegated in /etc/subuid and /etc/subgid)"
                    : "this user namespace maps no user id of the range " + range + " set aside for the browser";
  return false;
}
