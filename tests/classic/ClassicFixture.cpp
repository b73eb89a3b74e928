/*
 * Gives the classic tests a known start, ways to drive a command, and a clean end. RunToEnd and
 * RunUntilState pump the event loop until a condition holds or time runs out; NoCommandLeft is the
 * shared sign that the work is done. Notices and TempFiles then read the traces left in the
 * journal and the temporary directory. Live commands belong to the frame and not to one test, so
 * TearDown cancels leftovers before it resets.
 */
#include "tests/classic/ClassicFixture.h"

#include <LUMPublishCommon/platform/KORMsgCatalog.h>
#include <LUMPublishCommon/platform/KORStateCommand.h>

#include <filesystem>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/support/EventLoopPump.h"

// The frame's main window is a command of the frame that stays.
bool ClassicTest::NoCommandLeft() {
  for (const auto& name : KORFrmTestControls::LiveCommands())
    if (name != "MainWindow") return false;
  return true;
}

void ClassicTest::SetUp() {
  // If the product did not open, this ends SetUp, and gtest skips the test body but still calls
  // TearDown.
  ASSERT_EQ(_Session.Result(), S_OK) << _Session.Message();
  KORFrmTestControls::Reset();
  KORPLMTestControls::Reset();
  KORPLMTestControls::SetProviderName("TST");
}

void ClassicTest::TearDown() {
  // A command that is still waiting is this test's fault: it is told here and cancelled, so the
  // next test starts without it.
  // A test that failed has waited already.
  if (!PumpEventLoopUntil(NoCommandLeft, std::chrono::seconds(HasFailure() ? 0 : 5))) {
    std::string cancelled;
    for (const std::string& name : KORFrmTestControls::CancelLiveCommands()) cancelled += " " + name;
    ADD_FAILURE() << "still running at the end of the test, cancelled:" << cancelled;
    // Cancelled commands get more turns of the loop to finish before the resets below.
    PumpEventLoopUntil(NoCommandLeft, std::chrono::seconds(5));
  }
  KORFrmTestControls::Reset();
  KORPLMTestControls::Reset();
}

bool ClassicTest::RunToEnd() {
  if (PumpEventLoopUntil(NoCommandLeft, std::chrono::seconds(20)))
    return true;
  std::string live, journal;
  for (const auto& name : KORFrmTestControls::LiveCommands()) live += " " + name;
  for (const auto& e : KORFrmJournal::Entries()) journal += "\n  " + KORFrmJournal::Describe(e);
  ADD_FAILURE() << "still alive:" << live << "\njournal:" << journal;
  return false;
}

// The command is asked again while the loop runs, so the caller must keep it alive until this
// returns. False means five seconds passed without the state.
bool ClassicTest::RunUntilState(KORStateCommand* command, const std::string& state) {
  return PumpEventLoopUntil([&] { return command->GetCurrentStateName().Str() == state; }, std::chrono::seconds(5));
}

// Subject, title and style must all match exactly; a notice with another style is left out, so an
// empty list does not prove that no dialog was shown.
std::vector<std::string> ClassicTest::Notices() {
  std::vector<std::string> texts;
  for (const auto& e : KORFrmJournal::Entries())
    if (e.kind == KORFrmJournal::Kind::Dialog && e.subject == "Notif" && e.title == "Information" &&
        e.style == 0x4004000)
      texts.push_back(e.text);
  return texts;
}

// The order is whatever the file system gives, and the contents of subdirectories are not listed.
std::vector<std::string> ClassicTest::TempFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(_Temp.path()))
    names.push_back(entry.path().filename().string());
  return names;
}

std::string ClassicTest::CatalogText(const char* key) {
  return KORMsgCatalog::BuildMessage("KORLUMPublishCmd", key, nullptr, 0, "missing").Utf8();
}
