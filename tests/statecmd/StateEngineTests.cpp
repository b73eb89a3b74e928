// The state-command engine: transitions in order, conditions and actions, waiting states,
// clients of the current selection, sub-commands and their deletion.
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORCkePLMNavPublicServices.h>
#include <LUMPublishCommon/platform/KORCommandDeletion.h>
#include <LUMPublishCommon/platform/KORIPLMComponent.h>
#include <LUMPublishCommon/platform/KORIType.h>
#include <LUMPublishCommon/platform/KORPathElementAgent.h>
#include <LUMPublishCommon/platform/KORSO.h>
#include <LUMPublishCommon/platform/KORStateCommand.h>

#include "host/frame/window/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/plm/KORPLMSession.h"
#include "tests/support/EditorSelection.h"
#include "tests/support/EventLoopPump.h"

namespace {

// Looks at the live commands afresh on each call, so it can serve as the condition of a pump.
// "MainWindow" is passed over wherever it stands in the list; one other name is enough for false.
bool NoCommandLeft() {
  for (const auto& name : KORFrmTestControls::LiveCommands())
    if (name != "MainWindow") return false;
  return true;
}

// Rebuilds a command's path from the journal, in the order of its entries: "state A" then "state
// B" gives "A,B". Entries of other kinds, of other subjects or without the "state " prefix are
// left out, and a command that entered no state gives an empty text.
std::string StatesOf(const std::string& command) {
  std::string states;
  for (const auto& e : KORFrmJournal::Entries())
    if (e.kind == KORFrmJournal::Kind::Command && e.subject == command && e.text.rfind("state ", 0) == 0)
      states += (states.empty() ? "" : ",") + e.text.substr(6);
  // A state entered twice appears twice, which lets a test tell one start from two.
  return states;
}

class StateEngine : public testing::Test {
 protected:
  void SetUp() override {
    // The session was opened by its member initialiser before this runs; a failure here keeps the
    // test body from running without a product.
    ASSERT_EQ(_Session.Result(), S_OK);
    KORFrmTestControls::Reset();
  }
  // A test that has already failed gets no waiting time, since its commands are probably stuck;
  // one that passed so far gets two seconds for commands that are just ending.
  void TearDown() override {
    // A command still running is this test's fault: told, and ended so the next test starts clean.
    if (!PumpEventLoopUntil(NoCommandLeft, std::chrono::seconds(HasFailure() ? 0 : 2))) {
      std::string ended;
      // Cancelling comes first, then ending what is still live; both lists of names go into the
      // failure message.
      for (const std::string& name : KORFrmTestControls::CancelLiveCommands()) ended += " " + name;
      for (const std::string& name : KORFrmTestControls::EndLiveCommands()) ended += " " + name;
      ADD_FAILURE() << "still running at the end of the test, ended:" << ended;
      PumpEventLoopUntil(NoCommandLeft, std::chrono::seconds(5));
    }
    KORFrmTestControls::Reset();
  }
  // Declared before the editor, so it is built first and destroyed last: the selection never
  // outlives the session its paths refer to.
  KORPLMSessionScope _Session{std::string(LUM_SOURCE_DIR) + "/resources/products/bicycle.json"};
  EditorSelection _Editor;
};

// A -> B always; from B the first transition whose condition holds; D ends with an action.
class BranchCommand : public KORStateCommand {
 public:
  // The counter belongs to the test and is held by reference, because the command is gone by the
  // time the test reads it.
  explicit BranchCommand(int& actions) : KORStateCommand("BranchCommand"), _Actions(actions) {}
  void BuildGraph() override {
    KORDialogState* a = GetInitialState("A");
    KORDialogState* b = AddDialogState("B");
    KORDialogState* c = AddDialogState("C");
    KORDialogState* d = AddDialogState("D");
    AddTransition(a, b);
    // From B the transitions are tried in the order they were added. This one needs Yes and No
    // together, so it fails; the next, not No, holds and leads to D. The last also holds but comes
    // too late, so C is never entered.
    AddTransition(b, c, AndCondition(Condition(&BranchCommand::Yes), Condition(&BranchCommand::No)));
    AddTransition(b, d, NotCondition(&BranchCommand::No));
    AddTransition(b, c, Condition(&BranchCommand::Yes));
    AddTransition(c, nullptr);
    AddTransition(d, nullptr, Action(&BranchCommand::Count));
  }

 private:
  bool Yes(void*) { return true; }
  bool No(void*) { return false; }
  bool Count(void*) {
    ++_Actions;
    return true;
  }
  int& _Actions;
};

TEST_F(StateEngine, TheFirstHoldingTransitionIsTakenAndAnEndingActionRunsOnce) {
  int actions = 0;
  // The test keeps no pointer and deletes nothing: it only waits until the command has left the
  // list of live ones.
  new BranchCommand(actions);
  ASSERT_TRUE(PumpEventLoopUntil(NoCommandLeft));
  EXPECT_EQ(StatesOf("BranchCommand"), "A,B,D");
  EXPECT_EQ(actions, 1);
}

class CircleCommand : public KORStateCommand {
 public:
  CircleCommand() : KORStateCommand("CircleCommand") {}
  // Neither transition has a condition, so no state ever waits: A leads to B and B to A without
  // end unless the engine steps in.
  void BuildGraph() override {
    KORDialogState* a = GetInitialState("A");
    KORDialogState* b = AddDialogState("B");
    AddTransition(a, b);
    AddTransition(b, a);
  }
};

TEST_F(StateEngine, StatesTurningInACircleWithoutWaitingStopTheCommand) {
  new CircleCommand;
  ASSERT_TRUE(PumpEventLoopUntil(NoCommandLeft));
  int errors = 0;
  // The comparison adds 1 for each error entry and 0 for others. Exactly one is expected: the stop
  // is reported, and reported once.
  for (const auto& e : KORFrmJournal::Entries()) errors += e.kind == KORFrmJournal::Kind::Error;
  EXPECT_EQ(errors, 1);
}

// Waits for selected components; its action notes how many paths the agent took.
class SelectingCommand : public KORStateCommand {
 public:
  explicit SelectingCommand(int& taken) : KORStateCommand("SelectingCommand"), _Taken(taken) {}
  ~SelectingCommand() override { _Agent->Release(); }
  void BuildGraph() override {
    KORDialogState* select = GetInitialState("Select");
    // Made here and not in the constructor, since the state, the client registration and the
    // transition below all need the same agent. The destructor releases it.
    _Agent = new KORPathElementAgent("Agent", KORIPLMComponent::ClassName());
    select->AddAgent(_Agent);
    AddCSOClient(_Agent);
    AddTransition(select, nullptr, IsOutputSetCondition(_Agent), Action(&SelectingCommand::Note));
  }

 private:
  // A missing list counts as 0, so the test can tell three outcomes apart: -1 means the action
  // never ran, 0 that it ran with nothing taken, and more is the number of paths.
  bool Note(void*) {
    _Taken = _Agent->GetListOfValues() ? _Agent->GetListOfValues()->GetSize() : 0;
    return true;
  }
  KORPathElementAgent* _Agent = nullptr;
  int& _Taken;
};

TEST_F(StateEngine, AClientOfTheSelectionIsValuedFromWhatIsSelectedWhenTheCommandStarts) {
  KORIType* type = nullptr;
  ASSERT_EQ(KORCkePLMNavPublicServices::RetrieveKnowledgeType("NRXReference", type), S_OK);
  // Three paths, of which the middle one is empty: the agent should take the first and the last,
  // giving 2.
  _Editor.Select({{"prt-frame"}, {}, {"prd-bicycle", "prd-bicycle/inst-saddle"}});
  int taken = -1;
  new SelectingCommand(taken);
  ASSERT_TRUE(PumpEventLoopUntil(NoCommandLeft));
  EXPECT_EQ(taken, 2) << "the empty path holds no component";
  type->Release();

  // Nothing selected: the command waits for its agent until it is cancelled.
  _Editor.Select({});
  // Back to the marker value, so that the last check can show that the action did not run.
  taken = -1;
  auto* waiting = new SelectingCommand(taken);
  PumpEventLoopUntil([&] { return waiting->GetCurrentStateName() == KORString("Select"); });
  // A few more turns give a command that wrongly thinks its agent is valued the chance to end
  // before the check.
  for (int i = 0; i < 3; ++i) PumpEventLoopOnce();
  EXPECT_FALSE(waiting->Ended());
  // The last use of the pointer: once cancelled, the command may be destroyed in any later turn of
  // the loop.
  waiting->Cancel(nullptr, nullptr);
  ASSERT_TRUE(PumpEventLoopUntil(NoCommandLeft));
  EXPECT_EQ(taken, -1);
}

// A sub-command that never ends, and an owner that waits for it and deletes it when it goes.
class NeverEndingSub : public KORStateCommand {
 public:
  NeverEndingSub() : KORStateCommand("NeverEndingSub") {}
  // The only way out has a condition that is always false, so the command stays in "Never" until
  // something outside ends it.
  void BuildGraph() override { AddTransition(GetInitialState("Never"), nullptr, Condition(&NeverEndingSub::No)); }

 private:
  bool No(void*) { return false; }
};

class OwnerCommand : public KORStateCommand {
 public:
  OwnerCommand() : KORStateCommand("OwnerCommand") {}
  ~OwnerCommand() override { KORCommandDeletion(_Sub); }
  void BuildGraph() override {
    KORDialogState* wait = GetInitialState("Wait");
    // The sub-command is made while the owner's graph is built and added as an agent of "Wait", so
    // the owner leaves that state only if the sub-command's output is set, which never happens
    // here.
    _Sub = new NeverEndingSub;
    wait->AddAgent(_Sub);
    AddTransition(wait, nullptr, IsOutputSetCondition(_Sub));
  }
  // Null until the graph is built; the test reads it from outside and has to check for that.
  NeverEndingSub* _Sub = nullptr;
};

TEST_F(StateEngine, ASubCommandRunsWhenItsStateIsEnteredAndGoesWithItsOwner) {
  auto* owner = new OwnerCommand;
  // The pointer is tested first because the loop may look before the owner has built its graph.
  ASSERT_TRUE(PumpEventLoopUntil([&] { return owner->_Sub && owner->_Sub->GetCurrentStateName() == KORString("Never"); }));
  for (int i = 0; i < 3; ++i) PumpEventLoopOnce();
  EXPECT_EQ(owner->GetCurrentStateName().Str(), "Wait");
  // A second start would have left "Never,Never" in the journal.
  EXPECT_EQ(StatesOf("NeverEndingSub"), "Never") << "started once, by its owner";
  // Only the owner is cancelled; the wait below succeeds only if its destructor takes the
  // sub-command along.
  owner->Cancel(nullptr, nullptr);
  ASSERT_TRUE(PumpEventLoopUntil(NoCommandLeft)) << "the owner and its sub-command are gone";
}

}  // namespace
