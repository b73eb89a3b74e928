/*
 * Gathers what the frame reports during a flow: the dialogs, the panel's address, a page that
 * could not be loaded and the ids found in the page's completion script. Flows poll these fields
 * while they turn the event loop. The sink and the dialog answerer are set for the object's
 * lifetime and cleared with it, so two such objects must not overlap.
 */
#include "host/app/KorhostFrameJournal.h"

#include <nlohmann/json.hpp>

#include "host/frame/KORFrmHostControls.h"

KorhostFrameJournal::KorhostFrameJournal(KorhostJournal& journal, KORFrmHostControls::Answerer answerer)
    : _Journal(journal) {
  KORFrmJournal::SetSink([this](const KORFrmJournal::Entry& e) { OnEntry(e); });
  if (!answerer) answerer = [](const KORFrmHostControls::DialogView&) { return std::string("OK"); };
  KORFrmHostControls::SetDialogAnswerer(std::move(answerer));
}
KorhostFrameJournal::~KorhostFrameJournal() {
  // The sink holds a pointer to this object, so it must go before the members do.
  KORFrmJournal::SetSink({});
  KORFrmHostControls::SetDialogAnswerer({});
}

void KorhostFrameJournal::OnEntry(const KORFrmJournal::Entry& e) {
  if (e.kind == KORFrmJournal::Kind::Dialog) dialogs.push_back(e);
  if (e.kind == KORFrmJournal::Kind::PanelAddress) panelAddress = e.text;
  if (e.kind == KORFrmJournal::Kind::Viewer && e.text.find("could not be loaded") != std::string::npos)
    pageFailure = e.text;
  if (e.kind == KORFrmJournal::Kind::Script) ReadCompletion(e.text);
  // The page's scripts are long and say nothing to a person; their effect is told below.
  if (e.kind == KORFrmJournal::Kind::Dialog && !_Journal.NoticesAsDetail()) _Journal.Note(KORFrmJournal::Describe(e));
  else if (e.kind != KORFrmJournal::Kind::Script) _Journal.Detail(KORFrmJournal::Describe(e));
}
void KorhostFrameJournal::ReadCompletion(const std::string& script) {
  const std::string call = "uploadDone(";
  const size_t at = script.find(call);
  if (at == std::string::npos) return;
  // The last parenthesis is taken, so one inside a text argument does no harm. The arguments are
  // read as a JSON array: uploadDone("12", "c1", "video") gives media 12, community c1 and content
  // type video. Anything that does not parse, or lacks two leading texts, changes no field.
  const size_t end = script.rfind(')');
  if (end == std::string::npos || end < at + call.size()) return;
  const auto args = nlohmann::json::parse("[" + script.substr(at + call.size(), end - at - call.size()) + "]", nullptr, false);
  if (args.is_discarded() || args.size() < 2 || !args[0].is_string() || !args[1].is_string()) return;
  mediaId = args[0].get<std::string>();
  communityId = args[1].get<std::string>();
  if (args.size() > 2 && args[2].is_string()) contentType = args[2].get<std::string>();
  completedAt = std::chrono::steady_clock::now();
}
