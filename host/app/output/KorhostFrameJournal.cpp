#include "host/app/output/KorhostFrameJournal.h"

#include "host/app/flows/KorhostInterrupt.h"
#include "host/app/flows/KorhostScriptLiteral.h"
#include "host/frame/KORFrmHostControls.h"

KorhostFrameJournal::KorhostFrameJournal(KorhostJournal& journal, KORFrmHostControls::Answerer answerer)
    : _Journal(journal) {
  KORFrmJournal::SetSink([this](const KORFrmJournal::Entry& e) { OnEntry(e); });
  if (!answerer) answerer = [](const KORFrmHostControls::DialogView&) { return std::string("OK"); };
  KORFrmHostControls::SetDialogAnswerer(std::move(answerer));
}
KorhostFrameJournal::~KorhostFrameJournal() {
  KORFrmJournal::SetSink({});
  KORFrmHostControls::SetDialogAnswerer({});
}

void KorhostFrameJournal::Reset() {
  // korhost prints the frame's journal as it comes; the frame's own copy of it is for tests.
  KORFrmJournal::Clear();
  dialogs.clear();
  mediaId.clear();
  communityId.clear();
  panelAddress.clear();
  pageFailure.clear();
  exportFailure.clear();
  contentType.clear();
  completedAt.reset();
}

void KorhostFrameJournal::OnEntry(const KORFrmJournal::Entry& e) {
  if (e.kind == KORFrmJournal::Kind::Dialog) dialogs.push_back(e);
  if (e.kind == KORFrmJournal::Kind::PanelAddress) panelAddress = e.text;
  if (e.kind == KORFrmJournal::Kind::Viewer && e.text.find("could not be loaded") != std::string::npos)
    pageFailure = e.text;
  if (e.kind == KORFrmJournal::Kind::Script) ReadCompletion(e.text);
  if (e.kind == KORFrmJournal::Kind::Error && e.subject == "export") exportFailure = e.text;
  // The page's scripts are long and say nothing to a person; their effect is told below.
  // A notice after Ctrl-C is the module's word on the stop korhost asked for, which korhost tells.
  // A notice reads by default as the person sees it, its title and its text; -v names the dialog
  // and its style as the frame knows them.
  const bool told = _Journal.NoticesAsDetail() || KorhostCancellableSection::CancelRequested();
  if (e.kind == KORFrmJournal::Kind::Dialog) {
    const bool asRead = !told && _Journal.Verbosity() != KorhostVerbosity::Verbose;
    _Journal.Notice(asRead ? (e.title.empty() ? e.text : e.title + ": " + e.text) : KORFrmJournal::Describe(e), !asRead);
  } else if (e.kind != KORFrmJournal::Kind::Script) _Journal.Detail(KORFrmJournal::Describe(e));
}
void KorhostFrameJournal::ReadCompletion(const std::string& script) {
  const auto args = KorhostCallStringArguments(script, "uploadDone");
  if (!args || args->size() < 2) return;
  mediaId = (*args)[0];
  communityId = (*args)[1];
  if (args->size() > 2) contentType = (*args)[2];
  completedAt = std::chrono::steady_clock::now();
}
