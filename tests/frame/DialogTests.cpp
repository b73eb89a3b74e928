// The application frame: notification boxes and their modal loop, the busy cursor, the journal.
#include <LUMPublishCommon/platform/KORApplicationFrame.h>
#include <LUMPublishCommon/platform/KORDialog.h>
#include <LUMPublishCommon/platform/KORDlgNotify.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/frame/KORFrmTestControls.h"
#include "host/system/KOREventLoop.h"
#include "tests/frame/FrameFixture.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/EventLoopPump.h"

using DialogTest = FrameTest;
using KORFrmJournal::Kind;

// This test installs no answerer, so DisplayBlocked gets the default answer "Close" and returns
// without anything having to close the box.
TEST_F(DialogTest, ABoxIsJournaledAndClosesAtOnceByDefault) {
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->GetMainWindow(), nullptr);
  auto* box = new KORDlgNotify(frame->GetMainWindow(), "PublishOnQoLoCmdInvalidSelectionError", KORDlgNfyError);
  EXPECT_EQ(box->DisplayBlocked("Select exactly one product.", "Cannot share").Str(), "Close");
  // The test never deletes the box itself: it requests destruction, then turns the loop once
  // before reading the journal and the open count.
  box->RequestDelayedDestruction();
  PumpEventLoopOnce();

  const auto shown = Journal(Kind::Dialog);
  // Fatal on a mismatch, because shown[0] is indexed right below.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].subject, "PublishOnQoLoCmdInvalidSelectionError");
  EXPECT_EQ(shown[0].title, "Cannot share");
  EXPECT_EQ(shown[0].text, "Select exactly one product.");
  EXPECT_EQ(shown[0].style, 0x10000000u);
  EXPECT_EQ(KORFrmJournal::Describe(shown[0]),
            "dialog PublishOnQoLoCmdInvalidSelectionError [error] Cannot share: Select exactly one product.");
  EXPECT_EQ(Journal(Kind::DialogClosed).size(), 1u);
  EXPECT_EQ(KORFrmTestControls::OpenDialogCount(), 0);
}

TEST_F(DialogTest, AnOpenBoxKeepsTheHostTurningWhileModuleWaitsUntilItCloses) {
  // An empty answer leaves the box open, so DisplayBlocked on "Notif" returns only once something
  // calls Answer.
  KORFrmTestControls::SetDialogAnswerer([](const KORFrmTestControls::DialogView& view) {
    return view.name == "Quick" ? std::string("OK") : std::string();  // "Notif" stays open
  });
  std::vector<std::string> order;
  KOREventLoop& loop = KOREventLoop::Main();
  // Posted first but expected last: ordinary posted work is held back while the box is open and
  // runs only after DisplayBlocked has returned.
  loop.Post([&] { order.push_back("module work"); });
  // The host's own work runs during the modal loop; it answers the box.
  loop.PostHostWork([&] {
    order.push_back("host work");
    EXPECT_EQ(KORFrmTestControls::OpenDialogCount(), 1);
    EXPECT_TRUE(KORFrmTestControls::Answer("OK"));
  });
  auto* box = new KORDlgNotify(KORApplicationFrame::GetFrame()->GetMainWindow(), "Notif", 0x4004000);
  // The argument is evaluated before push_back runs, so "host work", added inside the modal loop,
  // lands ahead of the "OK" it produced.
  order.push_back(box->DisplayBlocked("Shared.", "Information").Str());
  box->RequestDelayedDestruction();
  PumpEventLoopOnce();
  EXPECT_EQ(order, (std::vector<std::string>{"host work", "OK", "module work"}));

  // Answered from another thread, as korhost's terminal does.
  auto* waiting = new KORDlgNotify(nullptr, "Notif", KORDlgNfyInformation);
  // Lets the thread stop waiting if DisplayBlocked returns without the box being seen open;
  // otherwise join would sit out the 20 seconds.
  std::atomic<bool> returned{false};
  // Started before DisplayBlocked, which blocks the test's own thread until an answer comes.
  std::thread person([&] {
    // The box waits for this answer: a box that opens at all is answered.
    if (WaitUntil("the box", [&] { return returned || KORFrmTestControls::OpenDialogCount() > 0; },
                  std::chrono::seconds(20)) && !returned)
      KORFrmTestControls::Answer("Close");
  });
  EXPECT_EQ(waiting->DisplayBlocked("Again.", "Information").Str(), "Close");
  returned = true;
  person.join();
  waiting->RequestDelayedDestruction();

  // The answerer returns "OK" for this name, so the box closes with no thread or posted work to
  // help it.
  auto* quick = new KORDlgNotify(nullptr, "Quick", KORDlgNfyInformation);
  EXPECT_EQ(quick->DisplayBlocked("", "").Str(), "OK");
  quick->RequestDelayedDestruction();
  EXPECT_FALSE(KORFrmTestControls::Answer("OK"));  // nothing open
  PumpEventLoopOnce();
}

TEST_F(DialogTest, WithoutAFrameThereIsNoFrameAndTheBusyCursorEndsAtTheBaseLevel) {
  KORFrmTestControls::SetApplicationFramePresent(false);
  EXPECT_EQ(KORApplicationFrame::GetFrame(), nullptr);
  // The frame must be back before the calls below dereference GetFrame().
  KORFrmTestControls::SetApplicationFramePresent(true);

  KORApplicationFrame::GetFrame()->SetBusyCursor();
  KORApplicationFrame::GetFrame()->SetBusyCursor();
  EXPECT_TRUE(KORFrmTestControls::IsBusyCursorOn());
  {
    // While this object lives the loop counts as nested, so the pump inside leaves the cursor on;
    // the same pump after the scope turns it off.
    KOREventLoop::NestedTurn transfer(KOREventLoop::Main());
    PumpEventLoopOnce();
    EXPECT_TRUE(KORFrmTestControls::IsBusyCursorOn());
  }
  PumpEventLoopOnce();
  EXPECT_FALSE(KORFrmTestControls::IsBusyCursorOn());
  const auto cursor = Journal(Kind::BusyCursor);
  // Two SetBusyCursor calls but one "on": only a change of state is journaled, and a single "off"
  // ends both.
  ASSERT_EQ(cursor.size(), 2u);
  EXPECT_EQ(cursor[0].text, "on");
  EXPECT_EQ(cursor[1].text, "off");
}

TEST_F(DialogTest, TheJournalSinkSeesEveryEntryAsItHappens) {
  std::vector<std::string> printed;
  KORFrmJournal::SetSink([&](const KORFrmJournal::Entry& e) { printed.push_back(KORFrmJournal::Describe(e)); });
  auto* box = new KORDlgNotify(nullptr, "Notif", 0x4004000);
  box->DisplayBlocked("Your content was shared.", "Information");
  box->RequestDelayedDestruction();
  // The sink holds a reference to the local vector, so it is removed before the test ends.
  KORFrmJournal::SetSink(nullptr);
  PumpEventLoopOnce();
  // Style 0x4004000 reads as "information,OK", yet the default answer is still "Close": it does
  // not follow the buttons in the style.
  EXPECT_EQ(printed, (std::vector<std::string>{"dialog Notif [information,OK] Information: Your content was shared.",
                                               "dialog Notif closed with Close"}));
}
