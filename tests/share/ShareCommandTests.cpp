// The share command from its start to its end with the scripted viewer: the selection checks,
// the panel and its address, the page's events and every way the command ends.
#include <gtest/gtest.h>

#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORListValKORBaseUnknown_var.h>
#include <LUMPublishCommon/platform/KORBoxingOfKORUnicodeString.h>
#include <LUMPublishCommon/platform/KORCommand.h>
#include <LUMPublishCommon/platform/KORMsgCatalog.h>

#include "LUMPublishCommon/share/KORLUMShareToCommunityCmd.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/objectmodel/KORLiveObjects.h"
#include "host/plm/KORPLMTestControls.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/EventLoopPump.h"
#include "tests/support/ShareFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using Kind = KORFrmJournal::Kind;
using Strings = std::vector<std::string>;

std::string PageOf(const std::string& server) { return server + "?page=sharefromkoradev"; }

// Joins the panel's visibility entries in journal order with a blank after each, so one opening
// and one closing read "shown hidden ", trailing blank included. An empty result means that no
// change was journaled since the last clear. A panel hidden twice would show up as a second
// "hidden ".
std::string Visibility() {
  std::string states;
  for (const auto& e : ShareTest::Journal(Kind::PanelVisible)) states += e.text + " ";
  return states;
}

// The expected text comes from the message catalog under its key, so these tests check which
// message was chosen and do not depend on its wording.
std::string Information(const char* key) {
  return "Information|" + KORMsgCatalog::BuildMessage("KORLUMPublishOnLUMCmd", key).Utf8();
}

}  // namespace

using ShareCommand = ShareTest;

// A selection opens the panel when it holds at most one component, and a document only with
// exactly one supported file. An accepted command must be cancelled to end; a refused one tells
// its notice and ends by itself.
TEST_F(ShareCommand, SelectionChecks) {
  struct Case {
    // Keeps a missing "SelectionList" argument (nullopt) apart from a list that is there but
    // empty; both open the panel.
    std::optional<Strings> selection;
    bool opens;
  } cases[] = {
      {std::nullopt, true},                         // no "SelectionList" argument
      {Strings{}, true},                            // an empty selection
      {Strings{"prd-bicycle"}, true},               // one model
      {Strings{"doc-manual"}, true},                // one document with one supported file
      {Strings{"doc-maintenance"}, true},           // a kind of "Document", not of "Generic Document"
      {Strings{"prd-bicycle", "prt-wheel"}, false}, // two models
      {Strings{"prd-bicycle", "doc-manual"}, false},
      {Strings{"doc-frame-drawings"}, false},       // a document with two files
  };
  for (const Case& c : cases) {
    // Panels and notices of the previous case would otherwise count towards this one, and a
    // refused selection could not be shown to open no panel.
    KORFrmTestControls::Reset();
    std::string what = c.selection ? std::to_string(c.selection->size()) + " object(s)" : "no argument";
    // The label tells cases of equal size apart: the two models give "2 object(s), first
    // prd-bicycle".
    if (c.selection && !c.selection->empty()) what += ", first " + c.selection->front();
    Start(c.selection);
    if (c.opens) {
      EXPECT_TRUE(CommandAlive()) << what;
      EXPECT_EQ(KORFrmTestControls::Components(), Strings{kPanel}) << what;
      EXPECT_TRUE(Notices().empty()) << what;
      Notify("CancelShare=");
    } else {
      EXPECT_EQ(Notices(), Strings{Notice("ErrorSelectionTitle", "ErrorSelectionMessage")}) << what;
      EXPECT_TRUE(KORFrmTestControls::Components().empty()) << what << ": no panel for a refused selection";
    }
    // Stops the whole test on failure, because a command still alive would receive the events
    // meant for the next case.
    ASSERT_TRUE(CommandEnds()) << what;
  }
}

// The list holds a null entry, a boxed string and one model. Counting all three would refuse the
// selection as more than one object; only the model counts, so the command opens. The arguments
// are built by hand because the fixture's Start takes identifiers of product objects only.
TEST_F(ShareCommand, ObjectsThatAreNoComponentsAreNotCounted) {
  KORSmartPtr<KORAfrCommandHeaderArgs> arguments;
  arguments.adopt(new KORAfrCommandHeaderArgs());
  KORListValKORBaseUnknown_var objects;
  objects.Append(KORBaseUnknown_var());
  objects.Append(KORBoxingOfKORUnicodeString::Box("not a component"));
  objects.Append(KORBaseUnknown_var(KORPLMSession::Find("prd-bicycle")));
  arguments->Set("SelectionList", KORBoxingOfKORListValKORBaseUnknown_var::Box(objects));
  KORFrmTestControls::StartCommand([] { return fctCreateKORLUMShareToCommunityCmd(); }, arguments);
  // The checks below look at what the command did in this one turn of the event loop.
  PumpEventLoopOnce();
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(CommandAlive());
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareCommand, HeaderArgumentsAreReadUpToTheFirstWithoutValue) {
  // Two models would be refused; after an argument without value they are never read.
  KORSmartPtr<KORAfrCommandHeaderArgs> arguments;
  arguments.adopt(new KORAfrCommandHeaderArgs());
  KORListValKORBaseUnknown_var objects;
  objects.Append(KORBaseUnknown_var(KORPLMSession::Find("prd-bicycle")));
  objects.Append(KORBaseUnknown_var(KORPLMSession::Find("prt-wheel")));
  // The order of the three arguments is what is tested: "Other" has a value and is passed over,
  // "Empty" has none and ends the reading, so the two models behind it count as no selection and
  // the command opens.
  arguments->Set("Other", KORBoxingOfKORUnicodeString::Box("x"));
  arguments->Set("Empty", KORBaseUnknown_var());
  arguments->Set("SelectionList", KORBoxingOfKORListValKORBaseUnknown_var::Box(objects));
  KORFrmTestControls::StartCommand([] { return fctCreateKORLUMShareToCommunityCmd(); }, arguments);
  PumpEventLoopOnce();
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(CommandAlive());
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

// Two models are refused, which normally opens a notice. Without an application frame there is no
// dialog to wait for, and the command must still end by itself.
TEST_F(ShareCommand, NoticesAreSkippedWithoutFrame) {
  KORFrmTestControls::SetApplicationFramePresent(false);
  Start(Strings{"prd-bicycle", "prt-wheel"});
  EXPECT_TRUE(Journal(Kind::Dialog).empty());
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareCommand, PageAddressRules) {
  const std::string server = community();  // ends with "/"
  // The same server without its final "/", to show that the slash is added before the query.
  const std::string bare = server.substr(0, server.size() - 1);
  struct Case {
    std::optional<std::string> forced;
    std::string url;
    std::string expected;
  } cases[] = {
      {std::nullopt, server, PageOf(server)},
      {bare, server, PageOf(server)},  // the forced address wins and gets its "/"
      {std::nullopt, "", ""},          // no server: an empty address, the panel still shows
  };
  for (const Case& c : cases) {
    KORFrmTestControls::Reset();
    SetEnv("TQOLOER_URL", c.url);
    // The variable must be removed again when a case forces nothing: the address forced in the
    // second case would otherwise still win in the third, where an empty address is expected.
    if (c.forced) SetEnv("TQOLOER_FORCED_URL", *c.forced); else UnsetEnv("TQOLOER_FORCED_URL");
    Start(Strings{"prd-bicycle"});
    const auto addresses = Journal(Kind::PanelAddress);
    // Exactly one address per opening; the assertion also guards the access to the first entry
    // below.
    ASSERT_EQ(addresses.size(), 1u) << c.url;
    EXPECT_EQ(addresses[0].text, c.expected);
    EXPECT_EQ(Visibility(), "shown ");
    Notify("CancelShare=");
    ASSERT_TRUE(CommandEnds()) << c.url;
  }
}

TEST_F(ShareCommand, PlatformChangeShowsTheOtherServersPage) {
  // Set before any platform change is sent, as it is what makes the second server an accepted one.
  // It names no path, yet both "/qolo" and "/" on that host and port are taken.
  SetEnv("TQOLOER_OTHER_URLS", "http://127.0.0.3:8080");
  Start(Strings{"prd-bicycle"});
  Notify("PlatformChange=" + PageEncode(R"({"platform_instance":"http://127.0.0.3:8080/qolo"})"));
  Notify("PlatformChange=" + PageEncode(R"({"platform_instance":"http://127.0.0.3:8080/"})"));
  // A server the host is not configured for: the page stays, the person reads the login error.
  Notify("PlatformChange=" + PageEncode(R"({"platform_instance":"http://127.0.0.4:8080/"})"));
  // Four changes are sent but a single notice is told, for the unlisted 127.0.0.4. The change
  // without a "platform_instance" that follows adds none.
  EXPECT_EQ(Notices(), Strings{Notice("ErrorLoginTitle", "ErrorLoginMessage")});
  Notify("PlatformChange=" + PageEncode("{}"));
  Strings addresses;
  for (const auto& e : Journal(Kind::PanelAddress)) addresses.push_back(e.text);
  // The first address comes from the opening, the next two from the accepted changes, and the
  // last, empty one from the change that names no server. The refused change leaves no entry.
  // "/qolo" gets its "/" before the query is added.
  EXPECT_EQ(addresses, (Strings{PageOf(community()), "http://127.0.0.3:8080/qolo/?page=sharefromkoradev",
                                "http://127.0.0.3:8080/?page=sharefromkoradev", ""}));
  EXPECT_TRUE(CommandAlive()) << "a platform change leaves the command open";
  // A new address is loaded into the panel already on screen, so it is not shown a second time.
  EXPECT_EQ(Visibility(), "shown ");
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareCommand, PanelWithoutLayoutOrWindowIsNotShown) {
  KORFrmTestControls::SetLayoutPresent(false);
  // The returned command is kept because no panel event can reach it later; the test has to ask
  // for its destruction directly.
  KORCommand* withoutLayout = Start(Strings{"prd-bicycle"});
  EXPECT_TRUE(KORFrmTestControls::Components().empty());
  EXPECT_TRUE(CommandAlive()) << "the command stays active without a panel";

  KORFrmTestControls::SetLayoutPresent(true);
  // Both steps are needed to leave the panel without a window: the open ones are closed, and
  // opening a start window is forbidden.
  KORFrmTestControls::CloseAllWindows();
  KORFrmTestControls::SetStartWindowAllowed(false);
  KORCommand* withoutWindow = Start(Strings{"prd-bicycle"});
  EXPECT_TRUE(KORFrmTestControls::Components().empty());
  // No page will ever end them; the frame does when another command takes over.
  withoutLayout->RequestDelayedDestruction();
  // Both commands are alive at this point, the second having been started while the first was
  // still active, so each needs its own request before the wait below.
  withoutWindow->RequestDelayedDestruction();
  EXPECT_TRUE(CommandEnds());

  // With a start window the panel opens.
  KORFrmTestControls::SetStartWindowAllowed(true);
  Start(Strings{"prd-bicycle"});
  EXPECT_EQ(KORFrmTestControls::Components(), Strings{kPanel});
  // All windows were closed above, so the one counted here is the start window opened for this
  // command.
  EXPECT_EQ(KORFrmTestControls::WindowCount(), 1);
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareCommand, EveryWayTheCommandEnds) {
  // Each case posts one event and gives the result the controller must report and the notices the
  // person must see. The failure message is expected only for "success" false together with a
  // message that is not empty; the other "ContentCreated" cases expect the success message. The
  // server's own text, with its markup, appears in none of the expected notices.
  struct Case {
    const char* what;
    std::function<void()> event;
    const char* answer;
    Strings notices;
  } cases[] = {
      {"CancelShare", [this] { Notify("CancelShare=" + PageEncode("{}")); }, "S_OK", {}},
      {"PanelClosed", [] { KORFrmTestControls::PostPanelClosed(kPanel); }, "S_OK", {}},
      {"NavigationError", [] { KORFrmTestControls::PostNavigationError(kPanel, "net::ERR_CONNECTION_REFUSED"); },
       "E_FAIL", {}},
      {"ContentCreated success",
       [this] { Notify("ContentCreated=" + PageEncode(R"({"success":true,"message":"ignored"})")); }, "S_OK",
       {Information("PublicationSucceededMessage")}},
      {"ContentCreated failure",
       [this] { Notify("ContentCreated=" + PageEncode(R"({"success":false,"message":"<b>server text</b>"})")); },
       "S_OK", {Information("PublicationFailedMessage")}},
      {"ContentCreated with a message but no success",
       [this] { Notify("ContentCreated=" + PageEncode(R"({"message":"<b>server text</b>"})")); }, "S_OK",
       {Information("PublicationSucceededMessage")}},
      {"ContentCreated failure without message",
       [this] { Notify("ContentCreated=" + PageEncode(R"({"success":false,"message":""})")); }, "S_OK",
       {Information("PublicationSucceededMessage")}},
      {"ContentCreated that does not parse", [this] { Notify("ContentCreated=not json"); }, "S_OK",
       {Information("PublicationSucceededMessage")}},
  };
  for (const Case& c : cases) {
    KORFrmTestControls::Reset();
    Start(Strings{"prd-bicycle"});
    ASSERT_TRUE(CommandAlive()) << c.what;
    c.event();
    ASSERT_TRUE(CommandEnds()) << c.what;
    // Hidden exactly once, whichever event ended the command.
    EXPECT_EQ(Visibility(), "shown hidden ") << c.what;
    // One event, one controller result. The navigation error is the case that reports "E_FAIL"; a
    // publication that failed still reports "S_OK", since the event itself was handled.
    EXPECT_EQ(KORFrmTestControls::ControllerResults(kPanel), Strings{c.answer}) << c.what;
    EXPECT_EQ(Notices(), c.notices) << c.what;
    // The result notice is a box of its own that also goes.
    for (const auto& e : Journal(Kind::Dialog)) {
      // Cases without a notice have no dialog entry, so these two checks then do not run; the
      // comparison of notices above covers them.
      EXPECT_EQ(e.subject, "Notif");
      EXPECT_EQ(e.style, 0x4004000u);
    }
    EXPECT_FALSE(CommandAlive()) << c.what;
  }
}

TEST_F(ShareCommand, IgnoredEventsLeaveTheCommandOpen) {
  Start(Strings{"prd-bicycle"});
  // Empty bytes, an unknown name, and two known names in the wrong case: event names are matched
  // with regard to case, so "CANCELSHARE" does not cancel.
  for (const char* bytes : {"", "Unknown=" , "startupload={}", "CANCELSHARE="})
    Notify(bytes);
  EXPECT_TRUE(CommandAlive());
  EXPECT_TRUE(Scripts().empty());
  EXPECT_EQ(Visibility(), "shown ");
  Notify("CancelShare=");
  EXPECT_TRUE(CommandEnds());
}

TEST_F(ShareCommand, ResultWithoutFrameStillClosesThePanel) {
  Start(Strings{"prd-bicycle"});
  // Removed only after the start, so that the panel opens normally and just the result notice
  // finds no frame.
  KORFrmTestControls::SetApplicationFramePresent(false);
  Notify("ContentCreated=" + PageEncode(R"({"success":true})"));
  EXPECT_TRUE(CommandEnds());
  EXPECT_TRUE(Journal(Kind::Dialog).empty());
  EXPECT_EQ(Visibility(), "shown hidden ");
}

TEST_F(ShareCommand, ResultWaitsForTheNoticeToBeClosed) {
  // The box stays open until the person answers; the panel closes only then.
  KORFrmTestControls::SetDialogAnswerer([](const KORFrmTestControls::DialogView&) { return std::string(); });
  Start(Strings{"prd-bicycle"});
  // Only posted here, not run: handling it opens the box, which blocks until it is answered. The
  // thread that answers must exist first, and CommandEnds below then turns the loop.
  ASSERT_TRUE(KORFrmTestControls::PostNotification(kPanel, "ContentCreated=" + PageEncode(R"({"success":true})")));
  std::string visibilityWhileOpen;
  bool answered = false;
  // Both threads use this flag while they run, hence atomic. The two plain variables above are
  // written by the thread and read only after the join.
  std::atomic<bool> over{false};
  std::thread person([&] {
    // Longer than the command's own wait: a box that opens at all is answered.
    if (!WaitUntil("the notice", [&] { return over || KORFrmTestControls::OpenDialogCount() > 0; },
                   std::chrono::seconds(20)) || over)
      return;
    // Read before answering, because the answer is what lets the panel be hidden.
    visibilityWhileOpen = Visibility();
    answered = KORFrmTestControls::Answer("OK");
  });
  EXPECT_TRUE(CommandEnds());
  // Releases the thread if the box never opened, so that the join does not have to wait out the 20
  // seconds.
  over = true;
  person.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(visibilityWhileOpen, "shown ");
  EXPECT_EQ(Visibility(), "shown hidden ");
}

TEST_F(ShareCommand, SecondCommandReusesTheHiddenPanel) {
  Start(Strings{"prd-bicycle"});
  Notify("CancelShare=");
  ASSERT_TRUE(CommandEnds());
  // Drops the first command's "shown hidden " and its address, so that the entries below belong to
  // the second command alone.
  KORFrmJournal::Clear();

  Start(Strings{"doc-manual"});
  EXPECT_EQ(KORFrmTestControls::Components(), Strings{kPanel}) << "the same panel, found again";
  const auto addresses = Journal(Kind::PanelAddress);
  // The address is set again although it is the same server as before: a reused panel does not
  // rely on what it last showed.
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0].text, PageOf(community()));
  EXPECT_EQ(Visibility(), "shown ");
  // Its events reach the new command through the new controller.
  Notify("PanelClosed=");  // a notification of that name is no panel event
  // "PanelClosed" ends the command only when the frame reports it, as PostPanelClosed does next;
  // sent by the page it is an unknown notification.
  EXPECT_TRUE(CommandAlive());
  KORFrmTestControls::PostPanelClosed(kPanel);
  EXPECT_TRUE(CommandEnds());
  EXPECT_EQ(Visibility(), "shown hidden ");
}

TEST_F(ShareCommand, EventsAfterTheCommandEndedReachNoCommand) {
  Start(Strings{"prd-bicycle"});
  Notify("CancelShare=");
  ASSERT_TRUE(CommandEnds());
  KORFrmJournal::Clear();
  // The hidden panel keeps the ended command's controller until the next command.
  Notify("StartUpload=" + PageEncode(R"({"platform_instance":")" + community() +
                                     R"(","community_id":"1001","content_type":"model"})"));
  // With a live command this server, which is not among the configured ones, would bring the login
  // error. Its absence from the notices below shows that the event got no further than the
  // controller.
  Notify("PlatformChange=" + PageEncode(R"({"platform_instance":"http://127.0.0.3/"})"));
  Notify("ContentCreated=" + PageEncode(R"({"success":true})"));
  Notify("CancelShare=");
  KORFrmTestControls::PostPanelClosed(kPanel);
  PumpEventLoopOnce();
  KORFrmTestControls::PostNavigationError(kPanel, "gone");
  PumpEventLoopOnce();
  // The page's result is still told; nothing reaches the command that has gone.
  EXPECT_EQ(Notices(), Strings{Information("PublicationSucceededMessage")});
  EXPECT_TRUE(Journal(Kind::Script).empty());
  EXPECT_TRUE(Journal(Kind::PanelAddress).empty());
  EXPECT_TRUE(Journal(Kind::PanelVisible).empty());
  // The "StartUpload" above was complete and valid, so an upload would have been sent had a
  // command still been there to take it.
  EXPECT_EQ(Count("/api/media/addmedia/include_documents/true"), 0u);
  EXPECT_FALSE(CommandAlive());
}

TEST_F(ShareCommand, FinishedCommandsLeaveOnlyThePanel) {
  // The first command leaves the panel with its controller behind; every later command, with
  // its lists, services and simplified objects, leaves nothing more.
  Start(Strings{"prd-bicycle"});
  Notify("CancelShare=");
  ASSERT_TRUE(CommandEnds());
  // Taken after the first command and not before it, since the hidden panel and its controller
  // stay alive by design and would otherwise look like a leak.
  const std::size_t withPanel = KORLiveObjects::Count();

  Start(Strings{"prd-bicycle"});
  StartUpload(community(), "1001", "model");
  ASSERT_EQ(server().media().size(), 1u) << Trace();
  // Makes sure that the upload really created a temporary object; without one the checks on its
  // deletion would prove nothing.
  ASSERT_EQ(KORPLMTestControls::Recorded().Saves.size(), 1u) << "a simplified distiller reference was saved";
  Notify("ContentCreated=" + PageEncode(R"({"success":true})"));
  ASSERT_TRUE(CommandEnds());
  PumpEventLoopOnce();
  EXPECT_EQ(KORLiveObjects::Count(), withPanel);
  ASSERT_EQ(KORPLMTestControls::Recorded().Deletes.size(), 1u);
  EXPECT_EQ(KORPLMTestControls::Recorded().Deletes[0], KORPLMTestControls::Recorded().Saves[0])
      << "the saved distiller reference is deleted from the product data";

  // A model and a document are two objects, so this command goes through the refusal, which must
  // give back its objects as well.
  Start(Strings{"prd-bicycle", "doc-manual"});  // refused at once
  ASSERT_TRUE(CommandEnds());
  PumpEventLoopOnce();
  EXPECT_EQ(KORLiveObjects::Count(), withPanel);
}

namespace {

// The calls and releases on the panel, its viewer, the viewer's "Url" and the controllers, in
// order, as "subject: what".
Strings PanelSteps() {
  Strings steps;
  for (const auto& e : ShareTest::Journal(Kind::Component)) steps.push_back(e.subject + ": " + e.text);
  return steps;
}

}  // namespace

TEST_F(ShareCommand, OpeningThePanelTakesItsStepsInOrder) {
  // Switched on before the start, so that the very first call on the new panel is already in the
  // journal.
  KORFrmTestControls::JournalComponentCalls(true, true);
  Start(Strings{"prd-bicycle"});
  Strings created;
  // The first opening also journals steps of other components, which are left out here. Matching
  // by prefix keeps the panel, its viewer "LUMWebSharePanel/CommunityUrlViewer" and the
  // controller. The second opening below is compared in full.
  for (const std::string& step : PanelSteps())
    if (step.rfind("LUMWebSharePanel", 0) == 0 || step.rfind("KORLUMShareToCommunityController", 0) == 0)
      created.push_back(step);
  // A new panel gets its address before its controller, and no refresh.
  EXPECT_EQ(created, (Strings{
                         "LUMWebSharePanel/CommunityUrlViewer: SetPropertyValue Url",
                         "LUMWebSharePanel/CommunityUrlViewer: Release property Url, 1 left",
                         "LUMWebSharePanel/CommunityUrlViewer: Release, 1 left",
                         "LUMWebSharePanel: AttachController",
                         "KORLUMShareToCommunityController: Release, 1 left",
                         "LUMWebSharePanel: SetVisible 1",
                         "LUMWebSharePanel: AttachObject",
                         "LUMWebSharePanel: Release, 1 left",
                     }));
  Notify("CancelShare=");
  ASSERT_TRUE(CommandEnds());

  KORFrmJournal::Clear();
  Start(Strings{"prd-bicycle"});
  // The hidden panel serves the new command: its controller first, then the address, a refresh,
  // and only then is it shown.
  EXPECT_EQ(PanelSteps(), (Strings{
                              "LUMWebSharePanel: AttachController",
                              "KORLUMShareToCommunityController: Release, 0 left",  // the ended command's
                              "KORLUMShareToCommunityController: Release, 1 left",  // the panel keeps the new one
                              "LUMWebSharePanel/CommunityUrlViewer: SetPropertyValue Url",
                              "LUMWebSharePanel/CommunityUrlViewer: Release property Url, 1 left",
                              "LUMWebSharePanel/CommunityUrlViewer: Release, 1 left",
                              "LUMWebSharePanel: RefreshComponent",
                              "LUMWebSharePanel: SetVisible 1",
                              "LUMWebSharePanel: AttachObject",
                              "LUMWebSharePanel: Release, 1 left",
                          }));
  Notify("CancelShare=");
  ASSERT_TRUE(CommandEnds());
}

TEST_F(ShareCommand, EndingReleasesItsListsThenItsServicesThenDeletesItsTemporaryObjects) {
  Start(Strings{"prd-bicycle"});
  StartUpload(community(), "1001", "model");
  // Besides checking the upload, this guards the access to the first saved entry below.
  ASSERT_EQ(KORPLMTestControls::Recorded().Saves.size(), 1u) << Trace();
  // Started after the upload, so that releases made during the export and the transfer stay out
  // and the order holds only what the ending does.
  KORPLMTestControls::RecordReleases();
  Notify("ContentCreated=" + PageEncode(R"({"success":true})"));
  ASSERT_TRUE(CommandEnds());
  const std::string temporary = KORPLMTestControls::Recorded().Saves[0].at(0);
  // The delete service runs before the lists let go of the temporary object, so the object is
  // still referenced while it is removed from the product data. Its identifier is only known from
  // the recorded save, which is why the expected order is put together from it. The services go
  // before the deletion, and the selected model goes last.
  EXPECT_EQ(KORPLMTestControls::Recorded().ReleaseOrder,
            (Strings{"release prd-bicycle",  // the models' list
                     "release SimplificationServices", "release AdvSimplificationServices",
                     "release AbstractionGenerator",
                     // the delete service's out list, its record, the temporary objects' list
                     "delete " + temporary, "release " + temporary, "release " + temporary, "release " + temporary,
                     "release " + temporary,
                     "release prd-bicycle"}))  // the selection list, with the other members
      << "saved " << temporary;
}
