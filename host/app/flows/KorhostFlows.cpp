#include "host/app/flows/KorhostFlows.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include <LUMPublishCommon/platform/KORMsgCatalog.h>

#include "host/app/flows/KorhostDeadline.h"
#include "host/app/output/KorhostFrameJournal.h"
#include "host/app/flows/KorhostHostSession.h"
#include "host/app/flows/KorhostInterrupt.h"
#include "host/app/flows/KorhostNoticeWindows.h"
#include "host/app/flows/KorhostOpen.h"
#include "host/app/output/KorhostOutcome.h"
#include "host/app/flows/KorhostPagePlayer.h"
#include "host/app/flows/KorhostRunFolder.h"
#include "host/app/output/KorhostPrintable.h"
#include "host/app/output/KorhostProgress.h"
#include "host/app/flows/KorhostUploadWatch.h"
#include "host/app/flows/KorhostVisibleLogon.h"
#include "host/app/flows/KorhostWebCalls.h"
#include "host/app/flows/KorhostWindowPlaces.h"
#include "host/frame/menus/KORFrmMenu.h"
#include "host/frame/viewers/chromium/KORChromiumUrlViewer.h"
#include "host/plm/KORPLMObjectSummary.h"
#include "host/plm/KORPLMSession.h"
#include "host/system/KOREventLoop.h"

namespace {

constexpr const char* kShareHeader = "KORLUMShareToCommunityHdr";
constexpr const char* kPublishHeader = "KORLUMPublishOnQOLOERCmdHdr";

std::string CatalogText(const char* catalog, const char* key) {
  return KORMsgCatalog::BuildMessage(KORString(catalog), KORString(key)).Utf8();
}

// Where the module wrote the file of an upload.
std::filesystem::path ExportedPath(const KorhostRunFolder& folder, const KorhostUploadWatch::Upload& upload) {
  return std::filesystem::path(folder.Path().empty() ? "." : folder.Path()) / upload.fileName;
}

// The file of an upload the module sent: its path in the export folder when it stays there after
// korhost's end, its name otherwise.
std::string UploadedFile(const KorhostRunFolder& folder, const KorhostUploadWatch::Upload& upload) {
  const std::filesystem::path path = ExportedPath(folder, upload);
  std::error_code ec;
  return !folder.Private() && std::filesystem::exists(path, ec) ? path.string() : upload.fileName;
}

// The dry run's result: what the module would have sent, and where. A dry run leaves nothing: the
// export it made goes, from the person's KORTemp too.
int DryRunOutcome(const std::vector<KorhostUploadWatch::Upload>& uploads, const KorhostFlowChoice& choice,
                  const std::string& community, const std::string& contentType, double seconds,
                  const KorhostRunFolder& folder, const KorhostResults& results) {
  if (uploads.empty()) return -1;
  for (const auto& upload : uploads) {
    std::error_code ec;
    std::filesystem::remove(ExportedPath(folder, upload), ec);
    const std::string server = upload.address.substr(0, upload.address.find("api/media/"));
    nlohmann::json fields = {{"dry_run", true},         {"file", upload.fileName},   {"bytes", upload.fileBytes},
                             {"community", community}, {"server", server}};
    if (!contentType.empty()) fields["content_type"] = contentType;
    fields["phases"] = {{"total_s", seconds}};
    std::string text = "dry run: would upload " + upload.fileName + " (" +
                       KorhostSize(static_cast<double>(upload.fileBytes)) +
                       (contentType.empty() ? "" : ", " + contentType) + ") to community " + community + " of " + server;
    if (choice.naming.publish) {
      const std::string title = choice.naming.title.empty() ? choice.select.front() : choice.naming.title;
      fields["title"] = title;
      fields["published"] = true;
      text += ", then name it \"" + title + "\" and publish it";
    }
    results.Add(fields, text + "; nothing was sent\n");
  }
  return 0;
}

}  // namespace

bool KorhostRunLoopUntil(const std::function<bool()>& done, const KorhostDeadline& deadline) {
  while (!deadline.Passed()) {
    if (KOREventLoop::Main().RunUntil(done, std::min(deadline.Left(), std::chrono::milliseconds(200)))) return true;
    if (KorhostCancellableSection::CancelRequested()) return false;
  }
  return done();
}


namespace {

// What the share page holds when a person can choose and click Share, in a document this process
// has not played yet (the hidden panel still shows the last share's page until the new one loads).
constexpr const char* kPageReady = "document.readyState === 'complete' && !window.korhostPlayed && "
                                   "!document.getElementById('share').disabled";
constexpr const char* kClickCancel = "document.getElementById('cancel').click(), 'cancelled'";
// The server the person chose in the page's list, for a page that has one.
constexpr const char* kChosenServer = "(document.getElementById('platform-instance') || {}).value || ''";
// Once a share's time is over or Ctrl-C was pressed, the page and the command get this long to
// end before korhost goes on without them, whatever the page or the server does.
constexpr std::chrono::milliseconds kEndingGrace{1000};
// How many times one share's page may go to another page for a choice korhost made in it (the
// chosen server's own share page is one).
constexpr int kMostPageMoves = 3;

// The extension of the file a share of that object uploads: a document's own file, or the
// module's product-structure export of a model.
std::string SharedFileExtension(const std::string& name) {
  for (const auto& object : KORPLMSummarizeObjects())
    if ((object.name == name || object.id == name) && object.kind == "document" && object.files.size() == 1)
      return std::filesystem::path(object.files.front().first).extension().string();
  return ".kvmd";
}

// What the shares of one korhost run have in common: the product file open in one host session,
// the one panel and signed-in session, the notice and sign-in windows of --show, and the bound of
// the share under way (--timeout holds for each share).
struct ShareRun {
  KorhostJournal& journal;
  const KorhostServers& servers;
  const KorhostFlowChoice& choice;
  const KorhostResults& results;
  KorhostDeadline deadline;
  // Why the share the person started is gone (its window closed, Cancel waiting for the command),
  // seen by the host while the module's call is still on the stack.
  std::string shareEnded;
  std::function<std::string()> shareGone;
  std::optional<KorhostNoticeWindows> notices;
  std::optional<KorhostFrameJournal> frame;
  KorhostHostSession session;
  std::optional<KorhostVisibleLogon> visibleLogon;
  // The server's media type of each file extension asked so far ("" when it has none).
  std::map<std::string, std::string> serverTypes;
  const KorhostRunFolder& folder;

  ShareRun(KorhostJournal& j, const KorhostServers& s, const KorhostFlowChoice& c, const KorhostResults& r,
           const KorhostRunFolder& f)
      : journal(j), servers(s), choice(c), results(r), deadline(c.timeoutSeconds), folder(f) {
    shareGone = [this]() -> std::string {
      KORChromiumBrowser* panel = KorhostPanelBrowser();
      std::string why;
      if (!panel || !panel->IsAlive()) why = "the share window was closed";
      else if (panel->HasWaitingNotification("CancelShare")) why = "Cancel was clicked in the share window";
      if (shareEnded.empty()) shareEnded = why;
      return why;
    };
    KORFrmHostControls::Answerer answerer;
    if (choice.show) {
      notices.emplace(journal, deadline, shareGone);
      answerer = [this](const KORFrmHostControls::DialogView& view) { return notices->Show(view); };
      visibleLogon.emplace(journal, deadline, shareGone);
    }
    frame.emplace(journal, answerer);
  }
  ShareRun(const ShareRun&) = delete;
  ShareRun& operator=(const ShareRun&) = delete;

  // The server's own type of files with that extension, signed in as the share will be.
  std::string ServerType(const std::string& extension) {
    const auto known = serverTypes.find(extension);
    if (known != serverTypes.end()) return known->second;
    const std::string type = KorhostMediaTypeOf(servers, extension, true);
    serverTypes[extension] = type;
    return type;
  }
  // The content type of the share at that position: the one given for it, else empty.
  std::string GivenContentType(size_t index) const {
    if (choice.contentTypes.empty()) return "";
    return choice.contentTypes.size() == 1 ? choice.contentTypes.front() : choice.contentTypes[index];
  }
};

// The page's Cancel, and a short wait for the command to end: once a share is over, whatever the
// page does, korhost goes on after kEndingGrace.
void EndShareNow() {
  const auto until = std::chrono::steady_clock::now() + kEndingGrace;
  KorhostPageValue(kClickCancel, kEndingGrace);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  if (left.count() > 0) KOREventLoop::Main().RunUntil(KorhostNoCommandLeft, left);
}

// One share of the object of that name: selected, the command started from the menu, the page
// played (or left to the person), the outcome told. Answers the exit status.
int ShareOne(ShareRun& run, const std::string& name, size_t index) {
  KorhostJournal& journal = run.journal;
  // The page may send the share to another server korhost is set for: from then on its item is
  // told, and named, there.
  KorhostServers servers = run.servers;
  const auto shareGoesTo = [&](const std::string& chosenServer) {
    const auto chosen = KorhostConfiguredServer(chosenServer);
    if (chosen && chosen != KorhostConfiguredServer(run.servers.community)) servers.community = *chosen;
  };
  const KorhostFlowChoice& choice = run.choice;
  const KorhostResults& results = run.results;
  KorhostFrameJournal& frame = *run.frame;
  run.deadline = KorhostDeadline(choice.timeoutSeconds);
  const KorhostDeadline& deadline = run.deadline;
  // The host's steps (export, sign-in, upload) stop at the deadline as at a Ctrl-C.
  KorhostCancellableSection::SetDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(choice.timeoutSeconds));
  run.shareEnded.clear();
  // What the shares before saw explains nothing of this one: kept, it would grow with each share.
  frame.Reset();
  journal.Forget(0);

  const auto start = std::chrono::steady_clock::now();
  const size_t before = journal.Exchanges().size();
  // A share stopped by Ctrl-C: what was and was not sent, exit 130.
  const auto interrupted = [&]() -> int {
    EndShareNow();
    if (!frame.mediaId.empty() && KorhostIsMediaId(frame.mediaId)) {
      KorhostReportCreated(journal, frame, servers, results);
      KorhostFail("the share was cancelled (Ctrl-C) after the server had created media " + frame.mediaId +
                  "; it stays at " + servers.community + "media/" + frame.mediaId);
      return 130;
    }
    const std::string fate = KorhostUploadFate(journal, before, servers);
    KorhostFail("the share of " + name + " was cancelled (Ctrl-C); " +
                (fate.empty() ? std::string("no file was sent, so the server created nothing") : fate));
    return 130;
  };
  if (KorhostCancellableSection::CancelRequested()) return interrupted();
  if (!run.session.Select(journal, {name})) return 1;
  std::optional<KorhostUploadWatch> watching(std::in_place, choice.dryRun);
  std::optional<KorhostProgress> progress(std::in_place, stderr, journal.Verbosity() != KorhostVerbosity::Quiet);
  // The hidden panel still shows the last share's page: marked, it is told from the new one.
  KorhostMarkPagePlayed();
  if (!run.session.Offers(kShareHeader) || !run.session.Menu()->Click(kShareHeader)) {
    KorhostFail("the menu offers no share command now: select exactly one publishable object (--select NAME; "
                "korhost objects FILE tells which can be shared)");
    return 1;
  }
  journal.Detail("share command started");
  const auto timedOut = [&]() -> int {
    if (KorhostCancellableSection::CancelRequested()) return interrupted();
    const bool inSignIn = run.visibleLogon && run.visibleLogon->TimedOut();
    const bool inNotice = run.notices && run.notices->TimedOut();
    // The flow's time is over: the share ends as Cancel ends it.
    EndShareNow();
    const std::string fate = KorhostUploadFate(journal, before, servers);
    KorhostFail(inSignIn   ? "nobody signed in within " + deadline.Text() + "; nothing was shared"
                : inNotice ? "the notice was not answered within " + deadline.Text()
                           : "the share did not end within " + deadline.Text() + (fate.empty() ? "" : "; " + fate));
    return 1;
  };

  std::string community = choice.community;
  std::string contentType = run.GivenContentType(index);
  std::string pageServer;  // the server the page sent the share to, played headless
  auto clicked = std::chrono::steady_clock::now();
  if (!choice.show) {
    // The person names the content type, or the file decides it: the type the server gives
    // files of its extension, as the server will file the item.
    if (contentType.empty()) {
      const std::string extension = SharedFileExtension(name);
      contentType = run.ServerType(extension);
      if (!contentType.empty()) journal.Detail("content type " + contentType + ": the server's type of " + extension + " files");
      if (KorhostCancellableSection::CancelRequested()) return interrupted();
    }
    // The page is played as soon as it is ready, in the same script that saw it ready.
    const std::vector<KorhostPagePick> picks = {
        {"platform-instance", choice.platformInstance, "platform instance", "--platform-instance"},
        {"community", choice.community, "community", "--community"},
        {"content-type", contentType, "content type", "--content-type"}};
    std::vector<std::string> chosen;
    KorhostPageTurn turn = KorhostPageTurn::NotReady;
    // Each look at the page ends by the deadline, however busy the page is.
    const auto played = [&] {
      if (deadline.Passed()) return false;
      const auto left = deadline.Left();
      turn = KorhostPlayPage(journal, kPageReady, "share page ready at " + frame.panelAddress, picks, "share",
                             std::min<std::chrono::milliseconds>(std::chrono::milliseconds(250), left),
                             std::min<std::chrono::milliseconds>(std::chrono::seconds(5), left), chosen);
      return turn != KorhostPageTurn::NotReady;
    };
    // A choice may take the page to another one (the chosen server's share page): that page is
    // played in turn, a few times at most, so that a page that keeps moving ends the share at once.
    // While the page moves the module may refuse the choice with a notice instead.
    int moves = 0;
    const auto turnTaken = [&] {
      return KorhostNoCommandLeft() || (moves > 0 && !frame.dialogs.empty()) || played();
    };
    for (;;) {
      if (!KorhostRunLoopUntil(turnTaken, deadline) || KorhostNoCommandLeft()) {
        KorhostSaveScreenshot(journal, choice.screenshot);
        if (!KorhostNoCommandLeft()) return timedOut();
        return KorhostOutcome(journal, frame, servers, results, CatalogText("KORLUMPublishOnLUMCmd", "PublicationSucceededMessage"), before,
                       "nothing was shared");
      }
      if (turn != KorhostPageTurn::Moved) break;
      pageServer = chosen.front();
      if (!frame.dialogs.empty()) break;
      if (++moves > kMostPageMoves) {
        KorhostSaveScreenshot(journal, choice.screenshot);
        EndShareNow();
        KorhostFail("the share page went to another page each time korhost chose the platform instance " + pageServer +
                    " in it (" + std::to_string(kMostPageMoves + 1) +
                    " times), so nothing was shared; korhost --show lets you use it yourself");
        return 1;
      }
      journal.Detail("the share page goes to another page for that choice");
    }
    if (turn == KorhostPageTurn::Refused) {
      EndShareNow();
      return 1;
    }
    if (turn == KorhostPageTurn::Played) {
      pageServer = chosen[0];
      community = chosen[1];
      contentType = chosen[2];
      journal.Detail("Share clicked");
    }
    shareGoesTo(pageServer);
    clicked = std::chrono::steady_clock::now();
  } else {
    journal.Note("the share page is shown in its window: make your choices there and click Share");
  }
  const double pagePhase = KorhostSeconds(clicked - start);
  // The page shows the outcome until the panel closes; the screenshot is taken as soon as the
  // server's answer is in the page.
  KorhostRunLoopUntil([&] { return KorhostNoCommandLeft() || !frame.mediaId.empty() || !frame.dialogs.empty(); }, deadline);
  if (choice.show && !frame.mediaId.empty() && !KorhostNoCommandLeft())
    shareGoesTo(KorhostPageValue(kChosenServer, std::min<std::chrono::milliseconds>(std::chrono::seconds(2), deadline.Left())));
  // The module tells a server korhost is not set for as a failed sign-in: korhost names it, and
  // the setting that would allow it.
  std::optional<std::string> refusedServer;
  if (frame.mediaId.empty() && !frame.dialogs.empty() && KorhostIsSignInNotice(frame.dialogs.back().text)) {
    if (choice.show && !KorhostNoCommandLeft())
      pageServer = KorhostPageValue(kChosenServer, std::min<std::chrono::milliseconds>(std::chrono::seconds(2), deadline.Left()));
    refusedServer = KorhostExplainRefusedServer(pageServer);
    // Headless, the share ends on it and the failure says it; in a window the person may go on.
    if (refusedServer && choice.show) journal.Note(*refusedServer);
  }
  if (frame.mediaId.empty() && !frame.dialogs.empty() && !KorhostNoCommandLeft()) {
    // A failure notice leaves the page open for another try; headless, the person gives up.
    KorhostSaveScreenshot(journal, choice.screenshot);
    if (!choice.show) KorhostPageValue(kClickCancel, std::min<std::chrono::milliseconds>(std::chrono::seconds(10), deadline.Left() + kEndingGrace));
  } else if (!frame.mediaId.empty() && (choice.show || !choice.screenshot.empty())) {
    // The outcome is left in the page for the person (or the screenshot) to see.
    KorhostRunLoopUntil([] { return KorhostPageHolds("document.getElementById('status').textContent.length > 0"); },
                 KorhostDeadline(5));
    KorhostSaveScreenshot(journal, choice.screenshot);
  }
  // Once the server has answered with an item, that outcome stands, whatever the deadline does
  // after it: the page and the command are ended, and the share is told as done.
  bool createdPastDeadline = false;
  if (!KorhostRunLoopUntil(KorhostNoCommandLeft, deadline)) {
    if (KorhostCancellableSection::CancelRequested() || frame.mediaId.empty()) return timedOut();
    EndShareNow();
    createdPastDeadline = true;
    journal.Note("the share's time (" + deadline.Text() + ") ran out after the server had created media " +
                 frame.mediaId + ": it stands");
  }
  if (KorhostCancellableSection::CancelRequested()) return interrupted();
  if (frame.mediaId.empty() && !run.shareEnded.empty()) {
    KorhostFail(run.shareEnded + " during the sign-in; nothing was uploaded");
    return 1;
  }
  // In a window the person may have tried again since: the journal told it when it came.
  if (!choice.show && frame.mediaId.empty() && refusedServer) {
    KorhostFail(*refusedServer);
    return 1;
  }
  // The module's uploads are over: the naming edit is korhost's own, neither watched nor a bar.
  const std::vector<KorhostUploadWatch::Upload> uploads = watching->Uploads();
  watching.reset();
  progress.reset();
  if (choice.dryRun) {
    if (DryRunOutcome(uploads, choice, community, contentType, KorhostSecondsSince(start), run.folder, results) == 0)
      return 0;
    return KorhostOutcome(journal, frame, servers, results, "", before, "nothing was shared");
  }
  if (createdPastDeadline && !KorhostIsMediaId(frame.mediaId)) {
    KorhostFail(KorhostUnlikeMediaId(frame.mediaId));
    return 1;
  }
  const int status = createdPastDeadline ? 0
                     : KorhostOutcome(journal, frame, servers, results,
                                      CatalogText("KORLUMPublishOnLUMCmd", "PublicationSucceededMessage"), before,
                                      "nothing was shared");
  if (status != 0 || frame.mediaId.empty()) return status;

  const std::string address = servers.community + "media/" + frame.mediaId;
  journal.Detail("media " + frame.mediaId + " in community " + frame.communityId + ", at " + address);
  nlohmann::json fields = {{"media_id", frame.mediaId},
                           {"address", address},
                           {"community", frame.communityId},
                           {"content_type", frame.contentType.empty() ? contentType : frame.contentType},
                           {"object", name}};
  if (!uploads.empty()) {
    fields["file"] = UploadedFile(run.folder, uploads.back());
    fields["bytes"] = uploads.back().fileBytes;
  }
  const auto signedIn = journal.SignedInAt();
  const auto completed = frame.completedAt.value_or(std::chrono::steady_clock::now());
  fields["phases"] = {{"page_s", pagePhase}, {"upload_s", KorhostSeconds(completed - clicked)}};
  if (signedIn && *signedIn > clicked) {
    fields["phases"]["export_and_sign_in_s"] = KorhostSeconds(*signedIn - clicked);
  }
  // The edit sets the item's type too: the type the server filed it under, that of the file's
  // extension, and the page's content type only when the server has none for it.
  std::string mediaType;
  if (choice.naming.publish && !uploads.empty())
    mediaType = run.ServerType(std::filesystem::path(uploads.back().fileName).extension().string());
  if (mediaType.empty()) mediaType = fields["content_type"].get<std::string>();
  // The deadline holds for the whole share, the naming edit included.
  const bool named = KorhostNameMedia(journal, servers, choice.naming, name, frame.communityId, frame.mediaId,
                                      mediaType, deadline.Text(), fields);
  KorhostCancellableSection::ClearDeadline();
  fields["phases"]["total_s"] = KorhostSecondsSince(start);
  const int namedStatus = named ? 0 : KorhostCancellableSection::CancelRequested() ? 130 : 1;
  if (!named) {
    fields["error"] = KorhostLastFailure();
    fields["exit_status"] = namedStatus;
  }
  results.Add(fields, "media id: " + frame.mediaId + "\nmedia address: " + address + "\n");
  if (choice.open) KorhostOpenInBrowser(journal, address);
  return namedStatus;
}

}  // namespace

int KorhostRunShare(KorhostJournal& journal, const KorhostServers& servers, const KorhostFlowChoice& choice,
                    const KorhostResults& results) {
  // Gone last, once the module's commands and the browsers are.
  const KorhostRunFolder folder;
  // Ctrl-C from the start on: pressed while the module loads, it ends the share before it begins.
  KorhostCancellableSection cancellable;
  setenv("KOR_URL_VIEWER", "chromium", 0);
  KORChromiumBrowser::Options browser = KORChromiumUrlViewer::BrowserOptions();
  if (choice.show) browser = KorhostWindowPlaces::Share();
  KORChromiumUrlViewer::SetBrowserOptions(browser);
  // The panel will need the browser: it starts while the module loads, the product file opens
  // and the menu is built, so the page waits only for the later of the two.
  if (const char* kind = std::getenv("KOR_URL_VIEWER"); kind && std::string(kind) == "chromium")
    KORChromiumUrlViewer::Prestart();

  journal.SetNoticesAsDetail(choice.dryRun);
  ShareRun run(journal, servers, choice, results, folder);
  // korhost exits after the last outcome: the browsers end first, and nobody waits for them. A
  // signal that ends korhost gets the browser ended at once and its profile removed before it
  // exits, within the second a person waits after Ctrl-C.
  struct EndBrowsers {
    ~EndBrowsers() {
      if (KorhostCancellableSection::CancelRequested()) KORChromiumUrlViewer::CloseAllNow();
      else KORChromiumUrlViewer::CloseAllForExit();
    }
  } endBrowsers;
  if (!run.session.Open(journal, choice.productFile)) {
    if (!KorhostCancellableSection::CancelRequested()) return 1;
    KorhostFail("the share was cancelled (Ctrl-C) while the product file was read; no file was sent, so the "
                "server created nothing");
    return 130;
  }
  // Each name is a share of its own, one after another on the one panel and the one signed-in
  // session, each with its own outcome.
  const size_t count = choice.select.size();
  int status = count == 0 ? 1 : 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = choice.select[i];
    if (count > 1) {
      journal.Note("share " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + name);
      if (!results.Json()) results.Add({}, "share " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + name + "\n");
    }
    const int failuresBefore = results.FailuresGiven();
    const int one = ShareOne(run, name, i);
    if (one == 0) continue;
    status = one;
    // Each failure is a result of its own that names its object, the failure's sentence with it.
    if (results.FailuresGiven() == failuresBefore && (count > 1 || results.Json()))
      results.Add({{"object", name}, {"error", KorhostLastFailure()}, {"exit_status", one}},
                  name + " was not shared: " + KorhostLastFailure() + "\n");
    // A cancel ends them all; a command that did not end leaves no menu for the next.
    if (KorhostCancellableSection::CancelRequested() || !KorhostNoCommandLeft()) break;
  }
  return status;
}

int KorhostRunPublish(KorhostJournal& journal, const KorhostServers& servers, const KorhostFlowChoice& choice,
                      const KorhostResults& results) {
  // The classic command is offered while the new user interface is off.
  setenv("_QOLO_ACTIVATE_NEW_UI", "0", 1);
  const KorhostRunFolder folder;
  const auto start = std::chrono::steady_clock::now();
  KorhostCancellableSection cancellable;
  const KorhostDeadline deadline(choice.timeoutSeconds);
  KorhostCancellableSection::SetDeadline(start + std::chrono::seconds(choice.timeoutSeconds));
  journal.SetNoticesAsDetail(choice.dryRun);
  KorhostFrameJournal frame(journal);
  KorhostHostSession session;
  const size_t before = journal.Exchanges().size();
  const auto cancelled = [&] {
    const std::string fate = KorhostUploadFate(journal, before, servers);
    KorhostFail("the publication was cancelled (Ctrl-C); " +
                (fate.empty() ? std::string("the server was sent nothing more") : fate));
    return 130;
  };
  if (!session.Open(journal, choice.productFile)) {
    if (KorhostCancellableSection::CancelRequested()) return cancelled();
    if (KorhostCancellableSection::DeadlinePassed())
      KorhostFail("the product file was not read within " + deadline.Text() + "; nothing was published");
    return 1;
  }
  if (!session.Select(journal, choice.select)) return 1;
  if (KorhostCancellableSection::CancelRequested()) return cancelled();
  std::optional<KorhostUploadWatch> watching(std::in_place, choice.dryRun);
  std::optional<KorhostProgress> progress(std::in_place, stderr, journal.Verbosity() != KorhostVerbosity::Quiet);
  if (!session.Offers(kPublishHeader) || !session.Menu()->Click(kPublishHeader)) {
    KorhostFail("the menu offers no classic publish command now: select at least one publishable object (--select "
                "NAME; korhost objects FILE tells which can be published)");
    return 1;
  }
  journal.Detail("classic publish command started");
  if (!KorhostRunLoopUntil(KorhostNoCommandLeft, deadline)) {
    if (KorhostCancellableSection::CancelRequested()) return cancelled();
    KorhostFail("the publication did not end within " + deadline.Text());
    return 1;
  }
  if (KorhostCancellableSection::CancelRequested()) return cancelled();
  // The deadline holds on: the naming edits below are part of the publication.
  const std::vector<KorhostUploadWatch::Upload> uploads = watching->Uploads();
  watching.reset();
  progress.reset();
  const char* communitySetting = std::getenv("QOLOER_COMMUNITY_ID");
  const std::string community = communitySetting ? communitySetting : "";
  if (choice.dryRun) {
    if (DryRunOutcome(uploads, choice, community, "", KorhostSecondsSince(start), folder, results) == 0) return 0;
    return KorhostOutcome(journal, frame, servers, results, "", before, "nothing was published");
  }
  // The consumer module writes a line per product into its notice ("NAME: published as media ID",
  // or "NAME: not published ..."); its catalog text when there was nothing to say per product.
  const std::string notice = frame.dialogs.empty() ? "" : frame.dialogs.back().text;
  const std::string published = ": published as media ";
  const bool allPublished = notice.find(": not published") == std::string::npos &&
                            (notice.find(published) != std::string::npos ||
                             notice == CatalogText("KORLUMPublishOnQOLOERCmd", "PublicationSucceeded"));
  if (!allPublished) return KorhostOutcome(journal, frame, servers, results, "", before, "nothing was published");
  int status = 0;
  size_t uploadIndex = 0;
  size_t publishedCount = 0;
  size_t items = 0;
  for (size_t at = notice.find(published); at != std::string::npos; at = notice.find(published, at + 1)) ++items;
  const bool oneItemPerSelect = items == choice.select.size();
  for (size_t at = notice.find(published); at != std::string::npos; at = notice.find(published, at + 1)) {
    const size_t idStart = at + published.size();
    const std::string id = notice.substr(idStart, notice.find_first_not_of("0123456789", idStart) - idStart);
    if (id.empty()) continue;
    // The notice names each product as the command exported it ("City bicycle (simplified)");
    // with one item per --select they come in the order selected, and each is named after it.
    const size_t lineStart = notice.rfind('\n', at);
    const size_t position = publishedCount++;
    const std::string name = oneItemPerSelect
                                 ? choice.select[position]
                                 : notice.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                                 at - (lineStart == std::string::npos ? 0 : lineStart + 1));
    const std::string address = servers.community + "media/" + id;
    journal.Detail("media " + id + ", at " + address);
    nlohmann::json fields = {{"media_id", id}, {"address", address}, {"community", community}, {"object", name}};
    if (uploadIndex < uploads.size()) {
      const auto& upload = uploads[uploadIndex++];
      fields["file"] = upload.fileName;
      fields["bytes"] = upload.fileBytes;
    }
    fields["phases"] = {{"total_s", KorhostSecondsSince(start)}};
    // The edit needs the item's type: the server's type of the exported file's extension.
    const std::string extension = fields.contains("file") ? std::filesystem::path(fields["file"].get<std::string>()).extension().string() : "";
    const bool named = KorhostNameMedia(journal, servers, choice.naming, name, community, id,
                                        choice.naming.publish ? KorhostMediaTypeOf(servers, extension) : "",
                                        deadline.Text(), fields);
    if (!named) {
      status = KorhostCancellableSection::CancelRequested() ? 130 : 1;
      fields["error"] = KorhostLastFailure();
      fields["exit_status"] = status;
    }
    results.Add(fields, "media id: " + id + "\nmedia address: " + address + "\n");
  }
  // Once one product is published, the command's notice names only those: a product it could not
  // export is left out of it. Fewer items than products selected is a failure, told with its cause.
  if (items > 0 && items < choice.select.size()) {
    const size_t left = choice.select.size() - items;
    KorhostFail(std::to_string(left) + " of the " + std::to_string(choice.select.size()) + " selected products " +
                (left == 1 ? "was" : "were") + " not published" +
                (frame.exportFailure.empty() ? std::string() : ": " + frame.exportFailure));
    if (status == 0) status = 1;
  }
  return status;
}

namespace {

// The tree of each product below the table: each instance under its parent, with the reference it
// places and the triangles below it (--json: one object per line with its depth).
void PrintTree(const KorhostResults& results) {
  constexpr std::size_t kLines = 2000;
  std::size_t more = 0;
  const auto tree = KORPLMProductTree(kLines, more);
  if (tree.empty()) return;
  const KORPLMSession::KORPLMSourceFacts facts = KORPLMSession::SourceFacts();
  if (!results.Json())
    results.Add({}, "\nTREE" + (facts.units.empty() ? std::string() : " (" + facts.format + "; lengths " + facts.units + ")") + "\n");
  for (const KORPLMTreeLine& line : tree) {
    const std::size_t shown = static_cast<std::size_t>(line.depth) * 2 + line.name.size() + line.reference.size() + 4;
    nlohmann::json fields = {{"tree_depth", line.depth}, {"name", line.name}};
    std::string text = std::string(static_cast<std::size_t>(line.depth) * 2, ' ') + line.name;
    if (!line.reference.empty()) {
      fields["reference"] = line.reference;
      if (line.reference != line.name) text += " -> " + line.reference;
    }
    if (line.triangles >= 0) fields["triangles"] = line.triangles;
    const std::string size = line.triangles >= 0 ? std::to_string(line.triangles) + " triangles" : "";
    results.Add(fields, (shown < 60 ? KorhostPadded(text, 60) : text + "  ") + size + "\n");
  }
  if (more) results.Add({{"tree_lines_left_out", more}}, "... and " + std::to_string(more) + " more lines\n");
}

}  // namespace

int KorhostRunObjects(KorhostJournal& journal, const std::string& productFile, const KorhostResults& results) {
  KorhostHostSession session;
  if (!session.Open(journal, productFile)) return 1;
  const auto objects = KORPLMSummarizeObjects();
  // The module offers its commands only while it knows its servers: without them it cannot tell.
  std::string ignored;
  const bool judged = KorhostReadServers(ignored).has_value();
  if (!judged)
    journal.Note("TQOLOER_URL and TQOLOER_CAS_URL are not both set: the module offers no command, so SHARE and "
                 "PUBLISH show \"?\"");
  if (!results.Json()) results.Add({}, "NAME                       TYPE             KIND        SHARE PUBLISH SIZE\n");
  for (const auto& object : objects) {
    // The module's own judgement: the menu offers its share command for this object alone. The
    // classic command takes the same products, and no documents.
    if (!session.Select(journal, {object.id})) return 1;
    // The share command then takes a document only when it holds exactly one file.
    const bool share = judged && session.Offers(kShareHeader) && (object.kind != "document" || object.files.size() == 1);
    const bool publish = share && object.kind != "document";
    nlohmann::json fields = {{"name", object.name}, {"id", object.id}, {"type", object.type}, {"kind", object.kind}};
    fields["share"] = judged ? nlohmann::json(share) : nlohmann::json();
    fields["publish"] = judged ? nlohmann::json(publish) : nlohmann::json();
    std::string size;
    if (object.triangles >= 0) {
      fields["triangles"] = object.triangles;
      size = std::to_string(object.triangles) + " triangles";
    }
    if (!object.files.empty()) {
      nlohmann::json files = nlohmann::json::array();
      for (const auto& [name, bytes] : object.files) {
        files.push_back({{"name", name}, {"bytes", bytes < 0 ? nlohmann::json() : nlohmann::json(bytes)}});
        size += (size.empty() ? "" : ", ") + name + " " + (bytes < 0 ? "(missing)" : KorhostSize(static_cast<double>(bytes)));
      }
      fields["files"] = files;
    }
    const std::string shareText = !judged ? "?" : share ? "yes" : "-";
    const std::string publishText = !judged ? "?" : publish ? "yes" : "-";
    results.Add(fields, KorhostPadded(object.name, 26) + " " + KorhostPadded(object.type, 16) + " " +
                            KorhostPadded(object.kind, 11) + " " + KorhostPadded(shareText, 5) + " " +
                            KorhostPadded(publishText, 7) + " " + size + "\n");
  }
  PrintTree(results);
  return 0;
}

int KorhostRunObjectNames(const std::string& productFile, const KorhostResults& results) {
  std::string message;
  if (KORPLMSession::OpenFile(productFile, message) < 0) {
    KorhostFail("cannot open the product file " + productFile + ": " + message);
    return 1;
  }
  std::set<std::string> seen;
  for (const auto& object : KORPLMSummarizeObjects())
    if (seen.insert(object.name).second) results.Add({{"name", object.name}}, object.name + "\n");
  KORPLMSession::Close();
  return 0;
}
