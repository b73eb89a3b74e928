#pragma once
#include <functional>
#include <string>
#include <string_view>

#include <LUMPublishCommon/platform/KORPlatformExport.h>

// A look at an upload (a request that reports upload progress) just before it goes out, for the
// host application: korhost names the file a flow sends, and its dry run stops the upload there,
// before a connection is opened. Runs on the thread that sends.
class ExportedByKORPlatform KORHttpUploadGate {
 public:
  // `address` is masked as the journal shows it; `body` is the request body.
  using Gate = std::function<bool(const std::string& address, std::string_view body)>;
  // An empty gate removes it.
  static void Set(Gate gate);
  // False when the gate refuses the upload: the request then fails with the error text
  // kRefusedText and nothing is sent.
  static bool Allows(const std::string& address, std::string_view body);

  static constexpr const char* kRefusedText = "not sent: stopped by the host before the upload";
};
