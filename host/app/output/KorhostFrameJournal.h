#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/app/output/KorhostJournal.h"
#include "host/frame/KORFrmHostControls.h"
#include "host/frame/window/KORFrmJournal.h"

// The frame's journal printed as it happens, with what korhost needs to know of it: the notice
// the flow ended with, and the media id of the page's completion call. A notice is what a person
// reads; the rest (menus, panels, the busy cursor) only -v shows.
class KorhostFrameJournal {
 public:
  // Without an answerer every notice is answered as a person who read it would: OK.
  explicit KorhostFrameJournal(KorhostJournal& journal, KORFrmHostControls::Answerer answerer = {});
  ~KorhostFrameJournal();
  KorhostFrameJournal(const KorhostFrameJournal&) = delete;
  KorhostFrameJournal& operator=(const KorhostFrameJournal&) = delete;

  std::vector<KORFrmJournal::Entry> dialogs;
  std::string mediaId;
  std::string communityId;
  std::string contentType;
  std::string panelAddress;
  std::string pageFailure;  // the viewer's words when the page did not load
  std::string exportFailure;  // the host's words when the export could not be written (its cause and folder)
  std::optional<std::chrono::steady_clock::time_point> completedAt;  // when the completion call ran

  // Forgets what the last flow saw, for the next one in the same process (the frame's journal
  // too, which would otherwise grow with each flow).
  void Reset();

 private:
  void OnEntry(const KORFrmJournal::Entry& e);
  // uploadDone("id","community","type"): the page's completion call with the created item, its
  // values read as the page reads them (JavaScript string literals, where ' is \').
  void ReadCompletion(const std::string& script);
  KorhostJournal& _Journal;
};
