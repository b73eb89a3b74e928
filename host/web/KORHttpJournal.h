#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// One finished HTTP exchange (a request with the redirects it followed), as korhost's journal
// and the tests see it. It carries no header values and no bodies; secret query values of the
// addresses are masked.
struct ExportedByKORPlatform KORHttpExchange {
  std::string method;
  std::string address;       // as requested, masked
  std::string finalAddress;  // after redirects, masked
  long status = 0;           // HTTP status of the last response; 0 when none arrived
  long redirects = 0;
  std::uint64_t bodyBytes = 0;      // the request body's length
  std::uint64_t bytesSent = 0;      // request body bytes that went out
  std::uint64_t bytesReceived = 0;  // body bytes of the last response
  std::string error;                // empty when an answer arrived
};

class ExportedByKORPlatform KORHttpJournal {
 public:
  using Observer = std::function<void(const KORHttpExchange&)>;
  // An empty observer removes it. Synchronous transfers call it on their own thread (the
  // interactive thread); asynchronous GETs call it through the event loop.
  static void SetObserver(Observer observer);
  static void Record(const KORHttpExchange& exchange);

  // The address with user information and secret-looking query values replaced by "***":
  // tickets, tokens, passwords, keys, session ids, and values that look like a ticket or token.
  static std::string MaskAddress(std::string_view address);
};
