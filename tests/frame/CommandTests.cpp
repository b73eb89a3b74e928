// Commands: activation after a status change and delayed destruction, both from the event loop
// at the base level only.
#include <LUMPublishCommon/platform/KORCommand.h>
#include <LUMPublishCommon/platform/KORDlgNotify.h>
#include <LUMPublishCommon/platform/KORHttpClient.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/frame/KORFrmTestControls.h"
#include "host/system/KOREventLoop.h"
#include "tests/frame/FrameFixture.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/TestServers.h"

namespace {

// Records what happens to it in a log the test keeps.
class RecordingCommand : public KORCommand {
 public:
  // The log, and the flag if one is given, are kept by reference and used again in the destructor,
  // so both must outlive the command.
  RecordingCommand(std::vector<std::string>& log, const bool* duringTransfer = nullptr, bool endAtOnce = false)
      : KORCommand(nullptr, "RecordingCommand"), _Log(log), _DuringTransfer(duringTransfer) {
    if (endAtOnce) RequestDelayedDestruction();  // as a command that cannot start does
    // The request comes before the log entry on purpose: if it called Activate directly,
    // "activated" would stand before "constructed".
    RequestStatusChange(KORCommandMsgRequestActivation, nullptr);
    _Log.push_back("constructed");
  }
  ~RecordingCommand() override {
    // The flag is read at the moment of destruction, so the log tells whether the object went
    // while a transfer was still running.
    _Log.push_back(_DuringTransfer && *_DuringTransfer ? "destroyed during the transfer" : "destroyed");
  }
  KORStatusChangeRC Activate(KORCommand*, KORNotification*) override {
    _Log.push_back("activated");
    return KORStatusChangeRCCompleted;
  }

 private:
  std::vector<std::string>& _Log;
  const bool* _DuringTransfer;
};

using Log = std::vector<std::string>;

}  // namespace

using CommandTest = FrameTest;

TEST_F(CommandTest, ActivationAndDestructionComeFromTheLoopNeverFromTheCall) {
  Log log;
  // No test deletes a command itself. RequestDelayedDestruction hands the object to the loop, and
  // the pointer must not be used after the turn that destroys it.
  auto* command = new RecordingCommand(log);
  EXPECT_EQ(log, (Log{"constructed"}));
  PumpEventLoopOnce();
  EXPECT_EQ(log, (Log{"constructed", "activated"}));

  command->RequestDelayedDestruction();
  command->RequestDelayedDestruction();  // asking twice ends it once
  EXPECT_EQ(log.back(), "activated");
  {
    // A nested turn (a modal box, a synchronous transfer) does not destroy it.
    KOREventLoop::NestedTurn nested(KOREventLoop::Main());
    // The request stays pending through this turn, and the next turn at the base level carries it
    // out.
    PumpEventLoopOnce();
  }
  EXPECT_EQ(log.back(), "activated");
  PumpEventLoopOnce();
  EXPECT_EQ(log, (Log{"constructed", "activated", "destroyed"}));
}

TEST_F(CommandTest, ACommandEndedBeforeItsActivationIsNotActivated) {
  Log log;
  // Both the end and the activation are pending when the constructor returns. The second pump
  // would show an activation that came late, after the destruction.
  new RecordingCommand(log, nullptr, true);
  PumpEventLoopOnce();
  PumpEventLoopOnce();
  EXPECT_EQ(log, (Log{"constructed", "destroyed"}));
}

TEST_F(CommandTest, DestructionAskedBeforeASynchronousUploadHappensAfterItReturns) {
  LoopbackHttpServer server;
  server.server().Post("/upload", [](const httplib::Request&, httplib::Response& res) {
    // Long enough for the client's transfer to turn the loop many times.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    res.set_content("stored", "text/plain");
  });
  server.Start();

  Log log;
  // Declared before the command because its destructor reads it through the pointer.
  bool inTransfer = false;
  auto* command = new RecordingCommand(log, &inTransfer);
  PumpEventLoopOnce();

  // As module work does: a posted notice runs the upload, and the command asked for its end first.
  KOREventLoop::Main().Post([&] {
    // The end is already pending when SendRequest starts to turn the loop. If a nested turn
    // carried it out, the log would say "destroyed during the transfer" before "upload returned".
    command->RequestDelayedDestruction();
    KORHttpClient client("test", 0, 0);
    // A failure here leaves the lambda alone, not the test. The command is still destroyed, and
    // the log comparison at the end then misses "upload returned".
    ASSERT_EQ(client.OpenRequest("POST", server.Url("/upload").c_str(), 0, nullptr), 0);
    std::string body(64 * 1024, 'x');
    inTransfer = true;
    EXPECT_EQ(client.SendRequest(body.data(), body.size()), 0);
    inTransfer = false;
    log.push_back("upload returned");
  });
  // The comparison is exact, so "destroyed during the transfer" does not end the wait.
  ASSERT_TRUE(PumpEventLoopUntil([&] { return log.back() == "destroyed"; }));
  EXPECT_EQ(log, (Log{"constructed", "activated", "upload returned", "destroyed"}));
}

TEST_F(CommandTest, TypeQuestionsFollowTheClassChain) {
  Log log;
  auto* command = new RecordingCommand(log);
  auto* box = new KORDlgNotify(nullptr, "Box", KORDlgNfyInformation);
  struct Case {
    const KORCommand* object;
    const char* name;
    bool kind;
  } cases[] = {
      {command, "KORCommand", true},  {command, "KORBaseUnknown", true}, {command, "KORDialog", false},
      {command, nullptr, false},      {box, "KORDlgNotify", true},       {box, "KORDialog", true},
      {box, "KORCommand", true},      {box, "KORBaseUnknown", true},     {box, "KORApplicationFrame", false},
  };
  // A null name is a valid question and is answered with no; the message replaces it because a
  // null text must not be streamed.
  for (const Case& c : cases) EXPECT_EQ(c.object->IsAKindOf(c.name), c.kind) << (c.name ? c.name : "null");
  // RecordingCommand declares no class name of its own, so IsA answers with that of its base.
  // LiveCommands below lists it by the name given to the constructor instead.
  EXPECT_STREQ(command->IsA(), "KORCommand");
  EXPECT_STREQ(box->IsA(), "KORDlgNotify");
  EXPECT_EQ(command->GetMetaObject(), nullptr);

  const auto live = KORFrmTestControls::LiveCommands();
  EXPECT_NE(std::find(live.begin(), live.end(), "RecordingCommand"), live.end());
  command->RequestDelayedDestruction();
  box->RequestDelayedDestruction();
  // One turn at the base level destroys both, so neither pointer may be used from here on.
  PumpEventLoopOnce();
  const auto after = KORFrmTestControls::LiveCommands();
  EXPECT_EQ(std::find(after.begin(), after.end(), "RecordingCommand"), after.end());
  EXPECT_EQ(std::find(after.begin(), after.end(), "Box"), after.end());
}
