/*
 * Runs a share or a classic publish from start to finish and turns the result into an exit status.
 * Each flow first puts its observers in place (the frame journal and, in a shown share, the notice
 * windows), then opens a HostSession, clicks the command's menu item and turns the event loop
 * until no command is left or the time is over. The result is read from what the frame journal
 * gathered meanwhile: a media id, or the text of a dialog. The session is declared after the frame
 * journal, so it is torn down while the journal still listens.
 */
#include "host/app/KorhostFlows.h"

#include <chrono>
#include <cstdlib>
#include <optional>

#include <LUMPublishCommon/platform/KORCSO.h>
#include <LUMPublishCommon/platform/KORFrmEditor.h>
#include <LUMPublishCommon/platform/KORICAfrMenuEntryPoint.h>
#include <LUMPublishCommon/platform/KORMsgCatalog.h>
#include <LUMPublishCommon/platform/KORPathElement.h>

#include "host/app/KorhostDeadline.h"
#include "host/app/KorhostFrameJournal.h"
#include "host/app/KorhostInterrupt.h"
#include "host/app/KorhostNoticeWindows.h"
#include "host/app/KorhostOutcome.h"
#include "host/app/KorhostPagePlayer.h"
#include "host/app/KorhostProgress.h"
#include "host/app/KorhostVisibleLogon.h"
#include "host/app/KorhostWebCalls.h"
#include "host/app/KorhostWindowPlaces.h"
#include "host/frame/editor/KORFrmEditorControls.h"
#include "host/frame/KORFrmHostControls.h"
#include "host/frame/viewers/chromium/KORChromiumUrlViewer.h"
#include "host/frame/headers/KORModuleLoader.h"
#include "host/frame/menus/KORFrmMenu.h"
#include "host/objectmodel/KORObjectDictionary.h"
#include "host/plm/KORPLMSession.h"
#include "host/system/KOREventLoop.h"

namespace {

constexpr const char* kModule = "LUMPublishCommon";
constexpr const char* kShareHeader = "KORLUMShareToCommunityHdr";
constexpr const char* kPublishHeader = "KORLUMPublishOnQOLOERCmdHdr";
// The late types whose menu entry points make up korhost's menu.
constexpr const char* kMenuLateTypes[] = {"KORLUMShareToCommunityItem", "ShareToCummunity"};

// "MainWindow" may stay in the list of live commands for good, so it does not count; an empty list
// means finished too.
bool NoCommandLeft() {
  for (const auto& name : KORFrmHostControls::LiveCommands())
    if (name != "MainWindow") return false;
  return true;
}

// Texts are fetched from the catalog by key, so a notice is compared with the wording the catalog
// gives and not with a copy kept here.
std::string CatalogText(const char* catalog, const char* key) {
  return KORMsgCatalog::BuildMessage(KORString(catalog), KORString(key)).Utf8();
}

// The product session, the current editor with the selection, and the menu of the module's
// entry points. Answers false after explaining what is missing.
class HostSession {
 public:
  // The module comes first because the menu is built from dictionary entries, and the product file
  // comes before the selection, which looks its objects up. A false answer may leave the session
  // half open: the menu is then still null and _Opened tells whether there is a file to close,
  // which is all the destructor needs.
  bool Open(KorhostJournal& journal, const KorhostFlowChoice& choice) {
    std::string message;
    if (KORModuleLoader::Load(kModule, message) < 0) {
      KorhostFail("cannot load the module: " + message + " (KOR_MODULE_PATH names the folders searched)");
      return false;
    }
    journal.Note("module " + std::string(kModule) + " loaded; the dictionary holds " +
                 std::to_string(KORObjectDictionary::Entries().size()) + " entries");
    if (KORPLMSession::OpenFile(choice.productFile, message) < 0) {
      KorhostFail("cannot open the product file " + choice.productFile + ": " + message);
      return false;
    }
    // Set as soon as the file is open, so that a selection that fails further down still gets the
    // file closed.
    _Opened = true;
    journal.Note("product file " + choice.productFile + " open");
    auto* editor = new KORFrmEditor;
    KORFrmSetCurrentEditor(editor);
    // The reference from new is given back once the editor is current; from here on it is reached
    // through GetCurrentEditor.
    editor->Release();
    KORCSO* cso = KORFrmEditor::GetCurrentEditor()->GetCSO();
    for (const std::string& name : choice.select) {
      std::vector<std::string> ids = KORPLMSession::FindByName(name);
      // A display name wins over an identifier: the text is tried as an identifier only when no
      // object bears it as a name. When several objects share the name, the first one found is
      // selected.
      if (ids.empty() && KORPLMSession::Find(name)) ids.push_back(name);
      if (ids.empty()) {
        KorhostFail("the product file holds nothing named \"" + name + "\"");
        return false;
      }
      KORListValKORBaseUnknown_var objects;
      objects.Append(KORBaseUnknown_var(KORPLMSession::Find(ids.front())));
      auto* path = new KORPathElement(objects);
      cso->AddElement(path);
      path->Release();
      journal.Note("selected " + name + " (" + ids.front() + ")");
    }

    _Menu = new KORFrmMenu("Publish");
    for (const char* lateType : kMenuLateTypes)
      for (const auto& extension : KORObjectDictionary::FindExtensions(lateType, KORICAfrMenuEntryPoint::ClassName())) {
        KORBaseUnknown* created = extension.creator(nullptr, nullptr);
        KORICAfrMenuEntryPoint* entryPoint = nullptr;
        if (created) created->QueryInterface(IID_KORICAfrMenuEntryPoint, reinterpret_cast<void**>(&entryPoint));
        // The object made by the creator is given back whether or not it has the interface; the
        // entry point is held by the reference from QueryInterface until the menu has it. An
        // extension that cannot be created or lacks the interface is left out of the menu without
        // a message.
        if (created) created->Release();
        if (!entryPoint) continue;
        _Menu->AttachEntryPoint(entryPoint);
        entryPoint->Release();
      }
    _Menu->Display();
    return true;
  }

  KORFrmMenu* Menu() const { return _Menu; }

  // Commands still running get up to five seconds to end while the menu, the components and the
  // editor are all there. Only then are these taken away, and the product session, which the
  // selected objects come from, is closed last.
  ~HostSession() {
    KOREventLoop::Main().RunUntil(NoCommandLeft, std::chrono::seconds(5));
    if (_Menu) _Menu->Release();
    KORFrmHostControls::RemoveAllComponents();
    KORFrmSetCurrentEditor(nullptr);
    if (_Opened) KORPLMSession::Close();
  }

 private:
  KORFrmMenu* _Menu = nullptr;
  bool _Opened = false;
};

// Turns the loop in slices of at most 200 ms so that Ctrl-C is noticed between them: with 450 ms
// left the slices last up to 200, 200 and 50 ms. A cancel answers false, just as a timeout does,
// so callers that must tell them apart ask CancelRequested.
bool RunLoopUntil(const std::function<bool()>& done, const KorhostDeadline& deadline) {
  while (!deadline.Passed()) {
    if (KOREventLoop::Main().RunUntil(done, std::min(deadline.Left(), std::chrono::milliseconds(200)))) return true;
    if (KorhostCancellableSection::CancelRequested()) return false;
  }
  // One last look, so that a condition that came true as the time ran out still counts, and a
  // deadline already passed still gets one test.
  return done();
}

}  // namespace

int KorhostRunShare(KorhostJournal& journal, const KorhostServers& servers, const KorhostFlowChoice& choice) {
  const KorhostDeadline deadline(choice.timeoutSeconds);
  // The final 0 keeps a KOR_URL_VIEWER that is already set in the environment.
  setenv("KOR_URL_VIEWER", "chromium", 0);
  KORChromiumBrowser::Options browser = KORChromiumUrlViewer::BrowserOptions();
  if (choice.show) browser = KorhostWindowPlaces::Share();
  KORChromiumUrlViewer::SetBrowserOptions(browser);

  // Why the share the person started is gone (its window closed, Cancel waiting for the command),
  // seen by the host while the module's call is still on the stack.
  std::string shareEnded;
  // Answers the reason as it stands now, empty while the share goes on, whereas shareEnded keeps
  // the first reason seen: a window closed after Cancel was noticed does not replace it. Only the
  // windows of a shown share call this, so shareEnded stays empty in a headless run.
  auto shareGone = [&shareEnded]() -> std::string {
    KORChromiumBrowser* panel = KorhostPanelBrowser();
    std::string why;
    if (!panel || !panel->IsAlive()) why = "the share window was closed";
    else if (panel->HasWaitingNotification("CancelShare")) why = "Cancel was clicked in the share window";
    if (shareEnded.empty()) shareEnded = why;
    return why;
  };
  // Declared before the frame journal because the answerer refers to it: the journal's destructor
  // takes the answerer away before the notices are destroyed.
  std::optional<KorhostNoticeWindows> notices;
  KORFrmHostControls::Answerer answerer;
  if (choice.show) {
    notices.emplace(journal, deadline, shareGone);
    answerer = [&notices](const KORFrmHostControls::DialogView& view) { return notices->Show(view); };
  }
  KorhostFrameJournal frame(journal, answerer);
  HostSession session;
  if (!session.Open(journal, choice)) return 1;
  // Marks where the command's own exchanges begin; KorhostOutcome is handed this position along
  // with the journal.
  const size_t before = journal.Exchanges().size();
  KorhostCancellableSection cancellable;
  KorhostProgress progress(stderr, choice.quiet);
  std::optional<KorhostVisibleLogon> visibleLogon;
  if (choice.show) visibleLogon.emplace(journal, deadline, shareGone);
  if (!session.Menu()->Click(kShareHeader)) {
    KorhostFail("the menu offers no share command now: select exactly one publishable object (--select NAME)");
    return 1;
  }
  journal.Note("share command started");
  const auto endShare = [&] {
    // The flow's time is over: the share ends as Cancel ends it.
    KorhostPageValue("document.getElementById('cancel').click(), 'cancelled'");
    KOREventLoop::Main().RunUntil(NoCommandLeft, std::chrono::seconds(5));
  };
  const auto timedOut = [&]() -> int {
    KorhostReportCreated(journal, frame, servers);
    // Both flags are read before endShare turns the loop again, so the message tells what was
    // being waited for when the time ran out. Ctrl-C is named first because it ends the waits as a
    // timeout does, then the sign-in, then the notice.
    const bool inSignIn = visibleLogon && visibleLogon->TimedOut();
    const bool inNotice = notices && notices->TimedOut();
    endShare();
    KorhostFail(KorhostCancellableSection::CancelRequested() ? std::string("the share was cancelled (Ctrl-C)")
                : inSignIn ? "nobody signed in within " + deadline.Text() + "; nothing was shared"
                : inNotice ? "the notice was not answered within " + deadline.Text()
                           : "the share did not end within " + deadline.Text());
    return 1;
  };

  if (!choice.show) {
    const std::string ready = "document.readyState === 'complete' && !document.getElementById('share').disabled";
    // The wait also ends when the command goes away before the page is ready, hence the second
    // test of NoCommandLeft. Inside, a command still alive means timeout or Ctrl-C; none left
    // means the share ended by itself and its outcome is told.
    if (!RunLoopUntil([&] { return NoCommandLeft() || KorhostPageHolds(ready); }, deadline) || NoCommandLeft()) {
      KorhostSaveScreenshot(journal, choice.screenshot);
      if (!NoCommandLeft()) return timedOut();
      return KorhostOutcome(journal, frame, servers, CatalogText("KORLUMPublishOnLUMCmd", "PublicationSucceededMessage"), before,
                     "nothing was shared");
    }
    journal.Note("share page ready at " + frame.panelAddress);
    // The first list that lacks the wanted value stops the picking; KorhostPick has then told why,
    // so the share is only cancelled here.
    if (!KorhostPick(journal, "platform-instance", choice.server, "server") ||
        !KorhostPick(journal, "community", choice.community, "community") ||
        !KorhostPick(journal, "content-type", choice.contentType, "content type")) {
      KorhostPageValue("document.getElementById('cancel').click(), 'cancelled'");
      KOREventLoop::Main().RunUntil(NoCommandLeft, std::chrono::seconds(10));
      return 1;
    }
    // click() gives no value, so the comma expression makes the script answer a plain text
    // instead.
    KorhostPageValue("document.getElementById('share').click(), 'clicked'");
    journal.Note("Share clicked");
  } else {
    journal.Note("the share page is shown in its window: make your choices there and click Share");
  }
  // The page shows the outcome until the panel closes; the screenshot is taken as soon as the
  // server's answer is in the page.
  RunLoopUntil([&] { return NoCommandLeft() || !frame.mediaId.empty() || !frame.dialogs.empty(); }, deadline);
  if (frame.mediaId.empty() && !frame.dialogs.empty() && !NoCommandLeft()) {
    // A failure notice leaves the page open for another try; headless, the person gives up.
    KorhostSaveScreenshot(journal, choice.screenshot);
    if (!choice.show) KorhostPageValue("document.getElementById('cancel').click(), 'cancelled'");
  } else if (!frame.mediaId.empty()) {
    // Gives the page up to five seconds of its own, apart from the flow's deadline, to write its
    // status text. The screenshot is taken even if the text never comes.
    RunLoopUntil([] { return KorhostPageHolds("document.getElementById('status').textContent.length > 0"); },
                 KorhostDeadline(5));
    KorhostSaveScreenshot(journal, choice.screenshot);
  }
  if (!RunLoopUntil(NoCommandLeft, deadline)) return timedOut();
  // A reason for the end counts only without a media id: a window closed after the upload was
  // completed does not turn the share into a failure.
  if (frame.mediaId.empty() && !shareEnded.empty()) {
    KorhostFail(shareEnded + " during the sign-in; nothing was uploaded");
    return 1;
  }
  return KorhostOutcome(journal, frame, servers, CatalogText("KORLUMPublishOnLUMCmd", "PublicationSucceededMessage"), before,
                 "nothing was shared");
}

int KorhostRunPublish(KorhostJournal& journal, const KorhostServers& servers, const KorhostFlowChoice& choice) {
  // The classic command is offered while the new user interface is off.
  setenv("_QOLO_ACTIVATE_NEW_UI", "0", 1);
  // No answerer is passed, so each dialog is answered "OK" and the publication never waits for a
  // person.
  KorhostFrameJournal frame(journal);
  HostSession session;
  if (!session.Open(journal, choice)) return 1;
  const size_t before = journal.Exchanges().size();
  KorhostCancellableSection cancellable;
  KorhostProgress progress(stderr, choice.quiet);
  if (!session.Menu()->Click(kPublishHeader)) {
    KorhostFail("the menu offers no classic publish command now: select at least one publishable object (--select NAME)");
    return 1;
  }
  journal.Note("classic publish command started");
  if (!RunLoopUntil(NoCommandLeft, KorhostDeadline(choice.timeoutSeconds))) {
    KorhostFail("the publication did not end in time (--timeout)");
    return 1;
  }
  // The consumer module writes a line per product into its notice ("NAME: published as media ID",
  // or "NAME: not published ..."); its catalog text when there was nothing to say per product.
  const std::string notice = frame.dialogs.empty() ? "" : frame.dialogs.back().text;
  const std::string published = ": published as media ";
  // A single ": not published" line spoils the whole result, even when other products got through.
  // Otherwise one published line is enough, or the catalog's success text when the notice names no
  // product.
  const bool allPublished = notice.find(": not published") == std::string::npos &&
                            (notice.find(published) != std::string::npos ||
                             notice == CatalogText("KORLUMPublishOnQOLOERCmd", "PublicationSucceeded"));
  if (!allPublished) return KorhostOutcome(journal, frame, servers, "", before, "nothing was published");
  for (size_t at = notice.find(published); at != std::string::npos; at = notice.find(published, at + 1)) {
    const size_t start = at + published.size();
    // The id is the run of digits after the phrase. In "A: published as media 12" the phrase is
    // found at 1 and is 21 characters long, so start is 22 and the id is "12". When the digits end
    // the notice, the search gives npos and substr takes the rest of the text.
    const std::string id = notice.substr(start, notice.find_first_not_of("0123456789", start) - start);
    if (id.empty()) continue;
    // Joined without a separator, so servers.community has to bring its own closing slash.
    const std::string address = servers.community + "media/" + id;
    journal.Note("media " + id + ", at " + address);
    std::printf("media id: %s\nmedia address: %s\n", id.c_str(), address.c_str());
  }
  return 0;
}
