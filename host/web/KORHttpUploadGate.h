#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// A look at an upload (a request that reports upload progress) just before it goes out, for the
// host application: korhost names the file a flow sends, and its dry run stops the upload there,
// before a connection is opened. Runs on the thread that sends.
class ExportedByKORPlatform KORHttpUploadGate {
 public:
  // The request body as it stands before the transfer. A body written while it is sent
  // (KORHttpBodyFiller) holds `pending` bytes not written yet between the bytes in place.
  struct Body {
    std::string_view ready;     // from the start: the whole body, or the bytes before the pending ones
    std::uint64_t pending = 0;  // bytes still to be written after `ready`
    std::string_view rest;      // the bytes after the pending ones, in place
  };
  // `address` is masked as the journal shows it.
  using Gate = std::function<bool(const std::string& address, const Body& body)>;
  // An empty gate removes it.
  static void Set(Gate gate);
  // False when the gate refuses the upload: the request then fails with the error text
  // kRefusedText and nothing is sent.
  static bool Allows(const std::string& address, const Body& body);

  static constexpr const char* kRefusedText = "not sent: stopped by the host before the upload";
};
