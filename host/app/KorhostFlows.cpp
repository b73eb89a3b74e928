#include "host/app/KorhostFlows.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include <LUMPublishCommon/platform/KORMsgCatalog.h>

#include "host/app/KorhostHostSession.h"
#include "host/app/KorhostInterrupt.h"
#include "host/app/KorhostProgress.h"
#include "host/app/KorhostUploadWatch.h"
#include "host/app/KorhostVisibleLogon.h"
#include "host/app/KorhostWebCalls.h"
#include "host/frame/KORFrmJournal.h"
#include "host/frame/KORFrmTestControls.h"
#include "host/frame/chromium/KORChromiumUrlViewer.h"
#include "host/frame/menus/KORFrmMenu.h"
#include "host/plm/KORPLMObjectSummary.h"
#include "host/system/KOREventLoop.h"

namespace {

constexpr const char* kSharePanel = "LUMWebSharePanel";
constexpr const char* kShareHeader = "KORLUMShareToCommunityHdr";
constexpr const char* kPublishHeader = "KORLUMPublishOnQOLOERCmdHdr";

std::string JsLiteral(const std::string& text) { return nlohmann::json(text).dump(); }

// The frame's journal printed as it happens, with what korhost needs to know of it: the notice
// the flow ended with, and the media id of the page's completion call.
class FrameJournalPrinter {
 public:
  explicit FrameJournalPrinter(KorhostJournal& journal) : _Journal(journal) {
    KORFrmJournal::SetSink([this](const KORFrmJournal::Entry& e) { OnEntry(e); });
    // Every notice is answered as a person who read it would: OK.
    KORFrmTestControls::SetDialogAnswerer([](const KORFrmTestControls::DialogView&) { return std::string("OK"); });
  }
  ~FrameJournalPrinter() {
    KORFrmJournal::SetSink({});
    KORFrmTestControls::SetDialogAnswerer({});
  }
  FrameJournalPrinter(const FrameJournalPrinter&) = delete;
  FrameJournalPrinter& operator=(const FrameJournalPrinter&) = delete;

  std::vector<KORFrmJournal::Entry> dialogs;
  std::string mediaId;
  std::string communityId;
  std::string contentType;
  std::string panelAddress;
  std::string pageFailure;  // the viewer's words when the page did not load
  std::optional<std::chrono::steady_clock::time_point> completedAt;

 private:
  void OnEntry(const KORFrmJournal::Entry& e) {
    if (e.kind == KORFrmJournal::Kind::Dialog) dialogs.push_back(e);
    if (e.kind == KORFrmJournal::Kind::PanelAddress) panelAddress = e.text;
    if (e.kind == KORFrmJournal::Kind::Viewer && e.text.find("could not be loaded") != std::string::npos)
      pageFailure = e.text;
    if (e.kind == KORFrmJournal::Kind::Script) ReadCompletion(e.text);
    // The page's scripts are long and say nothing to a person; their effect is told below. A
    // notice is what a person reads; the rest is the host's own business.
    if (e.kind == KORFrmJournal::Kind::Dialog && !_Journal.NoticesAsDetail()) _Journal.Note(KORFrmJournal::Describe(e));
    else if (e.kind == KORFrmJournal::Kind::Dialog) _Journal.Detail(KORFrmJournal::Describe(e));
    else if (e.kind != KORFrmJournal::Kind::Script) _Journal.Detail(KORFrmJournal::Describe(e));
  }
  // uploadDone("id","community","type"): the page's completion call with the created item.
  void ReadCompletion(const std::string& script) {
    const std::string call = "uploadDone(";
    const size_t at = script.find(call);
    if (at == std::string::npos) return;
    const size_t end = script.rfind(')');
    if (end == std::string::npos || end < at + call.size()) return;
    const auto args = nlohmann::json::parse("[" + script.substr(at + call.size(), end - at - call.size()) + "]", nullptr, false);
    if (args.is_discarded() || args.size() < 2 || !args[0].is_string() || !args[1].is_string()) return;
    mediaId = args[0].get<std::string>();
    communityId = args[1].get<std::string>();
    if (args.size() > 2 && args[2].is_string()) contentType = args[2].get<std::string>();
    completedAt = std::chrono::steady_clock::now();
  }
  KorhostJournal& _Journal;
};

std::string CatalogText(const char* catalog, const char* key) {
  return KORMsgCatalog::BuildMessage(KORString(catalog), KORString(key)).Utf8();
}

KORChromiumBrowser* PanelBrowser() {
  auto* viewer = dynamic_cast<KORChromiumUrlViewer*>(KORFrmTestControls::ViewerBackend(kSharePanel));
  return viewer ? &viewer->Browser() : nullptr;
}

bool PageHolds(const std::string& expression) {
  KORChromiumBrowser* browser = PanelBrowser();
  std::string value;
  const std::string probe = "(() => { try { return !!(" + expression + "); } catch (e) { return false; } })()";
  return browser && browser->Evaluate(probe, value, std::chrono::seconds(5)) && value == "true";
}

std::string PageValue(const std::string& script) {
  KORChromiumBrowser* browser = PanelBrowser();
  std::string value;
  if (!browser || !browser->Evaluate(script, value, std::chrono::seconds(10))) return "";
  return value;
}

// A person's choice in one of the page's lists; empty keeps what the page proposes. Answers the
// value chosen, or nothing after saying what the page offers instead.
std::optional<std::string> Pick(KorhostJournal& journal, const char* list, const std::string& value, const char* what,
                                const char* option) {
  if (value.empty()) {
    const std::string first = PageValue("document.getElementById(" + JsLiteral(list) + ").value");
    journal.Detail(std::string(what) + ": " + first + " (the page's first)");
    return first;
  }
  const std::string picked = PageValue("(() => { const l = document.getElementById(" + JsLiteral(list) + "); l.value = " +
                                       JsLiteral(value) + "; l.dispatchEvent(new Event('change', {bubbles: true})); " +
                                       "return l.value; })()");
  if (picked != value) {
    const std::string offered = PageValue("Array.from(document.getElementById(" + JsLiteral(list) +
                                          ").options).map(o => o.value).join(', ')");
    KorhostFail(std::string("the share page offers no ") + what + " \"" + value + "\" (it offers: " + offered + "; " +
                option + " chooses one)");
    return std::nullopt;
  }
  journal.Detail(std::string(what) + ": " + value);
  return value;
}

bool RunLoopUntil(const std::function<bool()>& done, int seconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < limit) {
    if (KOREventLoop::Main().RunUntil(done, std::chrono::milliseconds(200))) return true;
    if (KorhostCancellableSection::CancelRequested()) return false;
  }
  return done();
}

void SaveScreenshot(KorhostJournal& journal, const std::string& file) {
  if (file.empty()) return;
  KORChromiumBrowser* browser = PanelBrowser();
  std::string error;
  if (browser && browser->Screenshot(file, error)) journal.Detail("screenshot of the page saved to " + file);
  else KorhostFail("no screenshot saved: " + (browser ? error : std::string("the panel shows no page")));
}

// The file of an upload the module sent: its path in the export folder when it is still there.
std::string UploadedFile(const KorhostUploadWatch::Upload& upload) {
  const char* folder = std::getenv("KORTemp");
  const std::filesystem::path path = std::filesystem::path(folder && *folder ? folder : ".") / upload.fileName;
  std::error_code ec;
  return std::filesystem::exists(path, ec) ? path.string() : upload.fileName;
}

// The dry run's result: what the module would have sent, and where.
int DryRunOutcome(const std::vector<KorhostUploadWatch::Upload>& uploads, const KorhostFlowChoice& choice,
                  const std::string& community, const std::string& contentType, double seconds,
                  const KorhostResults& results) {
  if (uploads.empty()) return -1;
  for (const auto& upload : uploads) {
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

// The flow ends with the command; its last notice tells how it went.
int Outcome(KorhostJournal& journal, const FrameJournalPrinter& frame, const KorhostServers& servers,
            const std::string& successText, size_t exchangesBefore, const char* nothingDone) {
  const bool succeeded = !successText.empty() && !frame.dialogs.empty() && frame.dialogs.back().text == successText;
  if (succeeded) return 0;
  std::string why = frame.dialogs.empty() ? std::string(nothingDone) : "the flow ended with the notice \"" + frame.dialogs.back().text + "\"";
  if (!frame.pageFailure.empty()) {
    why = "the share page " + frame.panelAddress + " was not shown (" + frame.pageFailure + ")";
    if (const auto unreachable = KorhostExplainUnreachable(journal, servers)) why += ": " + *unreachable;
    KorhostFail(why);
    return 1;
  }
  if (const auto failed = journal.LastFailed(exchangesBefore)) why += ": " + KorhostExplainExchange(*failed, servers);
  else if (const auto login = KorhostExplainLogin(journal, servers); journal.Exchanges().size() > exchangesBefore &&
                                                                   login.find("refused") != std::string::npos)
    why += ": " + login;
  KorhostFail(why);
  return 1;
}

}  // namespace

int KorhostRunShare(KorhostJournal& journal, const KorhostServers& servers, const KorhostFlowChoice& choice,
                    const KorhostResults& results) {
  setenv("KOR_URL_VIEWER", "chromium", 0);
  KORChromiumBrowser::Options browser = KORChromiumUrlViewer::BrowserOptions();
  browser.visible = choice.show;
  KORChromiumUrlViewer::SetBrowserOptions(browser);

  const auto start = std::chrono::steady_clock::now();
  journal.SetNoticesAsDetail(choice.dryRun);
  FrameJournalPrinter frame(journal);
  KorhostHostSession session;
  if (!session.Open(journal, choice.productFile) || !session.Select(journal, choice.select)) return 1;
  const size_t before = journal.Exchanges().size();
  KorhostCancellableSection cancellable;
  std::optional<KorhostUploadWatch> watching(std::in_place, choice.dryRun);
  std::optional<KorhostProgress> progress(std::in_place, stderr, journal.Verbosity() != KorhostVerbosity::Quiet);
  std::optional<KorhostVisibleLogon> visibleLogon;
  if (choice.show) visibleLogon.emplace(journal, choice.timeoutSeconds);
  if (!session.Offers(kShareHeader) || !session.Menu()->Click(kShareHeader)) {
    KorhostFail("the menu offers no share command now: select exactly one publishable object (--select NAME; "
                "korhost objects FILE tells which can be shared)");
    return 1;
  }
  journal.Detail("share command started");

  std::string community = choice.community;
  std::string contentType = choice.contentType;
  auto clicked = std::chrono::steady_clock::now();
  if (!choice.show) {
    const std::string ready = "document.readyState === 'complete' && !document.getElementById('share').disabled";
    if (!RunLoopUntil([&] { return KorhostNoCommandLeft() || PageHolds(ready); }, choice.timeoutSeconds) ||
        KorhostNoCommandLeft()) {
      SaveScreenshot(journal, choice.screenshot);
      return Outcome(journal, frame, servers, CatalogText("KORLUMPublishOnLUMCmd", "PublicationSucceededMessage"), before,
                     "nothing was shared");
    }
    journal.Note("share page ready at " + frame.panelAddress);
    const auto instance = Pick(journal, "platform-instance", choice.platformInstance, "platform instance", "--platform-instance");
    const auto pickedCommunity = instance ? Pick(journal, "community", choice.community, "community", "--community") : std::nullopt;
    const auto pickedType =
        pickedCommunity ? Pick(journal, "content-type", choice.contentType, "content type", "--content-type") : std::nullopt;
    if (!pickedType) {
      PageValue("document.getElementById('cancel').click(), 'cancelled'");
      RunLoopUntil(KorhostNoCommandLeft, 10);
      return 1;
    }
    community = *pickedCommunity;
    contentType = *pickedType;
    clicked = std::chrono::steady_clock::now();
    PageValue("document.getElementById('share').click(), 'clicked'");
    journal.Detail("Share clicked");
  } else {
    journal.Note("the share page is shown in a browser window: make your choices there and click Share");
  }
  const double pagePhase = KorhostSeconds(clicked - start);
  // The page shows the outcome until the panel closes; the screenshot is taken as soon as the
  // server's answer is in the page.
  RunLoopUntil([&] { return KorhostNoCommandLeft() || !frame.mediaId.empty() || !frame.dialogs.empty(); },
               choice.timeoutSeconds);
  if (frame.mediaId.empty() && !frame.dialogs.empty() && !KorhostNoCommandLeft()) {
    // A failure notice leaves the page open for another try; headless, the person gives up.
    SaveScreenshot(journal, choice.screenshot);
    if (!choice.show) PageValue("document.getElementById('cancel').click(), 'cancelled'");
  } else if (!frame.mediaId.empty()) {
    RunLoopUntil([] { return PageHolds("document.getElementById('status').textContent.length > 0"); }, 5);
    SaveScreenshot(journal, choice.screenshot);
  }
  if (!RunLoopUntil(KorhostNoCommandLeft, choice.timeoutSeconds)) {
    KorhostFail(KorhostCancellableSection::CancelRequested() ? "the share was cancelled"
                                                             : "the share did not end in time (--timeout)");
    return 1;
  }
  // The module's uploads are over: the naming edit is korhost's own, neither watched nor a bar.
  const std::vector<KorhostUploadWatch::Upload> uploads = watching->Uploads();
  watching.reset();
  progress.reset();
  if (choice.dryRun) {
    if (DryRunOutcome(uploads, choice, community, contentType, KorhostSecondsSince(start), results) == 0) return 0;
    return Outcome(journal, frame, servers, "", before, "nothing was shared");
  }
  const int status = Outcome(journal, frame, servers, CatalogText("KORLUMPublishOnLUMCmd", "PublicationSucceededMessage"),
                             before, "nothing was shared");
  if (status != 0 || frame.mediaId.empty()) return status;

  const std::string address = servers.community + "media/" + frame.mediaId;
  journal.Detail("media " + frame.mediaId + " in community " + frame.communityId + ", at " + address);
  nlohmann::json fields = {{"media_id", frame.mediaId},
                           {"address", address},
                           {"community", frame.communityId},
                           {"content_type", frame.contentType.empty() ? contentType : frame.contentType},
                           {"object", choice.select.front()}};
  if (!uploads.empty()) {
    fields["file"] = UploadedFile(uploads.back());
    fields["bytes"] = uploads.back().fileBytes;
  }
  const auto signedIn = journal.SignedInAt();
  const auto completed = frame.completedAt.value_or(std::chrono::steady_clock::now());
  fields["phases"] = {{"page_s", pagePhase}, {"upload_s", KorhostSeconds(completed - clicked)}};
  if (signedIn && *signedIn > clicked) {
    fields["phases"]["export_and_sign_in_s"] = KorhostSeconds(*signedIn - clicked);
  }
  const bool named = KorhostNameMedia(journal, servers, choice.naming, choice.select.front(), frame.communityId,
                                      frame.mediaId, fields["content_type"].get<std::string>(), fields);
  fields["phases"]["total_s"] = KorhostSecondsSince(start);
  if (!named) {
    fields["error"] = KorhostLastFailure();
    fields["exit_status"] = 1;
  }
  results.Add(fields, "media id: " + frame.mediaId + "\nmedia address: " + address + "\n");
  return named ? 0 : 1;
}

int KorhostRunPublish(KorhostJournal& journal, const KorhostServers& servers, const KorhostFlowChoice& choice,
                      const KorhostResults& results) {
  // The classic command is offered while the new user interface is off.
  setenv("_QOLO_ACTIVATE_NEW_UI", "0", 1);
  const auto start = std::chrono::steady_clock::now();
  journal.SetNoticesAsDetail(choice.dryRun);
  FrameJournalPrinter frame(journal);
  KorhostHostSession session;
  if (!session.Open(journal, choice.productFile) || !session.Select(journal, choice.select)) return 1;
  const size_t before = journal.Exchanges().size();
  KorhostCancellableSection cancellable;
  std::optional<KorhostUploadWatch> watching(std::in_place, choice.dryRun);
  std::optional<KorhostProgress> progress(std::in_place, stderr, journal.Verbosity() != KorhostVerbosity::Quiet);
  if (!session.Offers(kPublishHeader) || !session.Menu()->Click(kPublishHeader)) {
    KorhostFail("the menu offers no classic publish command now: select at least one publishable object (--select "
                "NAME; korhost objects FILE tells which can be published)");
    return 1;
  }
  journal.Detail("classic publish command started");
  if (!RunLoopUntil(KorhostNoCommandLeft, choice.timeoutSeconds)) {
    KorhostFail("the publication did not end in time (--timeout)");
    return 1;
  }
  const std::vector<KorhostUploadWatch::Upload> uploads = watching->Uploads();
  watching.reset();
  progress.reset();
  const char* communitySetting = std::getenv("QOLOER_COMMUNITY_ID");
  const std::string community = communitySetting ? communitySetting : "";
  if (choice.dryRun) {
    if (DryRunOutcome(uploads, choice, community, "", KorhostSecondsSince(start), results) == 0) return 0;
    return Outcome(journal, frame, servers, "", before, "nothing was published");
  }
  // The consumer module writes a line per product into its notice ("NAME: published as media ID",
  // or "NAME: not published ..."); its catalog text when there was nothing to say per product.
  const std::string notice = frame.dialogs.empty() ? "" : frame.dialogs.back().text;
  const std::string published = ": published as media ";
  const bool allPublished = notice.find(": not published") == std::string::npos &&
                            (notice.find(published) != std::string::npos ||
                             notice == CatalogText("KORLUMPublishOnQOLOERCmd", "PublicationSucceeded"));
  if (!allPublished) return Outcome(journal, frame, servers, "", before, "nothing was published");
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
                                        choice.naming.publish ? KorhostMediaTypeOf(servers, extension) : "", fields);
    if (!named) {
      fields["error"] = KorhostLastFailure();
      fields["exit_status"] = 1;
      status = 1;
    }
    results.Add(fields, "media id: " + id + "\nmedia address: " + address + "\n");
  }
  return status;
}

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
    const bool share = judged && session.Offers(kShareHeader);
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
  return 0;
}
