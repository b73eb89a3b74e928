#pragma once
#include <sys/types.h>

#include <string>

#include "host/frame/viewers/chromium/KORChromiumIdentity.h"

// The browser's folder in the temporary directory: "kor-chromium-XXXXXX", owned by the host's
// user, holding a note of the host process that made it, the browser's standard error, and
// "profile", the browser's profile and home, owned by the user the browser runs as. A user the
// browser runs as owns only "profile", so it can neither rename the folder nor replace the note.
// Internal to the Chromium viewer.
class KORChromiumProfile {
 public:
  KORChromiumProfile() = default;
  ~KORChromiumProfile() = default;  // the owner calls Remove
  KORChromiumProfile(const KORChromiumProfile&) = delete;
  KORChromiumProfile& operator=(const KORChromiumProfile&) = delete;

  // Makes a fresh folder for a browser of `identity` in the temporary folder (TMPDIR, else /tmp),
  // or in /tmp when the browser's user cannot reach TMPDIR or TMPDIR is too long for the socket
  // the browser makes in its profile. Folders of this user that a host process made and left
  // behind (it was killed) are removed first, their browsers ended. False with a sentence in
  // `error`.
  bool Create(const KORChromiumIdentity& identity, std::string& error);
  // Adds the browser just started (its process id and start time) to the folder's note, so that
  // a later host ends that browser, and only it, when this host was killed.
  void NoteBrowser(pid_t pid);
  // Removes the folder and everything in it. Safe to call more than once.
  void Remove();
  // Forgets the folder without removing it: another process removes it.
  void Release() { _Folder.clear(); }

  const std::string& Folder() const { return _Folder; }  // empty when there is none
  std::string ProfileDirectory() const { return _Folder.empty() ? std::string() : _Folder + "/profile"; }
  std::string StderrFile() const { return _Folder.empty() ? std::string() : _Folder + "/chromium-stderr.log"; }

  // Removes the browser folders in `base` that this user's host processes made and that outlived
  // them. Folders of other users, of live processes and any other entry stay.
  static void RemoveAbandoned(const std::string& base);

 private:
  std::string _Folder;
};
