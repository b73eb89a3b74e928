/*
 * Plays a person's part in the share page by running small scripts in the panel's browser and
 * pumping the event loop while waiting. SetUp selects the Chromium viewer and installs the dialog
 * answerer before a test starts a share. Browser() finds the browser behind the panel; Page runs
 * one script and reports a failure, and Pick and Click build on it. PageShows repeats a probe
 * until it holds, and SharePageReady uses it to tell when choices can be made.
 */
#include "tests/e2e/SharePageFixture.h"

#include <nlohmann/json.hpp>

#include <LUMPublishCommon/platform/KORMsgCatalog.h>

#include "host/frame/viewers/chromium/KORChromiumUrlViewer.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/EventLoopPump.h"

// A JSON string is also a JavaScript literal, so quotes and backslashes in the text cannot end it
// early: a"b becomes "a\"b". dump throws on text that is not valid UTF-8.
std::string JsLiteral(const std::string& text) { return nlohmann::json(text).dump(); }

// SetUp reads the second address with at(1), which throws unless this option gave the server a
// second instance.
void SharePageTest::Configure(devserver::Options& options) { options.secondCommunity = true; }

void SharePageTest::SetUp() {
  ShareTest::SetUp();
  // A fatal assertion leaves only the base SetUp, not this one, and the lines below need a running
  // server.
  if (HasFatalFailure()) return;
  SetEnv("KOR_URL_VIEWER", "chromium");
  // The page offers both instances; the host is configured for the second one too.
  SetEnv("TQOLOER_OTHER_URLS", server().communityUrls().at(1));
  KORFrmTestControls::SetDialogAnswerer([this](const KORFrmTestControls::DialogView& view) {
    _Dialogs.push_back(view);
    return std::string("OK");
  });
}

void SharePageTest::TearDown() {
  ShareTest::TearDown();  // the panel goes, and its browser with it
}

KORChromiumBrowser* SharePageTest::Browser() {
  // The cast gives null both for no backend and for a viewer of another kind.
  auto* viewer = dynamic_cast<KORChromiumUrlViewer*>(KORFrmTestControls::ViewerBackend(kPanel));
  return viewer ? &viewer->Browser() : nullptr;
}

std::string SharePageTest::Page(const std::string& script) {
  KORChromiumBrowser* browser = Browser();
  if (!browser) {
    // ADD_FAILURE lets the test run on, so the caller gets an empty string.
    ADD_FAILURE() << "no browser in the share panel";
    return {};
  }
  std::string value;
  // A script the page runs at once; the browser answers slower on a loaded machine.
  if (!browser->Evaluate(script, value, ForLoad(std::chrono::seconds(10)))) ADD_FAILURE() << script << ": " << value;
  return value;
}

bool SharePageTest::PageShows(const std::string& expression, std::chrono::milliseconds limit) {
  // A script error, such as an element not there yet, counts as "not yet" instead of failing the
  // test.
  const std::string probe = "(() => { try { return !!(" + expression + "); } catch (e) { return false; } })()";
  return PumpEventLoopUntil(
      [&] {
        std::string value;
        // Looked up again on each try, because there is no browser until the panel shows a page.
        KORChromiumBrowser* browser = Browser();
        return browser && browser->Evaluate(probe, value, ForLoad(std::chrono::seconds(5))) && value == "true";
      },
      ForLoad(limit));
}

bool SharePageTest::SharePageReady(const std::string& instance) {
  // The address check keeps the old page, still ready while another instance loads, from being
  // taken for the new one.
  return PageShows("location.href.startsWith(" + JsLiteral(instance) + ") && document.readyState === 'complete' && " +
                   "!document.getElementById('share').disabled");
}

void SharePageTest::Pick(const std::string& listId, const std::string& value) {
  // Setting a value by script fires no change event, so it is sent by hand. A list without that
  // value reads back something else, which the check below reports.
  const std::string result = Page("(() => { const list = document.getElementById(" + JsLiteral(listId) +
                                  "); list.value = " + JsLiteral(value) +
                                  "; list.dispatchEvent(new Event('change', {bubbles: true})); return list.value; })()");
  EXPECT_EQ(result, value) << "the page offers no " << value << " in " << listId;
}

void SharePageTest::Click(const std::string& buttonId) {
  // click() returns nothing, so the comma gives the script a value. A missing button throws and
  // fails the test in Page.
  Page("document.getElementById(" + JsLiteral(buttonId) + ").click(), 'clicked'");
}

bool SharePageTest::CommandEnds(std::chrono::milliseconds limit) {
  // Running out of time only answers false; the caller has to assert it.
  return PumpEventLoopUntil([this] { return !CommandAlive(); }, limit);
}

namespace {
KORFrmTestControls::DialogView InformationNotice(const char* key) {
  // The text comes from the same catalog the command is named after, so a reworded message needs
  // no change here.
  const KORUnicodeString text = KORMsgCatalog::BuildMessage(KORString("KORLUMPublishOnLUMCmd"), KORString(key));
  return {"", "Information", text.Utf8(), 0};
}
}  // namespace

KORFrmTestControls::DialogView SharePageTest::SuccessNotice() { return InformationNotice("PublicationSucceededMessage"); }
KORFrmTestControls::DialogView SharePageTest::FailureNotice() { return InformationNotice("PublicationFailedMessage"); }
