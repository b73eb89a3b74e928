#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

#include "host/import/KORImportStatus.h"

// Progress of the import of a CAD or mesh file, for the frame's journal: the hook runs on the
// thread that opens the file, each time the importer reports a step forward (at most a few times
// a second) and once as it starts; answering false stops the import, which then fails.
struct KORImportProgressReport {
  std::string File;           // the file's name
  const char* Kind = "";      // "STEP", "glTF", ...
  KORImportStatus Status;
  std::uint64_t FileBytes = 0;
  std::chrono::steady_clock::duration Elapsed{};
};

class ExportedByKORPlatform KORImportProgressHook {
 public:
  using Hook = std::function<bool(const KORImportProgressReport&)>;
  // An empty hook removes it.
  static void SetHook(Hook hook);
  // Called by the host while it waits for the importer; answers false when the hook asks to stop.
  static bool Report(const KORImportProgressReport& report);
};
