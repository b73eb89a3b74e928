#pragma once
#include <chrono>
#include <string>

#include "host/web/KORHttpSettings.h"
#include "tests/support/ShareFixture.h"

// The share flow with short transfer limits, so that a server that stalls costs a second, not
// minutes, and helpers that read what a person and the file system are left with.
class ReliabilityTest : public ShareTest {
 public:
  static constexpr const char* kUpload = "/api/media/addmedia/include_documents/true";
  static constexpr const char* kModel = "prd-bicycle";
  static constexpr const char* kDocument = "doc-manual";
  static constexpr const char* kModelFile = "Product.kvmd";

  void SetUp() override;
  // The limits set for every transfer of these tests; they bound how long a flow may block.
  static KORHttpSettingsValues ShortLimits();
  // The longest the interactive thread may stay in one StartUpload under ShortLimits(): the
  // faulty request ends by its limits, the others answer at once.
  static std::chrono::milliseconds BlockedBound();

  // Before the next flow of the same test: no session, no journal, an empty KORTemp.
  void FreshFlow();
  // The page's StartUpload, and how long the interactive thread spent in it.
  std::chrono::milliseconds TimedStartUpload(const std::string& server, const std::string& community,
                                             const std::string& contentType);
  // The notice shown since the journal was emptied, as "TitleKey/MessageKey: text"; "-" when
  // none, the bare text when it matches no known catalog entry.
  static std::string ShownNotice();
  // The controller's last answer and the page's calls, e.g. "S_OK, uploadDone(M-1,1001,model)".
  static std::string PageResult();
  // The page's Cancel; true when the command ended.
  bool Cancel();
};
