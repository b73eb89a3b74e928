// The classic publish command's graph: selection, availability and login checks, simplification
// state, destruction.
#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORStateCommand.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/classic/ClassicFixture.h"
#include "tests/classic/TestPublishCmd.h"
#include "tests/support/EventLoopPump.h"

namespace {

// The states the command entered, in order.
std::string StatesOf(const std::string& command) {
  // Rebuilds the path through the graph from the journal, as state names joined by commas. Entries
  // of other commands, other kinds or other texts are skipped, so commands with the same name
  // would run together unless the journal is reset between them.
  std::string states;
  for (const auto& e : KORFrmJournal::Entries()) {
    if (e.kind != KORFrmJournal::Kind::Command || e.subject != command || e.text.rfind("state ", 0) != 0) continue;
    // The name starts after the six characters of "state " and ends before a colon if there is
    // one. In "state PublishInitialState: Select the products to publish" the colon is at 25, so
    // 25 - 6 = 19 characters are taken. Without a colon the rest of the text is the name.
    const std::string name =
        e.text.substr(6, e.text.find(':') == std::string::npos ? std::string::npos : e.text.find(':') - 6);
    states += (states.empty() ? "" : ",") + name;
  }
  return states;
}

using PublishCommand = ClassicTest;

// Uses the product command itself and no test subclass, so the base class's own answers are what
// is checked. They pass the login check without a DisconnectedState, and the default upload ends
// in the failure notice.
TEST_F(PublishCommand, DefaultHooksPublishOnceWithoutLoginAndTellTheUploadFailed) {
  _Editor.Select({{"prt-frame"}});
  new KORLUMPublishCmd("KORLUMPublishCmd");
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(StatesOf("KORLUMPublishCmd"),
            "PublishInitialState,CheckCommandAvailableState,CheckSelectionState,CheckLoginState,ConnectedState,"
            "UploadState");
  EXPECT_EQ(Notices(), std::vector<std::string>{CatalogText("PublicationFailed")});
  EXPECT_TRUE(TempFiles().empty()) << "the exported file is deleted after its upload";
}

// Both runs stop in DisconnectedState until the test releases the login. They differ only in what
// the connection check answers afterwards, which decides between ConnectedState with one upload
// and an end without any.
TEST_F(PublishCommand, DerivedLoginCommandIsWaitedForThenTheCommandGoesOnOrEnds) {
  for (const bool connectedAfterLogin : {true, false}) {
    // Both runs use the same command name. Without the reset, StatesOf would still find the first
    // run's ConnectedState in the second run, where it must be absent.
    KORFrmTestControls::Reset();
    _Editor.Select({{"prt-frame"}});
    PublishHooks hooks;
    // Holds until the login command runs its action, which replaces this very hook with one that
    // answers connectedAfterLogin.
    hooks.connected = [] { return false; };
    hooks.giveLoginCommand = true;
    hooks.connectedAfterLogin = connectedAfterLogin;
    hooks.upload = [](const PublishHooks::Upload&, int&, KORUnicodeString&) { return S_OK; };
    auto* command = new TestPublishCmd("KORLUMPublishCmd", hooks);
    ASSERT_TRUE(RunUntilState(command, "DisconnectedState"));
    // Reaching the state is not enough: a few more turns of the event loop show that the command
    // stays there while the login is pending.
    for (int i = 0; i < 5; ++i) PumpEventLoopOnce();
    EXPECT_EQ(command->GetCurrentStateName().Str(), "DisconnectedState") << "waits for its login command";
    ASSERT_NE(hooks.loginCommand, nullptr);
    EXPECT_EQ(hooks.loginCommand->GetCurrentStateName().Str(), "LoginState") << "the login command runs";
    EXPECT_TRUE(hooks.uploads.empty());

    // The flag alone wakes nobody. It has to be set before Reevaluate, which makes the login
    // command test its condition again.
    hooks.loginAllowed = true;
    hooks.loginCommand->Reevaluate();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(hooks.uploads.size(), connectedAfterLogin ? 1u : 0u);
    EXPECT_EQ(Notices().size(), connectedAfterLogin ? 1u : 0u);
    const std::string states = StatesOf("KORLUMPublishCmd");
    // The search is case-sensitive, so "DisconnectedState", which both runs enter, does not count
    // as a match for "ConnectedState".
    EXPECT_EQ(states.find("ConnectedState") != std::string::npos, connectedAfterLogin) << states;
  }
}

// Each case satisfies the conditions up to one state and fails the one that would lead out of it.
// The command must then wait there, without an upload or a notice, instead of ending by itself.
TEST_F(PublishCommand, StatesWithoutAHoldingConditionWaitUntilCancelled) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> selection;
    bool connected;
    bool available;
    const char* waitsIn;
  } cases[] = {
      {"nothing selected", {}, true, true, "PublishInitialState"},
      {"command not available", {{"prt-frame"}}, true, false, "CheckCommandAvailableState"},
      {"nothing publishable selected", {{"ana-frame-stress"}}, true, true, "CheckSelectionState"},
      {"not connected and no login command", {{"prt-frame"}}, false, true, "DisconnectedState"},
  };
  for (const Case& c : cases) {
    KORFrmTestControls::Reset();
    _Editor.Select(c.selection);
    PublishHooks hooks;
    // The value is copied into the lambda, so the hook does not depend on the case table.
    hooks.connected = [connected = c.connected] { return connected; };
    hooks.available = [available = c.available] { return available; };
    // An upload would be recorded and would succeed, so the empty list below shows that the
    // command never got that far.
    hooks.upload = [](const PublishHooks::Upload&, int&, KORUnicodeString&) { return S_OK; };
    auto* command = new TestPublishCmd("KORLUMPublishCmd", hooks);
    ASSERT_TRUE(RunUntilState(command, c.waitsIn)) << c.name;
    for (int i = 0; i < 5; ++i) PumpEventLoopOnce();
    EXPECT_EQ(command->GetCurrentStateName().Str(), c.waitsIn) << c.name;
    // The state has no condition that will come true, so only a cancel lets RunToEnd finish while
    // hooks still exists.
    command->Cancel(nullptr, nullptr);
    ASSERT_TRUE(RunToEnd()) << c.name;
    EXPECT_TRUE(hooks.uploads.empty()) << c.name;
    EXPECT_TRUE(Notices().empty()) << c.name;
  }
}

TEST_F(PublishCommand, SelectedOccurrencesArePublishedAsTheirReferencesOnce) {
  // The first path names the product and an occurrence in it, the second names an occurrence
  // alone. Both must lead to the referenced part, whose name, owner and description are what the
  // hook receives.
  _Editor.Select({{"prd-bicycle", "prd-bicycle/inst-frame"}, {"prd-bicycle/inst-saddle"}});
  PublishHooks hooks;
  hooks.upload = [](const PublishHooks::Upload&, int&, KORUnicodeString&) { return S_OK; };
  new TestPublishCmd("KORLUMPublishCmd", hooks);
  ASSERT_TRUE(RunToEnd());
  ASSERT_EQ(hooks.uploads.size(), 2u) << "the agent's paths are added to the selection without doubles";
  EXPECT_EQ(hooks.uploads[0].displayName, "Frame");
  EXPECT_EQ(hooks.uploads[0].owner, "a.novak");
  EXPECT_EQ(hooks.uploads[0].description, "Aluminium main tube");
  EXPECT_TRUE(hooks.uploads[0].fileExisted);
  EXPECT_EQ(hooks.uploads[1].displayName, "Saddle");
  EXPECT_EQ(hooks.uploads[1].owner, "j.berg");
  // The selection still holds two entries after the run, so the paths added by the agent did not
  // double those already there.
  EXPECT_EQ(_Editor.CSO()->GetSize(), 2);
}

// The provider name alone decides whether the graph contains the simplification state. The two
// runs are otherwise equal, so each difference in states, generator calls, deletes and exported
// names comes from it.
TEST_F(PublishCommand, QualifyingProviderAddsTheSimplificationStateAndDestructionDeletesItsReferencesOnce) {
  for (const char* provider : {"PLM1", "TST"}) {
    KORFrmTestControls::Reset();
    // The recorded calls must be cleared as well as the frame's journal, because the second run
    // expects no generator calls and no deletes at all.
    KORPLMTestControls::Reset();
    KORPLMTestControls::SetProviderName(provider);
    _Editor.Select({{"prt-frame"}, {"prt-saddle"}});
    PublishHooks hooks;
    hooks.upload = [](const PublishHooks::Upload&, int&, KORUnicodeString&) { return S_OK; };
    new TestPublishCmd("KORLUMPublishCmd", hooks);
    ASSERT_TRUE(RunToEnd()) << provider;
    const bool simplifies = std::string(provider) == "PLM1";
    const auto& records = KORPLMTestControls::Recorded();
    EXPECT_EQ(StatesOf("KORLUMPublishCmd").find("SimplificationState") != std::string::npos, simplifies);
    ASSERT_EQ(hooks.uploads.size(), 2u) << provider;
    if (simplifies) {
      // Two parts are published, yet each of the four calls is expected once and in this order:
      // the generator is set up per command, not per part.
      EXPECT_EQ(records.GeneratorCalls, (std::vector<std::string>{"SetGenerationMode(2)", "SetAccuracy(0.2)",
                                                                  "SetGeneratorName(ZezozazevOdedi)", "SetFlag(0)"}));
      ASSERT_EQ(records.Deletes.size(), 1u) << "one delete call for all distiller references";
      // Deletes holds one list per call, so this is the number of references handed over in that
      // single call.
      EXPECT_EQ(records.Deletes[0].size(), 2u);
      EXPECT_NE(hooks.uploads[0].displayName, "Frame") << "the distiller reference is exported";
    } else {
      EXPECT_TRUE(records.GeneratorCalls.empty());
      EXPECT_TRUE(records.Deletes.empty());
      EXPECT_EQ(hooks.uploads[0].displayName, "Frame");
    }
  }
}

TEST_F(PublishCommand, DestructionReleasesTheSelectionThenTheServicesThenDeletesTheDistillerReferences) {
  KORPLMTestControls::SetProviderName("PLM1");
  // Recording is switched on before anything is selected, so that the releases made when the
  // command is destroyed are in the list.
  KORPLMTestControls::RecordReleases();
  _Editor.Select({{"prt-frame"}, {"prt-saddle"}});
  PublishHooks hooks;
  hooks.upload = [](const PublishHooks::Upload&, int&, KORUnicodeString&) { return S_OK; };
  new TestPublishCmd("KORLUMPublishCmd", hooks);
  ASSERT_TRUE(RunToEnd());
  const auto& records = KORPLMTestControls::Recorded();
  ASSERT_EQ(records.Deletes.size(), 1u);
  const std::vector<std::string>& order = records.ReleaseOrder;
  // The release of the first service is the fixed point: the two entries before it and the four
  // from it on are compared as one block.
  const auto services = std::find(order.begin(), order.end(), "release SimplificationServices");
  // The block starts two entries earlier, so at least two must exist or the iterator would go
  // before the beginning of the list.
  ASSERT_GE(services - order.begin(), 2) << testing::PrintToString(order);
  // The selected components go first, from the last to the first, and none is left afterwards.
  EXPECT_EQ(std::vector<std::string>(services - 2, std::min(services + 4, order.end())),
            (std::vector<std::string>{"release prt-saddle", "release prt-frame", "release SimplificationServices",
                                      "release AdvSimplificationServices", "release AbstractionGenerator",
                                      "delete " + records.Deletes[0].at(0)}));
  // A component released after the services would mean that something still held it when the
  // selection was let go.
  EXPECT_EQ(std::count_if(services, order.end(), [](const std::string& r) { return r.rfind("release prt-", 0) == 0; }),
            0);
}

TEST_F(PublishCommand, ResourcesAreLookedUpUnderItsOwnNameThenItsBases) {
  PublishHooks hooks;
  // The name given here differs from the answer at index 0, which is the class that owns the
  // resources. Index 1 gives the base class, and a null pointer at index 2 ends the chain.
  auto* command = new TestPublishCmd("KORLUMPublishOnQOLOERCmd", hooks);
  EXPECT_STREQ(command->GetResourceClass(0), "KORLUMPublishCmd");
  EXPECT_STREQ(command->GetResourceFilename(0), "KORLUMPublishCmd");
  EXPECT_EQ(command->IsOtherResourceFile(0), 0);
  EXPECT_STREQ(command->GetResourceClass(1), "KORStateCommand");
  EXPECT_EQ(command->GetResourceClass(2), nullptr);
  // Nothing is selected, so the command rests in its first state and the prompt is already in the
  // journal when it is searched.
  ASSERT_TRUE(RunUntilState(command, "PublishInitialState"));
  bool prompted = false;
  for (const auto& e : KORFrmJournal::Entries())
    prompted |= e.text == "state PublishInitialState: Select the products to publish";
  EXPECT_TRUE(prompted) << "the state's prompt comes from the command's resources";
  // The command would wait for a selection for ever. It must end here because it refers to the
  // local hooks.
  command->Cancel(nullptr, nullptr);
  ASSERT_TRUE(RunToEnd());
}

}  // namespace
