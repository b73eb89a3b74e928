#pragma once
#include <string>

// Opens a module file the way the module loader may run it: only when no one but this user and
// root could have put another file in its place, and so that the file checked is the file loaded.
//
// The rules, in the words the loader's refusals use:
// - every folder on the way from "/" down to the file, through every symbolic link on the way
//   (followed as the system follows them, at most 40), belongs to this user or to root and can be
//   written by no other user; a folder that others may write to but that is sticky (as /tmp is)
//   counts as theirs, as no one can rename or remove another's entry in it;
// - the file itself is a regular file that belongs to this user or to root and can be written
//   by no other user.
// Each folder is checked through the descriptor the next step is taken from, and the file is
// opened once: a folder exchanged for another after its check is never looked into, and what is
// loaded is the descriptor checked (KORModuleLoader loads it through /proc/self/fd).
//
// Not for other threads' use while the walk runs: it takes descriptors and gives back one.
struct KORModuleFile {
  enum class Outcome {
    Opened,     // `fd` is the open file (close-on-exec), `realPath` where it lies
    Missing,    // nothing of that name (or a folder on the way is missing): look further
    Refused,    // `why` says what is wrong, naming the folder or file
  };
  Outcome outcome = Outcome::Missing;
  int fd = -1;
  std::string realPath;
  std::string why;

  KORModuleFile() = default;
  ~KORModuleFile();  // closes `fd` unless it was taken
  KORModuleFile(const KORModuleFile&) = delete;
  KORModuleFile& operator=(const KORModuleFile&) = delete;
  KORModuleFile(KORModuleFile&& other) noexcept;
  KORModuleFile& operator=(KORModuleFile&&) = delete;

  // The descriptor, for the caller to keep.
  int Take() {
    const int taken = fd;
    fd = -1;
    return taken;
  }

  static KORModuleFile Open(const std::string& absolutePath);
};
