/*
 * Plays the share page by evaluating scripts in the browser of the share panel. The browser is
 * looked up anew on each call, since the panel may have none yet, and its absence gives false or
 * an empty text. KorhostPick and the flows build on KorhostPageValue for actions and on
 * KorhostPageHolds for conditions.
 */
#include "host/app/KorhostPagePlayer.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "host/app/KorhostWebCalls.h"
#include "host/frame/KORFrmHostControls.h"
#include "host/frame/viewers/chromium/KORChromiumUrlViewer.h"

namespace {

constexpr const char* kSharePanel = "LUMWebSharePanel";

// A JSON string is a valid JavaScript literal, so quotes and backslashes in a value cannot end it
// early: a"b becomes "a\"b". The text must be UTF-8, because dump throws on anything else.
std::string JsLiteral(const std::string& text) { return nlohmann::json(text).dump(); }

}  // namespace

KORChromiumBrowser* KorhostPanelBrowser() {
  // The cast gives null both when the panel has no viewer and when its viewer is of another kind.
  auto* viewer = dynamic_cast<KORChromiumUrlViewer*>(KORFrmHostControls::ViewerBackend(kSharePanel));
  return viewer ? &viewer->Browser() : nullptr;
}

bool KorhostPageHolds(const std::string& expression) {
  KORChromiumBrowser* browser = KorhostPanelBrowser();
  std::string value;
  // The double negation makes the result a plain boolean, compared as "true" below. The catch lets
  // an expression about an element that does not exist yet count as not holding.
  const std::string probe = "(() => { try { return !!(" + expression + "); } catch (e) { return false; } })()";
  return browser && browser->Evaluate(probe, value, std::chrono::seconds(5)) && value == "true";
}

bool KorhostPageWaitFor(const std::string& expression, std::chrono::milliseconds limit) {
  KORChromiumBrowser* browser = KorhostPanelBrowser();
  if (!browser) return false;
  const std::string probe = "new Promise(resolve => { const end = performance.now() + " + std::to_string(limit.count()) +
                            "; const check = () => { let held = false; try { held = !!(" + expression +
                            "); } catch (e) {} if (held || performance.now() >= end) resolve(held); "
                            "else setTimeout(check, 2); }; check(); })";
  std::string value;
  // The page ends the promise itself at the limit; the five extra seconds leave room for its
  // answer. With a limit of 2000 ms the evaluation may take up to 7 s.
  return browser->Evaluate(probe, value, limit + std::chrono::seconds(5)) && value == "true";
}

void KorhostMarkPagePlayed() {
  KORChromiumBrowser* browser = KorhostPanelBrowser();
  std::string ignored;
  if (browser && browser->IsAlive()) browser->Evaluate("window.korhostPlayed = true", ignored, std::chrono::seconds(2));
}

// An empty answer can mean a failure or a value that is really empty; callers cannot tell the two
// apart.
std::string KorhostPageValue(const std::string& script) {
  KORChromiumBrowser* browser = KorhostPanelBrowser();
  std::string value;
  if (!browser || !browser->Evaluate(script, value, std::chrono::seconds(10))) return "";
  return value;
}

std::optional<std::string> KorhostPick(KorhostJournal& journal, const char* list, const std::string& value,
                                       const char* what, const char* option) {
  if (value.empty()) {
    const std::string first = KorhostPageValue("document.getElementById(" + JsLiteral(list) + ").value");
    journal.Detail(std::string(what) + ": " + first + " (the page's first)");
    return first;
  }
  // Setting value from a script raises no change event, so one is sent for the page to react to.
  // The value is then read back: a list without that option does not take it, and the mismatch
  // shows it.
  const std::string picked = KorhostPageValue("(() => { const l = document.getElementById(" + JsLiteral(list) +
                                              "); l.value = " + JsLiteral(value) +
                                              "; l.dispatchEvent(new Event('change', {bubbles: true})); " +
                                              "return l.value; })()");
  if (picked != value) {
    const std::string offered = KorhostPageValue("Array.from(document.getElementById(" + JsLiteral(list) +
                                                 ").options).map(o => o.value).join(', ')");
    KorhostFail(std::string("the share page offers no ") + what + " \"" + value + "\" (it offers: " + offered + "; " +
                option + " chooses one)");
    return std::nullopt;
  }
  journal.Detail(std::string(what) + ": " + value);
  return value;
}

void KorhostSaveScreenshot(KorhostJournal& journal, const std::string& file) {
  if (file.empty()) return;
  KORChromiumBrowser* browser = KorhostPanelBrowser();
  std::string error;
  // A screenshot that fails is told but does not change the flow's outcome.
  if (browser && browser->Screenshot(file, error)) journal.Detail("screenshot of the page saved to " + file);
  else KorhostFail("no screenshot saved: " + (browser ? error : std::string("the panel shows no page")));
}
