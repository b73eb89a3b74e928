/*
 * Keeps one process-wide list of what the frame showed and passes each new entry to an optional
 * sink. Callers build an Entry and Add stores it; Describe turns one into a line of text. The list
 * and the sink share a mutex, while the detail level is a separate atomic that the call and
 * release helpers test before they add anything.
 */
#include "host/frame/window/KORFrmJournal.h"

#include <atomic>
#include <mutex>
#include <utility>

#include <LUMPublishCommon/platform/KORDialog.h>

namespace KORFrmJournal {
namespace {

struct State {
  std::mutex mutex;
  std::vector<Entry> entries;
  Sink sink;
};

State& TheState() {
  // Never deleted, so an object released while the process shuts down can still add an entry.
  static auto* state = new State;
  return *state;
}

// Read by every Release of a component or controller, on whatever thread releases it.
std::atomic<ComponentDetail> componentDetail{ComponentDetail::Failures};

// Joins the words of the bits that are set, in a fixed order: error with OK gives "error,OK", and
// a style with none of these bits gives "plain".
std::string StyleWords(unsigned style) {
  std::string words;
  auto add = [&](const char* word) { words += words.empty() ? word : std::string(",") + word; };
  if (style & KORDlgNfyError) add("error");
  if (style & KORDlgNfyInformation) add("information");
  if (style & KORDlgNfyOK) add("OK");
  return words.empty() ? "plain" : words;
}

}  // namespace

std::string Describe(const Entry& e) {
  switch (e.kind) {
    case Kind::Dialog:
      return "dialog " + e.subject + " [" + StyleWords(e.style) + "] " + e.title + ": " + e.text;
    case Kind::DialogClosed:
      return "dialog " + e.subject + " closed with " + e.text;
    case Kind::PanelAddress:
      return "panel " + e.subject + " shows " + (e.text.empty() ? "an empty address" : e.text);
    case Kind::PanelVisible:
      return "panel " + e.subject + " " + e.text;
    case Kind::Script:
      return "script in " + e.subject + ": " + e.text;
    case Kind::BusyCursor:
      return "busy cursor " + e.text;
    case Kind::Viewer:
      return "viewer " + e.subject + ": " + e.text;
    case Kind::Component:
      return "component " + e.subject + ": " + e.text;
    case Kind::Menu:
      return "menu " + e.subject + ": " + e.text;
    case Kind::Command:
      return "command " + e.subject + " " + e.text;
    case Kind::Error:
      return "error in " + e.subject + ": " + e.text;
  }
  // Reached only for a value that is none of the enumerators.
  return e.text;
}

void Add(Entry entry) {
  State& s = TheState();
  Sink sink;
  {
    std::lock_guard lock(s.mutex);
    s.entries.push_back(entry);
    // Copied under the lock so that SetSink can replace it meanwhile; the old sink may then still
    // receive this entry.
    sink = s.sink;
  }
  // Outside the lock: a sink may read the journal.
  if (sink) sink(entry);
}

std::vector<Entry> Entries() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  return s.entries;
}

// Empties the list only; the sink and the detail level stay as set.
void Clear() {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  s.entries.clear();
}

void SetComponentDetail(ComponentDetail detail) { componentDetail.store(detail); }

// True for CallsAndReleases as well, since that level includes the calls.
bool TellsCalls() { return componentDetail.load() != ComponentDetail::Failures; }

void AddComponentCall(const std::string& subject, const std::string& call) {
  if (TellsCalls()) Add({Kind::Component, subject, "", call, 0});
}

bool TellsReleases() { return componentDetail.load() == ComponentDetail::CallsAndReleases; }

void AddRelease(const std::string& subject, const std::string& what) {
  if (TellsReleases()) Add({Kind::Component, subject, "", what, 0});
}

void SetSink(Sink sink) {
  State& s = TheState();
  std::lock_guard lock(s.mutex);
  s.sink = std::move(sink);
}

}  // namespace KORFrmJournal
