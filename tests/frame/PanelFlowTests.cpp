// A command that shows a web panel the way the share command does, written against the platform
// headers only: the frame runs it from activation to its end, and a second command reuses the
// hidden panel with a controller of its own.
#include <LUMPublishCommon/platform/KORAdapterCAfrComponentController.h>
#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORBinary.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORBinary.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCAfrComponentControllerArg.h>
#include <LUMPublishCommon/platform/KORCAfrComponentServices.h>
#include <LUMPublishCommon/platform/KORCommand.h>
#include <LUMPublishCommon/platform/KORDlgNotify.h>
#include <LUMPublishCommon/platform/KORICAfrComponent.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrProperty.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/frame/KORFrmTestControls.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "tests/frame/FrameFixture.h"
#include "tests/support/EventLoopPump.h"

namespace {

// The name the panel is created and looked up under; the second command finds the first one's
// panel by it.
const char* const kPanel = "LUMWebSharePanel";

// Declared ahead because the controller points to the command, while the command creates the
// controller.
class PanelCommand;

// Passes panel events on to the command that attached it. The pointer does not own the command,
// and the panel keeps the controller after that command has ended, so events may be handled only
// while the command lives.
class PanelController : public KORAdapterCAfrComponentController {
 public:
  explicit PanelController(PanelCommand* command) : _Command(command) {}
  HRESULT HandleEvent(KORCAfrComponentControllerArg* event) override;

 private:
  PanelCommand* _Command;
};

class PanelCommand : public KORCommand {
 public:
  explicit PanelCommand(std::string address) : KORCommand(nullptr, "PanelCommand"), _Address(std::move(address)) {
    RequestStatusChange(KORCommandMsgRequestActivation, nullptr);
  }

  // Finds or creates the panel, attaches a controller for this command, sets the viewer's address
  // and shows the panel. The command lives on after returning Completed; it ends when a panel
  // event leads to ClosePanel.
  KORStatusChangeRC Activate(KORCommand*, KORNotification*) override {
    KORICAfrComponent* panel = nullptr;
    // The null check on panel decides whether to create one, so the pointer has to start out null.
    KORCAfrComponentServices::KORCAfrGetComponent(kPanel, panel);
    if (!panel) KORCAfrComponentServices::KORCAfrInstantiateComponent("KORLUMShareToCommunityUrlViewer.xml",
                                                                      "CommunityUrlViewer", kPanel, panel);
    if (!panel) return KORStatusChangeRCCompleted;
    // A reused panel still has the controller of an earlier command, so each activation attaches a
    // new one bound to this command.
    auto* controller = new PanelController(this);
    KORICAfrComponentController_var handle = controller;
    panel->AttachController(handle);
    // Gives up the reference from new. The handle holds the controller until this method returns,
    // and the panel keeps it after that.
    controller->Release();
    KORICAfrComponent* viewer = nullptr;
    if (panel->GetChildComponent(viewer, "CommunityUrlViewer") >= 0) {
      KORICAfrProperty* url = nullptr;
      if (viewer->GetComponentProperty("Url", url) >= 0) {
        url->SetPropertyValue(KORBoxingOfKORUnicodeString::Box(KORUnicodeString(_Address)), 0);
        url->Release();
      }
      viewer->Release();
    }
    panel->SetVisible(1);
    panel->AttachObject(KORBaseUnknown_var());
    panel->Release();
    return KORStatusChangeRCCompleted;
  }

  // DisplayBlocked returns once the box is answered, so the panel is hidden after that. Without a
  // frame the text is not shown, but the panel is still closed.
  void Finish(const std::string& text) {
    if (KORApplicationFrame* frame = KORApplicationFrame::GetFrame()) {
      auto* box = new KORDlgNotify(frame->GetMainWindow(), "Notif", 0x4004000);
      box->DisplayBlocked(KORUnicodeString(text), "Information");
      box->RequestDelayedDestruction();
    }
    ClosePanel();
  }

  // Hides the panel instead of removing it, so the next command can find it. Destruction is
  // requested even if no panel is found, and is delayed because this command's methods are still
  // on the call stack.
  void ClosePanel() {
    KORICAfrComponent* panel = nullptr;
    if (KORCAfrComponentServices::KORCAfrGetComponent(kPanel, panel) >= 0 && panel) {
      panel->SetVisible(0);
      panel->Release();
    }
    RequestDelayedDestruction();
  }

 private:
  std::string _Address;
};

// "PanelClosed" ends the command without a box; "JavaScriptNotification" shows its bytes as text
// first. Other events are ignored, and the result is S_OK in every case.
HRESULT PanelController::HandleEvent(KORCAfrComponentControllerArg* event) {
  const std::string id = event->GetEventID().Str();
  if (id == "PanelClosed") {
    _Command->ClosePanel();
  } else if (id == "JavaScriptNotification") {
    KORBinary bytes;
    KORBoxingOfKORBinary::Unbox(event->GetEventArguments()[1], bytes);
    // The text is built from pointer and length, so it needs no terminating zero.
    _Command->Finish(std::string(reinterpret_cast<const char*>(bytes.getArray()), bytes.getLength()));
  }
  return S_OK;
}

bool IsLive(const char* name) {
  const auto live = KORFrmTestControls::LiveCommands();
  return std::find(live.begin(), live.end(), name) != live.end();
}

}  // namespace

using PanelFlowTest = FrameTest;
using KORFrmJournal::Kind;

TEST_F(PanelFlowTest, ACommandShowsThePanelEndsFromItsEventsAndTheNextOneReusesIt) {
  KORFrmTestControls::StartCommand([] { return new PanelCommand("http://127.0.0.2:1/?page=sharefromkoradev"); }, nullptr);
  PumpEventLoopOnce();
  EXPECT_EQ(KORFrmTestControls::ViewerAddresses(kPanel),
            (std::vector<std::string>{"http://127.0.0.2:1/?page=sharefromkoradev"}));

  KORFrmTestControls::PostNotification(kPanel, "Shared.");
  // The box and the command are both destroyed with a delay, so the loop is turned until neither
  // is listed.
  ASSERT_TRUE(PumpEventLoopUntil([] { return !IsLive("PanelCommand") && !IsLive("Notif"); }));
  const auto boxes = Journal(Kind::Dialog);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Shared.");
  // Ended: only the controller the panel keeps, and its forwarding object, are left.
  EXPECT_EQ(KORLiveObjects::Count(), 2u) << testing::PrintToString(KORLiveObjects::Describe());

  KORFrmTestControls::StartCommand([] { return new PanelCommand("http://127.0.0.3:1/?page=sharefromkoradev"); }, nullptr);
  PumpEventLoopOnce();
  // One component after two commands shows that the panel was reused; the last viewer address is
  // the second command's.
  EXPECT_EQ(KORFrmTestControls::Components(), (std::vector<std::string>{kPanel}));
  EXPECT_EQ(KORFrmTestControls::ViewerAddresses(kPanel).back(), "http://127.0.0.3:1/?page=sharefromkoradev");
  KORFrmTestControls::PostPanelClosed(kPanel);
  ASSERT_TRUE(PumpEventLoopUntil([] { return !IsLive("PanelCommand"); }));
  // Closing the panel shows no box, so the count stays at the one from the first command.
  EXPECT_EQ(Journal(Kind::Dialog).size(), 1u);
  std::vector<std::string> visibility;
  for (const auto& e : Journal(Kind::PanelVisible)) visibility.push_back(e.text);
  EXPECT_EQ(visibility, (std::vector<std::string>{"shown", "hidden", "shown", "hidden"}));
  // Still 2 and not 4: the second command's controller has taken the place of the first.
  EXPECT_EQ(KORLiveObjects::Count(), 2u) << testing::PrintToString(KORLiveObjects::Describe());
}
