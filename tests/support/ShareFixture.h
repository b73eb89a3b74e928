#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/frame/window/KORFrmJournal.h"
#include "host/plm/KORPLMSession.h"
#include "tests/support/TempDir.h"
#include "tests/webclient/WebClientFixture.h"

class KORCommand;

// The share flow as a person meets it: a devserver with a user and the environment pointing at
// it, the frame with the scripted web viewer, a product session open, and a fresh temporary
// folder ("KORTemp"). Page notifications are posted as the page would send them and the event
// loop is pumped as the host pumps it.
class ShareTest : public WebClientTest {
 public:
  static constexpr const char* kPanel = "LUMWebSharePanel";
  static constexpr const char* kCommand = "KORLUMShareToCommunityCmd";

  void SetUp() override;
  void TearDown() override;
  // The product file of the session; the sample bicycle unless a test says otherwise.
  virtual std::string ProductFile() const;

  const TempDir& Temp() const { return _Temp; }

  // Starts the share command as the menu's header does, with "SelectionList" holding the stored
  // objects of these identifiers (no argument at all for nullopt), and lets the frame activate it.
  KORCommand* Start(const std::optional<std::vector<std::string>>& selection);
  // Sends a notification from the page and runs what follows at the base level.
  void Notify(const std::string& bytes);
  // The page's "StartUpload" for a server, community and content type, encoded as the page does.
  void StartUpload(const std::string& server, const std::string& community, const std::string& contentType);
  // Runs the loop until no share command is alive, for a few seconds at most; the failure says
  // what is still alive and what the person saw.
  testing::AssertionResult CommandEnds();
  bool CommandAlive() const;

  static std::vector<KORFrmJournal::Entry> Journal(KORFrmJournal::Kind kind);
  // Title and message of each notice shown, "title|message".
  static std::vector<std::string> Notices();
  // The notice of a catalog entry as the user sees it.
  static std::string Notice(const char* titleKey, const char* messageKey, const std::vector<std::string>& parameters = {});
  static std::vector<std::string> Scripts();
  static std::vector<std::string> Addresses();

  // The page's encoding of a payload: the fifteen sequences the host decodes, "%" first.
  static std::string PageEncode(const std::string& json);

 private:
  TempDir _Temp;
  std::optional<KORPLMSessionScope> _Session;
};
