// Components from description files, the web panel with the scripted viewer, events to the
// attached controller, the layout and its start window.
#include <LUMPublishCommon/platform/KORAdapterCAfrComponentController.h>
#include <LUMPublishCommon/platform/KORAfrCreateorGetStartWindow.h>
#include <LUMPublishCommon/platform/KORAfrPropertyBundle.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCAfrComponentServices.h>
#include <LUMPublishCommon/platform/KORFrmLayout.h>
#include <LUMPublishCommon/platform/KORFrmWindow.h>
#include <LUMPublishCommon/platform/KORICAfrComponent.h>
#include <LUMPublishCommon/platform/KORICAfrComponentController.h>
#include <LUMPublishCommon/platform/KORICAfrProperty.h>
#include <LUMPublishCommon/platform/KORICAfrUrlViewer.h>

#include <string>
#include <vector>

#include "host/frame/KORFrmTestControls.h"
#include "host/frame/viewers/KORUrlViewerBackend.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/system/KOREventLoop.h"
#include "tests/frame/FrameFixture.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/RecordingController.h"
#include "tests/support/TempDir.h"

namespace {

const char* const kPanelFile = "KORLUMShareToCommunityUrlViewer.xml";
const char* const kPanel = "LUMWebSharePanel";

// The caller owns the reference it gets and must release it. The check inside ties the two answers
// together: a success code comes with a component, a failure code with null.
KORICAfrComponent* Instantiate(const char* file = kPanelFile, const char* component = "CommunityUrlViewer",
                               const char* instance = kPanel) {
  KORICAfrComponent* panel = nullptr;
  const HRESULT hr = KORCAfrComponentServices::KORCAfrInstantiateComponent(file, component, instance, panel);
  EXPECT_EQ(hr >= 0, panel != nullptr);
  return panel;
}

// Takes over the caller's reference to the controller. Once the component is attached it keeps the
// controller through the forwarding object, so the Release at the end leaves that hold as the one
// that keeps it alive.
void Attach(KORICAfrComponent* component, KORAdapterCAfrComponentController* controller) {
  KORICAfrComponentController_var handle = controller;  // the forwarding object
  ASSERT_TRUE(handle);
  component->AttachController(handle);
  controller->Release();
}

// Sets the address the long way: the viewer is a child of the panel, the address is a property of
// the viewer, and the value must be a boxed text. Property and viewer each come with a reference,
// which is given back at the end.
void SetUrl(KORICAfrComponent* panel, const char* address) {
  KORICAfrComponent* viewer = nullptr;
  ASSERT_GE(panel->GetChildComponent(viewer, "CommunityUrlViewer"), 0);
  KORICAfrProperty* url = nullptr;
  ASSERT_GE(viewer->GetComponentProperty("Url", url), 0);
  EXPECT_GE(url->SetPropertyValue(KORBoxingOfKORUnicodeString::Box(address), 0), 0);
  url->Release();
  viewer->Release();
}

}  // namespace

using ComponentTest = FrameTest;
using KORFrmJournal::Kind;

TEST_F(ComponentTest, TheSharePanelIsBuiltFromItsDescriptionFileAndFoundAgainByName) {
  KORICAfrComponent* panel = Instantiate();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->IsVisible(), 0);  // hidden until shown
  EXPECT_EQ(KORFrmTestControls::Components(), (std::vector<std::string>{kPanel}));
  EXPECT_EQ(KORFrmTestControls::ViewerKind(kPanel), "scripted");  // the setting wins over the file

  KORICAfrComponent* found = nullptr;
  ASSERT_GE(KORCAfrComponentServices::KORCAfrGetComponent(kPanel, found), 0);
  EXPECT_EQ(found, panel);
  // Looking a component up by name adds a reference of its own, although the pointer is the same,
  // so it is released separately from panel.
  found->Release();

  KORICAfrComponent* viewer = nullptr;
  ASSERT_GE(panel->GetChildComponent(viewer, "CommunityUrlViewer"), 0);
  // The child is one object seen through two interfaces: the component one gives its properties,
  // and this one runs its scripts.
  KORICAfrUrlViewer_var urlViewer = viewer;
  EXPECT_TRUE(urlViewer);
  KORICAfrProperty* property = nullptr;
  // Failure codes are negative, so "less than 0" means refused. The pointer stays null after a
  // refusal, and there is nothing to release.
  EXPECT_LT(viewer->GetComponentProperty("NoSuchProperty", property), 0);
  EXPECT_EQ(property, nullptr);
  EXPECT_GE(viewer->GetComponentProperty("Url", property), 0);
  EXPECT_EQ(property->SetPropertyValue(KORBaseUnknown_var(), 0), E_INVALIDARG);  // not a text
  property->Release();
  viewer->Release();
  KORICAfrComponent* none = nullptr;
  EXPECT_LT(panel->GetChildComponent(none, "Other"), 0);
  EXPECT_EQ(none, nullptr);

  // A second instance under the same name is refused; the first stays.
  KORICAfrComponent* again = nullptr;
  EXPECT_LT(KORCAfrComponentServices::KORCAfrInstantiateComponent(kPanelFile, "CommunityUrlViewer", kPanel, again), 0);
  EXPECT_EQ(again, nullptr);
  panel->Release();
  // The registered panel lives until the process ends: not counted as left behind.
  EXPECT_EQ(KORLiveObjects::Count(), 0u) << testing::PrintToString(KORLiveObjects::Describe());
}

TEST_F(ComponentTest, DescriptionFilesThatCannotGiveTheComponentGiveNone) {
  TempDir resources;
  resources.write("components/Broken.xml", "<components><component name=\"P\">");
  // The component asked for, P, has a name; its nameless child is enough to spoil the whole file.
  resources.write("components/Nameless.xml", "<components><component name=\"P\"><component/></component></components>");
  ScopedEnv folder("KOR_RESOURCES", resources.str());
  struct Case {
    const char* file;
    const char* component;
  } cases[] = {{"Missing.xml", "P"},
               {"Broken.xml", "P"},
               {"Nameless.xml", "P"},
               {kPanelFile, "NoSuchComponent"},
               {"../components/Broken.xml", "P"},
               {"..", "P"}};
  for (const Case& c : cases) {
    KORICAfrComponent* component = nullptr;
    EXPECT_LT(KORCAfrComponentServices::KORCAfrInstantiateComponent(c.file, c.component, "X", component), 0) << c.file;
    EXPECT_EQ(component, nullptr) << c.file;
  }
  EXPECT_TRUE(KORFrmTestControls::Components().empty());
  // Each refusal leaves exactly one entry in the journal, so six cases give six entries.
  EXPECT_EQ(Journal(Kind::Component).size(), std::size(cases));
}

TEST_F(ComponentTest, ComponentsNestedDeeperThanTheHostReadsAreRefusedInWords) {
  TempDir resources;
  // Builds one chain, each component inside the one before: nested(2) gives C0 holding C1. The
  // closing tags are collected apart because they must all follow the last opening one.
  auto nested = [](int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
      open += "<component name=\"C" + std::to_string(i) + "\">";
      close += "</component>";
    }
    return "<components>" + open + close + "</components>";
  };
  // A reader that went one call deeper for each level could run out of stack on 50000 of them. The
  // refusal has to come back as a failure code and a journal entry, with the process still
  // running.
  resources.write("components/Deep.xml", nested(50000));
  resources.write("components/Layout.xml", nested(12));
  ScopedEnv folder("KOR_RESOURCES", resources.str());
  KORICAfrComponent* component = nullptr;
  EXPECT_LT(KORCAfrComponentServices::KORCAfrInstantiateComponent("Deep.xml", "C0", "Deep", component), 0);
  EXPECT_EQ(component, nullptr);
  ASSERT_FALSE(Journal(Kind::Component).empty());
  EXPECT_EQ(Journal(Kind::Component).back().text, "not created: components nested more than 64 levels deep");
  // A layout of ordinary depth is still built.
  EXPECT_GE(KORCAfrComponentServices::KORCAfrInstantiateComponent("Layout.xml", "C0", "Layout", component), 0);
  ASSERT_NE(component, nullptr);
  component->Release();
}

// The same steps are read from two places: the viewer's own lists hold what reached it, and the
// journal holds what a person would notice. They differ for the empty address and the empty
// script.
TEST_F(ComponentTest, TheViewerShowsItsAddressRunsScriptsAndIsJournaled) {
  KORICAfrComponent* panel = Instantiate();
  ASSERT_NE(panel, nullptr);
  KORICAfrComponent* viewer = nullptr;
  panel->GetChildComponent(viewer, "CommunityUrlViewer");
  KORICAfrUrlViewer_var urlViewer = viewer;
  EXPECT_EQ(urlViewer->ExecuteJavaScript("early();"), E_FAIL);  // no page yet

  SetUrl(panel, "http://127.0.0.2:8080/?page=sharefromkoradev");
  // An empty address is a valid one: the viewer is sent to "about:blank", while the journal keeps
  // the empty text as it was set.
  SetUrl(panel, "");
  panel->SetVisible(1);
  // The child was never shown itself; its answer follows the panel.
  EXPECT_EQ(viewer->IsVisible(), 1);
  EXPECT_GE(urlViewer->ExecuteJavaScript("uploadDone(\"1\",\"2\",\"3\");"), 0);
  EXPECT_GE(urlViewer->ExecuteJavaScript(""), 0);
  panel->SetVisible(0);
  // Hiding a hidden panel is accepted but changes nothing, so it adds no entry to the journal.
  panel->SetVisible(0);

  EXPECT_EQ(KORFrmTestControls::ViewerAddresses(kPanel),
            (std::vector<std::string>{"http://127.0.0.2:8080/?page=sharefromkoradev", "about:blank"}));
  EXPECT_EQ(KORFrmTestControls::ViewerScripts(kPanel), (std::vector<std::string>{"uploadDone(\"1\",\"2\",\"3\");", ""}));
  const auto addresses = Journal(Kind::PanelAddress);
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_EQ(addresses[0].subject, "LUMWebSharePanel/CommunityUrlViewer");
  EXPECT_EQ(addresses[1].text, "");
  const auto scripts = Journal(Kind::Script);  // the empty one runs nothing
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].text, "uploadDone(\"1\",\"2\",\"3\");");
  const auto visible = Journal(Kind::PanelVisible);  // changes only
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0].text, "shown");
  EXPECT_EQ(visible[1].text, "hidden");
  viewer->Release();
  panel->Release();
}

TEST_F(ComponentTest, PageEventsReachTheAttachedControllerFromTheBaseLevelOnly) {
  KORICAfrComponent* panel = Instantiate();
  ASSERT_NE(panel, nullptr);
  SetUrl(panel, "http://127.0.0.2:1/");
  std::vector<std::string> heard;
  Attach(panel, new RecordingController(heard));

  // The length is given because the text holds a zero byte, where a plain C string would end. The
  // readable part has 29 bytes, and the zero and 0xff make 31.
  const std::string bytes("StartUpload=%7B%22a%22%3A1%7D\0\xff", 31);
  ASSERT_TRUE(KORFrmTestControls::PostNotification(kPanel, bytes));
  ASSERT_TRUE(KORFrmTestControls::PostNavigationError(kPanel, "net::ERR_CONNECTION_REFUSED"));
  ASSERT_TRUE(KORFrmTestControls::PostPanelClosed(kPanel));
  {
    // All three events are posted before this turn. A nested turn, as during a transfer, must
    // leave them waiting so that the controller is not called in the middle of other work.
    KOREventLoop::NestedTurn transfer(KOREventLoop::Main());
    PumpEventLoopOnce();
  }
  EXPECT_TRUE(heard.empty());
  PumpEventLoopOnce();
  // The events arrive in the order they were posted, all in one turn of the loop.
  EXPECT_EQ(heard, (std::vector<std::string>{"JavaScriptNotification[" + bytes + "]",
                                             "NavigationError<net::ERR_CONNECTION_REFUSED>", "PanelClosed"}));
  EXPECT_EQ(KORFrmTestControls::ControllerResults(kPanel), (std::vector<std::string>{"S_OK", "S_OK", "S_OK"}));

  // Any bytes, of any size, arrive as they were sent.
  std::string large(1 << 20, '\0');
  // A fixed start gives the same bytes in each run. The unsigned arithmetic wraps by definition,
  // and each byte is taken from bits 16 to 23 of the state.
  unsigned state = 12345;
  for (char& c : large) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  heard.clear();
  KORFrmTestControls::PostNotification(kPanel, large);
  PumpEventLoopOnce();
  ASSERT_EQ(heard.size(), 1u);
  // Compared inside EXPECT_TRUE, so a failure does not print a megabyte of bytes twice.
  EXPECT_TRUE(heard[0] == "JavaScriptNotification[" + large + "]");
  panel->Release();
}

TEST_F(ComponentTest, ANewControllerReplacesTheOldOneWhichGoes) {
  KORICAfrComponent* panel = Instantiate();
  ASSERT_NE(panel, nullptr);
  SetUrl(panel, "http://127.0.0.2:1/");
  std::vector<std::string> first, second;
  Attach(panel, new RecordingController(first));
  const std::size_t withOne = KORLiveObjects::Count();  // the controller and its forwarding object
  EXPECT_EQ(withOne, 2u) << testing::PrintToString(KORLiveObjects::Describe());
  // The new controller answers E_FAIL, so the results further down also show which of the two was
  // asked.
  Attach(panel, new RecordingController(second, E_FAIL));
  // The count is the same after two more objects were made, so the first controller and its
  // forwarding object are both gone.
  EXPECT_EQ(KORLiveObjects::Count(), withOne);
  KORFrmTestControls::PostPanelClosed(kPanel);
  PumpEventLoopOnce();
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (std::vector<std::string>{"PanelClosed"}));
  EXPECT_EQ(KORFrmTestControls::ControllerResults(kPanel), (std::vector<std::string>{"E_FAIL"}));

  // Without a controller an event is dropped, and told in the journal.
  panel->AttachController(nullptr);
  // Attaching null lets go of the last controller, and its forwarding object goes with it.
  EXPECT_EQ(KORLiveObjects::Count(), 0u);
  KORFrmTestControls::PostPanelClosed(kPanel);
  PumpEventLoopOnce();
  EXPECT_EQ(Journal(Kind::Component).back().text, "event PanelClosed dropped: no controller");
  panel->Release();
}

TEST_F(ComponentTest, TheJournalTellsTheCallsAndReleasesOnlyWhenAsked) {
  KORICAfrComponent* panel = Instantiate();
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> heard;
  // Plays the same calls each time and returns what they left in the journal. Clearing first keeps
  // the rounds apart, but the controller attached in one round stays on the panel until the next
  // round replaces it.
  auto play = [&] {
    KORFrmJournal::Clear();
    Attach(panel, new RecordingController(heard));
    SetUrl(panel, "http://127.0.0.2:1/");
    panel->RefreshComponent();
    panel->SetVisible(1);
    // The object is null, and the call still counts as a call and is told in the journal.
    panel->AttachObject(KORBaseUnknown_var());
    std::vector<std::string> steps;
    for (const auto& e : Journal(Kind::Component)) steps.push_back(e.subject + ": " + e.text);
    return steps;
  };
  EXPECT_TRUE(play().empty()) << "a person's transcript shows no calls";
  KORFrmTestControls::JournalComponentCalls(true);
  EXPECT_EQ(play(), (std::vector<std::string>{
                        "LUMWebSharePanel: AttachController",
                        "LUMWebSharePanel/CommunityUrlViewer: SetPropertyValue Url",
                        "LUMWebSharePanel: RefreshComponent",
                        "LUMWebSharePanel: SetVisible 1",
                        "LUMWebSharePanel: AttachObject",
                    }));
  // The second flag adds the releases. They show the order inside SetUrl, property before viewer,
  // and each ends with "1 left" because the panel still holds its child.
  KORFrmTestControls::JournalComponentCalls(true, true);
  EXPECT_EQ(play(), (std::vector<std::string>{
                        "LUMWebSharePanel: AttachController",
                        "KORAdapterCAfrComponentController: Release, 0 left",  // the one attached before goes
                        "KORAdapterCAfrComponentController: Release, 1 left",  // the panel holds the new one
                        "LUMWebSharePanel/CommunityUrlViewer: SetPropertyValue Url",
                        "LUMWebSharePanel/CommunityUrlViewer: Release property Url, 1 left",
                        "LUMWebSharePanel/CommunityUrlViewer: Release, 1 left",
                        "LUMWebSharePanel: RefreshComponent",
                        "LUMWebSharePanel: SetVisible 1",
                        "LUMWebSharePanel: AttachObject",
                    }));
  panel->Release();
}

TEST_F(ComponentTest, EventsForAPanelThatWentAreDropped) {
  KORICAfrComponent* panel = Instantiate();
  ASSERT_NE(panel, nullptr);
  SetUrl(panel, "http://127.0.0.2:1/");
  std::vector<std::string> heard;
  Attach(panel, new RecordingController(heard));
  // The event is only queued here; the panel goes before the loop turns, so delivery finds nobody
  // to tell.
  KORFrmTestControls::PostNotification(kPanel, "CancelShare=");
  panel->Release();
  // Releasing the test's reference is not enough, since a registered panel lives on without it. It
  // has to be removed for the event to lose its target.
  KORFrmTestControls::RemoveAllComponents();
  PumpEventLoopOnce();
  EXPECT_TRUE(heard.empty());
  // With no panel of that name, posting itself answers false.
  EXPECT_FALSE(KORFrmTestControls::PostPanelClosed(kPanel));
}

TEST_F(ComponentTest, AViewerKindThatCannotStartIsAPageThatDidNotLoad) {
  TempDir resources;
  resources.write("components/Panel.xml",
                  "<components><component name=\"P\"><component name=\"CommunityUrlViewer\" kind=\"UrlViewer\" "
                  "viewer=\"nosuchviewer\"><property name=\"Url\"/></component></component></components>");
  ScopedEnv folder("KOR_RESOURCES", resources.str());
  // Without this the viewer named by the environment would win over the one in the file.
  ScopedEnv kind("KOR_URL_VIEWER", std::nullopt);  // the file decides
  KORICAfrComponent* panel = Instantiate("Panel.xml", "P", "Other");
  // Building the panel succeeds even though its viewer cannot start. The failure is told later, as
  // a navigation error, once an address is set and the loop turns.
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(KORFrmTestControls::ViewerKind("Other"), "nosuchviewer");
  std::vector<std::string> heard;
  Attach(panel, new RecordingController(heard));
  SetUrl(panel, "http://127.0.0.2:1/");
  PumpEventLoopOnce();
  ASSERT_EQ(heard.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the message is left open.
  EXPECT_EQ(heard[0].rfind("NavigationError<the web viewer \"nosuchviewer\" could not start: no web viewer", 0), 0u)
      << heard[0];
  panel->Release();
}

TEST_F(ComponentTest, AViewerThatStoppedIsStartedAgainOnceThenThePageDidNotLoad) {
  // Backends that cannot show a page while `failures` lasts, as a browser that died does.
  static int failures = 0;
  // Both counters are static because a local class and a lambda without captures cannot reach the
  // test's ordinary variables.
  static int made = 0;
  struct Stopped : KORUrlViewerBackend {
    // Compares first and then counts down. With failures at 1 the first call sees 1 and fails, and
    // the next sees 0 and succeeds.
    bool Navigate(const std::string&) override { return failures-- <= 0; }
    bool ExecuteJavaScript(const std::string&) override { return true; }
  };
  KORUrlViewerBackends::Register("stopping", [](auto, auto, std::string&) -> std::unique_ptr<KORUrlViewerBackend> {
    ++made;
    return std::make_unique<Stopped>();
  });
  ScopedEnv kind("KOR_URL_VIEWER", "stopping");
  KORICAfrComponent* panel = Instantiate();
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> heard;
  Attach(panel, new RecordingController(heard));

  failures = 1;  // the first one fails, its replacement shows the page
  SetUrl(panel, "http://127.0.0.2:1/");
  PumpEventLoopOnce();
  // Two were made: the first, which failed, and its replacement, which showed the page. The
  // controller hears nothing of it.
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(Journal(Kind::Viewer).back().text, "the web viewer stopped; starting it again");

  failures = 2;  // neither does
  SetUrl(panel, "http://127.0.0.2:1/");
  PumpEventLoopOnce();
  // The viewer left from before fails with the counter at 2, its one replacement fails at 1, and
  // no further one is tried. That makes three in all, and this time the controller is told.
  EXPECT_EQ(made, 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"NavigationError<the web viewer \"stopping\" could not start: it does not "
                                             "show pages>"}));
  panel->Release();
}

TEST_F(ComponentTest, ChildItemsArePlacedAfterTheirReferenceAndKeepTheirCommand) {
  KORICAfrComponent* panel = Instantiate();
  ASSERT_NE(panel, nullptr);
  KORAfrPropertyBundle properties;
  properties.PutKORString("Command", "KORLUMShareToCommunityHdr");
  // Starts at a value other than 0, so the check after the call proves that the call wrote it.
  unsigned char flag = 7;
  KORICAfrComponent* item = nullptr;
  ASSERT_GE(panel->CreateChildComponent(item, "KORCmdStarter", "Share", "", flag, &properties), 0);
  EXPECT_EQ(flag, 0);
  item->Release();
  ASSERT_GE(panel->CreateChildComponent(item, "KORCmdSeparator", "Sep", "CommunityUrlViewer", flag, nullptr), 0);
  item->Release();
  // A child needs a name. After this refusal item is neither used nor released, as its last
  // reference was already given back.
  EXPECT_LT(panel->CreateChildComponent(item, "", "Nameless", "", flag, nullptr), 0);

  KORICAfrComponent* share = nullptr;
  ASSERT_GE(panel->GetChildComponent(share, "Share"), 0);
  KORICAfrProperty* command = nullptr;
  ASSERT_GE(share->GetComponentProperty("Command", command), 0);
  // Reads the text back the way a caller would: the property gives a boxed value, and unboxing it
  // gives the text that went in through the bundle.
  KORBaseUnknown_var value;
  command->GetPropertyValue(value);
  KORUnicodeString text;
  KORBoxingOfKORUnicodeString::Unbox(value, text);
  EXPECT_EQ(text.Utf8(), "KORLUMShareToCommunityHdr");
  command->Release();
  share->Release();
  // The variable still holds a reference to the boxed text. It is dropped here, so that the value
  // is not held when live objects are counted.
  value = nullptr;
  panel->Release();
  // Items of a registered panel live with it.
  EXPECT_EQ(KORLiveObjects::Count(), 0u) << testing::PrintToString(KORLiveObjects::Describe());
}

TEST_F(ComponentTest, TheLayoutGivesAStartWindowWhenItHasNone) {
  KORFrmLayout* layout = KORFrmLayout::GetCurrentLayout();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->GetWindowList(0, 0).Size(), 1);
  KORFrmTestControls::CloseAllWindows();
  EXPECT_EQ(layout->GetWindowList(0, 0).Size(), 0);

  // With no window left and none allowed to be made, the call must fail and leave the pointer
  // null.
  KORFrmTestControls::SetStartWindowAllowed(false);
  KORFrmWindow* window = nullptr;
  EXPECT_LT(KORAfrCreateorGetStartWindow(window), 0);
  EXPECT_EQ(window, nullptr);
  KORFrmTestControls::SetStartWindowAllowed(true);
  ASSERT_GE(KORAfrCreateorGetStartWindow(window), 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetName().Str(), "StartWindow");
  // Each successful call gives a reference to release, whether the window was made or found. The
  // layout keeps its own window, as the list below still has one.
  window->Release();
  EXPECT_EQ(layout->GetWindowList(0, 0).Size(), 1);
  ASSERT_GE(KORAfrCreateorGetStartWindow(window), 0);  // the same one again
  window->Release();
  // The second request made no second window.
  EXPECT_EQ(KORFrmTestControls::WindowCount(), 1);

  KORFrmTestControls::SetLayoutPresent(false);
  EXPECT_EQ(KORFrmLayout::GetCurrentLayout(), nullptr);
  // Fails although start windows are allowed again, because there is no layout to hold one.
  EXPECT_LT(KORAfrCreateorGetStartWindow(window), 0);
}
