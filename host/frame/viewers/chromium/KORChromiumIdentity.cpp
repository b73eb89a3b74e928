/*
 * Decides which user the browser process runs as and whether it keeps its sandbox, and checks
 * whether a given user can reach a path. For a host running as root, Choose tries the user named
 * in the environment or, when none is named, a dynamic id; root without a sandbox is the last
 * resort and needs an explicit setting. RunsAs puts the flags that Choose set into words.
 */
#include "host/frame/viewers/chromium/KORChromiumIdentity.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr const char* kUserSetting = "KOR_BROWSER_USER";
constexpr const char* kRootSetting = "KOR_BROWSER_ALLOW_ROOT_WITHOUT_SANDBOX";

bool RootWithoutSandboxAllowed() {
  const char* value = std::getenv(kRootSetting);
  return value && std::string(value) == "1";
}

const std::string kOrAllowRoot = std::string(", or set ") + kRootSetting +
                                 "=1 to run the browser as root without its sandbox (a hostile page could then "
                                 "take over the machine)";

// Permission bits of `st` that apply to uid/gid, shifted to the "other" position.
mode_t Applicable(const struct stat& st, uid_t uid, gid_t gid) {
  if (st.st_uid == uid) return (st.st_mode >> 6) & 7;
  if (st.st_gid == gid) return (st.st_mode >> 3) & 7;
  return st.st_mode & 7;
}

}  // namespace

// Resolves symbolic links first, then checks each component from the root down, since one
// directory without search permission blocks everything below it. For uid 0 the permission bits
// are skipped, but the path must still exist.
bool KORUserCanReach(const std::string& path, uid_t uid, gid_t gid, bool execute) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) return false;
  std::filesystem::path walked;
  for (auto part = real.begin(); part != real.end(); ++part) {
    walked /= *part;
    struct stat st {};
    if (::stat(walked.c_str(), &st) != 0) return false;
    // Directories on the way need search (1); the last component needs read and execute (5) for a
    // program, read (4) otherwise, or just search when it is a directory and execute is set.
    const bool last = std::next(part) == real.end();
    // A launcher script is read by its interpreter as well as executed.
    const mode_t needed = !last || (execute && S_ISDIR(st.st_mode)) ? 1 : (execute ? 5 : 4);
    if (!last && !S_ISDIR(st.st_mode)) return false;
    if (uid != 0 && (Applicable(st, uid, gid) & needed) != needed) return false;
  }
  return true;
}

bool KORChromiumIdentity::Choose(uid_t hostUid, KORChromiumIdentity& identity, std::string& error) {
  identity = KORChromiumIdentity{};
  if (hostUid != 0) return true;  // an ordinary user keeps the sandbox
  const bool allowRoot = RootWithoutSandboxAllowed();
  const char* configured = std::getenv(kUserSetting);
  std::string why;
  // An empty setting counts as unset. A name that is set but unusable does not lead to a dynamic
  // id; it ends in the root override or the error.
  if (configured && *configured) {
    const std::string name = configured;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
    // Root is recognised by its number, so another account name with uid 0 is refused too.
    if (found && found->pw_uid != 0) {
      identity.switchUser = true;
      identity.uid = found->pw_uid;
      identity.gid = found->pw_gid;
      identity.userName = name;
      return true;
    }
    why = found ? "the user \"" + name + "\" that " + kUserSetting + " names is root"
                : "there is no user \"" + name + "\" to run it as";
    why += ": name an unprivileged user in " + std::string(kUserSetting) + " (or leave it unset for a user id of the "
           "browser's own)";
  } else {
    auto own = std::make_shared<KORChromiumDynamicUser>();
    if (own->Take(why)) {
      identity.switchUser = true;
      identity.uid = own->Id();
      identity.gid = static_cast<gid_t>(own->Id());
      identity.userName = "uid " + std::to_string(own->Id());
      // Handing the object to the identity keeps its socket open after this function returns;
      // destroying it here would free the id for another host.
      identity.ownUser = std::move(own);
      return true;
    }
    why += ": name an unprivileged user of the browser's own in " + std::string(kUserSetting);
  }
  // Reached only when no separate user could be had, so the override does not displace a working
  // one.
  if (allowRoot) {
    identity.noSandbox = true;
    identity.userName = "root";
    return true;
  }
  error = "the browser does not run as root and " + why + ", run korhost as an ordinary user" + kOrAllowRoot;
  return false;
}

std::string KORChromiumIdentity::RunsAs() const {
  if (noSandbox) return "as root without its sandbox";
  // Tested before switchUser, because a dynamic id sets both.
  if (ownUser) return "as " + userName + ", a user of its own, with its sandbox";
  if (switchUser) return "as user " + userName + " with its sandbox";
  return "with its sandbox";
}
