#pragma once
#include <functional>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// The host application's word that long host work should stop now (a person's Ctrl-C, the
// application's own deadline). The host's long steps ask it between pieces of their work: every
// HTTP transfer between chunks and while it waits for an answer, the export between blocks of
// the file. A step that stops fails as cancelled, cleans up what it made and answers its usual
// failure, so the module's own failure path runs. May be asked from any thread.
class ExportedByKORPlatform KORWorkStop {
 public:
  using Condition = std::function<bool()>;
  // An empty condition removes it (nothing stops).
  static void Set(Condition condition);
  static bool Requested();
};
