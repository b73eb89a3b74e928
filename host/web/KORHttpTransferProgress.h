#pragma once
#include <cstdint>
#include <functional>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// Progress of uploads sent by the synchronous HTTP client (KORHttpClient::SendRequest), for the
// frame's progress line. The hook runs on the thread that sends, between chunks of the transfer
// and while it waits for the server to take more (the same figures again);
// answering false cancels the transfer, which then fails.
class ExportedByKORPlatform KORHttpTransferProgress {
 public:
  using Hook = std::function<bool(std::uint64_t sent, std::uint64_t total)>;
  // An empty hook removes it.
  static void SetHook(Hook hook);
  // Called by the client; answers false when the hook asks to cancel.
  static bool Report(std::uint64_t sent, std::uint64_t total);
};
