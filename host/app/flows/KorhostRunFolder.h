#pragma once
#include <string>

// The folder of a flow's exported and copied files. When the person set KORTemp the module writes
// there, and what it keeps stays (an export is reused by the next share). Otherwise korhost gives
// the run a folder of its own (mode 0700, in TMPDIR or /tmp), names it in KORTemp for the module,
// and removes it with all it holds when the object goes, so a run leaves no file behind. When no
// such folder can be made, the working folder serves as before.
class KorhostRunFolder {
 public:
  KorhostRunFolder();
  ~KorhostRunFolder();
  KorhostRunFolder(const KorhostRunFolder&) = delete;
  KorhostRunFolder& operator=(const KorhostRunFolder&) = delete;

  // The folder the module writes to ("" for the working folder).
  const std::string& Path() const { return _Path; }
  // True when the folder is korhost's own, removed at the end.
  bool Private() const { return _Private; }

 private:
  std::string _Path;
  bool _Private = false;
};
