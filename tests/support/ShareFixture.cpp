/*
 * Drives the share command against a scripted viewer and reads back what it did. Setting up
 * prepares the environment, opens the product session and resets the test controls; a test then
 * starts the command, sends it notifications as the page would, and checks the journal, scripts
 * and addresses. The command works through posted events, so the helpers turn the event loop after
 * each step. Tearing down first makes sure the command is gone, and only then closes the session.
 */
#include "tests/support/ShareFixture.h"

#include <algorithm>

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORCommand.h>
#include <LUMPublishCommon/platform/KORMsgCatalog.h>

#include "LUMPublishCommon/share/KORLUMShareToCommunityCmd.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/SampleProduct.h"

void ShareTest::SetUp() {
  WebClientTest::SetUp();
  // The environment is set before the session opens and before any command starts, so both run
  // under it.
  SetEnv("KOR_URL_VIEWER", "scripted");
  SetEnv("KORTemp", _Temp.str());
  KORFrmTestControls::Reset();
  // Opened anew for each test, with the file taken from a method, so that a derived fixture can
  // name another product.
  _Session.emplace(ProductFile());
  ASSERT_GE(_Session->Result(), 0) << _Session->Message();
  KORPLMTestControls::Reset();
}

// The order matters: live commands end first, the controls are reset, one turn runs what is still
// posted, and the session and the base fixture go last.
void ShareTest::TearDown() {
  // A command the test left open is its fault: it is told, and ended as the frame ends it when it
  // closes, so that the next test starts without it. One that was asked to go goes within a turn
  // or two.
  if (!PumpEventLoopUntil([this] { return !CommandAlive(); }, std::chrono::seconds(HasFailure() ? 0 : 1))) {
    std::string ended;
    for (const std::string& name : KORFrmTestControls::EndLiveCommands()) ended += " " + name;
    ADD_FAILURE() << "still open at the end of the test, ended:" << ended;
    PumpEventLoopUntil([this] { return !CommandAlive(); }, std::chrono::seconds(5));
  }
  KORFrmTestControls::Reset();
  PumpEventLoopOnce();
  KORPLMTestControls::Reset();
  _Session.reset();
  WebClientTest::TearDown();
}

std::string ShareTest::ProductFile() const { return SampleProductPath(); }

// No selection and an empty one differ: without a value the "SelectionList" argument is not set at
// all, while an empty vector sets an empty list.
KORCommand* ShareTest::Start(const std::optional<std::vector<std::string>>& selection) {
  KORSmartPtr<KORAfrCommandHeaderArgs> arguments;
  arguments.adopt(new KORAfrCommandHeaderArgs());
  if (selection) {
    KORListValKORBaseUnknown_var objects;
    for (const std::string& id : *selection) objects.Append(KORBaseUnknown_var(KORPLMSession::Find(id)));
    arguments->Set("SelectionList", KORBoxingOfKORListValKORBaseUnknown_var::Box(objects));
  }
  // The command is made inside the frame's start call, with the arguments handed to it; the turn
  // after it runs what starting has posted.
  KORCommand* command = KORFrmTestControls::StartCommand([] { return fctCreateKORLUMShareToCommunityCmd(); }, arguments);
  PumpEventLoopOnce();
  return command;
}

// A failed check returns from this method only, so the calling test goes on unless it looks for
// the failure itself.
void ShareTest::Notify(const std::string& bytes) {
  ASSERT_TRUE(KORFrmTestControls::PostNotification(kPanel, bytes))
      << "no scripted viewer in the panel: " << testing::PrintToString(KORFrmTestControls::Components()) << " kind "
      << KORFrmTestControls::ViewerKind(kPanel) << " for " << bytes.substr(0, 40);
  PumpEventLoopOnce();
  PumpEventLoopOnce();  // what the notification posted (a delayed destruction)
}

void ShareTest::StartUpload(const std::string& server, const std::string& community, const std::string& contentType) {
  // The values go into the JSON as they are, so they must not hold quotes or backslashes. The
  // whole object is then encoded as one text, while the "StartUpload=" before it stays plain.
  Notify("StartUpload=" + PageEncode(R"({"platform_instance":")" + server + R"(","community_id":")" + community +
                                     R"(","content_type":")" + contentType + R"("})"));
}

bool ShareTest::CommandAlive() const {
  const auto live = KORFrmTestControls::LiveCommands();
  // Compares names only, so the answer is about any live command of that name and needs no pointer
  // that might dangle.
  return std::find(live.begin(), live.end(), kCommand) != live.end();
}

testing::AssertionResult ShareTest::CommandEnds() {
  // A command ends one turn after it asked to; the bound is for a loaded machine.
  constexpr std::chrono::seconds limit(5);
  // On failure the message lists the live commands and the notices, since an open notice often
  // tells why the command is still there.
  if (PumpEventLoopUntil([this] { return !CommandAlive(); }, limit)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the share command did not end within " << Seconds(limit)
                                     << "; alive: " << testing::PrintToString(KORFrmTestControls::LiveCommands())
                                     << ", notices: " << testing::PrintToString(Notices());
}

std::vector<KORFrmJournal::Entry> ShareTest::Journal(KORFrmJournal::Kind kind) {
  std::vector<KORFrmJournal::Entry> entries;
  for (auto& e : KORFrmJournal::Entries())
    if (e.kind == kind) entries.push_back(e);
  return entries;
}

// Each dialog becomes "title|text", the same form the expected notice is built in, so the two can
// be compared directly.
std::vector<std::string> ShareTest::Notices() {
  std::vector<std::string> notices;
  for (const auto& e : Journal(KORFrmJournal::Kind::Dialog)) notices.push_back(e.title + "|" + e.text);
  return notices;
}

std::string ShareTest::Notice(const char* titleKey, const char* messageKey, const std::vector<std::string>& parameters) {
  std::vector<KORUnicodeString> values(parameters.begin(), parameters.end());
  // Both texts come from the message catalogue by key, so a test does not repeat their wording.
  // The parameters go into the message only, not into the title.
  const KORUnicodeString title = KORMsgCatalog::BuildMessage("KORLUMPublishOnLUMCmd", titleKey);
  const KORUnicodeString message = KORMsgCatalog::BuildMessage("KORLUMPublishOnLUMCmd", messageKey, values.data(),
                                                               static_cast<int>(values.size()));
  return title.Utf8() + "|" + message.Utf8();
}

std::vector<std::string> ShareTest::Scripts() { return KORFrmTestControls::ViewerScripts(kPanel); }
std::vector<std::string> ShareTest::Addresses() { return KORFrmTestControls::ViewerAddresses(kPanel); }

// Each character of the input is looked at once, so the percent signs it adds are not encoded
// again: {"a":1} becomes %7B%22a%22%3A1%7D.
std::string ShareTest::PageEncode(const std::string& json) {
  std::string out;
  for (char c : json) {
    switch (c) {
      case '%': out += "%25"; break;
      case ':': out += "%3A"; break;
      case '/': out += "%2F"; break;
      case '[': out += "%5B"; break;
      case ']': out += "%5D"; break;
      case ',': out += "%2C"; break;
      case ' ': out += "%20"; break;
      case '<': out += "%3C"; break;
      case '>': out += "%3E"; break;
      case '^': out += "%5E"; break;
      case '\\': out += "%5C"; break;
      case '{': out += "%7B"; break;
      case '}': out += "%7D"; break;
      case '|': out += "%7C"; break;
      case '"': out += "%22"; break;
      // Everything not listed passes unchanged, including letters, digits and the bytes of
      // characters outside ASCII.
      default: out += c;
    }
  }
  return out;
}
