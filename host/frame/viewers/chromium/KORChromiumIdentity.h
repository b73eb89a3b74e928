#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

#include "host/frame/viewers/chromium/KORChromiumDynamicUser.h"

// Who the browser runs as. A renderer bug in a hostile page must not give root, and the browser's
// sandbox cannot start as root: when the host runs as root, the browser runs as a user id and
// group id of its own, taken for the run (KORChromiumDynamicUser), with its sandbox on, so that no
// other process of the machine shares its user. KOR_BROWSER_USER names an account to run it as
// instead. Only a person who sets KOR_BROWSER_ALLOW_ROOT_WITHOUT_SANDBOX=1 gets a root browser
// without a sandbox, and only when no such user can be had. A host run by an ordinary user runs
// the browser as that user, as before. Internal to the Chromium viewer (exported for its tests).
struct ExportedByKORPlatform KORChromiumIdentity {
  bool switchUser = false;  // run as `uid`/`gid` below instead of the host's user
  uid_t uid = 0;
  gid_t gid = 0;
  std::string userName;  // the user it runs as, for sentences: "nobody", "uid 2063597890"
  bool noSandbox = false;  // the opt-in: root, without the sandbox
  // The id taken for the run, held while any copy of the identity lives; null for an account.
  std::shared_ptr<KORChromiumDynamicUser> ownUser;

  // Decides for a host running with effective user `hostUid`. False with a sentence in `error`
  // that says what to change when the browser must not start. A window runs as the same user: it
  // reaches a display that lets local users in (a virtual display started without an authority
  // file does); a desktop session guarded by a cookie is shown by running korhost as its own user.
  static bool Choose(uid_t hostUid, KORChromiumIdentity& identity, std::string& error);
  // "as uid 2063597890, a user of its own, with its sandbox", "as user nobody with its sandbox",
  // "with its sandbox" or "as root without its sandbox".
  std::string RunsAs() const;
};

// Whether `uid`/`gid` (with no supplementary groups) can reach `path`: search permission on every
// folder on the way; on the path itself search permission for a folder, read and execute for a
// program when `execute`, else read.
bool KORUserCanReach(const std::string& path, uid_t uid, gid_t gid, bool execute);
