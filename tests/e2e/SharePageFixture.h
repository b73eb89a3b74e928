#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "host/frame/KORFrmTestControls.h"
#include "tests/support/ShareFixture.h"

class KORChromiumBrowser;

// The share flow with the share panel in headless Chromium: the devserver with a second community
// instance (listed in TQOLOER_OTHER_URLS), the frame's notices answered "OK" and kept, and a person's actions in the page played
// through the browser.
class SharePageTest : public ShareTest {
 public:
  void Configure(devserver::Options& options) override;
  void SetUp() override;
  void TearDown() override;

  // The browser of the share panel; null before the panel shows a page.
  static KORChromiumBrowser* Browser();
  // Runs the script in the page and answers its value; a test failure when it threw.
  std::string Page(const std::string& script);
  // Pumps the loop until the share page of `instance` is shown and ready for a choice.
  bool SharePageReady(const std::string& instance);
  // Picks a value in one of the page's lists, as a person does (the list tells it changed).
  void Pick(const std::string& listId, const std::string& value);
  void Click(const std::string& buttonId);
  // Pumps the loop until the expression holds in the page.
  bool PageShows(const std::string& expression, std::chrono::milliseconds limit = std::chrono::seconds(30));

  const std::vector<KORFrmTestControls::DialogView>& Dialogs() const { return _Dialogs; }
  // Runs the loop until no share command is alive, for a flow that waits on real servers.
  bool CommandEnds(std::chrono::milliseconds limit);
  using ShareTest::CommandEnds;

  // The success and failure notices as the person reads them.
  static KORFrmTestControls::DialogView SuccessNotice();
  static KORFrmTestControls::DialogView FailureNotice();

 private:
  std::vector<KORFrmTestControls::DialogView> _Dialogs;
};

// The JavaScript string literal of a text.
std::string JsLiteral(const std::string& text);
