#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/plm/KORPLMDatabase.h"
#include "host/plm/KORPLMTestControls.h"

// State shared by the product-data services: the open database, the switches of the testing
// API and what the services recorded.
struct KORPLMHostState {
  std::unique_ptr<KORPLMDatabase> Database;
  bool FailFactory[3] = {false, false, false};
  bool SimplificationAvailable = true;
  bool GenerationFillsRoots = true;
  bool FailGeneration = false;
  bool FailRatioStep = false;
  bool FailSave = false;
  bool FailCreateSimpleObj = false;
  std::optional<std::string> CreatedObjectType;
  struct Withheld {
    bool Component = false, NavigationEntity = false;
  };
  std::map<std::string, Withheld> WithheldInterfaces;  // by identifier
  int ActiveUnlockers = 0;
  bool RecordReleases = false;
  unsigned Threads = 0;  // of the simplification and the export; 0: the machine's
  KORPLMTestControls::Records Records;
};

KORPLMHostState& KORPLMState();
// What the services record for tests keeps the latest KORPLMKeptRecords of each kind, so that a
// host that runs long (korhost's many shares in one process) does not grow with it.
constexpr std::size_t KORPLMKeptRecords = 1000;
template <class T>
void KORPLMKeepRecord(std::vector<T>& records, T value) {
  if (records.size() >= KORPLMKeptRecords)
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(records.size() - KORPLMKeptRecords + 1));
  records.push_back(std::move(value));
}
// Adds "<what> <id>" (or `what` alone) to the release order while a test records it; builds
// nothing otherwise. Interactive thread only, as the product data is.
inline void KORPLMRecordRelease(const char* what, const std::string& id = {}) {
  KORPLMHostState& s = KORPLMState();
  if (s.RecordReleases) KORPLMKeepRecord(s.Records.ReleaseOrder, id.empty() ? std::string(what) : what + (" " + id));
}
// Threads the simplification and the export work on.
unsigned KORPLMWorkerThreads();
// The open database, or null.
inline KORPLMDatabase* KORPLMCurrentDatabase() { return KORPLMState().Database.get(); }
