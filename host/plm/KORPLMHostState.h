#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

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
// Adds "<what> <id>" (or `what` alone) to the release order while a test records it; builds
// nothing otherwise. Interactive thread only, as the product data is.
inline void KORPLMRecordRelease(const char* what, const std::string& id = {}) {
  KORPLMHostState& s = KORPLMState();
  if (s.RecordReleases) s.Records.ReleaseOrder.push_back(id.empty() ? std::string(what) : what + (" " + id));
}
// Threads the simplification and the export work on.
unsigned KORPLMWorkerThreads();
// The open database, or null.
inline KORPLMDatabase* KORPLMCurrentDatabase() { return KORPLMState().Database.get(); }
