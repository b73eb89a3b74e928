#pragma once
#include <sys/types.h>

#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// A user and group id of its own for one browser of a host running as root, taken for the run
// from a range set aside for these browsers, as service managers take their dynamic users: an id
// that no account owns (passwd, group), that no range delegated to a user holds (subuid, subgid),
// that no process runs with (real, effective, saved or file-system id, or a supplementary group)
// and that this user namespace maps. Nothing else of the machine can then attach to the browser,
// read its memory or open its profile; a shared account such as "nobody" would let every daemon
// of that account do all three.
//
// The id is held by an abstract socket named after it while this object lives, and while a
// process that inherited HoldFd() lives, so two hosts never take the same id at once. A host that
// was killed leaves its browser running under the id for a moment: the process check keeps the
// next host off it. Internal to the Chromium viewer (exported for its tests).
class ExportedByKORPlatform KORChromiumDynamicUser {
 public:
  // 2063597568 to 2063663103: above the ranges systemd gives containers and its own dynamic
  // users, below the ids many tools read as negative.
  static constexpr uid_t kFirst = 0x7B000000;
  static constexpr uid_t kCount = 65536;

  KORChromiumDynamicUser() = default;
  ~KORChromiumDynamicUser();  // lets the id go
  KORChromiumDynamicUser(const KORChromiumDynamicUser&) = delete;
  KORChromiumDynamicUser& operator=(const KORChromiumDynamicUser&) = delete;

  // Takes a free id of [first, first + count), starting at a random place. False with a sentence
  // in `error` (what was looked at, what to change) when none is free.
  bool Take(std::string& error, uid_t first = kFirst, uid_t count = kCount);

  uid_t Id() const { return _Id; }  // the user and the group id; -1 before Take
  int HoldFd() const { return _Hold; }  // -1 before Take

 private:
  uid_t _Id = static_cast<uid_t>(-1);
  int _Hold = -1;
};
