#include "host/app/flows/KorhostPagePlayer.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "host/app/flows/KorhostWebCalls.h"
#include "host/frame/KORFrmHostControls.h"
#include "host/frame/viewers/chromium/KORChromiumUrlViewer.h"

namespace {

constexpr const char* kSharePanel = "LUMWebSharePanel";

std::string JsLiteral(const std::string& text) { return nlohmann::json(text).dump(); }

}  // namespace

KORChromiumBrowser* KorhostPanelBrowser() {
  auto* viewer = dynamic_cast<KORChromiumUrlViewer*>(KORFrmHostControls::ViewerBackend(kSharePanel));
  return viewer ? &viewer->Browser() : nullptr;
}

bool KorhostPageHolds(const std::string& expression) {
  KORChromiumBrowser* browser = KorhostPanelBrowser();
  std::string value;
  const std::string probe = "(() => { try { return !!(" + expression + "); } catch (e) { return false; } })()";
  return browser && browser->Evaluate(probe, value, std::chrono::seconds(5)) && value == "true";
}

void KorhostMarkPagePlayed() {
  KORChromiumBrowser* browser = KorhostPanelBrowser();
  // Not waited for: the page runs its scripts in the order sent, so the mark is in the old
  // document before any wait for the new one asks.
  if (browser && browser->IsAlive()) browser->ExecuteJavaScript("window.korhostPlayed = true");
}

std::string KorhostPageValue(const std::string& script, std::chrono::milliseconds wait) {
  KORChromiumBrowser* browser = KorhostPanelBrowser();
  std::string value;
  if (!browser || !browser->Evaluate(script, value, wait)) return "";
  return value;
}

KorhostPageTurn KorhostPlayPage(KorhostJournal& journal, const std::string& ready, const std::string& readyNote,
                                const std::vector<KorhostPagePick>& picks, const char* click,
                                std::chrono::milliseconds limit, std::chrono::milliseconds answerWait,
                                std::vector<std::string>& chosen) {
  chosen.clear();
  KORChromiumBrowser* browser = KorhostPanelBrowser();
  if (!browser) return KorhostPageTurn::NotReady;
  nlohmann::json wanted = nlohmann::json::array();
  for (const auto& pick : picks)
    wanted.push_back({pick.list, pick.value.empty() ? nlohmann::json() : nlohmann::json(pick.value)});
  // Answers null when not ready, else the value of each list up to the first refused one (with
  // what that list offers) or up to the one that disabled the click, and whether the click was made.
  const std::string script =
      "new Promise(resolve => { const end = performance.now() + " + std::to_string(limit.count()) +
      "; const picks = " + wanted.dump() + "; const button = () => document.getElementById(" + JsLiteral(click) +
      "); const play = () => { window.korhostPlayed = true; const chosen = []; for (const [id, want] of picks) { "
      "const list = document.getElementById(id); let value = ''; try { if (want !== null) { list.value = want; "
      "list.dispatchEvent(new Event('change', {bubbles: true})); } value = list.value; } catch (e) {} "
      "if (want !== null && value !== want) { let offered = ''; try { offered = Array.from(list.options)"
      ".map(o => o.value).join(', '); } catch (e) {} return {chosen, offered}; } chosen.push(value); "
      "if (button().disabled) return {chosen, moved: true}; } "
      "button().click(); return {chosen, clicked: true}; }; "
      "const check = () => { let held = false; try { held = !!(" + ready +
      "); } catch (e) {} if (held) { try { resolve(play()); } catch (e) { resolve({failed: String(e)}); } } "
      "else if (performance.now() >= end) resolve(null); else setTimeout(check, 2); }; check(); })";
  std::string value;
  if (!browser->Evaluate(script, value, limit + answerWait)) return KorhostPageTurn::NotReady;
  const nlohmann::json answer = nlohmann::json::parse(value, nullptr, false);
  if (!answer.is_object()) return KorhostPageTurn::NotReady;
  journal.Note(readyNote);
  const auto list = answer.find("chosen");
  if (list != answer.end() && list->is_array())
    for (const auto& one : *list) chosen.push_back(one.is_string() ? one.get<std::string>() : std::string());
  for (size_t i = 0; i < chosen.size() && i < picks.size(); ++i)
    journal.Detail(std::string(picks[i].what) + ": " + chosen[i] + (picks[i].value.empty() ? " (the page's first)" : ""));
  const auto clicked = answer.find("clicked");
  if (clicked != answer.end() && clicked->is_boolean() && clicked->get<bool>() && chosen.size() == picks.size())
    return KorhostPageTurn::Played;
  const auto moved = answer.find("moved");
  if (moved != answer.end() && moved->is_boolean() && moved->get<bool>() && !chosen.empty() && chosen.size() <= picks.size())
    return KorhostPageTurn::Moved;
  const auto failed = answer.find("failed");
  if (failed != answer.end() || chosen.size() >= picks.size()) {
    KorhostFail("the share page could not be played (" +
                (failed != answer.end() && failed->is_string() ? failed->get<std::string>() : std::string("no click")) +
                "); korhost --show lets you use it yourself");
    return KorhostPageTurn::Refused;
  }
  const KorhostPagePick& refused = picks[chosen.size()];
  const auto offered = answer.find("offered");
  KorhostFail(std::string("the share page offers no ") + refused.what + " \"" + refused.value + "\" (it offers: " +
              (offered != answer.end() && offered->is_string() ? offered->get<std::string>() : std::string()) + "; " +
              refused.option + " chooses one)");
  return KorhostPageTurn::Refused;
}

void KorhostSaveScreenshot(KorhostJournal& journal, const std::string& file) {
  if (file.empty()) return;
  KORChromiumBrowser* browser = KorhostPanelBrowser();
  std::string error;
  if (browser && browser->Screenshot(file, error)) journal.Detail("screenshot of the page saved to " + file);
  else KorhostFail("no screenshot saved: " + (browser ? error : std::string("the panel shows no page")));
}
